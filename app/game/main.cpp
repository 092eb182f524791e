// The game executable: a window when a display is there, else headless (see --help). It boots the kit
// from the "Boot" scene.
#include "content/scenes/Scenes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/host/HostOptions.hpp"
#include "engine/host/RunHost.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Threading/ActionsDispatcher.hpp"
#include "kit/ZVCore/Time/NTPServerTimeManager.hpp"
#include "kit/ZVServer/HTTP/WebClient.hpp"
#include "kit/ZVServer/Server/ServerEnvironment.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A run limited by --frames ends like a user leaving the app: the quit is posted in the frame before the
// last, so the last frame delivers it and the kit's quit handling (saves included) runs.
void QuitAtTheFrameLimit(eng::Engine& engine, int frames) {
    if (frames <= 1) return;
    const auto lastButOne = static_cast<std::uint64_t>(frames - 1);
    engine.AddSystem(eng::Phase::LateUpdate, "quit at the frame limit", [&engine, lastButOne] {
        if (eng::Time::FrameCount() == lastButOne) engine.PostQuit();
    });
}

// Trust anchors (PEM) for the backend's certificate, for a backend with a CA of its own.
constexpr const char* BACKEND_CA_FILE_ENV = "DRAVOLK_BACKEND_CA_FILE";
constexpr std::string_view BACKEND_FLAG = "--backend";
constexpr std::string_view NTP_SERVER_FLAG = "--ntp-server";
constexpr const char* GAME_USAGE =
    "  --backend URL      backend base URL for both environments\n"
    "  --ntp-server HOST[:PORT]  network-time server (default pool.ntp.org:123)\n";

// Applies one of the game's own flags; false when its value is unusable.
bool ApplyGameFlag(std::string_view flag, const std::string& value) {
    if (value.empty()) return false;
    if (flag == BACKEND_FLAG) {
        // Through the variables the environment code reads, so it wins over values inherited from the shell.
        ::setenv(ZVServer::Server::ServerEnvironment::LIVE_BASE_URL_ENV, value.c_str(), 1);
        ::setenv(ZVServer::Server::ServerEnvironment::TEST_BASE_URL_ENV, value.c_str(), 1);
        return true;
    }
    const std::optional<ZVCore::NTPServerTimeManager::ServerAddress> server =
        ZVCore::NTPServerTimeManager::ParseServer(value);
    if (!server) return false;
    ZVCore::NTPServerTimeManager::SetServer(server->host, server->port);
    return true;
}

// The game's own flags, taken out before the host reads the rest: "--backend URL" points both
// environments at one host, "--ntp-server HOST[:PORT]" names the network-time server (a value may also
// follow '='). None, with the flag in `bad`: its value is missing or unusable.
std::optional<std::vector<char*>> TakeGameFlags(int argc, char** argv, std::string& bad) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        std::optional<std::string_view> flag;
        std::optional<std::string> value;
        for (const std::string_view known : {BACKEND_FLAG, NTP_SERVER_FLAG}) {
            if (i == 0) break;
            if (arg == known) {
                flag = known;
                if (i + 1 < argc && argv[i + 1]) value = argv[++i];
            } else if (arg.starts_with(std::string(known) + "=")) {
                flag = known;
                value = std::string(arg.substr(known.size() + 1));
            }
        }
        if (!flag) {
            rest.push_back(argv[i]);
            continue;
        }
        if (!value || !ApplyGameFlag(*flag, *value)) {
            bad = std::string(*flag);
            return std::nullopt;
        }
    }
    return rest;
}

} // namespace

int main(int argc, char** argv) {
    std::string badFlag;
    const std::optional<std::vector<char*>> args = TakeGameFlags(argc, argv, badFlag);
    if (!args) {
        std::fprintf(stderr, "%s needs a %s\n%s%s", badFlag.c_str(),
                     badFlag == BACKEND_FLAG ? "URL" : "HOST or HOST:PORT",
                     eng::HostUsage(argc > 0 ? argv[0] : "").c_str(), GAME_USAGE);
        return eng::HOST_EXIT_USAGE;
    }
    const eng::HostArgsResult parsed = eng::ParseHostArgs(static_cast<int>(args->size()), args->data());
    if (parsed.help) {
        std::fputs(parsed.error.c_str(), stdout);
        std::fputs(GAME_USAGE, stdout);
        return eng::HOST_EXIT_OK;
    }
    if (!parsed.options) {
        std::fputs(parsed.error.c_str(), stderr);
        return eng::HOST_EXIT_USAGE;
    }
    const eng::HostOptions& options = *parsed.options;
    const int code = eng::RunHost(options, [&options](eng::Engine& engine) {
        eng::Preferences::AttachTo(engine);
        // The dispatcher's start-up hook is registered by a static initialiser that a static library
        // only links in when referenced; registering again is harmless.
        ZVCore::ActionsDispatcher::InstallStartupHook();
        const char* caFile = std::getenv(BACKEND_CA_FILE_ENV);
        if (HTTP::WebClient* web = HTTP::WebClient::Current(); web && caFile && *caFile)
            web->SetCaFile(caFile);
        QuitAtTheFrameLimit(engine, options.frames);
        content::RegisterScenesAndBoot(engine);
    });
    // Whatever the last frame left pending reaches the store before the process ends.
    eng::Preferences::Reset();
    return code;
}
