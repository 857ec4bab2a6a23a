#include "device/error_line.h"

#include <cstdio>

#include "support/checked_string.h"
#include "support/string_editing.h"

namespace vek {
namespace {

/// The error line is shown from a later character in steps of kErrorShift
/// while the error position lies beyond kErrorColumn, and cut at
/// kErrorLineWidth so that it fits one console line.
constexpr int kErrorShift = 20;
constexpr int kErrorColumn = 60;
constexpr int kErrorLineWidth = 76;
/// An escape takes a backslash and three digits where the byte took one.
constexpr int kEscapeWidth = 4;

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

std::string EscapeControlBytes(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (!IsControlByte(byte)) {
      shown += ch;
      continue;
    }
    char escape[kEscapeWidth + 1];
    std::snprintf(escape, sizeof escape, "\\%03o", byte);
    shown += escape;
  }
  return shown;
}

ShownErrorLine ShowErrorLine(ProgIo& io, const char* lineText, int position) {
  CheckedString<255> line;
  line.Set(&io, lineText);
  ShownErrorLine shown;
  shown.position = position;
  while (shown.position > kErrorColumn) {
    DelChars(io, line.data(), 0, kErrorShift);
    shown.position -= kErrorShift;
  }
  if (line.size() > kErrorLineWidth) line.data()[kErrorLineWidth] = '\0';
  shown.caretColumn = shown.position;
  for (int i = 0; i < shown.position && i < line.size(); ++i) {
    if (IsControlByte(static_cast<unsigned char>(line[i]))) shown.caretColumn += kEscapeWidth - 1;
  }
  shown.text = EscapeControlBytes(line.c_str());
  return shown;
}

}  // namespace vek
