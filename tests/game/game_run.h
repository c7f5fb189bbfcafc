// Runs the game program headless on the simulated hand-held's virtual clock,
// driven by an input script kept beside the tests, in a scratch copy of the
// program's folder; then reads back the frames the script captured and the
// files the game wrote.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/rgb565.h"
#include "graphics/rgba_image.h"
#include "sim/process_temp_folders.h"

namespace game_run {

namespace fs = std::filesystem;

constexpr int Width = 320;
constexpr int Height = 240;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in the folder but for what a run itself writes there (its
// output, its captures and the simulated hand-held's root): a file the game
// left behind shows among them.
inline std::set<std::string> DataFileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const bool runsOwn = name == "out.txt" || name == "errors.txt" || name == "root" ||
                             entry.path().extension() == ".png";
        if (!runsOwn) names.insert(name);
    }
    return names;
}

// A record of the score table: the level, the ten-byte name and the score.
inline std::string Record(int level, const std::string& name, int score) {
    std::string bytes;
    bytes += static_cast<char>(level & 0xFF);
    bytes += static_cast<char>(level >> 8);
    bytes += name;
    bytes += static_cast<char>(score & 0xFF);
    bytes += static_cast<char>(score >> 8);
    return bytes;
}

// A picture as RGB565 pixels with an opacity mask, as the device stores it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
    std::vector<bool> opaque;

    uint16_t at(int x, int y) const { return pixels[y * width + x]; }
    bool solid(int x, int y) const { return opaque[y * width + x]; }
};

inline Picture ReadPicture(const fs::path& path) {
    RgbaImage image;
    Picture picture;
    if (image.readPng(path.c_str(), -1) != 1) {
        ADD_FAILURE() << "cannot read " << path;
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.pixel(x, y);
            picture.pixels.push_back(RgbToRgb565(p[0], p[1], p[2]));
            picture.opaque.push_back(p[3] != 0);
        }
    }
    return picture;
}

class GameRun {
public:
    // A scratch folder holding the program and its data files, from the
    // folder `bin` of a simulated build (by default this build's), and the
    // score table as the build made it: a game played in `bin` may have
    // rewritten the one there.
    explicit GameRun(const fs::path& bin = VO2V_BIN_DIR) {
        const std::string made = MakeTempFolder("game");
        EXPECT_FALSE(made.empty());
        dir_ = made.empty() ? TempFilesRoot() : made;
        for (const char* name : {"vo2v7k", "PFont.bpa", "smalfont.bmp", "7k1.lvl", "7k2.lvl", "7k3.lvl",
                                 "7k4.lvl", "7k5.lvl", "7k6.lvl", "7k7.lvl", "7k8.lvl"}) {
            fs::copy_file(bin / name, dir_ / name);
        }
        fs::copy_file(fs::path(VO2V_AS_BUILT_DIR) / "7k_pa.lvl", dir_ / "7k_pa.lvl");
        fs::copy(bin / "grafica", dir_ / "grafica", fs::copy_options::recursive);
    }
    ~GameRun() {
        if (dir_ != TempFilesRoot()) RemoveFolder(dir_);
    }

    const fs::path& dir() const { return dir_; }

    // Runs the program under tests/game/scripts/<script> (or the script at
    // an absolute path), started through `launch`; the exit status of the
    // run, 124 when it had to be stopped after `limitSeconds` (times
    // VO2V_TIME_SCALE under an emulator).
    int run(const std::string& script, int limitSeconds = 120, const std::string& launch = VO2V_LAUNCH) {
        const fs::path input = fs::path(VO2V_SOURCE_DIR) / "tests/game/scripts" / script;
        const std::string command = "cd '" + dir_.string() +
                                    "' && VO2V_VIDEO=headless VO2V_CLOCK=virtual VO2V_ROOT=root "
                                    "SDL_AUDIODRIVER=dummy VO2V_INPUT='" +
                                    input.string() + "' timeout " + std::to_string(limitSeconds * VO2V_TIME_SCALE) +
                                    " " + launch + "./vo2v7k > out.txt 2> errors.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The standard output of the last run, then its standard error.
    std::string output() const { return ReadFile(dir_ / "out.txt") + errors(); }
    std::string errors() const { return ReadFile(dir_ / "errors.txt"); }
    Picture frame(const std::string& capture) const { return ReadPicture(dir_ / capture); }

private:
    fs::path dir_;
};

inline Picture GamePicture(const std::string& name) {
    return ReadPicture(fs::path(VO2V_BIN_DIR) / "grafica" / name);
}

// The share of the picture's opaque pixels (of the part at (sx, sy) of size
// w x h) that the frame shows at (x, y).
inline double Match(const Picture& frame, const Picture& picture, int x, int y, int sx = 0, int sy = 0,
                    int w = -1, int h = -1) {
    if (w < 0) w = picture.width;
    if (h < 0) h = picture.height;
    int solid = 0, same = 0;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (!picture.solid(sx + i, sy + j)) continue;
            const int fx = x + i, fy = y + j;
            if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) continue;
            ++solid;
            if (frame.at(fx, fy) == picture.at(sx + i, sy + j)) ++same;
        }
    }
    return solid == 0 ? 0.0 : static_cast<double>(same) / solid;
}

// The pixels the game's pixel font sets for a text at (x, y) with u x s
// pixel cells, read from the font file beside the program.
inline std::vector<std::pair<int, int>> TextPixels(const std::string& text, int x, int y, int u, int s) {
    const std::string font = ReadFile(fs::path(VO2V_BIN_DIR) / "PFont.bpa");
    std::vector<std::pair<int, int>> set;
    for (size_t n = 0; n < text.size(); ++n) {
        const int code = static_cast<unsigned char>(text[n]);
        for (int col = 0; col < 6; ++col) {
            for (int row = 0; row < 8; ++row) {
                if (font[(code * 6 + col) * 8 + row] != 1) continue;
                for (int i = 0; i < u; ++i) {
                    for (int j = 0; j < s; ++j) set.push_back({x + int(n) * 6 * u + col * u + i, y + row * s + j});
                }
            }
        }
    }
    return set;
}

// Whether the frame shows the text in the colour (0xBBGGRR): every pixel of
// its glyphs in that colour, and no other pixel of its box in it.
inline bool ShowsText(const Picture& frame, const std::string& text, int x, int y, int u, int s,
                      uint32_t colour) {
    const uint16_t ink = ColourToRgb565(colour);
    const auto set = TextPixels(text, x, y, u, s);
    std::vector<bool> inside(Width * Height, false);
    for (const auto& p : set) {
        if (p.first >= Width || p.second >= Height) continue;
        inside[p.second * Width + p.first] = true;
        if (frame.at(p.first, p.second) != ink) return false;
    }
    for (int j = y; j < y + 8 * s && j < Height; ++j) {
        for (int i = x; i < x + int(text.size()) * 6 * u && i < Width; ++i) {
            if (!inside[j * Width + i] && frame.at(i, j) == ink) return false;
        }
    }
    return true;
}

}  // namespace game_run
