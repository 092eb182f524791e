// The game executable: a window when a display is there, else headless (see --help). It boots the kit
// from the "Boot" scene.
#include "content/scenes/Scenes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/host/HostOptions.hpp"
#include "engine/host/RunHost.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Threading/ActionsDispatcher.hpp"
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
constexpr const char* BACKEND_USAGE = "  --backend URL      backend base URL for both environments\n";

// The game's own flag, taken out before the host reads the rest: "--backend URL" (or "--backend=URL")
// points both environments at one host through the variables the environment code reads, so it wins
// over values inherited from the shell. None: the value is missing.
std::optional<std::vector<char*>> TakeBackendFlag(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        std::optional<std::string> url;
        if (i > 0 && arg == BACKEND_FLAG) {
            if (i + 1 >= argc || !argv[i + 1]) return std::nullopt;
            url = argv[++i];
        } else if (i > 0 && arg.starts_with(std::string(BACKEND_FLAG) + "=")) {
            url = std::string(arg.substr(BACKEND_FLAG.size() + 1));
        }
        if (!url) {
            rest.push_back(argv[i]);
            continue;
        }
        if (url->empty()) return std::nullopt;
        ::setenv(ZVServer::Server::ServerEnvironment::LIVE_BASE_URL_ENV, url->c_str(), 1);
        ::setenv(ZVServer::Server::ServerEnvironment::TEST_BASE_URL_ENV, url->c_str(), 1);
    }
    return rest;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<std::vector<char*>> args = TakeBackendFlag(argc, argv);
    if (!args) {
        std::fprintf(stderr, "--backend needs a URL\n%s%s", eng::HostUsage(argc > 0 ? argv[0] : "").c_str(),
                     BACKEND_USAGE);
        return eng::HOST_EXIT_USAGE;
    }
    const eng::HostArgsResult parsed = eng::ParseHostArgs(static_cast<int>(args->size()), args->data());
    if (parsed.help) {
        std::fputs(parsed.error.c_str(), stdout);
        std::fputs(BACKEND_USAGE, stdout);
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
