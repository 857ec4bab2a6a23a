// The source line of an error report as both devices show it, and the
// escaping of bytes from a description before they reach a terminal.
#pragma once

#include <string>

namespace vek {

class ProgIo;

/// The line shown under an error header and the column of its caret.
struct ShownErrorLine {
  /// The line text from a character on, cut to one console line, with
  /// control bytes escaped.
  std::string text;
  /// The character position after the shortening, in source characters
  /// (what the screen caret and the "^(%d)" mark are based on).
  int position = 0;
  /// The column of the character in error within text: position widened
  /// by the escapes before it, so that a caret there stands under it.
  int caretColumn = 0;
};

/// Drops the first 20 characters of lineText while the position, lowered by
/// 20 each time, exceeds 60, cuts the rest to 76 characters and escapes it.
ShownErrorLine ShowErrorLine(ProgIo& io, const char* lineText, int position);

/// The text with every control byte (below 32, and 127) shown as a
/// backslash and three octal digits ("\033" for Esc), as ls and git show
/// them: bytes of a description never reach the terminal raw. Other bytes
/// stay as they are.
std::string EscapeControlBytes(const std::string& text);

}  // namespace vek
