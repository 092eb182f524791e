// The creative player's core: the stage states built from a creative, the linear machine that plays them
// in order, and the driver the ads manager prepares per lane and shows once. The base state holds the
// timers, URLs and outcomes, the duration count-down, the click-through (device browser or the store view)
// and the return from it; the page, picture and video states draw the stage. A stage's handlers hold it
// weakly, so a destroyed player hears nothing and calls nobody back. Needs the cross-promotion ad model.
#pragma once

#include "kit/ZVXPromo/XPromoAd.hpp"

#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZVAttribution {
struct CrossPromoAttributionInfo;
}
namespace eng {
class Object;
}
namespace eng::sdk {
class WebView;
}

namespace ZVXPromo::UI {

class DurationTimer;

// Only web pages and the store may be opened from a creative.
[[nodiscard]] bool IsOpenableUrl(std::string_view url);

using AssetType = ZVServer::Requests::XPromoCreativeExtensions::AssetType;

class XPromoState : public std::enable_shared_from_this<XPromoState> {
public:
    static constexpr int SORTING_ORDER = 10800;

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void OnStageSkipped(const std::string& appData) = 0;
        virtual void OnStageExit(const std::string& appData) = 0;
        virtual void OnUrlOpened(const std::string& appData) = 0;
    };

    // Timers in milliseconds, -1 when absent; each becomes whole seconds, below 1 s none.
    XPromoState(AssetType type, std::string assetTypeText, std::string url, std::int32_t skipTimer,
                std::int32_t closeTimer, std::int32_t durationTimer, const std::string& clickUrl,
                std::string campaignID, std::string creativeID);
    virtual ~XPromoState();
    XPromoState(const XPromoState&) = delete;
    XPromoState& operator=(const XPromoState&) = delete;

    [[nodiscard]] static std::int32_t ToSeconds(std::int32_t milliseconds) noexcept;

    virtual void OnStart(IDelegate* delegate);
    virtual void OnPlay() {}
    virtual void OnExit();
    virtual void OnSkipped();
    // A click-through (or, with isInfo, the privacy link); a blank URL does nothing.
    virtual void OnUrlOpened(const std::string& url, bool isInfo);
    // The privacy link of the settings document, when it has one.
    void GoToPrivateURL();

    void SetAdInfo(const XPromoAdInfo& info) { m_adInfo = info; }
    void SetCrossPromoInfo(std::shared_ptr<ZVAttribution::CrossPromoAttributionInfo> info) {
        m_crossPromoInfo = std::move(info);
    }

    [[nodiscard]] AssetType Type() const noexcept { return m_type; }
    [[nodiscard]] bool HasCTA() const noexcept { return m_hasCTA; }
    [[nodiscard]] std::int32_t CloseButtonTimer() const noexcept { return m_closeButtonTimer; }
    [[nodiscard]] std::int32_t SkipButtonTimer() const noexcept { return m_skipButtonTimer; }
    [[nodiscard]] std::int32_t Duration() const noexcept { return m_duration; }
    [[nodiscard]] const std::string& ClickUrl() const noexcept { return m_click_url; }
    [[nodiscard]] const std::string& Url() const noexcept { return m_url; }
    [[nodiscard]] const XPromoAdInfo& AdInfo() const noexcept { return m_adInfo; }
    [[nodiscard]] bool IsRunning() const noexcept { return m_delegate != nullptr; }
    [[nodiscard]] bool UrlOpened() const noexcept { return m_onURLOpened; }
    [[nodiscard]] const std::string& AssetTypeText() const noexcept { return m_assetType; }
    // The store view of the last click-through, while it exists.
    [[nodiscard]] const std::shared_ptr<eng::sdk::WebView>& StoreView() const noexcept { return m_storeView; }
    // The duration count-down, while the stage runs and has one.
    [[nodiscard]] DurationTimer* GetDurationTimer() const;

protected:
    // The common end: handlers removed, count-down and store view gone, then the machine told.
    void EndStage(bool skipped);
    // Refuses the creative's file: logged, forgotten by the cache, the stage closed.
    void Refuse(const std::string& reason);
    // Opens only web pages and the store; anything else is refused and logged.
    static void OpenChecked(const std::string& url);
    // The return from a click-through: the store view goes and the stage hears it.
    void DestroyWebView();
    // The duration count-down, ending in a skip; none when the stage has no limit.
    void CreateDurationCounter();

    // Handlers of the stage, removed when it ends or dies. The handler runs only while the stage lives.
    template <class... Args, class F> void Listen(eng::Event<Args...>& event, F method) {
        const eng::EventToken token = event.Subscribe([self = weak_from_this(), method](Args... args) {
            if (const std::shared_ptr<XPromoState> state = self.lock()) method(*state, args...);
        });
        m_unsubscribe.push_back([&event, token] { event.Unsubscribe(token); });
    }
    void UnsubscribeAll();
    [[nodiscard]] bool HasDelegate() const noexcept { return m_delegate != nullptr; }

    // A stage's own root canvas on the "UI" layer, laid out like the kit's core canvas and sorted above
    // every other canvas, so it draws on top and takes touches first.
    static eng::Object& CreateStageCanvas(const char* name);
    // An opaque black image over the parent, reaching 1000 units beyond its top and bottom edges.
    static eng::Object& AddBlackBackdrop(eng::Object& parent);

    std::string m_appAdData;

private:
    AssetType m_type;
    bool m_hasCTA;
    std::int32_t m_closeButtonTimer = 10;
    std::int32_t m_duration = 0;
    std::int32_t m_skipButtonTimer = 10;
    std::string m_click_url;
    std::string m_url;
    std::string m_campaignID;
    std::string m_creativeID;
    std::string m_assetType;
    bool m_onURLOpened = false;
    std::shared_ptr<ZVAttribution::CrossPromoAttributionInfo> m_crossPromoInfo;
    XPromoAdInfo m_adInfo;
    std::shared_ptr<eng::sdk::WebView> m_storeView;
    eng::Handle<eng::Object> m_durationCounter;
    IDelegate* m_delegate = nullptr;
    std::vector<std::function<void()>> m_unsubscribe;

    void OnAttributionUrlReceived(const std::string& link, bool success);
    void OnApplicationPause(bool paused);
};

using XPromoStatePtr = std::shared_ptr<XPromoState>;

class XPromoStateMachineManager final : public XPromoState::IDelegate {
public:
    using Callback = std::function<void()>;

    XPromoStateMachineManager(std::string appAdId, std::string adUniqueId,
                              std::vector<XPromoStatePtr>& states, Callback failed, Callback skipped,
                              Callback finished, Callback clicked);
    // Starts the first stage, or reports failure when there is none.
    void Start();

    void OnStageSkipped(const std::string& appData) override;
    void OnStageExit(const std::string& appData) override;
    void OnUrlOpened(const std::string& appData) override;

    [[nodiscard]] XPromoState* CurrentState() const noexcept { return m_currentState.get(); }
    [[nodiscard]] std::int32_t StateIndex() const noexcept { return m_stateIndex; }

private:
    XPromoStatePtr GetCurrentState();
    void ChangeState(XPromoStatePtr state);
    void PostTouches(const std::string& appData) const;
    static void Invoke(const Callback& outcome);

    std::vector<XPromoStatePtr>& m_stateList;
    XPromoStatePtr m_currentState;
    XPromoStatePtr m_nextState;
    // The stage that ended last, kept until the next one ends: its own call is still on the stack.
    XPromoStatePtr m_endedState;
    Callback m_skipped, m_finished, m_failed, m_clicked;
    std::string m_appAdId;
    std::string m_adUniqueId;
    std::int32_t m_stateIndex = 0;
    std::int32_t m_statePreliminaryIndex = 0;
};

class DisplayDriverManager {
public:
    using FailedCallback = std::function<void(const XPromoAdPtr&)>;
    using Callback = XPromoStateMachineManager::Callback;

    // Builds the stage states; each stage that cannot be played reports `xPromofailed` once.
    void InitializeCrossPromo(XPromoAdPtr ad, FailedCallback xPromofailed);
    // Plays the creative once; a second call finds no stage and reports `failed`.
    void DisplayCrossPromo(const XPromoAdInfo& adInfo,
                           std::shared_ptr<ZVAttribution::CrossPromoAttributionInfo> crossPromoInfo,
                           Callback failed, Callback skipped, Callback finished, Callback clicked);

    // One new stage state each (timers in milliseconds); the page draws its own call-to-action.
    [[nodiscard]] static XPromoStatePtr CreateHTML(const std::string& assetType, const std::string& url,
                                                   std::int32_t skipTimer, std::int32_t closeTimer,
                                                   std::int32_t timerDuration, const std::string& clickUrl,
                                                   const std::string& campaignID,
                                                   const std::string& creativeID);
    [[nodiscard]] static XPromoStatePtr CreateImage(const std::string& assetType, const std::string& url,
                                                    std::int32_t skipTimer, std::int32_t closeTimer,
                                                    std::int32_t timerDuration, const std::string& clickUrl,
                                                    const std::string& campaignID,
                                                    const std::string& creativeID);
    [[nodiscard]] static XPromoStatePtr CreateVideo(const std::string& assetType, const std::string& url,
                                                    std::int32_t skipTimer, std::int32_t closeTimer,
                                                    std::int32_t timerDuration, const std::string& clickUrl,
                                                    const std::string& campaignID,
                                                    const std::string& creativeID);

    [[nodiscard]] XPromoStateMachineManager* StateMachine() const noexcept { return m_stateMachine.get(); }
    [[nodiscard]] const std::vector<XPromoStatePtr>& States() const noexcept { return m_stateList; }

private:
    std::unique_ptr<XPromoStateMachineManager> m_stateMachine;
    std::vector<XPromoStatePtr> m_stateList;
    XPromoAdPtr m_serverOvbject;
    FailedCallback m_XPromofailed;
};

} // namespace ZVXPromo::UI
