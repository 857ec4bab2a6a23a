// Include files and macros (module VekLglbl): ">" interprets another file
// or one of its subdiagrams in place; "M" records a block of lines into a
// macro file and replays it a number of times or once per point letter.
#pragma once

#include <string>

namespace vek {

struct Context;
struct TextFile;

/// Bound on includes and macros in progress, so that a cycle through a
/// macro ends with a message instead of exhausting the stack.
constexpr int kMaxNesting = 64;

void IncludeFile(Context& c, TextFile& file);
void Macro(Context& c, TextFile& file);
void MacroDefine(Context& c, TextFile& file);
void MacroExecute(Context& c, TextFile& file, char letter);
void GetMacroParams(Context& c, TextFile& file, char* out);
/// Full path of a macro file: "VEKMAC_%c.tmp" in the run's private macro
/// directory (made under $TMPDIR on first use).
std::string FilenameOfMacro(Context& c, char letter);
/// Deletes the macro files A..Z and their directory; in test mode keeps
/// them and prints one line naming the directory and the files in it.
void DeleteMacroFiles(Context& c);
/// DeleteMacroFiles on a program's way out after a stop: should memory run
/// out there too, the folder and its files still go, and nothing is thrown.
void DeleteMacroFilesOnStop(Context& c) noexcept;

}  // namespace vek
