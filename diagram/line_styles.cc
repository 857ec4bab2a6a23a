#include "diagram/line_styles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "device/device.h"
#include "diagram/command_messages.h"
#include "state/coordinates.h"
#include "state/point.h"
#include "diagram/points.h"
#include "state/state.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLdraw";
constexpr const char* kModuleDate = "19990701";

// Pen: a pen below the bold threshold (line_styles.h) is raised to this
// for every line that must stand out (bold, valley, mountain, headed
// arrows).
constexpr double kRaisedPenFactor = 2.5;

// Dash sizes relative to DeltaD.
constexpr double kMountainDashFactor = 1.5;
constexpr double kDottedDashFactor = 0.5;

// Arrow heads: length from base to tip in multiples of the size, the
// half-widths of the three head styles, and where the half head's short
// stroke along the shaft begins.
constexpr double kHeadLength = 2.5;
constexpr double kHalfHeadWidth = 0.3;
constexpr double kClosedHeadWidth = 0.2;
constexpr double kOpenHeadWidth = 0.25;
constexpr double kHalfHeadShaft = 0.8;

// Curvature is chord / radius: 2 is a half circle, up to 4 the larger arc.
constexpr double kMaxCurvature = 4;
constexpr double kHalfCircleCurvature = 2;
constexpr double kFullCircleCurvature = 3.99999;
constexpr double kCurvatureClamp = 1.99999;
// Below this an arc is drawn as a straight line.
constexpr double kStraightCurvature = 0.005;
constexpr double kNearlyStraightCurvature = 0.00495;

// Arrows shorter than this cannot be drawn at all, and shorter than the
// paper length no head fits.
constexpr double kMinArrowLength = 0.001;
constexpr double kMinHeadedPaperLength = 0.2;
// Heads are at most this share of a straight arrow's length / of an arc.
constexpr double kStraightHeadShare = 0.15;
constexpr double kArcHeadShare = 0.125;

constexpr double kPi = std::numbers::pi;

void Enter(Context& c, const char* operation) {
  c.io.Trace(kModule, operation, 1, trace_level::kLanguage);
}

void RaisePen(Context& c) {
  if (c.pen.PenFactor < kBoldPenThreshold) {
    c.pen.PenFactor = kRaisedPenFactor;
    c.device->SetPenWidth();
  }
}

void RestorePen(Context& c, double saved) {
  if (c.pen.PenFactor != saved) {
    c.pen.PenFactor = saved;
    c.device->SetPenWidth();
  }
}

void RegisterPoint(Context& c, Point p) { CheckXyDraw(c, ConvertXY(c, p).Page()); }

double HalfWidthOfHead(char style) {
  switch (style) {
    case 'M':
      return kHalfHeadWidth;
    case 'V':
      return kClosedHeadWidth;
    default:
      return kOpenHeadWidth;
  }
}

// A chord curvature in -2..2, and whether the arc is the big one, whose
// complement is drawn.
struct ArcCurvature {
  double k = 0;
  int bigArc = 0;
};

// NaN and infinity count as out of range.
ArcCurvature NormalizeCurvature(Context& c, double k) {
  int bigArc = 0;
  if (!(std::fabs(k) <= kMaxCurvature)) {
    ReportError(c, "Curvature should be between -4 and +4");
    k = 0;
  } else if (std::fabs(k) > kHalfCircleCurvature) {
    bigArc = 1;
    if (k >= kFullCircleCurvature) {
      k = -kStraightCurvature;
    } else if (k <= -kFullCircleCurvature) {
      k = kStraightCurvature;
    } else {
      k = k > 0 ? k - kMaxCurvature : k + kMaxCurvature;
    }
  }
  return {std::clamp(k, -kCurvatureClamp, kCurvatureClamp), bigArc};
}

struct ArrowOptions {
  int heads = 1;
  int dotted = 0;
  char style = ' ';
  bool thicken = true;
};

ArrowOptions ReadArrowOptions(Context& c, const char* options) {
  ArrowOptions result;
  for (const char* p = options ? options : ""; *p != '\0'; ++p) {
    switch (*p) {
      case '0':
      case '1':
      case '2':
        result.heads = *p - '0';
        break;
      case 'L':
        result.dotted = 0;
        break;
      case 'D':
        result.dotted = 1;
        break;
      case 'O':
      case 'M':
      case 'V':
        result.style = *p;
        break;
      case 'S':
        result.thicken = false;
        break;
      default:
        ReportError(c, "Attribute for curved line (%c) %s", *p, " not permitted");
        break;
    }
  }
  if (result.heads > 0 && result.style == ' ') result.style = 'V';
  if (result.heads == 0 && result.style != ' ') result.heads = 1;
  return result;
}

void DrawStraightArrow(Context& c, Point p1, Point p2, double length, double alpha, double size,
                       const ArrowOptions& o) {
  if (o.dotted) {
    c.device->DrawDottedLine(p1.x, p1.y, p2.x, p2.y, kDottedDashFactor * size, length);
  } else {
    DeviceLine(c, p1, p2);
  }
  if (o.heads < 1) return;
  size = std::min(size, kStraightHeadShare * length / c.unit.factor);
  DrawArrowHead(c, p1, p2, alpha, size, o.style);
  if (o.heads == 2) DrawArrowHead(c, p2, p1, -alpha, size, o.style);
}

void DrawCurvedArrow(Context& c, Point p1, Point p2, Point centre, double k, double r, double alpha,
                     int bigArc, double size, const ArrowOptions& o) {
  if (bigArc) alpha = k > 0 ? alpha - 2 * kPi : alpha + 2 * kPi;
  DrawArcViaBezier(c, centre, p1, alpha, size, o.dotted);
  if (o.heads < 1) return;
  double d = kArcHeadShare * std::fabs(r * alpha);
  c.io.Trace(kModule, "DrawArcArrowInStyle", 1, trace_level::kLanguage,
             "d=%f  dltd=%f  r=%f  alfa=%f  xyfactor=%f", d, size, r, alpha, c.unit.factor);
  size = std::min(size, d);
  double headAngle = 4 * size / r;
  if (alpha < 0) headAngle = -headAngle;
  c.io.Trace(kModule, "DrawArcArrowInStyle", 1, trace_level::kLanguage,
             "d=%f  dltd=%f  r=%f  alfa=%f  xyfactor=%f", headAngle, size, r, alpha, c.unit.factor);
  DrawArrowHead(c, FindArrowOrigin(c, centre, p2, alpha, size, k, bigArc), p2, alpha, size,
                o.style);
  if (o.heads == 2) {
    DrawArrowHead(c, FindArrowOrigin(c, centre, p1, -alpha, -size, k, bigArc), p1, -alpha, size,
                  o.style);
  }
}

}  // namespace

void InitializeVekLDraw(Context& c, int argc, const char* const* argv) {
  // Nothing traces before the device has brought up the support library.
  c.device->InitializeVekLXxxx(argc, argv);
  CheckVekUpdate(c, kModuleDate);
  c.io.Trace(kModule, "InitializeVekLDraw", 1, trace_level::kLanguage, "Compiled at %s %s",
             __DATE__, __TIME__);
}

void DeviceLine(Context& c, Point from, Point to) {
  c.device->DrawLine(from.x, from.y, to.x, to.y);
}

void DeviceCurve(Context& c, Point p0, Point p1, Point p2, Point p3, double distance, int dotted) {
  c.device->DrawBezierCurve(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, distance, dotted);
}

void StartDrawingUnit(Context& c) {
  if (!c.polygon.PolygonOpen) c.device->StartStopUnit(1);
}

void StopDrawingUnit(Context& c) {
  if (!c.polygon.PolygonOpen) c.device->StartStopUnit(0);
}

void DrawLineInStyle(Context& c, Point from, Point to, char style) {
  Enter(c, "DrawLineInStyle");
  double savedPen = c.pen.PenFactor;
  RegisterPoint(c, to);
  RegisterPoint(c, from);
  double length = PointDistance(from, to);
  const auto [x1, y1] = from;
  const auto [x2, y2] = to;
  if (style == 'B' || style == 'V' || style == 'M') RaisePen(c);
  // Only plain lines may join a polygon being collected.
  if (style != ' ') c.device->ClosePoly("DrawLineInStyle_not_normal");
  StartDrawingUnit(c);
  switch (style) {
    case ' ':
    case 'B':
      DeviceLine(c, from, to);
      break;
    case 'V':
      c.device->DrawValleyFold(x1, y1, x2, y2, c.pen.DeltaD, length);
      break;
    case 'M':
      c.device->DrawMountainFold(x1, y1, x2, y2, kMountainDashFactor * c.pen.DeltaD, length);
      break;
    case 'D':
      c.device->DrawDottedLine(x1, y1, x2, y2, kDottedDashFactor * c.pen.DeltaD, length);
      break;
    default:
      ReportError(c, "Line style (%c) %s", style, " not permitted");
      break;
  }
  StopDrawingUnit(c);
  RestorePen(c, savedPen);
}

void DrawBezierCurveInStyle(Context& c, Point p0, Point p1, Point p2, Point p3, char style) {
  Enter(c, "DrawBezierCurveInStyle");
  double savedPen = c.pen.PenFactor;
  // The control points need not lie on the curve, so only the ends widen
  // the drawn extent.
  RegisterPoint(c, p3);
  RegisterPoint(c, p0);
  if (style == 'B') RaisePen(c);
  // A polygon outline has one line form, so a dotted curve inside it is solid.
  bool started = !c.polygon.PolygonOpen;
  int dotted = 0;
  if (started) {
    c.device->StartStopUnit(1);
    dotted = style == 'D';
  }
  if (style == ' ' || style == 'B' || style == 'D') {
    DeviceCurve(c, p0, p1, p2, p3, c.pen.DeltaD, dotted);
  } else {
    ReportError(c, "BezierCurve style (%c) %s", style, " not permitted");
  }
  if (started) c.device->StartStopUnit(0);
  RestorePen(c, savedPen);
}

void DrawArrowHead(Context& c, Point from, Point tip, double angle, double size, char style) {
  Enter(c, "DrawArrowHead");
  c.io.Trace(kModule, "DrawArrowHead", 1, trace_level::kLanguage,
             "a: %f %f  e: %f %f  alfa=%f  dltd=%f  style=%c", from.x, from.y, tip.x, tip.y, angle,
             size, style);
  // The letter is checked before the polygon is opened, so that a wrong one
  // leaves no empty polygon collecting the following lines.
  if (style != 'O' && style != 'M' && style != 'V') {
    ReportError(c, "Arrow style (%c) %s", style, " not permitted");
    return;
  }
  const Point e = tip;
  double distance = PointDistance(from, e);
  Point u = (e - from) * (kHeadLength * size / distance);
  // Without a direction there is no head to aim.
  if (!(distance > 0) || !std::isfinite(u.x) || !std::isfinite(u.y)) {
    ReportDistanceTooSmall(c, from, e);
    return;
  }
  Point base = e - u;
  double w = HalfWidthOfHead(style);
  Point left = base + u.TurnedLeft() * w;
  Point right = base + u.TurnedRight() * w;
  Point shaft = e - u * kHalfHeadShaft;

  char label[] = "ArrowHead x";
  label[sizeof label - 2] = style;
  c.device->InitPoly(label);
  switch (style) {
    case 'O':
      DrawToPoint3(c, left, e, right, 0);
      c.device->DrawPolyPoints(0, 1, 0);
      break;
    case 'M': {
      Point barb = angle > 0 ? left : right;
      DrawToPoint3(c, shaft, barb, e, 0);
      c.device->DrawPolyPoints(0, 1, 0);
      break;
    }
    case 'V':
      DrawToPoint3(c, left, e, right, 0);
      c.device->DrawPolyPoints(1, 1, 1);
      break;
  }
}

void DrawArcViaBezier(Context& c, Point centre, Point start, double angle, double size,
                      int dotted) {
  Enter(c, "DrawArcViaBezier");
  c.io.Trace(kModule, "DrawArcViaBezier", 1, trace_level::kLanguage,
             "0: %f %f  alfa2=%f  dltd=%f dotted=%d", centre.x, centre.y, angle, size, dotted);
  Point v = start - centre;
  double right = angle < 0 ? 1 : -1;
  // A dotted arc is one segment so that its dots run evenly.
  int n = 1;
  if (!dotted) {
    double segments = std::floor(std::fabs(angle) / c.pen.MaxArcSegmentAngle) + 1;
    n = segments >= 1 ? static_cast<int>(std::min(segments, 32767.0)) : 1;
  }
  double step = -angle / n;
  double stepDegrees = step * 180 / kPi;
  // Control vector length per radius of a cubic that matches a circular
  // arc of the step angle; a zero step is a point, not 0 / 0.
  double halfSin = std::sin(step / 2);
  double delta = halfSin == 0 ? 0 : std::fabs(4 * (1 - std::cos(step / 2)) / (3 * halfSin));
  c.io.Trace(kModule, "DrawArcViaBezier", 1, trace_level::kLanguage,
             "dalfa=%f dalfagrad=%f right=%f  delta=%f n=%d", step, stepDegrees, right, delta, n);
  if (c.io.Tracing(trace_level::kLanguage)) {
    c.io.Trace(kModule, "DrawArcViaBezier", 1, trace_level::kLanguage,
               "cos-dalfa=%f sin-dalfa=%f", std::cos(step), std::sin(step));
  }

  // Every segment is the one before turned by the step.
  const PointTurner turn(stepDegrees);
  Point w = turn(v);
  Point c1 = v + v.TurnedLeft() * (right * delta);
  Point c2 = w + w.TurnedRight() * (right * delta);
  StartDrawingUnit(c);
  for (int i = 0; i < n; ++i) {
    DeviceCurve(c, centre + v, centre + c1, centre + c2, centre + w, size, dotted);
    v = turn(v);
    c1 = turn(c1);
    c2 = turn(c2);
    w = turn(w);
  }
  StopDrawingUnit(c);
}

Point FindArrowOrigin(Context& c, Point centre, Point end, double angle, double length,
                      double curvature, int bigArc) {
  Enter(c, "FindArrowOrigin");
  c.io.Trace(kModule, "FindArrowOrigin", 1, trace_level::kLanguage,
             "p: %f %f  e: %f %f  alfa=%f  da=%f", centre.x, centre.y, end.x, end.y, angle, length);
  double radius = PointDistance(centre, end);
  // An end point on the centre has no arc to follow: the head's own check
  // reports the missing direction.
  if (!(radius > 0)) return end;
  double phi = length / radius;
  double sn = std::sin(phi);
  double cs = std::cos(phi);
  if (curvature < 0) sn = -sn;
  if (bigArc) sn = -sn;
  Point v = end - centre;
  // The end point turned back along the arc by one head length.
  Point q = centre + Point{v.x * cs - v.y * sn, v.x * sn + v.y * cs};
  Point t = q - centre;
  if (angle < 0) t = -t;
  return q + t.TurnedLeft();
}

void DrawArcArrowInStyle(Context& c, Point p1, Point p2, double curvature, double size,
                         const char* options) {
  Enter(c, "DrawArcArrowInStyle");
  const auto [x1, y1] = p1;
  const auto [x2, y2] = p2;
  c.io.Trace(kModule, "DrawArcArrowInStyle", 1, trace_level::kLanguage,
             "1: %f %f  2: %f %f  k=%f  dltd=%f  options=%s", x1, y1, x2, y2, curvature, size,
             options ? options : "");
  double savedPen = c.pen.PenFactor;
  ArrowOptions o = ReadArrowOptions(c, options);
  if (c.polygon.PolygonOpen && o.heads > 0) c.device->ClosePoly("Arrow with head(s)");
  if (o.heads > 0 && o.thicken && !o.dotted) RaisePen(c);

  const ArcCurvature normalized = NormalizeCurvature(c, curvature);
  double k = normalized.k;
  const int bigArc = normalized.bigArc;
  double length = PointDistance(p1, p2);
  StartDrawingUnit(c);
  // Written as negations so that a NaN distance also counts as too short.
  if (!(length >= kMinArrowLength) ||
      (o.heads > 0 && !(length * c.unit.factor >= kMinHeadedPaperLength))) {
    ReportDistanceTooSmall(c, p1, p2);
    DeviceLine(c, p1, p2);
  } else {
    if (std::fabs(k) < kStraightCurvature) k = kNearlyStraightCurvature;
    double r = length / k;
    double s = std::sqrt(1 / (k * k) - 0.25);
    if (k < 0) s = -s;
    Point centre{(x1 + x2) / 2 - (y1 - y2) * s, (y1 + y2) / 2 - (x2 - x1) * s};
    double alpha = 2 * std::atan(0.5 / s);
    if (std::fabs(k) <= kStraightCurvature) {
      DrawStraightArrow(c, p1, p2, length, alpha, size, o);
    } else {
      DrawCurvedArrow(c, p1, p2, centre, k, r, alpha, bigArc, size, o);
    }
  }
  StopDrawingUnit(c);
  RestorePen(c, savedPen);
}

void DrawToPoint2(Context& c, Point p1, Point p2, int draw) {
  Enter(c, "DrawToPoint2");
  c.device->PointToPoly(p1.x, p1.y, ' ');
  c.device->PointToPoly(p2.x, p2.y, ' ');
  if (draw) c.device->DrawPolyPoints(0, 1, 0);
}

void DrawToPoint3(Context& c, Point p1, Point p2, Point p3, int draw) {
  Enter(c, "DrawToPoint3");
  c.device->PointToPoly(p1.x, p1.y, ' ');
  DrawToPoint2(c, p2, p3, draw);
}

void DrawToPoint4(Context& c, Point p1, Point p2, Point p3, Point p4, int draw) {
  Enter(c, "DrawToPoint4");
  DrawToPoint2(c, p1, p2, 0);
  DrawToPoint2(c, p3, p4, draw);
}

}  // namespace vek
