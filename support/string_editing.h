// In-place editing of texts (module TzProgIo): deleting, inserting,
// stripping blanks, substrings and splitting at separators. Blank means the
// space character only. Positions count from 0; capacities of 0 or less
// mean 255 as for every checked string.
#pragma once

#include <cstdint>
#include <string>

namespace vek {

class ProgIo;

void DelChars(ProgIo& io, char* text, int16_t start, int16_t count);
void InsertString(ProgIo& io, const char* insert, char* text, int start, int capacity);
void StripTrailing(ProgIo& io, char* text);
void StripBlanks(ProgIo& io, char* text);
void StripMultipleBlanks(ProgIo& io, char* text);
void SubString(ProgIo& io, char* out, int outCapacity, const char* text, int start, int count,
               int textCapacity);
/// head = text up to its first separator; text keeps the rest; both stripped.
void SplitString(ProgIo& io, char* head, int headCapacity, char* text, int textCapacity,
                 const char* separators);
/// As SplitString, at the last separator.
void SplitStringRight(ProgIo& io, char* head, int headCapacity, char* text, int textCapacity,
                      const char* separators);

/// The text with every control byte (below 32, and 127) shown as a
/// backslash and three octal digits ("\033" for Esc), as ls and git show
/// them, so that bytes of a description never reach a terminal raw. Other
/// bytes stay as they are.
std::string EscapeControlBytes(const std::string& text);

}  // namespace vek
