// The game with one of its data files damaged: it tells the player which
// file, on standard error, and ends with the error's code when it cannot go
// on; a name it cannot draw no longer ends it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/game_run.h"
#include "tests/support/card_process_status.h"

namespace {

namespace fs = game_run::fs;
using game_run::GamePicture;
using game_run::GameRun;
using game_run::Match;
using game_run::ShowsText;
using testing::HasSubstr;

enum class Damage { Empty, Half, Random, Folder };

const char* NameOf(Damage damage) {
    switch (damage) {
        case Damage::Empty: return "empty";
        case Damage::Half: return "half";
        case Damage::Random: return "random";
        case Damage::Folder: return "folder";
    }
    return "";
}

// Replaces the file by its damaged form: no bytes, its first half, as many
// random bytes (the same on every run), or a folder of that name.
void DamageFile(const fs::path& path, const std::string& original, Damage damage) {
    fs::remove(path);
    if (damage == Damage::Folder) {
        fs::create_directory(path);
        return;
    }
    std::string bytes;
    if (damage == Damage::Half) bytes = original.substr(0, original.size() / 2);
    if (damage == Damage::Random) {
        std::mt19937 random(27);
        for (size_t n = 0; n < original.size(); ++n) bytes += static_cast<char>(random() & 0xFF);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

void RestoreFile(const fs::path& path, const std::string& original) {
    fs::remove_all(path);
    std::ofstream(path, std::ios::binary) << original;
}

const std::string kFileError = "vo2v7k: runtime error 3 (file read, write or open failed) while reading ";

// One game folder for every case: each file is damaged in turn, the game
// started into level 1 from the menu, and the file put back.
TEST(DamagedFiles, ThePlayerIsToldWhichFile) {
    GameRun game;
    const struct {
        const char* file;
        Damage damage;
        int status;  // the error's code when the game ends on it, else 0
        std::string line;
    } cases[] = {
        {"7k1.lvl", Damage::Empty, 3, kFileError + "7k1.lvl: the file ends after 0 bytes\n"},
        {"7k1.lvl", Damage::Half, 3, kFileError + "7k1.lvl: the file ends after 65 bytes\n"},
        {"7k1.lvl", Damage::Random, 9,
         "vo2v7k: runtime error 9 (array index out of range or array not dimensioned) while reading 7k1.lvl: byte "},
        {"7k1.lvl", Damage::Folder, 3, kFileError + "7k1.lvl: Is a directory\n"},
        {"PFont.bpa", Damage::Empty, 3, kFileError + "PFont.bpa: the file ends after 0 bytes\n"},
        {"PFont.bpa", Damage::Half, 3, kFileError + "PFont.bpa: the file ends after 3072 bytes\n"},
        {"PFont.bpa", Damage::Random, 0, "vo2v7k: PFont.bpa: "},
        {"PFont.bpa", Damage::Folder, 3, kFileError + "PFont.bpa: Is a directory\n"},
        {"7k_pa.lvl", Damage::Empty, 3, kFileError + "7k_pa.lvl: the file ends after 0 bytes\n"},
        {"7k_pa.lvl", Damage::Half, 3, kFileError + "7k_pa.lvl: the file ends after 21 bytes\n"},
        {"7k_pa.lvl", Damage::Random, 0, "vo2v7k: 7k_pa.lvl: "},
        {"7k_pa.lvl", Damage::Folder, 3, kFileError + "7k_pa.lvl: Is a directory\n"},
        {"grafica/7k_tiles.png", Damage::Empty, 0, "vo2v7k: grafica/7k_tiles.png: libpng error: Read Error\n"},
        {"grafica/7k_tiles.png", Damage::Half, 0, "vo2v7k: grafica/7k_tiles.png: libpng error: Read Error\n"},
        {"grafica/7k_tiles.png", Damage::Random, 0, "vo2v7k: grafica/7k_tiles.png: libpng error: Not a PNG file\n"},
        {"grafica/7k_tiles.png", Damage::Folder, 0, "vo2v7k: grafica/7k_tiles.png: Is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + NameOf(c.damage));
        const fs::path path = game.dir() / c.file;
        const std::string original = game_run::ReadFile(path);
        ASSERT_FALSE(original.empty());
        DamageFile(path, original, c.damage);
        const int status = game.run("damaged_file.input", 30);
        RestoreFile(path, original);

        EXPECT_EQ(status, c.status) << game.output();
        EXPECT_THAT(game.errors(), HasSubstr(c.line));
        // The ending runs as always: the shut-down, the hand-over attempts.
        EXPECT_THAT(game.output(), HasSubstr("shutdown\n"));
        EXPECT_THAT(game.output(), HasSubstr("\nexit\n"));
    }
}

// A name byte past the pixel font's glyphs in the score table, as a damaged
// or hand-edited file holds it: HIGH SCORES shows the table with a blank
// cell in its place, and the game goes on.
TEST(DamagedFiles, NameTheFontCannotDrawShowsBlank) {
    GameRun game;
    const fs::path table = game.dir() / "7k_pa.lvl";
    std::string bytes = game_run::ReadFile(table);
    ASSERT_EQ(bytes.substr(2, 10), "Tavik.....");
    bytes[2] = static_cast<char>(0xE9);
    std::ofstream(table, std::ios::binary) << bytes;

    // The run ends through the menu's quit entry.
    ASSERT_EQ(game.run("undrawable_name.input", 30), 0) << game.output();
    const auto scores = game.frame("scores.png");
    EXPECT_TRUE(ShowsText(scores, "1  avik..... - 00350", 30, 110, 2, 2, 0x0000FF));
    EXPECT_TRUE(ShowsText(scores, "2 Oryn...... - 00315", 30, 150, 2, 2, 0x0000FF));
    EXPECT_TRUE(ShowsText(scores, "3 Brema..... - 00290", 30, 190, 2, 2, 0x0000FF));
    EXPECT_GT(Match(game.frame("menu.png"), GamePicture("7k_menuscr.png"), 0, 0), 0.8);
    EXPECT_THAT(game.errors(), HasSubstr("vo2v7k: 7k_pa.lvl: the name of entry 1 holds character 233"));
    EXPECT_EQ(game_run::ReadFile(table), bytes);
}

// ------------------------------------------------ a card that cannot be written

using game_run::Record;

// A card locked by its switch, a full one, or one whose file system reserves
// no room for a file (a ramfs), its folder the superuser's and the table
// everyone's, on which the game plays as an ordinary user.
enum class Card { Locked, Full, NoRoomReserved };

constexpr int kLauncherOutOfReach = 79;
constexpr uintmax_t kCardSpare = 1 << 20;

[[noreturn]] void SetUpFailed(const fs::path& log, const std::string& what) {
    std::ofstream(log) << what << ": " << std::strerror(errno) << "\n";
    _exit(kSetUpFailed);
}

uintmax_t BytesIn(const fs::path& folder) {
    uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    return total;
}

void WriteNames(const fs::path& folder, const fs::path& list) {
    std::ofstream out(list);
    for (const std::string& name : game_run::DataFileNames(folder)) out << name << "\n";
}

// The files a run writes beside the program: its output and errors, and the
// script's captures.
std::vector<std::string> RunOutputs(const std::string& script) {
    std::vector<std::string> names = {"out.txt", "errors.txt"};
    std::ifstream in(fs::path(VO2V_SOURCE_DIR) / "tests/game/scripts" / script);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string time, command, name;
        if (words >> time >> command >> name && command == "capture") names.push_back(name);
    }
    return names;
}

constexpr uid_t kOrdinaryUser = 65534;

// The files and folders the launcher names (an emulator and its libraries in
// a cross build), which lie in the build tree.
std::vector<std::string> LauncherPaths() {
    std::vector<std::string> paths;
    std::istringstream words(VO2V_LAUNCH);
    for (std::string word; words >> word;) {
        if (word.front() == '/') paths.push_back(word);
    }
    return paths;
}

// Runs the game as an ordinary user, in a process of its own; the run's
// status, or kLauncherOutOfReach when the launcher lies where only the build
// tree's owner may go.
int RunAsOrdinaryUser(GameRun& game, const std::string& script) {
    const pid_t player = ::fork();
    if (player < 0) return -1;
    if (player == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0) {
            _exit(kSetUpFailed);
        }
        for (const std::string& path : LauncherPaths()) {
            if (::access(path.c_str(), X_OK) != 0) _exit(kLauncherOutOfReach);
        }
        _exit(game.run(script, 60));
    }
    int status = 0;
    if (::waitpid(player, &status, 0) != player || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// In a process of its own: the game's folder moved onto a card of its own, a
// small tmpfs (or a ramfs) in a private mount namespace that holds a copy of
// the folder, then locked (read-only) or filled up (or left to an ordinary
// user); what the run writes beside the
// program still lands in the real folder. The card's table and its names
// before and after the run are left there as card_table, card_before.txt and
// card_after.txt. Exits with the run's status.
[[noreturn]] void RunFromCard(GameRun& game, Card card, const std::string& script) {
    const fs::path dir = game.dir();
    const fs::path log = dir / "card.log";
    if (::unshare(CLONE_NEWNS) != 0) {
        std::ofstream(log) << "no private mount namespace: " << std::strerror(errno) << "\n";
        _exit(kNoNamespace);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) SetUpFailed(log, "private /");
    // The real folder stays reachable through a descriptor once the card
    // covers its path.
    const int descriptor = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) SetUpFailed(log, "open the folder");
    const fs::path real = "/proc/self/fd/" + std::to_string(descriptor);
    const std::string size = "size=" + std::to_string((BytesIn(dir) + kCardSpare) / 1024) + "k";
    const bool ramfs = card == Card::NoRoomReserved;
    if (::mount("none", dir.c_str(), ramfs ? "ramfs" : "tmpfs", 0, ramfs ? "mode=0755" : size.c_str()) != 0)
        SetUpFailed(log, "mount the card");
    fs::copy(real, dir, fs::copy_options::recursive);
    // The folder the run's VO2V_ROOT names is there before the card is
    // locked: a root that cannot be made would end the run at once.
    fs::create_directory(dir / "root");
    // The ordinary user reads the script from the card: the source tree may
    // lie in a folder only its owner may enter.
    const fs::path onCard = dir / "run.input";
    fs::copy_file(fs::path(VO2V_SOURCE_DIR) / "tests/game/scripts" / script, onCard);
    for (const std::string& name : RunOutputs(script)) {
        std::ofstream(real / name).close();
        std::ofstream(dir / name).close();
        if (::mount((real / name).c_str(), (dir / name).c_str(), nullptr, MS_BIND, nullptr) != 0)
            SetUpFailed(log, "bind " + name);
    }
    if (card == Card::Locked) {
        if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            SetUpFailed(log, "lock the card");
    } else if (card == Card::NoRoomReserved) {
        // The ordinary user may write the table, the run's outputs and the
        // device root, and make nothing else in the folder.
        if (::chmod((dir / "7k_pa.lvl").c_str(), 0666) != 0) SetUpFailed(log, "open the table");
        for (const std::string& name : RunOutputs(script)) {
            if (::chmod((real / name).c_str(), 0666) != 0) SetUpFailed(log, "open " + name);
        }
        if (::chown((dir / "root").c_str(), kOrdinaryUser, kOrdinaryUser) != 0) SetUpFailed(log, "give the root");
    } else {
        std::ofstream filler(dir / "filler", std::ios::binary);
        const std::string block(1 << 16, '\0');
        while (filler.write(block.data(), block.size())) {
        }
    }
    WriteNames(dir, real / "card_before.txt");
    const int status =
        card == Card::NoRoomReserved ? RunAsOrdinaryUser(game, onCard.string()) : game.run(script, 60);
    fs::copy_file(dir / "7k_pa.lvl", real / "card_table");
    WriteNames(dir, real / "card_after.txt");
    _exit(status);
}

// A table whose last entry one apple's 5 points beat.
const std::string kTableAnAppleEnters =
    Record(1, "Tavik.....", 350) + Record(1, "Oryn......", 315) + Record(1, "Brema.....", 3);

// A card locked by its switch, or full: a game that won no place goes on to
// the game-over screen and the menu with one warning; a place won that
// cannot be saved ends the game with the cause. The table stays as it was,
// and nothing is left on the card.
TEST(DamagedFiles, ACardThatCannotBeWritten) {
    const std::string ending =
        "vo2v7k: runtime error 3 (file read, write or open failed) while writing 7k_pa.lvl: ";
    const struct {
        Card card;
        const char* name;
        bool placeWon;
        int status;
        std::string line;
    } cases[] = {
        {Card::Locked, "locked", false, 0,
         "vo2v7k: 7k_pa.lvl: cannot write the table back: Read-only file system; it stays as it was\n"},
        {Card::Full, "full", false, 0,
         "vo2v7k: 7k_pa.lvl: cannot write the table back: No space left on device; it stays as it was\n"},
        {Card::Locked, "locked", true, 3, ending + "Read-only file system\n"},
        {Card::Full, "full", true, 3, ending + "No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.placeWon ? ", a place won" : ", no place won"));
        GameRun game;
        if (c.placeWon) std::ofstream(game.dir() / "7k_pa.lvl", std::ios::binary) << kTableAnAppleEnters;
        const std::string table = game_run::ReadFile(game.dir() / "7k_pa.lvl");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) RunFromCard(game, c.card, "apple_then_quit.input");
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << game_run::ReadFile(game.dir() / "card.log");
        ASSERT_NE(WEXITSTATUS(status), kSetUpFailed) << game_run::ReadFile(game.dir() / "card.log");

        EXPECT_EQ(WEXITSTATUS(status), c.status) << game.output();
        EXPECT_THAT(game.errors(), HasSubstr(c.line));
        EXPECT_EQ(game_run::ReadFile(game.dir() / "card_table"), table);
        EXPECT_EQ(game_run::ReadFile(game.dir() / "card_after.txt"),
                  game_run::ReadFile(game.dir() / "card_before.txt"));
        if (!c.placeWon) {
            EXPECT_EQ(Match(game.frame("apple_game_over.png"), GamePicture("7k_gameover.png"), 0, 33), 1.0);
            EXPECT_GT(Match(game.frame("apple_menu.png"), GamePicture("7k_menuscr.png"), 0, 0), 0.8);
        }
    }
}

// A card whose file system reserves no room for a file (a ramfs), in a
// folder that takes no new file: the place won is saved in the table itself.
TEST(DamagedFiles, APlaceWonIsSavedInPlaceOnACardThatReservesNoRoom) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can mount a card and act as another user";
    GameRun game;
    std::ofstream(game.dir() / "7k_pa.lvl", std::ios::binary) << kTableAnAppleEnters;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) RunFromCard(game, Card::NoRoomReserved, "apple_then_quit.input");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << game_run::ReadFile(game.dir() / "card.log");
    if (WEXITSTATUS(status) == kLauncherOutOfReach) {
        GTEST_SKIP() << "an ordinary user cannot reach every one of " << testing::PrintToString(LauncherPaths())
                     << ": the build tree lies in a folder only its owner may enter";
    }
    ASSERT_NE(WEXITSTATUS(status), kSetUpFailed) << game_run::ReadFile(game.dir() / "card.log");

    EXPECT_EQ(WEXITSTATUS(status), 0) << game.output();
    EXPECT_THAT(game.errors(), testing::Not(HasSubstr("runtime error")));
    EXPECT_EQ(game_run::ReadFile(game.dir() / "card_table"),
              Record(1, "Tavik.....", 350) + Record(1, "Oryn......", 315) + Record(0, "..........", 5));
    EXPECT_EQ(game_run::ReadFile(game.dir() / "card_after.txt"),
              game_run::ReadFile(game.dir() / "card_before.txt"));
}

// The bytes of a PNG file up to its pixel data: the signature, the header
// chunk and the head of the pixel data's chunk.
constexpr size_t kPngHead = 8 + 25 + 8;

// A PNG file whose header gives other sizes, with the header's checksum
// mended so that only the sizes are wrong.
std::string WithPngSize(std::string png, uint32_t width, uint32_t height) {
    auto put32 = [&png](size_t at, uint32_t value) {
        for (int k = 0; k < 4; ++k) png[at + k] = static_cast<char>(value >> (24 - 8 * k));
    };
    put32(16, width);
    put32(20, height);
    put32(29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
    return png;
}

// A picture that no reader takes is named with the reader that applies and
// why, on one line of standard error, and the game goes on without it.
TEST(DamagedFiles, APictureNoReaderTakesIsNamed) {
    GameRun game;
    const auto damaged = [](Damage damage) {
        return [damage](const fs::path& path, const std::string& original) { DamageFile(path, original, damage); };
    };
    const auto written = [](std::function<std::string(const std::string&)> change) {
        return [change](const fs::path& path, const std::string& original) {
            std::ofstream(path, std::ios::binary) << change(original);
        };
    };
    const struct {
        const char* file;
        const char* label;
        std::function<void(const fs::path&, const std::string&)> damage;
        std::string line;
    } cases[] = {
        {"grafica/7k_tiles.png", "60000 x 60000 pixels",
         written([](const std::string& png) { return WithPngSize(png, 60000, 60000); }),
         "vo2v7k: grafica/7k_tiles.png: PNG reader: the header gives 60000 x 60000 pixels, more than the " +
             std::to_string(fs::file_size(game.dir() / "grafica/7k_tiles.png") - kPngHead) +
             " bytes after it can hold\n"},
        // 200 bytes of the pixel data's 5950.
        {"grafica/7k_initscr.png", "cut in its pixel data",
         written([](const std::string& png) { return png.substr(0, kPngHead + 200); }),
         "vo2v7k: grafica/7k_initscr.png: PNG reader: the header gives 320 x 240 pixels, more than the 200 bytes "
         "after it can hold\n"},
        {"smalfont.bmp", "random", damaged(Damage::Random), "vo2v7k: smalfont.bmp: BMP reader: not a BMP file\n"},
        {"smalfont.bmp", "empty", damaged(Damage::Empty), "vo2v7k: smalfont.bmp: BMP reader: not a BMP file\n"},
        {"smalfont.bmp", "half", damaged(Damage::Half),
         "vo2v7k: smalfont.bmp: BMP reader: the header gives 128 x 80 pixels, more than the "},
        {"smalfont.bmp", "folder", damaged(Damage::Folder), "vo2v7k: smalfont.bmp: Is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + c.label);
        const fs::path path = game.dir() / c.file;
        const std::string original = game_run::ReadFile(path);
        ASSERT_FALSE(original.empty());
        c.damage(path, original);
        const int status = game.run("damaged_file.input", 30);
        RestoreFile(path, original);

        EXPECT_EQ(status, 0) << game.output();
        EXPECT_THAT(game.errors(), HasSubstr(c.line));
        EXPECT_THAT(game.errors(), testing::Not(HasSubstr("libpng"))) << "a reader that does not apply";
        EXPECT_THAT(game.output(), HasSubstr("shutdown\n"));
    }
}

// With no pictures beside the program they come from its resource archive;
// when that cannot be read, or its files cannot be unpacked onto the card,
// standard error says so once, with the cause, and names every picture not
// loaded. The game goes on without them.
TEST(DamagedFiles, TheArchiveThePicturesCannotComeFromIsNamed) {
    GameRun game;
    fs::remove_all(game.dir() / "grafica");
    const fs::path archive = game.dir() / "VO2V_7KR.bnx";
    const std::string original = game_run::ReadFile(fs::path(VO2V_BIN_DIR) / "VO2V_7KR.bnx");
    ASSERT_FALSE(original.empty());
    const fs::path card = game.dir() / "root/mnt/sd";
    const std::string unreadable = "vo2v7k: VO2V_7KR.bnx: the resource archive cannot be read: ";
    const struct {
        const char* label;
        std::function<void()> damage;
        std::string archiveLine;  // empty: nothing names the archive
        std::string pictureLine;
    } cases[] = {
        {"whole", [] {}, "", ""},
        {"half", [&] { DamageFile(archive, original, Damage::Half); },
         unreadable + "it does not end in an archive's signature\n", "cannot be read\n"},
        {"empty", [&] { DamageFile(archive, original, Damage::Empty); },
         unreadable + "the file ends after 0 bytes\n", "cannot be read\n"},
        {"random", [&] { DamageFile(archive, original, Damage::Random); },
         unreadable + "it does not end in an archive's signature\n", "cannot be read\n"},
        {"folder", [&] { DamageFile(archive, original, Damage::Folder); }, unreadable + "Is a directory\n",
         "cannot be read\n"},
        // A file in place of the card's folder: nothing can be written there,
        // whoever runs the game.
        {"card not writable",
         [&] {
             fs::create_directories(card.parent_path());
             std::ofstream(card) << "";
         },
         "vo2v7k: VO2V_7KR.bnx: the resource archive cannot be unpacked: " + (card / "bnx").string(),
         "cannot be unpacked\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RestoreFile(archive, original);
        fs::remove_all(game.dir() / "root");
        c.damage();
        const int status = game.run("damaged_file.input", 30);

        EXPECT_EQ(status, 0) << game.output();
        EXPECT_THAT(game.output(), HasSubstr("shutdown\n"));
        const std::string errors = game.errors();
        if (c.archiveLine.empty()) {
            EXPECT_THAT(errors, testing::Not(HasSubstr("VO2V_7KR.bnx")));
            continue;
        }
        EXPECT_THAT(errors, HasSubstr(c.archiveLine));
        EXPECT_EQ(errors.find("vo2v7k: VO2V_7KR.bnx:"), errors.rfind("vo2v7k: VO2V_7KR.bnx:")) << "said once";
        for (const char* picture : {"grafica/7k_tiles.png", "grafica/fa_giallo.png", "grafica/7k_initscr.png"}) {
            EXPECT_THAT(errors, HasSubstr(std::string("vo2v7k: ") + picture +
                                          ": not on disk, and the resource archive VO2V_7KR.bnx " + c.pictureLine));
        }
    }
}

// Two games saving in one folder at once: while another game's new table
// waits beside the old one for its rename, under the one name all games
// once saved through, this game saves its own. Neither touches the other's
// new file: this game's score is saved, and the other's rename still finds
// its table whole.
TEST(DamagedFiles, AnotherGameSavingAtTheSameTime) {
    GameRun game;
    std::ofstream(game.dir() / "7k_pa.lvl", std::ios::binary) << kTableAnAppleEnters;
    const std::string others =
        Record(3, "Other.....", 400) + Record(1, "Tavik.....", 350) + Record(1, "Oryn......", 315);
    std::ofstream(game.dir() / "7k_pa.lvl.new", std::ios::binary) << others;
    const auto files = game_run::DataFileNames(game.dir());

    ASSERT_EQ(game.run("apple_then_quit.input"), 0) << game.output();
    EXPECT_EQ(game_run::ReadFile(game.dir() / "7k_pa.lvl"),
              Record(1, "Tavik.....", 350) + Record(1, "Oryn......", 315) + Record(0, "..........", 5));
    EXPECT_EQ(game_run::ReadFile(game.dir() / "7k_pa.lvl.new"), others);
    EXPECT_EQ(game_run::DataFileNames(game.dir()), files);
}

// Levels of the right length without walls at the map's edges: every cell
// empty, where the worms walk to the edges of their rows; and a floor that
// runs to the right edge, reached by a ladder, where the hero jumps past it.
// The map's edge stops both as a wall does.
TEST(DamagedFiles, LevelsWithoutWallsAtTheEdges) {
    constexpr int kColumns = 13;
    std::string ledge(130, '\xFF');
    // A ladder up from the hero's start, a floor from it to the right edge,
    // and walls that end the worms' rows.
    for (int row = 4; row < 10; ++row) ledge[kColumns * row + 1] = 4;
    for (int column = 2; column < kColumns; ++column) ledge[kColumns * 5 + column] = 0;
    for (const int cell : {kColumns * 2, kColumns * 2 + 12, kColumns * 8 + 12}) ledge[cell] = 0;
    const struct {
        const char* name;
        std::string level;
        const char* script;
    } cases[] = {
        {"every cell empty", std::string(130, '\xFF'), "open_level.input"},
        {"a floor to the right edge", ledge, "edge_jump.input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun game;
        std::ofstream(game.dir() / "7k1.lvl", std::ios::binary) << c.level;
        EXPECT_EQ(game.run(c.script, 60), 0) << game.output();
        EXPECT_THAT(game.errors(), testing::Not(HasSubstr("runtime error")));
        EXPECT_THAT(game.output(), HasSubstr("\nexit\n"));
    }
}

}  // namespace
