#include "diagram/drawing_commands.h"

#include <cctype>

#include "device/device.h"
#include "diagram/command_messages.h"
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

/// Characters that can begin another point of a polyline.
constexpr const char* kPointStart = "#.0123456789-+";
/// Characters that can begin the optional angle of an ellipse.
constexpr const char* kAngleStart = ".0123456789-+";
/// Room for the option word of an arc arrow.
constexpr int kArcOptionsCapacity = 40;
/// The character drawn by TC when the line gives none: a solid block.
constexpr char kSolidBlock = static_cast<char>(219);
/// Polygon name of the fill command, so that messages name it.
constexpr const char* kFillPolygon = "Polygon";

// Blanks and commas between points; crosses line ends like SkipChar.
void SkipSeparators(Context& c, TextFile& file) {
  while (!EofData(file) && (NextChar(file) == ' ' || NextChar(file) == ',')) SkipChar(c, file);
}

// True when nothing of the command's line is left but the blank that ends
// it, or the reader (whose reads skip blanks across line ends) already
// stands on a later line, whose text must not be taken for this command's.
bool CommandLineUsedUp(const TextFile& file, int32_t commandLine) {
  const bool onlyLineEndLeft = NextChar(file) == ' ' && file.position + 1 >= file.line.size();
  return EndOfLine(file) || EofData(file) || file.lineNumber != commandLine || onlyLineEndLeft;
}

// TB: one caption line of the current diagram, or a page heading before
// the first diagram. The selector picks the language; blank means all.
void CaptionText(Context& c, TextFile& file) {
  const char selector = ReadChar(c, file, 1);
  if (EndOfLine(file)) return;
  CheckedString<255> text;
  ReadLine(c, file, text.data());
  StripBlanks(c.io, text.data());
  // Measured for every language, so the layout does not depend on which
  // language is printed.
  if (text.size() > c.MaxTextLineLength) c.MaxTextLineLength = static_cast<int16_t>(text.size());
  if (selector != ' ' && selector != c.Language) return;
  if (c.DiagramNumber == 0) {
    c.device->NextHeaderLine(text.c_str());
    return;
  }
  if (c.CaptionLineCount < kCaptionLineCount) c.CaptionLineCount++;
  c.CaptionLines[c.CaptionLineCount].Set(&c.io, text.c_str());
}

}  // namespace

void PolyLine(Context& c, TextFile& file) {
  c.io.Trace(kModule, "PolyLine", 1, kLevel);
  const char style = ReadChar(c, file, 1);
  double x0, y0, x1, y1;
  ReadPoint(c, file, x0, y0);
  SkipSeparators(c, file);
  if (IsOneOf(NextChar(file), kPointStart)) {
    ReadPoint(c, file, x1, y1);
  } else {
    x1 = x0;
    y1 = y0;
  }
  // Each segment is drawn as soon as its end point is read, while the
  // reader still stands on that point's line, so that a message about the
  // segment names it; only then do the blanks lead on to the next line to
  // show whether more points follow.
  DrawLineInStyle(c, x0, y0, x1, y1, style);
  SkipSeparators(c, file);
  while (IsOneOf(NextChar(file), kPointStart)) {
    // A long polyline must not lock the viewer's user out.
    if (c.device->KeyPressed()) c.device->Interaction(1);
    x0 = x1;
    y0 = y1;
    ReadPoint(c, file, x1, y1);
    DrawLineInStyle(c, x0, y0, x1, y1, style);
    SkipSeparators(c, file);
  }
  if (NextChar(file) == '*') SkipChar(c, file);
}

void RectangleCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "RectangleCommand", 1, kLevel);
  const char style = ReadChar(c, file, 1);
  double x1, y1, x2, y2;
  ReadDouble4(c, file, x1, y1, x2, y2);
  DrawLineInStyle(c, x1, y1, x1, y2, style);
  DrawLineInStyle(c, x1, y2, x2, y2, style);
  DrawLineInStyle(c, x2, y2, x2, y1, style);
  DrawLineInStyle(c, x2, y1, x1, y1, style);
}

void BezierCurveCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "BezierCurveCommand", 1, kLevel);
  const char style = ReadChar(c, file, 1);
  double x0, y0, x1, y1, x2, y2, x3, y3;
  ReadDouble4(c, file, x0, y0, x1, y1);
  ReadDouble4(c, file, x2, y2, x3, y3);
  DrawBezierCurveInStyle(c, x0, y0, x1, y1, x2, y2, x3, y3, style);
}

void EllipsCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "EllipsCommand", 1, kLevel);
  double cx, cy, rx, ry;
  ReadDouble4(c, file, cx, cy, rx, ry);
  double angle = 0;
  SkipSeparators(c, file);
  if (IsOneOf(NextChar(file), kAngleStart)) angle = ReadDouble(c, file);
  DrawEllips(c, cx, cy, rx, ry, angle);
}

void ArcArrowCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "ArcArrowCommand", 1, kLevel);
  CheckedString<kArcOptionsCapacity> options;
  if (NextChar(file) != ' ') {
    CheckedString<255> item;
    ReadItem(c, file, item.data());
    options.Set(&c.io, item.c_str());
  }
  double x1, y1, x2, y2, curvature;
  ReadDouble5(c, file, x1, y1, x2, y2, curvature);
  DrawArcArrowInStyle(c, x1, y1, x2, y2, curvature, c.DeltaD, options.c_str());
}

void FillCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "FillCommand", 1, kLevel);
  const char letter = ReadChar(c, file, 1);
  int pattern;
  switch (letter) {
    case 'S':
      c.device->InitPoly(kFillPolygon);
      return;
    case 'C':
      c.device->SetFillColor(ReadInteger(c, file));
      return;
    case 'W':
      pattern = 0;
      break;
    case 'B':
      pattern = 1;
      break;
    case 'E':
      pattern = 2;
      break;
    case 'D':
      pattern = 3;
      break;
    case 'M':
      pattern = 4;
      break;
    case 'L':
      pattern = 5;
      break;
    default:
      ReportError(c, "Fill code (%c)%s", letter, kNotPermitted);
      pattern = 4;
      break;
  }
  const int outline = ReadChar(c, file, 1) == 'D';
  c.device->DrawPolyPoints(pattern, outline, 1);
  c.device->ClosePoly(kFillPolygon);
}

void TextCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "TextCommand", 1, kLevel);
  const int32_t commandLine = file.lineNumber;
  const char style = ReadChar(c, file, 1);
  if (style == 'B') {
    CaptionText(c, file);
    return;
  }
  int bold = 0;
  if (std::toupper(static_cast<unsigned char>(NextChar(file))) == 'B') {
    SkipChar(c, file);
    bold = 1;
  }
  double x, y;
  ReadPoint(c, file, x, y);
  // The blanks before the text, on the command's line only: without a text
  // the reader stays there, and a message about the command names it.
  SkipBlanks(c, file);
  const bool noText = CommandLineUsedUp(file, commandLine);
  CheckedString<255> text;
  switch (style) {
    case 'S':
      if (noText) {
        text.Set(&c.io, "*");
      } else {
        ReadLine(c, file, text.data());
      }
      break;
    case 'C': {
      const char ch = noText ? kSolidBlock : ReadChar(c, file, 0);
      const char single[2] = {ch, '\0'};
      text.Set(&c.io, single);
      break;
    }
    default:
      ReportError(c, "Text style (%c) %s", style, kNotPermitted);
      return;
  }
  c.device->DrawString(x, y, text.c_str(), bold);
}

}  // namespace vek
