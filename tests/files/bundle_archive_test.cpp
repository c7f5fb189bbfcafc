/*
 * Tests BundleArchive, which looks a name up in a packed archive, ignoring its directory part and
 * letter case, unpacks the matching entry into a temporary file in the card directory and writes
 * that file's path out. Pack writes the source files and runs the external packer on them. Each
 * test then points archive_ at the result and calls resolve, checking the returned path, the
 * unpacked contents, and that every new lookup deletes the previous temporary file. Other cases
 * check that files on disk take precedence, that failures print messages and can switch the
 * archive off, that USEBUNDLE repoints the two global archives, and that damaged archives fail
 * without leaving temporary files.
 */
#include "files/bundle_archive.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/bundle_codec.h"
#include "platform/seam.h"
#include "tests/files/scratch_dir.h"

namespace {

// Packs `files` (written into the working directory first) with the packer.
Bytes Pack(const std::string& archive,
           const std::vector<std::pair<std::string, std::string>>& files, bool fromEnd) {
    // The two macros are adjacent string literals naming the packer's directory; "-n" asks the
    // packer to write offsets counted from the end of the archive.
    std::string command =
        std::string(VO2V_LAUNCH VO2V_BIN_DIR) + "/bnxpack " + (fromEnd ? "-n " : "") + archive;
    for (const auto& [path, content] : files) {
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            // The packer is given paths with directories, so those directories must exist before
            // the file is written.
            const std::string mkdir = "mkdir -p '" + path.substr(0, slash) + "'";
            EXPECT_EQ(system(mkdir.c_str()), 0);
        }
        WriteText(path, content);
        command += " '" + path + "'";
    }
    EXPECT_EQ(system(command.c_str()), 0) << command;
    return ReadBytes(archive);
}

// The stored size of an entry is the length that a fresh codec's encode returns; the test uses it
// to predict the temporary file's name.
int32_t StoredSize(const std::string& content) {
    auto codec = std::make_unique<BundleCodec>();
    return codec->encode(reinterpret_cast<const uint8_t*>(content.data()), content.size());
}

std::string SdDir() { return seam::DevicePath("/mnt/sd/"); }

// Names of the temporary files of entries named `entry` (ignoring case) on the
// card (the test program's own).
std::vector<std::string> TempFiles(const char* entry) {
    // Temporary files are named "bnx", then two letters, then the entry name, so comparing from
    // character 5 onward and ignoring case finds those belonging to one entry.
    std::vector<std::string> names;
    if (DIR* dir = opendir(SdDir().c_str())) {
        while (dirent* found = readdir(dir)) {
            const char* name = found->d_name;
            if (strncmp(name, "bnx", 3) == 0 && strlen(name) > 5 && strcasecmp(name + 5, entry) == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

class BundleArchiveTest : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        const std::string mkdir = "mkdir -p '" + SdDir() + "'";
        ASSERT_EQ(system(mkdir.c_str()), 0);
        // The archive file need not exist yet: later tests pack after SetUp and then resolve
        // without another reset.
        archive_.reset("pack.bnx");
    }
    void TearDown() override {
        archive_.reset(nullptr);
        ScratchDir::TearDown();
    }
    // Resolves into a buffer of its own; the result text, or "" on failure.
    std::string Resolve(const char* name, int expected = 1) {
        // Starting from "untouched" lets a test tell a failure that clears the output to "" from
        // one that leaves it alone.
        char out[512] = "untouched";
        EXPECT_EQ(archive_.resolve(name, out), expected) << name;
        return out;
    }
    BundleArchive archive_;
};

TEST_F(BundleArchiveTest, UnpacksEntriesWithEitherSignOfOffsets) {
    const std::string tiles(3000, 't');
    const std::string level = "level\r\n";
    for (bool fromEnd : {false, true}) {
        SCOPED_TRACE(fromEnd ? "offsets from the end" : "offsets from the start");
        Pack("pack.bnx", {{"src/7K_Tiles.PNG", tiles}, {"src/level.txt", level}}, fromEnd);
        // The sources are deleted because a file on disk wins over the archive, and the lookup
        // must come from the archive.
        remove("src/7K_Tiles.PNG");
        remove("src/level.txt");
        archive_.reset("pack.bnx");

        const std::string tilesPath = Resolve("grafica/7k_tiles.png");
        EXPECT_EQ(ReadText(tilesPath), tiles);
        if (!fromEnd) {
            // Data offset 0 gives 'A'; the stored size's low byte gives the second letter.
            const char second = char('A' + (StoredSize(tiles) & 0xFF) % 26);
            EXPECT_EQ(
                tilesPath,
                seam::DevicePath((std::string("/mnt/sd/bnxA") + second + "7K_Tiles.PNG").c_str()));
        }
        EXPECT_EQ(strcmp(archive_.lastTempFile, tilesPath.c_str()), 0);

        // The next lookup removes the previous temporary file.
        const std::string levelPath = Resolve("LEVEL.TXT");
        EXPECT_FALSE(Exists(tilesPath));
        EXPECT_EQ(ReadText(levelPath), level);
        // Only the temporary file of the latest lookup, the level file, may remain on the card.
        EXPECT_EQ(TempFiles("7K_Tiles.PNG").size() + TempFiles("level.txt").size(), 1u);
    }
}

TEST_F(BundleArchiveTest, FirstOfCaseTwinsWinsAndDiskFilesWin) {
    Pack("pack.bnx", {{"one/Data.txt", "first"}, {"two/DATA.TXT", "second"}}, false);
    // The two entries differ only in case, and the one packed first is returned whatever directory
    // the requested name has.
    EXPECT_EQ(ReadText(Resolve("sub/dir/data.txt")), "first");
    EXPECT_EQ(ReadText(Resolve("sub\\data.TXT")), "first");

    // A file on disk is taken as it is, and the temporary file goes all the same.
    const std::string temp = archive_.lastTempFile;
    WriteText("data.txt", "disk");
    char buffer[512] = "data.txt";
    EXPECT_EQ(archive_.resolve(buffer, buffer), 1);
    EXPECT_STREQ(buffer, "data.txt");
    // The disk file answered this lookup, yet the temporary file from the previous lookup was
    // still deleted.
    EXPECT_FALSE(Exists(temp));
    EXPECT_TRUE(TempFiles("data.txt").empty());

    // The same buffer for name and result also for an unpacked entry.
    strcpy(buffer, "one/Data.txt");
    EXPECT_EQ(archive_.resolve(buffer, buffer), 1);
    EXPECT_EQ(ReadText(buffer), "first");
}

TEST_F(BundleArchiveTest, FailuresReportAndSwitchTheArchiveOff) {
    Pack("pack.bnx", {{"a.txt", "a"}}, false);
    remove("a.txt");
    testing::internal::CaptureStdout();
    // An empty name and a name ending in a slash both fail, and with the archive enabled a failure
    // clears the output to "".
    EXPECT_EQ(Resolve("", 0), "");
    EXPECT_EQ(Resolve("dir/", 0), "");
    EXPECT_EQ(Resolve("b.txt", 0), "");
    char same[512] = "c.txt";
    EXPECT_EQ(archive_.resolve(same, same), 0);
    EXPECT_STREQ(same, "");
    EXPECT_EQ(archive_.enabled, 1);

    // With the archive file missing, the output is left as it was and enabled drops to 0.
    archive_.reset("missing.bnx");
    EXPECT_EQ(Resolve("b.txt", 0), "untouched");
    EXPECT_EQ(archive_.enabled, 0);
    EXPECT_EQ(Resolve("a.txt", 0), "untouched");

    archive_.reset("");
    EXPECT_EQ(Resolve("a.txt", 0), "untouched");
    EXPECT_EQ(archive_.enabled, 0);

    // A foreign file switches the archive off silently until the next reset.
    WriteText("foreign.bnx", "this is no archive");
    // A file without the archive signature fails silently, and both lookups leave the output
    // alone.
    archive_.reset("foreign.bnx");
    EXPECT_EQ(Resolve("a.txt", 0), "untouched");
    EXPECT_EQ(Resolve("a.txt", 0), "untouched");
    // Resetting onto a valid archive turns it back on.
    archive_.reset("pack.bnx");
    EXPECT_EQ(ReadText(Resolve("a.txt")), "a");
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    // Each block of text must appear in the captured output; the blocks with several lines must
    // appear with those lines in that order.
    for (const char* expected : {
             "can't open(3): dir/\n"
             "fopen(\"b.txt\", \"rb\") failed. Mode is rb\n"
             "fopen_case - bailing out\n"
             "can't open(3): b.txt\n",
             "can't open(3): c.txt\n",
             "can't open(1): b.txt\n",
             "fopen_case - bailing out\ncan't open(0): a.txt\n",
             "can't open(2): a.txt\n",
         })
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\nin:\n" << out;
    // The silent signature failure, then "can't open(0)" for the second lookup.
    EXPECT_EQ(out.find("can't open(1): a.txt"), std::string::npos);
}

TEST_F(BundleArchiveTest, UseBundleRepointsBothArchives) {
    Pack("pack.bnx", {{"src/use.txt", "use"}}, false);
    // CreateArchives sets up the global PrimaryArchive and SecondaryArchive, which USEBUNDLE
    // repoints.
    CreateArchives("");
    PrimaryArchive->enabled = 0;
    // The primary archive is switched off first, so the lookup that follows shows that USEBUNDLE
    // turns it back on.
    USEBUNDLE("pack.bnx", std::string(1500, 's').c_str());
    char out[512];
    EXPECT_EQ(PrimaryArchive->resolve("use.txt", out), 1);
    EXPECT_TRUE(Exists(out));
    // Empty paths delete the temporary file of the last lookup and leave the primary archive
    // enabled with an empty path.
    USEBUNDLE("", "");
    EXPECT_FALSE(Exists(out));
    EXPECT_EQ(PrimaryArchive->enabled, 1);
    EXPECT_STREQ(PrimaryArchive->path, "");
    USEBUNDLE("x", std::string(1500, 's').c_str());
    // A 1500-character path is cut to 1023 characters when it is stored.
    EXPECT_EQ(strlen(SecondaryArchive->path), 1023u);
    ReleaseArchive(SecondaryArchive);
    ReleaseArchive(PrimaryArchive);
    // ReleaseArchive sets the pointer it is given to null.
    EXPECT_EQ(PrimaryArchive, nullptr);
}

// One entry "damaged.txt" in an archive with offsets from the start: its data
// comes first, then the directory entry 28 bytes before the end of the file.
TEST_F(BundleArchiveTest, DamagedArchivesFailCleanly) {
    std::string content;
    std::mt19937 rng(5);
    // A fixed seed makes the content, and so the archive's layout, the same on every run.
    for (int k = 0; k < 2000; ++k) content += char('a' + rng() % 26);
    const Bytes good = Pack("good.bnx", {{"damaged.txt", content}}, false);
    remove("damaged.txt");
    const size_t length = good.size();
    const size_t entry = length - 28;
    // The entry's first byte is its name length, 11 for "damaged.txt"; "name past the end" raises
    // it to 200.
    ASSERT_EQ(good[entry], 11);
    const size_t dataOffsetAt = entry + 12;
    const size_t sizeAt = entry + 16;
    auto put32 = [](Bytes& bytes, size_t at, uint32_t value) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = uint8_t(value >> (8 * k));
    };
    struct Case {
        const char* label;
        std::function<void(Bytes&)> damage;
    };
    const std::vector<Case> cases = {
        {"bad signature", [](Bytes& b) { b[b.size() - 6] = 'x'; }},
        {"shorter than its footer",
         [](Bytes& b) {
             b.assign({'n', 'X', 0, 0, 0});
         }},
        {"only a footer",
         [](Bytes& b) {
             b.assign({'b', 'n', 'X', 0, 0, 0, 0});
         }},
        {"directory past the end", [&](Bytes& b) { put32(b, length - 4, 0x7FFFFFFF); }},
        {"directory before the start", [&](Bytes& b) { put32(b, length - 4, 0x80000000u); }},
        {"name past the end", [&](Bytes& b) { b[entry] = 200; }},
        {"data past the end", [&](Bytes& b) { put32(b, dataOffsetAt, uint32_t(length)); }},
        {"negative data offset", [&](Bytes& b) { put32(b, dataOffsetAt, 0xFFFFFFF0u); }},
        {"huge stored size", [&](Bytes& b) { put32(b, sizeAt, 0x7FFFFFFF); }},
        {"negative stored size", [&](Bytes& b) { put32(b, sizeAt, 0xFFFFFFFFu); }},
        {"huge unpacked size", [&](Bytes& b) { put32(b, 0, 0xFFFFFFF0u); }},
        {"stored size cut", [&](Bytes& b) { put32(b, sizeAt, 40); }},
        {"unpacked size too large", [&](Bytes& b) { put32(b, 0, 2100); }},
        {"stream garbled",
         [&](Bytes& b) {
             for (size_t k = 4; k < 30; ++k) b[k] = 0xFF;
         }},
        {"cut through the data",
         [&](Bytes& b) { b.erase(b.begin() + 5, b.begin() + long(entry) - 5); }},
    };
    // Undamaged, the same lookup succeeds.
    archive_.reset("good.bnx");
    EXPECT_EQ(ReadText(Resolve("damaged.txt")), content);
    // The low 16 bits of the stored size must exceed 40, so that setting it to 40 really cuts the
    // data short.
    ASSERT_GT(good[sizeAt] | good[sizeAt + 1] << 8, 40);  // so that 40 cuts the data
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes damaged = good;
        c.damage(damaged);
        WriteBytes("bad.bnx", damaged);
        archive_.reset("bad.bnx");
        testing::internal::CaptureStdout();
        char out[512] = "damaged.txt";
        // The name and the result share one buffer, as in a real caller.
        EXPECT_EQ(archive_.resolve(out, out), 0);
        testing::internal::GetCapturedStdout();
        // A failed unpack must leave no temporary file, neither recorded in lastTempFile nor on
        // the card.
        EXPECT_EQ(archive_.lastTempFile[0], '\0');
        EXPECT_TRUE(TempFiles("damaged.txt").empty());
    }
}

}  // namespace
