#include "sim/physical_memory.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

namespace sim {

PhysicalMemory::PhysicalMemory() {
    // Anonymous pages: zero-filled and only backed by host memory once used.
    void* block = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        std::fprintf(stderr, "vo2v: cannot reserve the simulated 32 MB of physical memory\n");
        std::abort();
    }
    bytes_ = static_cast<uint8_t*>(block);
}

PhysicalMemory& PhysicalMemory::Instance() {
    static PhysicalMemory memory;
    return memory;
}

}  // namespace sim
