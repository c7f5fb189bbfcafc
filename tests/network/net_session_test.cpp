#include "network/net_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/runtime_shutdown.h"
#include "network/net_send_packet.h"
#include "network/net_sleep.h"
#include "network/netio.h"
#include "tests/network/raw_peer.h"

namespace {

std::vector<uint8_t> LittleEndian(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 24)};
}

// The 20 bytes of a leave packet of `id`, framed as on the stream.
std::vector<uint8_t> LeaveFrame(int32_t id) {
    std::vector<uint8_t> packet = {'S', 'R', 'V', 'N', NETMSG_LEAVE, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> sender = LittleEndian(id);
    packet.insert(packet.end(), sender.begin(), sender.end());
    packet.insert(packet.end(), {0, 0, 0});
    return Framed(packet);
}

// A session whose client connection leads to a raw peer, as a hosted
// session's client connection leads to its host.
NetSession* ConnectedSession(RawPeer& host) {
    auto* session = new NetSession;
    session->reset();
    session->clientSocket = netio::Open(0, session->connectionType);
    EXPECT_TRUE(netio::Connect(session->clientSocket, host.address()));
    EXPECT_TRUE(host.accept());
    return session;
}

void AddLocalPlayer(NetSession& session, int32_t id) {
    NetPlayer player;
    player.id = id;
    session.localPlayers.push_back(std::move(player));
}

// A network thread that keeps using the session until it is told to stop.
void* BusyThread(void* argument) {
    auto* session = static_cast<NetSession*>(argument);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    volatile int32_t seen = 0;
    while (!session->threadStopRequested()) {
        seen = session->nextPlayerId;
        NetSleep(10000);
    }
    seen = session->queryPlayerId;
    (void)seen;
    session->threadEnded();
    return nullptr;
}

TEST(NetSession, DestructionSendsOneLeavePacketPerJoinedLocalPlayer) {
    RawPeer host;
    NetSession* session = ConnectedSession(host);
    for (int32_t id : {101, -1, 102, -3, -2, 0}) AddLocalPlayer(*session, id);
    session->localPlayers.front().packets.emplace_back();  // freed with its player
    session->hostPlayers.emplace_back();
    session->replyPackets.emplace_back();

    delete session;

    for (int32_t id : {101, 102, 0}) {
        EXPECT_EQ(host.read(24), LeaveFrame(id)) << id;
    }
    EXPECT_TRUE(host.atEnd());
    // The session's level of the library is gone with it.
    EXPECT_EQ(netio::Open(0, netio::kReliablePackets), netio::kNoSocket);
    EXPECT_EQ(netio::LastError(), netio::kNotInitialized);
}

TEST(NetSession, RuntimeShutdownSendsTheLeavePacketsAndDestroysTheSession) {
    RawPeer host;
    NetSessionInstance = ConnectedSession(host);
    for (int32_t id : {-3, 103, 101}) AddLocalPlayer(*NetSessionInstance, id);
    ASSERT_TRUE(NetSessionInstance->startThread(BusyThread));

    testing::internal::CaptureStdout();
    ShutdownRuntime();
    ShutdownRuntime();  // again: only the message
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shutdown\nshutdown\n");

    EXPECT_EQ(NetSessionInstance, nullptr);
    EXPECT_EQ(host.read(24), LeaveFrame(103));
    EXPECT_EQ(host.read(24), LeaveFrame(101));
    EXPECT_TRUE(host.atEnd());
}

TEST(NetSession, SendPacketWritesLengthPlusTwentyBytesOrNothing) {
    RawPeer host;
    NetSession* session = ConnectedSession(host);
    NetPacket text;
    text.setType(NETMSG_TEXT);
    text.setLength(5);
    text.setReceiver(-1);
    text.setSender(101);
    std::memcpy(text.payload(), "hello", 6);
    text.bytes[0] = 'x';  // the magic is stamped on sending
    ASSERT_TRUE(sendPacket(session->clientSocket, text));
    const std::vector<uint8_t> frame = host.read(29);
    ASSERT_EQ(frame.size(), 29u);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 4),
              (std::vector<uint8_t>{'N', 'L', 0, 25}));
    EXPECT_TRUE(std::equal(frame.begin() + 4, frame.end(), text.bytes.begin()));
    EXPECT_EQ(text.bytes[0], 'S');

    for (int32_t length : {-1, kNetPacketMaxPayload + 1}) {
        text.setLength(length);
        EXPECT_FALSE(sendPacket(session->clientSocket, text)) << length;
    }
    text.setLength(0);
    EXPECT_FALSE(sendPacket(netio::kNoSocket, text));
    delete session;
    EXPECT_TRUE(host.atEnd());  // nothing else reached the stream
}

TEST(NetSession, ThreadStartSetsTheFlagsFirstSoAnImmediateStopWaits) {
    auto* session = new NetSession;
    session->stopThread();  // no thread: returns at once
    ASSERT_TRUE(session->startThread(BusyThread));
    {
        netio::MutexHold hold(&session->mutex);
        EXPECT_EQ(session->threadRunning, 1);
        EXPECT_EQ(session->stopRequested, 0);
    }
    EXPECT_FALSE(session->startThread(BusyThread));  // one thread at a time
    session->stopThread();
    EXPECT_EQ(session->threadRunning, 0);
    EXPECT_EQ(session->stopRequested, 1);
    delete session;

    // Deleting the session right after the start must wait for the thread,
    // which still uses the session (the sanitizer build sees any use after
    // free); so must a reset.
    for (int round = 0; round < 20; ++round) {
        session = new NetSession;
        ASSERT_TRUE(session->startThread(BusyThread));
        if (round % 2 == 1) {
            session->reset();
            EXPECT_EQ(session->threadRunning, 0);
        }
        delete session;
    }
}

TEST(NetSession, AJoinOutwaitsANetworkThreadHeldUpLongerThanItsSleeps) {
    // The thread answers 60 ms late, long after 250 short sleeps are over on
    // this machine, but within the wait's minimum time.
    NetSession session;
    std::thread late([&session] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        for (;;) {
            netio::MutexHold hold(&session.mutex);
            if (!session.localPlayers.empty()) {
                session.localPlayers.back().id = 101;
                return;
            }
        }
    });
    EXPECT_EQ(session.joinLocalPlayer("ann"), 101);
    late.join();
}

TEST(NetSession, ResetDropsPlayersAndStartsTheLibraryAfresh) {
    RawPeer host;
    NetSession* session = ConnectedSession(host);
    AddLocalPlayer(*session, 101);
    session->hostPlayers.emplace_back();
    session->nextPlayerId = 105;
    session->queryPlayerId = 102;
    session->isHost = 1;
    session->incomingPackets.emplace_back();
    session->replyPackets.emplace_back();
    ASSERT_TRUE(session->startThread(BusyThread));

    session->reset();

    EXPECT_EQ(session->threadRunning, 0);
    EXPECT_EQ(session->clientSocket, netio::kNoSocket);
    EXPECT_TRUE(host.atEnd());  // no leave packet: a reset only forgets
    EXPECT_TRUE(session->localPlayers.empty());
    EXPECT_TRUE(session->hostPlayers.empty());
    EXPECT_EQ(session->nextPlayerId, 101);
    EXPECT_EQ(session->queryPlayerId, -1);
    EXPECT_EQ(session->networkType, netio::kNetworkIp);
    EXPECT_EQ(session->connectionType, netio::kReliablePackets);
    EXPECT_EQ(session->isHost, 1);
    EXPECT_EQ(session->incomingPackets.size(), 1u);
    EXPECT_EQ(session->replyPackets.size(), 1u);
    const netio::Socket socket = netio::Open(0, session->connectionType);
    EXPECT_NE(socket, netio::kNoSocket);
    delete session;
}

TEST(NetPacket, FreshPacketAndLittleEndianFields) {
    NetPacket packet;
    EXPECT_TRUE(packet.hasMagic());
    EXPECT_TRUE(std::all_of(packet.bytes.begin() + 4, packet.bytes.end(), [](uint8_t b) { return b == 0; }));
    packet.setLength(0x01020304);
    packet.setReceiver(-1);
    packet.setSender(-2);
    EXPECT_EQ(std::vector<uint8_t>(packet.bytes.begin() + 5, packet.bytes.begin() + 17),
              (std::vector<uint8_t>{4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(packet.length(), 0x01020304);
    EXPECT_EQ(packet.receiver(), -1);
    EXPECT_EQ(packet.sender(), -2);
}

}  // namespace
