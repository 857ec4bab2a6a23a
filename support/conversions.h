// Number, date and time conversions, the line reader of all file input and
// the console questions (module TzProgIo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "support/fixed_number.h"

namespace vek {

class ProgIo;

/// '0'..'9' only, whatever the locale.
inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }
/// True when c is one of the characters of set; the end of input (EOF), the
/// string end and characters beyond ASCII never are.
inline bool IsOneOf(int c, const char* set) { return c > 0 && std::strchr(set, c) != nullptr; }

/// Brings a free date-time text into "YYYYMMDD HHMMSS..." form, with
/// separators ("YYYY-MM-DD HH:MM:SS") when asked. The result may be two
/// characters longer than the text; text needs room for 24 bytes.
void NormalizeDateTime(char* text, int withSeparators);
/// "%04d%02d%02d %02d%02d%02d" of the calendar time in local time.
void FormatDateTime(ProgIo& io, char* text, std::time_t time);
/// FormatDateTime of now. SOURCE_DATE_EPOCH, when it holds an integer,
/// stands for now and is shown in UTC, so that documents are reproducible.
void DateTime(ProgIo& io, char* text);
double HhMmSs(ProgIo& io);
void MonthName(ProgIo& io, char* text, int month, int capacity);
int MonthNumber(ProgIo& io, const char* text);
/// "%*ld" with width 1..40; text needs room for 41 bytes.
void LongToString(ProgIo& io, char* text, long value, int width);
/// "%*.*f" with width and decimals held to 1..40 and 0..40; a longer
/// result (a huge value) is cut at 255 characters.
void DoubleToString(ProgIo& io, char* text, double value, int width, int decimals);
/// The plain decimal number (a sign or a digit first, then digits with at
/// most one point, at most 15 digits) that starts the text, as
/// DoubleFromString gives it; the character after it, or null when the
/// text starts with no such number. For readers that convert in place.
const char* PlainDecimalEnd(const char* text, double& value);
/// error (may be null) becomes 1 when the text is not a clean number.
double DoubleFromString(ProgIo& io, const char* text, int16_t* error);
/// 32-bit result; error (may be null) becomes 1 when characters follow.
int32_t LongFromString(ProgIo& io, const char* text, int16_t* error);
int16_t IntFromPar(ProgIo& io, const char* text, int16_t defaultValue);
/// Round for NaN and values beyond the 32-bit range: 0 and saturated.
int32_t RoundBeyondInt32(double value);
/// ceil(value - 0.5): halves round down. NaN gives 0; values beyond the
/// 32-bit range saturate. Inline, as every converted point is rounded.
inline int32_t Round(double value) {
  const double shifted = value - 0.5;
  // Inside the 32-bit range ceil is the truncation, one up for a positive
  // remainder: cheaper than ceil where the processor has no rounding
  // instruction. The test fails for NaN, which goes the long way.
  if (shifted > INT32_MIN && shifted < INT32_MAX) {
    const int32_t truncated = static_cast<int32_t>(shifted);
    return shifted > truncated ? truncated + 1 : truncated;
  }
  return RoundBeyondInt32(value);
}
/// Cuts a value to 16 bits the way a 16-bit store does (modulo 65536).
inline int16_t Cut16(int32_t value) { return static_cast<int16_t>(value); }
/// Reads one line (CR dropped, newline ends it) of at most capacity
/// characters into text, a checked string of that capacity; the length
/// read, or -1 at the end of the stream. A line longer than capacity comes
/// in pieces; lineEnded, when given, tells whether this piece ended its
/// physical line (newline or end of stream) or the line goes on.
int ReadLn(ProgIo& io, std::FILE* stream, char* text, int capacity, bool* lineEnded = nullptr);
/// 1 for yes, 0 for no; end of input answers no.
int AskIf(ProgIo& io, const char* question, int defaultValue);
/// An int within min..max; end of input gives the default.
int16_t AskInt(ProgIo& io, const char* question, int16_t defaultValue, int16_t min, int16_t max);
/// Waits for Enter; q or x sets QuitRequested.
void PressEnter(ProgIo& io);

}  // namespace vek
