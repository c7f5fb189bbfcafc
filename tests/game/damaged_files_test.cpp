// The game with one of its data files damaged: it tells the player which
// file, on standard error, and ends with the error's code when it cannot go
// on; a name it cannot draw no longer ends it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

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

}  // namespace
