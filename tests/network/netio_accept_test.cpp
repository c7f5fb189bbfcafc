// Accepting on a listening socket of the netio library when the program has
// no descriptor left: the system fails such an accept whether a connection
// waits or not, and the library tells the two apart. Runs in a process of its
// own, whose descriptor limit it lowers.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstdlib>

#include "network/netio.h"
#include "tests/network/descriptor_limit.h"
#include "tests/network/session_wire.h"

namespace {

// The exit code tells which step failed; 0: every answer was right.
int AcceptWithoutDescriptors() {
    if (!netio::Startup() || !netio::SelectNetwork(netio::kNetworkIp)) return 10;
    const netio::Socket listener = netio::Open(0, netio::kReliablePackets);
    netio::Address address;
    if (!netio::Listen(listener) || !netio::GetLocalAddress(listener, &address)) return 11;
    SessionClient client;  // its socket made while there is a descriptor for it
    rlimit original{};
    ::getrlimit(RLIMIT_NOFILE, &original);
    if (!SetDescriptorLimit(static_cast<rlim_t>(FreeDescriptors(1).front()))) return 12;

    if (netio::AcceptConnection(listener) != netio::kNoSocket) return 13;
    if (netio::LastError() != netio::kNoPendingConnection) return 14;  // nobody waits
    if (!client.connectTo(address.port)) return 15;
    if (netio::AcceptConnection(listener) != netio::kNoSocket) return 16;
    if (netio::LastError() != netio::kOutOfResources) return 17;  // one waits

    ::setrlimit(RLIMIT_NOFILE, &original);
    if (netio::AcceptConnection(listener) == netio::kNoSocket) return 18;
    netio::Shutdown();
    return 0;
}

TEST(NetioAccept, ShortOfDescriptorsTellsWhetherAConnectionWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(AcceptWithoutDescriptors()), testing::ExitedWithCode(0), "");
}

}  // namespace
