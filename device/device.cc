#include "device/device.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "device/error_lines.h"
#include "state/coordinates.h"
#include "state/state.h"
#include "support/conversions.h"
#include "support/string_editing.h"

namespace vek {

namespace {

constexpr int kLevel = trace_level::kDevice;

/// Size of one character of text in page units at paper factor 1: the
/// width a centred letter is moved by, and the height of a text line.
constexpr double kCharWidth = 29;
constexpr double kTextHeight = 40;
/// Page units per measured text length unit at paper factor 1.
constexpr double kTextLengthScale = 39;

/// A dotted line or curve keeps this inset (in description units) free
/// of extra dots at its ends.
constexpr double kDotInset = 0.041667;
/// Dots per dot distance along a line and along a curve.
constexpr double kLineDotDensity = 0.75;
constexpr double kCurveDotDensity = 1.5;
/// Fewest and most intervals of a curve; only absurd dot distances reach
/// the most.
constexpr int64_t kMinCurveDots = 12;
constexpr int64_t kMaxCurveDots = 1000000;

/// Error lines are shown from a position in steps of this many characters
/// while the error position lies beyond kErrorColumn, and cut at
/// kErrorLineWidth so that they fit one console line.
constexpr int kErrorShift = 20;
constexpr int kErrorColumn = 60;
constexpr int kErrorLineWidth = 76;

int16_t StoredTenths(double pageValue) {
  return static_cast<int16_t>(std::clamp<int32_t>(Round(10 * pageValue), INT16_MIN, INT16_MAX));
}

}  // namespace

void Device::Trace(const char* operation) { c_.io.Trace(traceModule_, operation, 1, kLevel); }

void Device::ReportWarning(const char* message) {
  const SourcePosition& at = c_.reader.source;
  char line[400];
  std::snprintf(line, sizeof line, "==>> Warning on line %d in %s: %s", at.lineNumber,
                at.fileName.c_str(), message);
  ShowTextLine(line);
}

void Device::InitializeVekLXxxx(int argc, const char* const* argv) {
  InitializeVekLProc(c_, argc, argv);
  c_.unit.fillcolor = 2;
}

// Only plain lines may join a polygon; anything else that needs the
// polygon drawn first comes here with its own name for the message.
void Device::InitPoly(const char* name) {
  if (c_.polygon.PolygonOpen && c_.polygon.PolygonCount > 0) {
    vek::ReportError(c_, "PolyLine not closed before drawing %s", name);
    DrawPolyPoints(0, 1, 0);
  }
  c_.polygon.PolygonOpen = 1;
}

void Device::ClosePoly(const char* name) {
  InitPoly(name);
  c_.polygon.PolygonOpen = 0;
}

PlottedPoint Device::Plot(double x, double y) { return PlotPoint(c_, {x, y}); }

PolyPoint Device::PolygonPoint(double x, double y, char kind) {
  const Point page = kind == ' ' ? Plot(x, y).Page() : ConvertBZ(c_, {x, y});
  return PolyPoint{StoredTenths(page.x), StoredTenths(page.y), kind};
}

bool Device::SamePolygonPoint(const PolyPoint& last, const PolyPoint& next) const {
  return next.kind == ' ' && last.kind == ' ' && last.x == next.x && last.y == next.y;
}

void Device::PointToPoly(double x, double y, char kind) {
  Trace("PointToPoly");
  const PolyPoint point = PolygonPoint(x, y, kind);
  c_.polygon.PolygonOpen = 1;
  int count = c_.polygon.PolygonCount;
  if (count >= kPolygonCapacity) return;
  if (count > 0 && SamePolygonPoint(c_.polygon.PolygonBuffer[count], point)) return;
  ++count;
  c_.polygon.PolygonBuffer[count] = point;
  c_.polygon.PolygonCount = static_cast<int16_t>(count);
  c_.io.Trace(traceModule_, "PointToPoly.Add", 1, kLevel, "pp=%d %d,%d what=%c diag=%d", count,
              point.x, point.y, kind, c_.diagrams.DiagramNumber);
}

int Device::EndPolygon(int count) {
  c_.polygon.PolygonOpen = 0;
  c_.statistics.MaxPolygonPoints =
      std::max(c_.statistics.MaxPolygonPoints, static_cast<int16_t>(count));
  c_.polygon.PolygonCount = 0;
  return count;
}

void Device::DrawLine(double x1, double y1, double x2, double y2) {
  Trace("DrawLine");
  if (!Drawing()) return;
  if (c_.polygon.PolygonOpen) {
    PointToPoly(x1, y1, ' ');
    PointToPoly(x2, y2, ' ');
    return;
  }
  const PlottedPoint end = Plot(x2, y2);
  const PlottedPoint start = Plot(x1, y1);
  StrokeLine(start, end);
}

void Device::DrawBezierCurve(double x0, double y0, double x1, double y1, double x2, double y2,
                             double x3, double y3, double distance, int dotted) {
  const bool tracing = c_.io.Tracing(kLevel);
  if (tracing) Trace("DrawBezierCurve");
  const Point points[4] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
  // A curve stays inside its control points' hull: when they lie inside the
  // extent already, the walk along the curve cannot widen it, and the
  // curve's length (which sets the walk's steps) matters only for dots.
  const bool walk = tracing || !InsideDrawnExtent(c_, points, 4);
  int64_t n = 0;
  double period = 0;
  if (walk || dotted) {
    const double length = BezierCurveLength(points);
    n = CurveDotIntervals(distance, length);
    period = DotPeriod(length, n);
    if (tracing) {
      c_.io.Trace(traceModule_, "DrawBezierCurve.dot", 1, kLevel,
                  "len=%f  rdot=%f  n=%d  xyfactor=%f", length, period, static_cast<int>(n),
                  c_.unit.factor);
    }
  }
  if (c_.polygon.PolygonOpen) {
    PointToPoly(x0, y0, ' ');
    PointToPoly(x1, y1, 'B');
    PointToPoly(x2, y2, 'B');
    PointToPoly(x3, y3, ' ');
  } else {
    StrokeCurve(points, period, dotted);
  }
  if (walk) MarkCurveExtent(points, n);
}

void Device::MarkCurveExtent(const Point (&points)[4], int64_t n) {
  const BezierPolynomial curve(points[0], points[1], points[2], points[3]);
  const auto at = [&](int64_t i) {
    return curve.At(static_cast<double>(i) / static_cast<double>(n));
  };
  Plot(points[0].x, points[0].y);
  if (c_.io.Tracing(kLevel)) {
    // Every step's conversion in the trace.
    for (int64_t i = 1; i < n; ++i) {
      const Point p = at(i);
      Plot(p.x, p.y);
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
  Plot(points[3].x, points[3].y);
}

int Device::DrawString(double x, double y, const char* text, int bold) {
  Trace("DrawString");
  if (!Drawing() || text[0] == '\0') return 0;
  const double w = CentringWidth(text);
  const double h = text[1] == '\0' ? kTextHeight / c_.paper.PaperFactor : 0;
  PlottedPoint anchor = ConvertXY(c_, {x, y});
  anchor.px -= w / 2;
  anchor.py += h / 2;
  WriteText(anchor, text, bold);
  MarkTextExtent(anchor.px, anchor.py, text);
  return 0;
}

double Device::CentringWidth(const char* text) const {
  return text[0] != '\0' && text[1] == '\0' ? kCharWidth / c_.paper.PaperFactor : 0;
}

void Device::MarkTextExtent(double px, double py, const char* text) {
  double unused = 0;
  const double m = MeasureTextLength(c_, unused, text);
  CheckXyDraw(c_, {px, py});
  CheckXyDraw(c_, {px + m * kTextLengthScale / c_.paper.PaperFactor,
                   py - kTextHeight / c_.paper.PaperFactor});
}

void Device::NextHeaderLine(const char* text) {
  Trace("NextHeaderLine");
  c_.paper.PaperY = static_cast<int16_t>(c_.paper.PaperY + kHeadingPitch);
  WriteHeaderLine(c_.paper.PaperY + kHeadingPitch, text);
  DiagramRecord& heading = c_.diagrams.DiagramTable[0];
  if (heading.lines < kCaptionLineCount) heading.lines++;
  c_.captions.HeadingLineLengths[static_cast<size_t>(heading.lines)] =
      MeasureTextLength(c_, heading.len, text);
}

int Device::CheckedFillCode(int code) {
  if (code >= 0 && code <= 7) return code;
  vek::ReportError(c_, "FillColor must be in range 0..7");
  return 2;
}

int64_t Device::DashParts(double period, double length) {
  const int64_t k = Round((length - period - 0.001) / (2 * period));
  return std::max<int64_t>(2 * k + 1, kMinDashParts);
}

int64_t Device::DotIntervals(double distance, double length) {
  return std::max<int64_t>(Round((length - kDotInset) * kLineDotDensity / distance), kMinDots);
}

int64_t Device::CurveDotIntervals(double distance, double length) {
  return std::clamp<int64_t>(Round((length - kDotInset) * kCurveDotDensity / distance),
                             kMinCurveDots, kMaxCurveDots);
}

double Device::DotPeriod(double length, int64_t n) const {
  return (kPageUnitsPerUnit * length - 1) * c_.unit.factor / static_cast<double>(n);
}

ErrorLineExcerpt Device::ShiftedErrorLine() const {
  const SourcePosition& at = c_.reader.source;
  CheckedString<kSourceLineCapacity> line;
  line.Set(&c_.io, at.lineText.c_str());
  int column = at.position;
  while (column > kErrorColumn) {
    DelChars(c_.io, line.data(), 0, kErrorShift);
    column -= kErrorShift;
  }
  if (line.size() > kErrorLineWidth) line.data()[kErrorLineWidth] = '\0';
  // The escapes before the character in error move it to the right.
  const std::string before(line.c_str(), std::clamp(column, 0, static_cast<int>(line.size())));
  const int widening = static_cast<int>(EscapeControlBytes(before).size() - before.size());
  return {EscapeControlBytes(line.c_str()), column + widening};
}

namespace {

/// Room for one formatted message line.
constexpr int kMessageCapacity = 260;

// Formats one line of feedback on a description and hands it to the device
// through show, or to the console when there is no device yet. A line of a
// kind ("error") is also written for editors first: the device may end the
// run on it.
__attribute__((format(printf, 4, 0))) void Deliver(Context& c, void (Device::*show)(const char*),
                                                   const char* kind, const char* format,
                                                   va_list args) {
  char message[kMessageCapacity];
  std::vsnprintf(message, sizeof message, format, args);
  if (kind != nullptr) WriteErrorLine(c, kind, message);
  if (c.device != nullptr) {
    (c.device->*show)(message);
  } else {
    c.io.PrintMessage("%s\n", message);
  }
}

}  // namespace

void ReportError(Context& c, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Deliver(c, &Device::ReportError, "error", format, args);
  va_end(args);
}

void ReportWarning(Context& c, const char* format, ...) {
  ++c.reader.warningCount;
  va_list args;
  va_start(args, format);
  Deliver(c, &Device::ReportWarning, "warning", format, args);
  va_end(args);
}

ReportingAt::ReportingAt(Context& c, const SourcePosition& at) : c_(c), now_(c.reader.source) {
  c.reader.source = at;
}

ReportingAt::~ReportingAt() { c_.reader.source = now_; }

void ShowTextLine(Context& c, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Deliver(c, &Device::ShowTextLine, nullptr, format, args);
  va_end(args);
}

void ShowErrorTextLine(Context& c, int line, const char* format, ...) {
  char message[kMessageCapacity];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  EditorPosition at;
  at.fileName = c.reader.source.fileName.c_str();
  at.line = line;
  WriteErrorLineAt(c, at, "error", message);
  ShowTextLine(c, "%s", message);
}

}  // namespace vek
