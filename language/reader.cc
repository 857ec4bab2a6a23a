// The source reader (module VekLfile).
//
// The cursor is (line, position) of a TextFile. Every line is stored
// stripped and followed by two blanks, so the current character always
// exists and blanks can be skipped across line ends: a command's arguments
// may continue on the next line, and a command letter is always found at the
// start of its line. Past the last line the line is the end marker "===".
#include "language/reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "device/device.h"
#include "state/keyword_conditions.h"
#include "state/state.h"
#include "support/checked_string.h"
#include "support/conversions.h"
#include "support/prog_io.h"
#include "support/string_editing.h"
#include "support/text_encoding.h"

namespace vek {
namespace {

constexpr const char* kModule = "VekLfile";
constexpr const char* kEndMarker = "===";
constexpr const char* kLineEnd = "  ";

void Trace(Context& c, const char* operation) {
  c.io.Trace(kModule, operation, 1, trace_level::kLanguage);
}

// The character under the cursor; a NUL where the cursor is off the line
// (before the first line is loaded, or after a restart without reading).
// The line keeps its length, so this costs no scan of the line.
char Current(const TextFile& file) {
  if (file.position < 0 || file.position >= file.line.size()) return '\0';
  return file.line[file.position];
}

bool IsSeparator(char ch) { return ch == ' ' || ch == ','; }
char UpperCase(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// Replaces, from the last character to the first, every "@" that starts the
// text[0..length) or is not escaped by a backslash. The scan runs backwards
// so that a replacement character that is itself a backslash cannot escape
// the "@" after it.
void ReplaceAts(char* text, int length, char replacement) {
  // Most lines have no "@": one library search settles that.
  if (std::memchr(text, '@', static_cast<size_t>(length)) == nullptr) return;
  for (int i = length - 1; i >= 0; --i) {
    if (text[i] == '@' && (i == 0 || text[i - 1] != '\\')) text[i] = replacement;
  }
}

void LoadNextLine(Context& c, TextFile& file);

// SkipChar: the cursor moves on, loading the next line when this one is
// used up.
void Advance(Context& c, TextFile& file) {
  Trace(c, "SkipChar");
  file.position = Cut16(file.position + 1);
  if (file.position >= file.line.size()) LoadNextLine(c, file);
  c.reader.source.position = file.position;
}

// ReadChar without the sub-command mark.
char ReadCharIn(Context& c, TextFile& file) {
  Trace(c, "ReadChar");
  const char ch = UpperCase(Current(file));
  Advance(c, file);
  return ch;
}

// The loops over characters step with Advance, which traces every step.
// Where nobody traces, the steps inside the current line are taken in one
// run first: they only move the cursor. The last character of the line
// is left to Advance, which then loads the next line.
bool StepsTraced(const Context& c) { return c.io.Tracing(trace_level::kLanguage); }

// True when a read may take its item straight from the line, in one step,
// instead of character by character through an item buffer and the
// support library's conversions: nobody traces those steps and calls,
// -checkstrings does not check the strings they write, and the support
// library is initialised (its operations stop the run otherwise). The
// result is the same either way.
bool ReadsInPlace(const Context& c) {
  return c.io.initialized() && !StepsTraced(c) && c.io.CheckAllStrings == 0;
}

// Moves the cursor over the characters for which `take` holds, at most up
// to the last character of the line; `each` sees every character passed.
template <typename Take, typename Each>
void RunWithinLine(Context& c, TextFile& file, Take take, Each each) {
  int position = file.position;
  if (position < 0 || StepsTraced(c)) return;
  const char* text = file.line.c_str();
  const int length = file.line.size();
  while (position + 1 < length && take(text[position])) each(text[position++]);
  if (position == file.position) return;
  file.position = static_cast<int16_t>(position);
  c.reader.source.position = file.position;
}

template <typename Take>
void RunWithinLine(Context& c, TextFile& file, Take take) {
  RunWithinLine(c, file, take, [](char) {});
}

// Skips blanks and commas, also across line ends, but never past the end
// of the data.
void SkipSeparators(Context& c, TextFile& file) {
  while (!file.endOfData) {
    RunWithinLine(c, file, IsSeparator);
    if (!IsSeparator(Current(file))) return;
    Advance(c, file);
  }
}

// The blanks after an item are skipped up to the last character of the
// line, and the next line is loaded only by the next read that needs a
// character: until then the source position stays on the line just read,
// so that a message about the command that ends there names that line and
// not the next one. Every read begins by skipping blanks itself, so
// arguments still continue on the next line.
void SkipBlanksWithinLine(Context& c, TextFile& file) {
  Trace(c, "SkipBlanks");
  RunWithinLine(c, file, [](char ch) { return ch == ' '; });
  while (Current(file) == ' ' && file.position + 1 < file.line.size()) Advance(c, file);
}

// The characters of an item, upper-cased, into item (room for 256); its
// length. The first part of ReadItem.
int CollectItem(Context& c, TextFile& file, char* item) {
  Trace(c, "ReadItem");
  SkipSeparators(c, file);
  int length = 0;
  auto keep = [&](char ch) {
    if (ch != '\0' && length < kDefaultCapacity) item[length++] = ch;
  };
  if (!file.endOfData) {
    RunWithinLine(
        c, file, [](char ch) { return !IsSeparator(ch); }, [&](char ch) { keep(UpperCase(ch)); });
  }
  while (!IsSeparator(Current(file)) && !file.endOfData) keep(ReadCharIn(c, file));
  item[length] = '\0';
  return length;
}

void ReadItemInto(Context& c, TextFile& file, char* out) {
  char item[kDefaultCapacity + 1];
  CollectItem(c, file, item);
  StringCopy(&c.io, out, kDefaultCapacity, item, 0);
  SkipBlanksWithinLine(c, file);
}

// The number item at the cursor converted into `value`, without the blanks
// after it; false for an item that is no number. DoubleFromString's error
// flag keeps numbers to the decimal form (sign, digits, fraction, exponent):
// "inf", "nan" and hexadecimal forms are errors. Under -checkstrings, which
// checks every checked string as it is written, the item passes through
// one, as the result of ReadItem does.
bool CollectNumber(Context& c, TextFile& file, double& value, char* item) {
  int16_t error = 0;
  const int length = CollectItem(c, file, item);
  if (c.io.CheckAllStrings != 0) {
    CheckedString<kDefaultCapacity> checked;
    checked.Set(&c.io, item);
    value = DoubleFromString(c.io, checked.c_str(), &error);
    return !checked.empty() && !error;
  }
  value = DoubleFromString(c.io, item, &error);
  return length > 0 && !error;
}

// Characters of a UTF-8 text: every byte but the continuation bytes.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (char ch : text) count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return count;
}

// A line with bytes of 128 and more that is no UTF-8 is an older file's
// Latin-1: it is converted, and cut at a character's end when the longer
// form does not fit.
template <int N>
void ReadAsUtf8(CheckedString<N>& text) {
  if (!HasNonAscii(text.c_str())) return;
  std::string converted = DescriptionLineToUtf8(text.c_str());
  size_t fits = 0;
  for (size_t at = 0; at < converted.size();) {
    NextCodePoint(converted, at);
    if (at > static_cast<size_t>(N)) break;
    fits = at;
  }
  converted.resize(fits);
  text.Set(converted.c_str());
}

// Where a piece of a line ends: after its kLineCharacters-th character
// (`full`), or at its end. Characters are counted in UTF-8 where the text is
// UTF-8 (an incomplete sequence at the end of a line that goes on waits for
// the rest of its bytes), else in Latin-1, one byte a character.
struct PieceCut {
  size_t end;
  bool full;
  /// The piece is ASCII (as most are): nothing to convert.
  bool ascii = false;
};

PieceCut CutPiece(std::string_view text, bool lineEnded) {
  const auto characters = static_cast<size_t>(kLineCharacters);
  if (!HasNonAscii(text)) return {std::min(text.size(), characters), text.size() >= characters, true};
  size_t complete = text.size();
  if (!lineEnded) {
    // Back over the last character's bytes to its lead byte.
    size_t lead = text.size();
    while (lead > 0 && text.size() - lead < 4 &&
           (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
      --lead;
    }
    if (lead > 0 && static_cast<unsigned char>(text[lead - 1]) >= 0xC0) complete = lead - 1;
  }
  const std::string_view whole = text.substr(0, complete);
  if (!HasNonAscii(whole) || !IsUtf8(whole)) {
    return {std::min(text.size(), characters), text.size() >= characters};
  }
  size_t at = 0;
  size_t count = 0;
  for (; at < complete && count < characters; ++count) NextCodePoint(whole, at);
  return {count == characters ? at : text.size(), count == characters};
}

// The next piece of the current physical line into `text`, at most
// kLineCharacters characters: what the last piece left, then the stream.
// What is read beyond the piece waits in the file for the next one. A piece
// of kLineCharacters characters is followed by the rest of its line, also
// an empty rest, as lines have always been read. Returns the piece's
// length, or -1 where the stream had nothing more; `ascii` says whether
// the piece is ASCII.
int ReadPiece(Context& c, TextFile& file, CheckedString<kPieceBytes>& text, bool& lineEnded,
              bool& ascii) {
  int length = 0;
  if (!file.piecePending) {
    // Nearly every line: read straight into the line's buffer.
    length = ReadLn(c.io, file.stream, text.data(), text.kCapacity, &lineEnded);
    if (length < 0) return -1;
  } else {
    std::string piece;
    piece.swap(file.pendingText);
    lineEnded = file.pendingEnded;
    file.piecePending = false;
    // A rest of kPieceBytes holds kLineCharacters characters in any encoding.
    if (!lineEnded && piece.size() < static_cast<size_t>(kPieceBytes)) {
      bool ended = true;
      const int read = ReadLn(c.io, file.stream, text.data(), text.kCapacity, &ended);
      if (read >= 0) piece.append(text.data(), static_cast<size_t>(read));
      lineEnded = read < 0 || ended;
    }
    const size_t kept = std::min(piece.size(), static_cast<size_t>(kPieceBytes));
    std::memcpy(text.data(), piece.data(), kept);
    text.data()[kept] = '\0';
    length = static_cast<int>(kept);
    if (kept < piece.size()) {
      // Only what a piece of kLineCharacters characters leaves over.
      file.pendingText.assign(piece, kept, std::string::npos);
    }
  }
  const PieceCut cut = CutPiece(std::string_view(text.data(), static_cast<size_t>(length)),
                                lineEnded && file.pendingText.empty());
  ascii = cut.ascii;
  if (cut.full) {
    file.pendingText.insert(0, text.data() + cut.end, static_cast<size_t>(length) - cut.end);
    file.pendingEnded = lineEnded;
    file.piecePending = true;
    lineEnded = false;
    length = static_cast<int>(cut.end);
    text.data()[length] = '\0';
  }
  return length;
}

// The line as the reader keeps it: the blanks around it stripped, in place;
// its start, and its length in `length`. `leadingBlanks` counts the blanks
// stripped in front. Where ReadsInPlace holds, the ends are found in one
// pass each instead of through the support library's editing operations,
// to the same result.
char* StripLine(Context& c, char* text, int& length, size_t& leadingBlanks) {
  leadingBlanks = std::strspn(text, " ");
  if (!ReadsInPlace(c)) {
    StripBlanks(c.io, text);
    length = static_cast<int>(std::strlen(text));
    return text;
  }
  int end = static_cast<int>(leadingBlanks + std::strlen(text + leadingBlanks));
  while (end > 0 && text[end - 1] == ' ') --end;
  const int start = std::min(static_cast<int>(leadingBlanks), end);
  text[end] = '\0';
  length = end - start;
  return text + start;
}

// Reads the next physical line into the file's line, or the end marker.
void LoadNextLine(Context& c, TextFile& file) {
  KeepCommandStart(c.reader);
  const bool inPlace = ReadsInPlace(c);
  if (inPlace) {
    file.line.Assign(kEndMarker, 3);
  } else {
    file.line.Set(&c.io, kEndMarker);
  }
  size_t leadingBlanks = 0;
  int blanks = 2;
  // The pieces of a physical line longer than the line buffer are read as
  // lines of their own but counted as the one line they come from, so that
  // messages name the line an editor shows.
  if (!file.lineContinues) ++file.lineNumber;
  file.lineContinues = false;
  // A stream that failed to read counts as ended, so that reading cannot go
  // on forever over lines that never come.
  if (file.stream == nullptr ||
      (!file.piecePending && (std::feof(file.stream) || std::ferror(file.stream)))) {
    file.endOfData = 1;
  } else {
    CheckedString<kPieceBytes>& text = file.readBuffer;
    bool lineEnded = true;
    // At the end of the stream nothing is stored: the line is empty.
    bool ascii = true;
    const int read = ReadPiece(c, file, text, lineEnded, ascii);
    if (read < 0) text.Clear();
    // A text ends at a NUL: what follows it in the line cannot be read.
    const bool holdsNul = read > 0 && std::memchr(text.data(), '\0', static_cast<size_t>(read));
    file.lineContinues = !lineEnded;
    if (!ascii) ReadAsUtf8(text);
    int length = 0;
    char* stripped = StripLine(c, text.data(), length, leadingBlanks);
    ReplaceAts(stripped, length, c.reader.AtReplacement);
    // Reported before the source position moves on: the message names the
    // line read before, and says that the next one is too long.
    const int characters =
        static_cast<int>(CharacterCount(std::string_view(stripped, static_cast<size_t>(length))));
    if (characters > kMaxLineLength) ReportError(c, "Next line counts more than 240 characters");
    // The blanks after the line fit as far as the line has room for
    // characters: a line that fills it has none, and its last item goes on
    // into the next piece of the line.
    blanks = std::clamp(kLineCharacters - characters, 0, 2);
    if (holdsNul) ReportError(c, "Next line holds a NUL byte; it is read up to there");
    file.line.Assign(stripped, length);
  }
  file.position = 0;
  file.leadingBlanks = Cut16(static_cast<int>(leadingBlanks));
  if (inPlace) {
    file.line.Append(kLineEnd, blanks);
    // Messages read the source line only up to its end.
    std::memcpy(c.reader.source.lineText.data(), file.line.c_str(), file.line.size() + 1);
  } else {
    file.line.Append(&c.io, kLineEnd + (2 - blanks));
    c.reader.source.lineText = file.line.text();
  }
  c.reader.source.lineNumber = file.lineNumber;
  c.reader.source.leadingBlanks = file.leadingBlanks;
}

// ReadDouble of a plain decimal number (sign or digit, digits, one point)
// that stands on the current line with a separator after it: the
// separators before it, the number and the blanks after it are passed in
// one scan, to the very cursor, source position and value the steps of
// ReadDouble give (DoubleFromString converts these texts to the same
// value, and upper-casing the item changes none of their characters).
// False, with nothing moved, where the line holds no such number before
// its end: ReadDouble's steps then read whatever comes. A line cut at the
// reader's capacity may end without a blank; its last item goes on into
// the next line.
bool ReadPlainNumberInPlace(Context& c, TextFile& file, double& value) {
  int position = file.position;
  const int length = file.line.size();
  if (file.endOfData || position < 0 || position >= length) return false;
  const char* text = file.line.c_str();
  while (position + 1 < length && IsSeparator(text[position])) ++position;
  const char* end = PlainDecimalEnd(text + position, value);
  if (end == nullptr || !IsSeparator(*end)) return false;
  position = static_cast<int>(end - text);
  while (position + 1 < length && text[position] == ' ') ++position;
  file.position = static_cast<int16_t>(position);
  c.reader.source.position = file.position;
  return true;
}

// Characters that can begin a number or a point: a line that begins with
// anything else begins a command and is no argument of the command before.
bool BeginsArgument(char ch) { return IsDigit(ch) || IsOneOf(ch, "+-.#,"); }

std::string Printed(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  if (byte >= 32 && byte < 127) return std::string(1, ch);
  char code[8];
  std::snprintf(code, sizeof code, "\\x%02x", byte);
  return code;
}

// One report about the argument the command is reading, with what it
// expected and found as its detail.
void ReportArgument(Context& c, const char* message, const std::string& detail) {
  c.reader.errorDetail = detail;
  ReportError(c, "%s", message);
  c.reader.errorDetail.clear();
}

// Counts the argument about to be read and, where the command's arguments
// have run out, reports it once on the command's line and abandons the
// command (see CommandAbandoned). Outside a command nothing is checked.
void CheckArgumentAhead(Context& c, TextFile& file, const char* message, const char* kind,
                        bool counts = true) {
  ReaderState::CommandReading* command = c.reader.command;
  if (command == nullptr || command->file != &file) return;
  if (counts) ++command->arguments;
  const int argument = command->arguments + (counts ? 0 : 1);
  // Where an earlier read of the command has already gone on to a later
  // line, the message names the command's own line.
  const bool onLaterLine = file.position == 0 && file.lineNumber != command->lineNumber;
  // Nearly every argument follows on its command's line: then nothing is
  // missing, and no source position need be kept for a report.
  if (!onLaterLine && !file.endOfData) {
    const char* text = file.line.c_str();
    const int length = file.line.size();
    int at = std::max<int>(file.position, 0);
    while (at < length && IsSeparator(text[at])) ++at;
    if (at < length) {
      if (file.position < 0 || StepsTraced(c)) {
        SkipSeparators(c, file);
      } else if (at != file.position) {
        // Where SkipSeparators would stop, without passing them again.
        file.position = static_cast<int16_t>(at);
        c.reader.source.position = file.position;
      }
      return;
    }
  }
  const SourcePosition before = onLaterLine ? CommandStart(c.reader, *command) : c.reader.source;
  const int32_t lineBefore = file.lineNumber;
  SkipSeparators(c, file);
  const bool crossed = onLaterLine || file.lineNumber != lineBefore;
  if (!file.endOfData && !(crossed && !BeginsArgument(Current(file)))) return;
  char detail[160];
  if (file.endOfData) {
    std::snprintf(detail, sizeof detail, "argument %d (%s) is missing at the end of the file",
                  argument, kind);
  } else {
    std::snprintf(detail, sizeof detail,
                  "argument %d (%s) is missing: line %d begins a command of its own (%s)", argument,
                  kind, static_cast<int>(file.lineNumber), Printed(Current(file)).c_str());
  }
  {
    ReportingAt at(c, before);
    ReportArgument(c, message, detail);
  }
  throw CommandAbandoned{};
}

// The detail of an argument that is no number: what stood there.
std::string FoundInstead(const Context& c, const char* kind, const char* item) {
  const int argument = c.reader.command != nullptr ? c.reader.command->arguments : 0;
  std::string detail =
      argument > 0 ? "argument " + std::to_string(argument) + " (" + kind + ")" : std::string(kind);
  detail += " expected, found ";
  detail += item[0] == '\0' ? std::string("nothing") : "\"" + std::string(item) + "\"";
  return detail;
}

}  // namespace

void InitializeVekLFile(Context& c) {
  Trace(c, "InitializeVekLFile");
  c.io.Trace(kModule, "InitializeVekLFile", 1, trace_level::kLanguage, "Compiled at %s %s",
             __DATE__, __TIME__);
  c.reader.AtReplacement = '@';
}

int16_t EofData(const TextFile& file) { return file.endOfData; }

int16_t EndOfLine(const TextFile& file) { return file.line.size() < file.position; }

int16_t SkipChar(Context& c, TextFile& file) {
  Advance(c, file);
  return file.position;
}

char ReadChar(Context& c, TextFile& file, int markSubCommand) {
  Trace(c, "ReadChar");
  char ch = UpperCase(Current(file));
  if (markSubCommand) c.reader.source.subCommand = ch;
  SkipChar(c, file);
  return ch;
}

char NextChar(const TextFile& file) { return Current(file); }

void SkipBlanks(Context& c, TextFile& file) { SkipBlanksWithinLine(c, file); }

void ReadItem(Context& c, TextFile& file, char* out) { ReadItemInto(c, file, out); }

bool ArgumentsRunOut(Context& c, TextFile& file) {
  const int32_t lineBefore = file.lineNumber;
  SkipSeparators(c, file);
  return file.endOfData || (file.lineNumber != lineBefore && !BeginsArgument(Current(file)));
}

namespace {

// The "#" selection of a number: #AX is the X of point A. ReadChar has
// upper-cased both letters, so #ax selects the same.
double ReadNumberSelection(Context& c, TextFile& file) {
  double result = 1;
  SkipChar(c, file);
  char pointLetter = IsSeparator(Current(file)) ? ' ' : ReadChar(c, file, 0);
  char coordinate = IsSeparator(Current(file)) ? ' ' : ReadChar(c, file, 0);
  if (IsPointLetter(pointLetter) && (coordinate == 'X' || coordinate == 'Y')) {
    const PointEntry& point = c.unit.points[PointIndex(pointLetter)];
    if (point.defined) {
      result = coordinate == 'X' ? point.x : point.y;
    } else {
      ReportError(c, "Point %c not (yet) defined", pointLetter);
    }
  } else if (IsPointLetter(pointLetter)) {
    ReportError(c, "X or Y missing in number selection (=.%c)", pointLetter);
  } else {
    ReportError(c, "Number selection should be: .<letter><x|y>");
  }
  return result;
}

}  // namespace

// A bad number is reported, as every item is read, after the blanks that
// follow it, so the position names the next item; skipping them stops at
// the end of the line, so the message names the item's line.
double ReadDouble(Context& c, TextFile& file) {
  Trace(c, "ReadDouble");
  double value = 0;
  if (ReadsInPlace(c) && ReadPlainNumberInPlace(c, file, value)) {
    if (c.reader.command != nullptr && c.reader.command->file == &file) {
      ++c.reader.command->arguments;
    }
    return value;
  }
  CheckArgumentAhead(c, file, "Real number expected", "a number");
  SkipSeparators(c, file);
  const char first = Current(file);
  if (first == '#') return ReadNumberSelection(c, file);
  if (first == '>') {
    ReportArgument(c, "Real number expected", FoundInstead(c, "a number", ">"));
    return 1;
  }
  char item[kDefaultCapacity + 1] = "";
  const bool ok = CollectNumber(c, file, value, item);
  SkipBlanksWithinLine(c, file);
  if (ok) return value;
  ReportArgument(c, "Real number expected", FoundInstead(c, "a number", item));
  return 1;
}

int16_t ReadInteger(Context& c, TextFile& file) {
  Trace(c, "ReadInteger");
  CheckArgumentAhead(c, file, "Integer number expected", "an integer");
  if (Current(file) == '>') {
    ReportArgument(c, "Integer number expected", FoundInstead(c, "an integer", ">"));
    return 0;
  }
  char item[kDefaultCapacity + 1];
  const int itemLength = CollectItem(c, file, item);
  CheckedString<kDefaultCapacity> checked;
  checked.Set(&c.io, item);
  int16_t error = 0;
  const int32_t value = LongFromString(c.io, checked.c_str(), &error);
  const bool ok = itemLength > 0 && !error;
  // Reported after the blanks that end the item: see ReadDouble.
  SkipBlanksWithinLine(c, file);
  if (!ok) ReportArgument(c, "Integer number expected", FoundInstead(c, "an integer", item));
  return ok ? Cut16(value) : 0;
}

Point ReadPoint(Context& c, TextFile& file) {
  Trace(c, "ReadPoint");
  double x, y;
  // A point's numbers count as arguments themselves; only the point
  // selection is counted here.
  CheckArgumentAhead(c, file, "Real number expected", "a number or a point", false);
  SkipSeparators(c, file);
  if (Current(file) == '.') {
    if (c.reader.command != nullptr) ++c.reader.command->arguments;
    SkipChar(c, file);
    char selector = ReadChar(c, file, 0);
    x = y = 1;
    if (IsPointLetter(selector)) {
      const PointEntry& point = c.unit.points[PointIndex(selector)];
      if (point.defined) {
        x = point.x;
        y = point.y;
      } else {
        ReportError(c, "Point %c not (yet) defined", selector);
      }
    } else if (selector == '@') {
      x = c.reader.LastPoint.x;
      y = c.reader.LastPoint.y;
    } else {
      ReportError(c, "Point selector (=%c) should be a letter", selector);
    }
  } else {
    x = ReadDouble(c, file);
    if (c.coordinates.ProjectionOn) {
      y = ReadDouble(c, file);
      double z = ReadDouble(c, file);
      const double* m = c.unit.ProjectionMatrix;
      double px = m[0] * x + m[1] * y + m[2] * z;
      double py = m[3] * x + m[4] * y + m[5] * z;
      x = px;
      y = py;
    } else {
      y = ReadDouble(c, file);
    }
    CheckMaxCoordinate(c, 'X', x);
    CheckMaxCoordinate(c, 'Y', y);
  }
  c.reader.LastPoint.x = x;
  c.reader.LastPoint.y = y;
  return c.reader.LastPoint;
}

void CheckMaxCoordinate(Context& c, char axis, double& value) {
  Trace(c, "CheckMaxCoordinate");
  if (value > kMaxCoordinate) {
    ReportError(c, "%c coordinate>3300", axis);
    value = kMaxCoordinate;
  }
  // Written as "not at or above" so that NaN is caught as well.
  if (!(value >= -kMaxCoordinate)) {
    ReportError(c, "%c coordinate<-3300", axis);
    value = -kMaxCoordinate;
  }
}

void SkipLine(Context& c, TextFile& file) {
  Trace(c, "SkipLine");
  file.position = Cut16(file.line.size());
  SkipChar(c, file);
}

void ReadLine(Context& c, TextFile& file, char* out) { ReadLine(c, file, out, kDefaultCapacity); }

void ReadLine(Context& c, TextFile& file, char* out, int capacity) {
  Trace(c, "ReadLine");
  if (file.position >= file.line.size()) SkipChar(c, file);
  SubString(c.io, out, capacity, file.line.c_str(), file.position, capacity, file.line.kCapacity);
  // A text cut short ends with a whole character (the line is UTF-8).
  const size_t length = std::strlen(out);
  if (static_cast<int>(length) < file.line.size() - file.position) {
    size_t lead = length;
    while (lead > 0 && length - lead < 3 && (static_cast<unsigned char>(out[lead - 1]) & 0xC0) == 0x80) {
      --lead;
    }
    if (lead > 0) {
      const auto first = static_cast<unsigned char>(out[lead - 1]);
      const size_t bytes = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
      if (lead - 1 + bytes > length) out[lead - 1] = '\0';
    }
  }
  SkipLine(c, file);
}

void IfDirectiveCheck(Context& c, TextFile& file) {
  Trace(c, "IfDirectiveCheck");
  // Reading the directive loads the next line; its error names the
  // directive's line.
  const SourcePosition directiveLine = c.reader.source;
  CheckedString<kDefaultCapacity> directive;
  ReadLine(c, file, directive.data());
  StripBlanks(c.io, directive.data());
  const int16_t error = c.ifdef.IfDefDirectiveCheck(directive.c_str());
  const size_t open =
      std::min<size_t>(std::max<int>(c.ifdef.IfDefLevel(), 0), KeywordConditions::kMaxNestLevel + 1);
  c.reader.openConditionLines.resize(open, directiveLine);
  if (error != 0) {
    ReportingAt at(c, directiveLine);
    ShowIfError(c);
  }
}

void ShowIfError(Context& c) {
  Trace(c, "ShowIfError");
  ReportError(c, "%s", c.ifdef.IfDefErrorMessage());
}

void ResetDataStatus(Context& c, TextFile& file, const char* name, int restart,
                     int resetLineNumber) {
  c.io.Trace(kModule, "ResetDataStatus", 1, trace_level::kLanguage, "<%s> restart=%d", name,
             restart);
  KeepCommandStart(c.reader);
  if (restart) {
    if (name != file.name.c_str()) file.name.Set(&c.io, name);
    file.line.Clear();
    if (resetLineNumber) {
      file.lineNumber = 0;
      file.lineContinues = false;
      file.pendingText.clear();
      file.piecePending = false;
    }
    file.position = 0;
    file.endOfData = 0;
    SkipChar(c, file);
  } else {
    c.reader.source.lineText = file.line.text();
    c.reader.source.lineNumber = file.lineNumber;
    c.reader.source.position = file.position;
    c.reader.source.leadingBlanks = file.leadingBlanks;
  }
  if (name != c.reader.source.fileName.c_str()) c.reader.source.fileName.Set(&c.io, name);
}

}  // namespace vek
