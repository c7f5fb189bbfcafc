// A hosted session at rest: its network thread waits for its sockets and for
// the program's wake-up call instead of running its cycle again and again, and
// whatever needs it wakes it. The wait's own limit is set far beyond the
// tests' waits, so that nothing in them happens by the limit alone.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "network/network_thread.h"
#include "tests/network/raw_peer.h"
#include "tests/network/session_test.h"

namespace {

constexpr int kLongWaitMs = 60000;

// The descriptor under a netio socket: the one bound to the same local port.
int DescriptorOf(netio::Socket socket) {
    netio::Address local;
    if (!netio::GetLocalAddress(socket, &local)) return -1;
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0 && bound.sin_family == AF_INET &&
            ntohs(bound.sin_port) == local.port) {
            return fd;
        }
    }
    return -1;
}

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
    // The system's own send buffer kept small, so that it cannot take all.
    const int fd = DescriptorOf(session.clientSocket);
    ASSERT_GE(fd, 0);
    const int sendBuffer = 4096;
    ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer), 0);
    NetPlayer player;
    player.id = 101;
    session.localPlayers.push_back(std::move(player));
    ASSERT_TRUE(session.startThread(NetworkThreadMain));
    // Time for the thread to settle into its wait, where only the program's
    // wake-up call tells it about bytes held back.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    constexpr int kTexts = 200;
    const std::string text(1000, 'x');
    for (int i = 0; i < kTexts; ++i) ASSERT_EQ(NETSEND("101", "102", DynString(text.c_str())), 1);
    // The thread, woken by the sends, hands the held-back bytes on as the
    // host takes them.
    const std::vector<uint8_t> all = hostPeer.read(static_cast<size_t>(kTexts) * (4 + 20 + text.size()));
    EXPECT_EQ(all.size(), static_cast<size_t>(kTexts) * (4 + 20 + text.size()));
}

}  // namespace
