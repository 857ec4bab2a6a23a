// The records of the source reader: one open description, include or macro
// file, and the position of the reader that every error message quotes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "support/checked_string.h"

namespace vek {

/// One open description, include or macro file.
struct TextFile {
  CheckedString<255> name;
  /// The current line, stripped, followed by two blanks; "===" at the end.
  CheckedString<255> line;
  std::FILE* stream = nullptr;
  int16_t position = 0;
  /// Physical line of the file; 32 bits, since a book may pass 32,767.
  int32_t lineNumber = 0;
  /// Blanks stripped from the start of the line as it stands in the file;
  /// an editor's column counts them.
  int16_t leadingBlanks = 0;
  int16_t endOfData = 0;
  /// The line held was cut at the reader's capacity: the next piece read
  /// belongs to the same physical line and keeps its number.
  bool lineContinues = false;
  /// The file whose ">" line opened this one; null for the main file.
  TextFile* includingFile = nullptr;
};

/// Where the reader is, as shown in messages.
struct SourcePosition {
  CheckedString<255> fileName;
  CheckedString<255> lineText;
  char command = ' ';
  char subCommand = ' ';
  int16_t position = 0;
  int32_t lineNumber = 0;
  /// As in the TextFile the line came from.
  int16_t leadingBlanks = 0;
};

}  // namespace vek
