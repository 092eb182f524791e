// The creative player's core: the stage states built from a creative, the linear machine that plays them
// in order, and the driver the ads manager prepares per lane and shows once. Stage content (page, picture,
// video) is drawn by the stage views; the states here hold the timers, URLs and outcomes. Needs the
// cross-promotion ad model.
#pragma once

#include "kit/ZVXPromo/XPromoAd.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZVAttribution {
struct CrossPromoAttributionInfo;
}

namespace ZVXPromo::UI {

// Only web pages and the store may be opened from a creative.
[[nodiscard]] bool IsOpenableUrl(std::string_view url);

using AssetType = ZVServer::Requests::XPromoCreativeExtensions::AssetType;

class XPromoState {
public:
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
    virtual ~XPromoState() = default;
    XPromoState(const XPromoState&) = delete;
    XPromoState& operator=(const XPromoState&) = delete;

    [[nodiscard]] static std::int32_t ToSeconds(std::int32_t milliseconds) noexcept;

    virtual void OnStart(IDelegate* delegate);
    virtual void OnExit();
    virtual void OnSkipped();
    // A click-through (or, with isInfo, the privacy link); a blank URL does nothing.
    virtual void OnUrlOpened(const std::string& url, bool isInfo);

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
    void ClearUrlOpened() noexcept { m_onURLOpened = false; }

protected:
    void EndStage(bool skipped);
    // Refuses the creative's file: logged, forgotten by the cache, the stage closed.
    void Refuse(const std::string& reason);
    // Opens only web pages and the store; anything else is refused and logged.
    static void OpenChecked(const std::string& url);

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
    IDelegate* m_delegate = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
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

    std::vector<XPromoStatePtr>& m_stateList;
    XPromoStatePtr m_currentState;
    XPromoStatePtr m_nextState;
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

    [[nodiscard]] XPromoStateMachineManager* StateMachine() const noexcept { return m_stateMachine.get(); }
    [[nodiscard]] const std::vector<XPromoStatePtr>& States() const noexcept { return m_stateList; }

private:
    std::unique_ptr<XPromoStateMachineManager> m_stateMachine;
    std::vector<XPromoStatePtr> m_stateList;
    XPromoAdPtr m_serverOvbject;
    FailedCallback m_XPromofailed;
};

} // namespace ZVXPromo::UI
