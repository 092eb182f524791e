/*
 * Tests how open analytics events are stored and found again, by key or by type, through the
 * access object that the umbrella hands out. Joining returns the event already open or starts a
 * new one, and closing lets the next join start afresh. Without a manager nothing is stored. The
 * umbrella lives in static state, so the fixture resets all statics before and after each test.
 */
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/PlayerPopupSchema.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVAnalytics/Analytics/AnalyticsManager.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace ZVCore {
namespace {

using ZVAnalytics::Analytics::OpenSchema;
using ZVAnalytics::Analytics::PlayerPopupSchema;

// A second event type, needed to show that a key is matched by type as well as by number.
class OtherOpenSchema final : public OpenSchema {
public:
    OtherOpenSchema() : OpenSchema("other") {}
};

class AnalyticsAccessTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetAllStatics(); }
    void TearDown() override { eng::ResetAllStatics(); }
};

TEST_F(AnalyticsAccessTest, KeyedOpenEventsAreJoinedByTypeAndClosedOnce) {
    ZVAnalytics::Analytics::AnalyticsManager analytics;
    Umbrella::InitialiseAnalyticsUmbrella(&analytics);
    Umbrella::AnalyticsAccess& access = *Umbrella::Analytics();

    auto popup = std::make_shared<PlayerPopupSchema>("ZVCore::PopUpInfo");
    const int key = access.AddEventWithKey(popup);
    ASSERT_GE(key, 0);
    EXPECT_TRUE(popup->IsNewInstance());
    EXPECT_EQ(access.GetOrJoinEventWithKey<PlayerPopupSchema>(key), popup);
    // The key holds a popup event, so a join as another type finds nothing and changes nothing.
    EXPECT_EQ(access.GetOrJoinEventWithKey<OtherOpenSchema>(key), nullptr);
    access.CloseEventWithKey<OtherOpenSchema>(key);
    EXPECT_EQ(access.GetOrJoinEventWithKey<PlayerPopupSchema>(key), popup);

    access.CloseEventWithKey<PlayerPopupSchema>(key);
    const auto joined = access.GetOrJoinEventWithKey<PlayerPopupSchema>(key);
    ASSERT_NE(joined, nullptr);
    // The key stays usable after closing, but the join opens a new event under it. `popup` still
    // holds the old event, so the two pointers cannot be equal through reused memory.
    EXPECT_NE(joined, popup);
    // The joined event occupies the key again, so adding another event has to hand out a different
    // one.
    EXPECT_NE(access.AddEventWithKey(std::make_shared<PlayerPopupSchema>()), key);

    const auto byType = access.GetOrJoinEvent<OtherOpenSchema>();
    ASSERT_NE(byType, nullptr);
    EXPECT_EQ(access.GetOrJoinEvent<OtherOpenSchema>(), byType);
    access.CloseEvent<OtherOpenSchema>();
    EXPECT_NE(access.GetOrJoinEvent<OtherOpenSchema>(), byType);
}

TEST_F(AnalyticsAccessTest, WithoutTheManagerNothingIsHeld) {
    Umbrella::InitialiseAnalyticsUmbrella(nullptr);
    Umbrella::AnalyticsAccess& access = *Umbrella::Analytics();
    // -1 marks a refused add; the test above expects real keys to be 0 or greater.
    EXPECT_EQ(access.AddEventWithKey(std::make_shared<PlayerPopupSchema>()), -1);
    EXPECT_EQ(access.GetOrJoinEventWithKey<PlayerPopupSchema>(0), nullptr);
    EXPECT_EQ(access.GetOrJoinEvent<PlayerPopupSchema>(), nullptr);
}

TEST(PlayerPopupSchema, CloseTypeCountsOnlyWhenNotEmpty) {
    PlayerPopupSchema schema("ZVCore::PopUpInfo");
    EXPECT_EQ(schema.GetEventName(), "player_popup");
    // The name given to the constructor is sent as this text parameter.
    EXPECT_EQ(schema.GetTextParameter("app_action_type"), "ZVCore::PopUpInfo");
    EXPECT_FALSE(schema.HasSetCloseType());
    schema.SetCloseType("");
    EXPECT_FALSE(schema.HasSetCloseType());
    schema.SetCloseType("Close");
    EXPECT_TRUE(schema.HasSetCloseType());
}

} // namespace
} // namespace ZVCore
