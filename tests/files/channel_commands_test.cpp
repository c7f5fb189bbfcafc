/*
 * Tests the numbered file channels 0 to 7 that a program uses to read and write binary and text
 * files, together with the file existence, size and copy commands. OPENFILE returns 1.0 or 0.0,
 * the READ and WRITE commands act on the channel's file and advance its position, and ENDOFFILE
 * reports whether the file is used up. Failures end the process with runtime error 3 for file
 * failures or 7 for bad arguments and print a line naming the file or the command; death tests
 * check these. TearDown closes every channel so that none left open carries into the next test.
 */
#include "files/channel_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <string>
#include <vector>

#include "files/file_commands.h"
#include "tests/files/ends_with_error.h"
#include "tests/files/scratch_dir.h"

namespace {

class ChannelTest : public ScratchDir {
protected:
    void TearDown() override {
        CloseAllChannels();
        ScratchDir::TearDown();
    }
};

TEST_F(ChannelTest, WritesGiveExactBytes) {
    // 7.5 selects channel 7, and mode 0 opens the file for writing.
    ASSERT_EQ(OPENFILE(7.5, "out.bin", 0), 1.0);  // channel 7
    // A byte keeps the low 8 bits, so 300 becomes 300 - 256 = 44; likewise the word 70000 becomes
    // 4464, that is 0x1170, written low byte first as 0x70, 0x11.
    WRITEBYTE(7, 300);
    WRITEBYTE(7, -1);
    WRITEWORD(7, 70000);
    WRITELONG(7, 70000);
    WRITELONG(7, 1e12);
    WRITEDOUBLE(7, 1.0);
    WRITEDOUBLE(7, -2.5);
    WRITESTRING(7, "");
    // WRITESTRING writes only the characters, with no length or terminator, while WRITELINE adds
    // CR LF and writes 0.5 as ".5".
    WRITESTRING(7, "ab");
    WRITELINE(7, "line");
    WRITELINE(7, 0.5);
    WRITELINE(7, "");
    EXPECT_EQ(ENDOFFILE(7), 1.0);
    CLOSEFILE(7);
    const Bytes expected = {44,   0,    0x70, 0x11, 0x70, 0x11, 0x01, 0,    0xFF, 0xFF, 0xFF,
                            0xFF, 0,    0,    0xF0, 0x3F, 0,    0,    0,    0,    0,    0,
                            0x04, 0xC0, 0,    0,    0,    0,    'a',  'b',  'l',  'i',  'n',
                            'e',  '\r', '\n', '.',  '5',  '\r', '\n', '\r', '\n'};
    EXPECT_EQ(ReadBytes("out.bin"), expected);
}

TEST_F(ChannelTest, ReadsGiveUnsignedValuesAndCountPosition) {
    WriteBytes("in.bin", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xF0, 0x3F, 0, 0,   0,   0,
                          0x2A, 'A',  'B',  0,    0,    0,    0, 0, 0,    0,    0, 'C', 'D', 'E'});
    // Mode 1 opens for reading, and the name matches the file "in.bin" ignoring case.
    ASSERT_EQ(OPENFILE(0, "IN.BIN", 1), 1.0);  // found ignoring case
    double word = 0, longValue = 0, d = 0, byte = 0;
    READWORD(0, word);
    READLONG(0, longValue);
    READDOUBLE(0, d);
    READBYTE(0, byte);
    // Values whose bits are all ones read back as the largest unsigned values, never as -1.
    EXPECT_EQ(word, 65535.0);
    EXPECT_EQ(longValue, 4294967295.0);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(byte, 42.0);
    DynString text = "old";
    // READSTRING consumes exactly 10 bytes, 'A', 'B' and eight zeros, and the text stops at the
    // first zero with length 2.
    READSTRING(0, text, 10);
    EXPECT_STREQ(text.cStr(), "AB");
    EXPECT_EQ(text.getLength(), 2u);
    READSTRING(0, text, 0);
    EXPECT_STREQ(text.cStr(), "");
    // A negative count makes the command return before the channel is checked, so channel 9 raises
    // no error.
    READSTRING(9, text, -4);  // no count: the channel is not even looked at
    // The position is 2 + 4 + 8 + 1 for the numbers, plus 10 + 0 for the strings, which makes 25.
    EXPECT_EQ(FileChannelTable[0].position, 25);
    EXPECT_EQ(ENDOFFILE(0), 0.0);
    READSTRING(0, text, 3);
    EXPECT_STREQ(text.cStr(), "CDE");
    EXPECT_EQ(ENDOFFILE(0), 1.0);
    // A channel that was never opened reports its end as reached.
    EXPECT_EQ(ENDOFFILE(5), 1.0);  // never opened
}

// A short description of a text: runs of one character as "a*1023".
std::string Runs(const std::string& text) {
    std::string out;
    for (size_t k = 0; k < text.size();) {
        size_t n = 1;
        while (k + n < text.size() && text[k + n] == text[k]) ++n;
        out += (text[k] == '\r' ? std::string("CR") : std::string(1, text[k])) + "*" +
               std::to_string(n) + " ";
        k += n;
    }
    return out;
}

using Lines = std::vector<std::string>;

Lines RunsOf(const Lines& lines) {
    Lines out;
    for (const std::string& line : lines) out.push_back(Runs(line));
    return out;
}

// Reads every line of `content` with READLINE into a text that held a longer
// value before.
Lines ReadLines(const std::string& content) {
    WriteText("lines.txt", content);
    EXPECT_EQ(OPENFILE(1, "lines.txt", 1), 1.0);
    Lines lines;
    // The text starts with 2000 characters, so each shorter line must set the length and not
    // merely overwrite the start.
    DynString text(std::string(2000, 'z').c_str());
    while (ENDOFFILE(1) == 0.0) {
        READLINE(1, text);
        EXPECT_EQ(text.getLength(), strlen(text.cStr()));
        lines.push_back(Runs(text.cStr()));
    }
    CLOSEFILE(1);
    return lines;
}

TEST_F(ChannelTest, ReadLineHandlesEveryLineEndAndLength) {
    EXPECT_EQ(ReadLines("abc\r\ndef"), RunsOf({"abc", "def"}));
    EXPECT_EQ(ReadLines("abc\ndef\n"), RunsOf({"abc", "def"}));
    // A lone CR does not end a line: "\r\n" and "\n" each end an empty line, and "\rx" keeps its
    // CR.
    EXPECT_EQ(ReadLines("\r\n\n\rx\r\n"), RunsOf({"", "", "\rx"}));
    for (int length : {63, 64, 65, 127, 128, 1022}) {
        SCOPED_TRACE(length);
        const std::string a(size_t(length), 'a');
        const std::string b(size_t(length), 'b');
        EXPECT_EQ(ReadLines(a + "\r\n" + b + "\n" + a), RunsOf({a, b, a}));
        EXPECT_EQ(ReadLines(a), RunsOf({a}));
    }
    // 1,024 bytes without an LF make a line of their own; the rest follows.
    const std::string a1023(1023, 'a'), b1024(1024, 'b');
    // The first 1024 bytes, 1023 'a's and the CR, fill a line of their own, so the LF that follows
    // ends an empty line.
    EXPECT_EQ(ReadLines(a1023 + "\r\n" + a1023 + "\n" + a1023),
              RunsOf({a1023 + "\r", "", a1023, a1023}));
    EXPECT_EQ(ReadLines(b1024 + "\r\n" + b1024 + "\n" + b1024),
              RunsOf({b1024, "", b1024, "", b1024}));
    // 1500 bytes with no line end split into 1024 and 476.
    EXPECT_EQ(ReadLines(std::string(1500, 'L') + "\r\nnext"),
              RunsOf({std::string(1024, 'L'), std::string(476, 'L'), "next"}));

    WriteText("num.txt", "  -12.5e1xyz\r\nnone\r\n");
    double value = 1;
    OPENFILE(2, "num.txt", 1);
    // READNUMBER skips the leading spaces, reads -12.5e1 = -125 and ignores "xyz"; the next call
    // reads the next line, where "none" gives 0.
    READNUMBER(2, value);
    EXPECT_EQ(value, -125.0);
    READNUMBER(2, value);
    EXPECT_EQ(value, 0.0);
}

TEST_F(ChannelTest, FailuresEndTheProgram) {
    double value;
    DynString text;
    // Channels 8 and -1 are outside 0 to 7, and -0.5 is refused even though it would truncate to
    // 0; all three end with error 7.
    EXPECT_ENDS_WITH_ERROR(OPENFILE(8, "x", 1), 7);
    EXPECT_ENDS_WITH_ERROR(OPENFILE(-1, "x", 1), 7);
    EXPECT_ENDS_WITH_ERROR(ENDOFFILE(-0.5), 7);
    // Opening a missing file for reading returns 0.0 without ending the program; the first use of
    // the channel then ends it with error 3.
    EXPECT_EQ(OPENFILE(3, "missing.bin", 1), 0.0);
    EXPECT_ENDS_WITH_ERROR(READBYTE(3, value), 3);
    EXPECT_ENDS_WITH_ERROR(WRITEBYTE(3, 1), 3);
    EXPECT_ENDS_WITH_ERROR(READLINE(3, text), 3);

    WriteText("short.txt", "abc\r\ndef");
    OPENFILE(4, "short.txt", 1);
    READLINE(4, text);
    READLINE(4, text);
    EXPECT_EQ(ENDOFFILE(4), 1.0);
    // A READLINE after the last line has been read ends with error 3.
    EXPECT_ENDS_WITH_ERROR(READLINE(4, text), 3);

    WriteText("four.bin", "1234");
    OPENFILE(5, "four.bin", 1);
    EXPECT_ENDS_WITH_ERROR(READSTRING(5, text, 5), 3);
    // A count of 4e9, beyond the int range, still ends with error 3 instead of wrapping around.
    EXPECT_ENDS_WITH_ERROR(READSTRING(5, text, 4e9), 3);
    EXPECT_ENDS_WITH_ERROR(READDOUBLE(5, value), 3);
}

// The line that an error ending prints names the channel's file and what
// went wrong with it, or the command and the channel number; the process
// exits with the error code.
TEST_F(ChannelTest, ErrorEndingsNameTheFileOrTheCommand) {
    WriteText("four.bin", "1234");
    ASSERT_EQ(mkdir("folder.bin", 0755), 0);
    const std::string file = "test_files: runtime error 3 (file read, write or open failed) ";
    const struct {
        void (*statement)();
        int code;
        std::string line;
    } cases[] = {
        {[] {
             double value;
             OPENFILE(1, "missing.bin", 1);
             READBYTE(1, value);
         },
         3, file + "while reading missing.bin: No such file or directory"},
        {[] {
             double value;
             OPENFILE(1, "four.bin", 1);
             READWORD(1, value);
             READLONG(1, value);
         },
         3, file + "while reading four.bin: the file ends after 4 bytes"},
        {[] {
             double value;
             OPENFILE(1, "folder.bin", 1);
             READBYTE(1, value);
         },
         3, file + "while reading folder.bin: Is a directory"},
        {[] {
             // Writing to a file opened for reading fails with "Bad file descriptor".
             OPENFILE(1, "four.bin", 1);
             WRITEBYTE(1, 0);
         },
         3, file + "while writing four.bin: Bad file descriptor"},
        {[] {
             // Opening for writing in a missing folder does not end the program; the error comes
             // with the first write.
             OPENFILE(1, "no_folder/out.bin", 0);
             WRITELINE(1, "x");
         },
         3, file + "while writing no_folder/out.bin: No such file or directory"},
        {[] {
             DynString text;
             OPENFILE(2, "four.bin", 1);
             CLOSEFILE(2);
             READLINE(2, text);
         },
         3, file + "in READLINE: channel 2 is not open"},
        {[] { WRITEBYTE(9, 1); }, 7,
         "test_files: runtime error 7 (bad argument or out of memory) in WRITEBYTE: channel 9 is not 0 to 7"},
    };
    // Each statement runs in a child process of its own, so reusing channel 1 in several cases
    // carries no state from one to the next.
    for (const auto& c : cases) {
        EXPECT_EXIT(c.statement(), ::testing::ExitedWithCode(c.code), ::testing::HasSubstr(c.line + "\n"));
    }
}

// Counts far past the end, or a position already near the largest int, must
// not overflow the position on the way to error 3.
TEST_F(ChannelTest, ReadsPastTheEndKeepThePositionInRange) {
    WriteBytes("one.bin", {7});
    double value = 0;
    DynString text;
    OPENFILE(6, "one.bin", 1);
    READBYTE(6, value);
    // Adding 2.48e9 to position 1 would overflow an int, yet the read must still end with error 3.
    EXPECT_ENDS_WITH_ERROR(READSTRING(6, text, 2.48e9), 3);
    EXPECT_ENDS_WITH_ERROR(READSTRING(6, text, 4294967295.0), 3);
    const struct {
        const char* name;
        void (*read)(double, double&);
    } items[] = {{"byte", READBYTE}, {"word", READWORD}, {"long", READLONG}, {"double", READDOUBLE}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.name);
        // The position is forced just below INT_MAX, so that adding the size of each item would
        // overflow.
        FileChannelTable[6].position = INT_MAX - 1;
        EXPECT_ENDS_WITH_ERROR(item.read(6, value), 3);
    }
    FileChannelTable[6].position = INT_MAX - 1;
    EXPECT_ENDS_WITH_ERROR(READSTRING(6, text, 3), 3);
}

TEST_F(ChannelTest, FileTestsAndCopy) {
    std::string data;
    for (int k = 0; k < 10000; ++k) data += char(k * 31);
    WriteText("Source.BIN", data);
    // FILEEXISTS and FILESIZE find "Source.BIN" ignoring case.
    EXPECT_EQ(FILEEXISTS("source.bin"), 1.0);
    EXPECT_EQ(FILESIZE("source.bin"), 10000.0);
    EXPECT_EQ(FILEEXISTS("nothing"), 0.0);
    EXPECT_EQ(FILESIZE("nothing"), 0.0);
    EXPECT_EQ(FILEEXISTS(""), 0.0);

    WriteText("copy.bin", "old");
    COPYFILE("source.bin", "copy.bin");
    EXPECT_EQ(ReadText("copy.bin"), data);
    WriteText("empty", "");
    // Copying an empty file leaves an empty target, not the old "old".
    COPYFILE("empty", "copy.bin");
    EXPECT_TRUE(Exists("copy.bin"));
    EXPECT_EQ(ReadText("copy.bin"), "");
    // A missing source creates no target.
    COPYFILE("nothing", "copy2.bin");
    EXPECT_FALSE(Exists("copy2.bin"));
    testing::internal::CaptureStdout();
    // A target that cannot be written gives a printed message instead of ending the program.
    COPYFILE("source.bin", "no/such/dir/copy.bin");
    EXPECT_NE(
        testing::internal::GetCapturedStdout().find("can't write to file: no/such/dir/copy.bin\n"),
        std::string::npos);
}

}  // namespace
