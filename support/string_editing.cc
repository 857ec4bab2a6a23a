// In-place text editing of module TzProgIo. The operations that write a
// checked string keep within its capacity and test its guard afterwards.
#include "support/string_editing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "support/checked_string.h"
#include "support/prog_io.h"

namespace vek {
namespace {

void TraceEntry(ProgIo& io, const char* operation) {
  io.Trace(kProgIoModule, operation, io.initialized(), trace_level::kProgIo);
}

int Length(const char* text) { return static_cast<int>(std::strlen(text)); }

// head = the text before the separator, text = what follows it; without a
// separator head takes the whole text. Both are stripped.
void SplitAt(ProgIo& io, char* head, int headCapacity, char* text, int textCapacity,
             const char* separator) {
  // The head must be copied out before text is cleared or moved, since both work on the same
  // buffer. With a comma as separator, "a , b" leaves "a" in head and "b" in text; the separator
  // itself is dropped.
  if (separator == nullptr) {
    StringCopy(&io, head, headCapacity, text, textCapacity);
    text[0] = '\0';
  } else {
    const int position = static_cast<int>(separator - text);
    SubString(io, head, headCapacity, text, 0, position, textCapacity);
    std::memmove(text, separator + 1, std::strlen(separator + 1) + 1);
  }
  StripBlanks(io, head);
  StripBlanks(io, text);
}

}  // namespace

// Positions count from 0: start 1 and count 2 turn "abcdef" into "adef". A count reaching past the
// end cuts the text at start; a start outside the text or a count below 1 changes nothing.
void DelChars(ProgIo& io, char* text, int16_t start, int16_t count) {
  TraceEntry(io, "DelChars");
  const int length = Length(text);
  if (count < 1 || start < 0 || start >= length) return;
  if (start + count <= length) {
    std::memmove(text + start, text + start + count, length - start - count + 1);
  } else {
    text[start] = '\0';
  }
}

// Inserts at start, or at the nearest end when start lies outside the text. The buffer needs
// capacity + 1 bytes, and insert must not point into text, whose tail moves before insert is read.
// With capacity 6, "XY" put into "abcdef" at 2 gives "abXYcd": count is 2, kept is 2, and "ef" is
// lost.
void InsertString(ProgIo& io, const char* insert, char* text, int start, int capacity) {
  TraceEntry(io, "InsertString");
  if (capacity < 1) capacity = kDefaultCapacity;
  if (insert[0] == '\0') return;
  const int length = Length(text);
  start = std::clamp(start, 0, std::min(length, capacity));
  const int count = std::min(Length(insert), capacity - start);
  if (io.CheckAllStrings != 0) {
    StrCheck(&io, insert, "InsertString.From", 0);
    if (text[0] != '\0') StrCheck(&io, text, "InsertString.To", 0);
  }
  // The tail moves right; what passes the capacity is lost.
  const int kept = std::min(length - start, capacity - start - count);
  std::memmove(text + start + count, text + start, kept);
  text[start + count + kept] = '\0';
  text[capacity] = '\0';
  std::memmove(text + start, insert, count);
  // A damaged guard is reported even when CheckAllStrings is off.
  if (!GuardIntact(text, capacity) || io.CheckAllStrings != 0) {
    StrCheck(&io, text, "InsertString.New", capacity);
  }
}

void StripTrailing(ProgIo& io, char* text) {
  TraceEntry(io, "StripTrailing");
  int length = Length(text);
  while (length > 0 && text[length - 1] == ' ') --length;
  text[length] = '\0';
}

void StripBlanks(ProgIo& io, char* text) {
  TraceEntry(io, "StripBlanks");
  // Trailing blanks go first, so a text of blanks alone is already empty when the leading ones are
  // counted.
  StripTrailing(io, text);
  const size_t leading = std::strspn(text, " ");
  if (leading > 0) std::memmove(text, text + leading, std::strlen(text + leading) + 1);
}

// Drops a blank at the start or after a kept blank. A trailing run still leaves one blank: "  a  b
// " becomes "a b ".
void StripMultipleBlanks(ProgIo& io, char* text) {
  TraceEntry(io, "StripMultipleBlanks");
  char* kept = text;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ' ' && (kept == text || kept[-1] == ' ')) continue;
    *kept++ = *p;
  }
  *kept = '\0';
}

// Copies up to count characters from start, counted from 0; a start outside the text gives an
// empty out. A negative textCapacity stands for the default, and 0 lifts that limit.
void SubString(ProgIo& io, char* out, int outCapacity, const char* text, int start, int count,
               int textCapacity) {
  TraceEntry(io, "SubString");
  outCapacity = DestCapacity(outCapacity);
  if (textCapacity < 0) textCapacity = kDefaultCapacity;
  if (io.CheckAllStrings != 0) StrCheck(&io, text, "SubString.From", textCapacity);
  int copied = 0;
  if (start >= 0 && start < Length(text)) {
    // Keeps the copy inside the source's capacity: with textCapacity 5 and start 2, a count of 10
    // becomes 3. A start beyond the capacity makes count negative, and nothing is copied.
    if (textCapacity > 0) count = std::min(count, textCapacity - start);
    const int wanted = std::min(outCapacity, count);
    while (copied < wanted && text[start + copied] != '\0') ++copied;
    std::memmove(out, text + start, copied);
  }
  out[copied] = '\0';
  if (!GuardIntact(out, outCapacity) || io.CheckAllStrings != 0) {
    StrCheck(&io, out, "SubString.New", outCapacity);
  }
}

// Cuts at the first character found in separators: with "=", "a=b=c" gives head "a" and text
// "b=c".
void SplitString(ProgIo& io, char* head, int headCapacity, char* text, int textCapacity,
                 const char* separators) {
  TraceEntry(io, "SplitString");
  char* separator = std::strpbrk(text, separators);
  SplitAt(io, head, DestCapacity(headCapacity), text, DestCapacity(textCapacity), separator);
}

// Cuts at the last separator instead, found by searching on from each hit: "a=b=c" gives "a=b" and
// "c".
void SplitStringRight(ProgIo& io, char* head, int headCapacity, char* text, int textCapacity,
                      const char* separators) {
  TraceEntry(io, "SplitStringRight");
  char* separator = nullptr;
  for (char* p = std::strpbrk(text, separators); p != nullptr;
       p = std::strpbrk(p + 1, separators)) {
    separator = p;
  }
  SplitAt(io, head, DestCapacity(headCapacity), text, DestCapacity(textCapacity), separator);
}

std::string EscapeControlBytes(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char ch : text) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, are not taken for control bytes and
    // pass unchanged. A newline becomes the four characters \012.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += ch;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03o", byte);
    shown += escape;
  }
  return shown;
}

}  // namespace vek
