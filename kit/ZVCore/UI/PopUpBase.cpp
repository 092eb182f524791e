#include "kit/ZVCore/UI/PopUpBase.hpp"

#include "kit/ZVCore/Base/TypeName.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Events/UIEvents.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/UI/detail/PopUpServices.hpp"
#include "kit/ZVCore/Umbrella/Schemas/PlayerPopupSchema.hpp"

#include "engine/ui/Canvas.hpp"

namespace ZVCore {

int PopUpBase::s_popupsActive = 0;

const eng::ResetHookId PopUpBase::s_resetHook =
    eng::StaticRegistry::Register("ZVCore.PopUpBase", [] { s_popupsActive = 0; });

bool PopUpBase::PlaceUnderCoreCanvas(eng::Object* object) {
    eng::Canvas* canvas = detail::CoreCanvas();
    if (!canvas || !object) return false;
    object->SetParent(&canvas->Owner(), false);
    object->SetAsLastSibling();
    return true;
}

void PopUpBase::Announce(PopUpBase& popup) {
    CoreEvents::SendPopupShownEvent(popup);
}

UIAnimator* PopUpBase::GetUIAnimator() const noexcept {
    return m_uiAnimator.Get();
}

std::string PopUpBase::PopupTypeName() const {
    return DemangledTypeName(typeid(*this));
}

void PopUpBase::InitialiseBase(ClosedCallback closedCallback) {
    m_closedcallback = std::move(closedCallback);
    if (m_initialised) return;
    m_initialised = true;
    ++s_popupsActive;
    m_uiAnimator = GetComponent<UIAnimator>();
    UIEvents::SendPopUpShownEvent(s_popupsActive);
    CoreEvents::SystemBackPressed.Subscribe(this, &PopUpBase::HandleBackPressed);
}

void PopUpBase::Close(bool playAudio) {
    if (playAudio) detail::PlayButtonNegative();

    UIAnimator* animator = m_uiAnimator.Get();
    if (!m_outroPlaying && !m_finished && animator && animator->HasAnimationStateWithName(ANIM_OUTRO)) {
        const eng::Handle<PopUpBase> self(this);
        // Its end, or another state replacing it, finishes the close. Set first: the callback of the
        // state it replaces runs inside the call and may ask to close again.
        m_outroPlaying = true;
        m_outroPlaying = animator->PlayAnimation(
            ANIM_OUTRO,
            [self] {
                if (PopUpBase* popup = self.Get()) popup->FinishClose();
            },
            0.0f, false, 0, 0.0f);
    }
    // An "Outro" that cannot play now (animator off, object inactive) would never call back.
    if (!m_outroPlaying) FinishClose();

    if (GetSchema()) {
        detail::ClosePopupEvent(m_analyticSchemaKey);
        // Closed once: a later Close must not join (and post) a fresh event under the old key.
        m_analyticSchemaKey = -1;
    }
}

void PopUpBase::FinishClose() {
    if (m_finished) return;
    m_finished = true;
    const ClosedCallback callback = std::move(m_closedcallback);
    m_closedcallback = nullptr;
    if (callback) callback();
    eng::Destroy(&Owner());
}

void PopUpBase::OnClosedPopUpPressed() {
    if (const auto schema = GetSchema(); schema && !schema->HasSetCloseType()) schema->SetCloseType("Close");
    Close(true);
}

void PopUpBase::HandleBackPressed() {
    if (s_popupsActive == 1 && AllowHardBackButtonPress()) Close(true);
}

void PopUpBase::CreateSchema() {
    if (m_analyticSchemaKey >= 0) return;
    m_analyticSchemaKey = detail::OpenPopupEvent(PopupTypeName());
}

std::shared_ptr<ZVAnalytics::Analytics::PlayerPopupSchema> PopUpBase::GetSchema() {
    if (m_analyticSchemaKey < 0) return nullptr;
    auto schema = detail::JoinPopupEvent(m_analyticSchemaKey);
    if (schema) schema->SetPopupType(PopupTypeName());
    return schema;
}

void PopUpBase::OnDestroy() {
    BaseBehaviour::OnDestroy();
    // Only a popup that was counted is uncounted (a T built without a canvas never was).
    if (!m_initialised) return;
    m_initialised = false;
    // Subscribers' exceptions pass through the hubs; even then the dead popup must leave the count and
    // the back-button event.
    struct Leave {
        PopUpBase& popup;
        bool uncounted = false;
        ~Leave() {
            if (!uncounted) --s_popupsActive;
            CoreEvents::SystemBackPressed.Unsubscribe(&popup, &PopUpBase::HandleBackPressed);
        }
    } leave{*this};
    CoreEvents::SendPopupClosedEvent(*this);
    --s_popupsActive;
    leave.uncounted = true;
    UIEvents::SendPopUpClosedEvent(s_popupsActive);
}

} // namespace ZVCore
