#include "diagram/symbol_commands.h"


#include "device/device.h"
#include "diagram/command_messages.h"
#include "state/coordinates.h"
#include "diagram/fold_symbols.h"
#include "diagram/line_styles.h"
#include "state/state.h"
#include "language/reader.h"
#include "support/conversions.h"
#include "support/string_editing.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLcmnd";
constexpr int kLevel = trace_level::kLanguage;
constexpr const char* kSymbolPolygon = "Symbol";

/// The coordinate system a frame symbol is drawn in.
constexpr double kFrameFactor = 1.5;
constexpr double kFrameAngle = 0;
constexpr double kFrameDeltaD = 0.35;
/// Distance between two frame symbols of the side column.
constexpr double kSymbolColumnStep = 2.0;
/// Closest two points of a sink arrow may lie.
constexpr double kMinSinkDistance = 0.001;

/// Characters that begin the position of a frame symbol. A point selection
/// (".A") or a "+" is deliberately not among them: such a symbol goes into
/// the side column.
constexpr const char* kPositionStart = "0123456789-#";
constexpr const char* kTickDigits = "123456789";
constexpr const char* kLabelLetters = "ABCDEFGHI";

void SymbolSimple(Context& c, TextFile& file, char letter) {
  c.io.Trace(kModule, "SymbolSimple", 1, kLevel, "%c", letter);
  const auto [from, to] = ReadPoints<2>(c, file);
  if (letter == 'E') {
    DrawAnEye(c, from, to);
  } else if (letter == 'O') {
    DrawRollOverFold(c, from, to);
  }
}

void SymbolRepeatArrow(Context& c, TextFile& file) {
  c.io.Trace(kModule, "SymbolRepeatArrow", 1, kLevel);
  CheckedString<255> label;
  const int32_t commandLine = file.lineNumber;
  const char symbol = ReadChar(c, file, 1);
  const auto [from, to] = ReadPoints<2>(c, file);
  const int16_t savedMirrorOn = c.unit.MirrorOn;
  if (!IsOneOf(symbol, kTickDigits)) {
    if (IsOneOf(symbol, kLabelLetters)) {
      // The reader may already stand on the next line, which is no label.
      if (!EofData(file) && file.lineNumber == commandLine) ReadLine(c, file, label.data());
      while (label[0] == ' ') DelChars(c.io, label.data(), 0, 1);
      // A mirrored label would read backwards.
      c.unit.MirrorOn = 0;
    } else if (symbol != ' ') {
      ReportError(c, "SymbolRepeatArrow symbol: %c %s", symbol, kNotPermitted);
    }
  }
  DrawRepeatArrow(c, from, to, symbol, label.c_str());
  c.unit.MirrorOn = savedMirrorOn;
}

void SymbolZigZagFold(Context& c, TextFile& file) {
  c.io.Trace(kModule, "SymbolZigZagFold", 1, kLevel);
  const char symbol = ReadChar(c, file, 1);
  const auto [from, to] = ReadPoints<2>(c, file);
  if (symbol != '/' && symbol != ' ') {
    ReportError(c, "ZigZag fold: %c %s", symbol, kNotPermitted);
  }
  DrawZigZagFold(c, from, to, symbol);
}

void SymbolSinkArrow(Context& c, TextFile& file) {
  c.io.Trace(kModule, "SymbolSinkArrow", 1, kLevel);
  const auto [from, to] = ReadPoints<2>(c, file);
  const double d = PointDistance(from, to);
  if (!(d >= kMinSinkDistance)) {
    ReportDistanceTooSmall(c, from, to);
    return;
  }
  // Only the head is drawn: its base lies DeltaD before P2 towards P1.
  const double t = c.pen.DeltaD / d;
  DrawArrowHead(c, to + (from - to) * t, to, 0, c.pen.DeltaD, 'V');
}

// The origin of a frame symbol: a given position of the current coordinate
// system (converted as ConvertXY does, without the page scaling) or the
// next place of the side column. Returns the source position where the
// symbol's arguments end, for what drawing it reports.
SourcePosition PlaceFrameSymbol(Context& c, TextFile& file) {
  SkipBlanks(c, file);
  // The position may stand on the next line; when none does there, the
  // arguments ended on this one.
  const SourcePosition commandLineEnd = c.reader.source;
  while (NextChar(file) == ' ' && !EofData(file)) SkipChar(c, file);
  if (!IsOneOf(NextChar(file), kPositionStart)) {
    c.unit.margin = {kSymbolColumnX, c.diagrams.SymbolColumnY};
    return commandLineEnd;
  }
  CoordinateSystem& u = c.unit;
  const Point o = ReadPoint(c, file) + u.object;
  const double marginX = (o.x * u.CosAngle - o.y * u.SinAngle + u.delta.x) * u.factor + u.margin.x;
  const double marginY = (o.x * u.SinAngle + o.y * u.CosAngle + u.delta.y) * u.factor + u.margin.y;
  u.margin = {marginX, marginY};
  return c.reader.source;
}

// Frame symbols are drawn in a coordinate system of their own, which is
// taken down again afterwards whatever the symbol did to it.
void FrameSymbol(Context& c, TextFile& file, char letter) {
  const double savedDeltaD = c.pen.DeltaD;
  c.pen.DeltaD = kFrameDeltaD;
  double number = 0;
  if (letter == 'U' || letter == 'A') number = ReadDouble(c, file);
  const double savedFactor = c.unit.factor;
  const double savedAngle = c.unit.angle;
  const Point savedMargin = c.unit.margin;
  const int16_t savedMirrorOn = c.unit.MirrorOn;
  c.unit.MirrorOn = 0;
  const SourcePosition argumentsEnd = PlaceFrameSymbol(c, file);
  SetFactor(c, kFrameFactor);
  SetAngle(c, kFrameAngle);
  ReportingAt at(c, argumentsEnd);
  switch (letter) {
    case 'A':
      DrawRotate(c, number);
      break;
    case 'F':
      DrawFoldInsideOut(c);
      break;
    case 'L':
      DrawEnlarge(c);
      break;
    case 'T':
      DrawTurnOver(c);
      break;
    case 'U':
      DrawUnfold(c, number);
      break;
    default:
      ReportError(c, "%c is unknown symbol command", letter);
      break;
  }
  c.unit.margin = savedMargin;
  SetFactor(c, savedFactor);
  SetAngle(c, savedAngle);
  c.unit.MirrorOn = savedMirrorOn;
  c.diagrams.SymbolColumnY += kSymbolColumnStep;
  c.pen.DeltaD = savedDeltaD;
}

}  // namespace

void SymbolCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "SymbolCommand", 1, kLevel);
  const char letter = ReadChar(c, file, 1);
  c.device->InitPoly(kSymbolPolygon);
  switch (letter) {
    case 'E':
    case 'O':
      SymbolSimple(c, file, letter);
      break;
    case 'R':
      SymbolRepeatArrow(c, file);
      break;
    case 'Z':
      SymbolZigZagFold(c, file);
      break;
    case 'S':
      SymbolSinkArrow(c, file);
      break;
    default:
      FrameSymbol(c, file, letter);
      break;
  }
  if (c.polygon.PolygonOpen) c.device->ClosePoly(kSymbolPolygon);
}

}  // namespace vek
