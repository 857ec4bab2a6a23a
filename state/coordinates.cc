#include "state/coordinates.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "state/point.h"
#include "state/state.h"
#include "support/conversions.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLproc";
constexpr int kLevel = trace_level::kDevice;

// Page points are kept inside this window before they reach a device, so
// that a wild coordinate cannot overflow the devices' integer arithmetic.
constexpr double kPageMinX = -1600;
constexpr double kPageMaxX = 2400;
constexpr double kPageMinY = -1000;
constexpr double kPageMaxY = 1500;
/// Page y grows downward from this line: page y = 479 - upward page value.
constexpr double kPageBaseY = 479;
/// Rounding bias of the doubled page mirror axis.
constexpr double kMirrorRoundingBias = 0.4999;
/// Beyond this distance on both axes PointDistance stops measuring.
constexpr double kFarDistance = 30000;
/// Parameter step of the polyline that approximates a Bezier curve.
constexpr double kBezierStep = 0.01;
/// Directions closer than this to the vertical are seen from straight above.
constexpr double kVerticalView = 0.01;
/// Relative room InsideDrawnExtent leaves for rounding: about a million
/// units in the last place of a double.
constexpr double kRoundingRoom = 1e-10;

constexpr double kDegreesToRadians = std::numbers::pi / 180;

/// Lower bound for NaN as well, so that the result is always finite.
double Clamp(double value, double low, double high) {
  if (!(value >= low)) return low;
  if (value > high) return high;
  return value;
}

/// Steps 1 to 4 of the transformation: object offset, rotation, delta,
/// scale and margin; q is the upward page value before it is flipped.
void Transform(const Context& c, double x, double y, double& px, double& q) {
  const CoordinateSystem& u = c.unit;
  double x1 = x + u.object.x;
  double y1 = y + u.object.y;
  double x2 = x1 * u.CosAngle - y1 * u.SinAngle;
  double y2 = x1 * u.SinAngle + y1 * u.CosAngle;
  double x3 = x2 + u.delta.x;
  double y3 = y2 + u.delta.y;
  px = (x3 * u.factor + u.margin.x) * kPageUnitsPerUnit;
  q = (y3 * u.factor + u.margin.y) * kPageUnitsPerUnit;
}

void Widen(double value, double& low, double& high) {
  if (value < low) low = value;
  if (value > high) high = value;
}

void CopyMatrix(const double* from, double* to) {
  for (int i = 0; i < 6; ++i) to[i] = from[i];
}

}  // namespace

PlottedPoint ConvertXY(Context& c, Point p) {
  c.io.Trace(kModule, "ConvertXY", 1, kLevel);
  PlottedPoint plotted;
  double q;
  Transform(c, p.x, p.y, plotted.px, q);
  plotted.px = Clamp(plotted.px, kPageMinX, kPageMaxX);
  q = Clamp(q, kPageMinY, kPageMaxY);
  plotted.ix = Round(plotted.px * c.screen.DeviceScaleX);
  plotted.iy = Round(c.screen.DeviceMaxY - q * c.screen.DeviceScaleY * c.unit.YAspect);
  plotted.py = kPageBaseY - q;
  return plotted;
}

Point ConvertBZ(Context& c, Point p) {
  c.io.Trace(kModule, "ConvertBZ", 1, kLevel);
  Point page;
  double q;
  Transform(c, p.x, p.y, page.x, q);
  page.y = kPageBaseY - q;
  return page;
}

void CheckXyDraw(Context& c, Point page) {
  c.io.Trace(kModule, "CheckXyDraw", 1, kLevel);
  Extent& e = c.diagrams.DrawnExtent;
  Widen(page.x, e.xmin, e.xmax);
  Widen(page.y, e.ymin, e.ymax);
  // The device draws the mirror image too, so the diagram covers it.
  if (c.unit.MirrorOn) Widen(c.coordinates.MirrorPageX2 - page.x, e.xmin, e.xmax);
}

void CheckBorderPoints(Context& c, const Point* points, int count) {
  c.io.Trace(kModule, "CheckBorderPoints", 1, kLevel, "%d", count);
  // A curve brings hundreds of points: the extent is widened in a local copy
  // (the context's fields then stay in registers) and the device point,
  // which only ConvertXY's callers need, is not made. Each page point is
  // computed exactly as in ConvertXY, so the extent is the same to the bit.
  Extent e = c.diagrams.DrawnExtent;
  const bool mirrored = c.unit.MirrorOn;
  const double mirrorAxis = c.coordinates.MirrorPageX2;
  for (int i = 0; i < count; ++i) {
    double px, q;
    Transform(c, points[i].x, points[i].y, px, q);
    px = Clamp(px, kPageMinX, kPageMaxX);
    q = Clamp(q, kPageMinY, kPageMaxY);
    Widen(px, e.xmin, e.xmax);
    Widen(kPageBaseY - q, e.ymin, e.ymax);
    if (mirrored) Widen(mirrorAxis - px, e.xmin, e.xmax);
  }
  c.diagrams.DrawnExtent = e;
}

bool InsideDrawnExtent(const Context& c, const Point* points, int count) {
  // A curve point is a weighted mean of its control points, and the page
  // transformation is affine, so its exact page point lies in their box.
  // The computed one differs from it by rounding, at most some units in the
  // last place of the largest magnitude in the arithmetic; the room asked
  // for is a million times that, so that a point let through can never
  // move the extent by a bit.
  const CoordinateSystem& u = c.unit;
  double largest =
      std::fabs(u.object.x) + std::fabs(u.object.y) + std::fabs(u.delta.x) + std::fabs(u.delta.y);
  for (int i = 0; i < count; ++i) {
    largest = std::max(largest, std::fabs(points[i].x) + std::fabs(points[i].y));
  }
  const double room =
      kRoundingRoom *
      (1 + (largest * 3 * std::fabs(u.factor) + std::fabs(u.margin.x) + std::fabs(u.margin.y)) *
               kPageUnitsPerUnit);
  const Extent& e = c.diagrams.DrawnExtent;
  for (int i = 0; i < count; ++i) {
    double px, q;
    Transform(c, points[i].x, points[i].y, px, q);
    const double py = kPageBaseY - q;
    if (!(px - room >= e.xmin && px + room <= e.xmax)) return false;
    if (!(py - room >= e.ymin && py + room <= e.ymax)) return false;
    if (u.MirrorOn) {
      const double mx = c.coordinates.MirrorPageX2 - px;
      if (!(mx - room >= e.xmin && mx + room <= e.xmax)) return false;
    }
  }
  return true;
}

PlottedPoint PlotPoint(Context& c, Point p) {
  const PlottedPoint plotted = ConvertXY(c, p);
  CheckXyDraw(c, plotted.Page());
  return plotted;
}

void CheckBorderPoint(Context& c, Point p) {
  c.io.Trace(kModule, "CheckBorderPoint", 1, kLevel);
  CheckXyDraw(c, ConvertXY(c, p).Page());
}

void SetFactor(Context& c, double f) {
  c.io.Trace(kModule, "SetFactor", 1, kLevel, "%g", f);
  c.unit.factor = f;
  // The axis is fixed here: later rotations and offsets do not move it.
  const PlottedPoint axis = ConvertXY(c, {c.unit.mirror, 0});
  c.unit.MirrorDeviceX2 = static_cast<int16_t>(2 * static_cast<int64_t>(axis.ix));
  c.coordinates.MirrorPageX2 = Cut16(Round(2 * axis.px + kMirrorRoundingBias));
  c.unit.MirrorPageX20 = Cut16(10 * static_cast<int32_t>(c.coordinates.MirrorPageX2));
}

void SetAngle(Context& c, double a) {
  c.io.Trace(kModule, "SetAngle", 1, kLevel, "%g", a);
  c.unit.angle = a;
  c.unit.CosAngle = std::cos(a * kDegreesToRadians);
  c.unit.SinAngle = std::sin(a * kDegreesToRadians);
}

void NormalProjection(Context& c) {
  c.io.Trace(kModule, "NormalProjection", 1, kLevel);
  static constexpr double kIdentity[6] = {1, 0, 0, 0, 1, 0};
  CopyMatrix(kIdentity, c.unit.ProjectionMatrix);
}

void UnitStatusSave(Context& c, int unit, int defpar) {
  c.io.Trace(kModule, "UnitStatusSave", 1, kLevel, "%d", unit);
  if (unit < 0 || unit >= kUnitCount) return;
  c.coordinates.units[unit] = {static_cast<int16_t>(defpar), c.unit};
}

void UnitStatusRestore(Context& c, int unit) {
  c.io.Trace(kModule, "UnitStatusRestore", 1, kLevel, "%d", unit);
  if (unit < 0 || unit >= kUnitCount) return;
  const UnitStatus& u = c.coordinates.units[unit];
  if (!u.defined) return;
  c.unit = u.unit;
}

double PointDistance(Point a, Point b) {
  double dx = a.x - b.x;
  double dy = a.y - b.y;
  if (std::fabs(dx) >= kFarDistance && std::fabs(dy) >= kFarDistance) return kFarDistance;
  return std::sqrt(dx * dx + dy * dy);
}

double BezierCurveLength(const Point (&curve)[4]) {
  const BezierPolynomial polynomial(curve[0], curve[1], curve[2], curve[3]);
  double length = 0;
  Point last = curve[0];
  // Repeated addition, not i * step: the last inner point is t = 0.99.
  for (double t = kBezierStep; t < 1; t += kBezierStep) {
    const Point next = polynomial.At(t);
    length += PointDistance(last, next);
    last = next;
  }
  return length + PointDistance(last, curve[3]);
}

ProjectionRows ComputeProjection(Context& c, double a, double b, double cc, ProjectionRows rows) {
  c.io.Trace(kModule, "ComputeProjection", 1, kLevel, "%g %g %g", a, b, cc);
  if (std::fabs(a) < kVerticalView && std::fabs(cc) < kVerticalView) {
    // Seen from above: the depth becomes the (downward) height, the other
    // entries keep the identity set just before.
    rows[4] = 0;
    rows[5] = -1;
    c.coordinates.ProjectionOn = 1;
    return rows;
  }
  double absA = std::fabs(a);
  double absC = std::fabs(cc);
  double u = absC >= absA ? std::atan(absA / absC) : std::numbers::pi / 2 - std::atan(absC / absA);
  double phi;
  if (a >= 0) {
    phi = cc >= 0 ? u : std::numbers::pi - u;
  } else {
    phi = cc < 0 ? std::numbers::pi + u : -u;
  }
  double r = std::sqrt(a * a + cc * cc);
  double theta = std::atan(b / r);
  c.coordinates.ProjectionOn = 1;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double cosTheta = std::cos(theta), sinTheta = std::sin(theta);
  return {cosPhi, 0, -sinPhi, -sinPhi * sinTheta, cosTheta, -cosPhi * sinTheta};
}

}  // namespace vek
