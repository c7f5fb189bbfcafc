// The runtime's writers of whole files: the INI file's flush, the line data
// file's write-back, the file copy, the saved sprite and screen (BMP and PNG)
// and the saved model. On a card that is full, the old file stays byte for
// byte, nothing is left beside it, and one line of standard error names the
// file and the cause. A name that differs from the card's only in case
// replaces the card's file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "files/file_commands.h"
#include "files/ini_file.h"
#include "files/line_file_cache.h"
#include "scene3d/model_commands.h"
#include "scene3d/rainbows3d.h"
#include "tests/files/scratch_dir.h"
#include "tests/graphics/test_pictures.h"
#include "tests/support/card_process_status.h"
#include "tests/support/noise_text.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

uint16_t NoisePixel(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<uint16_t>(h ^ (h >> 16));
}

// The name as a program may give it: the card's name in capitals.
std::string Asked(const std::string& file) {
    std::string asked = file;
    for (char& c : asked) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return asked;
}

std::string IniText() {
    std::string text = "[Video]\r\n";
    for (int k = 0; k < 110; ++k) text += "key" + std::to_string(k) + "=the value of key " + std::to_string(k) + "\r\n";
    return text;
}

std::string DataLines() {
    std::string text;
    for (int k = 0; k < 135; ++k) text += "line " + std::to_string(k) + " of the data file\r\n";
    return text;
}

// A writer of whole files. Each new file needs more room than its old file
// takes, so that a writer that removed the old file first would not find
// room for the new one either.
struct Writer {
    const char* file;  // the file on the card
    std::string old;   // its bytes before the write
    // What the program does before the write (reading the old file); none
    // when empty.
    std::function<void(const std::string& path)> change;
    // The write, and its result when it succeeds and when it fails.
    std::function<double(const std::string& path)> write;
    double written;
    double failed;
};

class WholeFileWriters : public started::StartedRuntime {
protected:
    void SetUp() override {
        StartedRuntime::SetUp();
        Scene3DInstance = &scene_;
        pictures::WritePng(dir_ / "noise.png", 48, 48, NoisePixel);
        LOADSPRITE((dir_ / "noise.png").c_str(), 1);
        for (int y = 0; y < started::Height; ++y)
            for (int x = 0; x < started::Width; ++x) started::BackPixel(x, y) = NoisePixel(x, y);
        MODELBEGIN(1);
        for (int k = 0; k < 400; ++k) MODELVERTEX(k % 7, k % 11, k % 13, k / 400.0, k % 2, k * 40503);
        MODELEND();
        WriteText(source(), Noise(6000, 1));
    }
    void TearDown() override {
        Scene3DInstance = nullptr;
        BuilderSlot = -1;
        StartedRuntime::TearDown();
    }

    std::string source() const { return dir_ / "source.bin"; }

    std::vector<Writer> writers() const {
        const auto none = [](const std::string&) {};
        return {
            {"game.ini", IniText(),
             [](const std::string& path) {
                 OPENINI(path.c_str());
                 INIWRITE("Video", "note", Noise(2000, 2).c_str());
             },
             [](const std::string&) {
                 CurrentIniFile.flush();
                 CurrentIniFile.dirty = 0;
                 return 0.0;
             },
             0, 0},
            {"data.txt", DataLines(),
             [](const std::string& path) { PUTDATALINE(path.c_str(), 255, Noise(1000, 3).c_str()); },
             [](const std::string&) { return LineFileCache.select(nullptr); }, 0, 0},
            {"copy.bin", Noise(1000, 4), none,
             [this](const std::string& path) {
                 COPYFILE(source().c_str(), path.c_str());
                 return 0.0;
             },
             0, 0},
            {"sprite.bmp", Noise(500, 5), none, [](const std::string& path) { return SAVESPRITE(path.c_str(), 1); }, 1,
             0},
            {"sprite.png", Noise(500, 6), none, [](const std::string& path) { return SAVESPRITE(path.c_str(), 1); }, 1,
             0},
            {"screen.bmp", Noise(500, 7), none, [](const std::string& path) { return SAVESCREEN(path.c_str()); }, 1, 0},
            {"screen.png", Noise(500, 8), none, [](const std::string& path) { return SAVESCREEN(path.c_str()); }, 1, 0},
            // A model save gives 1 whatever happens.
            {"model.kvx", Noise(300, 9), none, [](const std::string& path) { return MODELSAVE(path.c_str(), 1); }, 1,
             1},
        };
    }

    Rainbows3D scene_{nullptr};
    TempDir dir_{"vo2v_whole_files"};
};

std::set<std::string> NamesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

std::string Joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    return text;
}

[[noreturn]] void SetUpFailed(const std::string& log, const std::string& step) {
    WriteText(log, step + ": " + std::strerror(errno) + "\n");
    _exit(kSetUpFailed);
}

// Fills the card until a write finds no room; false when it never does.
bool FillCard(const std::string& card) {
    const int filler = ::open((card + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    if (filler < 0) return false;
    const std::string block(4096, 'f');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(filler);
    return full;
}

// Sends what the program prints while `run` runs to `out` and `errors`.
template <class Run>
void PrintingTo(const std::string& out, const std::string& errors, Run run) {
    std::fflush(stdout);
    const int savedOut = ::dup(1), savedErrors = ::dup(2);
    const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errorsFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(outFile, 1);
    ::dup2(errorsFile, 2);
    run();
    std::fflush(stdout);
    ::dup2(savedOut, 1);
    ::dup2(savedErrors, 2);
    for (int descriptor : {savedOut, savedErrors, outFile, errorsFile}) ::close(descriptor);
}

// In a process of its own: a card of 64 KB, a tmpfs in a private mount
// namespace, at `dir`/card, holding each writer's old file in `folder` on it;
// the program's changes made; the card filled; then every write. Left in
// `dir`: per writer its result, its output and errors, and its file as the
// card held it afterwards; and the folder's names before and after the writes.
// With `locked`, the folder is the superuser's and the files everyone's, and
// an ordinary user writes them: in place.
[[noreturn]] void WriteOnFullCard(const std::string& dir, const std::vector<Writer>& writers, const std::string& folder,
                                  bool locked) {
    const std::string log = dir + "/card.log";
    const std::string card = dir + "/card";
    const std::string place = folder.empty() ? card : card + "/" + folder;
    if (::unshare(CLONE_NEWNS) != 0) {
        WriteText(log, std::string("no private mount namespace: ") + std::strerror(errno) + "\n");
        _exit(kNoNamespace);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) SetUpFailed(log, "private /");
    if (::mount("none", card.c_str(), "tmpfs", 0, "size=64k") != 0) SetUpFailed(log, "mount the card");
    if (!folder.empty() && ::mkdir(place.c_str(), 0755) != 0) SetUpFailed(log, "make the folder");
    for (const Writer& writer : writers) {
        WriteText(place + "/" + writer.file, writer.old);
        if (locked && ::chmod((place + "/" + writer.file).c_str(), 0666) != 0) SetUpFailed(log, "open the file");
    }
    PrintingTo(dir + "/changes.out", dir + "/changes.err", [&] {
        for (const Writer& writer : writers) {
            if (writer.change) writer.change(place + "/" + Asked(writer.file));
        }
    });
    if (!FillCard(card)) SetUpFailed(log, "fill the card");
    WriteText(dir + "/names_before", Joined(NamesIn(place)));
    for (const Writer& writer : writers) {
        const std::string report = dir + "/" + writer.file;
        double result = -1;
        PrintingTo(report + ".out", report + ".err", [&] {
            std::optional<OrdinaryUser> user;
            if (locked && !user.emplace().dropped()) SetUpFailed(log, "act as an ordinary user");
            result = writer.write(place + "/" + Asked(writer.file));
        });
        WriteText(report + ".result", std::to_string(result));
        if (Exists(place + "/" + writer.file)) WriteText(report + ".after", ReadText(place + "/" + writer.file));
    }
    WriteText(dir + "/names_after", Joined(NamesIn(place)));
    _exit(0);
}

// Replaced on the card, and written in place in a folder the user may not
// write: each needs room for the whole new file before the old one changes.
TEST_F(WholeFileWriters, OnAFullCardKeepTheOldFileAndNameIt) {
    const std::vector<Writer> table = writers();
    ASSERT_EQ(::mkdir((dir_ / "card").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "in place" : "replaced");
        if (locked && ::geteuid() != 0) GTEST_SKIP() << "only the superuser can act as another user";
        const std::string folder = locked ? "locked" : "";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) WriteOnFullCard(dir_.path(), table, folder, locked);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << ReadText(dir_ / "card.log");
        ASSERT_EQ(WEXITSTATUS(status), 0) << ReadText(dir_ / "card.log");

        for (const Writer& writer : table) {
            SCOPED_TRACE(writer.file);
            const std::string report = dir_ / writer.file;
            EXPECT_EQ(std::stod(ReadText(report + ".result")), writer.failed);
            const bool kept = Exists(report + ".after") && ReadText(report + ".after") == writer.old;
            EXPECT_TRUE(kept) << "old file of " << writer.old.size() << " bytes, now "
                              << (Exists(report + ".after")
                                      ? std::to_string(ReadText(report + ".after").size()) + " bytes"
                                      : std::string("gone"));
            const std::string line = ": " + dir_.path() + "/card/" + folder + (locked ? "/" : "") +
                                     Asked(writer.file) +
                                     ": cannot write it: No space left on device; it stays as it was\n";
            const std::string errors = ReadText(report + ".err");
            EXPECT_THAT(errors, testing::EndsWith(line));
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        }
        EXPECT_EQ(ReadText(dir_ / "names_after"), ReadText(dir_ / "names_before"));
    }
}

// Each writer, once under the card's own name and once under the name in
// capitals: both replace the card's file, with the same bytes.
TEST_F(WholeFileWriters, ANameInOtherCaseReplacesTheCardsFile) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.file);
        const std::string exact = dir_ / "exact", matched = dir_ / "matched";
        for (const std::string& folder : {exact, matched}) {
            fs::remove_all(folder);
            fs::create_directory(folder);
            WriteText(folder + "/" + writer.file, writer.old);
        }
        const auto write = [&writer](const std::string& path) {
            if (writer.change) writer.change(path);
            return writer.write(path);
        };
        testing::internal::CaptureStdout();
        EXPECT_EQ(write(exact + "/" + writer.file), writer.written);
        EXPECT_EQ(write(matched + "/" + Asked(writer.file)), writer.written);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(NamesIn(matched), std::set<std::string>{writer.file});
        const std::string bytes = ReadText(exact + "/" + writer.file);
        EXPECT_NE(bytes, writer.old);
        // What makes the full card's test hold: the new file needs more room
        // than removing the old one would give.
        EXPECT_LE(writer.old.size(), 4096u);
        EXPECT_GT(bytes.size(), 4096u);
        EXPECT_TRUE(ReadText(matched + "/" + writer.file) == bytes);
    }
}

// A file everyone may write in a folder only the superuser may: an ordinary
// user's write goes in place, giving the bytes a replacement gives, in the
// same file, which keeps its owner and permissions.
TEST_F(WholeFileWriters, InAFolderTheUserMayNotWriteWriteInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can act as another user";
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.file);
        const std::string replaced = dir_ / "replaced", locked = dir_ / "locked";
        for (const std::string& folder : {replaced, locked}) {
            fs::remove_all(folder);
            fs::create_directory(folder);
            ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
            WriteText(folder + "/" + writer.file, writer.old);
        }
        const std::string target = locked + "/" + writer.file;
        ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
        struct stat before;
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        if (writer.change) writer.change(replaced + "/" + writer.file);
        EXPECT_EQ(writer.write(replaced + "/" + writer.file), writer.written);
        if (writer.change) writer.change(target);
        {
            const OrdinaryUser user;
            ASSERT_TRUE(user.dropped());
            EXPECT_EQ(writer.write(target), writer.written);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(ReadText(target) == ReadText(replaced + "/" + writer.file));
        EXPECT_NE(ReadText(target), writer.old);
        struct stat after;
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, 0u);
        EXPECT_EQ(after.st_mode & 07777, 0666u);
        EXPECT_EQ(NamesIn(locked), std::set<std::string>{writer.file});
    }
}

}  // namespace
