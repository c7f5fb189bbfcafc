// A hosted session through the ends of its resources and of the program:
// running out of descriptors, and the program ending while it runs. Each
// case runs in a process of its own, which it may change or end.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime_shutdown.h"
#include "network/session_commands.h"
#include "tests/network/descriptor_limit.h"
#include "tests/network/session_wire.h"

namespace {

int OpenDescriptors() {
    int count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (::readdir(folder) != nullptr) ++count;
        ::closedir(folder);
    }
    return count;
}

bool ReceivedWithin(const char* id, const std::string& text) {
    return Eventually([&] { return Text(NETRECEIVE_S(id)) == text; }, 20);
}

// The exit code tells which step failed; 0: the session served on.
int ServeThroughRunningOutOfDescriptors() {
    NetSessionInstance = new NetSession;
    const uint16_t port = HostOnFreePort();
    if (port == 0) return 10;
    if (Text(NETADDPLAYER_S("ann")) != "101") return 11;

    // Connections until the program has no descriptor left, so that the
    // host's accepts find none either.
    rlimit original{};
    ::getrlimit(RLIMIT_NOFILE, &original);
    if (!SetDescriptorLimit(static_cast<rlim_t>(OpenDescriptors() + 40))) return 12;
    std::vector<int> crowd;
    for (int i = 0; i < 200; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) break;
        ConnectToLoopback(fd, port);
        crowd.push_back(fd);
    }
    if (crowd.size() == 200) return 13;  // the limit did not bite
    // The host's thread keeps meeting the shortage for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int fd : crowd) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &original);

    // A machine that comes later joins and is heard.
    SessionClient late(port);
    const int32_t id = late.join("late");
    if (id <= 0) return 14;
    late.send(TextFrame(101, id, "still here"));
    if (!ReceivedWithin("101", "still here")) return 15;
    delete NetSessionInstance;
    NetSessionInstance = nullptr;
    return 0;
}

TEST(SessionLifetime, RunningOutOfDescriptorsDoesNotEndTheSession) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ServeThroughRunningOutOfDescriptors()), testing::ExitedWithCode(0), "");
}

// The exit code tells which step failed; 0: the newcomer got in.
int AdmitANewcomerThroughADescriptorShortage() {
    const OneProcessor inOrder;
    NetSessionInstance = new NetSession;
    const uint16_t port = HostOnFreePort();
    if (port == 0) return 10;
    if (Text(NETADDPLAYER_S("ann")) != "101") return 11;

    // Every socket of this side is made first; then the program may open
    // exactly three more descriptors, which the host's accepts take.
    constexpr int kSilent = 8;
    std::vector<std::unique_ptr<SessionClient>> silent;
    for (int i = 0; i < kSilent; ++i) silent.push_back(std::make_unique<SessionClient>());
    SessionClient newcomer;
    if (!SetDescriptorLimit(static_cast<rlim_t>(FreeDescriptors(3).back() + 1))) return 12;
    for (auto& client : silent) {
        if (!client->connectTo(port)) return 13;
    }
    // Each accept that finds no descriptor frees the one of the silent
    // connection that has waited longest.
    if (!newcomer.connectTo(port)) return 14;
    const int32_t id = newcomer.join("newcomer");
    if (id != 102) return 15;
    for (int i = 0; i < kSilent - 2; ++i) {
        if (!silent[i]->endedByHost(5000)) return 16;
    }
    for (int i = kSilent - 2; i < kSilent; ++i) {
        if (silent[i]->endedByHost(0)) return 17;
    }
    newcomer.send(TextFrame(101, id, "in at last"));
    if (!ReceivedWithin("101", "in at last")) return 18;
    return 0;
}

TEST(SessionLifetime, AnAcceptShortOfDescriptorsClosesTheConnectionSilentLongest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(AdmitANewcomerThroughADescriptorShortage()), testing::ExitedWithCode(0), "");
}

// Hosts a session with traffic in flight and ends the program the way a
// script's exit does, with the runtime's ending registered before the
// session's first use, as the runtime's start-up does.
void HostThenExit() {
    std::atexit([] { ShutdownRuntime(); });
    NetSessionInstance = new NetSession;
    const uint16_t port = HostOnFreePort();
    if (port == 0) std::exit(10);
    if (Text(NETADDPLAYER_S("ann")) != "101") std::exit(11);
    auto* guest = new SessionClient(port);  // still connected at the end
    const int32_t id = guest->join("guest");
    if (id <= 0) std::exit(12);
    for (int i = 0; i < 200; ++i) guest->send(TextFrame(-1, id, "busy"));
    std::exit(0);
}

TEST(SessionLifetime, EndingTheProgramWhileHostingStopsTheSessionFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(HostThenExit(), testing::ExitedWithCode(0), "");
}

}  // namespace
