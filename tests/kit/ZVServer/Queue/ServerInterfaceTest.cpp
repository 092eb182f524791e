// The configuring component as the server and the A/B system read it: its popup template is what an
// update-required answer builds, its game-id switch overwrites the edition on a new version, and its
// test list is what the groups are drawn from.
#include "tests/kit/ZVServer/Queue/QueueTestSupport.hpp"

#include "engine/core/Object.hpp"
#include "kit/ZVServer/ClientAB/ClientABTestSystem.hpp"
#include "kit/ZVServer/ServerInterface.hpp"

#include <memory>

namespace ZVServer::test {
namespace {

class ServerInterfaceTest : public QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        m_interface = &eng::Object::Create("ServerInterface").AddComponent<ServerInterface>();
    }

    // Set the component's fields before calling this: Initialise takes the interface, and the
    // game-id test reads the edition straight from the returned server without running a frame.
    Server::Server& StartWithInterface() {
        m_server = std::make_unique<Server::Server>();
        m_server->Initialise(m_interface);
        return *m_server;
    }

    // Points at a component that the engine object made in SetUp holds, so the fixture does not
    // delete it.
    ServerInterface* m_interface = nullptr;
};

TEST_F(ServerInterfaceTest, AnUpdateRequiredAnswerBuildsTheInterfacesPopupTemplate) {
    int built = 0;
    // The factory captures the local counter by reference, so it may run only while this test's
    // body is active. Counting inside it shows that one refused answer builds one popup, not
    // merely that a popup exists.
    m_interface->m_prefabForceUpgradePopUp = eng::Template("ForceUpgrade", [&built]() -> eng::Object& {
        ++built;
        return eng::Object::Create("ForceUpgrade");
    });
    StartWithInterface();
    SignIn();
    m_backend->Script("GET", "games-settings", TestBackendReply::Status(Server::Server::VERSION_ERROR));
    Heard heard;
    Queue(MakeRequest("GET", "games-settings"), heard);
    ASSERT_TRUE(RunUntil([&] { return heard.Any(); }));
    EXPECT_EQ(heard.ErrorCode(), Server::Server::VERSION_ERROR);
    EXPECT_EQ(built, 1);
}

TEST_F(ServerInterfaceTest, TheGameIdSwitchOverwritesTheEditionOnANewVersion) {
    m_interface->m_overwriteGameIdOnUpdate = true;
    EXPECT_EQ(StartWithInterface().GetAuthPlayer().authGameEditionId, Server::AuthDetails::GAME_ID);
    EXPECT_EQ(eng::Preferences::Store().GetString(Server::AuthDetails::AUTH_GAME_EDITION_ID),
              Server::AuthDetails::GAME_ID)
        << "and saves it";
}

TEST_F(ServerInterfaceTest, TheAbSystemDrawsFromTheInterfacesTestList) {
    ClientAB::ClientABTestSystem system;
    system.Initialise(m_interface);
    EXPECT_FALSE(system.AssignGroups()) << "no list, nothing drawn";

    auto list = std::make_shared<ClientAB::ClientABTestScriptable>();
    ClientAB::ClientABTest test;
    test.brevanID = "colour";
    // All the weight is on the second group, so the random draw has one possible outcome. The
    // result is the group's letter by position, so "blue" at index 1 comes back as "B", not as its
    // name.
    test.groups = {{"red", 0.0f}, {"blue", 1.0f}};
    list->clientABTests.push_back(test);
    m_interface->m_clientAB = list;
    EXPECT_EQ(m_interface->GetClientAB(), list);

    // Initialised again because the list was attached after the first Initialise, which had found
    // none.
    system.Initialise(m_interface);
    const std::optional<Hashtable> drawn = system.AssignGroups();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->GetString("colour"), "B");
}

} // namespace
} // namespace ZVServer::test
