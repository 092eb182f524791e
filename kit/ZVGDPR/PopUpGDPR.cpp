/*
 * Turns a GDPRData copy into popup texts and the player's answer into saved values and a server
 * update. Configure has to run before an answer is taken, since the saved version and the revoke
 * text come from that copy. Ticking switches the OK button; a refusal closes the popup at once,
 * while an agreement changes it into the revoke view and leaves it open. Core, localisation and
 * settings are looked up at each use and may be absent, so every path copes with null.
 */
#include "kit/ZVGDPR/PopUpGDPR.hpp"

#include "engine/device/OpenUrl.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/PlayerPopupSchema.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVServer/Requests/GDPRServer.hpp"

namespace ZVGDPR {

namespace {

// Falls back to the key itself when there is no localisation access, so the text still gets some
// content.
std::string Localised(const std::string& key) {
    ZVCore::Umbrella::LocalisationAccess* localisation = ZVCore::Umbrella::Localisation();
    return localisation ? localisation->GetLocalisedString(key) : key;
}

// Without the core the answer is false, which selects the normal texts instead of the no-tracking
// ones.
bool TrackingRejected() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    return core && core->IsIDFARejected();
}

std::shared_ptr<ZVGameSettings::GameSettings::GDPR> Settings() {
    ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings();
    const auto document = access ? access->GetGameSettings() : nullptr;
    return document ? document->gdpr : nullptr;
}

void SetActive(const eng::Handle<eng::Object>& object, bool active) {
    if (eng::Object* held = object.Get()) held->SetActive(active);
}

// A text like `original` for a later body link, under the text group.
eng::UIText& CopyUnder(const eng::UIText& original, const eng::Handle<eng::Object>& parent, bool clickable) {
    eng::Object* under = parent.Get() ? parent.Get() : original.Owner().Parent();
    eng::Object& object = eng::Object::Create(original.Owner().Name() + "Copy", under);
    auto& text = object.AddComponent<eng::UIText>();
    text.SetColour(original.GetColour());
    text.SetFontSize(original.FontSize());
    text.SetAlignment(original.GetHorizontalAlign(), original.GetVerticalAlign());
    text.SetWrap(original.Wrap());
    if (clickable) object.AddComponent<eng::UIButton>();
    return text;
}

} // namespace

void PopUpGDPR::OnCreate() {
    CreateSchema();
    // Has to be read before SetOkInteractable first paints the label; once it is white, the colour
    // for the disabled state is lost.
    if (eng::UIText* label = m_textOk.Get()) m_okStartColour = label->GetColour();
}

void PopUpGDPR::Configure(const GDPRData& data) {
    m_data = data;
    const bool rejected = TrackingRejected();
    if (eng::UIText* title = m_title.Get())
        title->SetText(Localised(rejected ? data.titleNoTrackingKey : data.titleKey));
    // The first part writes into the editor-set body and link, later parts into copies. Three
    // parts with both keys filled use the two originals and four copies, and m_extraTexts keeps
    // those four so that agreeing can remove them.
    bool first = true;
    for (const GDPRData::BodyLink& part : data.bodyLinks) {
        const std::string& bodyKey = rejected ? part.bodyNoTrackingKey : part.bodyKey;
        if (!bodyKey.empty()) {
            eng::UIText* body = m_body.Get();
            if (body && !first) {
                body = &CopyUnder(*body, m_textGroup, false);
                m_extraTexts.emplace_back(&body->Owner());
            }
            if (body) body->SetText(Localised(bodyKey));
        }
        if (!part.linkKey.empty()) {
            eng::UIText* link = m_link.Get();
            if (link && !first) {
                link = &CopyUnder(*link, m_textGroup, true);
                m_extraTexts.emplace_back(&link->Owner());
            }
            if (link) {
                link->SetText(Localised(part.linkKey));
                if (auto* button = link->Owner().GetComponent<eng::UIButton>()) {
                    // The click comes after this loop and perhaps after the popup is gone, so the
                    // lambda holds a handle and its own copy of the link. Once the popup is
                    // destroyed, Get gives null and the click does nothing.
                    const eng::Handle<PopUpGDPR> self(this);
                    button->ClearOnClick();
                    button->AddOnClick([self, target = part.link] {
                        if (PopUpGDPR* popup = self.Get()) popup->OnLinkPressed(target);
                    });
                }
            }
        }
        first = false;
    }
    const auto settings = Settings();
    // Missing settings count as refusal not allowed, so only the agreement is offered.
    const bool allowNoConsent = settings && settings->allowNoConsent;
    SetActive(m_noThanks, allowNoConsent);
    if (eng::UIText* footer = m_footer.Get()) footer->Owner().SetActive(allowNoConsent);
    SetActive(m_tick, false);
    SetOkInteractable(false);
}

void PopUpGDPR::SetOkInteractable(bool interactable) {
    if (eng::UIButton* ok = m_ok.Get()) ok->SetInteractable(interactable);
    if (eng::UIText* label = m_textOk.Get())
        label->SetColour(interactable ? eng::Colour{1.0f, 1.0f, 1.0f, 1.0f} : m_okStartColour);
}

void PopUpGDPR::OnTickPressed() {
    eng::Object* tick = m_tick.Get();
    // The tick object's active state is the only record of the choice. Without that object each
    // press counts as ticked and enables OK.
    const bool ticked = !(tick && tick->ActiveSelf());
    if (tick) tick->SetActive(ticked);
    SetOkInteractable(ticked);
}

void PopUpGDPR::OnAgreePressed(bool agreed) {
    // Taken once so that save data and the server receive the same time.
    const std::int64_t now = ZVCore::TimeUtils::GetEpochTimeMills();
    if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core()) {
        core->SetInt(ZVCore::BucketGDPR::AGREED, agreed ? 1 : 0, m_data.version);
        core->SetLong(ZVCore::BucketGDPR::TIME_AGREED, now, m_data.version);
        core->SaveBucketData();
    }
    ZVServer::Requests::GDPRServer().UpdateGDPRAgreed(m_data.version, agreed, now);
    const auto schema = GetSchema();
    if (!agreed) {
        if (schema) schema->SetCloseType("No Thanks");
        Close(true);
        return;
    }
    // The revoke text goes into m_body alone, so the copies made by Configure must not stay beside
    // it.
    for (const eng::Handle<eng::Object>& extra : m_extraTexts)
        if (eng::Object* object = extra.Get()) eng::Destroy(object);
    m_extraTexts.clear();
    if (eng::UIText* body = m_body.Get()) {
        const std::string& key = m_data.revokeConsentAndroidKey;
        body->SetText(Localised(key));
    }
    if (eng::UIText* footer = m_footer.Get()) footer->Owner().SetActive(false);
    SetActive(m_acceptGroup, false);
    SetActive(m_noThanks, false);
    SetActive(m_revokeGroup, true);
    if (schema) schema->SetCloseType("Agree");
}

void PopUpGDPR::OnLinkPressed(const std::string& /*link*/) {
    const auto settings = Settings();
    if (settings && settings->privacyPolicyLink && !settings->privacyPolicyLink->empty())
        eng::OpenUrl(*settings->privacyPolicyLink);
}

} // namespace ZVGDPR
