#include "diagram/points.h"

#include <cmath>
#include <numbers>

#include "device/device.h"
#include "diagram/command_messages.h"
#include "diagram/line_styles.h"
#include "state/coordinates.h"
#include "state/state.h"
#include "language/reader.h"
#include "support/conversions.h"

namespace vek {

namespace {

constexpr const char* kCommandModule = "VekLcmnd";
constexpr const char* kCommandModuleDate = "19990701";
constexpr const char* kGeometryModule = "VekLdraw";
constexpr int kLevel = trace_level::kLanguage;
/// Lines whose direction determinant is this small count as parallel.
constexpr double kParallelLimit = 0.0001;

/// Operators that work on every defined point at once (target '*').
constexpr const char* kAllPointOperators = "*/T+-";
/// Operators that have an R form (around a centre point).
constexpr const char* kRelativeOperators = "*/T";

// A factor of 0 would send the point to infinity; the point stays where it is.
bool IsDivisionByZero(Context& c, const PointOperation& op) {
  if (op.op != '/' || op.value != 0) return false;
  ReportError(c, "PointCommand: division by zero");
  return true;
}

// After DW: '*' wipes all; '-' wipes all but a list; anything else (normally
// the blank) wipes the list. The list runs to the end of the command's
// line, so "DW- A B" and "DW-AB" keep the same two points.
void WipePoints(Context& c, TextFile& file) {
  const char form = ReadChar(c, file, 1);
  bool wipeAll = form == '*';
  const bool keepListed = form == '-';
  bool listed[kPointCount] = {};
  const int32_t line = file.lineNumber;
  while (form != '*' && !EofData(file) && file.lineNumber == line) {
    if (NextChar(file) == ' ') {
      SkipChar(c, file);
      continue;
    }
    char ch = ReadChar(c, file, 0);
    if (IsPointLetter(ch)) {
      listed[PointIndex(ch)] = true;
    } else if (ch == '*') {
      wipeAll = true;
    } else {
      ReportError(c, "Point selector for Wipe (=%c) should be a letter or an asterisk (*)", ch);
    }
  }
  for (int i = 0; i < kPointCount; ++i) {
    if (wipeAll || listed[i] != keepListed) c.points[i].defined = 0;
  }
}

// Reads what the operator needs after the base point; false (after the
// message) for an operator the command does not know.
bool ReadOperatorArguments(Context& c, TextFile& file, PointOperation& op) {
  switch (op.op) {
    case ' ':
    case 'r':
      return true;
    case '*':
    case '/':
    case 'T':
      if (op.relative) {
        ReadDouble3(c, file, op.p1x, op.p1y, op.value);
      } else {
        op.value = ReadDouble(c, file);
      }
      return true;
    case '+':
    case '-':
      ReadPoint(c, file, op.dx, op.dy);
      return true;
    case 'B':
    case 'M':
      ReadDouble4(c, file, op.p1x, op.p1y, op.p2x, op.p2y);
      return true;
    case 'X':
      ReadDouble6(c, file, op.p1x, op.p1y, op.p2x, op.p2y, op.p3x, op.p3y);
      return true;
    default:
      ReportError(c, "PointCommand: %c is unknown operator", op.op);
      return false;
  }
}

}  // namespace

void InitializeVekLCmnd(Context& c, int argc, const char* const* argv) {
  InitializeVekLDraw(c, argc, argv);
  InitializeVekLFile(c);
  CheckVekUpdate(c, kCommandModuleDate);
  c.io.Trace(kCommandModule, "InitializeVekLCmnd", 1, kLevel, "Compiled at %s %s", __DATE__,
             __TIME__);
  // The viewer's Mark key draws the letters of the construction points.
  c.markPointsHook = [&c] { MarkAllPoints(c); };
}

void PointCommand(Context& c, TextFile& file) {
  c.io.Trace(kCommandModule, "PointCommand", 1, kLevel);
  PointOperation op;
  op.op = ReadChar(c, file, 1);
  if (op.op == 'W') {
    WipePoints(c, file);
    return;
  }
  if (op.op == 'R') {
    op.relative = 1;
    op.op = ReadChar(c, file, 1);
    if (!IsOneOf(op.op, kRelativeOperators)) {
      ReportError(c, "PointCommand: R%c %s", op.op, kNotPermitted);
      op.op = 'r';
    }
  }
  SkipBlanks(c, file);
  op.target = ReadChar(c, file, 0);
  const bool allPoints = op.target == '*' && IsOneOf(op.op, kAllPointOperators);
  if (!IsPointLetter(op.target) && !allPoints) {
    ReportError(c, "Point selector (=%c) should be a letter", op.target);
    return;
  }
  if (!allPoints) ReadPoint(c, file, op.x, op.y);
  // A mistyped operator defines nothing: one clear message is better than a
  // point that silently takes the base point's value.
  if (!ReadOperatorArguments(c, file, op)) return;
  if (!allPoints) {
    DoPointCommand(c, op);
    return;
  }
  if (IsDivisionByZero(c, op)) return;  // once, not once per point
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const PointEntry& entry = c.points[PointIndex(letter)];
    if (!entry.defined) continue;
    op.target = letter;
    op.x = entry.x;
    op.y = entry.y;
    DoPointCommand(c, op);
  }
}

void DoPointCommand(Context& c, PointOperation op) {
  c.io.Trace(kCommandModule, "DoPointCommand", 1, kLevel, "%c%c%c", op.relative ? 'R' : ' ', op.op,
             op.target);
  double x = op.x;
  double y = op.y;
  if (!IsDivisionByZero(c, op)) {
    if (op.relative) PointPlus(x, y, -op.p1x, -op.p1y);
    switch (op.op) {
      case '*':
        PointTimes(x, y, op.value);
        break;
      case '/':
        PointTimes(x, y, 1 / op.value);
        break;
      case 'T':
        PointTurn(x, y, op.value);
        break;
      case '+':
        PointPlus(x, y, op.dx, op.dy);
        break;
      case '-':
        PointPlus(x, y, -op.dx, -op.dy);
        break;
      case 'B':
        PointBisectrice(c, x, y, op.p1x, op.p1y, op.p2x, op.p2y);
        break;
      case 'M':
        PointMirrorInLine(c, x, y, op.p1x, op.p1y, op.p2x, op.p2y);
        break;
      case 'X':
        PointCrossLines(c, x, y, op.p1x, op.p1y, op.p2x, op.p2y, op.p3x, op.p3y);
        break;
      case ' ':
      case 'W':
      case 'r':
        break;
      default:
        ReportError(c, "PointCommand: <%c> internal error", op.op);
        break;
    }
    if (op.relative) PointPlus(x, y, op.p1x, op.p1y);
  }
  CheckMaxCoordinate(c, 'X', x);
  CheckMaxCoordinate(c, 'Y', y);
  if (!IsPointLetter(op.target)) return;  // no table entry to receive it
  PointEntry& entry = c.points[PointIndex(op.target)];
  entry.x = x;
  entry.y = y;
  entry.defined = 1;
}

void MarkAllPoints(Context& c) {
  c.io.Trace(kCommandModule, "MarkAllPoints", 1, kLevel);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const PointEntry& entry = c.points[PointIndex(letter)];
    if (!entry.defined) continue;
    const char text[2] = {letter, '\0'};
    c.device->DrawString(entry.x, entry.y, text, 0);
  }
}

void PointPlus(double& x, double& y, double a, double b) {
  x += a;
  y += b;
}

void PointTimes(double& x, double& y, double f) {
  x *= f;
  y *= f;
}

void PointTurn(double& x, double& y, double angle) {
  const double radians = angle * std::numbers::pi / 180;
  const double cs = std::cos(radians);
  const double sn = std::sin(radians);
  const double turnedX = x * cs - y * sn;
  y = x * sn + y * cs;
  x = turnedX;
}

void PointBisectrice(Context& c, double& x, double& y, double ax, double ay, double bx, double by) {
  c.io.Trace(kGeometryModule, "PointBisectrice", 1, kLevel);
  const double e = PointDistance(x, y, ax, ay);
  const double f = PointDistance(ax, ay, bx, by);
  // Three equal points have no angle; the point then stays where it is.
  const double t = e + f > 0 ? e / (e + f) : 0;
  x += (bx - x) * t;
  y += (by - y) * t;
}

void PointMirrorInLine(Context& c, double& x, double& y, double ax, double ay, double bx,
                       double by) {
  c.io.Trace(kGeometryModule, "PointMirrorInLine", 1, kLevel);
  double footX = ax;
  double footY = ay;
  PointCrossLines(c, footX, footY, bx, by, x, y, x + by - ay, y + ax - bx);
  x = 2 * footX - x;
  y = 2 * footY - y;
}

void PointCrossLines(Context& c, double& x, double& y, double x1, double y1, double x2, double y2,
                     double x3, double y3) {
  c.io.Trace(kGeometryModule, "PointCrossLines", 1, kLevel);
  const double x0 = x;
  const double y0 = y;
  const double dx1 = x1 - x0;
  const double dy1 = y1 - y0;
  const double dx2 = x3 - x2;
  const double dy2 = y3 - y2;
  const double a = dx2 * dy1;
  const double b = dx1 * dy2;
  const double d = a - b;
  if (std::fabs(d) > kParallelLimit) {
    x = ((y2 - y0) * dx1 * dx2 - x2 * b + x0 * a) / d;
    y = ((x0 - x2) * dy1 * dy2 - y0 * b + y2 * a) / d;
    return;
  }
  ReportError(c, "PointCrossLines: Lines are parallel");
  x = (x0 + x1 + x2 + x3) * 0.25;
  y = (y0 + y1 + y2 + y3) * 0.25;
}

}  // namespace vek
