// The command loop and diagram sequencing (module VekLglbl; the defaults,
// comments, the test command and the subdiagram search trace as VekLcmnd).
//
// Every line of a description starts with a one-character command. The
// loop reads that character, hands the rest of the line to the command, and
// between commands gives the viewer's user a chance to interrupt. While a
// keyword condition is false only "?" lines are looked at. The N command
// closes a diagram: its drawn extent and caption lines give its size on
// paper, diagrams fill rows, and rows fill pages.
#include "interpreter/command_loop.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/device.h"
#include "diagram/drawing_commands.h"
#include "diagram/layout_commands.h"
#include "diagram/points.h"
#include "diagram/symbol_commands.h"
#include "interpreter/includes_macros.h"
#include "language/reader.h"
#include "state/coordinates.h"
#include "state/state.h"
#include "support/conversions.h"
#include "support/string_editing.h"

namespace vek {
namespace {

constexpr const char* kModule = "VekLglbl";
constexpr const char* kCommandModule = "VekLcmnd";
/// Highest trace level the test command ";L" accepts.
constexpr int kMaxTraceLevel = 999;
/// The first diagram after a restart always opens a new row from here.
constexpr int16_t kStartPaperX = 9999;
constexpr int16_t kStartPaperY = -10;
constexpr double kStartPaperFactor = 2.0;
constexpr double kStartDeltaD = 0.35;
constexpr double kStartSymbolColumnY = 1.5;
constexpr Point kStartMargin = {1.0, 0.5};
/// Added to the closed extent so that its last page unit counts whole.
constexpr double kExtentRounding = 0.9999;
/// Captions on paper: a line begins this far right of its diagram's left
/// edge, is this many paper units wide per measured length unit, and the
/// next diagram's number stands this far left of that diagram. The sheet's
/// right edge lies this far right of the first column (paper units).
constexpr int kCaptionIndent = 75;
constexpr double kCaptionScale = 39;
constexpr int kNumberIndent = 25;
constexpr double kPaperRightEdge = 2450;

void Trace(Context& c, const char* module, const char* operation) {
  c.io.Trace(module, operation, 1, trace_level::kLanguage);
}

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// Paper positions are 16-bit; far-away values are held at the ends of the
// range instead of wrapping round to the other side of the page.
int16_t ClampToInt16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// Absolute value of a 16-bit number, exact also for -32768.
int AbsoluteNumber(int16_t value) { return std::abs(static_cast<int>(value)); }

// The number text of the line around position (digits and points).
std::string DigitsAround(const char* line, int from, int step) {
  std::string digits;
  for (int at = from; at >= 0 && line[at] != '\0' && (IsDigit(line[at]) || line[at] == '.');
       at += step) {
    digits.insert(step < 0 ? digits.begin() : digits.end(), line[at]);
  }
  return digits;
}

// What a character left over after a command on its line most likely is:
// a decimal comma ("CF 0,5": the comma separates numbers, so 0 and 5 were
// read as two) or an argument too many. Empty for a line that begins with
// the character.
std::string LeftOverDetail(const Context& c, const TextFile& file, char command) {
  if (c.reader.previousCommandLine != file.lineNumber || c.reader.previousCommand == ' ') return "";
  const std::string previous(1, c.reader.previousCommand);
  const char* line = file.line.c_str();
  const int at = file.position - 1;  // the character read as a command
  if (command == ',' && at > 0 && IsDigit(line[at - 1]) && IsDigit(line[at + 1])) {
    const std::string whole = DigitsAround(line, at - 1, -1);
    const std::string fraction = DigitsAround(line, at + 1, 1);
    return "a decimal comma after the command " + previous + "? Write " + whole + "." + fraction +
           ": a comma separates numbers, so " + whole + " was read as the number";
  }
  if (IsDigit(command) || IsOneOf(command, "+-.#")) {
    return "an argument too many for the command " + previous;
  }
  return "";
}

// An unknown command: the message, then items are passed over up to the
// next letter or structure character, which may start a command on the
// same line or the next. Separators are passed first, so that a command
// letter standing after the bad character, or at the start of the next
// line, is not taken for an item and lost.
void RecoverFromBadCommand(Context& c, TextFile& file, char command) {
  c.reader.errorDetail = LeftOverDetail(c, file, command);
  ReportError(c, "%c is not a correct command", command);
  c.reader.errorDetail.clear();
  CheckedString<255> item;
  while (!EofData(file)) {
    const char next = NextChar(file);
    if (next == ' ' || next == ',') {
      SkipChar(c, file);
      continue;
    }
    if (IsLetter(next) || (next != '\0' && std::strchr("[<>?", next) != nullptr)) break;
    ReadItem(c, file, item.data());
  }
}

bool RunCommand(Context& c, TextFile& file, char command);

void IncludeCommand(Context& c, TextFile& file) {
  // Diagrams before the one the viewer was asked for run without their
  // includes.
  if (AbsoluteNumber(c.diagrams.DiagramNumber) < c.run.TargetDiagram) {
    SkipLine(c, file);
  } else {
    IncludeFile(c, file);
  }
}

// One command; true when it ends the file (the "<" line). A command whose
// arguments run out is dropped after its one message, and reading goes on
// with the line that stopped it.
bool DispatchCommand(Context& c, TextFile& file, char command) {
  ReaderState::CommandReading* outer = c.reader.command;
  ReaderState::CommandReading reading = CommandReadingHere(c.reader, &file, outer);
  // A command run by a command (an include's, a macro's) moves the reader
  // on: the outer one keeps where it began.
  KeepCommandStart(c.reader);
  c.reader.command = &reading;
  bool ends = false;
  try {
    ends = RunCommand(c, file, command);
  } catch (const CommandAbandoned&) {
    // Reported already; the line that stopped the command comes next.
  } catch (...) {
    c.reader.command = outer;
    throw;
  }
  c.reader.command = outer;
  if (command != ' ') {
    c.reader.previousCommand = command;
    c.reader.previousCommandLine = reading.lineNumber;
  }
  return ends;
}

bool RunCommand(Context& c, TextFile& file, char command) {
  switch (command) {
    case ' ':
      break;  // blanks left after a command are consumed one per pass
    case ';':
      TestCommand(c, file);
      break;
    case '<':
      return true;
    case '>':
      IncludeCommand(c, file);
      break;
    case '?':
      IfDirectiveCheck(c, file);
      break;
    case 'A':
      ArcArrowCommand(c, file);
      break;
    case 'B':
      BezierCurveCommand(c, file);
      break;
    case 'C':
      CoordinateSystemCommand(c, file);
      break;
    case 'D':
      PointCommand(c, file);
      break;
    case 'E':
      EllipsCommand(c, file);
      break;
    case 'F':
      FillCommand(c, file);
      break;
    case 'L':
      PolyLine(c, file);
      break;
    case 'M':
      Macro(c, file);
      break;
    case 'N':
      NextDiagram(c, file, 1);
      break;
    case 'P':
      PaperLayoutCommand(c, file);
      break;
    case 'R':
      RectangleCommand(c, file);
      break;
    case 'S':
      SymbolCommand(c, file);
      break;
    case 'T':
      TextCommand(c, file);
      break;
    case 'U':
      UnitCommand(c, file);
      break;
    case '[':
      SkipComment(c, file);
      break;
    default:
      RecoverFromBadCommand(c, file, command);
      break;
  }
  return false;
}

void TestSetTraceLevel(Context& c, TextFile& file) {
  c.io.Trace(kCommandModule, "TestSetTraceLevel", 1, trace_level::kMain, "old=%d", c.io.TraceLevel);
  const int level = ReadInteger(c, file);
  c.io.TraceLevel = static_cast<int16_t>(std::clamp(level, 0, kMaxTraceLevel));
  c.io.Trace(kCommandModule, "TestSetTraceLevel", 1, trace_level::kMain, "new=%d", c.io.TraceLevel);
}

void TestSetBoolean(Context& c, TextFile& file, int16_t& flag) {
  Trace(c, kCommandModule, "TestSetBoolean");
  const char sign = ReadChar(c, file, 0);
  if (sign == '+') flag = 1;
  if (sign == '-') flag = 0;
}

// The extent of one axis as CloseDiagram finishes it: one unit wider on
// each side, at least the minimum, and not left of (above) the page.
void FinishExtent(double& low, double& high) {
  high += 1;
  low -= 1;
  if (low + layout::kMinimumExtent > high) high = low + layout::kMinimumExtent;
  if (low < 0) low = 0;
}

void FillDiagramRecord(Context& c, DiagramRecord& record, int width, int height) {
  ReleaseCaptionLineLengths(c, record);
  record = DiagramRecord{};
  record.page = c.paper.PageNumber;
  record.x = c.paper.PaperX;
  record.y = c.paper.PaperY;
  record.wdt = ClampToInt16(width);
  record.hgt = ClampToInt16(height);
  const int lines = std::clamp<int>(c.captions.CaptionLineCount, 0, kCaptionLineCount);
  char label[16];
  std::snprintf(label, sizeof label, "%3d%c", c.diagrams.DiagramNumber, c.diagrams.DiagramSuffix);
  record.label.Set(&c.io, label);
  record.xmin = c.diagrams.DrawnExtent.xmin;
  record.xmax = c.diagrams.DrawnExtent.xmax;
  record.ymin = c.diagrams.DrawnExtent.ymin;
  record.ymax = c.diagrams.DrawnExtent.ymax;
  record.PaperFactor = c.paper.PaperFactor;
  double lengths[kCaptionLineCount];
  for (int i = 1; i <= lines; ++i) {
    lengths[i - 1] = MeasureTextLength(c, record.len, c.captions.CaptionLines[i].c_str());
  }
  StoreCaptionLineLengths(c, record, lengths, lines);
}

// The record of the diagram being closed; the table grows past its first
// 101 diagrams. The count stays within 16 bits: beyond that the last record
// is reused.
DiagramRecord& NextDiagramRecord(Context& c) {
  if (c.diagrams.DiagramCount < INT16_MAX) c.diagrams.DiagramCount++;
  if (static_cast<size_t>(c.diagrams.DiagramCount) >= c.diagrams.DiagramTable.size()) {
    c.diagrams.DiagramTable.resize(static_cast<size_t>(c.diagrams.DiagramCount) + 1);
  }
  return c.diagrams.DiagramTable[c.diagrams.DiagramCount];
}

// A warning about a caption line, on the line it was written on.
void WarnAboutCaption(Context& c, int32_t line, const char* text) {
  SourcePosition at = c.reader.source;
  at.lineNumber = line;
  at.position = 0;
  at.leadingBlanks = 0;
  at.command = 'T';
  at.subCommand = 'B';
  ReportingAt reporting(c, at);
  ReportWarning(c, "%s", text);
}

// Captions are not wrapped: a line wider than its diagram's column runs into
// the next diagram of the row, and one past the sheet's edge is cut. Checked
// once the diagram closing now has its place on paper.
void CheckCaptionWidths(Context& c) {
  CaptionState& captions = c.captions;
  const bool sameRow = captions.lastPlacedPage == c.paper.PageNumber &&
                       captions.lastPlacedY == c.paper.PaperY && c.paper.PaperX > 0;
  if (sameRow) {
    for (const CaptionState::PlacedLine& placed : captions.lastPlaced) {
      // The first line meets the next diagram's number, the others its
      // caption lines.
      const double limit = c.paper.PaperX + (placed.first ? -kNumberIndent : kCaptionIndent);
      if (placed.right > limit) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Caption of diagram %d on line %d is wider than its column and runs into "
                      "diagram %d: wrap it into shorter TB lines",
                      captions.lastPlacedDiagram, static_cast<int>(placed.line),
                      c.diagrams.DiagramNumber);
        WarnAboutCaption(c, placed.line, text);
      }
    }
  }
  captions.lastPlaced.clear();
  captions.lastPlacedDiagram = c.diagrams.DiagramNumber;
  captions.lastPlacedPage = c.paper.PageNumber;
  captions.lastPlacedY = c.paper.PaperY;
  if (c.diagrams.DiagramNumber == 0) return;
  const int lines = std::clamp<int>(captions.CaptionLineCount, 0, kCaptionLineCount);
  for (int i = 1; i <= lines; ++i) {
    double unused = 0;
    const double right =
        c.paper.PaperX + kCaptionIndent +
        kCaptionScale * MeasureTextLength(c, unused, captions.CaptionLines[i].c_str());
    const int32_t line = captions.CaptionLineNumbers[i];
    captions.lastPlaced.push_back({line, right, i == 1});
    if (right > kPaperRightEdge) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "Caption of diagram %d on line %d reaches past the paper's right edge: wrap "
                    "it into shorter TB lines",
                    c.diagrams.DiagramNumber, static_cast<int>(line));
      WarnAboutCaption(c, line, text);
    }
  }
}

void ResetRunState(Context& c) {
  for (PointEntry& point : c.unit.points) point.defined = 0;
  c.pen.DeltaD = kStartDeltaD;
  c.diagrams.DiagramTable[0].lines = 0;
  c.diagrams.DiagramTable[0].len = 0;
  c.captions.CaptionLineLengths.clear();
  c.diagrams.DiagramSeenTwice.fill(0);
  SetFactor(c, 1);
  c.ifdef.IfDefReset(0);
  c.diagrams.DiagramCount = 0;
  c.unit.margin = kStartMargin;
  c.diagrams.DiagramNumber = 0;
  c.diagrams.DiagramSuffix = ' ';
  c.diagrams.DiagramSeen.fill(0);
  c.paper.PaperX = kStartPaperX;
  c.paper.PaperY = kStartPaperY;
  c.paper.RowCaptionLines = 0;
  c.paper.PaperFactor = kStartPaperFactor;
  c.paper.PageNumber = 1;
  NormalProjection(c);
  c.ifdef.IfDefReset(0);
  c.ifdef.IfDefAddKeys(c.options.DefineKeys.c_str());
  c.reader.openConditionLines.clear();
  c.captions.lastPlaced.clear();
  c.captions.lastPlacedPage = 0;
  c.coordinates.ProjectionOn = 0;
  c.paper.WithFrame = 0;
}

}  // namespace

void InterpretCommands(Context& c, TextFile& file) {
  Trace(c, kModule, "InterpretCommands");
  bool stop = false;
  while (!stop && !EofData(file)) {
    // While text is skipped, only the first character of each line is
    // looked at, so that directives are still seen. The line just after the
    // directive that started the skipping has not been begun yet and is
    // looked at too.
    if (!c.ifdef.IfDefSaysYes() && file.position > 0) SkipLine(c, file);
    const char command = ReadChar(c, file, 0);
    c.reader.source.command = command;
    c.reader.source.subCommand = ' ';
    if (c.ifdef.IfDefSaysYes()) {
      stop = DispatchCommand(c, file, command);
    } else if (command == '?') {
      IfDirectiveCheck(c, file);
    }
    if (!c.run.NoKeyPolling && c.device->KeyPressed()) c.device->Interaction(1);
    if (c.run.RestartRequested || c.run.QuitRunRequested) stop = true;
  }
  if (!stop && c.ifdef.IfDefReset(1) != 0) {
    // A condition left open: the message names its directive.
    const SourcePosition end = c.reader.source;
    ReportingAt at(c,
                   c.reader.openConditionLines.empty() ? end : c.reader.openConditionLines.back());
    ShowIfError(c);
  }
  c.reader.openConditionLines.clear();
}

void NextDiagram(Context& c, TextFile& file, int startNew) {
  Trace(c, kModule, "NextDiagram");
  c.device->ClosePoly("NextDiagram");
  if (!c.run.NoDiagramOpen) {
    CloseDiagram(c);
    if (AbsoluteNumber(c.diagrams.DiagramNumber) >= c.run.TargetDiagram) c.device->Interaction(0);
  }
  c.run.NoDiagramOpen = 0;
  if (startNew) StartDiagram(c, file);
}

void StartDiagram(Context& c, TextFile& file) {
  Trace(c, kModule, "StartDiagram");
  ResetDefaults(c, 0);
  CheckedString<255> label;
  // A label left off does not take the next command's letter for one.
  const SourcePosition commandLine = c.reader.source;
  const bool labelMissing = ArgumentsRunOut(c, file);
  if (!labelMissing) ReadItem(c, file, label.data());
  c.diagrams.DiagramSuffix = ' ';
  const int length = label.size();
  if (length > 0 && !IsDigit(label[length - 1])) {
    c.diagrams.DiagramSuffix = label[length - 1];
    label.data()[length - 1] = '\0';
  }
  // A number that a diagram number cannot hold is refused like the number
  // 0, not wrapped into another diagram's number.
  const int32_t number = LongFromString(c.io, label.c_str(), nullptr);
  const bool representable = number >= INT16_MIN && number <= INT16_MAX;
  c.diagrams.DiagramNumber = representable ? static_cast<int16_t>(number) : 0;
  const int seen = AbsoluteNumber(c.diagrams.DiagramNumber);
  if (seen < kSeenTableSize) {
    if (c.diagrams.DiagramSeen[seen]) c.diagrams.DiagramSeenTwice[seen] = 1;
    c.diagrams.DiagramSeen[seen] = 1;
  }
  if (!representable) {
    ReportError(c, "Diagram %s %s", label.c_str(), " not permitted");
  } else if (labelMissing) {
    ReportingAt at(c, commandLine);
    c.reader.errorDetail = EofData(file) ? "the diagram number is missing at the end of the file"
                                         : "the diagram number is missing: line " +
                                               std::to_string(file.lineNumber) +
                                               " begins a command of its own";
    ReportError(c, "Diagram 0 %s", " not permitted");
    c.reader.errorDetail.clear();
  } else if (c.diagrams.DiagramNumber == 0) {
    ReportError(c, "Diagram 0 %s", " not permitted");
  }
  c.device->ShowNumberInDiagram();
}

void CloseDiagram(Context& c) {
  Trace(c, kModule, "CloseDiagram");
  Extent& extent = c.diagrams.DrawnExtent;
  FinishExtent(extent.xmin, extent.xmax);
  FinishExtent(extent.ymin, extent.ymax);
  extent.xmax += kExtentRounding;
  extent.ymax += kExtentRounding;
  const int height = Round((extent.ymax - extent.ymin) * c.paper.PaperFactor);
  const int width = Round((extent.xmax - extent.xmin) * c.paper.PaperFactor);
  if (c.paper.WithFrame) c.device->DrawFrame();
  if (c.paper.RowHeight == 0) c.paper.RowHeight = extent.ymax - extent.ymin;

  if (int64_t{c.paper.PaperX} + width > layout::kRowWidth && c.paper.AutoRowPlacement) {
    const int64_t rowHeight = Round(c.paper.RowHeight * c.paper.PaperFactor);
    c.paper.PaperX = 0;
    c.paper.PaperY =
        ClampToInt16(int64_t{c.paper.PaperY} + rowHeight +
                     int64_t{layout::kCaptionPitch} * c.paper.RowCaptionLines + layout::kGap);
    c.paper.RowCaptionLines = 0;
    if (c.paper.PaperY > layout::kPageHeight) {
      c.paper.PaperY = ClampToInt16(rowHeight);
      c.device->FormFeed();
    }
  }
  if (c.paper.PaperX < 0) c.paper.PaperX = 0;
  if (c.paper.PaperY < height) c.paper.PaperY = ClampToInt16(height);

  if (c.device->PrintsPages()) CheckCaptionWidths(c);
  FillDiagramRecord(c, NextDiagramRecord(c), width, height);
  c.device->CloseDiagramSpecialToProgram(layout::kCaptionPitch, width, height);

  c.paper.PaperX = ClampToInt16(int64_t{c.paper.PaperX} + width + layout::kGap);
  c.paper.AutoRowPlacement = 1;
  if (c.diagrams.DiagramNumber > 0 && c.captions.CaptionLineCount > c.paper.RowCaptionLines) {
    c.paper.RowCaptionLines = c.captions.CaptionLineCount;
  }
}

void ResetDefaults(Context& c, int restart) {
  Trace(c, kCommandModule, "ResetDefaults");
  if (restart) ResetRunState(c);
  c.device->StartDiagramGraphics();
  SetAngle(c, 0);
  c.paper.AutoRowPlacement = 1;
  c.unit.delta = Point{0, 0};
  c.paper.RowHeight = 0;
  c.diagrams.SymbolColumnY = kStartSymbolColumnY;
  c.unit.MirrorDeviceX2 = 0;
  c.coordinates.MirrorPageX2 = 0;
  c.unit.MirrorPageX20 = 0;
  c.captions.CaptionLineCount = 0;
  c.unit.margin = kStartMargin;
  c.unit.object = Point{0, 0};
  c.pen.PenWidth = c.pen.DefaultPenWidth;
  c.pen.PenFactor = 1;
  if (!restart) c.device->SetPenWidth();
  c.unit.mirror = 0;
  c.unit.MirrorOn = 0;
  c.diagrams.DrawnExtent = Extent{};
  if (restart) {
    for (int unit = 0; unit < kUnitCount; ++unit) UnitStatusSave(c, unit, 0);
  }
}

void SkipComment(Context& c, TextFile& file) {
  Trace(c, kCommandModule, "SkipComment");
  // Comments nest; counted rather than recursed, so that a long run of "["
  // cannot exhaust the stack.
  // The lines where the open comments began, innermost last: one left
  // open at the end of the file is named by its line.
  std::vector<SourcePosition> opened{c.reader.source};
  --opened.back().position;
  char ch = ReadChar(c, file, 0);
  while (!EofData(file)) {
    if (ch == ']') {
      opened.pop_back();
      if (opened.empty()) return;
    } else if (ch == '[') {
      opened.push_back(c.reader.source);
      // The "[" was read: the position is the character after it.
      --opened.back().position;
    }
    ch = ReadChar(c, file, 0);
  }
  ReportingAt at(c, opened.front());
  ReportWarning(c,
                "Comment opened with [ on line %d is not closed: the rest of the file is skipped",
                static_cast<int>(opened.front().lineNumber));
}

namespace {

// One piece of the file's stream into line, counted in the file's line
// number the way the reader counts: the pieces of an over-long line share
// its number. False at the end of the stream.
bool ReadCountedLine(Context& c, TextFile& file, CheckedString<255>& line) {
  bool lineEnded = true;
  if (ReadLn(c.io, file.stream, line.data(), line.kCapacity, &lineEnded) < 0) return false;
  if (!file.lineContinues) ++file.lineNumber;
  file.lineContinues = !lineEnded;
  return true;
}

}  // namespace

void SkipToDiagram(Context& c, TextFile& file, const char* name) {
  Trace(c, kCommandModule, "SkipToDiagram");
  CheckedString<255> line;
  if (file.stream == nullptr) {
    file.line.Clear();
    return;
  }
  if (name[0] == '\0') {
    while (ReadCountedLine(c, file, line)) {
      UpString(line.data());
      if (line == "ENDOFHEADER") break;
    }
  } else {
    CheckedString<255> wanted;
    wanted.Set(&c.io, name);
    UpString(wanted.data());
    bool found = false;
    while (!found && ReadCountedLine(c, file, line)) {
      line.Append(&c.io, " ");
      if (line[0] != '<') continue;
      line.data()[0] = ' ';
      StripBlanks(c.io, line.data());
      CheckedString<255> word;
      SplitString(c.io, word.data(), word.kCapacity, line.data(), line.kCapacity, " ");
      UpString(word.data());
      found = word == wanted.c_str();
    }
    if (!found) ReportError(c, "Subdiagram %s not found on %s", name, file.name.c_str());
  }
  // Empty, so that starting the file loads the line after the one found.
  file.line.Clear();
}

void TestCommand(Context& c, TextFile& file) {
  Trace(c, kCommandModule, "TestCommand");
  switch (ReadChar(c, file, 1)) {
    case 'D':
      c.device->DumpStatus();
      break;
    case 'L':
      TestSetTraceLevel(c, file);
      break;
    case 'T':
      TestSetBoolean(c, file, c.io.TestMode);
      break;
    default:
      break;
  }
}

}  // namespace vek
