/*
 * Turns an environment into the base URL that requests are built on, and keeps the chosen
 * environment in the preferences. A base URL is resolved again on each call from three sources in
 * order: the value set in code, a process environment variable, the built-in default. The values
 * set in code live in one function-local static, which the reset hook registered at first use
 * empties again.
 */
#include "kit/ZVServer/Server/ServerEnvironment.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/Preferences.hpp"

#include <cstdlib>

namespace ZVServer::Server {

namespace {

struct BaseURLs {
    std::string live;
    std::string test;
};

BaseURLs& Settings() {
    static BaseURLs urls;
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("ZVServer.ServerEnvironment", [] { urls = BaseURLs{}; });
    return urls;
}

std::string WithSlash(std::string_view url) {
    std::string text(url);
    // Empty text stays empty instead of becoming "/", because Resolve reads an empty setting as
    // not set.
    if (!text.empty() && text.back() != '/') text.push_back('/');
    return text;
}

std::string Resolve(const std::string& set, const char* variable, std::string_view fallback) {
    if (!set.empty()) return set;
    // A variable that exists but is empty counts as missing. The fallback is returned unchanged,
    // so the default constants must carry their own final "/".
    if (const char* fromEnvironment = std::getenv(variable); fromEnvironment && *fromEnvironment)
        return WithSlash(fromEnvironment);
    return std::string(fallback);
}

} // namespace

std::string ServerEnvironment::GetBaseURL(ServerEnviromentID environment) {
    const BaseURLs& urls = Settings();
    switch (environment) {
    case ServerEnviromentID::STAGING:
    case ServerEnviromentID::UAT:
        return Resolve(urls.test, TEST_BASE_URL_ENV, DEFAULT_TEST_BASE_URL);
    default:
        return Resolve(urls.live, LIVE_BASE_URL_ENV, DEFAULT_LIVE_BASE_URL);
    }
}

void ServerEnvironment::SetLiveBaseURL(std::string_view url) {
    Settings().live = WithSlash(url);
}

void ServerEnvironment::SetTestBaseURL(std::string_view url) {
    Settings().test = WithSlash(url);
}

ServerEnviromentID ServerEnvironment::Fallback(ServerEnviromentID environment) noexcept {
    switch (environment) {
    case ServerEnviromentID::LIVE:
        return ServerEnviromentID::UAT;
    case ServerEnviromentID::UAT:
    case ServerEnviromentID::STAGING:
        return ServerEnviromentID::STAGING;
    default:
        return ServerEnviromentID::UAT;
    }
}

ServerEnviromentID ServerEnvironment::LoadStored() {
    // The default 0 lies just below the accepted range 1 to 3, so a first run takes the same path
    // as a bad value such as 4: LIVE is written back and returned.
    const int stored = eng::Preferences::Store().GetInt(ENVIRONMENT_KEY, 0);
    if (stored >= static_cast<int>(ServerEnviromentID::STAGING) &&
        stored <= static_cast<int>(ServerEnviromentID::LIVE))
        return static_cast<ServerEnviromentID>(stored);
    Store(ServerEnviromentID::LIVE);
    return ServerEnviromentID::LIVE;
}

void ServerEnvironment::Store(ServerEnviromentID environment) {
    eng::Preferences::Store().SetInt(ENVIRONMENT_KEY, static_cast<int>(environment));
}

} // namespace ZVServer::Server
