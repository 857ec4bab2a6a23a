// Include files and macros (module VekLglbl).
//
// Both reuse text by running the command loop on another file: an include
// on a description file (or one subdiagram of it) found next to the main
// file, a macro on the lines recorded by its definition. Keywords defined
// inside either are undone afterwards, so the caller's conditions hold on.
// Macro files live in a directory of their own, made for the run, so that
// runs side by side do not replay each other's macros. Both find, read and
// write their files through the context's file system only; the macro
// directory itself is made and removed on disk.
#include "interpreter/includes_macros.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "device/device.h"
#include "state/state.h"
#include "interpreter/command_loop.h"
#include "language/reader.h"
#include "support/conversions.h"
#include "support/paths.h"
#include "support/string_editing.h"

namespace vek {
namespace {

constexpr const char* kModule = "VekLglbl";
/// The operations that trace the keys saved around a nested file.
constexpr const char* kIncludeOperation = "IncludeFile";
constexpr const char* kMacroOperation = "MacroExecute";
constexpr const char* kIncludeExtension = ".vek";
constexpr const char* kMacroFileFormat = "VEKMAC_%c.tmp";
/// The same name for the clean-up on a signal: '?' stands for the letter.
constexpr const char* kMacroFilePattern = "VEKMAC_?.tmp";
constexpr const char* kMacroDirectoryPattern = "vekmac_XXXXXX";
constexpr const char* kDefaultTemporaryDirectory = "/tmp";
/// The line that ends a macro definition.
constexpr const char* kMacroEnd = "M=";
/// A call without a point list runs once with "@" standing for itself.
constexpr const char* kNoParameters = "@";

void Trace(Context& c, const char* operation) {
  c.io.Trace(kModule, operation, 1, trace_level::kLanguage);
}


// A TextFile of one include or macro run with the stream it owns.
struct TextFileRelease {
  void operator()(TextFile* file) const {
    if (file->stream != nullptr) std::fclose(file->stream);
    FreeTextFile(file);
  }
};
using OwnedTextFile = std::unique_ptr<TextFile, TextFileRelease>;

// One more include or macro in progress for as long as it lives.
class NestingLevel {
 public:
  explicit NestingLevel(Context& c) : c_(c) { ++c_.files.NestingDepth; }
  ~NestingLevel() { --c_.files.NestingDepth; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  Context& c_;
};

// Includes and macros nest freely; the bound ends, with a message, the
// cycles that the self-inclusion test cannot see, such as subdiagrams of one
// file that include each other.
bool NestingTooDeep(Context& c) {
  if (c.files.NestingDepth < kMaxNesting) return false;
  ReportError(c, "Include and macro nesting deeper than %d levels", kMaxNesting);
  return true;
}

// The name as it would be opened: one separator style, the spelling on
// disk where it differs in letter case.
void CanonicalName(Context& c, const char* name, char* out) {
  CheckedString<255> formatted;
  formatted.Set(&c.io, name);
  FormatSlashes(c.io, formatted.data(), kSlash);
  if (!c.fileSystem->Find(formatted.c_str(), out)) {
    StringCopy(&c.io, out, kDefaultCapacity, formatted.c_str(), 0);
  }
}

bool IncludesItself(Context& c, const TextFile& file, const char* path) {
  CheckedString<255> wanted;
  CanonicalName(c, path, wanted.data());
  CheckedString<255> other;
  for (const TextFile* f = &file; f != nullptr; f = f->includingFile) {
    CanonicalName(c, f->name.c_str(), other.data());
    if (other == wanted.c_str()) return true;
  }
  return false;
}

// What a nested file must not change for its caller: the keyword
// conditions, and the directive lines of those open.
struct SavedConditions {
  KeywordConditions::Saved conditions;
  std::vector<SourcePosition> lines;
};

// The operation traces the save and the restore under its own name: the
// include as IncludeFile, a macro run as MacroExecute.
SavedConditions SaveKeys(Context& c, const char* operation) {
  SavedConditions saved{c.ifdef.Save(), c.reader.openConditionLines};
  c.io.Trace(kModule, operation, 1, trace_level::kLanguage, "Keys_1: %s",
             saved.conditions.keys.c_str());
  return saved;
}

void BeginNestedFile(Context& c) {
  c.ifdef.BeginNested();
  c.reader.openConditionLines.clear();
}

void RestoreKeys(Context& c, const SavedConditions& saved, const char* operation) {
  c.io.Trace(kModule, operation, 1, trace_level::kLanguage, "Keys_2: %s", c.ifdef.IfDefKeyString());
  c.ifdef.Restore(saved.conditions);
  c.reader.openConditionLines = saved.lines;
  c.io.Trace(kModule, operation, 1, trace_level::kLanguage, "Keys_3: %s", c.ifdef.IfDefKeyString());
}

// Interprets path (existing, resolved) in place of the include line; until
// the included file starts, messages name the include line.
void RunIncludedFile(Context& c, TextFile& file, const SourcePosition& includeLine,
                     const char* path, const char* subdiagram) {
  OwnedTextFile included(AllocateTextFile(c));
  SavedConditions saved;
  {
    ReportingAt at(c, includeLine);
    included->stream = c.fileSystem->OpenForReading(path);
    if (included->stream == nullptr) {
      ReportError(c, "Not enough memory to include file %s at level %d", path,
                  c.files.IncludeLevel);
      return;
    }
    if (std::find(c.files.includedFiles.begin(), c.files.includedFiles.end(), path) ==
        c.files.includedFiles.end()) {
      c.files.includedFiles.emplace_back(path);
    }
    saved = SaveKeys(c, kIncludeOperation);
    included->name.Set(&c.io, path);  // for the message of a missing subdiagram
    included->includingFile = &file;
    included->lineNumber = 0;
    SkipToDiagram(c, *included, subdiagram);
  }
  ResetDataStatus(c, *included, path, 1, 0);
  {
    NestingLevel level(c);
    BeginNestedFile(c);
    InterpretCommands(c, *included);
  }
  std::fclose(included->stream);
  included->stream = nullptr;
  ResetDataStatus(c, file, file.name.c_str(), 0, 0);
  RestoreKeys(c, saved, kIncludeOperation);
}

// The rest of an include line: the file and an optional subdiagram.
// Reading that rest has loaded the next line already; whatever the include
// line causes before the included file runs is reported on the include
// line.
void IncludeFromLine(Context& c, TextFile& file) {
  SourcePosition includeLine = c.reader.source;
  CheckedString<255> rest;
  ReadLine(c, file, rest.data());
  std::replace(rest.data(), rest.data() + rest.size(), ',', ' ');
  StripBlanks(c.io, rest.data());

  // ">= name" names a subdiagram of the current file, which holds its
  // directory already.
  const bool currentFile = rest[0] == '=';
  CheckedString<255> path;
  if (currentFile) {
    path.Set(&c.io, file.name.c_str());
    DelChars(c.io, rest.data(), 0, 1);
    StripBlanks(c.io, rest.data());
  } else {
    CheckedString<255> name;
    SplitString(c.io, name.data(), name.kCapacity, rest.data(), rest.kCapacity, " ");
    path.Set(&c.io, c.files.DescriptionDirectory.c_str());
    path.Append(&c.io, name.c_str());
    path.Append(&c.io, kIncludeExtension);
  }
  CheckedString<255> subdiagram;
  SplitString(c.io, subdiagram.data(), subdiagram.kCapacity, rest.data(), rest.kCapacity, " ");
  FormatSlashes(c.io, path.data(), kSlash);

  // A subdiagram may include another one of its own file; a cycle there
  // ends at the nesting bound.
  const bool checkSelf = !currentFile || subdiagram.empty();
  if (checkSelf && IncludesItself(c, file, path.c_str())) {
    ReportingAt at(c, includeLine);
    ReportError(c, "Can't include file in itself: %s", path.c_str());
    return;
  }
  CheckedString<255> found;
  if (!c.fileSystem->Find(path.c_str(), found.data())) {
    includeLine.subCommand = ' ';
    ReportingAt at(c, includeLine);
    ReportError(c, "File <%s> not found", path.c_str());
    return;
  }
  {
    ReportingAt at(c, includeLine);
    if (NestingTooDeep(c)) return;
  }
  RunIncludedFile(c, file, includeLine, found.c_str(), subdiagram.c_str());
}

bool MakeMacroDirectory(Context& c) {
  std::string base = c.io.GetSymbol("TMPDIR");
  if (base.empty()) base = kDefaultTemporaryDirectory;
  while (base.size() > 1 && base.back() == kSlash) base.pop_back();
  // The name is complete before the folder exists, so that nothing (not
  // even memory that runs out) comes between making it and knowing it.
  c.macros.MacroDirectory = base + kSlash + kMacroDirectoryPattern;
  // No signal may come between making the folder and registering it.
  SignalsHeld held;
  if (mkdtemp(c.macros.MacroDirectory.data()) == nullptr) {
    c.macros.MacroDirectory.clear();
    return false;
  }
  // An interrupted run must not leave the folder and its files behind.
  c.macros.MacroDirectoryRegistration.RegisterFolder(c.macros.MacroDirectory.c_str(),
                                                     kMacroFilePattern);
  return true;
}

// The macro file of letter in the run's directory; "" while there is none.
std::string MacroPath(const Context& c, char letter) {
  if (c.macros.MacroDirectory.empty()) return std::string();
  char name[32];
  std::snprintf(name, sizeof name, kMacroFileFormat, letter);
  return c.macros.MacroDirectory + kSlash + name;
}

// The names of the files in the run's macro directory, sorted, each after
// a blank; "" when there are none.
// (Read with readdir: the non-throwing directory_iterator of the standard
// library ends the program when memory runs out inside it.)
std::string MacroFileNames(const Context& c) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(c.macros.MacroDirectory.c_str()), closedir);
  while (folder != nullptr) {
    const dirent* entry = readdir(folder.get());
    if (entry == nullptr) break;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names) list += " " + name;
  return list;
}

bool IsActiveMacro(const Context& c, char letter) {
  return letter != '\0' && std::strchr(c.macros.ActiveMacros.c_str(), letter) != nullptr;
}

void RemoveActiveMacro(Context& c, char letter) {
  const char* at = std::strrchr(c.macros.ActiveMacros.c_str(), letter);
  if (at == nullptr) return;
  DelChars(c.io, c.macros.ActiveMacros.data(),
           static_cast<int16_t>(at - c.macros.ActiveMacros.c_str()), 1);
}

// A macro that cannot be recorded whole would drop its drawings from a run
// that otherwise ends well, so a failed open, write or close of its file is
// the fatal stop; the previous document then stays as it was.
[[noreturn]] void MacroFileFailed(Context& c, const char* format, char letter) {
  c.io.StopProgram(format, letter);
}

/// A macro file being written; closed on every way out.
using MacroFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

void WriteMacroLine(Context& c, const MacroFile& out, const char* line, char letter) {
  if (std::fputs(line, out.get()) >= 0 && std::fputc('\n', out.get()) != EOF) return;
  MacroFileFailed(c, "Can't write macrofile %c", letter);
}

// Runs the macro file once per parameter letter, the first letter count
// times.
void RunMacroFile(Context& c, TextFile& file, char letter, const std::string& path,
                  const char* parameters, int count) {
  OwnedTextFile macro(AllocateTextFile(c));
  const SavedConditions saved = SaveKeys(c, kMacroOperation);
  const char outerReplacement = c.reader.AtReplacement;
  for (const char* p = parameters; *p != '\0'; ++p) {
    c.reader.AtReplacement = *p;
    for (; count > 0; --count) {
      macro->stream = c.fileSystem->OpenForReading(path.c_str());
      if (macro->stream == nullptr) {
        ReportError(c, "Macro %c not defined", letter);
        break;
      }
      ResetDataStatus(c, *macro, path.c_str(), 1, 1);
      {
        NestingLevel level(c);
        BeginNestedFile(c);
        InterpretCommands(c, *macro);
      }
      std::fclose(macro->stream);
      macro->stream = nullptr;
      RestoreKeys(c, saved, kMacroOperation);
    }
    count = 1;
  }
  // Lines read after the call, in the caller or in a later definition, see
  // "@" as they did before it.
  c.reader.AtReplacement = outerReplacement;
  macro.reset();
  ResetDataStatus(c, file, file.name.c_str(), 0, 0);
}

}  // namespace

void IncludeFile(Context& c, TextFile& file) {
  Trace(c, kIncludeOperation);
  c.files.IncludeLevel = Cut16(c.files.IncludeLevel + 1);
  c.io.Trace(kModule, kIncludeOperation, 1, trace_level::kLanguage, "level %d",
             c.files.IncludeLevel);
  IncludeFromLine(c, file);
  c.files.IncludeLevel = Cut16(c.files.IncludeLevel - 1);
}

void Macro(Context& c, TextFile& file) {
  Trace(c, "Macro");
  const char s = ReadChar(c, file, 1);
  if (IsPointLetter(s)) {
    MacroExecute(c, file, s);
  } else if (s == '+') {
    MacroDefine(c, file);
  } else {
    ReportError(c, "Macro command (M%c) %s", s, " not permitted");
  }
}

void MacroDefine(Context& c, TextFile& file) {
  Trace(c, "MacroDefine");
  const char letter = ReadChar(c, file, 0);
  if (IsActiveMacro(c, letter)) {
    ReportError(c, "Macro %c already active", letter);
    return;
  }
  // The body's lines are read on; a missing end is reported on the "M+"
  // line.
  const SourcePosition defineLine = c.reader.source;
  // A macro's line holds as many characters as any line, in UTF-8.
  CheckedString<kSourceLineCapacity> line;
  // ReadLine loads the next line; the text read stood on this one.
  int textLine = file.lineNumber;
  ReadLine(c, file, line.data(), line.kCapacity);
  UpString(line.data());
  StripTrailing(c.io, line.data());

  const std::string path = FilenameOfMacro(c, letter);
  MacroFile out(path.empty() ? nullptr : c.fileSystem->OpenForWriting(path.c_str()), std::fclose);
  if (out == nullptr) MacroFileFailed(c, "Can't open macrofile %c for write", letter);

  MacroState::MacroSource* source =
      IsPointLetter(letter) ? &c.macros.MacroSources[PointIndex(letter)] : nullptr;
  if (source != nullptr) {
    source->recordedAs = path;
    source->fileName = file.name.c_str();
    source->lineNumbers.clear();
  }

  CheckedString<kSourceLineCapacity> upper;
  bool closed = false;
  for (;;) {
    upper = line;
    UpString(upper.data());
    if (upper == kMacroEnd) {
      closed = true;
      break;
    }
    if (EofData(file)) break;
    if (!line.empty()) {
      WriteMacroLine(c, out, line.c_str(), letter);
      if (source != nullptr) source->lineNumbers.push_back(textLine);
    }
    textLine = file.lineNumber;
    ReadLine(c, file, line.data(), line.kCapacity);
    StripTrailing(c.io, line.data());
  }
  if (std::fclose(out.release()) != 0) MacroFileFailed(c, "Can't write macrofile %c", letter);
  ReportingAt at(c, defineLine);
  if (!closed) ReportError(c, "Macro definition of macrofile %c not closed", letter);
}

void MacroExecute(Context& c, TextFile& file, char letter) {
  Trace(c, kMacroOperation);
  CheckedString<255> parameters(kNoParameters);
  int count = 1;
  // Only the blanks of the call's own line: a count or list stands on it,
  // and a message about the call must name it.
  while (NextChar(file) == ' ' && !EofData(file) && file.position + 1 < file.line.size()) {
    SkipChar(c, file);
  }
  const char next = NextChar(file);
  if (IsDigit(next)) {
    count = ReadInteger(c, file);
  } else if (next == '#') {
    // A count beyond 16 bits would only make the run endless.
    count = std::clamp(Round(ReadDouble(c, file)), INT16_MIN, INT16_MAX);
  } else if (next == '(') {
    GetMacroParams(c, file, parameters.data());
  }
  if (IsActiveMacro(c, letter)) {
    ReportError(c, "Macro %c already active", letter);
    return;
  }
  if (NestingTooDeep(c)) return;
  const char active[] = {letter, '\0'};
  c.macros.ActiveMacros.Append(&c.io, active);
  const std::string path = MacroPath(c, letter);
  if (!path.empty() && c.fileSystem->Find(path.c_str(), nullptr)) {
    RunMacroFile(c, file, letter, path, parameters.c_str(), count);
  } else {
    ReportError(c, "Macro %c not defined", letter);
  }
  RemoveActiveMacro(c, letter);
}

void GetMacroParams(Context& c, TextFile& file, char* out) {
  Trace(c, "GetMacroParams");
  SkipChar(c, file);
  std::string letters;
  auto addIfDefined = [&](char letter) {
    if (c.unit.points[PointIndex(letter)].defined && letters.size() < kDefaultCapacity) {
      letters += letter;
    }
  };
  // The list ends at ")" or with its line: the line's two appended blanks
  // are never read, so that a missing ")" does not swallow the next line.
  auto atLineEnd = [&] { return file.position >= file.line.size() - 2; };
  while (NextChar(file) != ')' && !atLineEnd() && !EofData(file)) {
    const char ch = ReadChar(c, file, 0);
    if (IsPointLetter(ch)) {
      addIfDefined(ch);
    } else if (ch == '-' && !letters.empty()) {
      const char last = letters.back();
      const char end = ReadChar(c, file, 0);
      if (IsPointLetter(end)) {
        for (char letter = static_cast<char>(last + 1); letter <= end; ++letter) {
          addIfDefined(letter);
        }
      }
    }
  }
  if (letters.empty()) letters.push_back(kNoParameters[0]);
  StringCopy(&c.io, out, kDefaultCapacity, letters.c_str(), 0);
  if (NextChar(file) == ')') {
    SkipChar(c, file);
  } else {
    ReportError(c, "Macro call: parameter list not closed with a )");
  }
}

std::string FilenameOfMacro(Context& c, char letter) {
  Trace(c, "FilenameOfMacro");
  if (c.macros.MacroDirectory.empty() && !MakeMacroDirectory(c)) return std::string();
  return MacroPath(c, letter);
}

void DeleteMacroFiles(Context& c) {
  Trace(c, "DeleteMacroFiles");
  if (c.macros.MacroDirectory.empty()) return;
  // Test mode keeps the files for the author to look at, and says where;
  // a directory left empty goes all the same.
  const std::string kept = MacroFileNames(c);
  if (c.io.TestMode && !kept.empty()) {
    c.io.PrintMessage("Macro files kept in %s:%s\n",
                      EscapeControlBytes(c.macros.MacroDirectory).c_str(),
                      EscapeControlBytes(kept).c_str());
    return;
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) DeleteFile(c, MacroPath(c, letter).c_str());
  // A definition may have used another character than a letter; such a
  // file cannot be called, but it would keep the directory from going.
  for (int code = 1; code < 256; ++code) {
    const char ch = static_cast<char>(code);
    if (IsPointLetter(ch) || ch == kSlash) continue;
    std::remove(MacroPath(c, ch).c_str());
  }
  std::remove(c.macros.MacroDirectory.c_str());
  c.macros.MacroDirectory.clear();
  c.macros.MacroDirectoryRegistration.Unregister();
}

void DeleteMacroFilesOnStop(Context& c) noexcept {
  try {
    DeleteMacroFiles(c);
  } catch (const std::bad_alloc&) {
    c.macros.MacroDirectoryRegistration.RemoveNow();
    c.macros.MacroDirectory.clear();
  }
}

}  // namespace vek
