// Opening a URL (store page, mailto) with the OS. Every request is logged so tests can read it; the
// window host installs a handler that really opens it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

void OpenUrl(std::string_view url);

// Every URL opened since the last ResetAllStatics, oldest first.
[[nodiscard]] std::vector<std::string> OpenedUrls();

// Host wiring, kept across ResetAllStatics; returns the previous handler.
using OpenUrlHandler = std::function<void(const std::string& url)>;
OpenUrlHandler SetOpenUrlHandler(OpenUrlHandler handler);

} // namespace eng
