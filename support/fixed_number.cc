// The fast fixed-point number writer: "%.*f" by integer arithmetic. Its own
// file, with nothing but the standard library, so that the export module,
// which links no converter code, writes its numbers with the same digits.
#include "support/fixed_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vek {
namespace {

constexpr int kMaxFieldWidth = 40;
// Longest text a number takes (a value like 1e300 has 301 digits).
constexpr int kNumberTextCapacity = 255;

// Fixed-point text by integer arithmetic, for the common case of a modest
// value with few decimals; printf's exact conversion is many times slower
// and dominates the writing of a document. The result must be the one
// "%.*f" gives: printf rounds the exact binary value to nearest (ties to
// even), while value * 10^decimals may be off by half a unit in its last
// place. Below kFastScaledLimit that unit is at most 2^-23, and the
// fraction of the scaled value is a whole number of such units: when it is
// not one half, the exact product lies on the same side of the tie. When it
// is, the product's rounding error, which fma gives exactly, says where the
// exact value lies: above, below or on the tie.
constexpr int kFastMaxDecimals = 9;
constexpr double kFastScaledLimit = 1e9;
constexpr double kPowersOfTen[kFastMaxDecimals + 1] = {1,   1e1, 1e2, 1e3, 1e4,
                                                       1e5, 1e6, 1e7, 1e8, 1e9};

constexpr uint32_t kUnitPowersOfTen[10] = {1,      10,      100,      1000,      10000,
                                           100000, 1000000, 10000000, 100000000, 1000000000};

// How many digits units has (0 for 0): the bit length times log10(2) (as
// 1233 / 4096) comes within one of it, one comparison decides.
int DecimalDigitCount(uint32_t units) {
  const int bits = 32 - __builtin_clz(units | 1);
  const int estimate = (bits * 1233) >> 12;
  return estimate + (units >= kUnitPowersOfTen[estimate] ? 1 : 0);
}

// "00" to "99", two characters each: digits are written in pairs, halving
// the divisions.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two lowest digits of units before p and drops them from units.
char* WriteDigitPair(char* p, uint32_t& units) {
  const uint32_t pair = units % 100;
  units /= 100;
  p -= 2;
  std::memcpy(p, kDigitPairs + 2 * pair, 2);
  return p;
}

// Writes the digits of units, with a point before the last `decimals`, so
// that the text ends just before `end`; returns where it starts. The units
// stay below kFastScaledLimit + 1, so 32 bits hold them.
char* WriteFixedDigits(char* end, uint32_t units, int decimals) {
  char* p = end;
  int left = decimals;
  for (; left >= 2; left -= 2) p = WriteDigitPair(p, units);
  if (left == 1) {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  if (decimals > 0) *--p = '.';
  while (units >= 100) p = WriteDigitPair(p, units);
  if (units >= 10) return WriteDigitPair(p, units);
  *--p = static_cast<char>('0' + units);
  return p;
}

// The magnitude of value in units of its last decimal, rounded as printf
// rounds the exact binary value; false for what the short cut leaves to
// printf: NaN, infinities, large values and many decimals.
inline bool RoundedUnits(double value, int decimals, uint32_t& units) {
  if (decimals > kFastMaxDecimals) return false;
  const double scaled = std::fabs(value) * kPowersOfTen[decimals];
  if (!(scaled < kFastScaledLimit)) return false;
  // Adding 2^52 rounds to a whole number, to nearest and ties to even, and
  // leaves it in the low bits of the sum: no conversion to wait for. That
  // is the rounding wanted wherever the fraction is not one half; the
  // difference to the sum, exact as both are close, shows the halves.
  constexpr double kTwoPow52 = 4503599627370496.0;
  const double shifted = scaled + kTwoPow52;
  uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  units = static_cast<uint32_t>(bits);
  const double beyond = scaled - (shifted - kTwoPow52);
  if (__builtin_expect(std::fabs(beyond) == 0.5, 0)) {
    const uint32_t whole = beyond > 0 ? units : units - 1;
    const double error = std::fma(std::fabs(value), kPowersOfTen[decimals], -scaled);
    const bool up = error > 0 || (error == 0 && whole % 2 == 1);
    units = whole + (up ? 1 : 0);
  }
  return true;
}

// The eight decimal digits of units (below 10^8, leading zeros included)
// as characters, the most significant in the lowest byte: the halves,
// quarters and digits are split in all lanes of one word at once, by
// multiplications with reciprocals that are exact below 10,000 (by 100)
// and below 100 (by 10). Byte order is the machine's, little-endian.
inline uint64_t EightDigitCharacters(uint32_t units) {
  uint64_t v = (units / 10000) | (static_cast<uint64_t>(units % 10000) << 32);
  const uint64_t hundreds = ((v * 10486) >> 20) & 0x0000007F0000007FULL;
  v = hundreds | ((v - hundreds * 100) << 16);
  const uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000FULL;
  v = tens | ((v - tens * 10) << 8);
  return v + 0x3030303030303030ULL;
}

/// Digits EightDigitCharacters gives, and the most decimals ShortFixedText
/// writes with at least one digit before the point.
constexpr int kShortDigits = 8;
constexpr uint32_t kShortUnitsLimit = 100000000;
/// Bytes ShortFixedText stores: its text (at most sign, eight digits and
/// the point) and what follows it, in one move.
constexpr size_t kShortFixedStore = 16;

// Most numbers of a document are page coordinates below 1000 with one
// decimal: their texts are looked up. Each entry holds the text ("0.0" to
// "999.9") in its low bytes and the text's length in its top byte.
constexpr uint32_t kTenthsCount = 10000;
constexpr int kLengthShift = 56;

struct TenthsTexts {
  uint64_t entries[kTenthsCount];
};

constexpr TenthsTexts MakeTenthsTexts() {
  TenthsTexts table{};
  for (uint32_t units = 0; units < kTenthsCount; ++units) {
    char text[8] = {};
    int length = 0;
    const uint32_t whole = units / 10;
    if (whole >= 100) text[length++] = static_cast<char>('0' + whole / 100);
    if (whole >= 10) text[length++] = static_cast<char>('0' + whole / 10 % 10);
    text[length++] = static_cast<char>('0' + whole % 10);
    text[length++] = '.';
    text[length++] = static_cast<char>('0' + units % 10);
    uint64_t entry = static_cast<uint64_t>(length) << kLengthShift;
    for (int i = 0; i < length; ++i) entry |= static_cast<uint64_t>(text[i]) << (8 * i);
    table.entries[units] = entry;
  }
  return table;
}

constexpr TenthsTexts kTenthsTexts = MakeTenthsTexts();

// The looked-up text of units tenths, with the sign before it, stored in
// one move of eight bytes; its length.
inline size_t TenthsText(char* text, uint32_t units, bool negative) {
  const uint64_t entry = kTenthsTexts.entries[units];
  uint64_t characters = entry & ((uint64_t{1} << kLengthShift) - 1);
  size_t length = static_cast<size_t>(entry >> kLengthShift);
  if (negative) {
    characters = (characters << 8) | '-';
    ++length;
  }
  std::memcpy(text, &characters, sizeof characters);
  return length;
}

// "%1.*f" of value into text, which has room for kShortFixedStore bytes;
// its length, or 0 (text untouched) where the value needs more than eight
// digits or RoundedUnits declines. The text is put together in registers
// and stored in one move: bytes stored piecemeal and read back as a block
// would stall the processor on every number.
inline size_t ShortFixedText(char* text, double value, int decimals) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "digits are laid out little-endian");
  uint32_t units;
  if (decimals >= kShortDigits || !RoundedUnits(value, decimals, units) ||
      units >= kShortUnitsLimit) {
    return 0;
  }
  // printf writes the sign of a negative zero and of what rounds to zero.
  const bool negative = std::signbit(value);
  if (decimals == 1 && units < kTenthsCount) return TenthsText(text, units, negative);
  const uint64_t digits = EightDigitCharacters(units);
  // The leading zeros are dropped, but one digit stays before the point.
  const int shown = std::max(DecimalDigitCount(units), decimals + 1);
  const uint64_t kept = digits >> (8 * (kShortDigits - shown));
  unsigned __int128 characters = kept;
  if (decimals > 0) {
    const int wholeDigits = shown - decimals;
    const uint64_t whole = kept & ((uint64_t{1} << (8 * wholeDigits)) - 1);
    const uint64_t fraction = kept >> (8 * wholeDigits);
    characters = whole | (static_cast<unsigned __int128>('.') << (8 * wholeDigits)) |
                 (static_cast<unsigned __int128>(fraction) << (8 * (wholeDigits + 1)));
  }
  size_t length = static_cast<size_t>(shown) + (decimals > 0 ? 1 : 0);
  if (negative) {
    characters = (characters << 8) | '-';
    ++length;
  }
  std::memcpy(text, &characters, kShortFixedStore);
  return length;
}

}  // namespace

char* FormatFixedFast(char* text, double value, int width, int decimals) {
  uint32_t units;
  if (!RoundedUnits(value, decimals, units)) return nullptr;
  // The length is known first, so that the digits go straight into place:
  // a copy of a few bytes would cost a library call.
  const int digits = std::max(DecimalDigitCount(units), decimals + 1);
  // printf writes the sign of a negative zero and of what rounds to zero.
  const bool negative = std::signbit(value);
  const int length = (negative ? 1 : 0) + digits + (decimals > 0 ? 1 : 0);
  for (int padding = width - length; padding > 0; --padding) *text++ = ' ';
  if (negative) *text++ = '-';
  char* const end = text + digits + (decimals > 0 ? 1 : 0);
  WriteFixedDigits(end, units, decimals);
  *end = '\0';
  return end;
}

size_t AppendFixed(char* text, size_t room, double value, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxFieldWidth);
  // Short numbers, nearly all of them, go straight into place.
  if (room >= kShortFixedStore) {
    if (const size_t length = ShortFixedText(text, value, decimals)) return length;
  }
  char whole[kNumberTextCapacity + 1];
  if (FormatFixedFast(whole, value, 1, decimals) == nullptr) {
    std::snprintf(whole, sizeof whole, "%.*f", decimals, value);
  }
  const size_t length = std::min(std::strlen(whole), room);
  std::memcpy(text, whole, length);
  return length;
}

}  // namespace vek
