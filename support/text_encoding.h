// Text beyond ASCII. Inside the system every text is UTF-8: a description
// line that is valid UTF-8 is taken as it is, any other line with bytes of
// 128 and more is an older file in ISO Latin-1 and is converted when read.
// ASCII lines pass unchanged, so ASCII descriptions behave as they always
// have.
#pragma once

#include <string>
#include <string_view>

namespace vek {

/// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);
/// Whether `text` holds a byte of 128 or more.
bool HasNonAscii(std::string_view text);
/// The UTF-8 form of a Latin-1 text.
std::string Latin1ToUtf8(std::string_view text);
/// A description line as the system keeps it: UTF-8 lines unchanged,
/// others read as Latin-1.
std::string DescriptionLineToUtf8(std::string_view line);

/// The bytes of the first `characters` characters of a UTF-8 text (all of
/// it when it has no more).
size_t Utf8PrefixBytes(std::string_view text, size_t characters);

/// The character at `text[at]`, moving `at` past it; a byte that starts no
/// valid sequence is taken as U+FFFD and passed by one.
char32_t NextCodePoint(std::string_view text, size_t& at);
/// The UTF-8 bytes of one character.
inline std::string Utf8Of(char32_t code) {
  std::string bytes;
  if (code < 0x80) {
    bytes += static_cast<char>(code);
  } else if (code < 0x800) {
    bytes += static_cast<char>(0xC0 | (code >> 6));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes += static_cast<char>(0xE0 | (code >> 12));
    bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (code >> 18));
    bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  }
  return bytes;
}
/// "U+00E9" style name of a character, for messages.
std::string CodePointName(char32_t code);

/// The ASCII letter a Latin-1 letter is built on ('a' for U+00E4, 's' for
/// U+00DF); '\0' for a character that has none.
char BaseLetter(char32_t code);

}  // namespace vek
