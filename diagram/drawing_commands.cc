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
  // A caption line holds as many characters as a line, in UTF-8.
  CheckedString<kSourceLineCapacity> text;
  const int32_t line = file.lineNumber;
  ReadLine(c, file, text.data(), text.kCapacity);
  StripBlanks(c.io, text.data());
  // Measured for every language, so the layout does not depend on which
  // language is printed.
  if (text.size() > c.statistics.MaxTextLineLength) {
    c.statistics.MaxTextLineLength = static_cast<int16_t>(text.size());
  }
  if (selector != ' ' && selector != c.options.Language) return;
  if (c.diagrams.DiagramNumber == 0) {
    c.device->NextHeaderLine(text.c_str());
    return;
  }
  if (c.captions.CaptionLineCount < kCaptionLineCount) c.captions.CaptionLineCount++;
  c.captions.CaptionLines[c.captions.CaptionLineCount].Set(&c.io, text.c_str());
  c.captions.CaptionLineNumbers[c.captions.CaptionLineCount] = line;
}

}  // namespace

void PolyLine(Context& c, TextFile& file) {
  c.io.Trace(kModule, "PolyLine", 1, kLevel);
  const char style = ReadChar(c, file, 1);
  Point from = ReadPoint(c, file);
  SkipSeparators(c, file);
  Point to = IsOneOf(NextChar(file), kPointStart) ? ReadPoint(c, file) : from;
  // Each segment is drawn as soon as its end point is read, while the
  // reader still stands on that point's line, so that a message about the
  // segment names it; only then do the blanks lead on to the next line to
  // show whether more points follow.
  DrawLineInStyle(c, from, to, style);
  SkipSeparators(c, file);
  while (IsOneOf(NextChar(file), kPointStart)) {
    // A long polyline must not lock the viewer's user out.
    if (c.device->KeyPressed()) c.device->Interaction(1);
    from = to;
    to = ReadPoint(c, file);
    DrawLineInStyle(c, from, to, style);
    SkipSeparators(c, file);
  }
  if (NextChar(file) == '*') SkipChar(c, file);
}

void RectangleCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "RectangleCommand", 1, kLevel);
  const char style = ReadChar(c, file, 1);
  const auto [p1, p2] = ReadPoints<2>(c, file);
  DrawLineInStyle(c, p1, {p1.x, p2.y}, style);
  DrawLineInStyle(c, {p1.x, p2.y}, p2, style);
  DrawLineInStyle(c, p2, {p2.x, p1.y}, style);
  DrawLineInStyle(c, {p2.x, p1.y}, p1, style);
}

void BezierCurveCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "BezierCurveCommand", 1, kLevel);
  const char style = ReadChar(c, file, 1);
  const auto [p0, p1, p2, p3] = ReadPoints<4>(c, file);
  DrawBezierCurveInStyle(c, p0, p1, p2, p3, style);
}

void EllipsCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "EllipsCommand", 1, kLevel);
  const auto [centre, radii] = ReadPoints<2>(c, file);
  double angle = 0;
  SkipSeparators(c, file);
  if (IsOneOf(NextChar(file), kAngleStart)) angle = ReadDouble(c, file);
  DrawEllips(c, centre, radii, angle);
}

void ArcArrowCommand(Context& c, TextFile& file) {
  c.io.Trace(kModule, "ArcArrowCommand", 1, kLevel);
  CheckedString<kArcOptionsCapacity> options;
  if (NextChar(file) != ' ') {
    CheckedString<255> item;
    ReadItem(c, file, item.data());
    options.Set(&c.io, item.c_str());
  }
  const auto [from, to] = ReadPoints<2>(c, file);
  const double curvature = ReadDouble(c, file);
  DrawArcArrowInStyle(c, from, to, curvature, c.pen.DeltaD, options.c_str());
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
  const Point at = ReadPoint(c, file);
  // The blanks before the text, on the command's line only: without a text
  // the reader stays there, and a message about the command names it.
  SkipBlanks(c, file);
  const bool noText = CommandLineUsedUp(file, commandLine);
  CheckedString<kSourceLineCapacity> text;
  switch (style) {
    case 'S':
      if (noText) {
        text.Set(&c.io, "*");
      } else {
        ReadLine(c, file, text.data(), text.kCapacity);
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
  c.device->DrawString(at.x, at.y, text.c_str(), bold);
}

}  // namespace vek
