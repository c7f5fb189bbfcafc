// A hosted session under load and at rest.
//  - 64 raw client connections each send 2,000 texts to the next one through
//    the host and read the 2,000 the previous one sent: the time for all
//    128,000, and a check that none is lost, doubled or out of order.
//  - An idle host, alone and with 256 connections that never join: the CPU it
//    takes over 10 s, in percent of one core.
//  - One text from a player of the host to a client connection: the time it
//    takes to cross, median and worst of 1,000.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network/network_thread.h"
#include "network/session_commands.h"
#include "tests/network/session_wire.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 64;
constexpr int kMessagesEach = 2000;

// The texts one client reads: how many came in order before anything else.
int ReadInOrder(SessionClient& client) {
    int received = 0;
    while (received < kMessagesEach) {
        const SeenPacket packet = ReadPacketFrom(client);
        if (packet.type != NETMSG_TEXT || packet.text != std::to_string(received)) break;
        ++received;
    }
    return received;
}

// The program's session, hosting on a free port; its port.
uint16_t HostSession() {
    NetSessionInstance = new NetSession;
    const uint16_t port = FreePort();
    NETHOST(0, 0, DynString(std::to_string(port).c_str()));
    return port;
}

void EndSession() {
    delete NetSessionInstance;
    NetSessionInstance = nullptr;
}

void SixtyFourClientsTwoThousandTextsEach(benchmark::State& state) {
    long lost = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const uint16_t port = HostSession();
        std::vector<std::unique_ptr<SessionClient>> clients;
        std::vector<int32_t> ids;
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<SessionClient>(port));
            ids.push_back(clients.back()->join("load"));
        }
        std::atomic<long> received{0};
        state.ResumeTiming();

        std::vector<std::thread> threads;
        for (int i = 0; i < kClients; ++i) {
            threads.emplace_back([&, i] { received += ReadInOrder(*clients[i]); });
            threads.emplace_back([&, i] {
                const int32_t to = ids[(i + 1) % kClients];
                for (int m = 0; m < kMessagesEach; ++m) clients[i]->send(TextFrame(to, ids[i], std::to_string(m)));
            });
        }
        for (std::thread& thread : threads) thread.join();

        state.PauseTiming();
        lost += static_cast<long>(kClients) * kMessagesEach - received;
        clients.clear();
        EndSession();
        state.ResumeTiming();
    }
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["texts_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kClients * kMessagesEach, benchmark::Counter::kIsRate);
}

BENCHMARK(SixtyFourClientsTwoThousandTextsEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A host with a player of its own and one joined client, and state.range(0)
// further connections that never send anything, all quiet for 10 s while the
// program sleeps: the CPU the process took meanwhile.
void IdleHostForTenSeconds(benchmark::State& state) {
    double percent = 0, cycles = 0;
    for (auto _ : state) {
        const uint16_t port = HostSession();
        NETADDPLAYER_S("host");
        SessionClient guest(port);
        guest.join("guest");
        std::vector<std::unique_ptr<SessionClient>> silent;
        for (int i = 0; i < state.range(0); ++i) silent.push_back(std::make_unique<SessionClient>(port));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // every connection accepted

        const double before = ProcessCpuSeconds();
        const unsigned cyclesBefore = NetworkThreadCycles();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        percent = (ProcessCpuSeconds() - before) * 10.0;  // of 10 s, in percent
        cycles = (NetworkThreadCycles() - cyclesBefore) / 10.0;

        silent.clear();
        EndSession();
    }
    state.counters["cpu_percent_of_a_core"] = percent;
    state.counters["thread_cycles_per_second"] = cycles;
}

BENCHMARK(IdleHostForTenSeconds)->Arg(0)->Arg(256)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// 1,000 texts from the host's own player to a joined client, one at a time
// with a millisecond's rest before each, so that every one finds the network
// thread at rest: from NETSEND until the client has read the whole packet.
void TextCrossesHostToClient(benchmark::State& state) {
    constexpr int kTexts = 1000;
    std::vector<double> micros;
    long lost = 0;
    for (auto _ : state) {
        const uint16_t port = HostSession();
        const DynString from = NETADDPLAYER_S("host");
        SessionClient guest(port);
        const DynString to(static_cast<int>(guest.join("guest")));
        for (int i = 0; i < kTexts; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const Clock::time_point start = Clock::now();
            NETSEND(from, to, DynString("ping"));
            const SeenPacket seen = ReadPacketFrom(guest);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (seen.text != "ping") ++lost;
        }
        EndSession();
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["worst_us"] = micros.back();
    state.counters["lost"] = static_cast<double>(lost);
}

BENCHMARK(TextCrossesHostToClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// 15,000 texts in two seconds from a client to a player of the host, sent
// evenly (125 every 60th of a second), while the program empties the player's
// queue every state.range(0) milliseconds: how many it got and lost. Every
// frame (16 ms) loses none; much less often, the texts past the queue's 1,024
// are lost.
void FifteenThousandTextsInTwoSeconds(benchmark::State& state) {
    constexpr int kTexts = 15000, kFrames = 120;
    const auto readEvery = std::chrono::milliseconds(state.range(0));
    long received = 0;
    for (auto _ : state) {
        const uint16_t port = HostSession();
        const DynString reader = NETADDPLAYER_S("reader");
        SessionClient sender(port);
        const int32_t from = sender.join("sender");
        const int32_t to = static_cast<int32_t>(reader.toNumber());
        std::vector<uint8_t> frameOfTexts;
        for (int i = 0; i < kTexts / kFrames; ++i) {
            const std::vector<uint8_t> text = TextFrame(to, from, "text " + std::to_string(i));
            frameOfTexts.insert(frameOfTexts.end(), text.begin(), text.end());
        }
        std::atomic<bool> allSent{false};
        std::thread sending([&] {
            const Clock::time_point start = Clock::now();
            for (int frame = 0; frame < kFrames; ++frame) {
                std::this_thread::sleep_until(start + frame * std::chrono::microseconds(1000000 / 60));
                sender.send(frameOfTexts);
            }
            allSent = true;
        });
        // Reads until nothing more has come for half a second after the last send.
        Clock::time_point lastText = Clock::now();
        while (!allSent || Clock::now() - lastText < std::chrono::milliseconds(500)) {
            std::this_thread::sleep_for(readEvery);
            while (!Text(NETRECEIVE_S(reader)).empty()) {
                ++received;
                lastText = Clock::now();
            }
        }
        sending.join();
        EndSession();
    }
    state.counters["received"] = static_cast<double>(received);
    state.counters["lost"] = static_cast<double>(static_cast<long>(state.iterations()) * kTexts - received);
}

BENCHMARK(FifteenThousandTextsInTwoSeconds)->Arg(16)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
