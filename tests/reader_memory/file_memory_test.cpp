// File readers (channels, line data files, INI files, the resource archive
// and its codec) on hostile small files: what they allocate stays within a
// stated multiple of what the file can describe.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "files/bundle_archive.h"
#include "files/bundle_codec.h"
#include "files/channel_commands.h"
#include "files/ini_file.h"
#include "files/line_file_cache.h"
#include "tests/files/scratch_dir.h"
#include "tests/reader_memory/allocation_counter.h"

namespace {

using allocation_counter::PeakOf;

// Strings take blocks in steps of 512 bytes.
constexpr int64_t kStringStep = 512;

class FileMemory : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        CreateArchives("");
    }
    void TearDown() override {
        LineFileCache.select(nullptr);
        CloseAllChannels();
        ReleaseArchive(SecondaryArchive);
        ReleaseArchive(PrimaryArchive);
        ScratchDir::TearDown();
    }
};

void ReportPeakAtExit() {
    fprintf(stderr, allocation_counter::PeakSinceStart() <= kStringStep ? "peak within\n" : "peak over\n");
}

TEST_F(FileMemory, ChannelReadsTakeNoMoreThanTheFileHolds) {
    WriteText("one.bin", "x");
    OPENFILE(0, "one.bin", 1);
    double value = 0;
    READBYTE(0, value);
    // A count past the end ends the program before the text grows.
    EXPECT_EXIT(
        {
            atexit(ReportPeakAtExit);
            allocation_counter::StartPeak();
            DynString text;
            READSTRING(0, text, 2.48e9);
        },
        ::testing::ExitedWithCode(3), "peak within\n");
    WriteText("data.bin", std::string(3000, 'd'));
    OPENFILE(1, "data.bin", 1);
    DynString text;
    EXPECT_LE(PeakOf([&] { READSTRING(1, text, 3000); }), 3000 + kStringStep);
}

TEST_F(FileMemory, LineFilesKeepAtMostTheFileBesideTheCache) {
    std::string lines;
    for (int k = 0; lines.size() < 100000; ++k) lines += std::to_string(k) + "\r\n";
    WriteText("lines.txt", lines);
    const int64_t peak = PeakOf([&] {
        PUTDATALINE("lines.txt", 3, "changed");
        LineFileCache.select(nullptr);
    });
    EXPECT_LE(peak, int64_t(lines.size()) + 4 * kStringStep);
}

// A key line of 3 bytes ("=v" and its line end) makes a key of two strings;
// loading holds the keys up to three times while its lists grow.
constexpr int64_t kIniBytesPerFileByte = 3 * 2 * kStringStep / 3 + 64;

TEST_F(FileMemory, IniFilesHoldAFewStringsPerLine) {
    std::string keys, sections;
    for (int k = 0; k < 2000; ++k) keys += "=v\n";
    for (int k = 0; k < 2000; ++k) sections += "[s]\n=v\n";
    for (const std::string& text : {keys, sections}) {
        WriteText("x.ini", text);
        const int64_t peak = PeakOf([] {
            IniFile ini;
            ini.load("x.ini");
        });
        EXPECT_LE(peak, kIniBytesPerFileByte * int64_t(text.size()));
    }
}

// Appends a 32-bit int, low byte first.
void AppendLittleEndian32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// An archive of one entry "a" holding `stored`.
Bytes OneEntryArchive(const Bytes& stored) {
    Bytes archive = stored;
    const uint32_t directory = uint32_t(archive.size());
    archive.insert(archive.end(), {1, 'a'});
    AppendLittleEndian32(archive, 0);
    AppendLittleEndian32(archive, uint32_t(stored.size()));
    archive.insert(archive.end(), {0, 'b', 'n', 'X'});
    AppendLittleEndian32(archive, directory);
    return archive;
}

TEST_F(FileMemory, ArchiveEntriesAndCodecOutputStayWithinWhatTheirStreamsCanMake) {
    // The codec's own tables, taken once per lookup.
    const int64_t codecBytes = int64_t(sizeof(BundleCodec));
    // An LZO1X byte makes at most 255 bytes; the small LZSS at most 17 from
    // 2 bytes and a flag bit, held twice while its output grows.
    constexpr int64_t kCodecBytesPerByte = 256;
    Bytes lying = {0xFF, 0xFF, 0xFF, 0x7F};  // claims 2 GB
    Bytes bound = {0, 0, 0, 0};
    AppendLittleEndian32(lying, 0);
    lying.resize(64, 0x11);
    const uint32_t most = uint32_t(BundleCodec::maxMethod1Size(64));
    bound = {uint8_t(most), uint8_t(most >> 8), uint8_t(most >> 16), uint8_t(most >> 24)};
    bound.resize(64, 0x11);
    for (const Bytes& stored : {lying, bound}) {
        const Bytes archive = OneEntryArchive(stored);
        WriteBytes("pack.bnx", archive);
        PrimaryArchive->reset("pack.bnx");
        char path[BundleArchive::kPathSize];
        testing::internal::CaptureStdout();
        const int64_t peak = PeakOf([&] { EXPECT_EQ(PrimaryArchive->resolve("a", path, sizeof path), 0); });
        testing::internal::GetCapturedStdout();
        EXPECT_LE(peak, codecBytes + kCodecBytesPerByte * int64_t(archive.size()));
    }

    // LZSS pairs of the longest match, eight to a flag byte.
    Bytes pairs;
    for (int block = 0; block < 500; ++block) {
        pairs.push_back(0xFF);
        for (int k = 0; k < 8; ++k) pairs.insert(pairs.end(), {0x0F, 0x01});
    }
    for (int method : {1, 2}) {
        SCOPED_TRACE(method);
        const Bytes& stored = method == 1 ? bound : pairs;
        auto codec = std::make_unique<BundleCodec>();
        codec->method = method;
        EXPECT_LE(PeakOf([&] { codec->decode(stored.data(), uint32_t(stored.size())); }),
                  kCodecBytesPerByte * int64_t(stored.size()));
    }
}

}  // namespace
