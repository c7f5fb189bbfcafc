// BASIC text functions. Texts are bytes: positions are 0-based, comparisons
// exact, and case conversion knows only the ASCII letters. Arguments are never
// changed; every function returns a new text or a number.
#pragma once

#include <cstdint>

#include "core/dyn_string.h"
#include "core/typed_array.h"

DynString LCASE_S(const DynString& s);
DynString UCASE_S(const DynString& s);
// The one character of the code's low 8 bits; code 0 gives the empty text.
DynString CHR_S(double code);
double ASC(const DynString& s);
double LEN(const DynString& s);
// The length of the number's text.
double LEN(double value);

// Position of the first occurrence of `find` in `text`, -1 when there is none;
// an empty `find` gives 0.
double INSTR(const char* text, const char* find);
double INSTR(const char* text, const DynString& find);
double INSTR(const DynString& text, const char* find);
double INSTR(const DynString& text, const DynString& find);

// `count` bytes from `start`; out-of-range positions and counts give less or
// the empty text.
DynString MID_S(const DynString& s, double start, double count);
// Every occurrence of `find`, left to right and without overlaps, replaced by
// `rep`; the inserted text is not searched again.
DynString REPLACE_S(const DynString& s, const DynString& find, const DynString& rep);
// The length of REPLACE_S's result for these texts, counted without building
// it (it may be past what a text can hold).
uint64_t ReplacedLength(const DynString& s, const DynString& find, const DynString& rep);
// Splits `text` at any byte of `delimiters` into `parts`; runs of delimiters
// count as one. Returns the number of parts.
double SPLITTEXT(const DynString& text, TypedArray<DynString>& parts, const DynString& delimiters);

// Two upper-case hexadecimal digits per byte.
DynString BytesToHex(const uint8_t* bytes, int n);
// Turns every '\\' into '/'.
void NormalizePath(DynString& path);
// The first character of `text` that is in `set`; null when there is none.
const char* FindFirstOf(const char* text, const char* set);
// The first character of `text` that is not in `set`; the end of the text
// (its NUL) when every character is in the set.
const char* FindFirstNotOf(const char* text, const char* set);
