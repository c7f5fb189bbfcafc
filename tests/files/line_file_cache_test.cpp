/*
 * Checks GETDATALINE_S and PUTDATALINE, which read and change numbered lines of a text file
 * through a cache holding one file at a time. The cache writes that file back when another file,
 * or none, is selected. ErrorValue shows 3 for a missing file and 7 for a line number past 255.
 * Lines that are empty or lie past the end read as NO_DATA.
 */
#include "files/line_file_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_state.h"
#include "files/bundle_archive.h"
#include "tests/files/scratch_dir.h"

namespace {

class LineFileCacheTest : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        CreateArchives("");
        // Reset so each test sees only the error codes its own calls set.
        ErrorValue = 0;
    }
    void TearDown() override {
        // Selecting no file writes back the cached one before the scratch folder is removed.
        LineFileCache.select(nullptr);
        ReleaseArchive(SecondaryArchive);
        ReleaseArchive(PrimaryArchive);
        ScratchDir::TearDown();
    }
    static std::string Line(const char* file, double n) { return GETDATALINE_S(file, n).cStr(); }
};

TEST_F(LineFileCacheTest, ReadsNumberedLines) {
    WriteText("data.txt", "first\r\n   \nthird\t\r\n\t\n42.5 apples");
    EXPECT_EQ(Line("data.txt", 0), "first");
    EXPECT_EQ(Line("data.txt", 1), "   ");
    // A trailing tab is cut but a line of only spaces is kept. A line of one tab reads as empty,
    // so NO_DATA, with no error.
    EXPECT_EQ(Line("data.txt", 2), "third");
    EXPECT_EQ(Line("data.txt", 3), "NO_DATA");
    EXPECT_EQ(Line("data.txt", 5), "NO_DATA");
    EXPECT_EQ(ErrorValue, 0.0);
    double value = 0;
    // The numeric form takes the number at the start of the line, 42.5 from "42.5 apples".
    GETDATALINE_S("data.txt", 4, value);
    EXPECT_EQ(value, 42.5);
    EXPECT_EQ(Line("data.txt", 256), "NO_DATA");
    EXPECT_EQ(ErrorValue, 7.0);
    EXPECT_EQ(Line("data.txt", -1), "NO_DATA");
    // The last line without a line end, 64 bytes long, is read whole.
    WriteText("sixty-four", std::string(64, 's'));
    EXPECT_EQ(Line("sixty-four", 0), std::string(64, 's'));
}

TEST_F(LineFileCacheTest, MissingFilesStartEmptyAndAreWrittenBack) {
    EXPECT_EQ(Line("new.txt", 0), "NO_FILE");
    EXPECT_EQ(ErrorValue, 3.0);
    // The failed first read left an empty file in the cache, so the second read finds no line
    // rather than no file.
    EXPECT_EQ(Line("new.txt", 0), "NO_DATA");
    PUTDATALINE("new.txt", 5, "text");
    PUTDATALINE("new.txt", 2, 0.5);
    PUTDATALINE("new.txt", 3, 3.0);
    PUTDATALINE("new.txt", 300, "ignored");
    EXPECT_EQ(ErrorValue, 7.0);
    EXPECT_FALSE(Exists("new.txt"));
    EXPECT_EQ(Line("other.txt", 0), "NO_FILE");
    EXPECT_EQ(ReadText("new.txt"), "\r\n\r\n.5\r\n3\r\n\r\ntext\r\n");
}

// A file with more lines, or longer ones, than the cache holds keeps all of
// them: the changed lines replace what the program read there.
TEST_F(LineFileCacheTest, FilesTooLargeForTheCacheKeepEveryLineAndTheChange) {
    std::string many, expected;
    for (int k = 0; k < 300; ++k) {
        many += std::to_string(k) + (k == 7 ? "\n" : "\r\n");
        expected += k == 0 ? "changed\r\n" : k == 255 ? "last\r\n" : std::to_string(k) + (k == 7 ? "\n" : "\r\n");
    }
    WriteText("many.txt", many);
    EXPECT_EQ(Line("many.txt", 255), "255");
    PUTDATALINE("many.txt", 0, "changed");
    PUTDATALINE("many.txt", 255, "last");
    LineFileCache.select(nullptr);
    EXPECT_EQ(ReadText("many.txt"), expected);

    // A long line reads as pieces of 1,024 bytes and its rest; a piece put
    // over becomes a line of its own, and lines put past the end follow it.
    const std::string w1500(1500, 'w'), w1024(1024, 'w');
    const struct {
        std::string file;
        int line;
        std::string expected;
    } cases[] = {
        {w1500 + "\r\nnext\r\n", 3, w1500 + "\r\nnext\r\nx\r\n"},
        {w1500 + "\r\nnext\r\n", 1, w1024 + "x\r\nnext\r\n"},
        {w1500 + "\r\nnext\r\n", 2, w1500 + "\r\nx\r\n"},
        {w1500, 3, w1500 + "\r\n\r\nx\r\n"},
        {w1500 + "\n", 2, w1500 + "\nx\r\n"},
        {w1024, 1, w1024 + "x\r\n"},
        {w1024, 2, w1024 + "\r\nx\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WriteText("wide.txt", c.file);
        PUTDATALINE("wide.txt", c.line, "x");
        LineFileCache.select(nullptr);
        EXPECT_EQ(ReadText("wide.txt"), c.expected);
        EXPECT_EQ(Line("wide.txt", c.line), "x");
        LineFileCache.select(nullptr);
    }

    // A line of 1,023 characters still fits, and so does a text put there.
    const std::string full(1023, 'f');
    WriteText("full.txt", full + "\r\nsecond\r\n");
    EXPECT_EQ(Line("full.txt", 1), "second");
    PUTDATALINE("full.txt", 2, std::string(2000, 'g').c_str());
    LineFileCache.select(nullptr);
    EXPECT_EQ(ReadText("full.txt"), full + "\r\nsecond\r\n" + std::string(1023, 'g') + "\r\n");
}

TEST_F(LineFileCacheTest, ArchiveEntriesAreWrittenBackUnderTheirOwnName) {
    WriteText("levels.dat", "from the archive\r\n");
    const std::string pack =
        std::string(VO2V_LAUNCH VO2V_BIN_DIR) + "/bnxpack pack.bnx levels.dat && rm levels.dat";
    // The loose file is removed after packing, so the line is read from the archive and written
    // back as a new file in the working folder.
    ASSERT_EQ(system(pack.c_str()), 0);
    PrimaryArchive->reset("pack.bnx");
    EXPECT_EQ(Line("levels.dat", 0), "from the archive");
    PUTDATALINE("levels.dat", 1, "added");
    LineFileCache.select(nullptr);
    EXPECT_EQ(ReadText("levels.dat"), "from the archive\r\nadded\r\n");
}

}  // namespace
