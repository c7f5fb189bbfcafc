/*
 * Tests fopen_case. When the exact name fails to open, it retries with an entry whose last path
 * component matches ignoring case, printing each step to standard output. MatchCase names that
 * same entry without printing anything. FopenCaseTest::Open captures what fopen_case prints into
 * out_, so each test can check the exact messages. Directory components must match exactly. In
 * write modes an existing file differing only in case is reused; otherwise the path is passed to a
 * plain fopen.
 */
#include "files/fopen_case.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/files/scratch_dir.h"

namespace {

class FopenCaseTest : public ScratchDir {
protected:
    // Opens `name` with `mode`; returns what the file holds ("" when it did not
    // open, "<opened>" for a write mode) and keeps the printed lines in out_.
    std::string Open(const char* name, const char* mode) {
        testing::internal::CaptureStdout();
        FILE* file = fopen_case(name, mode);
        // Flushing before the capture ends puts lines still buffered by fopen_case into out_;
        // without it they could be missing.
        fflush(stdout);
        out_ = testing::internal::GetCapturedStdout();
        if (!file) return "";
        std::string text;
        // Read modes return the contents; a write-mode file starts empty, so only its opening is
        // recorded.
        if (mode[0] == 'r')
            for (int c; (c = fgetc(file)) != EOF;) text += char(c);
        else
            text = "<opened>";
        fclose(file);
        return text;
    }
    std::string out_;
};

TEST_F(FopenCaseTest, ExactNamesOpenSilently) {
    WriteText("level.txt", "exact");
    EXPECT_EQ(Open("level.txt", "rb"), "exact");
    EXPECT_EQ(out_, "");
}

TEST_F(FopenCaseTest, FileNamePartMatchesIgnoringCase) {
    ASSERT_EQ(mkdir("grafica", 0755), 0);
    WriteText("grafica/7K_Tiles.PNG", "tiles");
    EXPECT_EQ(Open("grafica/7k_tiles.png", "rb"), "tiles");
    // Three lines: the failed exact open, a note about the relative path, and the entry that was
    // matched.
    EXPECT_EQ(out_,
              "fopen(\"grafica/7k_tiles.png\", \"rb\") failed. Mode is rb\n"
              "internal error: relative pathname and non-matching case sensitivity\n"
              "can open(\"grafica/7K_Tiles.PNG\", \"rb\") luckily\n");

    // Leading dots in the directory part stay in the opened path.
    EXPECT_EQ(Open("./grafica/7K_TILES.png", "rb"), "tiles");
    // The leading "./" is kept, and only the final component's case is replaced.
    EXPECT_NE(out_.find("can open(\"./grafica/7K_Tiles.PNG\", \"rb\") luckily\n"),
              std::string::npos);

    // Without a directory part the entry's own name is opened.
    WriteText("Score.LVL", "s");
    EXPECT_EQ(Open("score.lvl", "rb"), "s");
    EXPECT_NE(out_.find("can open(\"Score.LVL\", \"rb\") luckily\n"), std::string::npos);
    // Without a directory part, the note about relative paths is not printed.
    EXPECT_EQ(out_.find("internal error"), std::string::npos);
}

TEST_F(FopenCaseTest, DirectoryNamesMustMatchExactly) {
    ASSERT_EQ(mkdir("GRAFICA", 0755), 0);
    WriteText("GRAFICA/7k_tiles.png", "tiles");
    // "grafica" does not match "GRAFICA", so nothing opens, even though the file name itself would
    // match.
    EXPECT_EQ(Open("grafica/7k_tiles.png", "rb"), "");
    EXPECT_NE(out_.find("cannot read directory grafica - watch case sensitivity for directory "
                        "names!\nfopen_case - bailing out\n"),
              std::string::npos);
}

TEST_F(FopenCaseTest, WriteModesCreateOrReuseTheCaseTwin) {
    EXPECT_EQ(Open("new.txt", "wb"), "<opened>");
    // No entry matches, so the search bails out and a plain fopen creates the file.
    EXPECT_NE(out_.find("fopen_case - bailing out\nok, write mode - simply fopen now (1)\n"),
              std::string::npos);
    EXPECT_TRUE(Exists("new.txt"));

    WriteText("Old.TXT", "old contents");
    // Writing "old.txt" truncates the existing "Old.TXT" instead of making a second file.
    EXPECT_EQ(Open("old.txt", "wb"), "<opened>");
    EXPECT_FALSE(Exists("old.txt"));
    EXPECT_EQ(ReadText("Old.TXT"), "");

    // With no such directory, the plain fopen fails too, and nothing is returned.
    EXPECT_EQ(Open("missing/new.txt", "wb"), "");
    EXPECT_NE(out_.find("ok, write mode - simply fopen now (0)\n"), std::string::npos);
}

TEST_F(FopenCaseTest, MatchCaseNamesTheFileFopenCaseWouldOpen) {
    ASSERT_EQ(mkdir("grafica", 0755), 0);
    WriteText("grafica/7K_Tiles.PNG", "tiles");
    WriteText("Score.LVL", "s");
    WriteText("exact.txt", "e");
    WriteText("EXACT.TXT", "E");
    testing::internal::CaptureStdout();
    EXPECT_EQ(MatchCase("grafica/7k_tiles.png"), "grafica/7K_Tiles.PNG");
    EXPECT_EQ(MatchCase("score.lvl"), "Score.LVL");
    // When both spellings exist, the exact name is chosen over its case twin.
    EXPECT_EQ(MatchCase("EXACT.TXT"), "EXACT.TXT");       // an exact name wins
    EXPECT_EQ(MatchCase("new.txt"), "new.txt");           // nothing to match
    EXPECT_EQ(MatchCase("GRAFICA/7k_tiles.png"), "GRAFICA/7k_tiles.png");  // folders match exactly
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
