/*
 * Turns a diagram's drawing calls into calls of the document writer, and prints progress and
 * errors on the console. Points become page coordinates first; while MirrorOn is set, each stroke,
 * polygon, curve and diagram text is then written a second time, reflected left to right. Errors
 * pass from ReportError to ShowVekErrorMessage, which counts them and, past the limit, discards
 * the document and ends the run by throwing ProgramExit.
 */
#include "postscript/postscript_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "state/coordinates.h"
#include "state/point.h"
#include "state/state.h"
#include "device/status_dump.h"
#include "support/conversions.h"
#include "support/string_editing.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLxpst";
constexpr int kLevel = trace_level::kDevice;

// The difference is formed as int and clamped before narrowing: axis 30000 and value -10000 give
// 40000, stored as 32767 instead of wrapping to a negative number.
int16_t MirroredTenths(int axis, int value) {
  return static_cast<int16_t>(std::clamp(axis - value, INT16_MIN + 0, INT16_MAX + 0));
}

}  // namespace

void PostScriptDevice::InitializeVekLXxxx(int argc, const char* const* argv) {
  Device::InitializeVekLXxxx(argc, argv);
  // Nobody sits at the keyboard of a conversion.
  c_.NoKeyPolling = 1;
  writer_.InitializeVekLPost();
  c_.io.Trace(kModule, "InitializeVekLXxxx", 1, kLevel, "Compiled at %s %s", __DATE__, __TIME__);
  c_.unit.fillcolor = 2;
}

void PostScriptDevice::StartDiagramGraphics() {
  Trace("StartDiagramGraphics");
  writer_.PsStartDiagramGraphics();
}

void PostScriptDevice::SetPenWidth() {
  Trace("SetPenWidth");
  writer_.PsSetPenWidth();
}

// The state's fillcolor stays as it is: the document keeps the colour last
// written, also when a unit with another colour is restored.
void PostScriptDevice::SetFillColor(int code) {
  Trace("SetFillColor");
  writer_.PsSetFillColor(CheckedFillCode(code));
}

int PostScriptDevice::DrawPolyPoints(int pattern, int outline, int fill) {
  Trace("DrawPolyPoints");
  const int count = c_.PolygonCount;
  // Fewer than three points enclose no area, so they are drawn as a line.
  if (count < 3) fill = 0;
  pattern = std::clamp(pattern, 0, 5);
  auto write = [&] {
    if (fill) {
      writer_.PsWritePolyPoints(pattern, outline, 1);
    } else {
      writer_.PsWritePolyPoints(1, 1, 0);
    }
  };
  if (fill) {
    write();
  } else {
    // DrawPolyLine also reports a polygon that is too short. The mirrored copy below goes through
    // write instead, so the same error is not reported twice.
    DrawPolyLine();
  }
  if (c_.unit.MirrorOn) {
    // The reflection overwrites the buffer, whose points count from 1. It must come after the
    // first drawing, and the original points are gone afterwards.
    for (int i = 1; i <= count; ++i) {
      c_.PolygonBuffer[i].x = MirroredTenths(c_.unit.MirrorPageX20, c_.PolygonBuffer[i].x);
    }
    write();
  }
  return EndPolygon(count);
}

void PostScriptDevice::DrawPolyLine() {
  if (c_.io.Tracing(kLevel)) Trace("DrawPolyLine");
  // The qualifier is needed because the member ReportError hides the free function. If the report
  // returns, the short line is still written.
  if (c_.PolygonCount < 2) vek::ReportError(c_, "PolyLine with length %d", c_.PolygonCount);
  writer_.PsWritePolyPoints(1, 1, 0);
}

// MirrorPageX2 is twice the x of the mirror axis: with 2000, the axis lies at 1000 and a point at
// 300 lands on 1700. The height is unchanged.
Point PostScriptDevice::MirroredPage(Point page) const {
  return {c_.MirrorPageX2 - page.x, page.y};
}

void PostScriptDevice::StrokeLine(const PlottedPoint& start, const PlottedPoint& end) {
  writer_.PsWriteLine(start.Page(), end.Page());
  if (c_.unit.MirrorOn) writer_.PsWriteLine(MirroredPage(start.Page()), MirroredPage(end.Page()));
}

// Lengths d1 to d4 are dash, gap, dash, gap in page units. Patterns with a single pair pass -1 for
// the last two. The mirrored line keeps the direction from start to end, so its dashes are a true
// mirror image.
void PostScriptDevice::DrawPsLine(Point from, Point to, double d1, double d2, double d3,
                                  double d4) {
  if (c_.io.Tracing(kLevel)) Trace("DrawPsLine");
  const Point end = Plot(to.x, to.y).Page();
  const Point start = Plot(from.x, from.y).Page();
  writer_.PsWriteDashLine(start, end, d1, d2, d3, d4);
  if (c_.unit.MirrorOn) {
    writer_.PsWriteDashLine(MirroredPage(start), MirroredPage(end), d1, d2, d3, d4);
  }
}

void PostScriptDevice::DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                                      double length) {
  Trace("DrawValleyFold");
  const double parts = static_cast<double>(DashParts(period, length));
  // Dashes and gaps are equally long: 1100 page units in 11 parts give 100 each, and an odd number
  // of parts makes the line end with a dash.
  const double dash = kPageUnitsPerUnit * c_.unit.factor * length / parts;
  DrawPsLine({x1, y1}, {x2, y2}, dash, dash, -1, -1);
}

// Long dash, gap, dot, gap: the period of the pattern is two parts.
void PostScriptDevice::DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                                        double length) {
  Trace("DrawMountainFold");
  const double parts = static_cast<double>(DashParts(period, length));
  // The added line width makes up for the one taken off the long dash, so an odd number of parts
  // ends on a full dash. With factor 1, a line of 199 page units in 5 parts has d = 40: two
  // periods of 39 + 20 + 1 + 20 make 160, and a last dash of 39 reaches 199.
  const double d = (kPageUnitsPerUnit * length + 1) * c_.unit.factor / parts;
  DrawPsLine({x1, y1}, {x2, y2}, d - c_.unit.factor, d / 2, c_.unit.factor, d / 2);
}

// Dashes as long as the line width are dots, thanks to the round caps.
void PostScriptDevice::DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                                      double length) {
  Trace("DrawDottedLine");
  const double period = DotPeriod(length, DotIntervals(distance, length));
  // Dot and gap together make one period, so the dots repeat at exactly that distance.
  DrawPsLine({x1, y1}, {x2, y2}, c_.unit.factor, period - c_.unit.factor, -1, -1);
}

// Reflecting the four control points reflects the whole curve, so the mirror image needs no
// further calculation. A dash length of 0 stands for a solid curve.
void PostScriptDevice::StrokeCurve(const Point (&points)[4], double period, int dotted) {
  Point page[4];
  for (int k = 0; k < 4; ++k) page[k] = ConvertBZ(c_, points[k]);
  const double d1 = dotted ? c_.unit.factor : 0;
  const double d2 = dotted ? period - c_.unit.factor : 0;
  writer_.PsWriteBezier(page, d1, d2);
  if (!c_.unit.MirrorOn) return;
  Point mirrored[4];
  for (int k = 0; k < 4; ++k) mirrored[k] = MirroredPage(page[k]);
  writer_.PsWriteBezier(mirrored, d1, d2);
}

void PostScriptDevice::WriteText(const PlottedPoint& anchor, const char* text, int bold) {
  writer_.PsWriteString(anchor.px, anchor.py, text, bold);
  // Only the place is mirrored; the letters still read forwards. With MirrorPageX2 2000, anchor
  // 300 and width 150, the text covers 300 to 450 and its copy 1550 to 1700.
  if (c_.unit.MirrorOn) {
    // The mirror image of a text begins where its width ends.
    writer_.PsWriteString(c_.MirrorPageX2 - anchor.px - CentringWidth(text), anchor.py, text,
                          bold);
  }
}

void PostScriptDevice::WriteHeaderLine(int y, const char* text) { writer_.PsWriteHeader(0, y, text); }

void PostScriptDevice::FormFeed() {
  Trace("FormFeed");
  // The number stops at INT16_MAX rather than overflowing; later pages then repeat it.
  if (c_.PageNumber < INT16_MAX) c_.PageNumber++;
  writer_.PsWriteInitPage(c_.PageNumber);
}

void PostScriptDevice::CloseDiagramSpecialToProgram(int pitch, int width, int height) {
  Trace("CloseDiagramSpecialToProgram");
  writer_.PsCloseDiagram(pitch, width, height);
  if (c_.io.TestMode) std::fprintf(c_.io.out, "\n");
  // A count outside the table picks its nearest entry instead of reading past the end.
  const int index =
      std::clamp<int>(c_.DiagramCount, 0, static_cast<int>(c_.DiagramTable.size()) - 1);
  const DiagramRecord& entry = c_.DiagramTable[index];
  // Return, 70 blanks, return: this wipes the progress line before the diagram's entry is printed
  // in its place.
  std::fprintf(c_.io.out, "\r%70s\r%6s  Page %2d   Position: %4d, %4d\n", "", entry.label.c_str(),
               entry.page, entry.x, entry.y);
  std::fflush(c_.io.out);
}

void PostScriptDevice::ShowNumberInDiagram() {
  Trace("ShowNumberInDiagram");
  std::fprintf(c_.io.out, "\r%5d%c\r", c_.DiagramNumber, SuffixOrBlank(c_.DiagramSuffix));
  // The text ends without a newline, so a line-buffered console would hold it back without the
  // flush.
  std::fflush(c_.io.out);
}

void PostScriptDevice::Beep() {
  Trace("Beep");
  std::fputc('\a', c_.io.out);
  std::fflush(c_.io.out);
}

void PostScriptDevice::ShowTextLine(const char* text) {
  Trace("ShowTextLine");
  // The lines quote the description (its model name, its header lines):
  // its control bytes reach the terminal escaped.
  std::fprintf(c_.io.out, "%s\n", EscapeControlBytes(text).c_str());
  std::fflush(c_.io.out);
}

void PostScriptDevice::ReportError(const char* message) {
  Trace("ReportError");
  LastError.Set(&c_.io, message);
  // An empty message prints nothing and does not count as an error.
  if (!LastError.empty()) ShowVekErrorMessage(LastError.c_str());
}

// May not return: once ErrorCount exceeds kMaxErrors it throws, so code that reports an error must
// leave its state fit for unwinding.
void PostScriptDevice::ShowVekErrorMessage(const char* message) {
  if (c_.io.Tracing(kLevel)) Trace("ShowVekErrorMessage");
  const SourcePosition& at = c_.source;
  // The bell rings, and the progress line is blanked out.
  std::fprintf(c_.io.out, "\r%70s\r", "\a");
  char header[400];
  // A very long file name is cut to fit the buffer, terminator included. The result is escaped
  // when printed, since a file name can hold control bytes.
  std::snprintf(header, sizeof header, "==>> Error on line %d, char %d, in %s", at.lineNumber,
                at.position, at.fileName.c_str());
  const ErrorLineExcerpt line = ShiftedErrorLine();
  std::fprintf(c_.io.out, "%s\n<%s>\n", EscapeControlBytes(header).c_str(), line.text.c_str());
  const std::string letters{at.command, ' ', at.subCommand};
  std::fprintf(c_.io.out, "   Command %s >> %s\n", EscapeControlBytes(letters).c_str(),
               EscapeControlBytes(message).c_str());
  std::fflush(c_.io.out);
  ErrorCount = static_cast<int16_t>(std::min(ErrorCount + 1, INT16_MAX + 0));
  if (ErrorCount > kMaxErrors) {
    std::fprintf(c_.io.out, "More than 5 errors found; conversion aborted\n");
    std::fflush(c_.io.out);
    // Comes before the throw, so that the unfinished document is closed and deleted while the
    // writer still knows it.
    writer_.PsRemoveFile();
    throw ProgramExit{1};
  }
}

void PostScriptDevice::DumpStatus() {
  Trace("DumpStatus");
  std::FILE* file = DumpFileStart(c_);
  // Without a dump file there is nothing to write or to finish.
  if (file == nullptr) return;
  std::fprintf(file, "   PostScript lines in a diagram: %d\n", c_.MaxDiagramLines);
  std::fprintf(file, "   StrLength of a text line in a diagram: %d\n", c_.MaxPsLineLength);
  std::fprintf(file, "\n\n");
  DumpFileFinish(c_, file);
}

}  // namespace vek
