// The backend environments, their base URLs and the stored choice of environment. The live and the test
// host are settings: the defaults name no real host, so nothing leaves the machine until the app (or a
// test) points them at a backend. Needs eng_storage (the stored choice) and eng_events (static reset).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ZVServer::Server {

enum class ServerEnviromentID : std::int32_t { UNKNOWN = 0, STAGING = 1, UAT = 2, LIVE = 3, NUM = 4 };

class ServerEnvironment {
public:
    ServerEnvironment() = delete;

    static constexpr std::string_view DEFAULT_LIVE_BASE_URL = "https://live.backend.invalid:743/";
    static constexpr std::string_view DEFAULT_TEST_BASE_URL = "https://test.backend.invalid:743/";
    // Read when no base URL was set in code (the app's launch environment).
    static constexpr const char* LIVE_BASE_URL_ENV = "DRAVOLK_BACKEND_LIVE_URL";
    static constexpr const char* TEST_BASE_URL_ENV = "DRAVOLK_BACKEND_TEST_URL";
    static constexpr std::string_view ENVIRONMENT_KEY = "currentServerEnviroment";

    // The base URL, ending in "/". STAGING shares the test backend's; UNKNOWN and NUM read as LIVE.
    [[nodiscard]] static std::string GetBaseURL(ServerEnviromentID environment);
    // An empty URL goes back to the environment variable, then the default. A missing final "/" is added.
    static void SetLiveBaseURL(std::string_view url);
    static void SetTestBaseURL(std::string_view url);

    // One step down per fallback: LIVE to UAT, UAT to STAGING; STAGING stays.
    [[nodiscard]] static ServerEnviromentID Fallback(ServerEnviromentID environment) noexcept;

    // The stored environment; nothing stored (or a value that names none) gives LIVE, which is stored.
    [[nodiscard]] static ServerEnviromentID LoadStored();
    static void Store(ServerEnviromentID environment);
};

} // namespace ZVServer::Server
