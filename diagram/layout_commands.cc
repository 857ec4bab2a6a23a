#include "diagram/layout_commands.h"

#include <array>
#include <cmath>
#include <cstring>

#include "device/device.h"
#include "diagram/command_messages.h"
#include "state/coordinates.h"
#include "diagram/points.h"
#include "state/state.h"
#include "language/reader.h"
#include "support/conversions.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLcmnd";
constexpr int kLevel = trace_level::kLanguage;

/// Characters that start a number (a literal or a "#" selection).
constexpr const char* kNumberStart = "0123456789-#";
/// Paper positions below this magnitude are centimetres.
constexpr double kCentimetreLimit = 30;
/// Paper units per centimetre (300 per inch).
constexpr double kPaperUnitsPerCm = 118.1;
/// Range of the dash and arrow size DeltaD.
constexpr double kMinDeltaD = 0.1;
constexpr double kMaxDeltaD = 1;
/// Range of the pen width in description units.
constexpr double kMinPenWidth = 0.01;
constexpr double kMaxPenWidth = 2.0;
/// PenFactor of the bold (B) and normal (N) pen.
constexpr double kBoldPenFactor = 2;
constexpr double kNormalPenFactor = 1;
/// Below this on every axis a projection direction counts as zero.
constexpr double kZeroDirection = 0.001;
/// Characters after "P|" that switch the frame on.
constexpr const char* kFrameOn = "+1YJTyjt";

bool StartsNumber(char ch) { return ch != '\0' && std::strchr(kNumberStart, ch) != nullptr; }

void CoordinateSystemFactor(Context& c, TextFile& file) {
  c.io.Trace(kModule, "CoordinateSystemFactor", 1, kLevel);
  // Only an asterisk right after the F scales; after a blank it is no number.
  if (NextChar(file) == '*') {
    SkipChar(c, file);
    SetFactor(c, ReadDouble(c, file) * c.unit.factor);
  } else {
    SetFactor(c, ReadDouble(c, file));
  }
}

void CoordinateSystemAngle(Context& c, TextFile& file) {
  c.io.Trace(kModule, "CoordinateSystemAngle", 1, kLevel);
  SetAngle(c, ReadDouble(c, file));
}

/// CX, CY (margin), CE, CD (delta) and CO (object).
void CoordinateSystemXY(Context& c, TextFile& file, char letter) {
  c.io.Trace(kModule, "CoordinateSystemXY", 1, kLevel, "%c", letter);
  switch (letter) {
    case 'X':
      c.unit.margin.x = ReadDouble(c, file);
      // The mirror axis depends on the horizontal margin.
      SetFactor(c, c.unit.factor);
      break;
    case 'Y':
      c.unit.margin.y = ReadDouble(c, file);
      break;
    case 'E':
      c.unit.delta = ReadPoint(c, file);
      break;
    case 'D':
      c.unit.delta = c.unit.delta + ReadPoint(c, file);
      break;
    case 'O':
      c.unit.object = ReadPoint(c, file);
      break;
  }
}

void CoordinateSystemPlus(Context& c, TextFile& file) {
  c.io.Trace(kModule, "CoordinateSystemPlus", 1, kLevel);
  c.unit.object = c.unit.object + ReadPoint(c, file);
}

void CoordinateSystemMirror(Context& c, TextFile& file) {
  c.io.Trace(kModule, "CoordinateSystemMirror", 1, kLevel);
  SkipBlanks(c, file);
  if (StartsNumber(NextChar(file))) {
    c.unit.mirror = ReadDouble(c, file);
    c.unit.MirrorOn = 1;
    SetFactor(c, c.unit.factor);
    return;
  }
  char letter = ReadChar(c, file, 0);
  if (letter == 'N') {
    c.unit.MirrorOn = 0;
  } else {
    ReportError(c, "Character %c in Coordinate system command %s", letter, kNotPermitted);
  }
}

/// The projection along (a, b, cc), whose axes are the matrix entries at
/// `order` (the identity order for a view along z).
void ProjectAlong(Context& c, double a, double b, double cc, const std::array<int, 6>& order) {
  double* m = c.unit.ProjectionMatrix;
  ProjectionRows rows;
  for (int i = 0; i < 6; ++i) rows[i] = m[order[i]];
  rows = ComputeProjection(c, a, b, cc, rows);
  for (int i = 0; i < 6; ++i) m[order[i]] = rows[i];
}

void CoordinateSystemProjection(Context& c, TextFile& file) {
  c.io.Trace(kModule, "CoordinateSystemProjection", 1, kLevel);
  char axis = ReadChar(c, file, 1);
  SkipBlanks(c, file);
  // Off while the direction is read, so that it is read as plain numbers.
  c.coordinates.ProjectionOn = 0;
  double p = 0, q = 0, r = 0;
  if (axis == 'X' || axis == 'Y' || axis == 'Z') {
    const Point pq = ReadPoint(c, file);
    p = pq.x;
    q = pq.y;
    r = ReadDouble(c, file);
    if (std::fabs(p) < kZeroDirection && std::fabs(q) < kZeroDirection &&
        std::fabs(r) < kZeroDirection) {
      ReportError(c, "Projection command (=PZ 0 0 0) %s", kNotPermitted);
      axis = 'N';
    }
  }
  NormalProjection(c);
  // X and Y relabel the axes cyclically so that one computation serves all.
  switch (axis) {
    case 'N':
      break;
    case 'Z':
      ProjectAlong(c, p, q, r, {0, 1, 2, 3, 4, 5});
      break;
    case 'X':
      ProjectAlong(c, q, r, p, {1, 2, 0, 4, 5, 3});
      break;
    case 'Y':
      ProjectAlong(c, r, p, q, {2, 0, 1, 5, 3, 4});
      break;
    default:
      ReportError(c, "Projection command (=%c) %s", axis, kNotPermitted);
      break;
  }
}

/// A paper position: small magnitudes are centimetres, larger ones paper units.
double ReadPaperValue(Context& c, TextFile& file) {
  double value = ReadDouble(c, file);
  if (std::fabs(value) < kCentimetreLimit) value *= kPaperUnitsPerCm;
  return value;
}

void SetWithFrame(Context& c, TextFile& file) {
  c.io.Trace(kModule, "SetWithFrame", 1, kLevel);
  char ch = ' ';
  if (NextChar(file) != ' ') ch = ReadChar(c, file, 0);
  c.paper.WithFrame = (ch != '\0' && std::strchr(kFrameOn, ch) != nullptr) ? 1 : 0;
}

/// NaN counts as too small, so that DeltaD always ends up in range.
void CheckDeltaD(Context& c) {
  if (!(c.pen.DeltaD >= kMinDeltaD)) {
    ReportError(c, "DeltaD < 0.1 %s", kNotPermitted);
    c.pen.DeltaD = kMinDeltaD;
  } else if (c.pen.DeltaD > kMaxDeltaD) {
    ReportError(c, "DeltaD > 1 %s", kNotPermitted);
    c.pen.DeltaD = kMaxDeltaD;
  }
}

}  // namespace

void CoordinateSystemCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "CoordinateSystemCommand", 1, kLevel);
  char letter = ReadChar(c, file, 1);
  switch (letter) {
    case 'F':
      CoordinateSystemFactor(c, file);
      break;
    case 'A':
      CoordinateSystemAngle(c, file);
      break;
    case 'X':
    case 'Y':
    case 'E':
    case 'D':
    case 'O':
      CoordinateSystemXY(c, file, letter);
      break;
    case '+':
      CoordinateSystemPlus(c, file);
      break;
    case 'M':
      CoordinateSystemMirror(c, file);
      break;
    case 'P':
      CoordinateSystemProjection(c, file);
      break;
    default:
      ReportError(c, "Coordinate system command (%c) %s", letter, kNotPermitted);
      break;
  }
}

void UnitCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "UnitCommand", 1, kLevel);
  char letter = ReadChar(c, file, 1);
  // Unit 0 belongs to the state dump and cannot be reached from here.
  if (letter == 'S') {
    int n = ReadInteger(c, file);
    if (n >= 1 && n < kUnitCount) {
      UnitStatusSave(c, n, 1);
    } else {
      ReportError(c, "Unit number (%d)%s", n, kNotPermitted);
    }
  } else if (letter == 'R') {
    int n = ReadInteger(c, file);
    if (n >= 1 && n < kUnitCount && c.coordinates.units[n].defined) {
      UnitStatusRestore(c, n);
    } else {
      ReportError(c, "Unit %d is never saved", n);
    }
  } else {
    ReportError(c, "UnitCommand (%c)%s", letter, kNotPermitted);
  }
}

void PaperLayoutCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "PaperLayoutCommand", 1, kLevel);
  char letter = ReadChar(c, file, 1);
  // The frame form looks at the character right after the bar itself.
  if (letter != '|') SkipBlanks(c, file);
  double x, y;
  switch (letter) {
    case 'A':
      x = ReadPaperValue(c, file);
      y = ReadPaperValue(c, file);
      c.paper.PaperX = Cut16(Round(x));
      c.paper.PaperY = Cut16(Round(y));
      c.paper.AutoRowPlacement = 0;
      break;
    case 'R':
      x = ReadPaperValue(c, file);
      y = ReadPaperValue(c, file);
      c.paper.PaperX = Cut16(Round(c.paper.PaperX + x));
      c.paper.PaperY = Cut16(Round(c.paper.PaperY + y));
      break;
    case 'X':
    case 'Y':
      ReadPaperValue(c, file);
      break;
    case 'B':
      CheckBorderPoint(c, ReadPoint(c, file));
      break;
    case 'D':
      c.pen.DeltaD = ReadDouble(c, file);
      break;
    case 'F':
      c.paper.PaperFactor = ReadDouble(c, file);
      break;
    case 'H':
      c.paper.RowHeight = ReadDouble(c, file);
      break;
    case 'M':
      MarkAllPoints(c);
      break;
    case '.':
    case '-':
      PenWidthCommand(c, file, letter);
      break;
    case '|':
      SetWithFrame(c, file);
      break;
    default:
      if (IsDigit(letter)) {
        c.paper.PaperFactor = letter - '0';
      } else {
        ReportError(c, "Paper layout command (=%c) %s", letter, kNotPermitted);
      }
      break;
  }
  CheckDeltaD(c);
}

void PenWidthCommand(Context& c, TextFile& file, char form) {
  c.io.Trace(kModule, "PenWidthCommand", 1, kLevel, "%c", form);
  // P- works from the default pen, so P-*v scales the default.
  if (form == '-') c.pen.PenWidth = c.pen.DefaultPenWidth;
  if (StartsNumber(NextChar(file))) {
    c.pen.PenWidth = ReadDouble(c, file);
  } else {
    char letter = ReadChar(c, file, 0);
    if (letter == '*') {
      c.pen.PenWidth = ReadDouble(c, file) * c.pen.PenWidth;
    } else if (letter == 'B') {
      c.pen.PenFactor = kBoldPenFactor;
    } else if (letter == 'N') {
      c.pen.PenFactor = kNormalPenFactor;
    } else {
      ReportError(c, "Penwidth command (=%c) %s", letter, kNotPermitted);
    }
  }
  // Out of range is clamped silently; NaN counts as too thin.
  if (!(c.pen.PenWidth >= kMinPenWidth)) {
    c.pen.PenWidth = kMinPenWidth;
  } else if (c.pen.PenWidth > kMaxPenWidth) {
    c.pen.PenWidth = kMaxPenWidth;
  }
  if (form == '-') c.pen.DefaultPenWidth = c.pen.PenWidth;
  if (c.device != nullptr) c.device->SetPenWidth();
}

}  // namespace vek
