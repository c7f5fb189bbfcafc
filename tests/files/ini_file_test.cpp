/*
 * Checks the INI reader and writer against files in a fresh scratch folder, through OPENINI,
 * INIREAD_S and INIWRITE. It covers how each line of the format is parsed. It shows that changes
 * stay in memory until a flush, which happens when another file is opened. It also shows that a
 * file found only in the archive is written back under the name asked for.
 */
#include "files/ini_file.h"

#include <gtest/gtest.h>

#include <string>

#include "files/bundle_archive.h"
#include "tests/files/scratch_dir.h"

namespace {

class IniFileTest : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        CreateArchives("");
    }
    void TearDown() override {
        // Clearing the dirty mark before loading no file keeps a test's pending changes from being
        // flushed into the scratch folder at teardown.
        CurrentIniFile.dirty = 0;
        CurrentIniFile.load("");
        ReleaseArchive(SecondaryArchive);
        ReleaseArchive(PrimaryArchive);
        ScratchDir::TearDown();
    }
    static std::string Read(const char* section, const char* key) {
        return INIREAD_S(section, key).cStr();
    }
};

TEST_F(IniFileTest, ReadsTheEdgeCasesOfTheFormat) {
    WriteText("game.ini",
              "top=level\r\n"
              "[Video]\r\n"
              "  width = 320\r\n"
              ";comment=1\r\n"
              "title=My Game ; beta\r\n"
              "key=\r\n"
              "key2 = \r\n"
              "key3 value\r\n"
              "=x\r\n"
              "name\t=\tvalue\t\r\n"
              "spaced=value  \r\n"
              "[ Empty ]\r\n"
              "[]\n"
              "kept=1\n"
              "[Audio]");
    OPENINI("game.ini");
    // Section and key names match in any case. Spaces before a key and a value are dropped, yet
    // the trailing spaces of "spaced" stay. A ";" inside a value stays, and lines with an empty
    // value or no "=" store nothing.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"", "top", "level"},
        {"video", "WIDTH", "320"},
        {"Video", "title", "My Game ; beta"},
        {"Video", ";comment", "NO_DATA"},
        {"Video", "key", "NO_DATA"},
        {"Video", "key2", "NO_DATA"},
        {"Video", "key3", "NO_DATA"},
        {"Video", "", "x"},
        {"Video", "name", "value"},
        {"Video", "spaced", "value  "},
        {"Empty", "kept", "1"},  // an empty header keeps the name before it
        {"Audio", "x", "NO_DATA"},
        {"Nowhere", "top", "NO_DATA"},
    };
    for (const auto& [section, key, value] : cases)
        EXPECT_EQ(Read(section, key), value) << "[" << section << "] " << key;
    EXPECT_EQ(CurrentIniFile.sections.count, 3);  // "", Video, Empty: Audio has no key
}

TEST_F(IniFileTest, ChangesReachTheFileAtTheNextFlush) {
    WriteText("game.ini", "[Video]\r\nwidth=320\r\nheight=240\r\n[Sound]\r\non=1\r\n");
    OPENINI("game.ini");
    // As the text after the flush shows, an empty value removes a key and an empty key removes its
    // whole section, while a new key given an empty value is still written as "empty=".
    INIWRITE("video", "WIDTH", "");
    INIWRITE("Video", "height", "480");
    INIWRITE("Sound", "", "");
    INIWRITE("New", "a", "1");
    INIWRITE("New", "empty", "");
    EXPECT_EQ(ReadText("game.ini"), "[Video]\r\nwidth=320\r\nheight=240\r\n[Sound]\r\non=1\r\n");
    // Opening another file is what flushes game.ini; reads then go to other.ini, which does not
    // exist.
    OPENINI("other.ini");
    EXPECT_EQ(ReadText("game.ini"), "[Video]\r\nheight=480\r\n[New]\r\na=1\r\nempty=\r\n");
    EXPECT_EQ(Read("Video", "height"), "NO_DATA");

    // A missing file is created by the first flush after a change.
    INIWRITE("", "k", "v");
    CurrentIniFile.flush();
    // The section with no name is written under the header "[]".
    EXPECT_EQ(ReadText("other.ini"), "[]\r\nk=v\r\n");
    EXPECT_EQ(CurrentIniFile.dirty, 1);
}

TEST_F(IniFileTest, ArchiveCopiesAreWrittenBackUnderTheRequestedName) {
    WriteText("Settings.INI", "[A]\r\nx=1\r\n");
    const std::string pack =
        std::string(VO2V_LAUNCH VO2V_BIN_DIR) + "/bnxpack pack.bnx Settings.INI && rm Settings.INI";
    // bnxpack packs the file and then the loose copy is deleted, so the INI can only come from the
    // archive, matched whatever the case of its name.
    ASSERT_EQ(system(pack.c_str()), 0);
    PrimaryArchive->reset("pack.bnx");
    OPENINI("settings.ini");
    EXPECT_EQ(Read("a", "X"), "1");
    INIWRITE("A", "y", "2");
    OPENINI("");
    EXPECT_EQ(ReadText("settings.ini"), "[A]\r\nx=1\r\ny=2\r\n");
}

TEST_F(IniFileTest, OverlongLinesAreCutNotOverrun) {
    WriteText("long.ini", "[S]\r\nk=" + std::string(1500, 'v') + "\r\nlast=1\r\n");
    OPENINI("long.ini");
    // Counting "k=", the kept part is 2 + 1022 = 1024 characters; the rest of the line is skipped,
    // so the next line still reads.
    EXPECT_EQ(Read("S", "k"), std::string(1022, 'v'));
    EXPECT_EQ(Read("S", "last"), "1");
}

}  // namespace
