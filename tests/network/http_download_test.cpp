#include "network/http_download.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <limits>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "network/netio.h"
#include "tests/files/scratch_dir.h"
#include "tests/network/raw_peer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/sanitizer_build.h"

namespace {

// How a TinyServer ends after its chunks.
enum class Ending {
    Close,    // closes in order
    Reset,    // aborts the connection
    Silence,  // says nothing more until the client gives up
    // Sends one more header byte every 10 ms for as long as the client
    // listens; should the client still listen after 1,000 of them (ten
    // seconds at the least), ends the header, sends a body and closes.
    TrickleHeader,
};

// A one-shot HTTP server on the loopback interface: it takes one connection,
// reads the request up to its empty line, sends the chunks with a pause
// between them, and ends as told.
class TinyServer {
public:
    explicit TinyServer(std::vector<std::string> chunks, Ending ending = Ending::Close, int pauseMs = 50) {
        listener_ = OpenLoopbackListener(&port_);
        thread_ = std::thread(
            [this, chunks = std::move(chunks), ending, pauseMs] { serve(chunks, ending, pauseMs); });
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
    void serve(const std::vector<std::string>& chunks, Ending ending, int pauseMs) {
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
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        if (ending == Ending::Silence) {
            while (::recv(connection, &byte, 1, 0) > 0) {
            }
        }
        if (ending == Ending::TrickleHeader) trickle(connection);
        if (ending == Ending::Reset) {
            const linger abort{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        ::close(connection);
    }

    static void trickle(int connection) {
        for (int i = 0; i < 1000; ++i) {
            pollfd entry{connection, POLLIN, 0};
            if (::poll(&entry, 1, 10) != 0) return;  // the client ended the connection
            ::send(connection, "x", 1, MSG_NOSIGNAL);
        }
        const std::string rest = "\r\n\r\nlate body";
        ::send(connection, rest.data(), rest.size(), MSG_NOSIGNAL);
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
        // Bytes past the length the header gives are no part of the body.
        {{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello world"}, "hello"},
        {{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhel", "lo world"}, "hello"},
        {{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nnothing"}, ""},
        {{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello"}, "hello"},
    };
    for (const Case& c : cases) {
        TinyServer server(c.chunks);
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

// Responses that are no whole success, and the servers that end them. The
// silent and trickling servers wait for the download to give up, which the
// short limits of FailingLimits make quick.
struct FailingResponse {
    std::vector<std::string> chunks;
    Ending ending;
    const char* what;
};
const FailingResponse kFailingResponses[] = {
    {{"HTTP/1.0 404 Not Found\r\n\r\nno such page"}, Ending::Close, "404"},
    {{"HTTP/1.0 500 Oops\r\n\r\nerror page"}, Ending::Close, "500"},
    {{"HTTP/1.0 302 Found\r\nLocation: /x\r\n\r\nmoved"}, Ending::Close, "redirect"},
    {{"no status line\r\n\r\nbody"}, Ending::Close, "no status"},
    {{"HTTP/1.0 200 OK\r\nno empty line"}, Ending::Close, "header cut short"},
    {{"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello"}, Ending::Close, "short body"},
    {{"HTTP/1.0 200 OK\r\nContent-Length: five\r\n\r\nhello"}, Ending::Close, "length no number"},
    {{"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nhello"}, Ending::Close, "negative length"},
    {{"HTTP/1.0 200 OK\r\nContent-Length:\r\n\r\nhello"}, Ending::Close, "empty length"},
    {{"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nhello"}, Ending::Close,
     "length too large"},
    {{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 11\r\n\r\nhello world"}, Ending::Close,
     "two lengths"},
    {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"}, Ending::Close,
     "chunked"},
    {{"HTTP/1.0 200 OK\r\n\r\nfirst half"}, Ending::Reset, "reset in the body"},
    {{}, Ending::Silence, "silent server"},
    {{"HTTP/1.0 200 OK\r\n\r\nfirst half"}, Ending::Silence, "silent in the body"},
    {{"HTTP/1.0 200 OK\r\n"}, Ending::TrickleHeader, "header never ends"},
};

DownloadLimits FailingLimits() {
    DownloadLimits limits;
    limits.idleMs = 300;
    limits.headerMs = 300;
    return limits;
}

TEST(HttpGetToFile, AResponseThatIsNoWholeSuccessFailsAndLeavesNoFile) {
    const std::string kFile = OutputFile();
    SetDownloadLimits(FailingLimits());
    for (const FailingResponse& c : kFailingResponses) {
        TinyServer server(c.chunks, c.ending);
        EXPECT_EQ(HttpGetToFile("localhost", "/", server.port(), kFile.c_str()), 0) << c.what;
        EXPECT_FALSE(FileExists(kFile)) << c.what;
    }
    SetDownloadLimits();
}

TEST(HttpGetToFile, FailuresOfTheConnection) {
    const std::string kFile = OutputFile();
    std::ofstream(kFile) << "earlier";
    // Nobody listening: the existing file is left alone.
    {
        const UnheardPort unheard;
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", unheard.port(), kFile.c_str()), 0);
    }
    EXPECT_EQ(FileText(kFile), "earlier");
    std::remove(kFile.c_str());

    // A request too long for the buffer is not sent.
    TinyServer silent({}, Ending::Close);
    EXPECT_EQ(HttpGetToFile("127.0.0.1", std::string(4040, 'p').c_str(), silent.port(), kFile.c_str()), 0);
    std::remove(kFile.c_str());
}

// A host opens and accepts sockets on its own thread while the program
// downloads: every one of them is made as the library's options say, never
// with the download's modes. Each download opens its socket while the other
// thread keeps opening sockets, so a download that lent its modes to the
// library for a moment would show in one of them.
TEST(HttpGetToFile, SocketsMadeMeanwhileElsewhereKeepTheLibrarysModes) {
    constexpr int kDownloads = 300;
    ASSERT_TRUE(netio::Startup());  // the level a hosted session holds
    ASSERT_TRUE(netio::SelectNetwork(netio::kNetworkIp));
    const UnheardPort unheard;
    std::atomic<bool> downloading{true};
    int made = 0, waiting = 0, counting = 0;
    std::thread host([&] {
        do {
            const netio::Socket socket = netio::Open(0, netio::kReliablePackets);
            netio::SocketModes modes;
            if (netio::GetSocketModes(socket, &modes)) {
                ++made;
                waiting += modes.blocking;
                counting += modes.countBytes;
            }
            netio::Close(socket);
        } while (downloading);
    });
    const std::string kFile = OutputFile();
    for (int i = 0; i < kDownloads; ++i) {
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", unheard.port(), kFile.c_str()), 0);
    }
    downloading = false;
    host.join();
    EXPECT_GT(made, 0);
    EXPECT_EQ(waiting, 0) << "of " << made;
    EXPECT_EQ(counting, 0) << "of " << made;
    EXPECT_FALSE(netio::IsOptionEnabled(netio::kBlockingIo));
    EXPECT_FALSE(netio::IsOptionEnabled(netio::kSocketStats));
    netio::Shutdown();
}

// The download tests that look at the target's folder: each has a fresh
// folder of its own as its working folder, and the usual limits at its end.
class DownloadFolder : public ScratchDir {
protected:
    void TearDown() override {
        SetDownloadLimits();
        ScratchDir::TearDown();
    }
};

TEST_F(DownloadFolder, AHeaderMustBeWholeInTimeABodyMayTakeLonger) {
    DownloadLimits limits;
    limits.headerMs = 200;
    SetDownloadLimits(limits);
    {
        // Every header byte comes well within the idle limit, but the header
        // never ends.
        TinyServer server({"HTTP/1.0 200 OK\r\n"}, Ending::TrickleHeader);
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.port(), "trickled.txt"), 0);
        EXPECT_FALSE(Exists("trickled.txt"));
    }
    // A header at once and a body in pieces long after the header's limit.
    limits.headerMs = 1000;
    SetDownloadLimits(limits);
    TinyServer server({"HTTP/1.0 200 OK\r\n\r\n", "first;", "second;"}, Ending::Close, 600);
    EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.port(), "slow.txt"), 1);
    EXPECT_EQ(ReadText("slow.txt"), "first;second;");
}

TEST_F(DownloadFolder, AConnectionThatIsNeverTakenGivesUpAtTheLimit) {
    // A server whose queue of connections waiting to be taken is full, and
    // nobody takes them: the system drops the download's connection request
    // and keeps asking again for minutes.
    uint16_t port;
    const int listener = OpenLoopbackListener(&port);
    ASSERT_EQ(::listen(listener, 0), 0);  // room for one waiting connection
    RawPeer filler;
    ASSERT_TRUE(filler.connectTo(port));
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 5000), 1);  // the one is queued: the queue is full

    WriteText("kept.txt", "yesterday");
    DownloadLimits limits;
    limits.connectMs = 200;
    SetDownloadLimits(limits);
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    int result = -1;
    std::thread download([&] {
        const int got = HttpGetToFile("127.0.0.1", "/", port, "kept.txt");
        const std::lock_guard<std::mutex> hold(lock);
        result = got;
        done = true;
        ended.notify_one();
    });
    {
        // The download gives up long before this; should it not, the
        // listener's end refuses the request the system sends again, and so
        // ends the wait.
        std::unique_lock<std::mutex> hold(lock);
        if (!ended.wait_for(hold, std::chrono::seconds(20), [&] { return done; })) {
            ADD_FAILURE() << "the connection was still waiting after 20 s";
        }
    }
    ::close(listener);
    download.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadText("kept.txt"), "yesterday");
}

// Whether `errors` is the one line that names the file and the cause, as
// every writer of whole files words it.
testing::AssertionResult NamesTheFile(const std::string& errors, const std::string& file, const std::string& cause) {
    const std::string line = ": " + file + ": cannot write it: " + cause + "; it stays as it was\n";
    if (errors.size() > line.size() && errors.compare(errors.size() - line.size(), line.size(), line) == 0 &&
        std::count(errors.begin(), errors.end(), '\n') == 1) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "standard error: \"" << errors << "\"";
}

TEST_F(DownloadFolder, AFileThatCannotBeWrittenFails) {
    // No such folder: nothing can be created.
    {
        TinyServer server({"HTTP/1.0 200 OK\r\n\r\nx"});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const double result = WEBDOWNLOAD("127.0.0.1", "/", server.port(), "no_such_dir/f.txt");
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 0);
        EXPECT_NE(printed.find("can't write to file: no_such_dir/f.txt\n"), std::string::npos) << printed;
        EXPECT_TRUE(NamesTheFile(errors, "no_such_dir/f.txt", "No such file or directory"));
        EXPECT_FALSE(Exists("no_such_dir"));
    }
    // The disk fills during the body: the old file stays whole.
    WriteText("full.txt", "yesterday");
    const std::set<std::string> before = Entries();
    TinyServer server({"HTTP/1.0 200 OK\r\n\r\n" + std::string(50000, 'b')});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result;
    {
        const FileSizeLimit full(20000);
        result = HttpGetToFile("127.0.0.1", "/", server.port(), "full.txt");
    }
    EXPECT_TRUE(NamesTheFile(testing::internal::GetCapturedStderr(), "full.txt", "File too large"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't write to file: full.txt\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadText("full.txt"), "yesterday");
    EXPECT_EQ(Entries(), before);
}

TEST_F(DownloadFolder, AFailedDownloadLeavesTheOldFileAsItWas) {
    SetDownloadLimits(FailingLimits());
    WriteText("scores.txt", "yesterday's copy");
    ::chmod("scores.txt", 0640);
    const std::set<std::string> before = Entries();
    for (const FailingResponse& c : kFailingResponses) {
        TinyServer server(c.chunks, c.ending);
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.port(), "scores.txt"), 0) << c.what;
        EXPECT_EQ(ReadText("scores.txt"), "yesterday's copy") << c.what;
        EXPECT_EQ(Entries(), before) << c.what;  // and nothing else left behind
        struct stat status;
        ASSERT_EQ(::stat("scores.txt", &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0640u) << c.what;
    }
}

mode_t Permissions(const std::string& name) {
    struct stat status;
    return ::stat(name.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_F(DownloadFolder, ASuccessReplacesTheFileAndKeepsItsPermissions) {
    WriteText("scores.txt", "yesterday's copy");
    ::chmod("scores.txt", 0600);  // private stays private
    // The same name in other letter case stands for the existing file.
    WriteText("Level.DAT", "old level");
    ::chmod("Level.DAT", 0664);
    const std::set<std::string> before = Entries();
    for (const char* name : {"scores.txt", "level.dat"}) {
        TinyServer server({"HTTP/1.0 200 OK\r\n\r\ntoday's copy"});
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.port(), name), 1) << name;
    }
    EXPECT_EQ(ReadText("scores.txt"), "today's copy");
    EXPECT_EQ(ReadText("Level.DAT"), "today's copy");
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Permissions("scores.txt"), 0600u);
    EXPECT_EQ(Permissions("Level.DAT"), 0664u);
    // A file that was not there is made as any new file is: the permissions
    // a plain fopen gives.
    TinyServer server({"HTTP/1.0 200 OK\r\n\r\nfirst copy"});
    EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.port(), "new.txt"), 1);
    WriteText("reference.txt", "");
    EXPECT_EQ(Permissions("new.txt"), Permissions("reference.txt"));
}

// The text of a symbolic link, or empty when the name is no link.
std::string LinkText(const std::string& name) {
    char text[4096];
    const ssize_t length = ::readlink(name.c_str(), text, sizeof text);
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

TEST_F(DownloadFolder, ADownloadWritesThroughSymbolicLinks) {
    ASSERT_EQ(::mkdir("data", 0755), 0);
    WriteText("data/scores.txt", "yesterday's copy");
    ::chmod("data/scores.txt", 0600);
    ASSERT_EQ(::symlink("data/scores.txt", "scores.txt"), 0);  // relative to the link's folder
    ASSERT_EQ(::symlink("../scores.txt", "data/again.txt"), 0);  // a link to a link
    ASSERT_EQ(::symlink("data/later.txt", "later.txt"), 0);  // names a file not made yet
    const std::set<std::string> before = Entries();
    for (const char* name : {"scores.txt", "data/again.txt", "later.txt"}) {
        TinyServer server({std::string("HTTP/1.0 200 OK\r\n\r\ncopy for ") + name});
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.port(), name), 1) << name;
    }
    EXPECT_EQ(LinkText("scores.txt"), "data/scores.txt");
    EXPECT_EQ(LinkText("data/again.txt"), "../scores.txt");
    EXPECT_EQ(LinkText("later.txt"), "data/later.txt");
    EXPECT_EQ(ReadText("data/scores.txt"), "copy for data/again.txt");
    EXPECT_EQ(Permissions("data/scores.txt"), 0600u);
    EXPECT_EQ(ReadText("data/later.txt"), "copy for later.txt");
    EXPECT_EQ(Entries(), before);
    ASSERT_EQ(::chdir("data"), 0);
    EXPECT_EQ(Entries(), (std::set<std::string>{".", "..", "again.txt", "later.txt", "scores.txt"}));
    ASSERT_EQ(::chdir(".."), 0);

    // Links that go round name no file: nothing is written.
    ASSERT_EQ(::symlink("round_b", "round_a"), 0);
    ASSERT_EQ(::symlink("round_a", "round_b"), 0);
    TinyServer server({"HTTP/1.0 200 OK\r\n\r\nx"});
    testing::internal::CaptureStdout();
    EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.port(), "round_a"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't write to file: round_a\n");
    EXPECT_EQ(LinkText("round_a"), "round_b");
    EXPECT_EQ(LinkText("round_b"), "round_a");
}

TEST_F(DownloadFolder, AFileTheUserMayNotWriteIsKept) {
    WriteText("locked.txt", "kept");
    ::chmod("locked.txt", 0444);
    WriteText("open.txt", "old");
    ::chmod("open.txt", 0666);
    ::chmod(".", 0777);  // the ordinary user may make files in the folder
    const std::set<std::string> before = Entries();
    const OrdinaryUser user;
    if (!user.dropped()) GTEST_SKIP() << "runs as the superuser, who may write any file, and cannot act as another";
    {
        TinyServer server({"HTTP/1.0 200 OK\r\n\r\nnew"});
        testing::internal::CaptureStdout();
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.port(), "locked.txt"), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't write to file: locked.txt\n");
    }
    EXPECT_EQ(ReadText("locked.txt"), "kept");
    EXPECT_EQ(Permissions("locked.txt"), 0444u);
    EXPECT_EQ(Entries(), before);
    // A file the same user may write in the same folder is replaced.
    TinyServer server({"HTTP/1.0 200 OK\r\n\r\nnew"});
    EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.port(), "open.txt"), 1);
    EXPECT_EQ(ReadText("open.txt"), "new");
}

// Sets when a file was last written: at `when`, or `secondsAgo` before now.
void WrittenAt(const std::string& name, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
}

void WrittenAgo(const std::string& name, time_t secondsAgo) {
    WrittenAt(name, ::time(nullptr) - secondsAgo);
}

constexpr time_t kMinute = 60, kHour = 60 * kMinute;

TEST_F(DownloadFolder, ADownloadRemovesOnlyTheCopiesDeadDownloadsLeftBehind) {
    WriteText("scores.txt", "yesterday's copy");
    struct Entry {
        const char* name;
        time_t writtenAgo;
        bool removed;
    };
    const Entry kEntries[] = {
        {".scores.txt.vo2v-partial-AbCdEf123456", 2 * kHour, true},
        {".scores.txt.vo2v-partial-0zZ9aA1bQRst", 400 * kHour, true},
        {".scores.txt.vo2v-partial-LiveLive1234", 10 * kMinute, false},  // a download still going on
        // A person's own hidden copies, one named as new files once were.
        {".scores.txt.AbCd1234", 2 * kHour, false},
        {".scores.txt.previous", 2 * kHour, false},
        {".scores.txt.20240101", 2 * kHour, false},
        // Names of other forms.
        {".scores.txt.vo2v-partial-AbCdEf1234567", 2 * kHour, false},
        {".scores.txt.vo2v-partial-AbCdEf12345", 2 * kHour, false},
        {".scores.txt.vo2v-partial-AbCd-f123456", 2 * kHour, false},
        {".scores.txt.vo2v-partialAbCdEf1234567", 2 * kHour, false},
        {"scores.txt.vo2v-partial-AbCdEf123456", 2 * kHour, false},
        {".other.txt.vo2v-partial-AbCdEf123456", 2 * kHour, false},  // another file's
    };
    std::set<std::string> after = Entries();
    for (const Entry& entry : kEntries) {
        WriteText(entry.name, "part of a body");
        WrittenAgo(entry.name, entry.writtenAgo);
        if (!entry.removed) after.insert(entry.name);
    }
    // Only files are removed.
    ASSERT_EQ(::mkdir(".scores.txt.vo2v-partial-Folder123456", 0755), 0);
    WrittenAgo(".scores.txt.vo2v-partial-Folder123456", 2 * kHour);
    ASSERT_EQ(::symlink("scores.txt", ".scores.txt.vo2v-partial-Link12345678"), 0);
    WrittenAgo(".scores.txt.vo2v-partial-Link12345678", 2 * kHour);
    after.insert({".scores.txt.vo2v-partial-Folder123456", ".scores.txt.vo2v-partial-Link12345678"});
    // One written as long ago as the file system can hold, which is before
    // 1958 (and so more seconds ago than 32 bits can count) on every usual
    // one: its age is told right whatever time_t's width.
    const std::string ancient = ".scores.txt.vo2v-partial-FromYear1901";
    WriteText(ancient, "part of a body");
    WrittenAt(ancient, std::numeric_limits<time_t>::min());
    struct stat status;
    ASSERT_EQ(::stat(ancient.c_str(), &status), 0);
    EXPECT_LT(static_cast<long long>(status.st_mtime), -378691200LL) << "the file system keeps no date before 1958";

    TinyServer server({"HTTP/1.0 200 OK\r\n\r\ntoday's copy"});
    EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.port(), "scores.txt"), 1);
    EXPECT_EQ(ReadText("scores.txt"), "today's copy");
    EXPECT_EQ(Entries(), after);
}

// A download killed in the middle of the body leaves its new file behind. A
// later download keeps it while it may still be a live download's, and
// removes it once nothing has written to it for an hour; a person's hidden
// copy beside it stays.
TEST_F(DownloadFolder, WhatAKilledDownloadLeftIsRemovedAnHourLater) {
    WriteText("scores.txt", "yesterday's copy");
    WriteText(".scores.txt.Backup01", "a copy of my own");
    WrittenAgo(".scores.txt.Backup01", 2 * kHour);
    const std::set<std::string> before = Entries();
    const std::string part = "part of a body";
    TinyServer server({"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n", part}, Ending::Silence);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(HttpGetToFile("127.0.0.1", "/", server.port(), "scores.txt"));
    // Killed once the part is on the disk.
    std::string left;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10 * VO2V_TIME_SCALE);
    while (left.empty() && std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : Entries()) {
            if (before.count(name) == 0 && ReadText(name) == part) left = name;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    ASSERT_FALSE(left.empty()) << "the killed download wrote nothing";
    EXPECT_EQ(ReadText("scores.txt"), "yesterday's copy");

    for (const time_t writtenAgo : {50 * kMinute, 61 * kMinute}) {
        WrittenAgo(left, writtenAgo);
        TinyServer later({"HTTP/1.0 200 OK\r\n\r\ntoday's copy"});
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", later.port(), "scores.txt"), 1);
        EXPECT_EQ(ReadText("scores.txt"), "today's copy");
        EXPECT_EQ(Exists(left), writtenAgo < kHour) << writtenAgo;
    }
    EXPECT_EQ(Entries(), before);
}

// The text of what a download to `name` got.
std::string CopyFor(const std::string& name) {
    return "copy for " + name;
}

// In a shared folder (sticky and writable by everyone, as /tmp) a download
// neither follows another user's link nor replaces another user's file,
// unless the folder's owner owns it: it fails, writing nothing anywhere.
// The user's own links and files there, and every other folder's, are
// written as anywhere; a file written keeps its owner and group.
TEST_F(DownloadFolder, ASharedFolderKeepsOtherUsersLinksAndFiles) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give files to other users";
    const uid_t kUser = 0, kStranger = 65534, kFolderOwner = 65533;
    const struct {
        const char* name;
        mode_t mode;
    } kFolders[] = {{"shared", 01777}, {"open", 0777}, {"group", 01775}, {"victim", 0755}};
    for (const auto& folder : kFolders) {
        ASSERT_EQ(::mkdir(folder.name, 0700), 0);
        ASSERT_EQ(::chmod(folder.name, folder.mode), 0);
        ASSERT_EQ(::chown(folder.name, kFolderOwner, kFolderOwner), 0);
    }
    const struct {
        std::string path;
        uid_t owner;
        bool link;
        bool written;
    } kCases[] = {
        {"shared/strangers_link", kStranger, true, false},  {"shared/strangers.dat", kStranger, false, false},
        {"shared/owners_link", kFolderOwner, true, true},   {"shared/owners.dat", kFolderOwner, false, true},
        {"shared/own_link", kUser, true, true},             {"shared/own.dat", kUser, false, true},
        {"open/strangers_link", kStranger, true, true},     {"open/strangers.dat", kStranger, false, true},
        {"group/strangers_link", kStranger, true, true},    {"group/strangers.dat", kStranger, false, true},
    };
    // A link leads to a file of the user's elsewhere; a file is its owner's,
    // and everyone may write it.
    auto fileOf = [](const std::string& path, bool link) {
        std::string flat = path;
        flat[flat.find('/')] = '_';
        return link ? "victim/" + flat : path;
    };
    for (const auto& c : kCases) {
        WriteText(fileOf(c.path, c.link), "old");
        if (c.link) {
            ASSERT_EQ(::symlink(("../" + fileOf(c.path, c.link)).c_str(), c.path.c_str()), 0);
            ASSERT_EQ(::lchown(c.path.c_str(), c.owner, c.owner), 0);
        } else {
            ASSERT_EQ(::chmod(c.path.c_str(), 0666), 0);
            ASSERT_EQ(::chown(c.path.c_str(), c.owner, c.owner), 0);
        }
    }
    std::vector<std::set<std::string>> before;
    for (const auto& folder : kFolders) before.push_back(Entries(folder.name));

    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        TinyServer server({"HTTP/1.0 200 OK\r\n\r\n" + CopyFor(c.path)});
        testing::internal::CaptureStdout();
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.port(), c.path.c_str()), c.written ? 1 : 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  c.written ? "" : "can't write to file: " + c.path + "\n");
        EXPECT_EQ(ReadText(fileOf(c.path, c.link)), c.written ? CopyFor(c.path) : "old");
        struct stat status;
        ASSERT_EQ(::lstat(c.path.c_str(), &status), 0);
        EXPECT_EQ(S_ISLNK(status.st_mode), c.link);
        if (!c.written || !c.link) {
            // A file written keeps its owner and group.
            EXPECT_EQ(status.st_uid, c.owner);
            EXPECT_EQ(status.st_gid, c.owner);
        }
    }
    for (size_t i = 0; i < std::size(kFolders); ++i) EXPECT_EQ(Entries(kFolders[i].name), before[i]);
}

// ------------------------------------------------ the memory a large download takes

// AddressSanitizer and ThreadSanitizer keep memory of their own beside the
// program's, which the process's figures then count. The thread sanitizer's
// shadow of the memory the program touches grows by more than the
// program's own, by how much varies from run to run.
#if defined(__arm__)
constexpr bool kEmulated = true;
#else
constexpr bool kEmulated = false;
#endif

// A one-shot HTTP server that sends a body of `size` bytes, made as it goes.
class StreamingServer {
public:
    explicit StreamingServer(size_t size) {
        listener_ = OpenLoopbackListener(&port_);
        thread_ = std::thread([this, size] { serve(size); });
    }
    ~StreamingServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    void serve(size_t size) {
        // The download's change of user interrupts the wait.
        pollfd entry{listener_, POLLIN, 0};
        int ready;
        while ((ready = ::poll(&entry, 1, 20000)) < 0 && errno == EINTR) {
        }
        if (ready <= 0) return;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        std::string request;
        char byte;
        while (request.find("\r\n\r\n") == std::string::npos && ::recv(connection, &byte, 1, 0) == 1) {
            request += byte;
        }
        const std::string header = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
        const ssize_t headerSent = ::send(connection, header.data(), header.size(), MSG_NOSIGNAL);
        bool sent = headerSent == static_cast<ssize_t>(header.size());
        std::string block(64 * 1024, 'd');
        for (size_t left = size; sent && left > 0;) {
            const size_t part = std::min(left, block.size());
            block[0] = static_cast<char>('a' + left % 26);
            const ssize_t done = ::send(connection, block.data(), part, MSG_NOSIGNAL);
            sent = done > 0;
            if (sent) left -= static_cast<size_t>(done);
        }
        ::close(connection);
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

// A figure of /proc/self/status in bytes ("VmHWM", "VmRSS"); -1 when missing.
long StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stol(line.substr(field.size() + 1)) * 1024;
    }
    return -1;
}

constexpr int kNotMeasurable = 77;

// In a process of its own: the download of `size` bytes into "folder/big.bin"
// by an ordinary user, the folder taking no new file; the peak of the
// process's memory, and what it was when the download began, are written to
// `report`. Exits with 0 when the download succeeded.
// The server's thread is joined before the process ends, as a thread
// sanitizer wants.
int DownloadAndMeasure(size_t size, const std::string& report) {
    StreamingServer server(size);
    // The peak is set back to the memory in use now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long start = StatusBytes("VmHWM"), resident = StatusBytes("VmRSS");
    if (start < 0 || start > resident + (1 << 20)) return kNotMeasurable;
    int result;
    {
        const OrdinaryUser user;
        result = HttpGetToFile("127.0.0.1", "/", server.port(), "folder/big.bin");
    }
    std::ofstream(report) << start << " " << StatusBytes("VmHWM") << "\n";
    return result == 1 ? 0 : 1;
}

[[noreturn]] void DownloadMeasured(size_t size, const std::string& report) {
    const int code = DownloadAndMeasure(size, report);
    std::fflush(stdout);
    _exit(code);
}

// A download saved in place, the folder taking no new file: the memory it
// takes does not grow with the download. 16 MB on every build, the memory
// growing by less than 12 MB (AddressSanitizer's own memory takes about half
// of that, a build without it a sixth), where the whole body held in memory
// grows it by more than the body (under the thread sanitizer the file alone
// is checked); and, where the build's memory is the program's own (no
// sanitizer, no emulator), 100 MB within 64 MB of memory all told.
TEST_F(DownloadFolder, ADownloadSavedInPlaceTakesLittleMemory) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can act as another user";
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    struct Case {
        size_t size;
        long growthLimit;  // -1 for none
        long peakLimit;    // -1 for none
    };
    std::vector<Case> cases = {{16u << 20, kThreadSanitizer ? -1 : 12l << 20, -1}};
    if (!kAddressSanitizer && !kThreadSanitizer && !kEmulated) cases.push_back({100u << 20, -1, 64l << 20});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size >> 20) + " MB");
        WriteText("folder/big.bin", "yesterday's copy");
        ASSERT_EQ(::chmod("folder/big.bin", 0666), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) DownloadMeasured(c.size, "memory");
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kNotMeasurable) GTEST_SKIP() << "the peak of the memory cannot be set back here";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::istringstream figures(ReadText("memory"));
        long start = 0, peak = 0;
        ASSERT_TRUE(figures >> start >> peak) << ReadText("memory");
        struct stat file;
        ASSERT_EQ(::stat("folder/big.bin", &file), 0);
        EXPECT_EQ(static_cast<size_t>(file.st_size), c.size);
        EXPECT_EQ(Entries("folder"), (std::set<std::string>{".", "..", "big.bin"}));
        if (c.growthLimit >= 0) {
            EXPECT_LT(peak - start, c.growthLimit) << "from " << start << " to " << peak;
        }
        if (c.peakLimit >= 0) {
            EXPECT_LT(peak, c.peakLimit);
        }
        ::unlink("folder/big.bin");
    }
}

}  // namespace
