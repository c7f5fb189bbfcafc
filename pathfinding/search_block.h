// Memory for a search's per-cell and per-node tables. On a large grid these
// run to hundreds of megabytes of which a search touches whatever it reaches,
// so they come zeroed and untouched from the system, and large ones ask for
// transparent huge pages: one page fault per 2 MB instead of one per 4 KB,
// which on a big map otherwise costs more than the search itself.
#pragma once

#include <cstddef>

// `count` zeroed elements of `size` bytes (at least one), or nullptr.
// Freed with FreeSearchBlock.
void* AllocateSearchBlock(size_t count, size_t size);
void FreeSearchBlock(void* block);

template <class T>
T* AllocateSearchTable(size_t count) {
    return static_cast<T*>(AllocateSearchBlock(count, sizeof(T)));
}
