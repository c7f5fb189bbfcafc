// IPv4 addresses with a port, as the netio library takes and gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace netio {

struct Address {
    uint32_t host = 0;  // IPv4 address, most significant byte first (a.b.c.d = a << 24 | ...)
    uint16_t port = 0;
};

// Looks up a host name or a dotted address; the port is set to 0.
bool ResolveName(const char* name, Address* address);

void SetAddressPort(Address* address, uint16_t port);

// "a.b.c.d:port".
std::string AddressToText(const Address& address);

// The IPv4 addresses of this machine's interfaces, each with `port`.
std::vector<Address> AllLocalAddresses(uint16_t port);

}  // namespace netio
