// The runtime string: a NUL-terminated byte text in a block of its own that
// grows in steps of 512 bytes. A string without a block points at the shared,
// read-only EmptyStringBuffer, so `data` is never null while the string lives.
#pragma once

#include <cstdint>

// The one shared empty text (a single NUL byte); never written, never freed.
extern const char* const EmptyStringBuffer;

class DynString {
public:
    char* data;         // the text; EmptyStringBuffer while the string has no block
    uint32_t capacity;  // bytes of the owned block, 0 without one
    uint32_t length;    // characters before the terminating NUL

    DynString();
    DynString(const char* text);
    DynString(const DynString& other);
    explicit DynString(int value);
    explicit DynString(float value);
    explicit DynString(double value);
    ~DynString();

    DynString& operator=(const char* text);
    DynString& operator=(const DynString& other);
    DynString& operator=(int value);
    DynString& operator=(float value);
    DynString& operator=(double value);

    // Replaces the block by one of exactly strlen(text) + 1 bytes.
    void assignExact(const char* text);

    DynString& operator+=(const DynString& other);
    DynString& operator+=(const char* text);
    DynString& operator+=(double value);
    DynString& operator+=(float value);
    DynString& operator+=(int value);

    // Makes `capacity` greater than n: the smallest multiple of 512 above n.
    // Never shrinks or moves a block that is already large enough.
    void reserve(uint32_t n);
    // At least n + 1 writable bytes for a text written in place; call
    // recountLength afterwards.
    char* buffer(uint32_t n);
    DynString& recountLength();
    void truncateAt(int position);
    // Removes trailing characters with codes 0 to 31.
    void trimTrailingControl();

    const char* cStr() const;
    uint32_t getLength() const { return length; }
    double toNumber() const;
    int charAt(int index) const;
    DynString& setChar(int index, int value);
    int compare(const char* text) const;
    // -1, 0 or 1 as the text's number is below, equal to (or NaN) or above *value.
    int compareNumber(const double* value) const;

private:
    bool hasBlock() const { return data != EmptyStringBuffer && data != nullptr; }
    // Whether `text` points into this string's own block.
    bool holds(const char* text) const;
    // Grows the block to hold n characters and the NUL; n is a 64-bit count so
    // that sums of lengths cannot wrap. False (after error 7) when n cannot be held.
    bool grow(uint64_t n);
    // Stores n characters of `text` at `offset` (stopping at a NUL, the rest
    // filled with NUL bytes) and sets the length; `text` may lie in this block.
    void store(uint32_t offset, const char* text, uint64_t n);
    void appendText(const char* text, uint64_t n);
    void setNumberText(double value);
    void setIntegerText(int value);
};
