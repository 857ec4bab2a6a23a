#include "device/error_lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "state/state.h"

namespace vek {

namespace {

// The recorded lines of the macro whose file is `fileName`; null for a file
// that is not a macro file of this run.
const MacroState::MacroSource* MacroRecordedAs(const Context& c, const std::string& fileName) {
  for (const MacroState::MacroSource& source : c.macros.MacroSources) {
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

// Whether an error line must begin with a line break. The report on
// standard output may leave its line unfinished (the progress line ends in
// a carriage return); when both streams are one file, pipe or terminal (a
// terminal, "2>&1", vim's :make, Emacs' compile buffer) the error line would
// continue that line and no editor could read it. A file opened for reading
// too is read back; a pipe, a terminal or a file opened for writing only
// cannot be, so there the break is always written.
bool NeedsLineBreak(std::FILE* out, std::FILE* err) {
  if (out == nullptr || err == nullptr) return false;
  std::fflush(out);
  struct stat outInfo {};
  struct stat errInfo {};
  if (fstat(fileno(out), &outInfo) != 0 || fstat(fileno(err), &errInfo) != 0) return false;
  if (outInfo.st_dev != errInfo.st_dev || outInfo.st_ino != errInfo.st_ino) return false;
  if (!S_ISREG(outInfo.st_mode)) return true;
  if (outInfo.st_size == 0) return false;
  char last = ' ';
  return pread(fileno(out), &last, 1, outInfo.st_size - 1) != 1 || last != '\n';
}

// The command a report concerns, as the user wrote it: its letter and,
// where it has one, its sub-command letter ("LV", "FC", "A"). Empty outside
// the commands (the header) and for a character that is no command, whose
// message names it already.
std::string CommandName(const Context& c) {
  const char command = c.reader.source.command;
  if (command == '\0' || std::strchr("ABCDEFLMNPRSTU;<>?[", command) == nullptr) return "";
  std::string name(1, command);
  const char sub = c.reader.source.subCommand;
  if ((sub >= 'A' && sub <= 'Z') || (sub >= '0' && sub <= '9') || std::strchr("+-=/.", sub)) {
    if (sub != '\0') name += sub;
  }
  return name;
}

}  // namespace

EditorPosition EditorPositionOf(const Context& c) {
  EditorPosition at;
  at.fileName = c.reader.source.fileName.c_str();
  at.line = std::max<int>(1, c.reader.source.lineNumber);
  // The reader keeps its lines without leading blanks; the editor shows them.
  at.column = std::max<int>(1, c.reader.source.position + 1 + c.reader.source.leadingBlanks);
  // A macro replays lines recorded from another file, possibly from another
  // macro; follow the recording back to a file the user wrote. A macro that
  // records itself cannot loop: each step needs another macro file.
  for (size_t step = 0; step < c.macros.MacroSources.size(); ++step) {
    const MacroState::MacroSource* macro = MacroRecordedAs(c, at.fileName);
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
  if (NeedsLineBreak(c.io.out, c.io.err)) std::fputc('\n', c.io.err);
  std::string text = message;
  const std::string command = CommandName(c);
  if (!command.empty()) text = command + ": " + text;
  if (!c.reader.errorDetail.empty()) text += "; " + c.reader.errorDetail;
  std::fprintf(c.io.err, "%s:%d:%d: %s: %s\n", file.c_str(), at.line, at.column, kind,
               Printable(text).c_str());
  std::fflush(c.io.err);
}

}  // namespace vek
