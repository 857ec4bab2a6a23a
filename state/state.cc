/*
 * Sets up the interpreter's shared Context and provides its measuring, bookkeeping and file
 * helpers. InitializeVekLProc runs first: it fills the character width table that
 * MeasureTextLength later reads, and finds the program's directory. Caption line lengths of closed
 * diagrams lie end to end in one vector, and each diagram record keeps only its start index and
 * line count. KeepCommandStart and CommandStart work as a pair, so that a message can name where a
 * command began after the reader has moved on.
 */
#include "state/state.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "support/paths.h"
#include "support/string_editing.h"
#include "support/text_encoding.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLproc";
constexpr int kLevel = trace_level::kDevice;
/// Diagram table entries allocated at start: the heading and 101 diagrams.
constexpr int kInitialDiagramEntries = 102;
/// Measured text widths are scaled by this to description units.
constexpr double kTextWidthScale = 0.062;
/// Width of every character of a fixed-pitch ("\"-prefixed) text.
constexpr double kFixedPitchWidth = 13.0;

struct WidthGroup {
  double width;
  const char* characters;
};

// In this order: the "*" of the 7.3 group is corrected by the 8.55 group.
constexpr WidthGroup kWidthGroups[] = {
    {4.9, "'`ijl"},
    {5.75, "|"},
    {6.15, " !,./:;I[\\]ft"},
    {7.3, "()-r(**)"},
    {7.8, "\""},
    {8.55, "*"},
    {10.3, "^"},
    {11.0, "Jcksvxyz"},
    {12.2, "#$0123456789?L_abdeghnopqu"},
    {12.8, "+<=>~"},
    {13.4, "FTZ"},
    {14.6, "&ABEKPSVXY"},
    {15.8, "CDHNRUw"},
    {17.0, "GOQ"},
    {18.2, "Mm"},
    {19.5, "%"},
    {20.7, "W"},
    {22.2, "@"},
};

}  // namespace

// Valid indexes are 0 to 101 from the start, so entry 0, the heading, exists before any diagram is
// closed.
Context::Context() { diagrams.DiagramTable.resize(kInitialDiagramEntries); }

double CaptionLineLength(const Context& c, int diagram, int line) {
  if (diagram < 0 || static_cast<size_t>(diagram) >= c.diagrams.DiagramTable.size()) return 0;
  const DiagramRecord& record = c.diagrams.DiagramTable[static_cast<size_t>(diagram)];
  if (line < 1 || line > std::min<int>(record.lines, kCaptionLineCount)) return 0;
  if (diagram == 0) return c.captions.HeadingLineLengths[static_cast<size_t>(line)];
  const size_t at = record.firstLineLength + static_cast<size_t>(line) - 1;
  return at < c.captions.CaptionLineLengths.size() ? c.captions.CaptionLineLengths[at] : 0;
}

// Only a record whose range ends exactly at the end of the store can be cut off, since removing an
// inner range would shift the start index of later records. With 50 lengths stored, a record
// starting at 47 with 3 lines shrinks the store to 47; one starting at 40 with 3 lines changes
// nothing.
void ReleaseCaptionLineLengths(Context& c, const DiagramRecord& record) {
  std::vector<double>& store = c.captions.CaptionLineLengths;
  const size_t stored = static_cast<size_t>(std::max<int>(record.lines, 0));
  if (record.firstLineLength <= store.size() && record.firstLineLength + stored == store.size()) {
    store.resize(record.firstLineLength);
  }
}

void StoreCaptionLineLengths(Context& c, DiagramRecord& record, const double* lengths, int lines) {
  std::vector<double>& store = c.captions.CaptionLineLengths;
  record.firstLineLength = static_cast<uint32_t>(store.size());
  record.lines = static_cast<int16_t>(lines);
  store.insert(store.end(), lengths, lengths + lines);
}

void InitializeVekLProc(Context& c, int argc, const char* const* argv) {
  // Must come first, because the steps below trace and report through c.io.
  c.io.Initialize(c.program.ProgramName.c_str(), c.program.ProgramDate.c_str(),
                  c.program.ProgramVersion.c_str(), argc, argv);
  c.ifdef.Initialize();
  CheckVekUpdate(c, kVekModuleDate);
  c.io.Trace(kModule, "InitializeVekLProc", 1, kLevel, "Compiled at %s %s", __DATE__, __TIME__);
  InitKarLengths(c);
  const char* program = (argc > 0 && argv != nullptr && argv[0] != nullptr) ? argv[0] : "";
  GetRootFrom(c, c.program.ProgramDirectory.data(), program);
}

void CheckVekUpdate(Context& c, const char* date) {
  // Comparing as text finds the newer date only while dates are digit strings of equal length with
  // the year first.
  if (std::strcmp(c.program.ProgramDate.c_str(), date) < 0) c.program.ProgramDate.Set(&c.io, date);
  c.io.CheckUpdate(c.program.ProgramDate.c_str());
}

void InitKarLengths(Context& c) {
  c.io.Trace(kModule, "InitKarLengths", 1, kLevel);
  // Codes that appear in no width group stay at 0.
  for (double& width : c.captions.CharWidth) width = 0;
  for (const WidthGroup& group : kWidthGroups) AddKarLengths(c, group.width, group.characters);
}

// A later call overwrites the width of a character given before. The result counts every byte of
// the text, including those skipped as beyond the table.
int AddKarLengths(Context& c, double width, const char* characters) {
  int length = 0;
  for (; characters[length] != '\0'; ++length) {
    unsigned char code = static_cast<unsigned char>(characters[length]);
    if (code < 128) c.captions.CharWidth[code] = width;
  }
  return length;
}

// Blanks right after the leading backslash are not counted, later ones are: a backslash followed
// by " ab c" counts 4 characters, 4 * 13 * 0.062 = 3.224. maximum is only ever raised, so the
// caller sets its starting value.
double MeasureTextLength(Context& c, double& maximum, const char* text) {
  c.io.Trace(kModule, "MeasureTextLength", 1, kLevel);
  double sum = 0;
  if (text[0] == '\\') {
    bool counting = false;
    for (const char* p = text + 1; *p != '\0'; ++p) {
      if (*p != ' ') counting = true;
      if (counting) sum += kFixedPitchWidth;
    }
  } else {
    // A letter beyond ASCII is as wide as the letter it is built on (a
    // Latin-1 letter with its accent); any other character as the back end
    // draws it.
    const std::string_view view(text);
    const CharacterWidths* drawn = c.captions.drawnWidths;
    for (size_t at = 0; at < view.size();) {
      // Advances at past the character it reads; the loop has no other step.
      const char32_t code = NextCodePoint(view, at);
      const char base = BaseLetter(code);
      if (base != '\0') {
        sum += c.captions.CharWidth[static_cast<unsigned char>(base)];
      } else if (drawn != nullptr) {
        // RelativeWidth is a multiple of the width of 'n': a ratio of 1.5 adds 12.2 * 1.5 = 18.3
        // before scaling.
        sum += c.captions.CharWidth[static_cast<unsigned char>('n')] * drawn->RelativeWidth(code);
      } else {
        sum += c.captions.CharWidth[static_cast<unsigned char>('?')];
      }
    }
  }
  double result = sum * kTextWidthScale;
  if (maximum < result) maximum = result;
  return result;
}

namespace {

// The reader's file name and line text with the numbers of `reading`.
SourcePosition StartFrom(const SourcePosition& now, const ReaderState::CommandReading& reading) {
  // The file name and line text come from the reader as it stands now, so this is right only while
  // the reader is still on the command's line.
  SourcePosition start = now;
  start.lineNumber = reading.lineNumber;
  start.position = reading.position;
  start.leadingBlanks = reading.leadingBlanks;
  start.command = reading.command;
  start.subCommand = reading.subCommand;
  return start;
}

// The text of `from` into `to`, of the same capacity: only as many bytes as
// it has (the buffer is reused, and a whole copy would clear all of it).
template <int N>
void CopyText(CheckedString<N>& to, const CheckedString<N>& from) {
  std::memcpy(to.data(), from.c_str(), std::strlen(from.c_str()) + 1);
}

}  // namespace

// A second call for the same command does nothing, because by then the reader may stand on another
// line and would overwrite the true start.
void KeepCommandStart(ReaderState& reader) {
  ReaderState::CommandReading* reading = reader.command;
  if (reading == nullptr || reading->kept != nullptr) return;
  while (reader.commandStarts.size() <= reading->depth) reader.commandStarts.emplace_back();
  // Growing a deque at its end leaves references to its elements valid, so the kept pointers of
  // outer commands survive when a deeper one adds a slot. The next command at the same depth
  // reuses the slot, so kept holds good only while its command runs.
  SourcePosition& start = reader.commandStarts[reading->depth];
  CopyText(start.fileName, reader.source.fileName);
  CopyText(start.lineText, reader.source.lineText);
  start.lineNumber = reading->lineNumber;
  start.position = reading->position;
  start.leadingBlanks = reading->leadingBlanks;
  start.command = reading->command;
  start.subCommand = reading->subCommand;
  reading->kept = &start;
}

SourcePosition CommandStart(const ReaderState& reader,
                            const ReaderState::CommandReading& reading) {
  return reading.kept != nullptr ? *reading.kept : StartFrom(reader.source, reading);
}

// With '/' as separator, "a/b/prog" gives "a/b/", and a bare "prog" gives an empty directory. The
// work is done on a copy because the slashes are rewritten in place.
void GetRootFrom(Context& c, char* directory, const char* path) {
  CheckedString<255> copy;
  copy.Set(&c.io, path);
  FormatSlashes(c.io, copy.data(), kSlash);
  char* last = std::strrchr(copy.data(), kSlash);
  if (last == nullptr) {
    directory[0] = '\0';
    return;
  }
  last[1] = '\0';
  StringCopy(&c.io, directory, 255, copy.c_str(), 0);
}

// A result of 0 means the file was absent or has been removed; anything else is the failure code
// of std::remove.
int DeleteFile(Context& c, const char* path) {
  c.io.Trace(kModule, "DeleteFile", 1, kLevel, "%s", path);
  if (!PathExist(c.io, path)) return 0;
  return std::remove(path);
}

// The caller owns the result and hands it back through FreeTextFile. The nothrow form turns
// exhausted memory into a null that reaches StopProgram instead of an exception.
TextFile* AllocateTextFile(Context& c) {
  TextFile* file = new (std::nothrow) TextFile;
  if (file == nullptr) c.io.StopProgram("Not enough memory for extra file");
  return file;
}

void FreeTextFile(TextFile* file) { delete file; }

void CopyStatus(SourcePosition& target, const SourcePosition& source) { target = source; }

}  // namespace vek
