/*
 * Writes numbered snapshots of the interpreter's state to a dump file and shows the closing
 * figures of a run. DumpFileStart opens the file, writes the reader position, the units, the IF
 * keywords and the diagram table, and leaves the stream open for its caller, who ends with
 * DumpFileFinish. DumpCount in the context links the dumps of a run: it numbers them and decides
 * whether the file is started or continued. ShowStatistics is a separate path that writes no file
 * and reports through ShowTextLine.
 */
#include "device/status_dump.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state/coordinates.h"
#include "device/device.h"
#include "state/state.h"
#include "support/own_files.h"

namespace vek {

namespace {

constexpr const char* kDumpModule = "VekLproc";
constexpr const char* kStatisticsModule = "VekLdraw";
/// A line of diagram numbers is shown once it holds this many characters.
constexpr size_t kSetLineWidth = 60;

/// Diagram numbers 1 .. |DiagramNumber| that the seen-tables can hold.
int LastTrackedDiagram(const Context& c) {
  // The sign of DiagramNumber is dropped (-12 gives 12), and the cap keeps the result a valid
  // index into a table of kSeenTableSize entries. For diagram number 0 the loops that start at 1
  // do not run.
  return std::min(std::abs(static_cast<int>(c.diagrams.DiagramNumber)), kSeenTableSize - 1);
}

bool AnyInSet(const Context& c, const int16_t* table, int16_t value) {
  // Entry 0 is no diagram and is skipped. The table comes as a bare pointer, so it must reach at
  // least to LastTrackedDiagram.
  for (int i = 1; i <= LastTrackedDiagram(c); ++i) {
    if (table[i] == value) return true;
  }
  return false;
}

}  // namespace

std::FILE* DumpFileStart(Context& c) {
  c.io.Trace(kDumpModule, "DumpFileStart", 1, trace_level::kDevice);
  // The count stops at INT16_MAX instead of wrapping round; later dumps then share that number and
  // are still appended, since first stays false.
  if (c.statistics.DumpCount < INT16_MAX) c.statistics.DumpCount++;
  const bool first = c.statistics.DumpCount == 1;
  // The name is fixed but the folder is the user's: a planted link there
  // is refused rather than written through.
  std::string reason;
  std::FILE* file = OpenWithoutFollowingLinks(c.statistics.DumpFileName.c_str(), !first, reason);
  // Nothing has been written at this point, and the problem is already reported; callers only have
  // to test for null before using the stream.
  if (file == nullptr) {
    ShowTextLine(c, "Can't open dump file %s: %s", c.statistics.DumpFileName.c_str(),
                 reason.c_str());
    return nullptr;
  }
  if (first) {
    std::fprintf(file, "Program: %s   %s   %s\n", c.program.ProgramName.c_str(),
                 c.program.ProgramDate.c_str(), c.program.ProgramVersion.c_str());
    std::fprintf(file, "File: %s\n", c.files.mainFile.name.c_str());
  }
  std::fprintf(file, "\n====== Dump %d ==========================\n", c.statistics.DumpCount);
  // Position and text come from the main file, not from c.reader.source, which error reports use.
  std::fprintf(file, "Position in file:    line %d   position %d\n", c.files.mainFile.lineNumber,
               c.files.mainFile.position);
  std::fprintf(file, "Actual line: %s\n", c.files.mainFile.line.c_str());
  std::fprintf(file, "Diagram %d     Page %d\n", c.diagrams.DiagramNumber, c.paper.PageNumber);
  std::fprintf(file, "PaperX %d     PaperY %d    PaperFactor: %1.3f\n", c.paper.PaperX,
               c.paper.PaperY, c.paper.PaperFactor);
  std::fprintf(file, "\n");
  // Unit 0 of the dump shows the environment in force now.
  UnitStatusSave(c, 0, 1);
  // Has to follow the save above, or unit 0 would show whatever its slot held before.
  for (int unit = 0; unit < kUnitCount; ++unit) DumpEnvironmentStatus(c, file, unit);
  std::fprintf(file, "\nKeywords for IF:\n");
  std::fprintf(file, "\n");
  // The key list always holds its leading blank.
  const char* keys = c.ifdef.IfDefKeyString();
  // strspn gives the index of the first character that is not a blank. For a list of just " " that
  // is 1, the terminating null, so the list counts as empty.
  if (keys[std::strspn(keys, " ")] != '\0') {
    std::fprintf(file, "   %s\n", keys);
  } else {
    std::fprintf(file, "   no keywords defined\n");
  }
  DumpDiagramStatus(c, file);
  std::fprintf(file, "\nMaximum used:\n");
  std::fprintf(file, "   StrLength of a text line: %d\n", c.statistics.MaxTextLineLength);
  return file;
}

void DumpFileFinish(Context& c, std::FILE* file) {
  if (CloseWrittenFile(file)) return;
  // errno is read directly after the failed close, before another library call can change it.
  const std::string reason = SystemReason(errno);
  ShowTextLine(c, "Can't write dump file %s: %s", c.statistics.DumpFileName.c_str(),
               reason.c_str());
}

void DumpEnvironmentStatus(Context& c, std::FILE* file, int unit) {
  c.io.Trace(kDumpModule, "DumpEnvironmentStatus", 1, trace_level::kDevice, "%d", unit);
  // Keeps the index inside the units table; a unit out of range leaves a trace entry but no text
  // in the file.
  if (unit < 0 || unit >= kUnitCount) return;
  const UnitStatus& u = c.coordinates.units[unit];
  std::fprintf(file, "Environment of unit %3d -------------------  ", unit);
  if (u.defined == 0) std::fprintf(file, "NOT ");
  std::fprintf(file, "defined\n");
  // An undefined unit gets its heading line only, unless TestMode is on, when its stored values
  // are written as well.
  if (u.defined == 0 && c.io.TestMode == 0) return;
  std::fprintf(file, "   angle=%1.5f   factor=%1.5f   mirror=%1.5f   fillcolor=%d\n", u.unit.angle,
               u.unit.factor, u.unit.mirror, u.unit.fillcolor);
  std::fprintf(file, "     %15s %15s %15s\n", "margin", "object", "delta");
  std::fprintf(file, "   x %15.5f %15.5f %15.5f\n", u.unit.margin.x, u.unit.object.x,
               u.unit.delta.x);
  std::fprintf(file, "   y %15.5f %15.5f %15.5f\n", u.unit.margin.y, u.unit.object.y,
               u.unit.delta.y);
  std::fprintf(file, "Projection matrix:\n");
  // One line per input coordinate x, y, z with its two output coefficients.
  for (int i = 0; i < 3; ++i) {
    // The six coefficients are stored as two runs of three, one for each output: the x line shows
    // elements 0 and 3, y shows 1 and 4, z shows 2 and 5.
    std::fprintf(file, "%15.5f%15.5f\n", u.unit.ProjectionMatrix[i],
                 u.unit.ProjectionMatrix[i + 3]);
  }
  for (int i = 0; i < kPointCount; ++i) {
    const PointEntry& point = u.unit.points[i];
    if (point.defined) {
      // Points are named by index, 0 as A and 2 as C; undefined ones are left out, so letters can
      // be missing from the list.
      std::fprintf(file, "   Point[%c]= (%8.3f,%8.3f)\n", 'A' + i, point.x, point.y);
    }
  }
  std::fprintf(file, "\n");
}

void DumpDiagramStatus(Context& c, std::FILE* file) {
  c.io.Trace(kDumpModule, "DumpDiagramStatus", 1, trace_level::kDevice);
  std::fprintf(file, "\nDiagrams:\n");
  std::fprintf(file, ".  %6c%6s%7c%5c%7s%5s%14s%14s%7s%4s\n", 'd', "page", 'x', 'y', "wdt", "hgt",
               "xmin/max", "ymin/max", "lines", "len");
  const DiagramRecord& heading = c.diagrams.DiagramTable[0];
  // Entry 0 has only its line count and length shown. The width 65 spans the columns from page to
  // ymin/max (6+7+5+7+5+14+14 = 58) plus the 7 of "lines", so both values stand under their
  // titles. A change of column widths must be made here too.
  std::fprintf(file, ".  %6d%65d%4.0f\n", 0, heading.lines, heading.len);
  // DiagramCount may exceed what the table holds; with 100 entries the last row is 99 at most.
  const int last =
      std::min<int>(c.diagrams.DiagramCount, static_cast<int>(c.diagrams.DiagramTable.size()) - 1);
  for (int i = 1; i <= last; ++i) {
    const DiagramRecord& d = c.diagrams.DiagramTable[i];
    std::fprintf(file, ".  %6d%6d%7d%5d%7d%5d%7.2f%7.2f%7.2f%7.2f %6d%4.0f\n", i, d.page, d.x, d.y,
                 d.wdt, d.hgt, d.xmin, d.xmax, d.ymin, d.ymax, d.lines, d.len);
  }
}

void ShowStatistics(Context& c) {
  c.io.Trace(kStatisticsModule, "ShowStatistics", 1, trace_level::kLanguage);
  ShowTextLine(c, "File:  %s", c.files.mainFile.name.c_str());
  ShowTextLine(c, "Model: %s", c.header.ModelName.c_str());
  ShowTextLine(c, "%s", "");
  ShowTextLine(c, "%10d is last diagram", std::abs(static_cast<int>(c.diagrams.DiagramNumber)));
  // Asked first because ShowInSet prints its message even when no diagram matches.
  if (AnyInSet(c, c.diagrams.DiagramSeenTwice.data(), 1)) {
    ShowInSet(c, c.diagrams.DiagramSeenTwice.data(), 1, "double drawn");
  }
  if (AnyInSet(c, c.diagrams.DiagramSeen.data(), 0)) {
    ShowInSet(c, c.diagrams.DiagramSeen.data(), 0, "not used");
  }
  ShowTextLine(c, "%10d pages with diagrams", c.paper.PageNumber);
  // Eleven columns of padding match "%10d" and its blank, which lines this text up with the rows
  // above.
  ShowTextLine(c, "%11sTextlanguage selector is %c", " ", c.options.Language);
}

void ShowInSet(Context& c, const int16_t* table, int16_t value, const char* message) {
  c.io.Trace(kStatisticsModule, "ShowInSet", 1, trace_level::kLanguage, "%s", message);
  std::string text;
  for (int i = 1; i <= LastTrackedDiagram(c); ++i) {
    if (table[i] != value) continue;
    // Tested before a number is added, so a full row goes out only when another number follows and
    // the message never ends up on a row without numbers if there was a match. At four characters
    // each, 15 numbers make 60, and the sixteenth starts a new row.
    if (text.size() >= kSetLineWidth) {
      ShowTextLine(c, "   %s", text.c_str());
      text.clear();
    }
    char number[16];
    std::snprintf(number, sizeof number, "%4d", i);
    text += number;
  }
  ShowTextLine(c, "   %s %s", text.c_str(), message);
}

}  // namespace vek
