// Conversions, dates, the line reader and the console questions of module
// TzProgIo. Conversions never print: bad input shows only in their error
// flags and defaults.
#include "support/conversions.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/checked_string.h"
#include "support/fixed_number.h"
#include "support/prog_io.h"

namespace vek {
namespace {

constexpr int kMaxFieldWidth = 40;
constexpr size_t kDateTimeLength = 15;  // "19990911 120039"
// Longest text DoubleToString writes (a value like 1e300 has 301 digits).
constexpr int kNumberTextCapacity = 255;

constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct MonthAbbreviation {
  const char* text;
  int month;
};
// The Dutch forms stand beside the English ones: files came from both.
constexpr MonthAbbreviation kMonthAbbreviations[] = {
    {"JAN", 1}, {"FEB", 2},  {"MAA", 3},  {"MAR", 3},  {"APR", 4},
    {"MEI", 5}, {"MAY", 5},  {"JUN", 6},  {"JUL", 7},  {"AUG", 8},
    {"SEP", 9}, {"OCT", 10}, {"OKT", 10}, {"NOV", 11}, {"DEC", 12}};

void TraceEntry(ProgIo& io, const char* operation) {
  io.Trace(kProgIoModule, operation, io.initialized(), trace_level::kProgIo);
}

// "YYYYMMDD HHMMSS"; text needs room for 16 bytes.
void FormatCalendar(char* text, const std::tm& t) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d %02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  const size_t length = strnlen(buffer, kDateTimeLength);
  std::memcpy(text, buffer, length);
  text[length] = '\0';
}

// The white space of the C locale, which the program never
// leaves; tested inline, as every number of a description passes here.
size_t WhiteSpaceLength(const char* text) {
  size_t i = 0;
  while (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')) ++i;
  return i;
}

// Length of the decimal number at the start of text (after white space, as
// strtod skips it): sign, digits, fraction, exponent. Hexadecimal, inf and
// nan are not numbers of a description file.
size_t DecimalNumberLength(const char* text) {
  size_t i = WhiteSpaceLength(text);
  if (text[i] == '+' || text[i] == '-') ++i;
  const size_t digitsStart = i;
  while (IsDigit(text[i])) ++i;
  size_t mantissaDigits = i - digitsStart;
  if (text[i] == '.') {
    const size_t fractionStart = ++i;
    while (IsDigit(text[i])) ++i;
    mantissaDigits += i - fractionStart;
  }
  if (mantissaDigits == 0) return 0;
  if (text[i] == 'e' || text[i] == 'E') {
    size_t e = i + 1;
    if (text[e] == '+' || text[e] == '-') ++e;
    if (IsDigit(text[e])) {
      while (IsDigit(text[e])) ++e;
      i = e;
    }
  }
  return i;
}


// The number whose text is the decimal number text[0..length): the
// correctly rounded value, as strtod gives it. from_chars is exact too but
// takes no '+' and reports a value out of range instead of giving the
// infinity or zero that strtod gives; those rare texts go to strtod.
//
// Most numbers of a description are short: a few digits and a point. Their
// digits make an exact integer (below 2^53 for at most kExactDigits digits)
// and the power of ten they are divided by is exact too, so the one
// division rounds the exact quotient and gives the correctly rounded value,
// the very double from_chars gives, at a fraction of its cost.
constexpr int kExactDigits = 15;
constexpr double kExactPowersOfTen[kExactDigits + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The value of a number without exponent of at most kExactDigits digits,
// or false for any other text.
bool ShortDecimalValue(const char* text, size_t length, double& value) {
  const bool negative = text[0] == '-';
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  uint64_t mantissa = 0;
  int digits = 0;
  int decimals = 0;
  bool point = false;
  for (; i < length; ++i) {
    const char ch = text[i];
    if (ch == '.' && !point) {
      point = true;
      continue;
    }
    if (!IsDigit(ch) || ++digits > kExactDigits) return false;
    mantissa = mantissa * 10 + static_cast<uint64_t>(ch - '0');
    if (point) ++decimals;
  }
  if (digits == 0) return false;
  const double magnitude = static_cast<double>(mantissa) / kExactPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

// The value of the text most numbers of a description are, in one pass:
// a sign or a digit first, then digits with at most one point, at most
// kExactDigits digits and nothing after them; false for any other text.
bool PlainDecimalValue(const char* text, double& value) {
  const char* end = PlainDecimalEnd(text, value);
  return end != nullptr && *end == '\0';
}

double DecimalValue(const char* text, size_t length) {
  double shortValue;
  if (ShortDecimalValue(text, length, shortValue)) return shortValue;
  // A C++ library without a floating-point from_chars (libc++ of the
  // WebAssembly build) reads with strtod alone, which rounds alike.
#ifdef __cpp_lib_to_chars
  const char* first = text + (text[0] == '+' ? 1 : 0);
  double value = 0;
  const auto [end, error] = std::from_chars(first, text + length, value);
  if (error == std::errc() && end == text + length) return value;
#endif
  return std::strtod(std::string(text, length).c_str(), nullptr);
}

// strtol, held to 32 bits as on the machines the files were written for.
int32_t Strtol32(const char* text, char** end) {
  const long value = std::strtol(text, end, 10);
  return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// Reads to the end of the line; false when the input ended first.
bool SkipLine(std::FILE* in) {
  int c;
  while ((c = std::getc(in)) != '\n') {
    if (c == EOF) return false;
  }
  return true;
}

}  // namespace

// The arithmetic is ShortDecimalValue's, so the value is the same.
const char* PlainDecimalEnd(const char* text, double& value) {
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!IsDigit(*p)) return nullptr;
  uint64_t mantissa = 0;
  int digits = 0;
  for (; IsDigit(*p); ++p, ++digits) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  int decimals = 0;
  if (*p == '.') {
    for (++p; IsDigit(*p); ++p, ++decimals) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    }
  }
  if (digits + decimals > kExactDigits) return nullptr;
  const double magnitude = static_cast<double>(mantissa) / kExactPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return p;
}

void NormalizeDateTime(char* text, int withSeparators) {
  std::string s;
  for (const char* p = text; *p != '\0'; ++p) {
    if (IsDigit(*p) ||
        (*p == ' ' && s.size() >= 6 && s.back() != ' ')) {
      s += *p;
    }
  }
  if (!s.empty() && s.back() == ' ') s.pop_back();
  if (!s.empty()) {
    // Years 00-59 are 2000-2059, 60-99 are 1960-1999.
    if ((s.size() > 6 && s[6] == ' ') || s.size() < 8) s.insert(0, s[0] < '6' ? "20" : "19");
    if (s.size() <= 8 && s.size() % 2 == 1) s.pop_back();
    if (s.find(' ') == std::string::npos && s.size() > 8) s.insert(8, " ");
    // The time digits come in pairs.
    if (s.size() >= 9 && s.size() <= 15 && s.size() % 2 == 0) s.pop_back();
    if (s.size() > 18) s.resize(18);
    if (!s.empty() && s.back() == ' ') s.pop_back();
    if (withSeparators != 0) {
      const size_t length = s.size();
      if (length > 15) s.insert(15, ".");
      if (length > 13) s.insert(13, ":");
      if (length > 11) s.insert(11, ":");
      if (length > 6) s.insert(6, "-");
      if (length > 4) s.insert(4, "-");
    }
  }
  std::memcpy(text, s.c_str(), s.size() + 1);
}

void FormatDateTime(ProgIo& io, char* text, std::time_t time) {
  TraceEntry(io, "FormatDateTime");
  std::tm local{};
  localtime_r(&time, &local);
  FormatCalendar(text, local);
}

void DateTime(ProgIo& io, char* text) {
  TraceEntry(io, "DateTime");
  // A fixed "now" makes documents reproducible; it reads the same in every
  // time zone.
  const std::string epoch = io.GetSymbol("SOURCE_DATE_EPOCH");
  if (!epoch.empty()) {
    char* end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(epoch.c_str(), &end, 10);
    if (*end == '\0' && errno == 0) {
      const std::time_t fixed = static_cast<std::time_t>(seconds);
      std::tm utc{};
      if (gmtime_r(&fixed, &utc) != nullptr) {
        FormatCalendar(text, utc);
        return;
      }
    }
  }
  FormatDateTime(io, text, std::time(nullptr));
}

double HhMmSs(ProgIo& io) {
  TraceEntry(io, "HhMmSs");
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const int hundredths = static_cast<int>(now.tv_nsec / 10000000);
  return local.tm_sec + 60.0 * local.tm_min + 3600.0 * local.tm_hour + 0.01 * hundredths;
}

void MonthName(ProgIo& io, char* text, int month, int capacity) {
  TraceEntry(io, "MonthName");
  const char* name = month >= 1 && month <= 12 ? kMonthNames[month - 1] : "???";
  StringCopy(&io, text, capacity, name, 0);
}

int MonthNumber(ProgIo& io, const char* text) {
  io.Trace(kProgIoModule, "MonthNumber", 1, trace_level::kProgIo, "%s", text);
  char key[4] = {};
  std::strncpy(key, text, 3);
  UpString(key);
  for (const MonthAbbreviation& entry : kMonthAbbreviations) {
    if (std::strcmp(key, entry.text) == 0) return entry.month;
  }
  return 0;
}

void LongToString(ProgIo& io, char* text, long value, int width) {
  TraceEntry(io, "LongToString");
  width = std::clamp(width, 1, kMaxFieldWidth);
  std::snprintf(text, kNumberTextCapacity + 1, "%*ld", width, value);
}

void DoubleToString(ProgIo& io, char* text, double value, int width, int decimals) {
  TraceEntry(io, "DoubleToString");
  width = std::clamp(width, 1, kMaxFieldWidth);
  decimals = std::clamp(decimals, 0, kMaxFieldWidth);
  if (FormatFixedFast(text, value, width, decimals) != nullptr) return;
  std::snprintf(text, kNumberTextCapacity + 1, "%*.*f", width, decimals, value);
}

double DoubleFromString(ProgIo& io, const char* text, int16_t* error) {
  TraceEntry(io, "DoubleFromString");
  if (error != nullptr) *error = 0;
  if (text[0] == '\0') return 0;
  double plain;
  if (PlainDecimalValue(text, plain)) return plain;
  const size_t length = DecimalNumberLength(text);
  double value = 0;
  if (length > 0) {
    const size_t blanks = WhiteSpaceLength(text);
    value = DecimalValue(text + blanks, length - blanks);
  }
  const bool clean =
      text[length] == '\0' && (text[0] == '-' || text[0] == '+' || IsDigit(text[0]));
  if (!clean && error != nullptr) *error = 1;
  return value;
}

int32_t LongFromString(ProgIo& io, const char* text, int16_t* error) {
  TraceEntry(io, "LongFromString");
  if (error != nullptr) *error = 0;
  char* end = nullptr;
  const int32_t value = Strtol32(text, &end);
  if (*end != '\0' && error != nullptr) *error = 1;
  return value;
}

int16_t IntFromPar(ProgIo& io, const char* text, int16_t defaultValue) {
  TraceEntry(io, "IntFromPar");
  char* end = nullptr;
  const int32_t value = Strtol32(text, &end);
  return *end != '\0' ? defaultValue : Cut16(value);
}

int32_t RoundBeyondInt32(double value) {
  const double shifted = value - 0.5;
  if (std::isnan(value)) return 0;
  const double rounded = std::ceil(shifted);
  if (rounded >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (rounded <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

namespace {

// The state of ReadLn's reading: what is stored of the line so far.
struct LinePiece {
  char* text;
  int capacity;
  int stored = 0;
  bool anyRead = false;
  bool ended = true;
  bool done = false;

  // Takes one character of the stream. A full buffer ends the piece,
  // whatever its last character is; the line goes on unless that character
  // was its newline. Carriage returns are dropped.
  void Take(char c) {
    anyRead = true;
    text[stored++] = c;
    if (stored == capacity) {
      ended = c == '\n';
      done = true;
    } else if (c == '\n') {
      --stored;
      done = true;
    } else if (c == '\r') {
      --stored;
    }
  }
};

/// Bytes fgets is given at a time: most lines end within the first, so
/// that the buffer prepared and searched for a line is no larger.
constexpr size_t kReadWindow = 128;

// The first part of the piece in library calls instead of one call a
// character: fgets reads what Take would take up to the newline or the full
// buffer, a window at a time. Its NUL cannot tell how much was read where
// the line holds a NUL itself, so each window is filled with newlines
// first: fgets stops at the first newline it reads, so the last NUL is the
// one it wrote, and where a read error stops it without a NUL, the first
// newline marks the end of what it read. A carriage return among the
// characters makes Take go over them one by one, since it does not count
// them; ReadLn reads the rest of the piece.
void ReadFirstPart(std::FILE* stream, LinePiece& piece) {
  const size_t room = static_cast<size_t>(piece.capacity) + 1;
  size_t at = 0;
  for (;;) {
    char* part = piece.text + at;
    const size_t window = std::min(room - at, kReadWindow);
    std::memset(part, '\n', window);
    const bool terminated = fgets_unlocked(part, static_cast<int>(window), stream) != nullptr;
    const void* end = terminated ? memrchr(part, '\0', window) : std::memchr(part, '\n', window);
    const int count = end == nullptr ? 0 : static_cast<int>(static_cast<const char*>(end) - part);
    if (std::memchr(part, '\r', static_cast<size_t>(count)) != nullptr) {
      // Take stores each character at or before the place it is read from.
      for (int i = 0; i < count && !piece.done; ++i) piece.Take(part[i]);
    } else if (count > 0) {
      piece.anyRead = true;
      piece.stored = static_cast<int>(at) + count;
      const bool newline = part[count - 1] == '\n';
      if (piece.stored == piece.capacity) {
        piece.ended = newline;
        piece.done = true;
      } else if (newline) {
        --piece.stored;
        piece.done = true;
      } else if (terminated && static_cast<size_t>(count) + 1 == window) {
        // The window is full and the line goes on: the next window.
        at += static_cast<size_t>(count);
        continue;
      }
    }
    // Without a NUL from fgets the stream ended or failed: nothing follows.
    if (!terminated) piece.done = true;
    return;
  }
}

}  // namespace

int ReadLn(ProgIo& io, std::FILE* stream, char* text, int capacity, bool* lineEnded) {
  io.Trace(kProgIoModule, "ReadLn", io.initialized(), trace_level::kReadLn);
  capacity = DestCapacity(capacity);
  LinePiece piece{text, capacity};
  ReadFirstPart(stream, piece);
  // What fgets could not take: the rest after carriage returns, or nothing
  // at the end of the stream. The streams are never shared between
  // threads: the unlocked read saves taking the stream's lock each time.
  int c;
  while (!piece.done && (c = getc_unlocked(stream)) != EOF) piece.Take(static_cast<char>(c));
  text[piece.stored] = '\0';
  text[capacity] = '\0';
  if (!GuardIntact(text, capacity)) StrCheck(&io, text, "ReadLn", capacity);
  if (lineEnded != nullptr) *lineEnded = piece.ended;
  return piece.anyRead ? piece.stored : -1;
}

int AskIf(ProgIo& io, const char* question, int defaultValue) {
  TraceEntry(io, "AskIf");
  for (;;) {
    std::fprintf(io.out, "%s (Y/N/?) [%c]? ", question, defaultValue != 0 ? 'Y' : 'N');
    std::fflush(io.out);
    const int c = std::getc(io.in);
    if (c == '\n') return defaultValue != 0 ? 1 : 0;
    if (c == EOF) return 0;
    const bool lineEnded = SkipLine(io.in);
    if (c == '?' && lineEnded) {
      std::fputs("  > Answer with Y or N followed by the <ENTER> key.\n", io.out);
      std::fputs("  > Answering with only <ENTER> key results in the value given between the [].\n",
                 io.out);
      std::fputs("  > Answering with end_of_file results in NO.\n", io.out);
      continue;
    }
    return IsOneOf(c, "YyJj") ? 1 : 0;
  }
}

int16_t AskInt(ProgIo& io, const char* question, int16_t defaultValue, int16_t min, int16_t max) {
  TraceEntry(io, "AskInt");
  const std::string prompt = FormatString("%s (%d..%d)[%d]? ", question, min, max, defaultValue);
  CheckedString<255> answer;
  for (;;) {
    std::fprintf(io.out, "\r%79s\r%s", " ", prompt.c_str());
    std::fflush(io.out);
    const int length = ReadLn(io, io.in, answer.data(), answer.kCapacity);
    if (length < 0) return defaultValue;
    if (io.TestMode != 0) {
      std::fprintf(io.out, " answer(%d/%d): <%s>   default: %d  >> %d\n", length, answer[0],
                   answer.c_str(), defaultValue, defaultValue);
    }
    if (answer.empty()) return defaultValue;
    int16_t error = 0;
    const int32_t value = LongFromString(io, answer.c_str(), &error);
    if (error == 0 && value >= min && value <= max) return static_cast<int16_t>(value);
    std::fprintf(io.err, "%cValue in error: %s", io.AlarmCharacter, answer.c_str());
    std::fflush(io.err);
  }
}

void PressEnter(ProgIo& io) {
  TraceEntry(io, "PressEnter");
  std::fputs("\rPress <ENTER> to continue ... ", io.out);
  std::fflush(io.out);
  int c;
  while ((c = std::getc(io.in)) != EOF) {
    if (IsOneOf(c, "qQxX")) io.QuitRequested = 1;
    if (c == '\n') break;
  }
}

}  // namespace vek
