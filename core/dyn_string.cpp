/*
 * Implements the runtime string. Every assignment or append goes through grow, which makes a block
 * at the next 512-byte step and keeps the old text, then through store, which copies with memmove
 * and sets the length and terminator. Number conversions write straight into a block of at least
 * 64 bytes and then recount the length. A source text may lie in the string's own block, so
 * callers note its offset before growing and find it again afterwards. Blocks are freed only when
 * hasBlock says they are owned, so the shared empty text is never deleted.
 */
#include "core/dyn_string.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/error_state.h"
#include "core/number_text.h"

namespace {

const char kEmptyText[1] = {'\0'};

// The cast only lets the shared empty text sit in the non-const data field; writes into the block
// are guarded by hasBlock.
char* EmptyBlock() { return const_cast<char*>(EmptyStringBuffer); }

// Blocks grow in steps of this many bytes.
constexpr uint64_t kBlockStep = 512;

const char* OrEmpty(const char* text) { return text ? text : kEmptyText; }

}  // namespace

const char* const EmptyStringBuffer = kEmptyText;

DynString::DynString() : data(EmptyBlock()), capacity(0), length(0) {}

DynString::DynString(const char* text) : DynString() { *this = text; }

DynString::DynString(const DynString& other) : DynString() { *this = other; }

DynString::DynString(int value) : DynString() { setIntegerText(value); }

DynString::DynString(float value) : DynString() { setNumberText(value); }

DynString::DynString(double value) : DynString() { setNumberText(value); }

DynString::~DynString() {
    // Only an owned block is freed; the shared empty text is left alone.
    if (hasBlock()) delete[] data;
    data = nullptr;
    capacity = 0;
    length = 0;
}

DynString& DynString::operator=(const char* text) {
    text = OrEmpty(text);
    const uint64_t n = std::strlen(text);
    const bool inside = holds(text);
    // The offset is taken before grow, because grow may replace the block the text lies in.
    const size_t offset = inside ? static_cast<size_t>(text - data) : 0;
    // When grow fails with error 7, the string keeps its old text.
    if (grow(n)) store(0, inside ? data + offset : text, n);
    return *this;
}

DynString& DynString::operator=(const DynString& other) {
    // A block that grows is the other's only when both are this string, and
    // then it never needs to grow.
    if (grow(other.length)) store(0, other.data, other.length);
    return *this;
}

DynString& DynString::operator=(int value) {
    setIntegerText(value);
    return *this;
}

DynString& DynString::operator=(float value) {
    setNumberText(value);
    return *this;
}

DynString& DynString::operator=(double value) {
    setNumberText(value);
    return *this;
}

void DynString::assignExact(const char* text) {
    text = OrEmpty(text);
    const size_t n = std::strlen(text);
    // A length the 32-bit fields cannot hold ends with error 7 and leaves the string as it was.
    if (n >= UINT32_MAX) {
        FailWithError(kErrorArgument);
        return;
    }
    // The new block is filled before the old one goes: the text may lie in it.
    char* block = new char[n + 1];
    std::memcpy(block, text, n + 1);
    if (hasBlock()) delete[] data;
    data = block;
    capacity = static_cast<uint32_t>(n + 1);
    length = static_cast<uint32_t>(n);
}

DynString& DynString::operator+=(const DynString& other) {
    appendText(other.data, other.length);
    return *this;
}

DynString& DynString::operator+=(const char* text) {
    text = OrEmpty(text);
    appendText(text, std::strlen(text));
    return *this;
}

DynString& DynString::operator+=(double value) {
    const DynString text(value);
    return *this += text;
}

DynString& DynString::operator+=(float value) {
    const DynString text(value);
    return *this += text;
}

DynString& DynString::operator+=(int value) {
    const DynString text(value);
    return *this += text;
}

void DynString::reserve(uint32_t n) { grow(n); }

char* DynString::buffer(uint32_t n) {
    grow(n);
    return data;
}

DynString& DynString::recountLength() {
    if (!hasBlock()) {
        length = 0;
        return *this;
    }
    // The last byte of the block is kept for the terminator.
    length = static_cast<uint32_t>(strnlen(data, capacity - 1));
    data[length] = '\0';
    return *this;
}

void DynString::truncateAt(int position) {
    // A position outside the block is ignored, but the length is recounted either way.
    if (hasBlock() && position >= 0 && static_cast<uint32_t>(position) < capacity) {
        data[position] = '\0';
    }
    recountLength();
}

void DynString::trimTrailingControl() {
    // Example: "AB\r\n" loses its two control bytes and keeps length 2.
    while (length > 0 && static_cast<unsigned char>(data[length - 1]) <= 31) {
        data[--length] = '\0';
    }
}

// A string with no characters yields the static empty text, even when it owns a block.
const char* DynString::cStr() const { return length != 0 ? data : kEmptyText; }

double DynString::toNumber() const { return std::strtod(OrEmpty(data), nullptr); }

int DynString::charAt(int index) const {
    // The bound is the block's end, not the length, so an index past the text but inside the block
    // returns whatever byte the block holds there.
    if (length == 0 || index < 0 || static_cast<uint32_t>(index) >= capacity) return 0;
    return static_cast<unsigned char>(data[index]);
}

DynString& DynString::setChar(int index, int value) {
    // Using capacity - 1 keeps the last byte for the terminator; with no block the call does
    // nothing.
    if (hasBlock() && index >= 0 && static_cast<uint32_t>(index) < capacity - 1) {
        data[index] = static_cast<char>(value);
    }
    return *this;
}

int DynString::compare(const char* text) const { return std::strcmp(OrEmpty(data), OrEmpty(text)); }

int DynString::compareNumber(const double* value) const {
    const double own = toNumber();
    // A NaN on either side fails both tests and counts as equal.
    if (own < *value) return -1;
    if (own > *value) return 1;
    return 0;
}

bool DynString::holds(const char* text) const {
    if (!hasBlock()) return false;
    const auto address = reinterpret_cast<uintptr_t>(text);
    const auto start = reinterpret_cast<uintptr_t>(data);
    // The difference is unsigned: an address below the start wraps to a huge value and fails the
    // bound.
    return address >= start && address - start < capacity;
}

bool DynString::grow(uint64_t n) {
    // There is room when capacity exceeds n, which leaves one byte for the NUL.
    if (capacity > n) return true;
    // Example: n = 100 gives 512, n = 511 gives 512, and n = 512 gives 1024.
    const uint64_t newCapacity = (n & ~(kBlockStep - 1)) + kBlockStep;
    if (newCapacity > UINT32_MAX) {
        FailWithError(kErrorArgument);
        return false;
    }
    char* block = new char[newCapacity];
    if (hasBlock()) {
        // Only the text up to its first NUL is carried over, so bytes written past it are lost.
        const size_t kept = strnlen(data, capacity - 1);
        std::memcpy(block, data, kept);
        block[kept] = '\0';
        delete[] data;
    } else {
        block[0] = '\0';
    }
    data = block;
    capacity = static_cast<uint32_t>(newCapacity);
    return true;
}

void DynString::store(uint32_t offset, const char* text, uint64_t n) {
    const size_t copied = strnlen(text, n);
    std::memmove(data + offset, text, copied);
    // The padding keeps the block NUL-filled up to the new length when the text ends early.
    std::memset(data + offset + copied, 0, n - copied);
    length = static_cast<uint32_t>(offset + n);
    data[length] = '\0';
}

void DynString::appendText(const char* text, uint64_t n) {
    // The text may lie in this string's own block (an append of the string to
    // itself), which growing moves: find it again afterwards.
    const bool inside = holds(text);
    const size_t offset = inside ? static_cast<size_t>(text - data) : 0;
    if (!grow(uint64_t{length} + n)) return;
    store(length, inside ? data + offset : text, n);
}

void DynString::setNumberText(double value) {
    // Number text is written straight into the block, so at least 64 bytes of it are made first.
    if (!grow(64)) return;
    if (value == 0.0) {
        // Either sign of zero reads "0".
        std::strcpy(data, "0");
    } else {
        FormatNumber(value, 10, data);
    }
    recountLength();
}

void DynString::setIntegerText(int value) {
    if (!grow(64)) return;
    // snprintf is bounded by the block size.
    std::snprintf(data, capacity, "%d", value);
    recountLength();
}
