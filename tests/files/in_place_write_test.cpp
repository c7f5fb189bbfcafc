// Saves in place: on file systems that reserve no room (ramfs, ext2), on a
// full card, with a FIFO put where the file was, and with a source that
// fails. A save that fails before the first old byte changes leaves the old
// file exactly as it was, its bytes, its permissions and its modification
// time; the outcome says whether the old bytes changed.
#include "files/in_place_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/device_flush.h"
#include "files/replacement_file.h"
#include "files/whole_file_output.h"
#include "tests/files/scratch_dir.h"
#include "tests/support/card_process_status.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/noise_text.h"
#include "tests/support/ordinary_user.h"

namespace {

ReadNewBytes From(const std::string& text) {
    return [&text](char* into, size_t size, off_t at) {
        text.copy(into, size, static_cast<size_t>(at));
        return true;
    };
}

int NoRoomReserved(int, int, off_t, off_t) {
    errno = EOPNOTSUPP;
    return -1;
}

// What a failed save must leave as it was.
struct FileState {
    std::string bytes;
    ino_t inode = 0;
    mode_t mode = 0;
    timespec written{};
};

FileState StateOf(const std::string& path) {
    FileState state;
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return state;
    state.bytes = ReadText(path);
    state.inode = status.st_ino;
    state.mode = status.st_mode & 07777;
    state.written = status.st_mtim;
    return state;
}

// What differs between the two states, in words; empty when nothing does.
std::string Changes(const FileState& before, const FileState& after) {
    std::string changes;
    if (after.bytes != before.bytes) {
        changes += "bytes (" + std::to_string(before.bytes.size()) + " now " + std::to_string(after.bytes.size()) +
                   "); ";
    }
    if (after.inode != before.inode) changes += "inode; ";
    if (after.mode != before.mode) {
        char text[64];
        std::snprintf(text, sizeof text, "mode (%04o now %04o); ", before.mode, after.mode);
        changes += text;
    }
    if (after.written.tv_sec != before.written.tv_sec || after.written.tv_nsec != before.written.tv_nsec) {
        changes += "modification time; ";
    }
    return changes;
}

// The file with `bytes`, `mode`, and a modification time long past, so that
// a write shows in it.
void OldFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    WriteText(path, bytes);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const timespec past{1000000000, 0};
    const timespec times[2] = {past, past};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class InPlaceWrite : public ScratchDir {
protected:
    void TearDown() override {
        SetAllocateCallForTests();
        SetFlushCallForTests();
        ScratchDir::TearDown();
    }
};

// Where the file system reserves room and where it does not, a write in
// place gives the new bytes, longer, shorter or as long as the old.
TEST_F(InPlaceWrite, WritesTheNewBytesWhetherOrNotRoomIsReserved) {
    const std::string old = Noise(70000, 1);
    for (const bool reserves : {true, false}) {
        SetAllocateCallForTests(reserves ? nullptr : NoRoomReserved);
        for (const std::string& contents :
             {Noise(200000, 2), Noise(100, 3), Noise(70000, 4), std::string(), std::string("x")}) {
            SCOPED_TRACE(std::string(reserves ? "reserved, " : "not reserved, ") + std::to_string(contents.size()));
            OldFile("save.dat", old);
            const ino_t inode = StateOf("save.dat").inode;
            const InPlaceOutcome outcome =
                WriteInPlace("save.dat", static_cast<off_t>(contents.size()), From(contents));
            EXPECT_EQ(outcome.error, 0) << std::strerror(outcome.error);
            EXPECT_TRUE(ReadText("save.dat") == contents);
            EXPECT_EQ(StateOf("save.dat").inode, inode);
        }
    }
}

// A save that fails before any old byte changes: the file may not grow (as
// on a full card), or the new contents cannot be read from the start. The
// old file is exactly as it was, and the outcome says so. One that fails
// after old bytes changed says that instead.
TEST_F(InPlaceWrite, AFailureBeforeTheFirstOldByteChangesLeavesTheFileAsItWas) {
    const std::string old = Noise(150000, 5);
    const std::string longer = Noise(300000, 6), asLong = Noise(150000, 7);
    const auto failingFrom = [](const std::string& text, off_t failAt) -> ReadNewBytes {
        return [&text, failAt](char* into, size_t size, off_t at) {
            if (at == failAt) {
                errno = EIO;
                return false;
            }
            text.copy(into, size, static_cast<size_t>(at));
            return true;
        };
    };
    const struct {
        const char* what;
        const std::string& contents;
        bool limited;  // the file may not grow
        off_t failAt;  // where reading the new contents fails; -1 never
        int error;
        bool changed;
    } kCases[] = {
        {"no room to grow", longer, true, -1, EFBIG, false},
        {"unreadable past the old end", longer, false, 150000, EIO, false},
        {"unreadable from the start", asLong, false, 0, EIO, false},
        {"unreadable half-way", asLong, false, 65536, EIO, true},
    };
    for (const bool reserves : {true, false}) {
        SetAllocateCallForTests(reserves ? nullptr : NoRoomReserved);
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(reserves ? "reserved, " : "not reserved, ") + c.what);
            OldFile("save.dat", old, 0640);
            const FileState before = StateOf("save.dat");
            InPlaceOutcome outcome;
            {
                std::optional<FileSizeLimit> limit;
                if (c.limited) limit.emplace(old.size());
                outcome = WriteInPlace("save.dat", static_cast<off_t>(c.contents.size()),
                                       failingFrom(c.contents, c.failAt));
            }
            EXPECT_EQ(outcome.error, c.error) << std::strerror(outcome.error);
            EXPECT_EQ(outcome.changed, c.changed);
            if (!c.changed) {
                EXPECT_EQ(Changes(before, StateOf("save.dat")), "");
            }
        }
    }
}

// ------------------------------------------------ as another user (root only)

// The save of an ordinary user into a folder only the superuser may write:
// the new contents wait in memory, or in a file without a name, and go in
// place at the commit. What stood under the target's name, or the new file's,
// is swapped for a FIFO in between: the commit answers at once, writes
// nothing through the FIFO, and names it; a FIFO in place of the new file
// beside the target changes nothing, the contents being read from the file
// already open. An alarm ends the test should a commit wait.
TEST_F(InPlaceWrite, AFifoPutInTheFilesPlaceIsNeitherWrittenNorWaitedOn) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can act as another user";
    ASSERT_EQ(::chmod(".", 0755), 0);
    const uid_t kOther = 65533;
    enum class Swapped { Target, NewFile };
    const struct {
        const char* what;
        bool othersFile;  // the folder takes a new file, but the target is another user's
        size_t size;
        Swapped swapped;
        bool committed;
    } kCases[] = {
        {"held in memory, the target swapped", false, 5000, Swapped::Target, false},
        {"held in a file, the target swapped", false, ReplacementFile::kHeldInMemory + 5000, Swapped::Target, false},
        {"beside the target, the target swapped", true, 5000, Swapped::Target, false},
        {"beside the target, the new file swapped", true, 5000, Swapped::NewFile, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::system("rm -rf folder && mkdir folder"), 0);
        ASSERT_EQ(::chmod("folder", c.othersFile ? 0777 : 0755), 0);
        OldFile("folder/save.dat", "the old copy", 0666);
        if (c.othersFile) {
            ASSERT_EQ(::chown("folder/save.dat", kOther, kOther), 0);
        }
        const std::string contents = Noise(c.size, 8);
        std::optional<ReplacementFile> file;
        {
            const OrdinaryUser user;
            ASSERT_TRUE(user.dropped());
            file.emplace("folder/save.dat");
            ASSERT_TRUE(file->write(contents.data(), contents.size())) << file->cause();
        }
        const std::string swapped = c.swapped == Swapped::Target ? "folder/save.dat" : file->temporaryPath();
        ASSERT_FALSE(swapped.empty());
        ASSERT_EQ(::unlink(swapped.c_str()), 0);
        ASSERT_EQ(::mkfifo(swapped.c_str(), 0666), 0);
        ASSERT_EQ(::chmod(swapped.c_str(), 0666), 0);
        bool committed;
        {
            const OrdinaryUser user;
            ::alarm(20);
            committed = file->commit();
            ::alarm(0);
        }
        EXPECT_EQ(committed, c.committed) << file->cause();
        struct stat status;
        if (c.committed) {
            EXPECT_TRUE(ReadText("folder/save.dat") == contents);
            continue;
        }
        EXPECT_EQ(file->cause(), "not a regular file");
        EXPECT_STREQ(file->oldFileAfterFailure(), "it stays as it was");
        ASSERT_EQ(::lstat("folder/save.dat", &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
    }
}

int FailingFlush(int) {
    errno = EIO;
    return -1;
}

// The lines a failed save in place ends with: a file whose old bytes changed
// is left written in part; one whose first write failed, or whose new
// contents found no place to wait in, stays as it was.
TEST_F(InPlaceWrite, TheOutcomeTellsWhetherTheOldBytesChanged) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can act as another user";
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    const char* const temporaryFolder = std::getenv("TMPDIR");
    const std::string kept = temporaryFolder != nullptr ? temporaryFolder : "";
    const struct {
        const char* what;
        size_t size;
        bool flushFails;
        const char* folderForTemporaryFiles;  // null for the usual
        std::string cause;
        const char* oldFile;
    } kCases[] = {
        {"no room to grow", 8000, false, nullptr, "File too large", "it stays as it was"},
        {"the flush fails", 2000, true, nullptr, "Input/output error", "it is left written in part"},
        {"more than memory holds, and nowhere to hold it", ReplacementFile::kHeldInMemory + 1000, false,
         "/no/such/folder", "No such file or directory in /no/such/folder", "it stays as it was"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        if (c.folderForTemporaryFiles != nullptr) {
            ::setenv("TMPDIR", c.folderForTemporaryFiles, 1);
        } else if (temporaryFolder != nullptr) {
            ::setenv("TMPDIR", kept.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        OldFile("folder/save.dat", Noise(4000, 9), 0666);
        const FileState before = StateOf("folder/save.dat");
        const std::string contents = Noise(c.size, 10);
        bool committed;
        std::optional<ReplacementFile> file;
        {
            const OrdinaryUser user;
            ASSERT_TRUE(user.dropped());
            file.emplace("folder/save.dat");
            file->write(contents.data(), contents.size());
            const FileSizeLimit limit(4000);
            SetFlushCallForTests(c.flushFails ? FailingFlush : nullptr);
            committed = file->commit();
            SetFlushCallForTests();
        }
        EXPECT_FALSE(committed);
        EXPECT_EQ(file->cause(), c.cause);
        EXPECT_STREQ(file->oldFileAfterFailure(), c.oldFile);
        if (file->keptOld()) {
            EXPECT_EQ(Changes(before, StateOf("folder/save.dat")), "");
        }
    }
    if (temporaryFolder != nullptr) {
        ::setenv("TMPDIR", kept.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

// ------------------------------------------------ cards that reserve no room

constexpr int kNoCard = 79;  // no card of the kind can be made here (no loop devices, say)

// Mounts a card of `kind` at `card` in this process's own mount namespace:
// "ramfs", or "ext2", a file system made on an image of `kilobytes` at
// `image`. An empty text, or what failed.
std::string MountCard(const std::string& kind, const std::string& card, const std::string& image, int kilobytes) {
    if (kind == "ramfs") {
        if (::mount("none", card.c_str(), "ramfs", 0, "mode=0755") == 0) return "";
        return "mount ramfs: " + std::string(std::strerror(errno));
    }
    const std::string command = "PATH=$PATH:/usr/sbin:/sbin; truncate -s " + std::to_string(kilobytes) + "k '" + image +
                                "' && mkfs.ext2 -q -F -m 0 '" + image + "' >/dev/null 2>&1 && mount -o loop '" + image +
                                "' '" + card + "' 2>&1";
    return std::system(command.c_str()) == 0 ? "" : "cannot make an ext2 card (" + command + ")";
}

// Fills the card until a write finds no room, then gives back `spare` bytes.
bool FillCard(const std::string& card, off_t spare) {
    const int filler = ::open((card + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    if (filler < 0) return false;
    const std::string block(4096, 'f');
    off_t size = 0;
    for (ssize_t written; (written = ::write(filler, block.data(), block.size())) > 0;) size += written;
    bool full = errno == ENOSPC;
    if (spare > 0) full = full && ::ftruncate(filler, size > spare ? size - spare : 0) == 0;
    ::close(filler);
    return full;
}

// Fills the card until no block is free, then frees exactly `free` bytes
// (whole blocks): the room is left by small files of direct blocks alone,
// which give back no block of the file system's own when removed.
bool LeaveFree(const std::string& card, off_t free) {
    for (const char* name : {"/filler", "/filler.top"}) ::unlink((card + name).c_str());
    std::vector<std::string> spacers;
    for (off_t left = free; left > 0;) {
        const off_t size = std::min<off_t>(left, 8192);
        spacers.push_back(card + "/spacer" + std::to_string(spacers.size()));
        WriteText(spacers.back(), std::string(static_cast<size_t>(size), 's'));
        left -= size;
    }
    FillCard(card, 0);
    struct statvfs room;
    for (int round = 0; ::statvfs(card.c_str(), &room) == 0 && room.f_bfree > 0 && round < 64; ++round) {
        const int top = ::open((card + "/filler.top").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (top < 0) return false;
        const std::string block(room.f_bsize, 't');
        const bool written = ::write(top, block.data(), block.size()) > 0;
        ::close(top);
        if (!written) break;
    }
    for (const std::string& spacer : spacers) ::unlink(spacer.c_str());
    ::sync();
    return ::statvfs(card.c_str(), &room) == 0 && static_cast<off_t>(room.f_bfree * room.f_bsize) == free;
}

// What went other than expected on a card, one line each.
class Problems {
public:
    void expect(bool holds, const std::string& what) {
        if (!holds) text_ += what + "\n";
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

using CardSaves = void (*)(const std::string& card, Problems& problems);

// In a process of its own: a card of the kind at `dir`/card, its folder the
// superuser's, and the saves. Writes what went other than expected to
// `dir`/report and exits 0, or exits with a code above when the card cannot
// be set up.
[[noreturn]] void OnCard(const std::string& dir, const std::string& kind, CardSaves saves) {
    const std::string card = dir + "/card", report = dir + "/report";
    if (::unshare(CLONE_NEWNS) != 0) {
        WriteText(report, std::string("no private mount namespace: ") + std::strerror(errno));
        _exit(kNoNamespace);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(kSetUpFailed);
    const std::string mounted = MountCard(kind, card, dir + "/card.img", 2048);
    if (!mounted.empty()) {
        WriteText(report, mounted);
        _exit(kNoCard);
    }
    Problems problems;
    saves(card, problems);
    WriteText(report, problems.text());
    _exit(0);
}

// Saves in place by an ordinary user on a card that reserves no room.
void SaveOnCard(const std::string& card, Problems& problems, bool ext2) {
    const auto expect = [&problems](bool holds, const std::string& what) { problems.expect(holds, what); };
    const std::string target = card + "/save.dat";
    // A save that fits: longer, then shorter than the old file.
    OldFile(target, Noise(20000, 11), 0666);
    for (const std::string& contents : {Noise(300000, 12), Noise(1000, 13)}) {
        const OrdinaryUser user;
        ReplacementFile file(target);
        file.write(contents.data(), contents.size());
        const bool committed = file.commit();
        expect(committed, "a save of " + std::to_string(contents.size()) + " bytes failed: " + file.cause());
        expect(ReadText(target) == contents, "a save of " + std::to_string(contents.size()) + " bytes: other bytes");
    }
    if (ext2) {
        // A full card, and one with room for part of what the file grows
        // by. The set-user-ID and set-group-ID bits that a write by an
        // ordinary user clears stay, and so does the time; the file's
        // owner may set them back, and the superuser's file is not touched.
        const struct {
            const char* what;
            off_t spare;
            uid_t owner;
        } kCases[] = {
            {"full, the superuser's file", 0, 0},
            {"full, the user's file", 0, OrdinaryUser::kNobody},
            {"room for part, the superuser's file", 8192, 0},
            {"room for part, the user's file", 8192, OrdinaryUser::kNobody},
        };
        for (const auto& c : kCases) {
            ::unlink((card + "/filler").c_str());
            OldFile(target, Noise(20000, 14), 06666);
            if (::chown(target.c_str(), c.owner, c.owner) != 0 || ::chmod(target.c_str(), 06666) != 0 ||
                !FillCard(card, c.spare)) {
                expect(false, std::string(c.what) + ": cannot set up");
                continue;
            }
            const FileState before = StateOf(target);
            const std::string contents = Noise(200000, 15);
            const OrdinaryUser user;
            ReplacementFile file(target);
            file.write(contents.data(), contents.size());
            expect(!file.commit(), std::string(c.what) + ": the save succeeded");
            expect(file.cause() == "No space left on device", std::string(c.what) + ": the cause " + file.cause());
            expect(file.oldFileAfterFailure() == std::string("it stays as it was"),
                   std::string(c.what) + ": " + file.oldFileAfterFailure());
            const std::string changes = Changes(before, StateOf(target));
            expect(changes.empty(), std::string(c.what) + ": changed " + changes);
        }
    }
}

// Runs the saves on a card of each kind in a process of their own, and
// checks that all went as expected; skips where no such card can be made.
void ExpectOnCards(const std::string& here, std::initializer_list<const char*> kinds, CardSaves saves) {
    for (const std::string kind : kinds) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(std::system("rm -rf card card.img report && mkdir card"), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) OnCard(here, kind, saves);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (WEXITSTATUS(status) == kNoNamespace || WEXITSTATUS(status) == kNoCard) {
            GTEST_SKIP() << ReadText("report");
        }
        ASSERT_EQ(WEXITSTATUS(status), 0) << ReadText("report");
        EXPECT_EQ(ReadText("report"), "");
    }
}

// On a ramfs and on an ext2 card, neither of which reserves room, an
// ordinary user's save in place succeeds where it fits; on a full ext2 card
// it fails as out of room, with the old file exactly as it was.
TEST_F(InPlaceWrite, OnCardsThatReserveNoRoom) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can mount a card and act as another user";
    ASSERT_EQ(::chmod(".", 0755), 0);
    ExpectOnCards(dir_, {"ramfs"}, [](const std::string& card, Problems& problems) {
        SaveOnCard(card, problems, false);
    });
    ExpectOnCards(dir_, {"ext2"}, [](const std::string& card, Problems& problems) {
        SaveOnCard(card, problems, true);
    });
}

// A sparse old file, 20,000 bytes with data only in its first and last KiB,
// saved whole by an ordinary user on an ext2 card (which reserves no room)
// with 12 to 24 KiB free: the holes inside the old length need blocks as
// much as the bytes past its end, and the file system's own block (the
// indirect one) holds none of its data. Each save lands whole, or fails as
// out of room with the file exactly as it was.
void SaveSparseFiles(const std::string& card, Problems& problems) {
    const std::string target = card + "/save.dat";
    const std::string contents = Noise(20000, 21);
    int saved = 0, refused = 0;
    for (off_t free = 12 * 1024; free <= 24 * 1024; free += 1024) {
        const std::string what = std::to_string(free / 1024) + " KiB free";
        ::unlink(target.c_str());
        const int file = ::open(target.c_str(), O_WRONLY | O_CREAT, 0666);
        const std::string first = Noise(1024, 22), last = Noise(1024, 23);
        const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        const bool made = file >= 0 && ::pwrite(file, first.data(), first.size(), 0) == 1024 &&
                          ::pwrite(file, last.data(), last.size(), 20000 - 1024) == 1024 &&
                          ::fchown(file, OrdinaryUser::kNobody, OrdinaryUser::kNobody) == 0 &&
                          ::fchmod(file, 0666) == 0 && ::futimens(file, past) == 0;
        if (file >= 0) ::close(file);
        struct stat status;
        if (!made || ::stat(target.c_str(), &status) != 0 || status.st_blocks * 512 >= 8192 ||
            !LeaveFree(card, free)) {
            problems.expect(false, what + ": cannot set up");
            continue;
        }
        const FileState before = StateOf(target);
        const OrdinaryUser user;
        ReplacementFile save(target);
        save.write(contents.data(), contents.size());
        if (save.commit()) {
            ++saved;
            problems.expect(ReadText(target) == contents, what + ": saved, but other bytes");
            continue;
        }
        ++refused;
        problems.expect(save.cause() == "No space left on device", what + ": the cause " + save.cause());
        problems.expect(save.oldFileAfterFailure() == std::string("it stays as it was"),
                        what + ": " + save.oldFileAfterFailure());
        const std::string changes = Changes(before, StateOf(target));
        problems.expect(changes.empty(), what + ": changed " + changes);
    }
    problems.expect(saved > 0 && refused > 0,
                    "saved " + std::to_string(saved) + " times, refused " + std::to_string(refused) + " times");
}

TEST_F(InPlaceWrite, ASparseFileIsSavedWholeOrKeptAsItWas) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can mount a card and act as another user";
    ASSERT_EQ(::chmod(".", 0755), 0);
    ExpectOnCards(dir_, {"ext2"}, SaveSparseFiles);
}

// An ordinary user saves in place over a file that the user may write, with
// as much room free on an ext2 card as the new bytes need: the file system's
// own blocks for them do not fit, and the write past the old end fails. The
// bytes are cut back; only the file's owner may set back its time and
// permissions, so the line says "it stays as it was" only there, and what
// did not stay elsewhere.
void SaveWhereOnlyTheBytesFit(const std::string& card, Problems& problems) {
    const std::string target = card + "/save.dat";
    const struct {
        const char* what;
        uid_t owner;
        mode_t mode;
        const char* oldFile;
    } kCases[] = {
        {"the user's file", OrdinaryUser::kNobody, 04666, "it stays as it was"},
        {"the superuser's set-user-ID file", 0, 04666, "its bytes stay as they were, its time and permissions do not"},
        {"the superuser's file", 0, 0666, "its bytes stay as they were, its time does not"},
    };
    for (const auto& c : kCases) {
        ::unlink(target.c_str());
        OldFile(target, Noise(20000, 24), c.mode);
        // 300,000 bytes reach past the blocks one indirect block maps: the
        // file system needs two blocks of its own besides the new data.
        const std::string contents = Noise(300000, 25);
        const off_t dataWanted = (300000 + 1023) / 1024 * 1024 - 20000 / 1024 * 1024 - 1024;
        if (::chown(target.c_str(), c.owner, c.owner) != 0 || ::chmod(target.c_str(), c.mode) != 0 ||
            !LeaveFree(card, dataWanted)) {
            problems.expect(false, std::string(c.what) + ": cannot set up");
            continue;
        }
        const FileState before = StateOf(target);
        const OrdinaryUser user;
        ReplacementFile save(target);
        save.write(contents.data(), contents.size());
        problems.expect(!save.commit(), std::string(c.what) + ": the save succeeded");
        problems.expect(save.cause() == "No space left on device", std::string(c.what) + ": the cause " + save.cause());
        problems.expect(save.oldFileAfterFailure() == std::string(c.oldFile),
                        std::string(c.what) + ": " + save.oldFileAfterFailure());
        const FileState after = StateOf(target);
        problems.expect(after.bytes == before.bytes, std::string(c.what) + ": other bytes");
        problems.expect(save.keptOld() == Changes(before, after).empty(),
                        std::string(c.what) + ": kept the old file, yet changed " + Changes(before, after));
    }
}

TEST_F(InPlaceWrite, AFailedSaveSaysWhatOfTheFileDidNotStay) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can mount a card and act as another user";
    ASSERT_EQ(::chmod(".", 0755), 0);
    ExpectOnCards(dir_, {"ext2"}, SaveWhereOnlyTheBytesFit);
}

// What is no regular file is named so by a save in place, whether it was
// under the name from the start or took the file's place before the commit,
// and whatever it is: a FIFO, or a device that cannot be opened. Nothing is
// written to it, nor waited on.
TEST_F(InPlaceWrite, WhatIsNoRegularFileIsNamedSoWheneverItIsFound) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make devices and act as another user";
    ASSERT_EQ(::chmod(".", 0755), 0);
    // A character device of a number kept for local use: no driver has it.
    const dev_t kNoDriver = makedev(60, 7);
    for (const bool fromTheStart : {true, false}) {
        for (const mode_t kind : {S_IFIFO, S_IFCHR}) {
            SCOPED_TRACE(std::string(kind == S_IFIFO ? "a FIFO" : "a device") +
                         (fromTheStart ? " from the start" : " put there before the commit"));
            ASSERT_EQ(std::system("rm -rf folder && mkdir folder"), 0);
            const auto make = [&] {
                ASSERT_EQ(::mknod("folder/save.dat", kind | 0666, kind == S_IFCHR ? kNoDriver : 0), 0);
                ASSERT_EQ(::chmod("folder/save.dat", 0666), 0);
            };
            if (fromTheStart) {
                make();
            } else {
                OldFile("folder/save.dat", "the old copy", 0666);
            }
            const std::string contents = Noise(5000, 26);
            std::optional<ReplacementFile> file;
            {
                const OrdinaryUser user;
                ASSERT_TRUE(user.dropped());
                file.emplace("folder/save.dat");
                file->write(contents.data(), contents.size());
            }
            if (!fromTheStart) {
                ASSERT_EQ(::unlink("folder/save.dat"), 0);
                make();
            }
            bool committed;
            {
                const OrdinaryUser user;
                ::alarm(20);
                committed = file->commit();
                ::alarm(0);
            }
            EXPECT_FALSE(committed);
            EXPECT_EQ(file->cause(), "not a regular file");
            EXPECT_STREQ(file->oldFileAfterFailure(), "it stays as it was");
            struct stat status;
            ASSERT_EQ(::lstat("folder/save.dat", &status), 0);
            EXPECT_EQ(status.st_mode & S_IFMT, kind);
        }
    }
}

// ------------------------------------------------ a limit on file sizes

// In a process of its own, whose files may grow to 1 MiB (as under `ulimit
// -f 1024`), with the signal such a write raises left as the process has
// it: saves of 1.5 MB beside the old file, and in place (held in a file
// without a name) by an ordinary user in the superuser's folder. Each fails
// naming the limit, in one line on standard error; the program goes on.
[[noreturn]] void SaveOverTheLimit(const std::string& dir, bool inPlace) {
    const int errors = ::open((dir + "/errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors < 0 || ::dup2(errors, STDERR_FILENO) < 0) _exit(kSetUpFailed);
    rlimit limit{1024 * 1024, 1024 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kSetUpFailed);
    bool saved;
    {
        std::optional<OrdinaryUser> user;
        if (inPlace) user.emplace();
        const std::string contents = Noise(1500000, 27);
        WholeFileOutput save((dir + "/folder/save.dat").c_str());
        save.write(contents.data(), contents.size());
        saved = save.finish();
    }
    WriteText(dir + "/went_on", saved ? "saved" : "went on");
    _exit(0);
}

TEST_F(InPlaceWrite, ASaveOverTheLimitOnFileSizesIsNamedAndTheProgramGoesOn) {
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "beside");
        if (inPlace && ::geteuid() != 0) GTEST_SKIP() << "only the superuser can act as another user";
        ASSERT_EQ(::chmod(".", 0755), 0);
        ASSERT_EQ(std::system("rm -rf folder errors went_on && mkdir folder"), 0);
        OldFile("folder/save.dat", Noise(3000, 28), 0666);
        const FileState before = StateOf("folder/save.dat");
        const std::set<std::string> names = Entries("folder");
        const std::string here = dir_;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveOverTheLimit(here, inPlace);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        ASSERT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(ReadText("went_on"), "went on");
        EXPECT_EQ(ReadText("errors"),
                  "test_files: " + dir_ + "/folder/save.dat: cannot write it: File too large; it stays as it was\n");
        EXPECT_EQ(Changes(before, StateOf("folder/save.dat")), "");
        EXPECT_EQ(Entries("folder"), names);
    }
}

}  // namespace
