#include "network/session_commands.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "network/netio.h"
#include "tests/network/raw_peer.h"
#include "tests/network/session_test.h"

namespace {

using SessionCommands = SessionTest;

TEST(SessionPort, ZeroNegativeOrNoNumberGivesTheDefaultAndLargeValuesWrap) {
    const std::pair<const char*, uint16_t> cases[] = {
        {"0", 26000}, {"-7", 26000}, {"abc", 26000}, {"", 26000}, {"8080.9", 8080}, {"65537", 1}, {"65536", 0},
    };
    for (const auto& [text, port] : cases) EXPECT_EQ(SessionPort(DynString(text)), port) << text;
}

TEST_F(SessionCommands, HostPlayersAndARemotePeerExchangeTextsAndQueries) {
    const uint16_t port = host();
    EXPECT_EQ(Text(NETADDPLAYER_S("ann")), "101");
    EXPECT_EQ(Text(NETADDPLAYER_S("bob")), "102");

    RawPeer peer;
    ASSERT_TRUE(peer.connectTo(port));
    peer.send(JoinFrame("cy"));
    SeenPacket joined = ReadPacketFrom(peer);
    EXPECT_EQ(joined.type, NETMSG_JOINED);
    EXPECT_EQ(joined.receiver, 103);
    EXPECT_EQ(joined.sender, 0);

    // A broadcast: one addressed copy per other visible player.
    EXPECT_EQ(NETSEND("101", "0", "hi all"), 1);
    const SeenPacket copy = ReadPacketFrom(peer);
    EXPECT_EQ(copy.type, NETMSG_TEXT);
    EXPECT_EQ(copy.receiver, 103);
    EXPECT_EQ(copy.sender, 101);
    EXPECT_EQ(copy.text, "hi all");
    EXPECT_EQ(receiveWithin("102"), "hi all");
    EXPECT_EQ(Text(NETLASTSENDER_S()), "101");

    // From the peer to a host player, and between the host's own players.
    peer.send(TextFrame(101, 103, "yo"));
    EXPECT_EQ(receiveWithin("101"), "yo");
    EXPECT_EQ(Text(NETLASTSENDER_S()), "103");
    EXPECT_EQ(NETSEND("102", "101", "psst"), 1);
    EXPECT_EQ(receiveWithin("101"), "psst");
    EXPECT_EQ(Text(NETRECEIVE_S("101")), "");
    EXPECT_EQ(Text(NETRECEIVE_S("102")), "");  // the sender gets no copy of its broadcast
    EXPECT_EQ(Text(NETRECEIVE_S("555")), "");
    EXPECT_EQ(Text(NETLASTSENDER_S()), "102");

    // Queries go through a hidden player, which takes id 104.
    EXPECT_EQ(NETPLAYERCOUNT(), 3);
    EXPECT_EQ(NetSessionInstance->queryPlayerId, 104);
    EXPECT_EQ(Text(NETPLAYERID_S(-4)), "101");
    EXPECT_EQ(Text(NETPLAYERID_S(2.9)), "103");
    EXPECT_EQ(Text(NETPLAYERID_S(5)), "0");
    EXPECT_EQ(Text(NETPLAYERNAME_S("103")), "cy");
    EXPECT_EQ(Text(NETPLAYERNAME_S("104")), "NO_DATA");  // the query player has no name
    EXPECT_EQ(Text(NETPLAYERNAME_S("999")), "NO_DATA");

    // A leave makes the host forget the player; the local record stays.
    EXPECT_EQ(NETREMOVEPLAYER("102"), 1);
    EXPECT_EQ(NETREMOVEPLAYER("-5"), 1);
    EXPECT_TRUE(Eventually([] { return NETPLAYERCOUNT() == 2; }));
    {
        netio::MutexHold hold(&NetSessionInstance->mutex);
        EXPECT_EQ(NetSessionInstance->localPlayers.size(), 3u);
    }

    // The peer's connection ends: its player goes with it.
    peer.closeConnection();
    EXPECT_TRUE(Eventually([] { return NETPLAYERCOUNT() == 1; }));
}

TEST_F(SessionCommands, DamagedPacketsFromAPeerAreDroppedAndTheConnectionServesOn) {
    const uint16_t port = host();
    RawPeer peer;
    ASSERT_TRUE(peer.connectTo(port));

    std::vector<uint8_t> lengthTooLarge = PacketBytes(NETMSG_TEXT, -1, 7, {'a', 0}, 5000);
    std::vector<uint8_t> lengthNegative = PacketBytes(NETMSG_TEXT, -1, 7, {'a', 0}, -20);
    std::vector<uint8_t> lengthBeyondTheRead = PacketBytes(NETMSG_TEXT, -1, 7, {'a', 0}, 900);
    std::vector<uint8_t> shortRead(19, 'S');
    std::vector<uint8_t> badMagic = PacketBytes(NETMSG_COUNT, 0, 0, {}, 0);
    badMagic[3] = 'X';
    std::vector<uint8_t> oversized(kNetPacketSize + 50, 0);
    std::copy_n("SRVN", 4, oversized.begin());
    for (const auto& bytes : {lengthTooLarge, lengthNegative, lengthBeyondTheRead, shortRead, badMagic, oversized}) {
        peer.send(Framed(bytes));
    }
    // A name without its NUL is cut at 127 characters.
    const std::string longName(kNetPlayerNameSize, 'x');
    peer.send(JoinFrame(longName.c_str()));
    EXPECT_EQ(ReadPacketFrom(peer).receiver, 101);
    EXPECT_EQ(Text(NETPLAYERNAME_S("101")), std::string(127, 'x'));
    EXPECT_EQ(NETPLAYERCOUNT(), 1);

    // A joined packet with id 0 gives no local player that id.
    peer.send(Framed(PacketBytes(NETMSG_JOINED, 0, 0, {}, 0)));
    EXPECT_EQ(Text(NETADDPLAYER_S("dee")), "103");
}

TEST_F(SessionCommands, ATextTheHostForwardedToItselfIsNotForwardedAgain) {
    const uint16_t port = host();
    EXPECT_EQ(Text(NETADDPLAYER_S("ann")), "101");
    EXPECT_EQ(Text(NETADDPLAYER_S("bob")), "102");
    RawPeer peer;
    ASSERT_TRUE(peer.connectTo(port));
    peer.send(JoinFrame("cy"));
    ASSERT_EQ(ReadPacketFrom(peer).receiver, 103);
    auto setAnnId = [](int32_t id) {
        netio::MutexHold hold(&NetSessionInstance->mutex);
        NetSessionInstance->localPlayers.front().id = id;
    };
    // The host still lists 101, but this machine has no such player for a while:
    // the text comes back over the client connection and must end there. The
    // text for bob travels the same way behind it, so once bob has it the
    // first one has been dealt with.
    setAnnId(999);
    peer.send(TextFrame(101, 103, "lost"));
    peer.send(TextFrame(102, 103, "behind"));
    EXPECT_EQ(receiveWithin("102"), "behind");
    setAnnId(101);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Text(NETRECEIVE_S("101")), "");
}

TEST_F(SessionCommands, WithoutASessionCommandsGiveTheirFailureResults) {
    EXPECT_EQ(Text(NETADDPLAYER_S("ann")), "-1");
    EXPECT_EQ(NetSessionInstance->localPlayers.back().id, -2);  // given up, kept until a reset
    EXPECT_EQ(NETSEND("1", "2", "hi"), 0);
    EXPECT_EQ(NETPLAYERCOUNT(), 0);
    EXPECT_EQ(NetSessionInstance->queryPlayerId, -1);
    EXPECT_EQ(Text(NETPLAYERID_S(0)), "0");
    EXPECT_EQ(Text(NETPLAYERNAME_S("1")), "NO_DATA");
    EXPECT_EQ(NETREMOVEPLAYER("3"), 1);

    // A text too long for a packet is refused, also in a running session.
    host();
    EXPECT_EQ(Text(NETADDPLAYER_S("ann")), "101");
    EXPECT_EQ(NETSEND("101", "101", std::string(kNetPacketMaxPayload, 'a').c_str()), 1);
    EXPECT_EQ(NETSEND("101", "101", std::string(kNetPacketMaxPayload + 1, 'a').c_str()), 0);
    EXPECT_EQ(receiveWithin("101").size(), static_cast<size_t>(kNetPacketMaxPayload));

    // Listing the addresses ends the session.
    const std::string addresses = Text(NETLOCALADDRESSES_S());
    if (!addresses.empty()) {
        EXPECT_NE(addresses.find("127.0.0.1:26000"), std::string::npos) << addresses;
    }
    EXPECT_EQ(NetSessionInstance->threadRunning, 0);
    EXPECT_TRUE(NetSessionInstance->localPlayers.empty());
    EXPECT_EQ(Text(NETADDPLAYER_S("bob")), "-1");
}

TEST_F(SessionCommands, ANewHostStartsNumberingAgain) {
    host();
    EXPECT_EQ(NETPLAYERCOUNT(), 0);  // the query player takes 101
    EXPECT_EQ(Text(NETADDPLAYER_S("ann")), "102");
    host();
    EXPECT_EQ(Text(NETADDPLAYER_S("ann")), "101");
}

}  // namespace
