// Plain TCP on the loopback interface for the network targets: the fuzzer's
// side of a connection sees and writes raw bytes, without the netio library.
#pragma once

#include <cstddef>
#include <cstdint>

// A socket listening on a free loopback port; the port in `port`.
int ListenOnLoopback(uint16_t* port);
// A connection to a loopback port; -1 when it cannot be made.
int ConnectToLoopback(uint16_t port);
// Writes all bytes (false when the connection broke).
bool WriteAll(int socket, const uint8_t* bytes, size_t size);
// Reads and drops what arrives until the peer closes the connection or
// nothing comes for `timeoutMs`; false on the timeout.
bool DrainUntilClosed(int socket, int timeoutMs);
