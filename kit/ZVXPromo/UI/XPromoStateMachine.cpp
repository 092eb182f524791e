/*
 * Turns a creative's stages into state objects and plays them one after another. The driver builds
 * the list first, then gives each state the ad details and starts the machine, which takes stages
 * off the front of that same list. A running stage ends through EndStage, which releases what it
 * holds and reports to the machine: a skip moves on to the next stage, an exit finishes the whole
 * creative. Clicks go straight to the browser, or first to attribution and then to a store view. A
 * report can start a stage or drop the player before it returns, so the order of steps matters
 * throughout.
 */
#include "kit/ZVXPromo/UI/XPromoStateMachine.hpp"

#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVXPromo/UI/XPromoButtons.hpp"
#include "kit/ZVXPromo/UI/XPromoHTMLState.hpp"
#include "kit/ZVXPromo/UI/XPromoMediaState.hpp"

#include "engine/core/Layers.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/sdk/WebView.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/AdSchemas.hpp"
#include "kit/ZVAttribution/CrossPromoAttributionInfo.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/AttributionAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVXPromo/Events/XPromoDisplayDriverEvents.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ZVXPromo::UI {

using Events::XPromoDisplayDriverEvents;
using ZVServer::Requests::XPromoCreativeExtensions;
using TimerType = XPromoCreativeExtensions::TimerType;

namespace {

// True for an empty string as well, since the search then finds nothing.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

// Looks at the scheme alone, in any letter case: "HTTPS:" and "market:" pass, while "file:", a
// text with no colon and one that begins with a colon fail. A leading space fails too, because it
// counts as part of the scheme.
bool IsOpenableUrl(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme(url.substr(0, colon));
    // std::tolower is undefined for negative values other than EOF, so each char goes through
    // unsigned char.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https" || scheme == "market";
}

// A click URL equal to the stage's own URL is stored as blank, so a click on it later does
// nothing. That comparison reads url before it is moved from, because members are initialised in
// the order of their declaration and m_click_url is declared before m_url; swapping the two would
// compare against a moved-from string.
XPromoState::XPromoState(AssetType type, std::string assetTypeText, std::string url, std::int32_t skipTimer,
                         std::int32_t closeTimer, std::int32_t durationTimer, const std::string& clickUrl,
                         std::string campaignID, std::string creativeID)
    : m_type(type), m_hasCTA(type == AssetType::HTML5), m_closeButtonTimer(ToSeconds(closeTimer)),
      m_duration(ToSeconds(durationTimer)), m_skipButtonTimer(ToSeconds(skipTimer)),
      m_click_url(clickUrl == url ? std::string() : clickUrl), m_url(std::move(url)),
      m_campaignID(std::move(campaignID)), m_creativeID(std::move(creativeID)),
      m_assetType(std::move(assetTypeText)) {}

// Rounds down, and anything under a second, negatives included, becomes 0: 5999 gives 5, 1000
// gives 1, 999 and -1 give 0. Callers take 0 to mean no timer.
std::int32_t XPromoState::ToSeconds(std::int32_t milliseconds) noexcept {
    return milliseconds < 1000 ? 0 : milliseconds / 1000;
}

XPromoState::~XPromoState() {
    // A player dropped mid-stage: nothing of it stays on screen or calls back.
    m_delegate = nullptr;
    // The handlers can no longer lock this object, so they would do nothing; removing them keeps
    // dead subscriptions from piling up in events that outlive the stage.
    UnsubscribeAll();
    // The count-down is an object of its own, outside the stage's canvas, so destroying the canvas
    // does not cover it.
    eng::Destroy(m_durationCounter.Get());
    if (m_storeView) m_storeView->Close();
}

// Overrides call this first: until the delegate is set, ending the stage reports to nobody.
void XPromoState::OnStart(IDelegate* delegate) {
    m_appAdData.clear();
    m_delegate = delegate;
    Listen(ZVCore::CoreEvents::highPriorityOnApplicationPause,
           [](XPromoState& state, bool paused) { state.OnApplicationPause(paused); });
}

// Ends the whole creative, even with stages left, because the machine answers an exit with its
// finished callback. Overrides release their own parts first and call this last.
void XPromoState::OnExit() {
    EndStage(false);
}

// Ends this stage alone: the machine goes on to the next one, or finishes when there is none. The
// duration count-down ends here too.
void XPromoState::OnSkipped() {
    EndStage(true);
}

void XPromoState::UnsubscribeAll() {
    // The list is emptied before the removers run, so a second call, such as the destructor's
    // after EndStage, finds nothing to remove twice.
    const auto unsubscribe = std::exchange(m_unsubscribe, {});
    for (const auto& remove : unsubscribe)
        remove();
}

void XPromoState::EndStage(bool skipped) {
    // The machine may start the next stage, or the owner drop the player, inside the delegate's call:
    // this stage is done with everything before it.
    const std::shared_ptr<XPromoState> keep = weak_from_this().lock();
    // Handlers go first, so that no event raised during the rest of the clean-up can end the stage
    // again.
    UnsubscribeAll();
    eng::Destroy(m_durationCounter.Get());
    m_durationCounter.Reset();
    // The member is emptied before Close, so if closing leads back into DestroyWebView, that call
    // finds no view to close a second time.
    if (const std::shared_ptr<eng::sdk::WebView> store = std::exchange(m_storeView, nullptr)) store->Close();
    // Taking the delegate out makes the report happen at most once per start: a repeated exit or
    // skip finds null and stops below. Both values are locals because the call may start other
    // work on this object's owner.
    IDelegate* delegate = std::exchange(m_delegate, nullptr);
    const std::string appData = std::exchange(m_appAdData, {});
    if (!delegate) return;
    if (skipped)
        delegate->OnStageSkipped(appData);
    else
        delegate->OnStageExit(appData);
}

// Copies the scaling of the core canvas, so that the stage is laid out in the same units as the
// rest of the kit. Without a core canvas the new component keeps its own defaults.
eng::Object& XPromoState::CreateStageCanvas(const char* name) {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    const eng::Canvas* coreCanvas = core ? core->GetCanvas() : nullptr;
    eng::Object& root = eng::Object::Create(name);
    eng::UIRect::Of(root);
    eng::Canvas& canvas = root.AddComponent<eng::Canvas>();
    if (coreCanvas) {
        canvas.SetReferenceResolution(coreCanvas->ReferenceResolution());
        canvas.SetScaleMode(coreCanvas->ScaleMode());
        canvas.SetMatchWidthOrHeight(coreCanvas->MatchWidthOrHeight());
        canvas.SetConstantScale(coreCanvas->ConstantScale());
    }
    canvas.SetSortingOrder(SORTING_ORDER);
    // Comes after the settings above; the picture state reads this canvas's size while the stage
    // is still being built.
    canvas.Refresh();
    root.SetLayer(eng::Layers::UI);
    return root;
}

eng::Object& XPromoState::AddBlackBackdrop(eng::Object& parent) {
    eng::Object& backdrop = eng::Object::Create("Background", &parent);
    backdrop.SetLayer(eng::Layers::UI);
    eng::UIRect& rect = eng::UIRect::Of(backdrop);
    rect.Stretch();
    // These offsets must follow Stretch, since they extend the stretched rectangle past the
    // parent's edges.
    rect.SetOffsetMin({0.0f, -1000.0f});
    rect.SetOffsetMax({0.0f, 1000.0f});
    backdrop.AddComponent<eng::UIImage>().SetColour({0.0f, 0.0f, 0.0f, 1.0f});
    return backdrop;
}

// Null before the count-down is created, after the stage has ended, and for a stage without a
// duration.
DurationTimer* XPromoState::GetDurationTimer() const {
    eng::Object* counter = m_durationCounter.Get();
    return counter ? counter->GetComponent<DurationTimer>() : nullptr;
}

void XPromoState::CreateDurationCounter() {
    // The second test keeps one count-down and one handler per stage: two handlers would both ask
    // for a skip.
    if (m_duration <= 0 || m_durationCounter) return;
    eng::Object& counter = eng::Object::Create("DurationCounter");
    counter.AddComponent<DurationTimer>().StartTimer(static_cast<float>(m_duration));
    m_durationCounter = counter;
    // Subscribed only along with a count-down, because the event is shared and carries no sender
    // to check.
    Listen(XPromoDisplayDriverEvents::OnDurationTimerEndedEvent,
           [](XPromoState& state) { state.OnSkipped(); });
}

// Acts on the return alone, and only after a link was opened; a plain switch away from the game
// and back changes nothing.
void XPromoState::OnApplicationPause(bool paused) {
    if (!paused && m_onURLOpened) DestroyWebView();
}

// Reached from two sides: the return to the game and the store view's own close. With the device
// browser there is no view, but the flag is still cleared and the event still sent.
void XPromoState::DestroyWebView() {
    if (const std::shared_ptr<eng::sdk::WebView> store = std::exchange(m_storeView, nullptr)) store->Close();
    // Cleared so that the next return to the game does not announce the same link again.
    m_onURLOpened = false;
    XPromoDisplayDriverEvents::SendOnDestroyedWebViewURLEvent();
}

// Does nothing until the settings are there. The link goes through the virtual OnUrlOpened marked
// as information, so the machine does not count it as a click.
void XPromoState::GoToPrivateURL() {
    ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    if (!settings || !settings->xPromoSettings) return;
    OnUrlOpened(settings->xPromoSettings->privacyURL, true);
}

void XPromoState::OnUrlOpened(const std::string& url, bool isInfo) {
    if (IsBlank(url)) return;
    // A link that is refused leads nowhere, so it is no click-through either.
    if (!IsOpenableUrl(url)) {
        OpenChecked(url);
        return;
    }
    // The machine hears of the click before anything opens, on the direct and the attributed way
    // alike, and gets the touch data gathered so far.
    if (!isInfo && m_delegate) m_delegate->OnUrlOpened(m_appAdData);
    ZVCore::Umbrella::AttributionAccess* attribution = ZVCore::Umbrella::Attribution();
    // Attribution needs both the campaign details and the service; the privacy link skips it even
    // when both are there.
    const bool direct = isInfo || !m_crossPromoInfo || !attribution;
    if (direct) {
        // Set before the link opens, since opening it can send the game to the background and the
        // return handler tests this flag.
        m_onURLOpened = true;
        OpenChecked(url);
        return;
    }
    // The attribution click answers with the store link to show; on failure the click URL opens.
    attribution->AttributeCrossPromoClick(
        *m_crossPromoInfo, [self = weak_from_this(), url](bool success, std::optional<std::string> link) {
            if (const std::shared_ptr<XPromoState> state = self.lock())
                state->OnAttributionUrlReceived(success ? link.value_or(std::string()) : url, success);
        });
}

// On success the link is the store's answer, or blank when none came, and then nothing opens. On
// failure it is the original click URL, which goes to the device browser.
void XPromoState::OnAttributionUrlReceived(const std::string& link, bool success) {
    m_onURLOpened = true;
    // The click was reported all the same: without the attributed link the player still gets the store.
    if (!success) {
        OpenChecked(link);
        return;
    }
    if (IsBlank(link)) return;
    // This link came with the answer and goes to the store view instead of OpenChecked, so it
    // needs its own scheme check.
    if (!IsOpenableUrl(link)) {
        eng::Log(eng::LogLevel::Warning, "xpromo",
                 "A creative's store link with a refused scheme was not opened.");
        return;
    }
    // A repeated click replaces the view, so the earlier one is closed before its pointer is
    // overwritten.
    if (m_storeView) m_storeView->Close();
    const eng::DeviceProfile& device = eng::Device::Profile();
    m_storeView = eng::sdk::WebView::Create();
    // On a 1920x1080 screen this gives {100, 100, 480, 270}.
    m_storeView->SetFrame({100, 100, device.screenWidth / 4, device.screenHeight / 4});
    // The handler below is stored in the view itself: a strong pointer there would make the view
    // own itself and never be freed.
    const std::weak_ptr<eng::sdk::WebView> view = m_storeView;
    m_storeView->onPageFinished = [view](int, const std::string&) {
        if (const auto shown = view.lock())
            shown->SetToolbar({.shown = true, .onTop = false, .animated = false, .adjustInset = false});
    };
    // The answer is true even when the state is already gone, so the view may still close.
    m_storeView->onShouldClose = [self = weak_from_this()] {
        if (const std::shared_ptr<XPromoState> state = self.lock()) state->DestroyWebView();
        return true;
    };
    // Loading comes last, when both handlers are in place to hear about it.
    m_storeView->Load(link);
}

// The stage is over when this returns, so callers must leave at once. The cache entry goes before
// OnExit, because the report inside OnExit may let the owner drop this stage.
void XPromoState::Refuse(const std::string& reason) {
    eng::Log(eng::LogLevel::Warning, "xpromo", "creative refused: " + reason);
    if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core()) core->RemoveCachedResource(Url());
    OnExit();
}

void XPromoState::OpenChecked(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        eng::Log(eng::LogLevel::Warning, "xpromo", "A creative's link with a refused scheme was not opened.");
        return;
    }
    eng::OpenUrl(url);
}

// Keeps a reference to the caller's list and removes stages from it while playing, so that list
// must outlive the machine's use of it.
XPromoStateMachineManager::XPromoStateMachineManager(std::string appAdId, std::string adUniqueId,
                                                     std::vector<XPromoStatePtr>& states, Callback failed,
                                                     Callback skipped, Callback finished, Callback clicked)
    : m_stateList(states), m_skipped(std::move(skipped)), m_finished(std::move(finished)),
      m_failed(std::move(failed)), m_clicked(std::move(clicked)), m_appAdId(std::move(appAdId)),
      m_adUniqueId(std::move(adUniqueId)) {}

void XPromoStateMachineManager::Start() {
    if (m_stateList.empty()) {
        Invoke(m_failed);
        return;
    }
    ChangeState(GetCurrentState());
}

// Takes the front stage and notes the one after it. With stages A, B, C the first call gives A,
// notes B, leaves B and C in the list and sets the index to 1; the third gives C with no next
// stage. The index therefore counts from 1.
XPromoStatePtr XPromoStateMachineManager::GetCurrentState() {
    if (!m_stateList.empty()) {
        m_currentState = m_stateList.front();
        m_nextState = m_stateList.size() > 1 ? m_stateList[1] : nullptr;
        m_stateList.erase(m_stateList.begin());
    } else {
        m_currentState = nullptr;
        m_nextState = nullptr;
    }
    ++m_stateIndex;
    return m_currentState;
}

void XPromoStateMachineManager::ChangeState(XPromoStatePtr state) {
    // Clicks are numbered within a stage, so the count starts again with each new one.
    m_statePreliminaryIndex = 0;
    if (!state) {
        Invoke(m_failed);
        return;
    }
    m_endedState = std::exchange(m_currentState, state);
    // Nothing may follow this call: a refused stage ends inside it, which can start further stages
    // or let the owner drop this machine. The state parameter is a copy, so the stage itself stays
    // alive throughout.
    state->OnStart(this);
}

void XPromoStateMachineManager::Invoke(const Callback& outcome) {
    // The owner may drop this machine from inside the callback.
    if (const Callback call = outcome) call();
}

// Labels the data with the stage number and the clicks before it: a first stage clicked twice and
// then skipped posts (1, 0), (1, 1) and (1, 2). Without analytics the data is dropped.
void XPromoStateMachineManager::PostTouches(const std::string& appData) const {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::make_shared<ZVAnalytics::Analytics::AdTouchesSchema>(
            m_appAdId, m_adUniqueId, appData, m_stateIndex, m_statePreliminaryIndex));
}

void XPromoStateMachineManager::OnStageSkipped(const std::string& appData) {
    // Posted before GetCurrentState raises the index, or the touches would be filed under the next
    // stage.
    PostTouches(appData);
    // Skipping the last stage counts as a finished creative.
    if (m_nextState)
        ChangeState(GetCurrentState());
    else
        Invoke(m_finished);
}

void XPromoStateMachineManager::OnStageExit(const std::string& appData) {
    PostTouches(appData);
    Invoke(m_finished);
}

void XPromoStateMachineManager::OnUrlOpened(const std::string& appData) {
    // Posted before the count goes up, so the first click of a stage carries 0.
    PostTouches(appData);
    ++m_statePreliminaryIndex;
    Invoke(m_clicked);
}

// Must run before DisplayCrossPromo, which plays the list built here. An ad without stages reports
// nothing at this point: the list stays empty and the machine then calls its failed callback at
// the start.
void DisplayDriverManager::InitializeCrossPromo(XPromoAdPtr ad, FailedCallback xPromofailed) {
    m_serverOvbject = std::move(ad);
    m_XPromofailed = std::move(xPromofailed);
    m_stateList.clear();
    if (!m_serverOvbject || !m_serverOvbject->Creative().stages) return;
    const XPromoCampaign* campaign = m_serverOvbject->Campaign();
    // Without a campaign the click URL is blank, and a blank URL opens nothing.
    const std::string clickUrl = campaign ? campaign->clickUrl : std::string();
    const std::string campaignID = campaign ? campaign->campaignID : std::string();
    const std::string creativeID = campaign ? campaign->creativeID : std::string();
    for (const auto& stage : *m_serverOvbject->Creative().stages) {
        // An empty entry is passed over without a report, unlike a stage of an unsupported type.
        if (!stage) continue;
        const AssetType type = XPromoCreativeExtensions::GetAssetType(*stage);
        if (type != AssetType::HTML5 && type != AssetType::JPG && type != AssetType::PNG &&
            type != AssetType::MP4) {
            if (m_XPromofailed) m_XPromofailed(m_serverOvbject);
            continue;
        }
        // The three times stay in milliseconds here; the state's constructor turns them into
        // seconds.
        const std::int32_t skip = XPromoCreativeExtensions::GetTimerValue(*stage, TimerType::SKIP);
        const std::int32_t close = XPromoCreativeExtensions::GetTimerValue(*stage, TimerType::CLOSE);
        const std::int32_t duration = XPromoCreativeExtensions::GetTimerValue(*stage, TimerType::DURATION);
        // The creators are static and share one signature, so a plain function pointer can hold
        // whichever fits the type.
        const auto create = type == AssetType::HTML5 ? &DisplayDriverManager::CreateHTML
                            : type == AssetType::MP4 ? &DisplayDriverManager::CreateVideo
                                                     : &DisplayDriverManager::CreateImage;
        m_stateList.push_back(
            create(stage->assetType, stage->url, skip, close, duration, clickUrl, campaignID, creativeID));
    }
}

XPromoStatePtr DisplayDriverManager::CreateHTML(const std::string& assetType, const std::string& url,
                                                std::int32_t skipTimer, std::int32_t closeTimer,
                                                std::int32_t timerDuration, const std::string& clickUrl,
                                                const std::string& campaignID,
                                                const std::string& creativeID) {
    // Passing HTML5 is what sets the stage's own call-to-action flag in the base constructor.
    return std::make_shared<XPromoHTMLState>(AssetType::HTML5, assetType, url, skipTimer, closeTimer,
                                             timerDuration, clickUrl, campaignID, creativeID);
}

XPromoStatePtr DisplayDriverManager::CreateImage(const std::string& assetType, const std::string& url,
                                                 std::int32_t skipTimer, std::int32_t closeTimer,
                                                 std::int32_t timerDuration, const std::string& clickUrl,
                                                 const std::string& campaignID,
                                                 const std::string& creativeID) {
    // The match is exact: "jpg" gives JPG and any other text gives PNG. The picture is decoded
    // from its bytes without looking at this type.
    const AssetType type = assetType == "jpg" ? AssetType::JPG : AssetType::PNG;
    return std::make_shared<XPromoImageState>(type, assetType, url, skipTimer, closeTimer, timerDuration,
                                              clickUrl, campaignID, creativeID);
}

XPromoStatePtr DisplayDriverManager::CreateVideo(const std::string& assetType, const std::string& url,
                                                 std::int32_t skipTimer, std::int32_t closeTimer,
                                                 std::int32_t timerDuration, const std::string& clickUrl,
                                                 const std::string& campaignID,
                                                 const std::string& creativeID) {
    return std::make_shared<XPromoVideoState>(AssetType::MP4, assetType, url, skipTimer, closeTimer,
                                              timerDuration, clickUrl, campaignID, creativeID);
}

void DisplayDriverManager::DisplayCrossPromo(
    const XPromoAdInfo& adInfo, std::shared_ptr<ZVAttribution::CrossPromoAttributionInfo> crossPromoInfo,
    Callback failed, Callback skipped, Callback finished, Callback clicked) {
    // Each state gets its details before the start, because the first stage begins, and may even
    // end, inside Start. The attribution details are one object shared by all of them.
    for (const auto& state : m_stateList) {
        state->SetCrossPromoInfo(crossPromoInfo);
        state->SetAdInfo(adInfo);
    }
    const std::string appAdId = m_serverOvbject ? m_serverOvbject->Creative().objectID : std::string();
    m_stateMachine = std::make_unique<XPromoStateMachineManager>(appAdId, adInfo.adUnitId, m_stateList,
                                                                 std::move(failed), std::move(skipped),
                                                                 std::move(finished), std::move(clicked));
    // The machine is stored before it starts, so StateMachine() already returns it to callbacks
    // that run during the start.
    m_stateMachine->Start();
}

} // namespace ZVXPromo::UI
