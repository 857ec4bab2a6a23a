#include "support/text_encoding.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vek {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

/// The length of the sequence a lead byte starts; 0 for no lead byte.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The letters U+00C0 .. U+00FF are built on ("" where none is: the
// multiplication and division signs).
constexpr char kLatin1Bases[] =
    "AAAAAAACEEEEIIII"  // C0..CF (C6 AE counts as A)
    "DNOOOOO\0OUUUUYTs"  // D0..DF (D7 times, DE Thorn, DF sharp s)
    "aaaaaaaceeeeiiii"  // E0..EF
    "dnooooo\0ouuuuyty";  // F0..FF (F7 divide, FE thorn)

}  // namespace

char32_t NextCodePoint(std::string_view text, size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const int length = SequenceLength(lead);
  if (length == 1) {
    ++at;
    return lead;
  }
  if (length == 0 || at + length > text.size()) {
    ++at;
    return kReplacement;
  }
  char32_t code = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and codes beyond U+10FFFF are no characters.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    ++at;
    return kReplacement;
  }
  at += length;
  return code;
}

bool IsUtf8(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = at;
    if (NextCodePoint(text, at) == kReplacement && text.substr(start, 3) != "\xEF\xBF\xBD") {
      return false;
    }
  }
  return true;
}

size_t Utf8PrefixBytes(std::string_view text, size_t characters) {
  size_t at = 0;
  for (size_t count = 0; at < text.size() && count < characters; ++count) NextCodePoint(text, at);
  return at;
}

bool HasNonAscii(std::string_view text) {
  // Every line read passes here: eight bytes at a time, each with its top
  // bit tested at once.
  constexpr uint64_t kTopBits = 0x8080808080808080ull;
  const char* at = text.data();
  size_t left = text.size();
  for (; left >= sizeof(uint64_t); at += sizeof(uint64_t), left -= sizeof(uint64_t)) {
    uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    if ((bytes & kTopBits) != 0) return true;
  }
  for (; left > 0; ++at, --left) {
    if (static_cast<unsigned char>(*at) >= 0x80) return true;
  }
  return false;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string converted;
  converted.reserve(text.size() + text.size() / 8);
  for (char ch : text) converted += Utf8Of(static_cast<unsigned char>(ch));
  return converted;
}

std::string DescriptionLineToUtf8(std::string_view line) {
  if (!HasNonAscii(line) || IsUtf8(line)) return std::string(line);
  return Latin1ToUtf8(line);
}

std::string CodePointName(char32_t code) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  return name;
}

char BaseLetter(char32_t code) {
  if (code < 0x80) return static_cast<char>(code);
  if (code < 0xC0 || code > 0xFF) return '\0';
  return kLatin1Bases[code - 0xC0];
}

}  // namespace vek
