/*
 * Checks where the vendor id comes from: a stored id first, then a hash of the device id, then a
 * random id under the package id. Each new id is written to the save data through the core facade,
 * so later calls return the same one. The fixture can simulate a new install in the middle of a
 * test.
 */
#include "kit/ZVCore/Device/VendorID.hpp"

#include "engine/core/Engine.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/Random.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/KeyValueStore.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

namespace ZVCore {
namespace {

class VendorIDTest : public ::testing::Test {
protected:
    void SetUp() override { FreshInstall(); }
    void TearDown() override { eng::ResetAllStatics(); }

    // Clean statics and empty save data on the core facade.
    void FreshInstall() {
        eng::ResetAllStatics();
        eng::Device::SetProfile(eng::DeviceProfile{});
        // The manager was built on the store, so it has to go before the store is replaced below.
        m_saveData.reset();
        m_store = std::make_unique<eng::KeyValueStore>(); // in memory: never opened
        m_saveData = std::make_unique<SaveDataManager>(*m_store);
        ASSERT_TRUE(m_saveData->Initialise(nullptr));
        // The facade is given a raw pointer to the manager, which the fixture owns. Only the save
        // data is supplied, as the other parts are not needed here.
        Umbrella::InitialiseCoreUmbrella(m_saveData.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr);
    }

    static void SetDeviceId(std::string id) {
        eng::Device::Edit([&](eng::DeviceProfile& profile) { profile.uniqueId = std::move(id); });
    }
    [[nodiscard]] std::string Stored() const {
        return Umbrella::Core()->GetString(VendorID::VENDOR_ID_KEY, "");
    }

    eng::Engine m_engine;
    std::unique_ptr<eng::KeyValueStore> m_store;
    std::unique_ptr<SaveDataManager> m_saveData;
};

TEST_F(VendorIDTest, ADeviceIdIsHashedAndKept) {
    SetDeviceId("device-42");
    const std::string id = VendorID::get();
    EXPECT_EQ(id, Encryption::CalculateMD5Hash("device-42"));
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{32}")));
    EXPECT_EQ(Stored(), id);

    // The stored id is found first, so a changed device id no longer matters.
    SetDeviceId("another-device");
    EXPECT_EQ(VendorID::get(), id) << "made once per install";
}

TEST_F(VendorIDTest, WithoutADeviceIdItIsRandomUnderThePackageId) {
    // Both "n/a" and an empty text count as having no device id. Each round needs a fresh install,
    // or the id stored by the first would be returned in the second.
    for (const char* noId : {"n/a", ""}) {
        FreshInstall();
        SetDeviceId(noId);
        // Fixes the random part, so the hashed text, epoch milliseconds followed by "0.25", can be
        // rebuilt below.
        eng::Random::Script({0.25});
        const std::string id = VendorID::get();
        const std::string prefix = std::string(eng::DEFAULT_PACKAGE_ID) + ":";
        ASSERT_TRUE(id.starts_with(prefix)) << id;
        // The clock stands still between frames.
        EXPECT_EQ(id.substr(prefix.size()),
                  Encryption::CalculateMD5Hash(std::to_string(TimeUtils::GetEpochTimeMills()) + "0.25"));
        EXPECT_EQ(Stored(), id);
        EXPECT_EQ(VendorID::get(), id);
    }
}

TEST_F(VendorIDTest, AStoredIdWinsAndAnIdWithoutSaveDataStaysTheSameForTheRun) {
    Umbrella::Core()->SetString(VendorID::VENDOR_ID_KEY, "kept-id");
    EXPECT_EQ(VendorID::get(), "kept-id");

    // The reset takes the facade away, so nothing can be stored. The id must then be remembered in
    // memory, or the second call would make another random one.
    eng::ResetAllStatics();
    SetDeviceId("n/a");
    const std::string first = VendorID::get();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(VendorID::get(), first);
}

} // namespace
} // namespace ZVCore
