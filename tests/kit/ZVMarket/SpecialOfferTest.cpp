/*
 * Checks which special offer is picked for a location and when one is held back. Offers are parsed
 * from tables of fields, handed to the manager as a list, and queried by location; the first one
 * that qualifies is returned. Show counts and times are read from the core save data, which one
 * test writes directly instead of showing an offer. The last test downloads images from a local
 * HTTP server, so frames have to run before its offer can qualify.
 */
#include "kit/ZVMarket/Market/SpecialOfferManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/render/Image.hpp"
#include "engine/storage/Files.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVMarket/Market/MarketDelegate.hpp"
#include "tests/kit/ZVServer/Requests/KitServerRun.hpp"
#include "tests/support/TestHttpServer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZVMarket::test {
namespace {

using Market::SpecialOfferManager;
using Offer = ZVServer::Requests::ProductSpecialOffer;
using ZVCore::ArrayList;
using ZVCore::Hashtable;
using Keys = ZVCore::BucketSpecialOffer;

// Adds the id and type to the fields and parses them like a reply, so a case lists just the fields
// it is about.
std::shared_ptr<Offer> MakeOffer(const std::string& id, Hashtable fields) {
    fields.Set("object_id", id);
    fields.Set("object_type", "product_special_offer");
    auto offer = std::make_shared<Offer>();
    offer->ParseResponse(fields, true);
    return offer;
}

Hashtable Trigger(const std::string& type, std::int64_t value) {
    return Hashtable{{"condition_type", type}, {"value", value}};
}

// Passes at once: no offer was shown yet, so the last one was long ago.
const Hashtable LONG_AGO = Trigger("time_since_last_offer", 1000);

class SpecialOfferTest : public ::testing::Test {
protected:
    // Replaces the whole list on each call, so one case does not see the offers of another. A null
    // result becomes "none", which no offer here may use as its id.
    [[nodiscard]] std::string Chosen(const std::vector<std::shared_ptr<Offer>>& offers,
                                     const char* location = "home") {
        m_offers.SetSpecialOffers(offers);
        const auto offer = m_offers.FindValidSpecialOfferAtLocation(location);
        return offer ? offer->objectID : std::string("none");
    }

    ZVServer::test::ScratchFolder m_folder;
    // Declared after the folder because it is built from the folder's path, and before the manager
    // so that it is destroyed after it.
    ZVServer::test::KitServerRun m_run{m_folder.Path()};
    SpecialOfferManager m_offers;
};

// An offer without triggers does not qualify. A trigger with an empty type lets the result so far
// stand: after LONG_AGO the offer is chosen, but in first place nothing has passed yet and the
// offer is out, although LONG_AGO follows. An image that has not arrived holds its offer back too.
TEST_F(SpecialOfferTest, TheFirstQualifyingOfferIsChosen) {
    const struct {
        const char* name;
        Hashtable fields;
        const char* location;
        bool chosen;
    } cases[] = {
        {"no triggers", Hashtable{}, "home", false},
        {"typeless after a pass", Hashtable{{"triggers", ArrayList{LONG_AGO, Trigger("", 0)}}}, "home", true},
        {"typeless first", Hashtable{{"triggers", ArrayList{Trigger("", 0), LONG_AGO}}}, "home", false},
        {"trigger not reached", Hashtable{{"triggers", ArrayList{Trigger("boot_count", 3)}}}, "home", false},
        {"other location", Hashtable{{"locations", ArrayList{"home"}}, {"triggers", ArrayList{LONG_AGO}}},
         "game_over", false},
        {"no locations fits all", Hashtable{{"triggers", ArrayList{LONG_AGO}}}, "level_complete", true},
        {"image not arrived", Hashtable{{"image_url", "a.png"}, {"triggers", ArrayList{LONG_AGO}}}, "home",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Chosen({MakeOffer("o1", c.fields)}, c.location), c.chosen ? "o1" : "none");
    }
    // Later offers are looked at when the first does not qualify.
    EXPECT_EQ(
        Chosen({MakeOffer("o1", Hashtable{}), MakeOffer("o2", Hashtable{{"triggers", ArrayList{LONG_AGO}}})}),
        "o2");
}

TEST_F(SpecialOfferTest, RepeatsAndCoolDownsCountFromTheLastShowing) {
    auto& core = ZVServer::test::KitServerRun::Core();
    // A repeat count of 0 allows one showing and no repeat, so a stored count of 1 rules the offer
    // out. The id passed as the last argument keeps the counts of different offers apart.
    const auto once = MakeOffer("once", Hashtable{{"repeat_count", 0}, {"triggers", ArrayList{LONG_AGO}}});
    EXPECT_EQ(Chosen({once}), "once");
    core.SetInt(Keys::REPEAT_SHOWN_COUNT, 1, "once");
    EXPECT_EQ(Chosen({once}), "none");

    const auto always = MakeOffer(
        "always",
        Hashtable{{"repeat_count", -1}, {"cooldown_timer", 60000}, {"triggers", ArrayList{LONG_AGO}}});
    // With -1 there is no limit, so 7 earlier showings do not matter and the cool-down alone
    // decides.
    core.SetInt(Keys::REPEAT_SHOWN_COUNT, 7, "always");
    core.SetLong(Keys::REPEAT_COOLDOWN_LAST_SHOWN_TIME, eng::Time::EpochMs(), "always");
    EXPECT_EQ(Chosen({always}), "none");
    // The cool-down is 60000 ms, so a showing 60001 ms ago is just past it.
    core.SetLong(Keys::REPEAT_COOLDOWN_LAST_SHOWN_TIME, eng::Time::EpochMs() - 60001, "always");
    EXPECT_EQ(Chosen({always}), "always");
}

TEST_F(SpecialOfferTest, AnEmptyOrRepeatedListKeepsEachOfferOnceAndOfflineNothingShows) {
    EXPECT_EQ(Chosen({}), "none");
    eng::LogCapture log;
    const auto offer = MakeOffer("o1", Hashtable{{"image_url", "a.png"}, {"triggers", ArrayList{LONG_AGO}}});
    // The null entry is skipped and the second "o1" is dropped, which leaves one offer. The second
    // has no triggers and could not qualify, so finding an offer below proves that the first was
    // kept.
    m_offers.SetSpecialOffers({offer, nullptr, MakeOffer("o1", Hashtable{})});
    EXPECT_EQ(m_offers.Offers().size(), 1u);
    EXPECT_TRUE(log.Contains("listed twice", eng::LogLevel::Warning));
    // The offer names an image, so it needs one before it can qualify. Going offline afterwards
    // hides it even though the image is there.
    m_offers.AddImageForID("o1", std::make_shared<eng::Image>());
    EXPECT_NE(m_offers.FindValidSpecialOfferAtLocation("home"), nullptr);
    eng::Device::Edit([](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::None; });
    EXPECT_EQ(m_offers.FindValidSpecialOfferAtLocation("home"), nullptr);
    // Without a popup template nothing can show.
    EXPECT_FALSE(m_offers.TryShowSpecialOfferAtLocation("home", true));
}

TEST_F(SpecialOfferTest, AnOfferWithAnImageShowsOnceItsImageArrived) {
    auto server = eng::test::TestHttpServer::StartPlain();
    ASSERT_NE(server, nullptr);
    eng::Image image;
    image.width = 1;
    image.height = 1;
    image.rgba = {255, 0, 0, 255};
    // Saved to disk and read back so that the server replies with real PNG bytes the download can
    // decode.
    const std::string path = (m_folder.Path() / "offer.png").string();
    ASSERT_TRUE(eng::SavePng(image, path));
    server->Reply("GET", "/offers/a.png",
                  eng::test::TestHttpReply::Text(eng::Files::ReadText(path).value_or("")));
    server->Reply("GET", "/offers/missing.png", eng::test::TestHttpReply::Text("", 404));
    // Supplies the base address that the image names are appended to, so "a.png" is requested as
    // /offers/a.png.
    struct Images final : Market::MarketDelegate {
        const eng::Template* GetSpecialOfferPrefab() override { return nullptr; }
        std::string GetSpecialOfferImageBaseURL() override { return base; }
        std::string base;
    } images;
    images.base = server->Url("/offers/");
    // The delegate has to be known before the offers are set, because loading their images needs
    // its base address.
    m_offers.Initialise(nullptr, nullptr, &images);
    m_offers.SetSpecialOffers(
        {MakeOffer("broken", Hashtable{{"image_url", "missing.png"}, {"triggers", ArrayList{LONG_AGO}}}),
         MakeOffer("pictured", Hashtable{{"image_url", "a.png"}, {"triggers", ArrayList{LONG_AGO}}})});
    // No frame has run since the offers were set, so neither image has arrived and both offers are
    // held back.
    EXPECT_EQ(m_offers.FindValidSpecialOfferAtLocation("home"), nullptr);
    ASSERT_TRUE(m_run.RunUntil([&] { return m_offers.FindValidSpecialOfferAtLocation("home") != nullptr; }));
    // The failed download leaves its offer out; the other one shows.
    EXPECT_EQ(m_offers.FindValidSpecialOfferAtLocation("home")->objectID, "pictured");
}

} // namespace
} // namespace ZVMarket::test
