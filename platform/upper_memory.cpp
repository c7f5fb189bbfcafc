/*
 * Runs a first-fit allocator over the pool that InitUpperMemory maps, recording runs only in
 * UpperPageTable. The first page of a run holds its length, and every other page holds 0.
 * UpperMalloc walks the table from page 0, stepping over runs by their lengths. UpperFree and
 * GetUpperSize turn a pointer into a page index through its offset from UpperMemoryBase, and
 * UpperToPhysical adds that offset to the pool's physical base. Until InitUpperMemory has run,
 * UpperMalloc returns null.
 */
#include "platform/upper_memory.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/seam.h"

uint8_t* UpperMemoryBase = nullptr;
int32_t UpperPageTable[kUpperPageCount];
int MemDeviceFd = -1;

namespace {

// A run marked at start-up: its first page index in UpperPageTable and its length in pages.
struct ReservedRun {
    int firstPage;
    int32_t pages;
};

// Runs never handed out: two reserved areas and the two frame buffers
// (physical 0x03101000 and 0x03381000, 320 x 240 x 2 bytes each).
constexpr ReservedRun kReservedRuns[] = {{16384, 512}, {17412, 150}, {19972, 150}, {22528, 32}};

// This only checks that "/dev/mmucache" opens, loading the module once if it does not; the
// descriptor is closed again at once.
void OpenMemoryModule() {
    int fd = seam::OpenDevice("/dev/mmucache", O_RDWR);
    if (fd < 0) {
        seam::LoadModule("/sbin/insmod mmucache.o");
        fd = seam::OpenDevice("/dev/mmucache", O_RDWR);
    }
    if (fd < 0) {
        std::puts("MMU hack failed");
        std::exit(42);
    }
    seam::CloseDevice(fd);
}

// The pool offset of a pointer, pointer-wide: anything outside the pool
// gives an offset of at least the pool's size.
uintptr_t PoolOffset(const void* pointer) {
    return reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(UpperMemoryBase);
}

}  // namespace

void InitUpperMemory() {
    if (UpperMemoryBase != nullptr) return;
    OpenMemoryModule();

    MemDeviceFd = seam::OpenDevice("/dev/mem", O_RDWR);
    void* pool = MemDeviceFd < 0 ? nullptr
                                 : seam::MapPhysical(MemDeviceFd, kUpperPhysicalBase, kUpperPoolSize);
    if (pool == nullptr) {
        std::fprintf(stderr, "Can't map the upper 32 MB of RAM through /dev/mem\n");
        std::exit(1);
    }
    UpperMemoryBase = static_cast<uint8_t*>(pool);
    std::printf("Got /dev/mem at %p\n", pool);

    std::memset(UpperPageTable, 0, sizeof UpperPageTable);
    // Each reserved run is marked like an allocation, so UpperMalloc steps over it. For example,
    // page 17412 lies at 0x02000000 + 17412 × 1024 = 0x03101000, and its 150 pages hold 320 × 240
    // × 2 bytes.
    for (const ReservedRun& run : kReservedRuns) UpperPageTable[run.firstPage] = run.pages;
}

void* UpperMalloc(uint32_t size) {
    if (UpperMemoryBase == nullptr) return nullptr;
    // For example, 3000 bytes give (2999 >> 10) + 1 = 3 pages.
    const uint32_t wanted = ((size - 1) >> 10) + 1;  // a size of 0 wraps round and never fits
    uint32_t page = 0;
    for (;;) {
        while (page < kUpperPageCount && UpperPageTable[page] != 0) page += UpperPageTable[page];
        // The second test is written as a subtraction so that page + wanted cannot run past the
        // table.
        if (page >= kUpperPageCount || wanted > kUpperPageCount - page) break;
        uint32_t k = 1;
        while (k < wanted && UpperPageTable[page + k] == 0) ++k;
        if (k == wanted) {
            UpperPageTable[page] = static_cast<int32_t>(wanted);
            return UpperMemoryBase + static_cast<size_t>(page) * kUpperPageSize;
        }
        page += k;
    }
    std::printf("UpperMalloc out of mem!");
    return nullptr;
}

void* UpperCalloc(uint32_t size) {
    void* p = UpperMalloc(size);
    // Only `size` bytes are zeroed, not the rest of the last page.
    if (p != nullptr) std::memset(p, 0, size);
    return p;
}

void UpperFree(void* pointer) {
    const uintptr_t offset = PoolOffset(pointer);
    // A pointer below the base wraps round to a huge offset, so it is caught here too.
    if (offset >= kUpperPoolSize) {
        std::fprintf(stderr, "UpperFree of not UpperMalloced mem: %p\n", pointer);
        return;
    }
    // An unaligned pointer is reported but still frees whatever run starts in its page.
    if (offset % kUpperPageSize != 0) std::fprintf(stderr, "delete error: %p\n", pointer);
    UpperPageTable[offset / kUpperPageSize] = 0;
}

int GetUpperSize(void* pointer) {
    const uintptr_t offset = PoolOffset(pointer);
    if (offset >= kUpperPoolSize) {
        std::fprintf(stderr, "GetUpperSize of not UpperMalloced mem: %p\n", pointer);
        return -1;
    }
    // A free page, or a page inside a run, gives 0.
    return UpperPageTable[offset / kUpperPageSize] * static_cast<int>(kUpperPageSize);
}

uint32_t UpperToPhysical(const void* pointer) {
    // There is no range check. For example, UpperMemoryBase + 0x1101000 gives 0x03101000.
    return static_cast<uint32_t>(PoolOffset(pointer)) + kUpperPhysicalBase;
}

// The base is cleared without unmapping, so UpperMalloc then returns null, and a later
// InitUpperMemory maps the pool again and clears the table.
void ShutdownUpperMemory() {
    if (UpperMemoryBase == nullptr) return;
    seam::CloseDevice(MemDeviceFd);
    MemDeviceFd = -1;
    UpperMemoryBase = nullptr;
}
