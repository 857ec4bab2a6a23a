#include "device/error_lines.h"

#include <algorithm>
#include <cstdio>

#include "state/state.h"

namespace vek {

namespace {

// The recorded lines of the macro whose file is `fileName`; null for a file
// that is not a macro file of this run.
const Context::MacroSource* MacroRecordedAs(const Context& c, const std::string& fileName) {
  for (const Context::MacroSource& source : c.MacroSources) {
    if (!source.recordedAs.empty() && source.recordedAs == fileName) return &source;
  }
  return nullptr;
}

// Bytes of a description that reach the terminal are shown escaped.
std::string Printable(const std::string& text) {
  std::string shown;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte == 127) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += ch;
    }
  }
  return shown;
}

}  // namespace

EditorPosition EditorPositionOf(const Context& c) {
  EditorPosition at;
  at.fileName = c.source.fileName.c_str();
  at.line = std::max<int>(1, c.source.lineNumber);
  // The reader keeps its lines without leading blanks; the editor shows them.
  at.column = std::max<int>(1, c.source.position + 1 + c.source.leadingBlanks);
  // A macro replays lines recorded from another file, possibly from another
  // macro; follow the recording back to a file the user wrote. A macro that
  // records itself cannot loop: each step needs another macro file.
  for (size_t step = 0; step < c.MacroSources.size(); ++step) {
    const Context::MacroSource* macro = MacroRecordedAs(c, at.fileName);
    if (macro == nullptr) break;
    const size_t index = static_cast<size_t>(at.line - 1);
    at.fileName = macro->fileName;
    at.line = index < macro->lineNumbers.size() ? macro->lineNumbers[index] : 1;
  }
  return at;
}

void WriteErrorLine(Context& c, const char* kind, const char* message) {
  WriteErrorLineAt(c, EditorPositionOf(c), kind, message);
}

void WriteErrorLineAt(Context& c, const EditorPosition& at, const char* kind,
                      const char* message) {
  if (c.io.ErrorLines == 0 || message == nullptr || message[0] == '\0') return;
  const std::string file = at.fileName.empty() ? std::string("-") : Printable(at.fileName);
  std::fprintf(c.io.err, "%s:%d:%d: %s: %s\n", file.c_str(), at.line, at.column, kind,
               Printable(message).c_str());
  std::fflush(c.io.err);
}

}  // namespace vek
