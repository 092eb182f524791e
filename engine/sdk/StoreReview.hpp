// The store's in-app review simulator: a request flow that yields review token, and a launch flow that
// shows the review card for it. Each completes on a later main-thread frame after a scripted latency,
// with a scripted error or none. Operations are polled (IsDone) from a routine. Needs the SDK pump.
#pragma once

#include "engine/sdk/SdkCallLog.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace eng::sdk {

enum class ReviewError { None, NoStore, NoNetwork, NotAvailable, InvalidRequest, Internal };

[[nodiscard]] std::string_view ReviewErrorName(ReviewError error);

// What a completed request gives, and a launch needs.
struct ReviewToken {
    std::uint64_t id = 0;
    friend bool operator==(const ReviewToken&, const ReviewToken&) = default;
};

class ReviewOperation {
public:
    ReviewOperation() = default;
    // False for an empty operation and while the flow runs.
    [[nodiscard]] bool IsDone() const;
    // None until done and on success.
    [[nodiscard]] ReviewError Error() const;
    // The review token of a request that completed without error.
    [[nodiscard]] std::optional<ReviewToken> Token() const;

private:
    friend class StoreReview;
    struct Shared;
    explicit ReviewOperation(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    std::shared_ptr<Shared> m_shared;
};

class StoreReview {
public:
    static constexpr double DEFAULT_REQUEST_SECONDS = 0.2;
    static constexpr double DEFAULT_LAUNCH_SECONDS = 1.0;

    [[nodiscard]] static ReviewOperation RequestFlow();
    // A token that no successful request of this run gave (or that was launched already) ends
    // InvalidRequest.
    [[nodiscard]] static ReviewOperation LaunchFlow(const ReviewToken& token);

    // How later flows end; NEVER as the delay: they never complete.
    static void ScriptRequest(ReviewError error, double delaySeconds = DEFAULT_REQUEST_SECONDS);
    static void ScriptLaunch(ReviewError error, double delaySeconds = DEFAULT_LAUNCH_SECONDS);

    // "RequestFlow", "LaunchFlow" (token id); completions as "RequestDone" and "LaunchDone"
    // with the error name.
    [[nodiscard]] static std::vector<SdkCall> Calls();
    static void Reset();
};

} // namespace eng::sdk
