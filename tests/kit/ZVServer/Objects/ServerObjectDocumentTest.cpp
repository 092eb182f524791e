/*
 * Checks how an arriving record is compared with a stored one, how a record gets a local identity,
 * and how a class is bound to a type tag and its key tables. RegisterType writes into process-wide
 * tables that later lookups read, so a class has no tag and no key table until it has run. The
 * fixture clears that static state around each test, which lets two tests use the same tag for
 * different purposes.
 */
#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"
#include "kit/ZVServer/Server/ServerObjectMappings.hpp"
#include "tests/kit/ZVServer/Objects/TestRecords.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace ZVServer::test {
namespace {

using Server::ServerObjectFactory;

class ServerObjectDocumentTest : public ::testing::Test {
protected:
    ServerObjectDocumentTest() { eng::ResetAllStatics(); }
    ~ServerObjectDocumentTest() override { eng::ResetAllStatics(); }
};

TEST_F(ServerObjectDocumentTest, AnArrivingDocumentIsNewerOnlyWithAStrictlyLaterUpdate) {
    struct Case {
        const char* what;
        std::shared_ptr<ServerObjectBase> stored;
        bool newer;
    };
    // Returns the concrete Note pointer, which converts to the base pointer when a row is built.
    const auto note = [](std::int64_t updatedOn) {
        auto stored = std::make_shared<Note>();
        stored->updatedOn = updatedOn;
        return stored;
    };
    auto pinned = std::make_shared<Pinned>();
    pinned->updatedOn = 1;
    // The arriving note has update 10, so stored 9 gives way while 10 and 11 stay. Part has no
    // update time to compare, so the arriving document wins. Pinned holds 1, which is older, but
    // its DisableOverwriteCache answer outweighs the times.
    const Case cases[] = {
        {"nothing stored", nullptr, true},       {"a plain record stored", std::make_shared<Part>(), true},
        {"an older one stored", note(9), true},  {"an equal one stored", note(10), false},
        {"a later one stored", note(11), false}, {"an older one that refuses overwriting", pinned, false},
    };
    Note arriving;
    arriving.updatedOn = 10;
    for (const Case& row : cases)
        EXPECT_EQ(arriving.IsNewer(row.stored.get()), row.newer) << row.what;
}

TEST_F(ServerObjectDocumentTest, InitialiseMakesAClientRecordTaggedByItsClass) {
    ServerObjectFactory::RegisterType<Note>("note");
    Note tagged;
    tagged.Initialise("local-1");
    EXPECT_TRUE(tagged.isTempObject);
    EXPECT_EQ(tagged.GetObjectID(), "local-1");
    EXPECT_EQ(tagged.objectType, "note");

    // OtherNote derives from Note, yet the tag is looked up for the exact class, so "note" is not
    // inherited.
    OtherNote untagged;
    untagged.Initialise("local-2");
    EXPECT_EQ(untagged.objectType, "");
    EXPECT_FALSE(ServerObjectFactory::GetObjectType<OtherNote>().has_value());
}

TEST_F(ServerObjectDocumentTest, TheFirstRegistrationOfATagWins) {
    // The second call finds the tag taken and leaves OtherNote without one. The third finds Note
    // already tagged, so its tag stays "player".
    ServerObjectFactory::RegisterType<Note>("player");
    ServerObjectFactory::RegisterType<OtherNote>("player");
    ServerObjectFactory::RegisterType<Note>("note");

    const auto made = ServerObjectFactory::CreateInstance("player");
    ASSERT_NE(made, nullptr);
    const ServerObjectDocument& madeRecord = *made;
    EXPECT_EQ(typeid(madeRecord), typeid(Note));
    EXPECT_FALSE(made->IsPopulated());
    EXPECT_EQ(ServerObjectFactory::GetObjectType<Note>(), "player");
    EXPECT_FALSE(ServerObjectFactory::GetObjectType<OtherNote>().has_value());
    EXPECT_EQ(ServerObjectFactory::CreateInstance(""), nullptr);
    EXPECT_EQ(ServerObjectFactory::CreateInstance("unknown"), nullptr);
}

TEST_F(ServerObjectDocumentTest, RegisteringATagMakesTheKeyTablesOfTheClassAndItsNestedClasses) {
    // Only Gadget is registered below. Part gets its table because Gadget maps fields of that
    // type, with the keys in the order of its AddMapping calls.
    EXPECT_FALSE(Server::ServerObjectMappings::GetKeys(typeid(Gadget)).has_value());
    EXPECT_FALSE(Server::ServerObjectMappings::GetKeys(typeid(Part)).has_value());
    ServerObjectFactory::RegisterType<Gadget>("gadget");
    EXPECT_TRUE(Server::ServerObjectMappings::GetKeys(typeid(Gadget)).has_value());
    EXPECT_EQ(Server::ServerObjectMappings::GetKeys(typeid(Part)),
              (std::vector<std::string>{"label", "size"}));
    // The upload flag is the third AddMapping argument: "label" passes true, while "size" leaves
    // it out.
    EXPECT_TRUE(Server::ServerObjectMappings::GetUploadable(typeid(Part), "label"));
    EXPECT_FALSE(Server::ServerObjectMappings::GetUploadable(typeid(Part), "size"));
}

} // namespace
} // namespace ZVServer::test
