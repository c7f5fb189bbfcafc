// The game with one of its data files damaged: it tells the player which
// file, on standard error, and ends with the error's code when it cannot go
// on; a name it cannot draw no longer ends it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/game_run.h"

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
        {"grafica/7k_tiles.png", Damage::Folder, 0, "vo2v7k: grafica/7k_tiles.png: libpng error: Read Error\n"},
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

enum class Card { Locked, Full };

constexpr int kNoNamespace = 77;
constexpr int kSetUpFailed = 78;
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

// In a process of its own: the game's folder moved onto a card of its own, a
// small tmpfs in a private mount namespace that holds a copy of the folder,
// then locked (read-only) or filled up; what the run writes beside the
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
    if (::mount("none", dir.c_str(), "tmpfs", 0, size.c_str()) != 0) SetUpFailed(log, "mount the card");
    fs::copy(real, dir, fs::copy_options::recursive);
    for (const std::string& name : RunOutputs(script)) {
        std::ofstream(real / name).close();
        std::ofstream(dir / name).close();
        if (::mount((real / name).c_str(), (dir / name).c_str(), nullptr, MS_BIND, nullptr) != 0)
            SetUpFailed(log, "bind " + name);
    }
    if (card == Card::Locked) {
        if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            SetUpFailed(log, "lock the card");
    } else {
        std::ofstream filler(dir / "filler", std::ios::binary);
        const std::string block(1 << 16, '\0');
        while (filler.write(block.data(), block.size())) {
        }
    }
    WriteNames(dir, real / "card_before.txt");
    const int status = game.run(script, 60);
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
