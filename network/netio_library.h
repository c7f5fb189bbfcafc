// The netio socket library: TCP sockets over IPv4 for the runtime's network
// sessions and its HTTP download. Start-up and shut-down nest: every
// Startup() is matched by one Shutdown(), and only the last Shutdown() closes
// the library's sockets and groups and forgets the network and the options.
#pragma once

namespace netio {

// Network types for SelectNetwork.
enum NetworkType : int {
    kNetworkIp = 3,
};

// Options for EnableOption/DisableOption.
enum Option : int {
    // Sockets opened or accepted while this is on wait in Read, Write, Connect
    // and Accept instead of returning at once.
    kBlockingIo = 64,
    // Per-socket byte counts (SocketStats).
    kSocketStats = 65,
};

// Starts the library, or nests one more level inside a running one. True on
// success.
bool Startup();

// Leaves one level. The last level closes every socket, deletes every group,
// and forgets the selected network and the options. A call without a running
// library does nothing.
void Shutdown();

// Chooses the network the next sockets use. Only kNetworkIp exists.
bool SelectNetwork(int networkType);

bool EnableOption(int option);
bool DisableOption(int option);
bool IsOptionEnabled(int option);

}  // namespace netio
