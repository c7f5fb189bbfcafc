#include "network/netio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "tests/network/raw_peer.h"

namespace {

std::vector<uint8_t> Message(size_t size, uint8_t seed) {
    std::vector<uint8_t> message(size);
    for (size_t i = 0; i < size; ++i) message[i] = static_cast<uint8_t>(seed + i * 7);
    return message;
}

// A reliable-packets connection from the library to a raw peer.
class PacketConnection : public ::testing::Test {
protected:
    void SetUp() override { connect(false); }

    // A fresh library level and connection; `blocking` makes writes wait
    // for room without a time limit.
    void connect(bool blocking) {
        ASSERT_TRUE(netio::Startup());
        ASSERT_TRUE(netio::SelectNetwork(netio::kNetworkIp));
        if (blocking) {
            ASSERT_TRUE(netio::EnableOption(netio::kBlockingIo));
        }
        socket_ = netio::Open(0, netio::kReliablePackets);
        ASSERT_NE(socket_, netio::kNoSocket);
        ASSERT_TRUE(netio::Connect(socket_, peer_.address()));
        ASSERT_TRUE(peer_.accept());
    }
    void TearDown() override { netio::Shutdown(); }

    // Reads until a message or a failure comes (the socket does not wait).
    int readMessage(std::vector<uint8_t>* buffer) {
        for (int tries = 0; tries < 5000; ++tries) {
            const int got = netio::Read(socket_, buffer->data(), static_cast<int>(buffer->size()));
            if (got != 0) return got;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }

    // Sends what the socket holds back as the peer takes it, until nothing is
    // left or the connection fails.
    std::thread flushInBackground() {
        return std::thread([this] {
            while (netio::FlushWrites(socket_) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }

    RawPeer peer_{4096};
    netio::Socket socket_ = netio::kNoSocket;
};

TEST_F(PacketConnection, WritesFrameEachMessageOnTheStream) {
    for (size_t size : {size_t{1}, size_t{300}, size_t{netio::kMaxMessageSize}}) {
        const std::vector<uint8_t> message = Message(size, 3);
        ASSERT_EQ(netio::Write(socket_, message.data(), static_cast<int>(size)), static_cast<int>(size));
        // What the small connection did not take at once goes out as it takes it.
        std::thread flusher = flushInBackground();
        EXPECT_EQ(peer_.read(size + 4), Framed(message)) << size;
        flusher.join();
    }
    // Too long: refused, and nothing reaches the stream.
    const std::vector<uint8_t> tooLong(netio::kMaxMessageSize + 1);
    EXPECT_EQ(netio::Write(socket_, tooLong.data(), static_cast<int>(tooLong.size())), -1);
    EXPECT_EQ(netio::LastError(), netio::kMessageTooLarge);
    ASSERT_TRUE(netio::Close(socket_));
    EXPECT_TRUE(peer_.atEnd());
}

TEST_F(PacketConnection, ReadsWholeMessagesFromFramesInPieces) {
    std::vector<uint8_t> buffer(2000);
    EXPECT_EQ(netio::Read(socket_, buffer.data(), 2000), 0);  // nothing yet

    // Two frames sent in pieces that cut the header and the message.
    const std::vector<uint8_t> first = Message(700, 1), second = Message(5, 9);
    std::vector<uint8_t> stream = Framed(first);
    const std::vector<uint8_t> next = Framed(second);
    stream.insert(stream.end(), next.begin(), next.end());
    peer_.send({stream.begin(), stream.begin() + 2});
    EXPECT_EQ(netio::Read(socket_, buffer.data(), 2000), 0);
    peer_.send({stream.begin() + 2, stream.begin() + 400});
    EXPECT_EQ(netio::Read(socket_, buffer.data(), 2000), 0);
    peer_.send({stream.begin() + 400, stream.end()});
    ASSERT_EQ(readMessage(&buffer), 700);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), buffer.begin()));
    ASSERT_EQ(readMessage(&buffer), 5);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), buffer.begin()));

    // A message longer than the buffer is dropped with an error; the next one
    // still comes whole.
    buffer.resize(20);
    peer_.send(Framed(Message(30, 0)));
    peer_.send(Framed(Message(10, 4)));
    EXPECT_EQ(readMessage(&buffer), -1);
    EXPECT_EQ(netio::LastError(), netio::kBufferTooSmall);
    EXPECT_EQ(readMessage(&buffer), 10);

    // The peer's close ends the stream in order; a cut-off frame is dropped.
    peer_.send({'N', 'L', 0, 50, 1, 2});
    peer_.closeConnection();
    EXPECT_EQ(readMessage(&buffer), -1);
    EXPECT_EQ(netio::LastError(), netio::kMessageEnd);
}

TEST_F(PacketConnection, BrokenFramingEndsTheConnection) {
    std::vector<uint8_t> buffer(100);
    for (const std::vector<uint8_t>& header :
         {std::vector<uint8_t>{'N', 'X', 0, 1}, {'N', 'L', 0x40, 0x01}}) {
        netio::Shutdown();
        connect(false);
        peer_.send(header);
        EXPECT_EQ(readMessage(&buffer), -1);
        EXPECT_EQ(netio::LastError(), netio::kDisconnected);
        EXPECT_EQ(netio::Write(socket_, buffer.data(), 1), -1);
        EXPECT_TRUE(peer_.atEnd());
    }
}

TEST_F(PacketConnection, WritesNeverWaitAndAPeerThatNeverReadsIsDropped) {
    // The peer reads nothing: the writes are held back, never waited on, until
    // the connection is too far behind and ends.
    const std::vector<uint8_t> message = Message(1000, 5);
    int written = 0;
    while (written < 100000 && netio::Write(socket_, message.data(), 1000) == 1000) ++written;
    EXPECT_LT(written, 100000);
    EXPECT_EQ(netio::LastError(), netio::kDisconnected);
    EXPECT_EQ(netio::FlushWrites(socket_), -1);
    std::vector<uint8_t> buffer(100);
    EXPECT_EQ(netio::Read(socket_, buffer.data(), 100), -1);
    EXPECT_EQ(netio::LastError(), netio::kDisconnected);
}

TEST_F(PacketConnection, AConnectionKeptWhenBehindRefusesWhatItCannotHoldAndStays) {
    // The same peer that reads nothing for now: past what the connection may
    // hold back, each write is refused whole, and the connection stays.
    ASSERT_TRUE(netio::KeepWhenBehind(socket_));
    int written = 0;
    while (written < 100000) {
        const std::vector<uint8_t> message = Message(1000, static_cast<uint8_t>(written));
        if (netio::Write(socket_, message.data(), 1000) != 1000) break;
        ++written;
    }
    ASSERT_LT(written, 100000);
    EXPECT_EQ(netio::LastError(), netio::kWouldFallBehind);
    // Refused again while still behind. The peer's system may make room of
    // its own accord meanwhile (more so on a slow or busy machine), so a
    // write may be taken again before the next refusal: it must then arrive.
    const std::vector<uint8_t> refused = Message(1000, 0xEE);
    int takenSince = 0;
    while (takenSince < 1000 && netio::Write(socket_, refused.data(), 1000) == 1000) ++takenSince;
    ASSERT_LT(takenSince, 1000);
    EXPECT_EQ(netio::LastError(), netio::kWouldFallBehind);
    EXPECT_GT(netio::FlushWrites(socket_), 0);
    std::vector<uint8_t> buffer(100);
    EXPECT_EQ(netio::Read(socket_, buffer.data(), 100), 0);

    // Once the peer reads, every message that was taken arrives, in order,
    // none that was refused, and the connection takes writes again.
    std::thread flusher = flushInBackground();
    std::vector<uint8_t> expected;
    for (int i = 0; i < written; ++i) {
        const std::vector<uint8_t> frame = Framed(Message(1000, static_cast<uint8_t>(i)));
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    for (int i = 0; i < takenSince; ++i) {
        const std::vector<uint8_t> frame = Framed(refused);
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    EXPECT_TRUE(peer_.read(expected.size()) == expected);
    flusher.join();
    const std::vector<uint8_t> later = Message(1000, 0x77);
    ASSERT_EQ(netio::Write(socket_, later.data(), 1000), 1000);
    std::thread laterFlusher = flushInBackground();
    EXPECT_EQ(peer_.read(1004), Framed(later));
    laterFlusher.join();
}

TEST_F(PacketConnection, WritesOfTwoThreadsNeverInterleave) {
    // Large messages from two threads while the peer does not read at first,
    // so the connection fills and writes must wait part-way. The writes may
    // wait as long as they need on a loaded machine.
    netio::Shutdown();
    connect(true);
    constexpr int kMessagesEach = 300;
    auto size = [](int i) { return static_cast<size_t>(netio::kMaxMessageSize - i * 19); };
    auto writer = [&](uint8_t fill) {
        for (int i = 0; i < kMessagesEach; ++i) {
            const std::vector<uint8_t> message(size(i), fill);
            EXPECT_EQ(netio::Write(socket_, message.data(), static_cast<int>(message.size())),
                      static_cast<int>(message.size()));
        }
    };
    size_t total = 0;
    for (int i = 0; i < kMessagesEach; ++i) total += 2 * (4 + size(i));
    std::thread a(writer, 'a'), b(writer, 'b');
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<uint8_t> stream = peer_.read(total);
    a.join();
    b.join();
    ASSERT_EQ(stream.size(), total);

    // Every frame holds the bytes of one writer only.
    int counts[2] = {0, 0};
    size_t at = 0;
    while (at + 4 <= stream.size()) {
        ASSERT_EQ(stream[at], 'N');
        ASSERT_EQ(stream[at + 1], 'L');
        const size_t length = static_cast<size_t>(stream[at + 2] << 8 | stream[at + 3]);
        ASSERT_LE(at + 4 + length, stream.size());
        const auto begin = stream.begin() + static_cast<long>(at + 4);
        ASSERT_TRUE(
            std::all_of(begin, begin + static_cast<long>(length), [&](uint8_t b) { return b == *begin; }));
        ASSERT_TRUE(*begin == 'a' || *begin == 'b');
        ++counts[*begin - 'a'];
        at += 4 + length;
    }
    EXPECT_EQ(counts[0], kMessagesEach);
    EXPECT_EQ(counts[1], kMessagesEach);
}

TEST(NetioLibrary, StartupAndShutdownNest) {
    netio::Shutdown();  // without a running library: nothing happens
    ASSERT_TRUE(netio::Startup());
    ASSERT_TRUE(netio::Startup());
    ASSERT_TRUE(netio::SelectNetwork(netio::kNetworkIp));
    ASSERT_TRUE(netio::EnableOption(netio::kBlockingIo));
    const netio::Socket socket = netio::Open(0, netio::kReliable);
    ASSERT_NE(socket, netio::kNoSocket);
    const netio::Group group = netio::CreateGroup();
    ASSERT_NE(group, netio::kNoGroup);

    netio::Shutdown();  // the inner level: everything stays
    netio::Address address;
    EXPECT_TRUE(netio::GetLocalAddress(socket, &address));
    EXPECT_TRUE(netio::AddToGroup(group, socket));
    EXPECT_TRUE(netio::IsOptionEnabled(netio::kBlockingIo));

    netio::Shutdown();  // the last level: sockets, groups, network and options go
    EXPECT_FALSE(netio::GetLocalAddress(socket, &address));
    EXPECT_EQ(netio::LastError(), netio::kNotInitialized);
    ASSERT_TRUE(netio::Startup());
    EXPECT_FALSE(netio::GetLocalAddress(socket, &address));
    EXPECT_EQ(netio::LastError(), netio::kInvalidSocket);
    EXPECT_FALSE(netio::AddToGroup(group, socket));
    EXPECT_FALSE(netio::IsOptionEnabled(netio::kBlockingIo));
    EXPECT_EQ(netio::Open(0, netio::kReliable), netio::kNoSocket);
    EXPECT_EQ(netio::LastError(), netio::kNoNetworkSelected);
    netio::Shutdown();
}

TEST(NetioLibrary, ASocketOpenedWithModesOfItsOwnLeavesTheOptionsAlone) {
    ASSERT_TRUE(netio::Startup());
    ASSERT_TRUE(netio::SelectNetwork(netio::kNetworkIp));
    for (const bool optionsOn : {false, true}) {
        if (optionsOn) {
            ASSERT_TRUE(netio::EnableOption(netio::kBlockingIo));
            ASSERT_TRUE(netio::EnableOption(netio::kSocketStats));
        }
        netio::SocketModes own;
        own.blocking = !optionsOn;
        own.countBytes = !optionsOn;
        const netio::Socket apart = netio::OpenWithModes(0, netio::kReliable, own);
        const netio::Socket usual = netio::Open(0, netio::kReliablePackets);
        netio::SocketModes modes;
        ASSERT_TRUE(netio::GetSocketModes(apart, &modes));
        EXPECT_EQ(modes.blocking, !optionsOn);
        EXPECT_EQ(modes.countBytes, !optionsOn);
        ASSERT_TRUE(netio::GetSocketModes(usual, &modes));
        EXPECT_EQ(modes.blocking, optionsOn);
        EXPECT_EQ(modes.countBytes, optionsOn);
        EXPECT_EQ(netio::IsOptionEnabled(netio::kBlockingIo), optionsOn);
        EXPECT_EQ(netio::IsOptionEnabled(netio::kSocketStats), optionsOn);
    }
    EXPECT_FALSE(netio::GetSocketModes(12345, nullptr));
    netio::Shutdown();
}

TEST(NetioLibrary, LastErrorBelongsToEachThread) {
    netio::SetLastError(netio::kNoError);
    std::thread other([] {
        EXPECT_EQ(netio::Read(12345, nullptr, 0), -1);
        EXPECT_EQ(netio::LastError(), netio::kInvalidArgument);
    });
    other.join();
    EXPECT_EQ(netio::LastError(), netio::kNoError);
}

TEST(NetioLibrary, GroupPollReportsWaitingConnectionsAndWholeMessages) {
    ASSERT_TRUE(netio::Startup());
    ASSERT_TRUE(netio::SelectNetwork(netio::kNetworkIp));
    const netio::Socket listening = netio::Open(0, netio::kReliablePackets);
    ASSERT_TRUE(netio::Listen(listening));
    netio::Address local;
    ASSERT_TRUE(netio::GetLocalAddress(listening, &local));
    EXPECT_EQ(netio::AddressToText(local).rfind("127.0.0.1:", 0), 0u);

    EXPECT_EQ(netio::AcceptConnection(listening), netio::kNoSocket);
    EXPECT_EQ(netio::LastError(), netio::kNoPendingConnection);
    const netio::Socket notListening = netio::Open(0, netio::kReliablePackets);
    EXPECT_EQ(netio::AcceptConnection(notListening), netio::kNoSocket);
    EXPECT_EQ(netio::LastError(), netio::kNotListening);

    const netio::Group group = netio::CreateGroup();
    ASSERT_TRUE(netio::AddToGroup(group, listening));
    netio::Socket ready[4];
    EXPECT_EQ(netio::PollGroup(group, netio::kReadStatus, ready, 4, 0), 0);
    RawPeer peer;
    ASSERT_TRUE(peer.connectTo(local.port));
    ASSERT_EQ(netio::PollGroup(group, netio::kReadStatus, ready, 4, 5000), 1);
    EXPECT_EQ(ready[0], listening);
    const netio::Socket accepted = netio::AcceptConnection(listening);
    ASSERT_NE(accepted, netio::kNoSocket);
    ASSERT_TRUE(netio::RemoveFromGroup(group, listening));
    ASSERT_TRUE(netio::AddToGroup(group, accepted));

    // Part of a message does not make the socket ready; the whole one does.
    peer.send({'N', 'L', 0, 3, 'x'});
    EXPECT_EQ(netio::PollGroup(group, netio::kReadStatus, ready, 4, 50), 0);
    peer.send({'y', 'z'});
    ASSERT_EQ(netio::PollGroup(group, netio::kReadStatus, ready, 4, 5000), 1);
    EXPECT_EQ(ready[0], accepted);
    char text[8] = {};
    EXPECT_EQ(netio::Read(accepted, text, sizeof text), 3);
    EXPECT_STREQ(text, "xyz");

    // The peer's close makes it ready too, and the read reports the end.
    peer.closeConnection();
    ASSERT_EQ(netio::PollGroup(group, netio::kReadStatus, ready, 4, 5000), 1);
    EXPECT_EQ(netio::Read(accepted, text, sizeof text), -1);
    EXPECT_EQ(netio::LastError(), netio::kMessageEnd);
    ASSERT_TRUE(netio::Close(accepted));  // leaves the group as well
    EXPECT_EQ(netio::PollGroup(group, netio::kReadStatus, ready, 4, 0), 0);
    netio::Shutdown();
}

}  // namespace

namespace {

TEST(NetioLibrary, StreamSocketsCarryRawBytesAndReportTheEnd) {
    ASSERT_TRUE(netio::Startup());
    ASSERT_TRUE(netio::SelectNetwork(netio::kNetworkIp));
    ASSERT_TRUE(netio::EnableOption(netio::kBlockingIo));
    ASSERT_TRUE(netio::EnableOption(netio::kSocketStats));

    // Nobody listens on the port of a socket that is bound and not listening;
    // it stays bound meanwhile, so the connecting socket cannot be given it.
    const netio::Socket probe = netio::Open(0, netio::kReliable);
    netio::Address unheard;
    ASSERT_TRUE(netio::GetLocalAddress(probe, &unheard));
    const netio::Socket refused = netio::Open(0, netio::kReliable);
    EXPECT_FALSE(netio::Connect(refused, unheard));
    EXPECT_EQ(netio::LastError(), netio::kConnectionRefused);
    ASSERT_TRUE(netio::Close(probe));

    RawPeer peer;
    netio::Address address;
    ASSERT_TRUE(netio::ResolveName("127.0.0.1", &address));
    netio::SetAddressPort(&address, peer.address().port);
    const netio::Socket socket = netio::Open(0, netio::kReliable);
    ASSERT_TRUE(netio::Connect(socket, address));
    ASSERT_TRUE(peer.accept());

    ASSERT_EQ(netio::Write(socket, "GET", 3), 3);
    EXPECT_EQ(peer.read(3), (std::vector<uint8_t>{'G', 'E', 'T'}));  // no framing
    peer.send({'N', 'L', 1, 2, 3});
    char buffer[16];
    int have = 0;
    while (have < 5) {
        const int got = netio::Read(socket, buffer + have, sizeof buffer - have);  // waits
        ASSERT_GT(got, 0);
        have += got;
    }
    EXPECT_EQ(std::string(buffer, 2), "NL");
    netio::SocketStats stats;
    ASSERT_TRUE(netio::GetSocketStats(socket, &stats));
    EXPECT_EQ(stats.bytesRead, 5u);
    EXPECT_EQ(stats.bytesWritten, 3u);

    peer.closeConnection();
    EXPECT_EQ(netio::Read(socket, buffer, sizeof buffer), -1);
    EXPECT_EQ(netio::LastError(), netio::kMessageEnd);

    const std::vector<netio::Address> all = netio::AllLocalAddresses(26000);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const netio::Address& a) {
        return netio::AddressToText(a) == "127.0.0.1:26000";
    }));
    netio::Shutdown();
}

}  // namespace
