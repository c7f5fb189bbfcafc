// A hosted session at rest: its network thread waits for its sockets and for
// the program's wake-up call instead of running its cycle again and again, and
// whatever needs it wakes it. The wait's own limit is set far beyond the
// tests' waits, so that nothing in them happens by the limit alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "network/network_thread.h"
#include "tests/network/raw_peer.h"
#include "tests/network/session_test.h"

namespace {

constexpr int kLongWaitMs = 60000;

class SessionRest : public SessionTest {
protected:
    void SetUp() override {
        SetNetworkWaitLimit(kLongWaitMs);
        SessionTest::SetUp();
    }
    void TearDown() override {
        SessionTest::TearDown();
        SetNetworkWaitLimit(0);
    }
};

TEST_F(SessionRest, AnIdleHostRunsNoCyclesAndWakesForEveryKindOfWork) {
    const uint16_t port = host();
    // A new player's join goes out at once.
    ASSERT_EQ(Text(NETADDPLAYER_S("ann")), "101");
    SessionClient guest(port);
    ASSERT_EQ(guest.join("guest"), 102);

    // At rest the thread waits: a thread that cycled on its own would run
    // thousands of cycles here.
    const unsigned before = NetworkThreadCycles();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(NetworkThreadCycles() - before, 2u);

    // A text each way, a query and its hidden player's join.
    ASSERT_EQ(NETSEND("101", "102", "hello"), 1);
    EXPECT_EQ(ReadPacketFrom(guest).text, "hello");
    guest.send(TextFrame(101, 102, "hi"));
    EXPECT_EQ(receiveWithin("101"), "hi");
    EXPECT_EQ(NETPLAYERCOUNT(), 2);

    // The stop request: the session ends long before the wait's limit.
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        NetSessionInstance->stopThread();
        stopped = true;
    });
    EXPECT_TRUE(Eventually([&] { return stopped.load(); }, 10));
    stopper.join();
}

TEST_F(SessionRest, WhatTheProgramHoldsBackGoesOutOnceTheHostReads) {
    // A session whose client connection leads to a raw host that reads
    // nothing for now: most of the program's texts are held back.
    RawPeer hostPeer(4096);
    NetSession& session = *NetSessionInstance;
    session.reset();
    session.clientSocket = netio::Open(0, session.connectionType);
    ASSERT_TRUE(netio::Connect(session.clientSocket, hostPeer.address()));
    ASSERT_TRUE(hostPeer.accept());
    NetPlayer player;
    player.id = 101;
    session.localPlayers.push_back(std::move(player));
    ASSERT_TRUE(session.startThread(NetworkThreadMain));

    constexpr int kTexts = 200;
    const std::string text(1000, 'x');
    for (int i = 0; i < kTexts; ++i) ASSERT_EQ(NETSEND("101", "102", DynString(text.c_str())), 1);
    // The thread, woken by the sends, hands the held-back bytes on as the
    // host takes them.
    const std::vector<uint8_t> all = hostPeer.read(static_cast<size_t>(kTexts) * (4 + 20 + text.size()));
    EXPECT_EQ(all.size(), static_cast<size_t>(kTexts) * (4 + 20 + text.size()));
}

}  // namespace
