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
#include "screen/help_browser.h"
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

/// Baseline of the first text line below the top of the screen.
constexpr int kFirstTextLineY = 16;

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
/// The code that stands in for one out of range.
constexpr int kDefaultFillCode = 2;

/// Fewest pieces of a dashed line and fewest intervals of a dotted one.
constexpr int64_t kMinDashParts = 3;
constexpr int64_t kMinDots = 3;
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

/// Text of the description at paper factor 1: size of the small font, the
/// width and height a centred character is moved by, page units per
/// measured length unit.
constexpr double kTextSize = 14;
constexpr int kMinTextSize = 2;
constexpr int kBoldTextSize = 2;
constexpr double kCharWidth = 29;
constexpr double kTextHeight = 40;
constexpr double kTextLengthScale = 39;
/// Vertical step of the heading lines, in paper units.
constexpr int kHeaderPitch = 50;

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

// Parts of a dashed line: an odd number, dash and gap alternating, so the
// line begins and ends with a dash.
int64_t DashParts(double period, double length) {
  const int64_t n = Round((length - period - 0.001) / (2 * period));
  return std::clamp<int64_t>(2 * n + 1, kMinDashParts, kMaxDashParts);
}

}  // namespace

ScreenDevice::ScreenDevice(Context& c, std::unique_ptr<ScreenBackend> backend)
    : Device(c),
      backend_(std::move(backend)),
      raster_(DefaultFontPaths(),
              [&c](const std::string& message) { c.io.PrintMessage("%s\n", message.c_str()); }) {
  // A device without a screen still runs: keys then end at once.
  if (!backend_) backend_ = MakeHeadlessBackend("", "");
}

// The screen is given back however the program ends.
ScreenDevice::~ScreenDevice() {
  if (graphicsActive_) backend_->Leave();
}

bool ScreenDevice::SkipGateClosed() const {
  return std::abs(static_cast<int>(c_.DiagramNumber)) < c_.TargetDiagram;
}

void ScreenDevice::InitializeVekLXxxx(int argc, const char* const* argv) {
  if (initialized_) return;
  initialized_ = true;
  Device::InitializeVekLXxxx(argc, argv);
  help_ = std::make_unique<HelpBrowser>(c_, *this);
  CheckVekUpdate(c_, "19990701");
  c_.io.Trace(kModule, "InitializeVekLXxxx", 1, kLevel, "Compiled at %s %s", __DATE__, __TIME__);
  deviceMaxX_ = kStartMaxX;
  c_.DeviceMaxY = kStartMaxY;
  c_.YAspect = 1;
  c_.DeviceScaleX = kStartScale;
  c_.DeviceScaleY = kStartScale;
  backend_->Beep(kClickFrequency, kClickMilliseconds);
  // The screen was made by the program; there is no driver to look for.
  if (c_.io.TestMode) {
    std::fprintf(c_.io.out, "Driver=%d   Mode=%d      %s\n", 0, 0, "ok");
    std::fflush(c_.io.out);
    PressEnter(c_.io);
  }
  c_.fillcolor = kStartFillColor;
}

void ScreenDevice::ReportError(const char* message) {
  c_.io.Trace(kModule, "ReportError", 1, kLevel, "%s", message);
  viewer_.lastError = message;
  textLineY_ = kFirstTextLineY;
  ShowLastError();
  Interaction(1);
  if (graphicsActive_) ClearErrorMessageArea(1);
}

void ScreenDevice::SetFillColor(int code) {
  c_.io.Trace(kModule, "SetFillColor", 1, kLevel, "%d", code);
  if (code < 0 || code > 7) {
    vek::ReportError(c_, "FillColor must be in range 0..7");
    code = kDefaultFillCode;
  }
  c_.fillcolor = static_cast<int16_t>(kFillColorOfCode[code]);
}

void ScreenDevice::StartStopUnit(int start) {
  c_.io.Trace(kModule, "StartStopUnit", 1, kLevel, "%d", start);
}

void ScreenDevice::CloseDiagramSpecialToProgram(int pitch, int width, int height) {
  c_.io.Trace(kModule, "CloseDiagramSpecialToProgram", 1, kLevel, "%d %d %d", pitch, width, height);
}

// The kind is kept with the point although the screen draws every point as
// a corner.
void ScreenDevice::PointToPoly(double x, double y, char kind) {
  c_.io.Trace(kModule, "PointToPoly", 1, kLevel);
  int ix, iy;
  double px, py;
  ConvertXY(c_, x, y, ix, iy, px, py);
  CheckXyDraw(c_, px, py);
  c_.PolygonOpen = 1;
  const int count = c_.PolygonCount;
  const PolyPoint point{Held16(ix), Held16(iy), kind};
  const PolyPoint& last = c_.PolygonBuffer[count];
  const bool moved = last.x != point.x || last.y != point.y;
  if (count == 0 || (moved && count < kPolygonCapacity)) {
    c_.PolygonBuffer[count + 1] = point;
    c_.PolygonCount = static_cast<int16_t>(count + 1);
  }
}

namespace {

// Entries first .. first + n - 1 of the polygon buffer as raster points.
std::vector<RasterPoint> Collected(const Context& c, int first, int n) {
  std::vector<RasterPoint> points(static_cast<size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k) {
    const PolyPoint& p = c.PolygonBuffer[first + k];
    points[k] = {p.x, p.y};
  }
  return points;
}

// fillpoly of the whole polygon, starting at the copy of the last point.
void FillCollected(Raster& raster, const Context& c) {
  const std::vector<RasterPoint> points = Collected(c, 0, c.PolygonCount);
  raster.FillPoly(c.PolygonCount, points.data());
}

}  // namespace

int ScreenDevice::DrawPolyPoints(int pattern, int outline, int fill) {
  c_.io.Trace(kModule, "DrawPolyPoints", 1, kLevel, "%d %d %d", pattern, outline, fill);
  const int count = c_.PolygonCount;
  if (!SkipGateClosed()) {
    c_.PolygonBuffer[0] = c_.PolygonBuffer[count];
    if (count < 3) fill = 0;
    if (fill) {
      pattern = std::clamp(pattern, 0, 5);
      // A line pattern of no set bits: the fill gets no visible border.
      if (!outline) raster_.SetLineStyle(LineStyle::kUserBit, 0, 1);
      const int color = pattern == 0 ? kWhite : pattern == 1 ? kBlack : c_.fillcolor;
      raster_.SetFillPattern(kFillPatterns[pattern], color);
      FillCollected(raster_, c_);
    }
    if (outline) DrawPolyLine(fill);
    if (c_.MirrorOn) {
      for (int k = 0; k <= count; ++k) {
        PolyPoint& p = c_.PolygonBuffer[k];
        p.x = Held16(int64_t{c_.MirrorDeviceX2} - p.x);
      }
      if (fill) FillCollected(raster_, c_);
      if (outline) DrawPolyLine(fill);
    }
    // Lines stay one pixel thick until the next SetPenWidth.
    if (!outline) raster_.SetLineStyle(LineStyle::kSolid, 0, 1);
  }
  c_.PolygonOpen = 0;
  c_.MaxPolygonPoints = std::max(c_.MaxPolygonPoints, static_cast<int16_t>(count));
  c_.PolygonCount = 0;
  return count;
}

void ScreenDevice::DrawPolyLine(int closed) {
  c_.io.Trace(kModule, "DrawPolyLine", 1, kLevel, "%d", closed);
  const int count = c_.PolygonCount;
  if (count < 2) vek::ReportError(c_, "PolyLine with length %d", count);
  const std::vector<RasterPoint> points =
      closed ? Collected(c_, 0, count + 1) : Collected(c_, 1, count);
  raster_.DrawPoly(static_cast<int>(points.size()), points.data());
}

void ScreenDevice::DrawLine(double x1, double y1, double x2, double y2) {
  c_.io.Trace(kModule, "DrawLine", 1, kLevel);
  if (SkipGateClosed()) return;
  if (c_.PolygonOpen) {
    PointToPoly(x1, y1, ' ');
    PointToPoly(x2, y2, ' ');
    return;
  }
  int ix1, iy1, ix2, iy2;
  double px1, py1, px2, py2;
  ConvertXY(c_, x2, y2, ix2, iy2, px2, py2);
  ConvertXY(c_, x1, y1, ix1, iy1, px1, py1);
  CheckXyDraw(c_, px2, py2);
  CheckXyDraw(c_, px1, py1);
  raster_.Line(ix1, iy1, ix2, iy2);
  if (c_.MirrorOn) {
    raster_.Line(c_.MirrorDeviceX2 - ix1, iy1, c_.MirrorDeviceX2 - ix2, iy2);
  }
}

void ScreenDevice::DrawPoint(double x, double y, int dx, int dy) {
  c_.io.Trace(kModule, "DrawPoint", 1, kLevel);
  if (SkipGateClosed()) return;
  int ix, iy;
  double px, py;
  ConvertXY(c_, x, y, ix, iy, px, py);
  CheckXyDraw(c_, px, py);
  raster_.Line(ix - dx, iy - dy, ix + dx, iy + dy);
  if (c_.MirrorOn) {
    const int mx = c_.MirrorDeviceX2 - ix;
    raster_.Line(mx - dx, iy - dy, mx + dx, iy + dy);
  }
}

namespace {

// A fold line of parts pieces, dash and gap alternating, drawn as lines on
// the screen; the last dash reaches the end exactly. markGap gets the middle
// of each gap, after the dash before it.
template <class MarkGap>
void DrawDashes(ScreenDevice& screen, double x1, double y1, double x2, double y2, int64_t parts,
                MarkGap markGap) {
  const double sx = (x2 - x1) / static_cast<double>(parts);
  const double sy = (y2 - y1) / static_cast<double>(parts);
  double x = x1, y = y1;
  for (int64_t k = 1; k <= parts / 2; ++k) {
    screen.DrawLine(x, y, x + sx, y + sy);
    markGap(x + 1.5 * sx, y + 1.5 * sy);
    x += 2 * sx;
    y += 2 * sy;
  }
  screen.DrawLine(x, y, x2, y2);
}

}  // namespace

void ScreenDevice::DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                                  double length) {
  c_.io.Trace(kModule, "DrawValleyFold", 1, kLevel);
  DrawDashes(*this, x1, y1, x2, y2, DashParts(period, length), [](double, double) {});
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
  DrawDashes(*this, x1, y1, x2, y2, DashParts(period, length),
             [this, dx, dy](double x, double y) { DrawPoint(x, y, dx, dy); });
}

void ScreenDevice::DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                                  double length) {
  c_.io.Trace(kModule, "DrawDottedLine", 1, kLevel);
  const int64_t count =
      std::clamp<int64_t>(Round((length - 0.041667) * 0.75 / distance), kMinDots, kMaxDots);
  const double sx = (x2 - x1) / static_cast<double>(count);
  const double sy = (y2 - y1) / static_cast<double>(count);
  for (int64_t k = 0; k < count; ++k) {
    const double t = static_cast<double>(k);
    DrawPoint(x1 + t * sx, y1 + t * sy, 0, 0);
  }
  DrawPoint(x2, y2, 0, 0);
}

// The screen has no curves: the curve becomes a polyline (or dots) with
// points about 0.6 x distance apart along it. Inside an open polygon the
// points join that polygon.
void ScreenDevice::DrawBezierCurve(double x0, double y0, double x1, double y1, double x2, double y2,
                                   double x3, double y3, double distance, int dotted) {
  c_.io.Trace(kModule, "DrawBezierCurve", 1, kLevel);
  const double curveLength = BezierCurveLength(x0, y0, x1, y1, x2, y2, x3, y3);
  const double spacing = kBezierSpacing * distance;
  double step = std::min(0.1 * spacing / curveLength, kMaxBezierStep);
  if (!(step >= kMinBezierStep)) step = kMinBezierStep;

  const int16_t wasOpen = c_.PolygonOpen;
  const bool ownPolyline = !wasOpen && !dotted;
  if (ownPolyline) InitPoly("BezierCurve");
  auto emit = [&](double x, double y) {
    if (dotted) {
      DrawPoint(x, y, 0, 0);
    } else {
      PointToPoly(x, y, ' ');
    }
  };

  emit(x0, y0);
  const double cx1 = 3 * (x1 - x0), cy1 = 3 * (y1 - y0);
  const double cx2 = 3 * (x2 - 2 * x1 + x0), cy2 = 3 * (y2 - 2 * y1 + y0);
  const double cx3 = x3 - x0 - 3 * (x2 - x1), cy3 = y3 - y0 - 3 * (y2 - y1);
  double lastX = x0, lastY = y0, sum = 0;
  for (int64_t i = 1;; ++i) {
    const double t = static_cast<double>(i) * step;
    if (!(t < 1)) break;
    const double bx = x0 + ((cx3 * t + cx2) * t + cx1) * t;
    const double by = y0 + ((cy3 * t + cy2) * t + cy1) * t;
    sum += PointDistance(lastX, lastY, bx, by);
    lastX = bx;
    lastY = by;
    if (sum > spacing) {
      emit(bx, by);
      sum = 0;
    }
  }
  emit(x3, y3);
  if (ownPolyline) DrawPolyPoints(0, 1, 0);
  c_.PolygonOpen = wasOpen;
}

int ScreenDevice::DrawString(double x, double y, const char* text, int bold) {
  c_.io.Trace(kModule, "DrawString", 1, kLevel, "%s", text);
  if (SkipGateClosed() || text[0] == '\0') return 0;
  const double paperFactor = c_.PaperFactor;
  const int size =
      std::clamp<int32_t>(Round(kTextSize / paperFactor), kMinTextSize, Raster::kMaxTextSize - 1);
  double ox = 0, oy = 0;
  if (text[1] == '\0') {
    ox = kCharWidth / paperFactor;
    oy = kTextHeight / paperFactor;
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
  int ix, iy;
  double qx, qy;
  ConvertXY(c_, x, y, ix, iy, qx, qy);
  qx -= 0.5 * ox;
  qy += 0.5 * oy;
  DrawTextXY(ix, iy, text, 0);
  if (c_.MirrorOn) DrawTextXY(c_.MirrorDeviceX2 - ix, iy, text, 0);
  double unused = 0;
  const double w = MeasureTextLength(c_, unused, text);
  CheckXyDraw(c_, qx, qy);
  CheckXyDraw(c_, qx + w * kTextLengthScale / paperFactor, qy - kTextHeight / paperFactor);
  return 0;
}

void ScreenDevice::NextHeaderLine(const char* text) {
  c_.io.Trace(kModule, "NextHeaderLine", 1, kLevel, "%s", text);
  c_.PaperY = static_cast<int16_t>(c_.PaperY + kHeaderPitch);
  DiagramRecord& heading = c_.DiagramTable[0];
  if (heading.lines < kCaptionLineCount) heading.lines++;
  heading.lineLengths[heading.lines] = MeasureTextLength(c_, heading.len, text);
}

// The extent is in page units, which are screen pixels on this screen.
void ScreenDevice::DrawFrame() {
  c_.io.Trace(kModule, "DrawFrame", 1, kLevel);
  const Extent& e = c_.DrawnExtent;
  RectangleOnScreen(ScreenInt(e.xmin), ScreenInt(e.ymin), ScreenInt(e.xmax), ScreenInt(e.ymax), 0);
}

void ScreenDevice::FormFeed() {
  c_.io.Trace(kModule, "FormFeed", 1, kLevel);
  if (c_.PageNumber < INT16_MAX) c_.PageNumber++;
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

}  // namespace vek
