// The host believes only what a connection may say: forged joined packets,
// answers, sender ids and leaves from a remote connection are dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "network/network_thread.h"
#include "network/session_commands.h"
#include "tests/network/session_test.h"

namespace {

// Sends `frame` again and again on its own thread until destroyed, so that
// it meets whatever the program is waiting for.
class Repeater {
public:
    Repeater(SessionClient& client, std::vector<uint8_t> frame)
        : thread_([this, &client, frame = std::move(frame)] {
              while (!stop_) {
                  client.send(frame);  // as fast as the host reads
              }
          }) {}
    ~Repeater() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

using SessionForgery = SessionTest;

TEST_F(SessionForgery, JoinedPacketsAndAnswersComeOnlyFromTheHost) {
    const uint16_t port = host();
    ASSERT_EQ(Text(NETADDPLAYER_S("ann")), "101");
    SessionClient mallory(port);
    ASSERT_EQ(mallory.join("mallory"), 102);
    {
        Repeater forgedJoined(mallory, ControlFrame(NETMSG_JOINED, 555, 0));
        EXPECT_EQ(Text(NETADDPLAYER_S("bob")), "103");
    }
    {
        // The query player takes 104; a forged count for it is not the answer.
        Repeater forgedCount(mallory, IntFrame(NETMSG_COUNT, 104, 0, 77));
        EXPECT_EQ(NETPLAYERCOUNT(), 3);
        Repeater forgedId(mallory, IntFrame(NETMSG_PLAYERID, 104, 0, 555));
        EXPECT_EQ(Text(NETPLAYERID_S(0)), "101");
    }
}

TEST_F(SessionForgery, TextsAndLeavesOnlyForPlayersOfTheirOwnConnection) {
    const uint16_t port = host();
    ASSERT_EQ(Text(NETADDPLAYER_S("ann")), "101");
    SessionClient mallory(port), carol(port);
    ASSERT_EQ(mallory.join("mallory"), 102);
    ASSERT_EQ(carol.join("carol"), 103);

    // Texts in another player's name, to ann and to carol, then one in
    // mallory's own: behind the forged ones on the same connection, so once it
    // has come the forged ones have been dealt with.
    mallory.send(TextFrame(101, 103, "forged"));
    mallory.send(TextFrame(-1, 101, "forged broadcast"));
    mallory.send(TextFrame(101, 102, "honest"));
    mallory.send(TextFrame(103, 102, "for carol"));
    EXPECT_EQ(receiveWithin("101"), "honest");
    EXPECT_EQ(Text(NETLASTSENDER_S()), "102");
    EXPECT_EQ(ReadPacketFrom(carol).text, "for carol");  // nothing of the forged broadcast before it

    // Leaves for others are dropped; a leave for its own player counts.
    mallory.send(ControlFrame(NETMSG_LEAVE, 0, 101));
    mallory.send(ControlFrame(NETMSG_LEAVE, 0, 103));
    mallory.send(ControlFrame(NETMSG_LEAVE, 0, 102));
    EXPECT_TRUE(Eventually([] { return NETPLAYERCOUNT() == 2; }));
    EXPECT_EQ(Text(NETPLAYERID_S(0)), "101");
    EXPECT_EQ(Text(NETPLAYERID_S(1)), "103");
}

TEST_F(SessionForgery, OnePacketHandledAloneFollowsTheSameRules) {
    NetSession& session = *NetSessionInstance;
    session.reset();
    NetPlayer waiting;
    waiting.id = -3;  // its join went out
    session.localPlayers.push_back(waiting);
    const std::vector<uint8_t> joined = PacketBytes(NETMSG_JOINED, 150, 0, {}, 0);
    HandleReceivedPacket(session, joined.data(), static_cast<int>(joined.size()), 7);  // a remote connection
    EXPECT_EQ(session.localPlayers.front().id, -3);
    HandleReceivedPacket(session, joined.data(), 19, -1);  // too short to be a packet
    EXPECT_EQ(session.localPlayers.front().id, -3);
    HandleReceivedPacket(session, joined.data(), static_cast<int>(joined.size()), -1);  // from the host
    EXPECT_EQ(session.localPlayers.front().id, 150);
}

}  // namespace
