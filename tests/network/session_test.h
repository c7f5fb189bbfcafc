// The fixture of the session tests: the program's session, hosted on a free
// port when a test asks.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "network/session_commands.h"
#include "tests/network/session_wire.h"

// Every test has the program's session of its own.
class SessionTest : public testing::Test {
protected:
    void SetUp() override { NetSessionInstance = new NetSession; }
    void TearDown() override {
        delete NetSessionInstance;
        NetSessionInstance = nullptr;
    }

    // Hosts a session on a free port.
    uint16_t host() {
        const uint16_t port = HostOnFreePort();
        EXPECT_NE(port, 0) << "no session could be hosted";
        return port;
    }

    std::string receiveWithin(const char* id) {
        std::string text;
        Eventually([&] {
            text = Text(NETRECEIVE_S(id));
            return !text.empty();
        });
        return text;
    }
};

