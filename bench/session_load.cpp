// A hosted session carrying 64 machines' texts at once: each of 64 raw
// client connections sends 2,000 texts to the next one through the host and
// reads the 2,000 the previous one sent. Reports the time for all 128,000
// and checks that none is lost, doubled or out of order.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network/session_commands.h"
#include "tests/network/session_wire.h"

namespace {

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

void SixtyFourClientsTwoThousandTextsEach(benchmark::State& state) {
    long lost = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NetSessionInstance = new NetSession;
        const uint16_t port = FreePort();
        NETHOST(0, 0, DynString(std::to_string(port).c_str()));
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
        delete NetSessionInstance;
        NetSessionInstance = nullptr;
        state.ResumeTiming();
    }
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["texts_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kClients * kMessagesEach, benchmark::Counter::kIsRate);
}

BENCHMARK(SixtyFourClientsTwoThousandTextsEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
