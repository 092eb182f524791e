// The player's credentials: the signed payload against fixed keys, where each value is stored, the install
// id and logging out. Signatures are checked with the test backend's own HMAC, not the client's.
#include "kit/ZVServer/Server/AuthDetails.hpp"

#include "engine/device/Random.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/storage/SecretStore.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Utils/Application.hpp"
#include "kit/ZVServer/Server/Request.hpp"
#include "tests/support/TestBackend.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ZVServer::Server {
namespace {

using ::testing::ElementsAreArray;
using ZVCore::Hashtable;
using ZVCore::Value;

// A fixed time lets the signed text be written out as a literal.
constexpr std::int64_t NOW = 1'700'000'000'000;
// The escaped space must reach the payload as "%20"; decoding or escaping it again would change
// the signed text.
constexpr std::string_view URL = "https://backend.invalid:743/users/p%201";

// Gives each test a folder, preferences and a clock of its own. All of these are process-wide, so
// the destructor has to hand them back.
class AuthDetailsTest : public ::testing::Test {
protected:
    AuthDetailsTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-auth-XXXXXX").string();
        // mkdtemp writes the real name over the X's, hence the mutable string. On failure the path
        // stays empty and SetUp reports it, since a fatal assertion cannot be used in a
        // constructor.
        if (::mkdtemp(pattern.data()) != nullptr) m_dir = pattern;
        // The statics are reset first, so the folder and time set afterwards are not undone by it.
        eng::ResetAllStatics();
        eng::Folders::SetDataDir(m_dir.string());
        eng::Preferences::Reset();
        eng::Time::SetEpochMs(NOW);
    }
    ~AuthDetailsTest() override {
        eng::Preferences::Reset();
        eng::Folders::Reset();
        eng::Time::UseSystemEpoch();
        eng::ResetAllStatics();
        std::error_code ec;
        // The overload with an error code reports failure without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(m_dir, ec);
    }
    void SetUp() override { ASSERT_FALSE(m_dir.empty()); }

    static Request MakeRequest() {
        Request request;
        request.requestData.time = NOW;
        request.requestData.args = Hashtable{{"limit", 1000}, {"sort_by", "new"}};
        request.utcOffset = -250;
        return request;
    }

    // Keeps the table's own order, so the comparison with the expected members checks order as
    // well as presence.
    static std::vector<std::string> Names(const Hashtable& table) {
        std::vector<std::string> names;
        for (const auto& [name, value] : table)
            names.push_back(name);
        return names;
    }

    std::filesystem::path m_dir;
};

TEST_F(AuthDetailsTest, PayloadCarriesIdentityAndTheRequestDataSignedByTheCreationKey) {
    // The signature covers this exact text: the order of the members and the space after each
    // comma are part of it, so a change in JSON formatting shows up here.
    const std::string requestData =
        R"({"args":{"limit":1000, "sort_by":"new"}, "time":1700000000000, "uri":"https://backend.invalid:743/users/p%201"})";
    // The second row adds a key and a player id, and with them exactly two more members at the
    // end: the hash and the id.
    const struct {
        const char* name;
        std::string creationKey;
        std::string playerId;
        std::vector<std::string> members;
    } cases[] = {
        {"before the player exists",
         "",
         "",
         {"install_id", "game_id", "game_edition_id", "game_edition_version", "auth_resource_variant",
          "utc_offset", "request_data"}},
        {"a player with its key",
         "key-of-p1",
         "p1",
         {"install_id", "game_id", "game_edition_id", "game_edition_version", "auth_resource_variant",
          "utc_offset", "request_data", "request_data_hash", "auth_player_id"}},
    };
    for (const auto& c : cases) {
        AuthDetails auth;
        auth.authInstallId = "install-1";
        auth.authGameEditionId = "android";
        auth.authResourceVariant = "b";
        auth.authCreationKey = c.creationKey;
        auth.authPlayerId = c.playerId;
        Request request = MakeRequest();

        const std::optional<Hashtable> payload = auth.GeneratePayload(request, URL);

        // Fatal, because every check below dereferences the payload.
        ASSERT_TRUE(payload) << c.name;
        EXPECT_THAT(Names(*payload), ElementsAreArray(c.members)) << c.name;
        EXPECT_EQ(payload->GetString("install_id"), "install-1") << c.name;
        EXPECT_EQ(payload->GetString("game_id"), "dravolk") << c.name;
        EXPECT_EQ(payload->GetString("game_edition_id"), "android") << c.name;
        // The version comes from the application; the field of the same meaning in auth is left
        // unset here.
        EXPECT_EQ(payload->GetString("game_edition_version"), ZVCore::Application::GetApplicationVersion())
            << c.name;
        EXPECT_EQ(payload->GetString("auth_resource_variant"), "b") << c.name;
        EXPECT_EQ(*payload->Find("utc_offset"), Value(std::int64_t{-250})) << c.name;
        EXPECT_EQ(payload->GetString("request_data"), requestData) << c.name;
        // GeneratePayload also writes to the request: it records the URL it signed for, which a
        // later call can compare.
        EXPECT_EQ(request.requestData.uri, URL) << c.name;
        if (c.creationKey.empty()) {
            EXPECT_TRUE(request.requestHash.empty()) << c.name;
        } else {
            // The backend's own HMAC over the literal text, so a mistake shared by client and
            // check cannot hide.
            EXPECT_EQ(payload->GetString("request_data_hash"),
                      eng::test::TestBackend::Sign(c.creationKey, requestData))
                << c.name;
            // The hash is kept on the request as well, ready for a retry.
            EXPECT_EQ(request.requestHash, payload->GetString("request_data_hash")) << c.name;
            EXPECT_EQ(payload->GetString("auth_player_id"), c.playerId) << c.name;
        }
    }
}

// A signature belongs to a request and its URL. Repeating the call for the same URL returns the
// stored hash, while another URL gives new request data and a new hash.
TEST_F(AuthDetailsTest, ARetryKeepsItsSignatureAndAMovedRequestIsSignedAnew) {
    AuthDetails auth;
    auth.authCreationKey = "first-key";
    Request request = MakeRequest();
    const std::string first = auth.GeneratePayload(request, URL)->GetString("request_data_hash");

    // The key changes only to make the reuse visible: signing again with it would give a different
    // hash.
    auth.authCreationKey = "another-key";
    EXPECT_EQ(auth.GeneratePayload(request, URL)->GetString("request_data_hash"), first) << "same URL: kept";

    // Only the host differs, which is enough to count as another URL.
    const std::string moved = "https://test.invalid:743/users/p%201";
    const std::optional<Hashtable> payload = auth.GeneratePayload(request, moved);
    EXPECT_EQ(payload->GetString("request_data_hash"),
              eng::test::TestBackend::Sign("another-key", payload->GetString("request_data")));
    EXPECT_NE(payload->GetString("request_data_hash"), first);
}

TEST_F(AuthDetailsTest, UnwritableArgumentsGiveNoPayload) {
    AuthDetails auth;
    auth.authCreationKey = "key";
    Request request = MakeRequest();
    // A value without a JSON form, so the request data cannot be written and there is nothing to
    // sign.
    request.requestData.args.Set("bad", Value::Unsupported("Widget"));
    EXPECT_FALSE(auth.GeneratePayload(request, URL));
    // A failed attempt leaves no hash behind that a later call could mistake for a finished
    // signature.
    EXPECT_TRUE(request.requestHash.empty());
}

TEST_F(AuthDetailsTest, QueryStringEscapesNamesAndValuesOfEveryKind) {
    // Text is escaped byte by byte, so the two UTF-8 bytes of one letter become %C3%A9, and a
    // space becomes '+'. A list is first written as JSON: [1, 2] turns into %5B1%2C+2%5D. The long
    // value does not fit in 32 bits.
    const struct {
        Hashtable payload;
        const char* query;
    } cases[] = {
        {Hashtable{{"a b", "x&y=z/\xC3\xA9"}}, "a+b=x%26y%3Dz%2F%C3%A9"},
        {Hashtable{{"int", 7}, {"long", std::int64_t{-9000000000}}, {"yes", true}, {"none", nullptr}},
         "int=7&long=-9000000000&yes=true&none=null"},
        {Hashtable{{"half", 0.5}, {"list", ZVCore::ArrayList{1, 2}}}, "half=0.5&list=%5B1%2C+2%5D"},
        {Hashtable{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuthDetails::ToQueryString(c.payload), c.query);
}

TEST_F(AuthDetailsTest, SecretsLiveInProtectedStorageAndTheRestInTheStore) {
    AuthDetails auth;
    auth.authCreationKey = "creation-secret";
    auth.circletAccessToken = "token-secret";
    auth.authPlayerId = "p1";
    auth.authInstallId = "install";
    auth.authGameEditionId = "android";
    auth.authGameEditionVersion = "1.0";
    // Save leaves this field out, as the missing store key below shows.
    auth.authResourceVariant = "not written";
    auth.freezeRequests = true;
    auth.Save();

    const eng::KeyValueStore& store = eng::Preferences::Store();
    // A new SecretStore object, so the values are read back from storage and not from the one Save
    // used.
    const eng::SecretStore secrets;
    EXPECT_EQ(secrets.Get("authCreationKey"), "creation-secret");
    EXPECT_EQ(secrets.Get("circletAccessToken"), "token-secret");
    // The two secrets must not have a second copy in the ordinary store.
    EXPECT_FALSE(store.Has("authCreationKey"));
    EXPECT_FALSE(store.Has("circletAccessToken"));
    EXPECT_FALSE(store.Has("authResourceVariant"));
    EXPECT_EQ(store.GetString("authPlayerId"), "p1");
    EXPECT_EQ(store.GetInt("freezeRequests"), 1);

    // Put there by hand, because Load reads the variant although Save does not write it.
    eng::Preferences::Store().SetString("authResourceVariant", "c");
    // A second object starts empty, so whatever it holds afterwards came from storage.
    AuthDetails loaded;
    loaded.Load();
    EXPECT_EQ(loaded.authCreationKey, "creation-secret");
    EXPECT_EQ(loaded.circletAccessToken, "token-secret");
    EXPECT_EQ(loaded.authPlayerId, "p1");
    EXPECT_EQ(loaded.authInstallId, "install");
    EXPECT_EQ(loaded.authGameEditionVersion, "1.0");
    EXPECT_EQ(loaded.authResourceVariant, "c");
    EXPECT_TRUE(loaded.freezeRequests);
}

TEST_F(AuthDetailsTest, ALegacyKeyInTheStoreIsReadThenMovedToProtectedStorage) {
    // A key found only in the ordinary store is still accepted by Load.
    eng::Preferences::Store().SetString("authCreationKey", "old-key");
    eng::Preferences::Store().SetInt("freezeRequests", 2);
    AuthDetails auth;
    auth.Load();
    EXPECT_EQ(auth.authCreationKey, "old-key");
    EXPECT_FALSE(auth.freezeRequests) << "only 1 is a freeze";

    auth.Save();
    EXPECT_EQ(eng::SecretStore().Get("authCreationKey"), "old-key");
    // After Save the plain copy is gone; left in place, it would keep the secret outside protected
    // storage.
    EXPECT_FALSE(eng::Preferences::Store().Has("authCreationKey"));
}

TEST_F(AuthDetailsTest, InstallIdsComeFromTheSecureSourceNotTheSharedGenerator) {
    std::vector<std::string> ids;
    // Three equal draws are laid out as bait: an id built from the shared generator would use them
    // up.
    eng::Random::Script({0.5, 0.5, 0.5});
    for (int i = 0; i < 2; ++i) {
        AuthDetails auth;
        auth.CreateInstallId();
        EXPECT_EQ(auth.authInstallId.size(), 44u);
        EXPECT_EQ(auth.authGameEditionId, "android");
        // CreateInstallId stores the id itself; the test never calls Save.
        EXPECT_EQ(eng::Preferences::Store().GetString("authInstallId"), auth.authInstallId) << "saved";
        ids.push_back(auth.authInstallId);
    }
    // The clock stands still, so only the secure source can make the two ids differ.
    EXPECT_NE(ids[0], ids[1]) << "same clock, same scripted draws";
    // All three draws are left, which shows that none went into an id.
    EXPECT_EQ(eng::Random::ScriptedLeft(), 3u);
}

TEST_F(AuthDetailsTest, LogoutForgetsTheCredentialsAndNothingElse) {
    eng::KeyValueStore& store = eng::Preferences::Store();
    store.SetString("authResourceVariant", "b");
    // An unrelated key, there to show that logging out removes single entries and does not wipe
    // the store.
    store.SetString("save_bucket", "kept");
    AuthDetails auth;
    auth.authCreationKey = "key";
    auth.authPlayerId = "p1";
    auth.authInstallId = "install";
    auth.freezeRequests = true;
    auth.Save();

    auth.Logout();

    // Both the object and the storage are checked: a value left in either one could bring the old
    // player back.
    EXPECT_TRUE(auth.authPlayerId.empty());
    EXPECT_TRUE(auth.authCreationKey.empty());
    EXPECT_FALSE(auth.freezeRequests);
    EXPECT_FALSE(eng::SecretStore().Get("authCreationKey"));
    for (const char* key : {"authPlayerId", "authInstallId", "authResourceVariant", "freezeRequests"})
        EXPECT_FALSE(store.Has(key)) << key;
    EXPECT_EQ(store.GetString("save_bucket"), "kept");
    // Loading must not find the key again in protected storage or in its older place.
    AuthDetails reloaded;
    reloaded.Load();
    EXPECT_TRUE(reloaded.authCreationKey.empty());
}

} // namespace
} // namespace ZVServer::Server
