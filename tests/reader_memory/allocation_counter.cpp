/*
 * Counts bytes handed out through the global operator new by replacing every form of new and
 * delete. Take gets each block from malloc, or from posix_memalign when the alignment is above
 * max_align_t, and puts a header before the returned pointer holding the size and the header
 * length. One mutex guards the held, peak and taken totals. StartPeak sets baselines that
 * PeakSinceStart and TakenSinceStart measure from. Throwing forms raise bad_alloc on failure, and
 * nothrow forms return null.
 */
#include "tests/reader_memory/allocation_counter.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// Each block carries its size and the length of this header in front of it.
constexpr size_t kHeader =
    alignof(std::max_align_t) > 2 * sizeof(size_t) ? alignof(std::max_align_t) : 2 * sizeof(size_t);

// A lock rather than 64-bit atomics, which some ARM targets only have
// through a library.
std::mutex CountLock;
int64_t Held = 0;
int64_t Peak = 0;
int64_t PeakStart = 0;
int64_t Taken = 0;
int64_t TakenStart = 0;

// The header is at least as long as the alignment, so the returned pointer keeps the block's
// alignment. With a 16-byte max_align_t and an 8-byte size_t, new(24) mallocs 40 bytes and returns
// base+16, storing 24 at user-8 and 16 at user-16.
void* Take(size_t size, size_t alignment) {
    const size_t header = alignment > kHeader ? alignment : kHeader;
    void* base = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        base = std::malloc(size + header);
    } else if (posix_memalign(&base, alignment, size + header) != 0) {
        base = nullptr;
    }
    if (base == nullptr) return nullptr;
    char* user = static_cast<char*>(base) + header;
    reinterpret_cast<size_t*>(user)[-1] = size;
    reinterpret_cast<size_t*>(user)[-2] = header;
    // The counters change together under the lock, so Peak is compared against a current Held.
    std::lock_guard<std::mutex> hold(CountLock);
    Held += int64_t(size);
    Taken += int64_t(size);
    if (Held > Peak) Peak = Held;
    return user;
}

void* TakeOrThrow(size_t size, size_t alignment) {
    void* block = Take(size, alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

// Null is ignored. The size stored in the header is subtracted, and the stored header length leads
// back to the base that malloc or posix_memalign returned, which free releases.
void Give(void* block) {
    if (block == nullptr) return;
    char* user = static_cast<char*>(block);
    {
        std::lock_guard<std::mutex> hold(CountLock);
        Held -= int64_t(reinterpret_cast<size_t*>(user)[-1]);
    }
    std::free(user - reinterpret_cast<size_t*>(user)[-2]);
}

constexpr size_t kPlain = alignof(std::max_align_t);

}  // namespace

namespace allocation_counter {

void StartPeak() {
    std::lock_guard<std::mutex> hold(CountLock);
    PeakStart = Held;
    Peak = Held;
    TakenStart = Taken;
}

int64_t PeakSinceStart() {
    std::lock_guard<std::mutex> hold(CountLock);
    return Peak - PeakStart;
}

int64_t TakenSinceStart() {
    std::lock_guard<std::mutex> hold(CountLock);
    return Taken - TakenStart;
}

}  // namespace allocation_counter

void* operator new(size_t size) { return TakeOrThrow(size, kPlain); }
void* operator new[](size_t size) { return TakeOrThrow(size, kPlain); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Take(size, kPlain); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Take(size, kPlain); }
void* operator new(size_t size, std::align_val_t a) { return TakeOrThrow(size, size_t(a)); }
void* operator new[](size_t size, std::align_val_t a) { return TakeOrThrow(size, size_t(a)); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return Take(size, size_t(a)); }
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Take(size, size_t(a));
}
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
// The size passed to sized deletes is ignored in favour of the header's.
void operator delete(void* block, size_t) noexcept { Give(block); }
void operator delete[](void* block, size_t) noexcept { Give(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Give(block); }
void operator delete(void* block, std::align_val_t) noexcept { Give(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Give(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { Give(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { Give(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Give(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Give(block); }
