#include "screen/screen_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "state/coordinates.h"
#include "state/state.h"
#include "device/status_dump.h"
#include "support/conversions.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLxint";
constexpr int kLevel = trace_level::kDevice;

/// Screen size and scale written at start-up, before the first diagram
/// enters graphics mode and takes them from the real screen.
constexpr int kStartMaxX = 639;
constexpr int kStartMaxY = 479;
constexpr double kStartScale = 0.25;
/// The fill colour number after start-up (blue).
constexpr int kStartFillColor = 2;

/// The click of start-up.
constexpr int kClickFrequency = 420;
constexpr int kClickMilliseconds = 1;

/// Baseline of the first text line below the top of the screen, which is
/// also the diagram number's.
constexpr int kFirstTextLineY = 16;
/// Width of a character of the 8 x 8 font.
constexpr int kCharPixels = 8;

/// The fill patterns of DrawPolyPoints, one byte per pixel row; patterns 0
/// and 1 are white and black, the others use the fill colour.
constexpr uint8_t kFillPatterns[6][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},
};
constexpr int kWhite = 0;
constexpr int kBlack = 15;
/// The colour of lines and text.
constexpr int kDrawColor = 7;

/// Screen colours of the description's fill colour codes 0..7.
constexpr int kFillColorOfCode[8] = {15, 1, 2, 3, 4, 5, 6, 9};

/// Most pieces and intervals: far more than a line on the screen can show,
/// so only absurd periods reach it.
constexpr int64_t kMaxDashParts = 9999;
constexpr int64_t kMaxDots = 10000;

/// Curve points are emitted about this part of the dot distance apart.
constexpr double kBezierSpacing = 0.6;
/// Largest and smallest parameter step along a curve; the smallest only
/// bounds the work for absurd distances.
constexpr double kMaxBezierStep = 0.1;
constexpr double kMinBezierStep = 1e-4;

/// Text of the description at paper factor 1: size of the small font.
constexpr double kTextSize = 14;
constexpr int kMinTextSize = 2;
constexpr int kBoldTextSize = 2;

/// Screen coordinates are held here before they reach integer arithmetic.
constexpr int64_t kScreenLimit = int64_t{1} << 24;

int16_t Held16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

/// Truncation toward zero of a page value taken as a screen pixel.
int ScreenInt(double value) {
  if (!(value == value)) return 0;
  const double limit = static_cast<double>(kScreenLimit);
  return static_cast<int>(std::clamp(value, -limit, limit));
}

}  // namespace

ScreenDevice::ScreenDevice(Context& c, std::unique_ptr<ScreenBackend> backend)
    : Device(c, kModule),
      backend_(std::move(backend)),
      raster_(DefaultFontPaths(),
              [&c](const std::string& message) { c.io.PrintMessage("%s\n", message.c_str()); }),
      dialogue_(std::make_unique<ViewerDialogue>(c, *this)) {
  // A device without a screen still runs: keys then end at once.
  if (!backend_) backend_ = MakeHeadlessBackend("", "");
}

// The screen is given back however the program ends.
ScreenDevice::~ScreenDevice() {
  if (graphicsActive_) backend_->Leave();
}

bool ScreenDevice::SkipGateClosed() const {
  return std::abs(static_cast<int>(c_.diagrams.DiagramNumber)) < c_.run.TargetDiagram;
}

void ScreenDevice::InitializeVekLXxxx(int argc, const char* const* argv) {
  Device::InitializeVekLXxxx(argc, argv);
  c_.io.Trace(kModule, "InitializeVekLXxxx", 1, kLevel, "Compiled at %s %s", __DATE__, __TIME__);
  deviceMaxX_ = kStartMaxX;
  c_.screen.DeviceMaxY = kStartMaxY;
  c_.unit.YAspect = 1;
  c_.screen.DeviceScaleX = kStartScale;
  c_.screen.DeviceScaleY = kStartScale;
  backend_->Beep(kClickFrequency, kClickMilliseconds);
  // The screen was made by the program; there is no driver to look for.
  if (c_.io.TestMode) {
    std::fprintf(c_.io.out, "Driver=%d   Mode=%d      %s\n", 0, 0, "ok");
    std::fflush(c_.io.out);
    PressEnter(c_.io);
  }
  c_.unit.fillcolor = kStartFillColor;
}

void ScreenDevice::ReportError(const char* message) { dialogue_->ReportError(message); }

void ScreenDevice::Interaction(int wait) { dialogue_->Interaction(wait); }

void ScreenDevice::SetFillColor(int code) {
  c_.io.Trace(kModule, "SetFillColor", 1, kLevel, "%d", code);
  c_.unit.fillcolor = static_cast<int16_t>(kFillColorOfCode[CheckedFillCode(code)]);
}

bool ScreenDevice::Drawing() const { return !SkipGateClosed(); }

// The screen keeps pixels; the kind stays with the point although the
// screen draws every point as a corner.
PolyPoint ScreenDevice::PolygonPoint(double x, double y, char kind) {
  const PlottedPoint p = Plot(x, y);
  return PolyPoint{Held16(p.ix), Held16(p.iy), kind};
}

bool ScreenDevice::SamePolygonPoint(const PolyPoint& last, const PolyPoint& next) const {
  return last.x == next.x && last.y == next.y;
}

namespace {

// Entries first .. first + n - 1 of the polygon buffer as raster points.
std::vector<RasterPoint> Collected(const Context& c, int first, int n) {
  std::vector<RasterPoint> points(static_cast<size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k) {
    const PolyPoint& p = c.polygon.PolygonBuffer[first + k];
    points[k] = {p.x, p.y};
  }
  return points;
}

// fillpoly of the whole polygon, starting at the copy of the last point.
void FillCollected(Raster& raster, const Context& c) {
  const std::vector<RasterPoint> points = Collected(c, 0, c.polygon.PolygonCount);
  raster.FillPoly(c.polygon.PolygonCount, points.data());
}

}  // namespace

int ScreenDevice::DrawPolyPoints(int pattern, int outline, int fill) {
  c_.io.Trace(kModule, "DrawPolyPoints", 1, kLevel, "%d %d %d", pattern, outline, fill);
  const int count = c_.polygon.PolygonCount;
  if (!SkipGateClosed()) {
    c_.polygon.PolygonBuffer[0] = c_.polygon.PolygonBuffer[count];
    if (count < 3) fill = 0;
    if (fill) {
      pattern = std::clamp(pattern, 0, 5);
      // A line pattern of no set bits: the fill gets no visible border.
      if (!outline) raster_.SetLineStyle(LineStyle::kUserBit, 0, 1);
      const int color = pattern == 0 ? kWhite : pattern == 1 ? kBlack : c_.unit.fillcolor;
      raster_.SetFillPattern(kFillPatterns[pattern], color);
      FillCollected(raster_, c_);
    }
    if (outline) DrawPolyLine(fill);
    if (c_.unit.MirrorOn) {
      for (int k = 0; k <= count; ++k) {
        PolyPoint& p = c_.polygon.PolygonBuffer[k];
        p.x = Held16(int64_t{c_.unit.MirrorDeviceX2} - p.x);
      }
      if (fill) FillCollected(raster_, c_);
      if (outline) DrawPolyLine(fill);
    }
    // Lines stay one pixel thick until the next SetPenWidth.
    if (!outline) raster_.SetLineStyle(LineStyle::kSolid, 0, 1);
  }
  return EndPolygon(count);
}

void ScreenDevice::DrawPolyLine(int closed) {
  c_.io.Trace(kModule, "DrawPolyLine", 1, kLevel, "%d", closed);
  const int count = c_.polygon.PolygonCount;
  if (count < 2) vek::ReportError(c_, "PolyLine with length %d", count);
  const std::vector<RasterPoint> points =
      closed ? Collected(c_, 0, count + 1) : Collected(c_, 1, count);
  raster_.DrawPoly(static_cast<int>(points.size()), points.data());
}

void ScreenDevice::StrokeLine(const PlottedPoint& start, const PlottedPoint& end) {
  raster_.Line(start.ix, start.iy, end.ix, end.iy);
  if (c_.unit.MirrorOn) {
    raster_.Line(c_.unit.MirrorDeviceX2 - start.ix, start.iy, c_.unit.MirrorDeviceX2 - end.ix,
                 end.iy);
  }
}

bool ScreenDevice::StrokesDirectly() const {
  return !c_.polygon.PolygonOpen && !c_.io.Tracing(kLevel) && Drawing();
}

// A fold line of a few hundred dashes spends most of its time in DrawLine's
// checks, which cannot change from one dash to the next.
void ScreenDevice::DrawDash(Point from, Point to, bool direct) {
  if (!direct) {
    DrawLine(from.x, from.y, to.x, to.y);
    return;
  }
  const PlottedPoint end = Plot(to.x, to.y);
  const PlottedPoint start = Plot(from.x, from.y);
  StrokeLine(start, end);
}

void ScreenDevice::DrawPoint(Point p, int dx, int dy) {
  c_.io.Trace(kModule, "DrawPoint", 1, kLevel);
  if (SkipGateClosed()) return;
  const PlottedPoint plotted = Plot(p.x, p.y);
  raster_.Line(plotted.ix - dx, plotted.iy - dy, plotted.ix + dx, plotted.iy + dy);
  if (c_.unit.MirrorOn) {
    const int mx = c_.unit.MirrorDeviceX2 - plotted.ix;
    raster_.Line(mx - dx, plotted.iy - dy, mx + dx, plotted.iy + dy);
  }
}

namespace {

int64_t ScreenDashParts(double period, double length) {
  return std::min(Device::DashParts(period, length), kMaxDashParts);
}

// A fold line of parts pieces, dash and gap alternating, drawn as lines on
// the screen; the last dash reaches the end exactly. markGap gets the middle
// of each gap, after the dash before it.
template <class MarkGap>
void DrawDashes(ScreenDevice& screen, Point from, Point to, int64_t parts, MarkGap markGap) {
  const Point step = (to - from) / static_cast<double>(parts);
  const bool direct = screen.StrokesDirectly();
  Point at = from;
  for (int64_t k = 1; k <= parts / 2; ++k) {
    screen.DrawDash(at, at + step, direct);
    markGap(at + 1.5 * step);
    at = at + 2 * step;
  }
  screen.DrawDash(at, to, direct);
}

}  // namespace

void ScreenDevice::DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                                  double length) {
  c_.io.Trace(kModule, "DrawValleyFold", 1, kLevel);
  DrawDashes(*this, {x1, y1}, {x2, y2}, ScreenDashParts(period, length), [](Point) {});
}

// The dots of a mountain fold are short strokes across the line, so that
// they stay visible beside the dashes.
void ScreenDevice::DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                                    double length) {
  c_.io.Trace(kModule, "DrawMountainFold", 1, kLevel);
  const double ax = std::fabs(x2 - x1);
  const double ay = std::fabs(y2 - y1);
  int dx = 1, dy = 1;
  if (2 * ay < ax) {
    dx = 0;
  } else if (2 * ax < ay) {
    dy = 0;
  } else if ((x2 - x1) * (y2 - y1) < 0) {
    dx = -1;
  }
  DrawDashes(*this, {x1, y1}, {x2, y2}, ScreenDashParts(period, length),
             [this, dx, dy](Point gap) { DrawPoint(gap, dx, dy); });
}

void ScreenDevice::DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                                  double length) {
  c_.io.Trace(kModule, "DrawDottedLine", 1, kLevel);
  const int64_t count = std::min(DotIntervals(distance, length), kMaxDots);
  const Point from{x1, y1};
  const Point step = (Point{x2, y2} - from) / static_cast<double>(count);
  for (int64_t k = 0; k < count; ++k) DrawPoint(from + static_cast<double>(k) * step, 0, 0);
  DrawPoint({x2, y2}, 0, 0);
}

// The screen has no curves: the curve becomes a polyline (or dots) with
// points about 0.6 x distance apart along it. Inside an open polygon the
// points join that polygon.
void ScreenDevice::DrawBezierCurve(double x0, double y0, double x1, double y1, double x2, double y2,
                                   double x3, double y3, double distance, int dotted) {
  c_.io.Trace(kModule, "DrawBezierCurve", 1, kLevel);
  const Point points[4] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
  const double curveLength = BezierCurveLength(points);
  const double spacing = kBezierSpacing * distance;
  double step = std::min(0.1 * spacing / curveLength, kMaxBezierStep);
  if (!(step >= kMinBezierStep)) step = kMinBezierStep;

  const int16_t wasOpen = c_.polygon.PolygonOpen;
  const bool ownPolyline = !wasOpen && !dotted;
  if (ownPolyline) InitPoly("BezierCurve");
  auto emit = [&](Point p) {
    if (dotted) {
      DrawPoint(p, 0, 0);
    } else {
      PointToPoly(p.x, p.y, ' ');
    }
  };

  emit(points[0]);
  const BezierPolynomial curve(points[0], points[1], points[2], points[3]);
  Point last = points[0];
  double sum = 0;
  for (int64_t i = 1;; ++i) {
    const double t = static_cast<double>(i) * step;
    if (!(t < 1)) break;
    const Point b = curve.At(t);
    sum += PointDistance(last, b);
    last = b;
    if (sum > spacing) {
      emit(b);
      sum = 0;
    }
  }
  emit(points[3]);
  if (ownPolyline) DrawPolyPoints(0, 1, 0);
  c_.polygon.PolygonOpen = wasOpen;
}

void ScreenDevice::WriteText(const PlottedPoint& anchor, const char* text, int bold) {
  const double paperFactor = c_.paper.PaperFactor;
  const int size =
      std::clamp<int32_t>(Round(kTextSize / paperFactor), kMinTextSize, Raster::kMaxTextSize - 1);
  if (text[1] == '\0') {
    raster_.SetTextJustify(HorizontalJustify::kCenter, VerticalJustify::kCenter);
  } else {
    raster_.SetTextJustify(HorizontalJustify::kLeft, VerticalJustify::kBottom);
  }
  if (bold) {
    raster_.SetTextStyle(RasterFont::kDefault8x8, kBoldTextSize);
  } else {
    raster_.SetTextStyle(RasterFont::kSmall, size + 1);
  }
  raster_.SetColor(kDrawColor);
  DrawTextXY(anchor.ix, anchor.iy, text, 0);
  if (c_.unit.MirrorOn) DrawTextXY(c_.unit.MirrorDeviceX2 - anchor.ix, anchor.iy, text, 0);
}

// The extent is in page units, which are screen pixels on this screen.
void ScreenDevice::DrawFrame() {
  c_.io.Trace(kModule, "DrawFrame", 1, kLevel);
  const Extent& e = c_.diagrams.DrawnExtent;
  RectangleOnScreen(ScreenInt(e.xmin), ScreenInt(e.ymin), ScreenInt(e.xmax), ScreenInt(e.ymax), 0);
}

void ScreenDevice::FormFeed() {
  c_.io.Trace(kModule, "FormFeed", 1, kLevel);
  if (c_.paper.PageNumber < INT16_MAX) c_.paper.PageNumber++;
}

void ScreenDevice::RectangleOnScreen(int x1, int y1, int x2, int y2, int filled) {
  c_.io.Trace(kModule, "RectangleOnScreen", 1, kLevel, "%d,%d %d,%d %d", x1, y1, x2, y2, filled);
  if (filled) {
    raster_.Bar(x1, y1, x2, y2);
  } else {
    raster_.Rectangle(x1, y1, x2, y2);
  }
}

// A text line of the page overview, at an eighth of the paper coordinates.
void ScreenDevice::TextBar(int x, int y, double length) {
  c_.io.Trace(kModule, "TextBar", 1, kLevel);
  const int64_t left = x / 8;
  const int64_t right = std::clamp<int64_t>(left + Round(5 * length), -kScreenLimit, kScreenLimit);
  RectangleOnScreen(static_cast<int>(left), y / 8, static_cast<int>(right),
                    static_cast<int>((int64_t{y} + 39) / 8), 1);
}

void ScreenDevice::ShowNumberInDiagram() {
  c_.io.Trace(kModule, "ShowNumberInDiagram", 1, kLevel);
  char text[40];
  int x;
  if (std::abs(static_cast<int>(c_.diagrams.DiagramNumber)) < c_.run.TargetDiagram) {
    std::snprintf(text, sizeof text, "%2d < %2d", c_.diagrams.DiagramNumber, c_.run.TargetDiagram);
    x = deviceMaxX_ - 8 * kCharPixels;
  } else if (c_.diagrams.DiagramNumber > 0) {
    std::snprintf(text, sizeof text, "%2d%c", c_.diagrams.DiagramNumber,
                  SuffixOrBlank(c_.diagrams.DiagramSuffix));
    x = deviceMaxX_ - 4 * kCharPixels;
  } else {
    return;
  }
  DrawTextXY(x, kFirstTextLineY, text, 1);
}

void ScreenDevice::DumpStatus() {
  c_.io.Trace(kModule, "DumpStatus", 1, kLevel);
  std::FILE* file = DumpFileStart(c_);
  if (file == nullptr) return;
  std::fprintf(file, "   Number of points in polygon: %d\n", c_.statistics.MaxPolygonPoints);
  std::fprintf(file, "\n");
  DumpFileFinish(c_, file);
}

}  // namespace vek
