#include "postscript/postscript_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "state/coordinates.h"
#include "state/point.h"
#include "state/state.h"
#include "device/error_line.h"
#include "device/status_dump.h"
#include "support/conversions.h"
#include "support/string_editing.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLxpst";
constexpr int kLevel = trace_level::kDevice;

/// Fewest pieces of a dashed line and intervals of a dotted one, and the
/// fewest dot intervals of a curve.
constexpr int64_t kMinDashParts = 3;
constexpr int64_t kMinDots = 3;
constexpr int64_t kMinCurveDots = 12;
/// Most steps along a curve; only absurd dot distances reach it.
constexpr int64_t kMaxCurveDots = 1000000;

/// Size of one character of text in page units at paper factor 1: the
/// width a centred letter is moved by, and the height of a text line.
constexpr double kCharWidth = 29;
constexpr double kTextHeight = 40;
/// Page units per measured text length unit at paper factor 1.
constexpr double kTextLengthScale = 39;
/// Vertical step of the heading lines, in paper units.
constexpr int kHeaderPitch = 50;

int16_t StoredTenths(double pageValue) {
  return static_cast<int16_t>(std::clamp<int32_t>(Round(10 * pageValue), INT16_MIN, INT16_MAX));
}

int16_t MirroredTenths(int axis, int value) {
  return static_cast<int16_t>(std::clamp(axis - value, INT16_MIN + 0, INT16_MAX + 0));
}

// Parts of a dashed line: an odd number, dash and gap alternating, so the
// line begins and ends with a dash.
int64_t DashParts(double period, double length) {
  const int64_t k = Round((length - period - 0.001) / (2 * period));
  return std::max<int64_t>(2 * k + 1, kMinDashParts);
}

char SuffixOrBlank(char suffix) { return suffix == '\0' ? ' ' : suffix; }

}  // namespace

void PostScriptDevice::Trace(const char* operation) { c_.io.Trace(kModule, operation, 1, kLevel); }

void PostScriptDevice::InitializeVekLXxxx(int argc, const char* const* argv) {
  if (initialized_) return;
  initialized_ = true;
  Device::InitializeVekLXxxx(argc, argv);
  // Nobody sits at the keyboard of a conversion.
  c_.NoKeyPolling = 1;
  writer_.InitializeVekLPost(argc, argv);
  CheckVekUpdate(c_, "19990701");
  c_.io.Trace(kModule, "InitializeVekLXxxx", 1, kLevel, "Compiled at %s %s", __DATE__, __TIME__);
  c_.fillcolor = 2;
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
  if (code < 0 || code > 7) {
    vek::ReportError(c_, "FillColor must be in range 0..7");
    code = 2;
  }
  writer_.PsSetFillColor(code);
}

void PostScriptDevice::StartStopUnit(int start) {
  c_.io.Trace(kModule, "StartStopUnit", initialized_ ? 1 : 0, kLevel, "%d", start);
}

void PostScriptDevice::PointToPoly(double x, double y, char kind) {
  Trace("PointToPoly");
  double px, py;
  if (kind == ' ') {
    int ix, iy;
    ConvertXY(c_, x, y, ix, iy, px, py);
    CheckXyDraw(c_, px, py);
  } else {
    ConvertBZ(c_, x, y, px, py);
  }
  c_.PolygonOpen = 1;
  const int16_t sx = StoredTenths(px);
  const int16_t sy = StoredTenths(py);
  int count = c_.PolygonCount;
  if (count >= kPolygonCapacity) return;
  const PolyPoint& last = c_.PolygonBuffer[count];
  // A path point after a control point ends a curve segment and is kept
  // even where it repeats that control point.
  const bool repeated = count > 0 && last.kind == ' ' && last.x == sx && last.y == sy;
  if (kind == ' ' && repeated) return;
  ++count;
  c_.PolygonBuffer[count] = PolyPoint{sx, sy, kind};
  c_.PolygonCount = static_cast<int16_t>(count);
  c_.io.Trace(kModule, "PointToPoly.Add", 1, kLevel, "pp=%d %d,%d what=%c diag=%d", count, sx, sy,
              kind, c_.DiagramNumber);
}

int PostScriptDevice::DrawPolyPoints(int pattern, int outline, int fill) {
  Trace("DrawPolyPoints");
  const int count = c_.PolygonCount;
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
    DrawPolyLine();
  }
  if (c_.MirrorOn) {
    for (int i = 1; i <= count; ++i) {
      c_.PolygonBuffer[i].x = MirroredTenths(c_.MirrorPageX20, c_.PolygonBuffer[i].x);
    }
    write();
  }
  c_.PolygonOpen = 0;
  if (count > c_.MaxPolygonPoints) c_.MaxPolygonPoints = static_cast<int16_t>(count);
  c_.PolygonCount = 0;
  return count;
}

void PostScriptDevice::DrawPolyLine() {
  if (c_.io.Tracing(kLevel)) Trace("DrawPolyLine");
  if (c_.PolygonCount < 2) vek::ReportError(c_, "PolyLine with length %d", c_.PolygonCount);
  writer_.PsWritePolyPoints(1, 1, 0);
}

void PostScriptDevice::CheckPoint(double x, double y) {
  Trace("CheckPoint");
  int ix, iy;
  double px, py;
  ConvertXY(c_, x, y, ix, iy, px, py);
  CheckXyDraw(c_, px, py);
}

void PostScriptDevice::DrawLine(double x1, double y1, double x2, double y2) {
  Trace("DrawLine");
  if (c_.PolygonOpen) {
    PointToPoly(x1, y1, ' ');
    PointToPoly(x2, y2, ' ');
    return;
  }
  int ix, iy;
  double px1, py1, px2, py2;
  ConvertXY(c_, x2, y2, ix, iy, px2, py2);
  ConvertXY(c_, x1, y1, ix, iy, px1, py1);
  CheckXyDraw(c_, px1, py1);
  CheckXyDraw(c_, px2, py2);
  writer_.PsWriteLine(px1, py1, px2, py2);
  if (c_.MirrorOn) {
    writer_.PsWriteLine(c_.MirrorPageX2 - px1, py1, c_.MirrorPageX2 - px2, py2);
  }
}

void PostScriptDevice::DrawPsLine(double x1, double y1, double x2, double y2, double d1, double d2,
                                  double d3, double d4) {
  if (c_.io.Tracing(kLevel)) Trace("DrawPsLine");
  int ix, iy;
  double px1, py1, px2, py2;
  ConvertXY(c_, x2, y2, ix, iy, px2, py2);
  ConvertXY(c_, x1, y1, ix, iy, px1, py1);
  CheckXyDraw(c_, px1, py1);
  CheckXyDraw(c_, px2, py2);
  writer_.PsWriteDashLine(px1, py1, px2, py2, d1, d2, d3, d4);
  if (c_.MirrorOn) {
    writer_.PsWriteDashLine(c_.MirrorPageX2 - px1, py1, c_.MirrorPageX2 - px2, py2, d1, d2, d3, d4);
  }
}

void PostScriptDevice::DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                                      double length) {
  Trace("DrawValleyFold");
  const double parts = static_cast<double>(DashParts(period, length));
  const double dash = kPageUnitsPerUnit * c_.factor * length / parts;
  DrawPsLine(x1, y1, x2, y2, dash, dash, -1, -1);
}

// Long dash, gap, dot, gap: the period of the pattern is two parts.
void PostScriptDevice::DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                                        double length) {
  Trace("DrawMountainFold");
  const double parts = static_cast<double>(DashParts(period, length));
  const double d = (kPageUnitsPerUnit * length + 1) * c_.factor / parts;
  DrawPsLine(x1, y1, x2, y2, d - c_.factor, d / 2, c_.factor, d / 2);
}

// Dashes as long as the line width are dots, thanks to the round caps.
void PostScriptDevice::DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                                      double length) {
  Trace("DrawDottedLine");
  const int64_t n = std::max<int64_t>(Round((length - 0.041667) * 0.75 / distance), kMinDots);
  const double period = (kPageUnitsPerUnit * length - 1) * c_.factor / static_cast<double>(n);
  DrawPsLine(x1, y1, x2, y2, c_.factor, period - c_.factor, -1, -1);
}

void PostScriptDevice::DrawBezierCurve(double x0, double y0, double x1, double y1, double x2,
                                       double y2, double x3, double y3, double distance,
                                       int dotted) {
  const bool tracing = c_.io.Tracing(kLevel);
  if (tracing) Trace("DrawBezierCurve");
  const double length = BezierCurveLength(x0, y0, x1, y1, x2, y2, x3, y3);
  const int64_t n = std::clamp<int64_t>(Round((length - 0.041667) * 1.5 / distance), kMinCurveDots,
                                        kMaxCurveDots);
  const double period = (kPageUnitsPerUnit * length - 1) * c_.factor / static_cast<double>(n);
  if (tracing) {
    c_.io.Trace(kModule, "DrawBezierCurve.dot", 1, kLevel, "len=%f  rdot=%f  n=%d  xyfactor=%f",
                length, period, static_cast<int>(n), c_.factor);
  }
  if (c_.PolygonOpen) {
    PointToPoly(x0, y0, ' ');
    PointToPoly(x1, y1, 'B');
    PointToPoly(x2, y2, 'B');
    PointToPoly(x3, y3, ' ');
  } else {
    double p[8];
    ConvertBZ(c_, x0, y0, p[0], p[1]);
    ConvertBZ(c_, x1, y1, p[2], p[3]);
    ConvertBZ(c_, x2, y2, p[4], p[5]);
    ConvertBZ(c_, x3, y3, p[6], p[7]);
    const double d1 = dotted ? c_.factor : 0;
    const double d2 = dotted ? period - c_.factor : 0;
    writer_.PsWriteBezier(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], d1, d2);
    if (c_.MirrorOn) {
      const double axis = c_.MirrorPageX2;
      writer_.PsWriteBezier(axis - p[0], p[1], axis - p[2], p[3], axis - p[4], p[5], axis - p[6],
                            p[7], d1, d2);
    }
  }
  CheckPoint(x0, y0);
  const double cx = 3 * (x1 - x0), bx = 3 * (x2 - 2 * x1 + x0), ax = x3 - x0 - 3 * (x2 - x1);
  const double cy = 3 * (y1 - y0), by = 3 * (y2 - 2 * y1 + y0), ay = y3 - y0 - 3 * (y2 - y1);
  const auto at = [&](int64_t i) {
    const double t = static_cast<double>(i) / static_cast<double>(n);
    return Point{((ax * t + bx) * t + cx) * t + x0, ((ay * t + by) * t + cy) * t + y0};
  };
  if (tracing) {
    // Every step's conversion in the trace.
    for (int64_t i = 1; i < n; ++i) {
      const Point p = at(i);
      CheckPoint(p.x, p.y);
    }
  } else {
    // The same points, handed over in batches: one call per batch in place
    // of three per step.
    constexpr int kBatch = 64;
    Point batch[kBatch];
    int count = 0;
    for (int64_t i = 1; i < n; ++i) {
      batch[count++] = at(i);
      if (count == kBatch) {
        CheckBorderPoints(c_, batch, count);
        count = 0;
      }
    }
    CheckBorderPoints(c_, batch, count);
  }
  CheckPoint(x3, y3);
}

int PostScriptDevice::DrawString(double x, double y, const char* text, int bold) {
  Trace("DrawString");
  if (text[0] == '\0') return 0;
  const bool single = text[1] == '\0';
  const double w = single ? kCharWidth / c_.PaperFactor : 0;
  const double h = single ? kTextHeight / c_.PaperFactor : 0;
  int ix, iy;
  double px, py;
  ConvertXY(c_, x, y, ix, iy, px, py);
  px -= w / 2;
  py += h / 2;
  writer_.PsWriteString(px, py, text, bold);
  if (c_.MirrorOn) writer_.PsWriteString(c_.MirrorPageX2 - px - w, py, text, bold);
  double unused = 0;
  const double m = MeasureTextLength(c_, unused, text);
  CheckXyDraw(c_, px, py);
  CheckXyDraw(c_, px + m * kTextLengthScale / c_.PaperFactor, py - kTextHeight / c_.PaperFactor);
  return 0;
}

void PostScriptDevice::NextHeaderLine(const char* text) {
  Trace("NextHeaderLine");
  c_.PaperY = static_cast<int16_t>(c_.PaperY + kHeaderPitch);
  writer_.PsWriteHeader(0, c_.PaperY + kHeaderPitch, text);
  DiagramRecord& heading = c_.DiagramTable[0];
  if (heading.lines < kCaptionLineCount) heading.lines++;
  heading.lineLengths[heading.lines] = MeasureTextLength(c_, heading.len, text);
}

void PostScriptDevice::DrawFrame() { Trace("DrawFrame"); }

void PostScriptDevice::FormFeed() {
  Trace("FormFeed");
  if (c_.PageNumber < INT16_MAX) c_.PageNumber++;
  writer_.PsWriteInitPage(c_.PageNumber);
}

void PostScriptDevice::CloseDiagramSpecialToProgram(int pitch, int width, int height) {
  Trace("CloseDiagramSpecialToProgram");
  writer_.PsCloseDiagram(pitch, width, height);
  if (c_.io.TestMode) std::fprintf(c_.io.out, "\n");
  const int index =
      std::clamp<int>(c_.DiagramCount, 0, static_cast<int>(c_.DiagramTable.size()) - 1);
  const DiagramRecord& entry = c_.DiagramTable[index];
  std::fprintf(c_.io.out, "\r%70s\r%6s  Page %2d   Position: %4d, %4d\n", "", entry.label.c_str(),
               entry.page, entry.x, entry.y);
  std::fflush(c_.io.out);
}

void PostScriptDevice::ShowNumberInDiagram() {
  Trace("ShowNumberInDiagram");
  std::fprintf(c_.io.out, "\r%5d%c\r", c_.DiagramNumber, SuffixOrBlank(c_.DiagramSuffix));
  std::fflush(c_.io.out);
}

int PostScriptDevice::KeyPressed() {
  Trace("KeyPressed");
  return 0;
}

void PostScriptDevice::Interaction(int wait) {
  c_.io.Trace(kModule, "Interaction", 1, kLevel, "%d", wait);
}

void PostScriptDevice::Beep() {
  Trace("Beep");
  std::fputc('\a', c_.io.out);
  std::fflush(c_.io.out);
}

void PostScriptDevice::ShowTextLine(const char* text) {
  Trace("ShowTextLine");
  std::fprintf(c_.io.out, "%s\n", text);
  std::fflush(c_.io.out);
}

void PostScriptDevice::ReportError(const char* message) {
  Trace("ReportError");
  LastError.Set(&c_.io, message);
  if (!LastError.empty()) ShowVekErrorMessage(LastError.c_str());
}

void PostScriptDevice::ShowVekErrorMessage(const char* message) {
  if (c_.io.Tracing(kLevel)) Trace("ShowVekErrorMessage");
  const SourcePosition& at = c_.source;
  // The bell rings, and the progress line is blanked out.
  std::fprintf(c_.io.out, "\r%70s\r", "\a");
  char header[400];
  std::snprintf(header, sizeof header, "==>> Error on line %d, char %d, in %s", at.lineNumber,
                at.position, at.fileName.c_str());
  const ShownErrorLine line = ShowErrorLine(c_.io, at.lineText.c_str(), at.position);
  std::fprintf(c_.io.out, "%s\n<%s>\n", EscapeControlBytes(header).c_str(), line.text.c_str());
  const std::string letters{at.command, ' ', at.subCommand};
  std::fprintf(c_.io.out, "   Command %s >> %s\n", EscapeControlBytes(letters).c_str(),
               EscapeControlBytes(message).c_str());
  std::fflush(c_.io.out);
  ErrorCount = static_cast<int16_t>(std::min(ErrorCount + 1, INT16_MAX + 0));
  if (ErrorCount > kMaxErrors) {
    std::fprintf(c_.io.out, "More than 5 errors found; conversion aborted\n");
    std::fflush(c_.io.out);
    writer_.PsRemoveFile();
    throw ProgramExit{1};
  }
}

void PostScriptDevice::DumpStatus() {
  Trace("DumpStatus");
  std::FILE* file = DumpFileStart(c_);
  if (file == nullptr) return;
  std::fprintf(file, "   PostScript lines in a diagram: %d\n", c_.MaxDiagramLines);
  std::fprintf(file, "   StrLength of a text line in a diagram: %d\n", c_.MaxPsLineLength);
  std::fprintf(file, "\n\n");
  std::fclose(file);
}

}  // namespace vek
