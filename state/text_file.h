// The records of the source reader: one open description, include or macro
// file, and the position of the reader that every error message quotes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/checked_string.h"

namespace vek {

/// Characters of a physical line the reader takes at once; a longer line
/// goes on as the next line.
constexpr int kLineCharacters = 255;
/// Bytes of a line as the reader keeps it: kLineCharacters characters of up
/// to four bytes each in UTF-8, and the two blanks after them.
constexpr int kSourceLineCapacity = 4 * kLineCharacters + 3;

/// Bytes of a physical line the reader reads at once: kLineCharacters
/// characters in any encoding fit.
constexpr int kPieceBytes = 4 * kLineCharacters;

/// The current line of a TextFile: a checked string that keeps its length,
/// so that the reader, which looks at the line character by character,
/// never has to measure it. Every write goes through these operations.
class SourceLine {
 public:
  static constexpr int kCapacity = kSourceLineCapacity;

  /// Replaces the text, cutting silently at the capacity.
  void Set(ProgIo* io, const char* text) {
    text_.Set(io, text);
    length_ = text_.size();
  }
  void Set(const char* text) { Set(nullptr, text); }
  /// Replaces the text by `length` characters without a NUL among them
  /// (at most kCapacity): the reader's copy of a line it has measured.
  void Assign(const char* text, int length) {
    std::memcpy(text_.data(), text, static_cast<size_t>(length));
    text_.data()[length] = '\0';
    length_ = length;
  }
  /// Appends, cutting silently at the capacity.
  void Append(ProgIo* io, const char* text) {
    text_.Append(io, text);
    length_ = text_.size();
  }
  /// Appends `length` characters without a NUL among them, as far as the
  /// capacity has room.
  void Append(const char* text, int length) {
    const int added = length < kCapacity - length_ ? length : kCapacity - length_;
    std::memcpy(text_.data() + length_, text, static_cast<size_t>(added));
    length_ += added;
    text_.data()[length_] = '\0';
  }
  void Clear() {
    text_.Clear();
    length_ = 0;
  }

  const char* c_str() const { return text_.c_str(); }
  int size() const { return length_; }
  bool empty() const { return length_ == 0; }
  char operator[](int i) const { return text_[i]; }
  bool operator==(const char* text) const { return text_ == text; }
  const CheckedString<kCapacity>& text() const { return text_; }

 private:
  CheckedString<kCapacity> text_;
  int length_ = 0;
};

/// One open description, include or macro file.
struct TextFile {
  CheckedString<255> name;
  /// The current line, stripped, followed by two blanks; "===" at the end.
  SourceLine line;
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
  /// What was read of the physical line beyond the line held: the start
  /// of the next piece, which `piecePending` says waits (it may be empty),
  /// and whether the physical line ends with it.
  std::string pendingText;
  bool piecePending = false;
  bool pendingEnded = false;
  /// The buffer each line is read into before it is stripped and kept in
  /// `line`: one for the file, not a kilobyte set up for every line.
  CheckedString<kPieceBytes> readBuffer;
  /// The file whose ">" line opened this one; null for the main file.
  TextFile* includingFile = nullptr;
};

/// Where the reader is, as shown in messages.
struct SourcePosition {
  CheckedString<255> fileName;
  CheckedString<kSourceLineCapacity> lineText;
  char command = ' ';
  char subCommand = ' ';
  int16_t position = 0;
  int32_t lineNumber = 0;
  /// As in the TextFile the line came from.
  int16_t leadingBlanks = 0;
};

}  // namespace vek
