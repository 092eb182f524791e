/*
 * Checks the simulated permission dialogs: a request waits for its scripted latency, then its
 * callback receives the answer and the granted state is updated. Permissions already granted or
 * denied for good skip the dialog and answer on the next frame. Dialogs that are never answered
 * stay counted as pending.
 */
#include "engine/sdk/RuntimePermissions.hpp"

#include "SdkTestSupport.hpp"

#include "engine/sdk/SdkPump.hpp"

namespace eng::sdk {
namespace {

using test::SdkTest;

constexpr const char* CAMERA = "android.permission.CAMERA";

// One callback call, with the frame it came in, so tests can check when an answer arrived as well
// as what it was.
struct Answered {
    std::string permission;
    PermissionAnswer answer;
    std::uint64_t frame;
};

class PermissionTest : public SdkTest {
protected:
    // The callback writes into the fixture, so answers to several requests gather in one list in
    // order of arrival.
    void Request(const std::string& permission) {
        RuntimePermissions::Request(permission, [this](const std::string& name, PermissionAnswer answer) {
            answers.push_back({name, answer, Time::FrameCount()});
        });
    }
    std::vector<Answered> answers;
};

TEST_F(PermissionTest, DialogsAnswerAsScriptedAfterTheirLatency) {
    const struct {
        PermissionAnswer answer;
        bool grantedAfter;
    } cases[] = {{PermissionAnswer::Granted, true},
                 {PermissionAnswer::Denied, false},
                 {PermissionAnswer::DeniedForGood, false}};
    for (const auto& c : cases) {
        // An answer such as a denial for good outlasts its request, so each round has to start
        // from unsettled permissions.
        RuntimePermissions::Reset();
        answers.clear();
        RuntimePermissions::ScriptAnswer(CAMERA, c.answer, 0.25);
        EXPECT_FALSE(RuntimePermissions::IsGranted(CAMERA));
        Request(CAMERA);
        // The 0.25 second latency is two frames: after the first the dialog is still pending,
        // after the second it is answered.
        Frames(1);
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(RuntimePermissions::PendingRequests(), 1);
        Frames(1);
        ASSERT_EQ(answers.size(), 1u) << PermissionAnswerName(c.answer);
        EXPECT_EQ(answers[0].permission, CAMERA);
        EXPECT_EQ(answers[0].answer, c.answer);
        EXPECT_EQ(RuntimePermissions::PendingRequests(), 0);
        EXPECT_EQ(RuntimePermissions::IsGranted(CAMERA), c.grantedAfter) << PermissionAnswerName(c.answer);
    }
}

TEST_F(PermissionTest, SettledPermissionsAnswerWithoutADialog) {
    RuntimePermissions::ScriptAnswer(CAMERA, PermissionAnswer::DeniedForGood, 5.0);
    Request(CAMERA);
    // Forty frames are exactly the scripted 5 seconds, so the first answer is in by the end of
    // this call.
    Frames(40);
    ASSERT_EQ(answers.size(), 1u);
    const std::uint64_t asked = Time::FrameCount();
    Request(CAMERA);
    RuntimePermissions::SetGranted("android.permission.RECORD_AUDIO", true);
    Request("android.permission.RECORD_AUDIO");
    // One frame is far short of the 5 second latency, so the repeated camera request can only be
    // answered from its settled state.
    Frames(1);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[1].answer, PermissionAnswer::DeniedForGood);
    EXPECT_EQ(answers[2].answer, PermissionAnswer::Granted);
    // Even a settled answer isn't given inside Request; it comes in the following frame.
    EXPECT_EQ(answers[2].frame, asked + 1);
}

TEST_F(PermissionTest, AnUnansweredDialogStaysPending) {
    RuntimePermissions::ScriptAnswer(CAMERA, PermissionAnswer::Granted, NEVER);
    Request(CAMERA);
    Frames(40);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(RuntimePermissions::PendingRequests(), 1);
    // The call is recorded when asked, whether or not an answer ever comes.
    EXPECT_EQ(RuntimePermissions::Calls(), (std::vector<SdkCall>{{"Request", {CAMERA}}}));
}

} // namespace
} // namespace eng::sdk
