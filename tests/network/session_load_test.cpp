// A hosted session under heavy and hostile load: a peer that never reads, a
// crowd of connections that keep sending, and floods of packets against the
// host and against a client.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network/network_thread.h"
#include "network/session_commands.h"
#include "tests/network/raw_peer.h"
#include "tests/network/session_test.h"
#include "tests/support/sanitizer_build.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr bool kMemoryMeasurable = !kAddressSanitizer;  // the sanitizer keeps freed memory aside

// The program's resident memory in bytes.
long ResidentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

long Milliseconds(Clock::duration duration) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

size_t QueuedTexts(int32_t id) {
    netio::MutexHold hold(&NetSessionInstance->mutex);
    for (const NetPlayer& player : NetSessionInstance->localPlayers) {
        if (player.id == id) return player.packets.size();
    }
    return 0;
}

size_t HeldReplies() {
    netio::MutexHold hold(&NetSessionInstance->mutex);
    return NetSessionInstance->replyPackets.size();
}

// A generous bound for "no memory kept": the floods below would keep well
// over ten times this much.
constexpr long kFlatMemoryBytes = 5 * 1024 * 1024;
constexpr int kFloodTexts = 6000;

using SessionLoad = SessionTest;

TEST_F(SessionLoad, PeersThatNeverOrBarelyReadHoldUpNobody) {
    const uint16_t port = host();
    SessionClient sleeper(port, 4096), trickler(port, 4096);
    ASSERT_GT(sleeper.join("sleeper"), 0);  // and never reads again
    ASSERT_GT(trickler.join("trickler"), 0);
    std::atomic<bool> done{false};
    std::thread trickle([&] {  // half a kilobyte every 50 ms
        while (!done && !trickler.read(512).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    SessionClient a(port), b(port);
    const int32_t idA = a.join("a"), idB = b.join("b");
    ASSERT_GT(idA, 0);
    ASSERT_GT(idB, 0);

    // Each broadcasts its half of 10,000 texts, which also go to the sleeper
    // and the trickler, and reads the other's half, in order.
    constexpr int kEach = 5000;
    const Clock::time_point start = Clock::now();
    auto exchange = [&](SessionClient& me, int32_t id, int* received) {
        std::thread reader([&] {
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
            while (*received < kEach && Clock::now() < deadline) {
                const SeenPacket packet = ReadPacketFrom(me);
                if (packet.type != NETMSG_TEXT || packet.text.compare(0, 6, std::to_string(100000 + *received))) {
                    break;
                }
                ++*received;
            }
        });
        for (int i = 0; i < kEach; ++i) me.send(TextFrame(-1, id, std::to_string(100000 + i) + std::string(300, 't')));
        reader.join();
    };
    int receivedByA = 0, receivedByB = 0;
    std::thread sideA(exchange, std::ref(a), idA, &receivedByA);
    exchange(b, idB, &receivedByB);
    sideA.join();
    EXPECT_EQ(receivedByA, kEach);
    EXPECT_EQ(receivedByB, kEach);
    RecordProperty("exchange_ms", static_cast<int>(Milliseconds(Clock::now() - start)));
    done = true;
    trickle.join();
}

TEST_F(SessionLoad, TheLastOfTwoHundredConnectionsIsReadDuringAFlood) {
    const uint16_t port = host();
    constexpr int kConnections = 200;
    std::vector<std::unique_ptr<SessionClient>> clients;
    std::vector<int32_t> ids;
    std::vector<std::vector<uint8_t>> floodBatches;
    for (int i = 0; i < kConnections; ++i) {
        clients.push_back(std::make_unique<SessionClient>(port));
        ids.push_back(clients.back()->join("crowd"));
        ASSERT_GT(ids.back(), 0) << i;
        std::vector<uint8_t> batch;
        for (int copy = 0; copy < 16; ++copy) {
            const std::vector<uint8_t> frame = TextFrame(999999, ids.back(), "flood");  // to nobody: dropped
            batch.insert(batch.end(), frame.begin(), frame.end());
        }
        floodBatches.push_back(std::move(batch));
    }
    // The first 100 connections always have more to read than the host reads
    // in a cycle; the last one sends a single text to one that keeps quiet.
    constexpr int kFlooders = 100;
    SessionClient& quiet = *clients[kFlooders];
    std::atomic<bool> stop{false};
    std::atomic<long> flooded{0};
    std::thread flood([&] {
        while (!stop) {
            for (int i = 0; i < kFlooders; ++i) flooded += clients[i]->send(floodBatches[i]) ? 1 : 0;
        }
    });
    const bool flooding = Eventually([&] { return flooded > 20 * kFlooders; }, 30);

    const Clock::time_point start = Clock::now();
    clients.back()->send(TextFrame(ids[kFlooders], ids.back(), "last"));
    const SeenPacket last = ReadPacketFrom(quiet);  // waits up to ten seconds
    const long waited = Milliseconds(Clock::now() - start);
    stop = true;
    flood.join();
    EXPECT_TRUE(flooding);
    EXPECT_EQ(last.text, "last");
    RecordProperty("last_text_ms", static_cast<int>(waited));
}

// The host program sends far more in one frame than its own connection can
// hold, to a client that reads everything: NETSEND gives 0 for what it cannot
// hold, every text it gave 1 for arrives, in order, the host's players stay,
// and once the connection has caught up it takes texts again.
TEST_F(SessionLoad, TheHostProgramsBurstLosesNoTextItWasToldWasSent) {
    const uint16_t port = host();
    ASSERT_EQ(Text(NETADDPLAYER_S("host")), "101");
    SessionClient guest(port);
    ASSERT_EQ(guest.join("guest"), 102);
    std::vector<int> arrived;
    std::thread reader([&] {
        for (;;) {
            const SeenPacket packet = ReadPacketFrom(guest);
            if (packet.type != NETMSG_TEXT || packet.text == "last") break;
            arrived.push_back(std::atoi(packet.text.c_str()));
        }
    });

    constexpr int kBurst = 20000;
    const DynString from("101"), to("102");
    std::vector<int> sent;
    for (int i = 0; i < kBurst; ++i) {
        std::string text = std::to_string(i);
        text.resize(1000, '.');
        if (NETSEND(from, to, DynString(text.c_str())) == 1) sent.push_back(i);
    }
    const bool lastSent = Eventually([&] { return NETSEND(from, to, DynString("last")) == 1; }, 30);
    reader.join();
    RecordProperty("texts_sent", static_cast<int>(sent.size()));
    EXPECT_TRUE(lastSent);
    EXPECT_EQ(arrived.size(), sent.size());
    EXPECT_TRUE(arrived == sent);
    EXPECT_EQ(NETPLAYERCOUNT(), 2);
    EXPECT_EQ(Text(NETPLAYERNAME_S("101")), "host");
}

// Peers broadcast to many players of the host faster than the host's own
// client connection takes the copies: the copies it cannot hold are dropped,
// as texts for a full queue are, and the connection and the host's players
// stay. Every peer reads everything and gets every other peer's texts.
TEST_F(SessionLoad, ABroadcastFloodTowardTheHostsOwnPlayersLeavesThemInTheLists) {
    const uint16_t port = host();
    constexpr int kHostPlayers = 60, kPeers = 8, kTextsEach = 160;  // 480 copies a cycle for the host's end
    for (int i = 0; i < kHostPlayers; ++i) ASSERT_EQ(Text(NETADDPLAYER_S("host")), std::to_string(101 + i));
    std::vector<std::unique_ptr<SessionClient>> peers;
    std::vector<int32_t> ids;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<SessionClient>(port));
        ids.push_back(peers.back()->join("peer"));
        ASSERT_GT(ids.back(), 0);
    }
    std::vector<int> received(kPeers, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPeers; ++i) {
        threads.emplace_back([&, i] {
            while (received[i] < (kPeers - 1) * kTextsEach && ReadPacketFrom(*peers[i]).type == NETMSG_TEXT) {
                ++received[i];
            }
        });
        threads.emplace_back([&, i] {
            const std::vector<uint8_t> text = TextFrame(-1, ids[i], std::string(1000, 'b'));
            for (int m = 0; m < kTextsEach; ++m) peers[i]->send(text);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kPeers; ++i) EXPECT_EQ(received[i], (kPeers - 1) * kTextsEach) << i;
    // The host's end may still hold copies for a moment, and a query's
    // answer waits behind them.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    double count = 0;
    while ((count = NETPLAYERCOUNT()) != kHostPlayers + kPeers && Clock::now() < deadline) {
    }
    EXPECT_EQ(count, kHostPlayers + kPeers);
    EXPECT_EQ(Text(NETPLAYERNAME_S("101")), "host");
}

// Sends `rounds` of a 1 KB text for player 101 and a stray answer, then a
// text for player 102, and waits until 102 has it: by then the whole flood
// has been read. False when a send failed or 102 heard nothing.
bool Flood(const std::function<bool(const std::vector<uint8_t>&)>& send, int32_t sender, int rounds) {
    const std::vector<uint8_t> text = TextFrame(101, sender, std::string(1000, 'f'));
    const std::vector<uint8_t> strayAnswer = IntFrame(NETMSG_COUNT, 7, 0, 42);
    for (int i = 0; i < rounds; ++i) {
        if (!send(text) || !send(strayAnswer)) return false;
    }
    if (!send(TextFrame(102, sender, "end"))) return false;
    return Eventually([] { return Text(NETRECEIVE_S("102")) == "end"; }, 60);
}

// A first flood fills what may be filled, so that the second one shows
// whatever more is kept.
constexpr int kWarmUpTexts = 1200;

// Floods twice and checks that the second flood left player 101's queue, the
// held answers (at most `heldReplies`) and the program's memory as they were.
void ExpectFloodsKeepNoMemory(const std::function<bool(const std::vector<uint8_t>&)>& send, int32_t sender,
                              size_t heldReplies) {
    ASSERT_TRUE(Flood(send, sender, kWarmUpTexts));
    const long before = ResidentBytes();
    ASSERT_TRUE(Flood(send, sender, kFloodTexts));
    EXPECT_LT(QueuedTexts(101), static_cast<size_t>(kFloodTexts) / 4);
    EXPECT_LE(HeldReplies(), heldReplies);
    const long growth = ResidentBytes() - before;
    testing::Test::RecordProperty("memory_growth_kb", static_cast<int>(growth / 1024));
    if (kMemoryMeasurable) {
        EXPECT_LT(growth, kFlatMemoryBytes);
    }
}

TEST_F(SessionLoad, AFloodAgainstTheHostKeepsNoMemory) {
    const uint16_t port = host();
    ASSERT_EQ(Text(NETADDPLAYER_S("ann")), "101");  // never reads
    ASSERT_EQ(Text(NETADDPLAYER_S("bob")), "102");
    SessionClient flooder(port);
    const int32_t id = flooder.join("flooder");
    ASSERT_GT(id, 0);
    // Answers from a remote connection are never kept.
    ExpectFloodsKeepNoMemory([&](const std::vector<uint8_t>& bytes) { return flooder.send(bytes); }, id, 0);
}

TEST_F(SessionLoad, AFloodingHostKeepsNoMemoryOnAClient) {
    // A client session whose host is a raw peer.
    RawPeer hostPeer;
    NetSession& session = *NetSessionInstance;
    session.reset();
    session.clientSocket = netio::Open(0, session.connectionType);
    ASSERT_TRUE(netio::Connect(session.clientSocket, hostPeer.address()));
    ASSERT_TRUE(hostPeer.accept());
    for (int32_t id : {101, 102}) {
        NetPlayer player;
        player.id = id;
        session.localPlayers.push_back(std::move(player));
    }
    ASSERT_TRUE(session.startThread(NetworkThreadMain));
    // The host's own answers are kept, but only a few.
    ExpectFloodsKeepNoMemory(
        [&](const std::vector<uint8_t>& bytes) {
            hostPeer.send(bytes);
            return !testing::Test::HasFatalFailure();
        },
        5, 16);
}

}  // namespace
