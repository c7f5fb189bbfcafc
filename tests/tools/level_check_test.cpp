// The level validator passes the shipped levels and fails broken ones, each
// for its own reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

struct RunResult {
  int exitCode;
  std::string output;
};

RunResult checkLevel(int level, const std::string& file) {
  const std::string cmd = std::string(VO2V_LAUNCH VO2V_BIN_DIR) + "/check_levels " + std::to_string(level) + " " + file + " " +
                          VO2V_BIN_DIR + "/grafica 2>&1";
  RunResult r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::vector<std::string> levelSource(int level) {
  std::ifstream in(std::string(VO2V_SOURCE_DIR) + "/tools/levels/7k" + std::to_string(level) + ".txt");
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') rows.push_back(line);
  return rows;
}

std::string writeLevel(const TempDir& dir, const std::vector<std::string>& rows, const std::string& name) {
  // As in the level sources, plus '!' for byte 6, which no tile kind has.
  const std::string legend = "BSGfHD!";
  std::string bytes;
  for (const std::string& row : rows)
    for (char c : row) bytes += c == '.' ? char(255) : char(legend.find(c));
  const std::string path = dir / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

class ShippedLevel : public testing::TestWithParam<int> {};

TEST_P(ShippedLevel, CanBeWon) {
  const int level = GetParam();
  const RunResult r = checkLevel(level, std::string(VO2V_BIN_DIR) + "/7k" + std::to_string(level) + ".lvl");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("can be won"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(AllEight, ShippedLevel, testing::Range(1, 9));

struct Edit {
  int column, row;
  char cell;
};
struct BrokenLevel {
  const char* name;
  std::vector<Edit> edits;  // applied to level 1's map
  const char* expected;
};

// By its name: GoogleTest would otherwise print the struct's bytes, pointers
// among them, into the test's listed name, which then changes from build to build.
void PrintTo(const BrokenLevel& level, std::ostream* out) { *out << level.name; }

class BrokenLevelTest : public testing::TestWithParam<BrokenLevel> {};

TEST_P(BrokenLevelTest, FailsForItsReason) {
  const BrokenLevel& b = GetParam();
  std::vector<std::string> rows = levelSource(1);
  ASSERT_EQ(rows.size(), 10u);
  for (const Edit& e : b.edits) rows[size_t(e.row)][size_t(e.column)] = e.cell;
  const TempDir dir("level_check");
  const RunResult r = checkLevel(1, writeLevel(dir, rows, std::string(b.name) + ".lvl"));
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find(b.expected), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenLevelTest,
    testing::Values(
        // The long ladder walled off at the top: the top-left apple is out of reach.
        BrokenLevel{"unreachable_apple", {{4, 0, 'B'}, {4, 1, 'B'}, {4, 2, 'B'}}, "apple 0 cannot be reached"},
        // A hole in a floor over a shaft two rows deep and one cell wide.
        BrokenLevel{"trap", {{6, 6, '.'}, {5, 7, 'B'}, {5, 8, 'B'}, {7, 7, 'B'}, {7, 8, 'B'}}, "can be trapped at"},
        // A ceiling over the worm's row and a wall at its far end: the apple
        // where it turns can never be reached.
        BrokenLevel{"impassable_worm", {{5, 1, 'B'}, {6, 1, 'B'}, {7, 1, 'B'}, {8, 1, 'B'}, {8, 2, 'B'}},
                    "worm 1 cannot be passed to reach apple 2"},
        // The open worm row reaches the map's edge: the worm walks off it.
        BrokenLevel{"worm_off_map", {{0, 8, '.'}, {1, 8, '.'}, {2, 8, '.'}, {3, 8, '.'}}, "worm 0 walks off the map"},
        // Byte 6 names no tile kind.
        BrokenLevel{"bad_byte", {{5, 5, '!'}}, "names no tile kind"}),
    [](const testing::TestParamInfo<BrokenLevel>& info) { return std::string(info.param.name); });

TEST(LevelCheck, RefusesAShortFile) {
  const TempDir dir("level_check");
  const std::string path = dir / "short.lvl";
  std::ofstream(path, std::ios::binary) << std::string(129, char(255));
  const RunResult r = checkLevel(1, path);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("shorter than 130 bytes"), std::string::npos) << r.output;
}

}  // namespace
