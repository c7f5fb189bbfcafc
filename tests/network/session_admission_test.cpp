// Who a hosting session lets in: connections that never join are kept only
// up to a limit, the one silent longest going first, so that a newcomer always
// gets in; one connection joins only so many players.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "network/network_thread.h"
#include "tests/network/session_test.h"

namespace {

class SessionAdmission : public SessionTest {
protected:
    void TearDown() override {
        SessionTest::TearDown();
        SetSilentConnectionLimit(0);
    }
};

TEST_F(SessionAdmission, SilentConnectionsBeyondTheLimitGoOldestFirstAndANewcomerGetsIn) {
    SetSilentConnectionLimit(3);
    const OneProcessor inOrder;
    const uint16_t port = host();  // its own client connection stays silent for now
    std::vector<std::unique_ptr<SessionClient>> silent;
    for (int i = 0; i < 6; ++i) {
        silent.push_back(std::make_unique<SessionClient>(port));
        ASSERT_TRUE(silent.back()->connected());
    }
    // Connections are accepted in the order they came, so by the time the
    // newcomer has its id every silent one has been accepted: seven silent
    // connections, the newcomer among them until its join, of which three stay.
    SessionClient newcomer(port);
    const int32_t id = newcomer.join("newcomer");
    ASSERT_EQ(id, 101);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(silent[i]->endedByHost(5000)) << i;
    for (int i = 4; i < 6; ++i) EXPECT_FALSE(silent[i]->endedByHost(0)) << i;

    // The host's own client connection was neither counted nor closed.
    ASSERT_EQ(Text(NETADDPLAYER_S("ann")), "102");
    ASSERT_EQ(NETSEND("102", "101", "welcome"), 1);
    EXPECT_EQ(ReadPacketFrom(newcomer).text, "welcome");
    newcomer.send(TextFrame(102, id, "thanks"));
    EXPECT_EQ(receiveWithin("102"), "thanks");

    // A connection whose players all left counts as silent again: with it,
    // one more silent connection and a newcomer close the two older ones.
    newcomer.send(ControlFrame(NETMSG_LEAVE, 0, id));
    ASSERT_TRUE(Eventually([] { return NETPLAYERCOUNT() == 1; }));  // ann alone: the leave is in
    SessionClient late(port);
    ASSERT_EQ(SessionClient(port).join("third"), 104);  // 103 is the queries' hidden player
    EXPECT_TRUE(silent[4]->endedByHost(5000));
    EXPECT_TRUE(silent[5]->endedByHost(5000));
    EXPECT_FALSE(newcomer.endedByHost(0));
    EXPECT_FALSE(late.endedByHost(0));
}

TEST_F(SessionAdmission, OneConnectionJoinsAtMostSixtyFourPlayersAtATime) {
    const uint16_t port = host();
    SessionClient machine(port);
    for (int i = 0; i < 65; ++i) ASSERT_TRUE(machine.send(JoinFrame(("p" + std::to_string(i)).c_str())));
    std::vector<int32_t> ids;
    for (int i = 0; i < 64; ++i) {
        const SeenPacket joined = ReadPacketFrom(machine);
        ASSERT_EQ(joined.type, NETMSG_JOINED) << i;
        ids.push_back(joined.receiver);
    }
    EXPECT_EQ(ids.back(), 164);
    // The 65th join got no id: the answer to a query sent after it comes next.
    machine.send(ControlFrame(NETMSG_COUNT, 0, ids.front()));
    const SeenPacket count = ReadPacketFrom(machine);
    EXPECT_EQ(count.type, NETMSG_COUNT);
    EXPECT_EQ(count.text, std::string({64, 0, 0, 0}));

    // A player that leaves makes room for one more.
    machine.send(ControlFrame(NETMSG_LEAVE, 0, ids.front()));
    machine.send(JoinFrame("again"));
    const SeenPacket joined = ReadPacketFrom(machine);
    EXPECT_EQ(joined.type, NETMSG_JOINED);
    EXPECT_EQ(joined.receiver, 165);
    // Another connection joins as before.
    EXPECT_EQ(SessionClient(port).join("other"), 166);
}

}  // namespace
