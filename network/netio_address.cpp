/*
 * Converts between host names, interface addresses and the library's Address, which holds the IPv4
 * address in host byte order. Failures record kInvalidArgument, kHostNotFound or kSystemError
 * through Fail.
 */
#include "network/netio_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdio>

#include "network/netio_error.h"

namespace netio {

bool ResolveName(const char* name, Address* address) {
    if (name == nullptr || address == nullptr) return Fail(kInvalidArgument, false);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Only the first IPv4 result is used; getaddrinfo's list is freed once its address is copied.
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) {
        return Fail(kHostNotFound, false);
    }
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address->host = ntohl(ipv4->sin_addr.s_addr);
    address->port = 0;
    ::freeaddrinfo(found);
    return true;
}

void SetAddressPort(Address* address, uint16_t port) {
    if (address != nullptr) address->port = port;
}

std::string AddressToText(const Address& address) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", address.host >> 24, (address.host >> 16) & 0xFF,
                  (address.host >> 8) & 0xFF, address.host & 0xFF, static_cast<unsigned>(address.port));
    return text;
}

std::vector<Address> AllLocalAddresses(uint16_t port) {
    std::vector<Address> addresses;
    ifaddrs* interfaces = nullptr;
    // On failure the empty list is returned with kSystemError recorded.
    if (::getifaddrs(&interfaces) != 0) return Fail(kSystemError, addresses);
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        // Interfaces with no address or a non-IPv4 one are skipped, so the list may be empty.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        addresses.push_back(Address{ntohl(ipv4->sin_addr.s_addr), port});
    }
    ::freeifaddrs(interfaces);
    return addresses;
}

}  // namespace netio
