/*
 * Checks that opening a URL both records it in a log and passes it to the handler the host
 * installed. The log is static state that a reset clears, while the handler survives.
 */
#include "engine/device/OpenUrl.hpp"
#include "engine/events/StaticRegistry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OpenUrlTest, LogsEveryUrlAndHandsItToTheHost) {
    eng::ResetAllStatics();
    std::vector<std::string> opened;
    // The handler captures a local vector by reference, so the previous one is kept and put back
    // before the test ends.
    auto previous = eng::SetOpenUrlHandler([&](const std::string& url) { opened.push_back(url); });

    eng::OpenUrl("market://details?id=com.dazezozorev.dravolk");
    eng::OpenUrl("mailto:support@example.com");
    const std::vector<std::string> expected{"market://details?id=com.dazezozorev.dravolk",
                                            "mailto:support@example.com"};
    EXPECT_EQ(eng::OpenedUrls(), expected);
    EXPECT_EQ(opened, expected);

    // A reset empties the log; the host's handler stays wired.
    eng::ResetAllStatics();
    EXPECT_TRUE(eng::OpenedUrls().empty());
    eng::OpenUrl("https://example.com");
    EXPECT_EQ(opened.back(), "https://example.com");

    eng::SetOpenUrlHandler(std::move(previous));
    eng::ResetAllStatics();
}

} // namespace
