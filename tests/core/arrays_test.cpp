/*
 * Checks the growth, copying and indexing rules of three array types and the string they hold, and
 * how refused indexes and oversized sizes end the program. GrowArray is checked for capacity
 * steps, appends of its own elements and unordered removal. NumberArray and TypedArray are checked
 * for dim, redim, row-major addressing and reuse of their storage. Error cases run in child
 * processes as death tests, each matching the exit code and the "-End On Line" report. The
 * huge-dimension tests measure resident memory around the work to show that storage nobody writes
 * costs nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/debug_output.h"
#include "core/dyn_string.h"
#include "core/grow_array.h"
#include "core/number_array.h"
#include "core/typed_array.h"

namespace {

// With the defaults the array holds 512 before it first grows, then adds 128: the 513th append
// takes the capacity to 512 + 128 = 640.
TEST(GrowArray, GrowsToInitialThenInSteps) {
    GrowArray<int> list;
    for (int i = 0; i < 512; ++i) list.append(i);
    EXPECT_EQ(list.capacity, 512);
    list.append(512);
    EXPECT_EQ(list.count, 513);
    EXPECT_EQ(list.capacity, 640);
    EXPECT_EQ(list.data[512], 512);

    // The capacities recorded at counts 8, 9, 16 and 32 show the growth these two constructor
    // numbers give.
    GrowArray<int> small(16, 8);
    int seen[4] = {};
    for (int i = 0; i < 33; ++i) {
        small.append(i);
        if (small.count == 8) seen[0] = small.capacity;
        if (small.count == 9) seen[1] = small.capacity;
        if (small.count == 16) seen[2] = small.capacity;
        if (small.count == 32) seen[3] = small.capacity;
    }
    EXPECT_EQ(seen[0], 8);
    EXPECT_EQ(seen[1], 16);
    EXPECT_EQ(seen[2], 32);
    EXPECT_EQ(seen[3], 48);
}

TEST(GrowArray, AppendOfItsOwnElementSurvivesTheRebuild) {
    GrowArray<DynString> names(4, 2);
    names.append("first");
    // The argument lies in the array's own storage, and the test expects its value to arrive
    // intact at the new index.
    names.append(names.data[0]);  // rebuilds the array
    names.append(names.data[1]);
    EXPECT_STREQ(names.data[2].cStr(), "first");
    EXPECT_EQ(names.count, 3);
}

TEST(GrowArray, AssignRemoveAndClear) {
    GrowArray<int> a(16, 8), b;
    for (int i = 0; i < 5; ++i) a.append(i * 10);
    // By the expected 128 and 512, assignment copies a's elements but keeps b's own default step
    // and capacity.
    b = a;
    EXPECT_EQ(b.count, 5);
    EXPECT_EQ(b.step, 128);
    EXPECT_EQ(b.capacity, 512);
    EXPECT_EQ(b.data[4], 40);

    // Removal moves the last element into the gap, so order is not kept: 0,10,20,30,40 becomes
    // 0,40,20,30.
    a.removeAt(1);
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.data[1], 40);  // the last element took its place
    a.removeAt(9);             // outside the list: nothing happens
    EXPECT_EQ(a.count, 4);

    // clear releases the block itself, not only the count.
    a.clear();
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.count, 0);
}

// Capacity is the next multiple of 8 strictly above the element count: 10 → 16, 16 → 24, 8 → 16,
// 130 → 136. Up to 16 elements stay in the inline buffer. A first size below one gives no
// dimension at all, while a negative second size is kept as given.
TEST(NumberArray, DimSizesCapacityAndStorage) {
    const struct {
        double s0, s1;
        int dim0, dim1, dimensionCount, capacity;
        bool inlineStorage;
    } cases[] = {
        {10, 0, 10, 0, 1, 16, true},
        {16, 0, 16, 0, 1, 24, false},
        {0, 0, 0, 0, 0, 8, true},
        {-3, 0, 0, 0, 0, 8, true},
        {0.5, 0, 0, 0, 0, 8, true},
        {2.9, 3, 2, 3, 2, 16, true},  // 8.7 elements truncate to 8
        {13, 10, 13, 10, 2, 136, false},
        {5, -2, 5, -2, 2, 8, true},
    };
    for (const auto& c : cases) {
        NumberArray a;
        a.dim(c.s0, c.s1);
        EXPECT_EQ(a.dim0, c.dim0) << c.s0 << "," << c.s1;
        EXPECT_EQ(a.dim1, c.dim1) << c.s0 << "," << c.s1;
        EXPECT_EQ(a.dimensionCount, c.dimensionCount) << c.s0 << "," << c.s1;
        EXPECT_EQ(a.capacity, c.capacity) << c.s0 << "," << c.s1;
        EXPECT_EQ(a.data == a.inlineBuffer, c.inlineStorage) << c.s0 << "," << c.s1;
    }

    // DIMSIZE answers 0 for any dimension that is unset or out of range, negative ones included.
    NumberArray a;
    a.dim(10);
    EXPECT_EQ(DIMSIZE(a, 0), 10);
    EXPECT_EQ(DIMSIZE(a, 1), 0);
    EXPECT_EQ(DIMSIZE(a, 4), 0);
    EXPECT_EQ(DIMSIZE(a, -1), 0);
}

TEST(NumberArray, SmallerDimKeepsAndClearsTheBlock) {
    NumberArray a;
    a.dim(16);
    double* block = a.data;
    *a.at(15) = 7;
    // A smaller dim keeps the 24-slot block and zeroes all of it, not only the 3 new elements.
    a.dim(3);
    EXPECT_EQ(a.data, block);
    EXPECT_EQ(a.capacity, 24);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(a.data[i], 0.0);
}

TEST(NumberArray, AddressingAndCopy) {
    NumberArray a;
    a.dim(13, 10);
    *a.at(12, 9) = 4.5;
    // Row-major: element (12, 9) of a 13 × 10 array is at 12 × 10 + 9 = 129.
    EXPECT_EQ(a.data[129], 4.5);

    NumberArray copy(a);
    EXPECT_NE(copy.data, a.data);
    EXPECT_EQ(*copy.at(12, 9), 4.5);

    NumberArray small;
    small.dimFromList(3, 1.5, 2, 3.5f);
    NumberArray other;
    // Three elements fit inline, so the copy uses its own inline buffer rather than small's
    // storage.
    other = small;
    EXPECT_EQ(other.data, other.inlineBuffer);
    EXPECT_EQ(*other.at(0), 1.5);
    EXPECT_EQ(*other.at(1), 2.0);
    EXPECT_EQ(*other.at(2), 3.5);
    // Self-assignment must leave the values in place.
    other = other;
    EXPECT_EQ(*other.at(2), 3.5);
}

TEST(NumberArray, RedimKeepsCommonElements) {
    NumberArray a;
    a.dim(3, 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) *a.at(i, j) = 10 * i + j + 1;
    // redim keeps each element whose indexes exist in both shapes, and the new rows 3 and 4 read
    // 0. Because the column count changes from 4 to 2, the kept elements move to new flat offsets.
    a.redim(5, 2);
    EXPECT_EQ(a.dim0, 5);
    EXPECT_EQ(a.dim1, 2);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(*a.at(i, j), i < 3 ? 10 * i + j + 1 : 0) << i << "," << j;

    NumberArray line;
    line.dim(5);
    for (int i = 0; i < 5; ++i) *line.at(i) = i + 1;
    // A one-dimensional array redimensioned to two takes its old elements as column 0.
    line.redim(5, 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(*line.at(i, 0), i + 1);
        EXPECT_EQ(*line.at(i, 2), 0);
    }

    // Both in blocks: the new block is taken over.
    NumberArray big;
    big.dim(20);
    *big.at(19) = 3;
    // 40 elements give the capacity (40 / 8 + 1) × 8 = 48.
    big.redim(40);
    EXPECT_EQ(big.capacity, 48);
    EXPECT_EQ(*big.at(19), 3);
}

TEST(TypedArray, DimConstructsAndResetsElements) {
    // Record's default member values show whether dim runs each element's constructor.
    struct Record {
        double x = 7;
        DynString name;
    };
    TypedArray<Record> records;
    records.dim(3);
    // Typed storage comes in multiples of 64 strictly above the count: 3 elements take 64, 64 take
    // 128, and 5000 take 5056.
    EXPECT_EQ(records.capacity, 64);
    EXPECT_EQ(records.at(2)->x, 7);
    records.at(1)->x = 1;
    records.at(1)->name = "kept?";
    Record* block = records.data;
    // Shrinking keeps the block but resets the elements to their default state, so both x and name
    // lose what was assigned.
    records.dim(2);
    EXPECT_EQ(records.data, block);
    EXPECT_EQ(records.at(1)->x, 7);
    EXPECT_EQ(records.at(1)->name.length, 0u);

    TypedArray<DynString> texts;
    texts.dim(64);
    EXPECT_EQ(texts.capacity, 128);
    EXPECT_STREQ(texts.at(63)->cStr(), "");

    TypedArray<uint8_t> bytes;
    bytes.dim(4, 2);
    *bytes.at(3, 1) = 9;
    // (3, 1) of a 4 × 2 array is at 3 × 2 + 1 = 7.
    EXPECT_EQ(bytes.data[7], 9);
    // Redimensioning to 8 zeroes the byte written under the old shape.
    bytes.dim(8);
    EXPECT_EQ(bytes.data[7], 0);
}

// Every index that must be refused ends the program with error 9.
class ArrayIndexErrors : public ::testing::Test {
protected:
    // The threadsafe style runs each death test in a fresh run of the test program instead of a
    // plain fork of this process.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Runs `body` in a child process and expects the ending report to show
// `code`, and the process to exit with it.
void ExpectEndingWithError(const char* code, void (*body)()) {
    // stdout is flushed first so that text already buffered is not written again by the child.
    // Copying stderr onto stdout sends what the program writes to standard output to the stderr
    // that EXPECT_EXIT matches.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            DebugOutput = 1;
            body();
        },
        testing::ExitedWithCode(std::atoi(code)), testing::HasSubstr(std::string("-End On Line\n") + code + "\n"));
}

void ExpectErrorNine(void (*access)()) { ExpectEndingWithError("9", access); }

TEST_F(ArrayIndexErrors, NumberArrays) {
    ExpectErrorNine([] {
        NumberArray never;
        // An array never dimensioned has no valid index, not even 0.
        never.at(0);
    });
    ExpectErrorNine([] {
        NumberArray a;
        a.dim(10);
        a.at(10);
    });
    ExpectErrorNine([] {
        NumberArray a;
        a.dim(10);
        a.at(-1);
    });
    ExpectErrorNine([] {
        NumberArray a;
        // 0.5 gives no dimension, so index 0 is refused too.
        a.dim(0.5);
        a.at(0);
    });
    ExpectErrorNine([] {
        NumberArray a;
        a.dim(13, 10);
        a.at(13, 0);
    });
    ExpectErrorNine([] {
        NumberArray a;
        a.dim(10);
        a.at(0, 1);  // a dimension of size 0 takes only index 0
    });
}

TEST_F(ArrayIndexErrors, TypedArrays) {
    ExpectErrorNine([] {
        TypedArray<DynString> a;
        a.dim(2, 2);
        // Each index is checked against its own dimension: 2 is refused in a dimension of 2, even
        // though the flat offset 1 × 2 + 2 = 4 lies inside the 64-element block.
        a.at(1, 2);
    });
    ExpectErrorNine([] {
        TypedArray<uint8_t> a;
        // A middle dimension of size 0 takes only index 0, so index 1 there is refused.
        a.dim(4, 0, 3);
        a.at(0, 1, 0);
    });
}

TEST_F(ArrayIndexErrors, SizesThatCannotBeHeldEndWithErrorSeven) {
    ExpectEndingWithError("7", [] {
        NumberArray a;
        // 100000 × 100000 = 1e10 numbers cannot be held, so dim ends with 7 rather than 9.
        a.dim(100000, 100000);
    });
    ExpectEndingWithError("7", [] {
        TypedArray<DynString> a;
        a.dim(1e300);
    });
    ExpectEndingWithError("7", [] {
        DynString s("x");
        // With reserve's rounding, (UINT32_MAX / 512 + 1) × 512 is 2^32, one more than a 32-bit
        // capacity can hold.
        s.reserve(UINT32_MAX);
    });
}

// ---- A DIM far larger than a program uses answers at once: error 7 where the
// storage cannot be had, else storage that costs nothing until it is used.

// This process's resident memory.
int64_t ResidentBytes() {
    // statm's second field is the resident page count; if it cannot be read, the result is
    // negative.
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
    if (statm != nullptr) std::fclose(statm);
    return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

// Runs `dimAndUse` in a child process: it must end the program with error 7,
// or return having grown the resident memory by less than `limit`. The
// arrays it makes are never released: a sanitizer's release would write the
// shadow of all their storage.
void ExpectUntouchedOrErrorSeven(int64_t limit, void (*dimAndUse)()) {
    // Two endings pass: exit 0 after the "storage untouched" line, or exit 7 with the ending
    // report. Any other ending fails.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            DebugOutput = 1;
            const int64_t before = ResidentBytes();
            dimAndUse();
            const int64_t grown = ResidentBytes() - before;
            std::fprintf(stderr, grown < limit ? "storage untouched\n" : "touched %lld bytes\n", (long long)grown);
            std::exit(0);
        },
        [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 7); },
        testing::AnyOf(testing::HasSubstr("storage untouched\n"), testing::HasSubstr("-End On Line\n7\n")));
}

// 128 MB is far below the 400 MB to 8 GB that full use of the tested arrays would take.
constexpr int64_t kTouchedLimit = 128 << 20;

TEST_F(ArrayIndexErrors, HugeDimsTouchNoStorage) {
    // 400 MB of numbers, then 800 MB (a 32-bit system: 600 MB) of strings,
    // each dimensioned twice; then 1e9 elements of each.
    ExpectUntouchedOrErrorSeven(kTouchedLimit, [] {
        auto* a = new NumberArray;
        // 5e7 doubles of 8 bytes are 400 MB; only the two written ends and the read middle should
        // become resident, and the middle must still read 0.
        a->dim(5e7);
        *a->at(0) = 1;
        *a->at(49999999) = 2;
        if (*a->at(25000000) != 0) std::abort();
        // Dimensioning again at the same size must clear both written elements.
        a->dim(5e7);
        if (*a->at(0) != 0 || *a->at(49999999) != 0) std::abort();
    });
    ExpectUntouchedOrErrorSeven(kTouchedLimit, [] {
        auto* s = new TypedArray<DynString>;
        s->dim(5e7);
        *s->at(49999999) = "last";
        if (s->at(0)->length != 0 || s->at(25000000)->length != 0) std::abort();
        s->dim(5e7);
        if (s->at(49999999)->length != 0) std::abort();
    });
    ExpectUntouchedOrErrorSeven(kTouchedLimit, [] {
        auto* a = new NumberArray;
        // 1e9 numbers are 8 GB; where that cannot be had, dim ends the child with 7.
        a->dim(1e9);
        *a->at(999999999) = 3;
        if (*a->at(0) != 0 || *a->at(999999999) != 3) std::abort();
    });
    ExpectUntouchedOrErrorSeven(kTouchedLimit, [] {
        auto* s = new TypedArray<DynString>;
        s->dim(1e9);
        *s->at(999999999) = "last";
        if (s->at(0)->length != 0 || std::strcmp(s->at(999999999)->cStr(), "last") != 0) std::abort();
    });
}

TEST(TypedArray, ElementsBeyondTheFirstChunkAreBuiltAndResetOnUse) {
    TypedArray<DynString> texts;
    texts.dim(5000);
    *texts.at(4999) = "end";
    *texts.at(1500) = "middle";
    texts.dim(3000);  // keeps the storage, resets the elements within the new capacity
    // 3000 elements alone would take 3008, but the 5056-element block from dim(5000) is kept.
    EXPECT_EQ(texts.capacity, 5056);
    EXPECT_STREQ(texts.at(1500)->cStr(), "");
    EXPECT_STREQ(texts.at(2999)->cStr(), "");
    texts.dim(5000);
    // The "end" written before the shrink reads empty after growing back to 5000 in the same
    // block.
    EXPECT_STREQ(texts.at(4999)->cStr(), "");
    // release drops both the block and the dimensions.
    texts.release();
    EXPECT_EQ(texts.data, nullptr);
    EXPECT_EQ(texts.dimensionCount, 0);
}

}  // namespace
