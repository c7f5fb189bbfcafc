#include "network/http_download.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/network/raw_peer.h"

namespace {

// A one-shot HTTP server on the loopback interface: it takes one connection,
// reads the request up to its empty line, sends the chunks with a pause
// between them, and closes in order or, with `reset`, aborts the connection.
// A `silent` server then says nothing more until the client gives up.
class TinyServer {
public:
    TinyServer(std::vector<std::string> chunks, bool reset, bool silent = false) {
        listener_ = OpenLoopbackListener(&port_);
        thread_ = std::thread(
            [this, chunks = std::move(chunks), reset, silent] { serve(chunks, reset, silent); });
    }
    ~TinyServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    std::string request() {
        thread_.join();
        thread_ = std::thread([] {});
        return request_;
    }

private:
    void serve(const std::vector<std::string>& chunks, bool reset, bool silent) {
        pollfd entry{listener_, POLLIN, 0};
        if (::poll(&entry, 1, 5000) <= 0) return;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        const int on = 1;
        ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        char byte;
        while (request_.find("\r\n\r\n") == std::string::npos && ::recv(connection, &byte, 1, 0) == 1) {
            request_ += byte;
        }
        for (const std::string& chunk : chunks) {
            ::send(connection, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        while (silent && ::recv(connection, &byte, 1, 0) > 0) {
        }
        if (reset) {
            const linger abort{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        ::close(connection);
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::string request_;
    std::thread thread_;
};

std::string FileText(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each test downloads into a file of its own: ctest runs the tests of this
// program side by side in one folder.
std::string OutputFile() {
    return std::string("http_download_") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".out";
}

TEST(HttpGetToFile, WritesTheBodyAfterTheFirstEmptyLine) {
    const std::string kFile = OutputFile();
    struct Case {
        std::vector<std::string> chunks;
        std::string body;
    };
    const Case cases[] = {
        {{"HTTP/1.0 200 OK\r\nServer: t\r\n\r\nhello"}, "hello"},
        {{"HTTP/1.0 200 OK\r\nServer: t\r\n\r", "\nhel", "lo"}, "hello"},  // split inside the empty line
        {{"HTTP/1.0 200 OK\nServer: t\n\nbody\r\n\r\nmore"}, "body\r\n\r\nmore"},
        {{"HTTP/1.0 204 No Content\r\n\r\n"}, ""},
        {{"HTTP/1.1 200 OK\r\ncontent-length:  5 \r\n\r\nhello"}, "hello"},
        {{"HTTP/1.0 200 OK\r\nTransfer-Encoding: identity\r\n\r\nplain"}, "plain"},
    };
    for (const Case& c : cases) {
        TinyServer server(c.chunks, false);
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/a/b.txt", server.port(), kFile.c_str()), 1) << c.body;
        EXPECT_EQ(FileText(kFile), c.body);
        EXPECT_EQ(server.request(),
                  "GET /a/b.txt HTTP/1.0\r\nHost:127.0.0.1\r\nAccept: */*\r\nUser-Agent: Sorvane game\r\n\r\n");
    }
    std::remove(kFile.c_str());
}

bool FileExists(const std::string& name) {
    return std::ifstream(name).good();
}

TEST(HttpGetToFile, AResponseThatIsNoWholeSuccessFailsAndLeavesNoFile) {
    const std::string kFile = OutputFile();
    SetDownloadIdleLimit(300);  // the silent servers below wait for the download to give up
    struct Case {
        std::vector<std::string> chunks;
        bool reset;
        bool silent;
        const char* what;
    };
    const Case cases[] = {
        {{"HTTP/1.0 404 Not Found\r\n\r\nno such page"}, false, false, "404"},
        {{"HTTP/1.0 500 Oops\r\n\r\nerror page"}, false, false, "500"},
        {{"HTTP/1.0 302 Found\r\nLocation: /x\r\n\r\nmoved"}, false, false, "redirect"},
        {{"no status line\r\n\r\nbody"}, false, false, "no status"},
        {{"HTTP/1.0 200 OK\r\nno empty line"}, false, false, "header cut short"},
        {{"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello"}, false, false, "short body"},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"}, false, false,
         "chunked"},
        {{"HTTP/1.0 200 OK\r\n\r\nfirst half"}, true, false, "reset in the body"},
        {{}, false, true, "silent server"},
        {{"HTTP/1.0 200 OK\r\n\r\nfirst half"}, false, true, "silent in the body"},
    };
    for (const Case& c : cases) {
        TinyServer server(c.chunks, c.reset, c.silent);
        EXPECT_EQ(HttpGetToFile("localhost", "/", server.port(), kFile.c_str()), 0) << c.what;
        EXPECT_FALSE(FileExists(kFile)) << c.what;
    }
    SetDownloadIdleLimit(0);
}

TEST(HttpGetToFile, FailuresOfTheConnection) {
    const std::string kFile = OutputFile();
    std::ofstream(kFile) << "earlier";
    // Nobody listening: the existing file is left alone.
    int port;
    { port = TinyServer({}, false).port(); }
    EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", port, kFile.c_str()), 0);
    EXPECT_EQ(FileText(kFile), "earlier");
    std::remove(kFile.c_str());

    // A file that cannot be made: the body is read and dropped.
    TinyServer server({"HTTP/1.0 200 OK\r\n\r\nx"}, false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(WEBDOWNLOAD("127.0.0.1", "/", server.port(), "no_such_dir/f.txt"), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string message = "can't write to file: no_such_dir/f.txt\n";
    ASSERT_GE(printed.size(), message.size());
    EXPECT_EQ(printed.substr(printed.size() - message.size()), message);

    // A request too long for the buffer is not sent.
    TinyServer silent({}, false);
    EXPECT_EQ(HttpGetToFile("127.0.0.1", std::string(4040, 'p').c_str(), silent.port(), kFile.c_str()), 0);
    std::remove(kFile.c_str());
}

}  // namespace
