#include "diagram/fold_symbols.h"

#include <numbers>
#include <optional>

#include "device/device.h"
#include "diagram/command_messages.h"
#include "state/coordinates.h"
#include "diagram/line_styles.h"
#include "state/point.h"
#include "diagram/points.h"
#include "state/state.h"
#include "support/conversions.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLdraw";

// Point symbols closer than this on paper have no direction to show.
constexpr double kMinSymbolPaperLength = 0.001;
// Straight arrows inside symbols: one open head, the pen left as it is.
constexpr const char* kSymbolArrow = "OS";
constexpr double kSymbolHeadShare = 0.5;  // of DeltaD
// Head-less arcs; their size would only matter for dotted lines.
constexpr const char* kPlainArc = "0";
// Lets each arc of a symbol be a single Bezier segment.
constexpr double kSingleSegmentArc = std::numbers::pi;

void Enter(Context& c, const char* operation) {
  c.io.Trace(kModule, operation, 1, trace_level::kLanguage);
}

// The two points of a symbol drawn from P1 towards P2, with their paper
// distance (times the symbol's share of it).
struct SymbolEnds {
  Point p1;
  Point p2;
  double paper;
};

// The ends, or nothing (with the message) when they are too close to give
// a direction. NaN counts as too close.
std::optional<SymbolEnds> SymbolEndsOk(Context& c, Point p1, Point p2, double share) {
  const double paper = share * PointDistance(p1, p2) * c.unit.factor;
  if (paper >= kMinSymbolPaperLength) return SymbolEnds{p1, p2, paper};
  ReportDistanceTooSmall(c, p1, p2);
  return std::nullopt;
}

void Polyline(Context& c, Point a, Point b, Point d) { DrawToPoint3(c, a, b, d, 1); }

void Arc(Context& c, Point from, Point to, double curvature, double size) {
  DrawArcArrowInStyle(c, from, to, curvature, size, kPlainArc);
}

void SymbolArrow(Context& c, Point from, Point to) {
  DrawArcArrowInStyle(c, from, to, 0, kSymbolHeadShare * c.pen.DeltaD, kSymbolArrow);
}

void Bezier(Context& c, Point p0, Point p1, Point p2, Point p3) {
  DeviceCurve(c, p0, p1, p2, p3, c.pen.DeltaD, 0);
}

}  // namespace

void DrawEllips(Context& c, Point centre, Point radii, double angle) {
  Enter(c, "DrawEllips");
  // With controls at 4/3 of the half-axis each cubic passes through the end
  // of the other axis at its middle.
  const auto [rx, ry] = radii;
  double k = rx * 4 / 3;
  // All six points turn alike: the angle's cosine and sine once.
  const PointTurner turn(angle);
  const auto placed = [&](Point p) { return turn(p) + centre; };
  Point top = placed({0, ry});
  Point bottom = placed({0, -ry});
  StartDrawingUnit(c);
  Bezier(c, top, placed({k, ry}), placed({k, -ry}), bottom);
  Bezier(c, bottom, placed({-k, -ry}), placed({-k, ry}), top);
  StopDrawingUnit(c);
}

void DrawRepeatArrow(Context& c, Point from, Point to, char symbol, const char* text) {
  Enter(c, "DrawRepeatArrow");
  int ticks = 1;
  bool labelled = false;
  if (symbol >= '2' && symbol <= '9') {
    ticks = symbol - '0';
  } else if (symbol >= 'A' && symbol <= 'I') {
    ticks = symbol - 'A' + 1;
    labelled = true;
  }
  const std::optional<SymbolEnds> ends = SymbolEndsOk(c, from, to, 0.5);
  if (!ends) return;
  const auto [p1, p2, paper] = *ends;
  c.device->ClosePoly("RepeatArrow (lines)");
  // The ticks begin 1.6 paper units before the tip, whatever P1's distance.
  Point p = p2 + (p1 - p2) * (0.8 / paper);
  Point d = p - p2;
  Point across = d.TurnedRight() * 0.2;
  StartDrawingUnit(c);
  Point m = p;
  for (int i = 0; i < ticks; ++i) {
    DeviceLine(c, m - across, m + across);
    m = m + d * 0.25;
  }
  SymbolArrow(c, m, p2);
  if (labelled) {
    Point at = m + d * 0.2 - across;
    c.device->DrawString(at.x, at.y, text ? text : "", 0);
  }
  StopDrawingUnit(c);
}

void DrawZigZagFold(Context& c, Point from, Point to, char symbol) {
  Enter(c, "DrawZigZagFold");
  const std::optional<SymbolEnds> ends = SymbolEndsOk(c, from, to, 1);
  if (!ends) return;
  const auto [p1, p2, paper] = *ends;
  Point p = p2 + (p1 - p2) * (2.0 / paper);
  Point d = p - p2;
  Point n = d.TurnedRight() * 0.1;
  if (symbol == '/') n = -n;
  StartDrawingUnit(c);
  Point q1 = p * 0.4 + p2 * 0.6 - n;
  Point q2 = p * 0.6 + p2 * 0.4 + n;
  Polyline(c, p, q1, q2);
  SymbolArrow(c, q2, p2);
  StopDrawingUnit(c);
}

void DrawRollOverFold(Context& c, Point from, Point to) {
  Enter(c, "DrawRollOverFold");
  const std::optional<SymbolEnds> ends = SymbolEndsOk(c, from, to, 1);
  if (!ends) return;
  const auto [p1, p2, paper] = *ends;
  Point u = (p2 - p1) / paper;
  Point side = u.TurnedLeft() * 0.15;
  c.device->ClosePoly("RollOver");
  c.pen.MaxArcSegmentAngle = kSingleSegmentArc;
  StartDrawingUnit(c);
  Point a = p2 - u * 3;
  Point b = p2 - u * 2 + side;
  Point cc = p2 - u * 2 - side;
  Point d = p2 - u + side;
  Point e = p2 - u - side;
  // Each pair of half circles closes into one loop of the roll.
  Arc(c, a, b, 0.8, 0.1);
  Arc(c, b, cc, 2, 0.5);
  Arc(c, cc, b, 2, 0.5);
  Arc(c, b, d, 0.7, 0.1);
  Arc(c, d, e, 2, 0.5);
  Arc(c, e, d, 2, 0.5);
  Arc(c, d, p2, 1, 0.1);
  c.pen.MaxArcSegmentAngle = kStandardArcSegment;
  // Both barbs on one side of the shaft.
  Polyline(c, p2 - u * 0.3 + u.TurnedLeft() * 0.3, p2, p2 - u * 0.39 + u.TurnedLeft() * 0.075);
  StopDrawingUnit(c);
}

void DrawAnEye(Context& c, Point from, Point to) {
  Enter(c, "DrawAnEye");
  const std::optional<SymbolEnds> ends = SymbolEndsOk(c, from, to, 1);
  if (!ends) return;
  const auto [p1, p2, paper] = *ends;
  Point p = p2 + (p1 - p2) * (2.0 / paper);
  Point d = p - p2;
  Point n = d.TurnedRight() * 0.3;
  StartDrawingUnit(c);
  Polyline(c, p2 + n, p, p2 - n);
  // The lens is collected as one polygon and filled.
  c.device->InitPoly("");
  Point centre = p + (p2 - p) * 0.8;
  Point m = (p - centre).TurnedRight() * 0.3;
  c.pen.MaxArcSegmentAngle = kSingleSegmentArc;
  Arc(c, centre + m, centre - m, 1, 0.1);
  Arc(c, centre - m, centre + m, 1, 0.1);
  c.device->DrawPolyPoints(1, 1, 1);
  c.pen.MaxArcSegmentAngle = kStandardArcSegment;
  StopDrawingUnit(c);
}

void DrawDouble(Context& c, Point at, double value) {
  Enter(c, "DrawDouble");
  // Room for the widest whole number a double can hold.
  char text[400];
  DoubleToString(c.io, text, value, 1, 0);
  c.device->DrawString(at.x, at.y, text, 1);
}

void DrawTurnOver(Context& c) {
  Enter(c, "DrawTurnOver");
  SetFactor(c, 1);
  c.device->ClosePoly("TurnOver");
  StartDrawingUnit(c);
  Bezier(c, {0.2, 1}, {0.25, -0.25}, {1.5, -0.5}, {1.8, -0.1});
  Bezier(c, {1.8, -0.1}, {3.7, 1.5}, {0.1, 1.5}, {1.8, -0.1});
  Bezier(c, {1.8, -0.1}, {2.4, -0.5}, {3.1, -0.35}, {3.3, 0.2});
  DrawToPoint2(c, {3.3, 0.2}, {3.5, 0.75}, 1);
  Polyline(c, {3.1, 0.2}, {3.5, 0.75}, {3.45, 0});
  StopDrawingUnit(c);
}

void DrawEnlarge(Context& c) {
  Enter(c, "DrawEnlarge");
  StartDrawingUnit(c);
  // One outline of nine points; the device drops the repeated corner.
  DrawToPoint4(c, {1, 0.5}, {0, 0.5}, {0, 1.25}, {1, 1.25}, 0);
  DrawToPoint3(c, {1, 1.25}, {1, 1.75}, {1.875, 0.875}, 0);
  DrawToPoint2(c, {1, 0}, {1, 0.5}, 1);
  StopDrawingUnit(c);
}

void DrawUnfold(Context& c, double value) {
  Enter(c, "DrawUnfold");
  StartDrawingUnit(c);
  Polyline(c, {0.1, 0}, {0.5, 0.3}, {0, 0.45});
  c.pen.MaxArcSegmentAngle = kSingleSegmentArc;
  Arc(c, {0, 0.45}, {1, 0.45}, 0.6, 0.1);
  Arc(c, {1, 0.45}, {1.6, 0.45}, -0.9, 0.1);
  // The arrow head: one five-point outline.
  DrawToPoint3(c, {1.6, 0.45}, {1.5, 0.7}, {2.1, 0.5}, 0);
  DrawToPoint2(c, {1.55, 0}, {1.6, 0.25}, 1);
  Arc(c, {1.6, 0.25}, {0.9, 0.1}, 0.6, 0.1);
  Arc(c, {0.9, 0.1}, {0.1, 0}, -0.9, 0.1);
  if (value > 0) DrawDouble(c, {2.5, 0.4}, value);
  c.pen.MaxArcSegmentAngle = kStandardArcSegment;
  StopDrawingUnit(c);
}

void DrawFoldInsideOut(Context& c) {
  Enter(c, "DrawFoldInsideOut");
  c.unit.margin.y += 0.6;
  c.device->ClosePoly("xxx");
  StartDrawingUnit(c);
  DeviceLine(c, {0.7, 0}, {1.3, 0});
  DeviceLine(c, {0.7, 0.04}, {1.3, 0.04});
  c.pen.MaxArcSegmentAngle = kSingleSegmentArc;
  Arc(c, {1, 0}, {2, -0.3}, 2, 0.15);
  Arc(c, {2, -0.3}, {1, -0.5}, 2, 0.1);
  Arc(c, {1, 0}, {0, -0.3}, -2, 0.15);
  Arc(c, {0, -0.3}, {1, -0.5}, -2, 0.1);
  Polyline(c, {1.8, 0}, {2, -0.3}, {2.2, 0});
  Polyline(c, {0.2, 0}, {0, -0.3}, {-0.2, 0});
  DeviceLine(c, {1, -0.5}, {1, -0.15});
  Polyline(c, {0.8, -0.6}, {1, -0.15}, {1.2, -0.6});
  c.pen.MaxArcSegmentAngle = kStandardArcSegment;
  StopDrawingUnit(c);
}

void DrawRotate(Context& c, double value) {
  Enter(c, "DrawRotate");
  StartDrawingUnit(c);
  Polyline(c, {0, 1}, {0, -0.5}, {1.5, -0.5});
  c.pen.MaxArcSegmentAngle = kSingleSegmentArc;
  Arc(c, {0, 0.5}, {1, -0.5}, 1.4, 0.05);
  Polyline(c, {0.75, -0.2}, {1, -0.5}, {1.15, -0.2});
  DrawDouble(c, {1.6, 0}, value);
  c.pen.MaxArcSegmentAngle = kStandardArcSegment;
  StopDrawingUnit(c);
}

}  // namespace vek
