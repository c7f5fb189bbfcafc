#include "pathfinding/search_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Huge pages are 2 MB on the machines that have them; only whole ones inside
// a block are worth asking for.
constexpr uintptr_t kHugePageBytes = uintptr_t{2} << 20;

// Asks for huge pages over the whole 2 MB pages inside the block. A hint
// only: a kernel without them refuses it and the block is used as it is.
void PreferHugePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePageBytes - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace

void* AllocateSearchBlock(size_t count, size_t size) {
    if (count == 0) count = 1;
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* block = std::calloc(count, size);
    if (block != nullptr) PreferHugePages(block, count * size);
    return block;
}

void FreeSearchBlock(void* block) { std::free(block); }
