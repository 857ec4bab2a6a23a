// One line per reported problem on standard error, in the form compilers
// use ("FILE:LINE:COLUMN: error: TEXT"), so that vim's quickfix, Emacs'
// compile mode and editors' problem matchers jump to it. The report on
// standard output stays as it is; these lines come in addition.
#pragma once

#include <string>

namespace vek {

struct Context;

/// Where an editor should open for the reader's current position: the
/// include file it stands in, or, inside a replayed macro, the line of the
/// file the macro was recorded from. Line and column count from 1.
struct EditorPosition {
  std::string fileName;
  int line = 1;
  int column = 1;
};
EditorPosition EditorPositionOf(const Context& c);

/// Writes "FILE:LINE:COLUMN: KIND: TEXT" for the current position to the
/// standard error stream of the context, unless -no-error-lines was given.
/// `kind` is "error" or "warning"; an empty message writes nothing.
void WriteErrorLine(Context& c, const char* kind, const char* message);
/// The same line for a position the caller knows better than the reader.
void WriteErrorLineAt(Context& c, const EditorPosition& at, const char* kind,
                      const char* message);

}  // namespace vek
