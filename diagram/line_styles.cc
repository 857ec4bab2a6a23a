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

// Pen: a pen below the bold threshold is raised for every line that must
// stand out (bold, valley, mountain, headed arrows).
constexpr double kBoldPenThreshold = 1.5;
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
  if (c.PenFactor < kBoldPenThreshold) {
    c.PenFactor = kRaisedPenFactor;
    c.device->SetPenWidth();
  }
}

void RestorePen(Context& c, double saved) {
  if (c.PenFactor != saved) {
    c.PenFactor = saved;
    c.device->SetPenWidth();
  }
}

void RegisterPoint(Context& c, double x, double y) {
  int ix, iy;
  double px, py;
  ConvertXY(c, x, y, ix, iy, px, py);
  CheckXyDraw(c, px, py);
}

Point Turned(Point v, double degrees) {
  PointTurn(v.x, v.y, degrees);
  return v;
}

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

// Chord curvature brought into -2..2; a big arc is remembered so that the
// complement of the arc is drawn. NaN and infinity count as out of range.
double NormalizeCurvature(Context& c, double k, int& bigArc) {
  bigArc = 0;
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
  return std::clamp(k, -kCurvatureClamp, kCurvatureClamp);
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
    c.device->DrawLine(p1.x, p1.y, p2.x, p2.y);
  }
  if (o.heads < 1) return;
  size = std::min(size, kStraightHeadShare * length / c.factor);
  DrawArrowHead(c, p1.x, p1.y, p2.x, p2.y, alpha, size, o.style);
  if (o.heads == 2) DrawArrowHead(c, p2.x, p2.y, p1.x, p1.y, -alpha, size, o.style);
}

void DrawCurvedArrow(Context& c, Point p1, Point p2, Point centre, double k, double r, double alpha,
                     int bigArc, double size, const ArrowOptions& o) {
  if (bigArc) alpha = k > 0 ? alpha - 2 * kPi : alpha + 2 * kPi;
  DrawArcViaBezier(c, centre.x, centre.y, p1.x, p1.y, alpha, size, o.dotted);
  if (o.heads < 1) return;
  double d = kArcHeadShare * std::fabs(r * alpha);
  c.io.Trace(kModule, "DrawArcArrowInStyle", 1, trace_level::kLanguage,
             "d=%f  dltd=%f  r=%f  alfa=%f  xyfactor=%f", d, size, r, alpha, c.factor);
  size = std::min(size, d);
  double headAngle = 4 * size / r;
  if (alpha < 0) headAngle = -headAngle;
  c.io.Trace(kModule, "DrawArcArrowInStyle", 1, trace_level::kLanguage,
             "d=%f  dltd=%f  r=%f  alfa=%f  xyfactor=%f", headAngle, size, r, alpha, c.factor);
  double ox, oy;
  FindArrowOrigin(c, centre.x, centre.y, p2.x, p2.y, alpha, size, ox, oy, k, bigArc);
  DrawArrowHead(c, ox, oy, p2.x, p2.y, alpha, size, o.style);
  if (o.heads == 2) {
    FindArrowOrigin(c, centre.x, centre.y, p1.x, p1.y, -alpha, -size, ox, oy, k, bigArc);
    DrawArrowHead(c, ox, oy, p1.x, p1.y, -alpha, size, o.style);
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

void StartDrawingUnit(Context& c) {
  if (!c.PolygonOpen) c.device->StartStopUnit(1);
}

void StopDrawingUnit(Context& c) {
  if (!c.PolygonOpen) c.device->StartStopUnit(0);
}

void DrawLineInStyle(Context& c, double x1, double y1, double x2, double y2, char style) {
  Enter(c, "DrawLineInStyle");
  double savedPen = c.PenFactor;
  RegisterPoint(c, x2, y2);
  RegisterPoint(c, x1, y1);
  double length = PointDistance(x1, y1, x2, y2);
  if (style == 'B' || style == 'V' || style == 'M') RaisePen(c);
  // Only plain lines may join a polygon being collected.
  if (style != ' ') c.device->ClosePoly("DrawLineInStyle_not_normal");
  StartDrawingUnit(c);
  switch (style) {
    case ' ':
    case 'B':
      c.device->DrawLine(x1, y1, x2, y2);
      break;
    case 'V':
      c.device->DrawValleyFold(x1, y1, x2, y2, c.DeltaD, length);
      break;
    case 'M':
      c.device->DrawMountainFold(x1, y1, x2, y2, kMountainDashFactor * c.DeltaD, length);
      break;
    case 'D':
      c.device->DrawDottedLine(x1, y1, x2, y2, kDottedDashFactor * c.DeltaD, length);
      break;
    default:
      ReportError(c, "Line style (%c) %s", style, " not permitted");
      break;
  }
  StopDrawingUnit(c);
  RestorePen(c, savedPen);
}

void DrawBezierCurveInStyle(Context& c, double x0, double y0, double x1, double y1, double x2,
                            double y2, double x3, double y3, char style) {
  Enter(c, "DrawBezierCurveInStyle");
  double savedPen = c.PenFactor;
  // The control points need not lie on the curve, so only the ends widen
  // the drawn extent.
  RegisterPoint(c, x3, y3);
  RegisterPoint(c, x0, y0);
  if (style == 'B') RaisePen(c);
  // A polygon outline has one line form, so a dotted curve inside it is solid.
  bool started = !c.PolygonOpen;
  int dotted = 0;
  if (started) {
    c.device->StartStopUnit(1);
    dotted = style == 'D';
  }
  if (style == ' ' || style == 'B' || style == 'D') {
    c.device->DrawBezierCurve(x0, y0, x1, y1, x2, y2, x3, y3, c.DeltaD, dotted);
  } else {
    ReportError(c, "BezierCurve style (%c) %s", style, " not permitted");
  }
  if (started) c.device->StartStopUnit(0);
  RestorePen(c, savedPen);
}

void DrawArrowHead(Context& c, double ax, double ay, double ex, double ey, double angle,
                   double size, char style) {
  Enter(c, "DrawArrowHead");
  c.io.Trace(kModule, "DrawArrowHead", 1, trace_level::kLanguage,
             "a: %f %f  e: %f %f  alfa=%f  dltd=%f  style=%c", ax, ay, ex, ey, angle, size, style);
  // The letter is checked before the polygon is opened, so that a wrong one
  // leaves no empty polygon collecting the following lines.
  if (style != 'O' && style != 'M' && style != 'V') {
    ReportError(c, "Arrow style (%c) %s", style, " not permitted");
    return;
  }
  Point a{ax, ay};
  Point e{ex, ey};
  double distance = PointDistance(ax, ay, ex, ey);
  Point u = (e - a) * (kHeadLength * size / distance);
  // Without a direction there is no head to aim.
  if (!(distance > 0) || !std::isfinite(u.x) || !std::isfinite(u.y)) {
    ReportDistanceTooSmall(c, ax, ay, ex, ey);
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
      DrawToPoint3(c, left.x, left.y, e.x, e.y, right.x, right.y, 0);
      c.device->DrawPolyPoints(0, 1, 0);
      break;
    case 'M': {
      Point barb = angle > 0 ? left : right;
      DrawToPoint3(c, shaft.x, shaft.y, barb.x, barb.y, e.x, e.y, 0);
      c.device->DrawPolyPoints(0, 1, 0);
      break;
    }
    case 'V':
      DrawToPoint3(c, left.x, left.y, e.x, e.y, right.x, right.y, 0);
      c.device->DrawPolyPoints(1, 1, 1);
      break;
  }
}

void DrawArcViaBezier(Context& c, double cx, double cy, double sx, double sy, double angle,
                      double size, int dotted) {
  Enter(c, "DrawArcViaBezier");
  c.io.Trace(kModule, "DrawArcViaBezier", 1, trace_level::kLanguage,
             "0: %f %f  alfa2=%f  dltd=%f dotted=%d", cx, cy, angle, size, dotted);
  Point centre{cx, cy};
  Point v = Point{sx, sy} - centre;
  double right = angle < 0 ? 1 : -1;
  // A dotted arc is one segment so that its dots run evenly.
  int n = 1;
  if (!dotted) {
    double segments = std::floor(std::fabs(angle) / c.MaxArcSegmentAngle) + 1;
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
  c.io.Trace(kModule, "DrawArcViaBezier", 1, trace_level::kLanguage, "cos-dalfa=%f sin-dalfa=%f",
             std::cos(step), std::sin(step));

  Point w = Turned(v, stepDegrees);
  Point c1 = v + v.TurnedLeft() * (right * delta);
  Point c2 = w + w.TurnedRight() * (right * delta);
  StartDrawingUnit(c);
  for (int i = 0; i < n; ++i) {
    Point p0 = centre + v, p1 = centre + c1, p2 = centre + c2, p3 = centre + w;
    c.device->DrawBezierCurve(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, size, dotted);
    v = Turned(v, stepDegrees);
    c1 = Turned(c1, stepDegrees);
    c2 = Turned(c2, stepDegrees);
    w = Turned(w, stepDegrees);
  }
  StopDrawingUnit(c);
}

void FindArrowOrigin(Context& c, double cx, double cy, double ex, double ey, double angle,
                     double length, double& ox, double& oy, double curvature, int bigArc) {
  Enter(c, "FindArrowOrigin");
  c.io.Trace(kModule, "FindArrowOrigin", 1, trace_level::kLanguage,
             "p: %f %f  e: %f %f  alfa=%f  da=%f", cx, cy, ex, ey, angle, length);
  Point centre{cx, cy};
  Point e{ex, ey};
  double radius = PointDistance(cx, cy, ex, ey);
  // An end point on the centre has no arc to follow: the head's own check
  // reports the missing direction.
  if (!(radius > 0)) {
    ox = ex;
    oy = ey;
    return;
  }
  double phi = length / radius;
  double sn = std::sin(phi);
  double cs = std::cos(phi);
  if (curvature < 0) sn = -sn;
  if (bigArc) sn = -sn;
  Point v = e - centre;
  // The end point turned back along the arc by one head length.
  Point q = centre + Point{v.x * cs - v.y * sn, v.x * sn + v.y * cs};
  Point t = q - centre;
  if (angle < 0) t = -t;
  Point o = q + t.TurnedLeft();
  ox = o.x;
  oy = o.y;
}

void DrawArcArrowInStyle(Context& c, double x1, double y1, double x2, double y2, double curvature,
                         double size, const char* options) {
  Enter(c, "DrawArcArrowInStyle");
  c.io.Trace(kModule, "DrawArcArrowInStyle", 1, trace_level::kLanguage,
             "1: %f %f  2: %f %f  k=%f  dltd=%f  options=%s", x1, y1, x2, y2, curvature, size,
             options ? options : "");
  double savedPen = c.PenFactor;
  ArrowOptions o = ReadArrowOptions(c, options);
  if (c.PolygonOpen && o.heads > 0) c.device->ClosePoly("Arrow with head(s)");
  if (o.heads > 0 && o.thicken && !o.dotted) RaisePen(c);

  int bigArc = 0;
  double k = NormalizeCurvature(c, curvature, bigArc);
  Point p1{x1, y1};
  Point p2{x2, y2};
  double length = PointDistance(x1, y1, x2, y2);
  StartDrawingUnit(c);
  // Written as negations so that a NaN distance also counts as too short.
  if (!(length >= kMinArrowLength) ||
      (o.heads > 0 && !(length * c.factor >= kMinHeadedPaperLength))) {
    ReportDistanceTooSmall(c, x1, y1, x2, y2);
    c.device->DrawLine(x1, y1, x2, y2);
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

void DrawToPoint2(Context& c, double x1, double y1, double x2, double y2, int draw) {
  Enter(c, "DrawToPoint2");
  c.device->PointToPoly(x1, y1, ' ');
  c.device->PointToPoly(x2, y2, ' ');
  if (draw) c.device->DrawPolyPoints(0, 1, 0);
}

void DrawToPoint3(Context& c, double x1, double y1, double x2, double y2, double x3, double y3,
                  int draw) {
  Enter(c, "DrawToPoint3");
  c.device->PointToPoly(x1, y1, ' ');
  DrawToPoint2(c, x2, y2, x3, y3, draw);
}

void DrawToPoint4(Context& c, double x1, double y1, double x2, double y2, double x3, double y3,
                  double x4, double y4, int draw) {
  Enter(c, "DrawToPoint4");
  DrawToPoint2(c, x1, y1, x2, y2, 0);
  DrawToPoint2(c, x3, y3, x4, y4, draw);
}

}  // namespace vek
