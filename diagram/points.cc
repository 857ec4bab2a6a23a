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
    if (wipeAll || listed[i] != keepListed) c.unit.points[i].defined = 0;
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
        op.p1 = ReadPoint(c, file);
        op.value = ReadDouble(c, file);
      } else {
        op.value = ReadDouble(c, file);
      }
      return true;
    case '+':
    case '-':
      op.offset = ReadPoint(c, file);
      return true;
    case 'B':
    case 'M':
      op.p1 = ReadPoint(c, file);
      op.p2 = ReadPoint(c, file);
      return true;
    case 'X':
      op.p1 = ReadPoint(c, file);
      op.p2 = ReadPoint(c, file);
      op.p3 = ReadPoint(c, file);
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
  c.run.markPointsHook = [&c] { MarkAllPoints(c); };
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
  if (!allPoints) op.base = ReadPoint(c, file);
  // A mistyped operator defines nothing: one clear message is better than a
  // point that silently takes the base point's value.
  if (!ReadOperatorArguments(c, file, op)) return;
  if (!allPoints) {
    DoPointCommand(c, op);
    return;
  }
  if (IsDivisionByZero(c, op)) return;  // once, not once per point
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const PointEntry& entry = c.unit.points[PointIndex(letter)];
    if (!entry.defined) continue;
    op.target = letter;
    op.base = entry;
    DoPointCommand(c, op);
  }
}

void DoPointCommand(Context& c, PointOperation op) {
  c.io.Trace(kCommandModule, "DoPointCommand", 1, kLevel, "%c%c%c", op.relative ? 'R' : ' ', op.op,
             op.target);
  Point p = op.base;
  if (!IsDivisionByZero(c, op)) {
    if (op.relative) p = p - op.p1;
    switch (op.op) {
      case '*':
        p = p * op.value;
        break;
      case '/':
        p = p * (1 / op.value);
        break;
      case 'T':
        p = PointTurn(p, op.value);
        break;
      case '+':
        p = p + op.offset;
        break;
      case '-':
        p = p - op.offset;
        break;
      case 'B':
        p = PointBisectrice(c, p, op.p1, op.p2);
        break;
      case 'M':
        p = PointMirrorInLine(c, p, op.p1, op.p2);
        break;
      case 'X':
        p = PointCrossLines(c, p, op.p1, op.p2, op.p3);
        break;
      case ' ':
      case 'W':
      case 'r':
        break;
      default:
        ReportError(c, "PointCommand: <%c> internal error", op.op);
        break;
    }
    if (op.relative) p = p + op.p1;
  }
  CheckMaxCoordinate(c, 'X', p.x);
  CheckMaxCoordinate(c, 'Y', p.y);
  if (!IsPointLetter(op.target)) return;  // no table entry to receive it
  PointEntry& entry = c.unit.points[PointIndex(op.target)];
  entry.x = p.x;
  entry.y = p.y;
  entry.defined = 1;
}

void MarkAllPoints(Context& c) {
  c.io.Trace(kCommandModule, "MarkAllPoints", 1, kLevel);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const PointEntry& entry = c.unit.points[PointIndex(letter)];
    if (!entry.defined) continue;
    const char text[2] = {letter, '\0'};
    c.device->DrawString(entry.x, entry.y, text, 0);
  }
}

PointTurner::PointTurner(double angle) {
  const double radians = angle * std::numbers::pi / 180;
  cs_ = std::cos(radians);
  sn_ = std::sin(radians);
}

Point PointTurn(Point p, double angle) { return PointTurner(angle)(p); }

Point PointBisectrice(Context& c, Point p, Point a, Point b) {
  c.io.Trace(kGeometryModule, "PointBisectrice", 1, kLevel);
  const double e = PointDistance(p, a);
  const double f = PointDistance(a, b);
  // Three equal points have no angle; the point then stays where it is.
  const double t = e + f > 0 ? e / (e + f) : 0;
  return p + (b - p) * t;
}

Point PointMirrorInLine(Context& c, Point p, Point a, Point b) {
  c.io.Trace(kGeometryModule, "PointMirrorInLine", 1, kLevel);
  // The foot of p on a-b: a-b crossed with the perpendicular through p.
  const Point foot = PointCrossLines(c, a, b, p, {p.x + b.y - a.y, p.y + a.x - b.x});
  return 2 * foot - p;
}

Point PointCrossLines(Context& c, Point p0, Point p1, Point p2, Point p3) {
  c.io.Trace(kGeometryModule, "PointCrossLines", 1, kLevel);
  const double dx1 = p1.x - p0.x;
  const double dy1 = p1.y - p0.y;
  const double dx2 = p3.x - p2.x;
  const double dy2 = p3.y - p2.y;
  const double a = dx2 * dy1;
  const double b = dx1 * dy2;
  const double d = a - b;
  if (std::fabs(d) > kParallelLimit) {
    return {((p2.y - p0.y) * dx1 * dx2 - p2.x * b + p0.x * a) / d,
            ((p0.x - p2.x) * dy1 * dy2 - p0.y * b + p2.y * a) / d};
  }
  ReportError(c, "PointCrossLines: Lines are parallel");
  return {(p0.x + p1.x + p2.x + p3.x) * 0.25, (p0.y + p1.y + p2.y + p3.y) * 0.25};
}

}  // namespace vek
