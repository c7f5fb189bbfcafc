// Each blitter operation the display back-end uses, on small rectangles with
// odd positions, odd widths and odd strides, checked byte for byte against a
// reference that works on pixel addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mapped_hardware.h"
#include "sim/harness.h"

namespace {

constexpr uint32_t kArea = 0x02100000;  // scratch RAM for the tests
constexpr uint32_t kAreaBytes = 64 * 1024;

enum class Op { Fill, Copy, KeyedCopy, Keep };

struct BlitCase {
    const char* name;
    Op op;
    uint32_t dst;  // physical address of the first destination pixel
    int32_t dstStride;
    uint32_t src;  // physical address of the first source pixel
    int32_t srcStride;
    uint32_t w, h;
};

void Blit(const std::vector<std::pair<uint32_t, uint32_t>>& registers) {
    void* b = MappedHardware::Get().blitter;
    for (const auto& [offset, value] : registers) seam::WriteRegister32(b, offset, value);
    ASSERT_EQ(seam::ReadRegister32(b, 0x34) & 1, 0u);
    seam::WriteRegister32(b, 0x34, 1);
    ASSERT_EQ(seam::ReadRegister32(b, 0x34) & 1, 0u);
}

// Register values as the display back-end computes them from pixel
// addresses: the word address plus the odd-pixel flag.
uint32_t Word(uint32_t pixel) { return pixel & ~3u; }
uint32_t Odd(uint32_t pixel) { return (pixel & 2) ? 0x10 : 0; }

constexpr uint16_t kColour = 0x1234;
constexpr uint16_t kKey = 0xF810;

void RunBlitCase(const BlitCase& c) {
    uint32_t size = (c.h << 16) | c.w;
    switch (c.op) {
        case Op::Fill:
            Blit({{0x00, 0x20 | Odd(c.dst)}, {0x04, Word(c.dst)}, {0x08, uint32_t(c.dstStride)},
                  {0x0C, 0}, {0x20, 0x30}, {0x24, kColour}, {0x28, kColour}, {0x2C, size},
                  {0x30, 0x7F0}});
            break;
        case Op::Copy:
        case Op::KeyedCopy:
            Blit({{0x00, 0x20 | Odd(c.dst)}, {0x04, Word(c.dst)}, {0x08, uint32_t(c.dstStride)},
                  {0x0C, 0x1A0 | Odd(c.src)}, {0x10, Word(c.src)}, {0x14, uint32_t(c.srcStride)},
                  {0x20, 0}, {0x2C, size},
                  {0x30, c.op == Op::Copy ? 0x7CCu : (uint32_t(kKey) << 16) + 0xFCC}});
            break;
        case Op::Keep:
            // The display open's first operation, then the fixed closing one.
            Blit({{0x00, 0x60}, {0x04, Word(c.dst)}, {0x0C, 0x100}, {0x20, 0}, {0x2C, size},
                  {0x30, 0x3AA}});
            Blit({{0x00, 0x60}, {0x04, Word(c.dst)}, {0x08, 4}, {0x0C, 0x120}, {0x20, 0x30},
                  {0x24, 0xFFFFFFFF}, {0x28, 0xFFFFFFFF}, {0x2C, 0x00010020}, {0x30, 0x7AA}});
            break;
    }
}

// The expected area after the operation, from the area before it.
std::vector<uint8_t> Reference(const BlitCase& c, const std::vector<uint8_t>& before) {
    std::vector<uint8_t> after = before;
    auto at = [](uint32_t physical) { return size_t(physical - kArea); };
    for (uint32_t j = 0; j < c.h; ++j) {
        for (uint32_t i = 0; i < c.w; ++i) {
            size_t d = at(c.dst + j * c.dstStride + 2 * i);
            uint16_t value;
            if (c.op == Op::Keep) continue;
            if (c.op == Op::Fill) {
                value = kColour;
            } else {
                size_t s = at(c.src + j * c.srcStride + 2 * i);
                value = uint16_t(before[s] | before[s + 1] << 8);
                if (c.op == Op::KeyedCopy && value == kKey) continue;
            }
            after[d] = uint8_t(value);
            after[d + 1] = uint8_t(value >> 8);
        }
    }
    return after;
}

TEST(Blitter, OperationsMatchThePixelReference) {
    const uint32_t A = kArea + 0x1000, B = kArea + 0x8000;
    const BlitCase cases[] = {
        {"fill at odd x, odd width", Op::Fill, A + 3 * 640 + 2 * 7, 640, 0, 0, 5, 3},
        {"fill at even x, odd stride", Op::Fill, A + 2 * 26 + 2 * 2, 26, 0, 0, 9, 4},
        {"fill, odd rows of an odd stride", Op::Fill, A + 1 * 26 + 2 * 0, 26, 0, 0, 13, 3},
        {"copy odd to even", Op::Copy, A + 640 * 2 + 2 * 10, 640, B + 26 * 1 + 2 * 3, 26, 7, 5},
        {"copy even to odd", Op::Copy, A + 640 * 5 + 2 * 11, 640, B + 26 * 2 + 2 * 4, 26, 9, 3},
        {"copy, one column", Op::Copy, A + 2 * 1, 640, B + 2 * 1, 22, 1, 6},
        {"keyed copy, odd everything", Op::KeyedCopy, A + 640 * 7 + 2 * 13, 640, B + 26 * 3 + 2 * 5,
         26, 7, 5},
        {"fill of width 0", Op::Fill, A, 640, 0, 0, 0, 5},
        {"copy of height 0", Op::Copy, A, 640, B, 26, 5, 0},
        {"keep destination", Op::Keep, A, 640, 0, 0, 8, 1},
    };
    uint8_t* area = sim::PhysicalToHost(kArea);
    ASSERT_NE(area, nullptr);
    for (const BlitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A pattern in which about one source pixel in seven is the key.
        for (uint32_t i = 0; i < kAreaBytes / 2; ++i) {
            uint16_t v = (i % 7 == 3) ? kKey : uint16_t(i * 2654435761u >> 13);
            std::memcpy(area + 2 * i, &v, 2);
        }
        std::vector<uint8_t> before(area, area + kAreaBytes);
        std::vector<uint8_t> expected = Reference(c, before);
        uint64_t operations = sim::BlitterOperations();
        RunBlitCase(c);
        EXPECT_GT(sim::BlitterOperations(), operations);
        std::vector<uint8_t> after(area, area + kAreaBytes);
        for (size_t i = 0; i < after.size(); i += 2)
            ASSERT_EQ(after[i] | after[i + 1] << 8, expected[i] | expected[i + 1] << 8)
                << "at physical 0x" << std::hex << kArea + i;
    }
}

TEST(Blitter, ClearCoversTheWholeBackBuffer) {
    const uint32_t back = 0x03381000;
    uint8_t* frame = sim::PhysicalToHost(back);
    std::memset(frame - 2, 0x5A, 153600 + 4);
    // The clear leaves the source registers as the previous operation did.
    Blit({{0x00, 0x20}, {0x04, back}, {0x08, 640}, {0x20, 0x30}, {0x24, 0}, {0x28, 0},
          {0x2C, 0x00F00140}, {0x30, 0x3F0}});
    EXPECT_EQ(frame[-1], 0x5A);
    EXPECT_EQ(frame[153600], 0x5A);
    std::vector<uint8_t> zero(153600, 0);
    EXPECT_EQ(std::memcmp(frame, zero.data(), zero.size()), 0);
}

using BlitterDeathTest = ::testing::Test;

TEST_F(BlitterDeathTest, OutOfRamOrUnknownOperationsAbort) {
    // The last row of a fill reaches past the end of RAM.
    EXPECT_DEATH(Blit({{0x00, 0x20}, {0x04, 0x03FFF000}, {0x08, 640}, {0x20, 0x30},
                       {0x24, 0}, {0x28, 0}, {0x2C, (8u << 16) | 4}, {0x30, 0x7F0}}),
                 "blitter access outside physical RAM: destination 0x3FFF000");
    // A copy from below RAM.
    EXPECT_DEATH(Blit({{0x00, 0x20}, {0x04, kArea}, {0x08, 640}, {0x0C, 0x1A0},
                       {0x10, 0x01FFFFFC}, {0x14, 640}, {0x20, 0}, {0x2C, (1u << 16) | 4},
                       {0x30, 0x7CC}}),
                 "outside physical RAM: source");
    // A raster operation the model does not know.
    EXPECT_DEATH(Blit({{0x00, 0x20}, {0x04, kArea}, {0x08, 640}, {0x20, 0x30},
                       {0x2C, (1u << 16) | 1}, {0x30, 0x766}}),
                 "unknown blitter operation.*control 0x766");
    EXPECT_DEATH(seam::WriteRegister32(MappedHardware::Get().blitter, 0x18, 1),
                 "unknown blitter register: write of 0x1 at offset 0x18");
}

}  // namespace
