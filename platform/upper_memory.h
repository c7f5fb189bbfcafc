// The upper-memory allocator: the upper 32 MB of RAM (physical 0x02000000 to
// 0x03FFFFFF), mapped through "/dev/mem" and handed out in runs of 1 KB pages,
// first fit. The blitter reaches this memory by physical address, so every
// texture it copies and the depth buffer live here. Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t kUpperPhysicalBase = 0x02000000;
constexpr uint32_t kUpperPoolSize = 0x2000000;
constexpr uint32_t kUpperPageSize = 1024;
constexpr int kUpperPageCount = kUpperPoolSize / kUpperPageSize;  // 32,768

// Virtual address of the pool; null while the allocator is not started.
extern uint8_t* UpperMemoryBase;
// One entry per page: the first page of an allocated run holds the run's
// length in pages, every other page 0.
extern int32_t UpperPageTable[kUpperPageCount];
// The descriptor of "/dev/mem" while the allocator is started.
extern int MemDeviceFd;

// Starts the allocator (once): loads the memory module when "/dev/mmucache"
// is missing (exits with code 42 when that fails), maps the pool and reserves
// the frame buffers and the other fixed areas.
void InitUpperMemory();
// First-fit run of ceil(size / 1024) pages; null when none fits.
void* UpperMalloc(uint32_t size);
// UpperMalloc, then the first `size` bytes zeroed.
void* UpperCalloc(uint32_t size);
// Releases the run that starts in the pointer's page.
void UpperFree(void* pointer);
// Size in bytes of the run starting in the pointer's page (0 for a page that
// starts no run), -1 for a pointer outside the pool.
int GetUpperSize(void* pointer);
// Physical address of a pointer into the pool.
uint32_t UpperToPhysical(const void* pointer);
// Closes "/dev/mem" and stops the allocator; the mapping stays.
void ShutdownUpperMemory();
