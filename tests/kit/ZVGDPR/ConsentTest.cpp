// Privacy consent: the matrix of region, way of asking and answer; the start-up queue is always let go,
// tracking waits for an in-region answer, and the backend hears the answers. Then the rules around it:
// region, limited ad tracking, the settings switch, reconciliation with the backend's record.
#include "tests/kit/ZVGDPR/ConsentRun.hpp"

#include "engine/sdk/SharedPreferences.hpp"
#include "kit/ZVGDPR/CmpManager.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"
#include "kit/ZVServer/Requests/GDPRConsentRecord.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

namespace ZVGDPR::test {
namespace {

using eng::sdk::ConsentForm;
using eng::test::TestBackend;
using eng::test::TestBackendReply;

enum class Answer { Accept, Refuse, Dismiss, LoadError };

const char* Name(Answer answer) {
    switch (answer) {
    case Answer::Accept:
        return "accept";
    case Answer::Refuse:
        return "refuse";
    case Answer::Dismiss:
        return "dismiss";
    case Answer::LoadError:
        return "load error";
    }
    return "?";
}

struct MatrixCase {
    bool inRegion;
    bool useForm;
    Answer answer;
    // Expected after the step ended.
    bool canTrack;
    // The answer saved for the way asked (-1: none).
    int saved;
    bool uploaded;
};

class ConsentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        m_backend = TestBackend::Start();
        ASSERT_NE(m_backend, nullptr);
        m_backend->Script("PUT", "gdpr/consent", TestBackendReply::Resources("{}"));
    }

    // The consent lists the backend received, of one player or of all.
    [[nodiscard]] std::vector<std::string> Uploads(std::string_view playerId = {}) const {
        std::vector<std::string> lists;
        for (const auto& call : m_backend->Calls("PUT", "gdpr/consent"))
            if (playerId.empty() || call.playerId == playerId)
                lists.push_back(call.requestData.value_or(call.http.body));
        return lists;
    }

    eng::test::ScratchDir m_dir{"zv-consent"};
    std::unique_ptr<TestBackend> m_backend;
};

TEST_F(ConsentTest, EveryRegionWayAndAnswerLetsTheQueueGoAndTracksOnlyAfterConsent) {
    const std::vector<MatrixCase> cases{
        {true, false, Answer::Accept, true, 1, true},
        {true, false, Answer::Refuse, false, 0, true},
        {true, false, Answer::Dismiss, false, -1, false},
        {true, true, Answer::Accept, true, 1, true},
        {true, true, Answer::Refuse, false, 0, true},
        {true, true, Answer::Dismiss, false, 0, false},
        {true, true, Answer::LoadError, false, -1, false},
        // Outside the region the own popup is not shown; the form asks whenever its SDK wants to.
        {false, false, Answer::Accept, true, -1, false},
        {false, true, Answer::Accept, true, 1, true},
        {false, true, Answer::Refuse, true, 0, true},
        {false, true, Answer::Dismiss, true, 0, false},
        {false, true, Answer::LoadError, true, -1, false},
    };
    int index = 0;
    for (const MatrixCase& c : cases) {
        const std::string what = std::string(c.inRegion ? "in region, " : "out of region, ") +
                                 (c.useForm ? "form, " : "popup, ") + Name(c.answer);
        SCOPED_TRACE(what);
        ConsentSetup setup;
        setup.country = c.inRegion ? "DE" : "US";
        setup.useForm = c.useForm;
        // A player of its own: an upload of the case before may still be on its way to the backend.
        const std::string player = "p-consent-" + std::to_string(index);
        ConsentRun run(m_dir.Path() + "/" + std::to_string(index++), m_backend.get(), setup);
        run.SignIn(*m_backend, player);
        if (c.useForm) {
            // The form answers for version "1.0"; the kit's own texts use the same version here.
            run.gdprInterface->m_gdprData->version = std::string(CmpManager::VERSION);
            if (c.answer == Answer::Accept) ConsentForm::ScriptAnswer(std::string("1111111111"));
            if (c.answer == Answer::Refuse) ConsentForm::ScriptAnswer(std::string("0111111111"));
            if (c.answer == Answer::Dismiss)
                ConsentForm::ScriptAnswer(std::nullopt, std::string("dismissed"), true);
            if (c.answer == Answer::LoadError) ConsentForm::ScriptLoad(std::string("no network"));
        }
        ASSERT_FALSE(run.canTrackEvents.empty());
        // Before any answer an in-region player is not tracked.
        EXPECT_EQ(run.canTrackEvents.back(), !c.inRegion);
        run.FinishSplash();
        if (!c.useForm && c.inRegion) {
            ASSERT_NE(run.shownPopup.Get(), nullptr);
            PopUpGDPR& popup = *run.shownPopup.Get();
            if (c.answer == Answer::Accept) {
                popup.OnTickPressed();
                popup.OnAgreePressed(true);
                // The revoke information stays until the player closes it.
                EXPECT_FALSE(run.nextPopupRan);
                popup.OnClosedPopUpPressed();
            } else if (c.answer == Answer::Refuse) {
                popup.OnAgreePressed(false);
            } else {
                popup.OnClosedPopUpPressed();
            }
        } else {
            EXPECT_EQ(run.shownPopup.Get(), nullptr);
        }
        ASSERT_TRUE(run.RunUntil([&] { return run.nextPopupRan; })) << "the start-up queue was not let go";
        const std::string version = c.useForm ? std::string(CmpManager::VERSION) : VERSION;
        EXPECT_EQ(run.Saved(version), c.saved);
        ASSERT_TRUE(run.manager.LastCanTrack().has_value());
        EXPECT_EQ(*run.manager.LastCanTrack(), c.canTrack);
        if (c.uploaded) {
            std::string upload;
            ASSERT_TRUE(run.RunUntil([&] {
                for (const std::string& body : Uploads(player))
                    if (body.find("\"" + version + "\"") != std::string::npos) upload = body;
                return !upload.empty();
            })) << "the backend did not receive the answer";
            EXPECT_NE(upload.find(c.saved == 1 ? "consented" : "refused"), std::string::npos) << upload;
        }
    }
}

TEST_F(ConsentTest, RegionTrackingAndTheSettingsSwitch) {
    struct Case {
        const char* country;
        const char* advertisingId;
        bool canTrackUnanswered;
    };
    // An unknown region counts as inside; a limited advertising id means no tracking inside.
    for (const Case c : {Case{"", TRACKING_ID, false}, Case{"de", TRACKING_ID, false},
                         Case{"US", LIMITED_ID, true}, Case{"DE", LIMITED_ID, false}}) {
        SCOPED_TRACE(c.country);
        ConsentSetup setup;
        setup.country = c.country;
        setup.advertisingId = c.advertisingId;
        ConsentRun run(m_dir.Path() + "/r" + c.country + c.advertisingId[0], nullptr, setup);
        ASSERT_FALSE(run.canTrackEvents.empty());
        EXPECT_EQ(run.canTrackEvents.back(), c.canTrackUnanswered);
        EXPECT_EQ(run.Saved(GDPRManager::DEVICE_CONSENT_ID),
                  std::string(c.advertisingId) == TRACKING_ID ? 1 : 0);
    }
    ConsentSetup off;
    off.enabled = false;
    ConsentRun run(m_dir.Path() + "/off", nullptr, off);
    ZVCore::Umbrella::Core()->SetInt("agreed_", 1, VERSION);
    EXPECT_FALSE(run.manager.HasGivenConsent());
    EXPECT_TRUE(run.manager.HasAnsweredGDPR());
    run.FinishSplash();
    EXPECT_TRUE(run.nextPopupRan);
}

TEST_F(ConsentTest, TheBackendRecordIsReconciledAndItsUnknownPurposesAreSkipped) {
    ConsentSetup setup;
    ConsentRun run(m_dir.Path(), m_backend.get(), setup);
    run.SignIn(*m_backend);
    ZVCore::Umbrella::CoreAccess& core = *ZVCore::Umbrella::Core();
    core.SetInt("agreed_", 0, VERSION);
    core.SetLong("agreed_", 0, "unused");
    core.SetLong("time_agreed_", 5000, VERSION);
    auto record = std::make_shared<ZVServer::Requests::GDPRConsentRecord>();
    const auto element = [](const char* id, const char* status, std::int64_t time) {
        auto e = std::make_shared<ZVServer::Requests::GDPRConsentRecord::Element>();
        e->consentID = id;
        e->status = status;
        e->deviceTime = time;
        return e;
    };
    // An earlier "consented", a purpose the kit does not know and a status nobody defined.
    record->consents =
        std::vector{element(VERSION, "consented", 1000), element("marketing_v9", "consented", 1000),
                    element(VERSION, "paused", 900), element("device_constent", "consented", 1)};
    run.manager.SetConsentRecord(record);
    // Nothing happens before the first settings document of the run.
    run.Frames(2);
    EXPECT_TRUE(Uploads().empty());
    ZVGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    ASSERT_TRUE(run.RunUntil([&] {
        int refused = 0;
        for (const std::string& body : Uploads())
            if (body.find("\"" + std::string(VERSION) + "\"") != std::string::npos &&
                body.find("refused") != std::string::npos)
                ++refused;
        return refused >= 1;
    }));
    EXPECT_EQ(run.Saved(VERSION), 0);

    // The backend revokes: the answer turns refused with time 0, and the popup does not ask again.
    record->consents = std::vector{element(VERSION, "admin_revoked", 1)};
    run.manager.SetConsentRecord(record);
    EXPECT_EQ(run.Saved(VERSION), 0);
    EXPECT_EQ(core.GetLong("time_agreed_", -1, VERSION), 0);
    EXPECT_FALSE(*run.manager.LastCanTrack());
    run.FinishSplash();
    EXPECT_EQ(run.shownPopup.Get(), nullptr);
    EXPECT_TRUE(run.nextPopupRan);
}

TEST_F(ConsentTest, ThePurposeStringMustConsentToTheNeededPurposes) {
    for (const auto& [text, agreed] : std::vector<std::pair<std::string, bool>>{
             {"1", false}, {"10", true}, {"00", false}, {"01", false}, {"", false}, {"1111", true}})
        EXPECT_EQ(CmpManager::IsAgreed(text), agreed) << text;
}

TEST_F(ConsentTest, ThePopupWaitsForTheBootsItNeedsAndShowsOnAResume) {
    ConsentSetup setup;
    setup.bootsRequired = 2;
    ConsentRun run(m_dir.Path(), nullptr, setup);
    run.FinishSplash();
    EXPECT_EQ(run.shownPopup.Get(), nullptr);
    EXPECT_TRUE(run.nextPopupRan);
    run.Document()->gdpr->bootsRequired = 1;
    run.manager.DoOnApplicationPause(false);
    ASSERT_NE(run.shownPopup.Get(), nullptr);
    // Body parts: the first in the body text, the second in a copy; the link in the link text.
    EXPECT_EQ(run.shownPopup.Get()->GetExtraTexts().size(), 1u);
    EXPECT_TRUE(run.manager.IsPopupShown());
}

} // namespace
} // namespace ZVGDPR::test
