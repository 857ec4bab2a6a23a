#include "page/page_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "device/error_lines.h"
#include "device/status_dump.h"
#include "diagram/line_styles.h"
#include "state/coordinates.h"
#include "state/point.h"
#include "state/state.h"
#include "support/conversions.h"
#include "support/string_editing.h"
#include "support/text_encoding.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLxpst";
constexpr int kLevel = trace_level::kDevice;

/// Largest magnitude written into the document. Page coordinates stay far
/// below it; a description with absurd numbers still gives a document that
/// a printer can read.
constexpr double kMaxWrittenMagnitude = 1e6;

/// The fill colours 0..7, in steps of 1/63.
struct ColorSteps {
  int red, green, blue;
};
constexpr ColorSteps kColors[] = {
    {63, 63, 63},  // 0 white
    {42, 21, 0},   // 1 brown
    {0, 0, 63},    // 2 blue
    {63, 0, 63},   // 3 magenta
    {63, 0, 0},    // 4 red
    {63, 21, 0},   // 5 orange
    {63, 63, 0},   // 6 yellow
    {0, 63, 0},    // 7 green
};
constexpr int kColorSteps = 63;
/// The colour of a code outside the table.
constexpr int kDefaultColor = 2;

/// Grey level of the fill patterns 0..5: white, black, then lighter shades.
constexpr double kGreyLevels[] = {1, 0, 0.25, 0.5, 0.75, 0.875};

/// x of the author lines: the right part of the heading.
constexpr double kAuthorColumn = 1200.2692307692307;
/// Baseline of the model name and of the date on page 1.
constexpr double kTitleBaseline = 40;
constexpr double kTitleFontSize = 14;
/// A diagram's number stands this far left of it, its captions this far
/// right.
constexpr int kNumberOffset = 25;
constexpr int kCaptionOffset = 75;
/// Page units per unit of MeasureTextLength, as the caption checks of the
/// command loop measure a caption line on paper.
constexpr double kLabelWidthScale = 39;

int16_t MirroredTenths(int axis, int value) {
  return static_cast<int16_t>(std::clamp(axis - value, INT16_MIN + 0, INT16_MAX + 0));
}

Point PolygonPagePoint(const PolyPoint& p) { return {p.x / 10.0, p.y / 10.0}; }

}  // namespace

std::string CleanText(ProgIo& io, const char* text, bool stripBoth) {
  CheckedString<kSourceLineCapacity> copy;
  copy.Set(&io, text);
  if (stripBoth) {
    StripBlanks(io, copy.data());
  } else {
    StripTrailing(io, copy.data());
  }
  std::string shown;
  const std::string_view view(copy.c_str());
  shown.reserve(view.size());
  for (size_t at = 0; at < view.size();) {
    // Most texts are plain ASCII: a byte below 128 is its own character.
    const auto byte = static_cast<unsigned char>(view[at]);
    if (byte < 128) {
      if (byte >= 32 && byte != 127) shown += static_cast<char>(byte);
      ++at;
      continue;
    }
    const char32_t code = NextCodePoint(view, at);
    if (code < 32 || code == 127) continue;
    shown += Utf8Of(code);
  }
  return shown;
}

PlacedText CleanPageText(ProgIo& io, Point at, const char* text, int sourceLine) {
  CheckedString<kSourceLineCapacity> copy;
  copy.Set(&io, text);
  const bool mono = copy[0] == '\\';
  if (mono) DelChars(io, copy.data(), 0, 1);
  return PlacedText{at, CleanText(io, copy.c_str(), false), mono, sourceLine};
}

double WrittenNumber(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, -kMaxWrittenMagnitude, kMaxWrittenMagnitude);
}

DiagramPlacement PlaceDiagram(const Context& c, int width, int height) {
  DiagramPlacement at;
  at.x = c.paper.PaperX;
  at.y = c.paper.PaperY;
  at.frame = c.paper.WithFrame != 0;
  at.frameWidth = width;
  at.frameHeight = height;
  double xmin = WrittenNumber(c.diagrams.DrawnExtent.xmin);
  double ymax = WrittenNumber(c.diagrams.DrawnExtent.ymax);
  const double xmax = WrittenNumber(c.diagrams.DrawnExtent.xmax);
  // So that the negated value is written as 0, not -0.
  if (xmin > -0.5 && xmin < 0.5) xmin = -0.1;
  if (ymax > -0.5 && ymax < 0.5) ymax = -0.1;
  at.factor = WrittenNumber(c.paper.PaperFactor);
  at.originX = -xmin;
  at.originY = -ymax;
  at.clipX = 2 * xmax + 200;
  at.clipY = 2 * ymax + 200;
  at.fontSize = kPageFontSize / c.paper.PaperFactor;
  return at;
}

void PageDevice::InitializeVekLXxxx(int argc, const char* const* argv) {
  Device::InitializeVekLXxxx(argc, argv);
  // Nobody sits at the keyboard of a conversion.
  c_.run.NoKeyPolling = 1;
  lineWidth_ = 25.0;
  canvasLineWidth_ = -1.0;
  InitializeCanvas();
  c_.io.Trace(kModule, "InitializeVekLXxxx", 1, kLevel, "Compiled at %s %s", __DATE__, __TIME__);
  c_.unit.fillcolor = 2;
}

void PageDevice::OpenDocument(const char* name) {
  DocumentInfo info;
  info.descriptionName = name;
  info.paperSize = c_.paper.PaperSize == 1 ? 1 : 0;
  info.inColor = std::isfinite(c_.options.ColorSaturation) ? c_.options.ColorSaturation : 0;
  info.title = c_.header.ModelName.c_str();
  info.author = c_.header.AuthorNames.c_str();
  info.date = c_.header.ModelDate.c_str();
  CheckedString<255> created;
  DateTime(c_.io, created.data());
  info.creationDate = created.c_str();
  canvas_->OpenDocument(info);
  WriteFirstPage();
}

void PageDevice::WriteFirstPage() {
  canvas_->StartPage(1);
  canvas_->SetPageFont(kTitleFontSize, true);
  canvas_->PageText(CleanPageText(c_.io, {0, kTitleBaseline}, c_.header.ModelName.c_str()));
  canvas_->SetPageFont(kPageFontSize, false);
  CheckedString<kSourceLineCapacity> authors;
  authors.Set(&c_.io, c_.header.AuthorNames.c_str());
  CheckedString<kSourceLineCapacity> author;
  c_.paper.PaperY = -10;
  do {
    c_.paper.PaperY = static_cast<int16_t>(c_.paper.PaperY + kHeadingPitch);
    SplitString(c_.io, author.data(), author.kCapacity, authors.data(), authors.kCapacity, "/");
    canvas_->PageText(CleanPageText(c_.io, {kAuthorColumn, static_cast<double>(c_.paper.PaperY)},
                                    author.c_str()));
  } while (!authors.empty());
  canvas_->SetPageFont(kPageFontSize, false);
  canvas_->ModelDate(kPaperWidth, kTitleBaseline, c_.header.ModelDate.c_str());
}

void PageDevice::CloseDocument() { canvas_->CloseDocument(); }

void PageDevice::DiscardDocument() { canvas_->DiscardDocument(); }

void PageDevice::StartDiagramGraphics() {
  Trace("StartDiagramGraphics");
  canvas_->StartDiagram();
  // The diagram's pen is set only after this, and whatever its width, the
  // first stroke of the diagram must give it: the page starts at the
  // prolog's width. No pen has a negative width.
  canvasLineWidth_ = -1.0;
}

void PageDevice::SetPenWidth() {
  Trace("SetPenWidth");
  lineWidth_ = c_.pen.PenWidth * 25 * c_.pen.PenFactor;
}

void PageDevice::CheckPenWidth() {
  if (lineWidth_ == canvasLineWidth_) return;
  canvas_->SetLineWidth(lineWidth_);
  canvasLineWidth_ = lineWidth_;
}

// The state's fillcolor stays as it is: the document keeps the colour last
// written, also when a unit with another colour is restored.
void PageDevice::SetFillColor(int code) {
  Trace("SetFillColor");
  code = CheckedFillCode(code);
  const bool known = code >= 0 && code < static_cast<int>(std::size(kColors));
  const ColorSteps& steps = kColors[known ? code : kDefaultColor];
  canvas_->SetFillColor(Rgb{static_cast<double>(steps.red) / kColorSteps,
                            static_cast<double>(steps.green) / kColorSteps,
                            static_cast<double>(steps.blue) / kColorSteps});
}

// Points 1..count of the buffer: a control point with the two points that
// complete its curve makes a curve; one without them (a polygon cut at its
// capacity) is joined by a straight line.
void PageDevice::DrawPolygonPath(double grey, bool outline, bool fill) {
  const auto& points = c_.polygon.PolygonBuffer;
  const int n = c_.polygon.PolygonCount;
  CheckPenWidth();
  // One path for every polygon of the run: its elements keep their room.
  PagePath& path = path_;
  path.fill = fill;
  path.outline = outline;
  path.grey = grey;
  path.elements.clear();
  path.elements.push_back({PathElement::Type::kMove, {PolygonPagePoint(points[1])}});
  for (int i = 2; i <= n;) {
    if (points[i].kind == 'B' && i + 2 <= n) {
      path.elements.push_back({PathElement::Type::kCurve,
                               {PolygonPagePoint(points[i]), PolygonPagePoint(points[i + 1]),
                                PolygonPagePoint(points[i + 2])}});
      i += 3;
    } else {
      path.elements.push_back({PathElement::Type::kLine, {PolygonPagePoint(points[i])}});
      i += 1;
    }
  }
  canvas_->Path(path, fill ? LineKind::kPolygon : LineKind::kLine);
}

int PageDevice::DrawPolyPoints(int pattern, int outline, int fill) {
  Trace("DrawPolyPoints");
  const int count = c_.polygon.PolygonCount;
  if (count < 3) fill = 0;
  pattern = std::clamp(pattern, 0, 5);
  auto draw = [&] {
    if (fill) {
      DrawPolygonPath(kGreyLevels[pattern], outline != 0, true);
    } else {
      DrawPolygonPath(kGreyLevels[1], true, false);
    }
  };
  if (!fill && c_.polygon.PolygonCount < 2) {
    if (c_.io.Tracing(kLevel)) Trace("DrawPolyLine");
    vek::ReportError(c_, "PolyLine with length %d", c_.polygon.PolygonCount);
  } else if (!fill && c_.io.Tracing(kLevel)) {
    Trace("DrawPolyLine");
  }
  draw();
  if (c_.unit.MirrorOn) {
    for (int i = 1; i <= count; ++i) {
      c_.polygon.PolygonBuffer[i].x =
          MirroredTenths(c_.unit.MirrorPageX20, c_.polygon.PolygonBuffer[i].x);
    }
    draw();
  }
  return EndPolygon(count);
}

Point PageDevice::MirroredPage(Point page) const {
  return {c_.coordinates.MirrorPageX2 - page.x, page.y};
}

void PageDevice::DrawPageLine(Point from, Point to, LineKind kind, const DashPattern& dashes) {
  CheckPenWidth();
  canvas_->Line(from, to, kind, dashes);
  if (c_.unit.MirrorOn) canvas_->Line(MirroredPage(from), MirroredPage(to), kind, dashes);
}

void PageDevice::StrokeLine(const PlottedPoint& start, const PlottedPoint& end) {
  const LineKind kind = c_.pen.PenFactor >= kBoldPenThreshold ? LineKind::kBold : LineKind::kLine;
  DrawPageLine(start.Page(), end.Page(), kind, DashPattern{});
}

void PageDevice::DrawDashedLine(Point from, Point to, LineKind kind, double d1, double d2,
                                double d3, double d4) {
  if (c_.io.Tracing(kLevel)) Trace("DrawPsLine");
  const Point end = Plot(to.x, to.y).Page();
  const Point start = Plot(from.x, from.y).Page();
  DashPattern dashes;
  dashes.lengths[dashes.count++] = d1;
  for (double d : {d2, d3, d4}) {
    if (!(d < 0)) dashes.lengths[dashes.count++] = d;
  }
  DrawPageLine(start, end, kind, dashes);
}

void PageDevice::DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                                double length) {
  Trace("DrawValleyFold");
  const double parts = static_cast<double>(DashParts(period, length));
  const double dash = kPageUnitsPerUnit * c_.unit.factor * length / parts;
  DrawDashedLine({x1, y1}, {x2, y2}, LineKind::kValley, dash, dash, -1, -1);
}

// Long dash, gap, dot, gap: the period of the pattern is two parts.
void PageDevice::DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                                  double length) {
  Trace("DrawMountainFold");
  const double parts = static_cast<double>(DashParts(period, length));
  const double d = (kPageUnitsPerUnit * length + 1) * c_.unit.factor / parts;
  DrawDashedLine({x1, y1}, {x2, y2}, LineKind::kMountain, d - c_.unit.factor, d / 2, c_.unit.factor, d / 2);
}

// Dashes as long as the line width are dots, thanks to the round caps.
void PageDevice::DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                                double length) {
  Trace("DrawDottedLine");
  const double period = DotPeriod(length, DotIntervals(distance, length));
  DrawDashedLine({x1, y1}, {x2, y2}, LineKind::kDotted, c_.unit.factor, period - c_.unit.factor, -1, -1);
}

void PageDevice::StrokeCurve(const Point (&points)[4], double period, int dotted) {
  Point page[4];
  for (int k = 0; k < 4; ++k) page[k] = ConvertBZ(c_, points[k]);
  const double d1 = dotted ? c_.unit.factor : 0;
  const double d2 = dotted ? period - c_.unit.factor : 0;
  DashPattern dashes;
  if (d1 > 0) dashes = DashPattern{{d1, d2, 0, 0}, 2};
  const LineKind kind = d1 > 0 ? LineKind::kDotted : LineKind::kCurve;
  CheckPenWidth();
  canvas_->Curve(page, kind, dashes);
  if (!c_.unit.MirrorOn) return;
  Point mirrored[4];
  for (int k = 0; k < 4; ++k) mirrored[k] = MirroredPage(page[k]);
  CheckPenWidth();
  canvas_->Curve(mirrored, kind, dashes);
}

void PageDevice::WriteText(const PlottedPoint& anchor, const char* text, int bold) {
  const std::string shown = CleanText(c_.io, text, true);
  canvas_->DiagramText(PlacedText{{anchor.px, anchor.py}, shown}, bold != 0);
  if (c_.unit.MirrorOn) {
    // The mirror image of a text begins where its width ends.
    const Point mirrored{c_.coordinates.MirrorPageX2 - anchor.px - CentringWidth(text), anchor.py};
    canvas_->DiagramText(PlacedText{mirrored, shown}, bold != 0);
  }
}

void PageDevice::WriteHeaderLine(int y, const char* text) {
  canvas_->PageText(CleanPageText(c_.io, {0, static_cast<double>(y)}, text));
}

void PageDevice::FormFeed() {
  Trace("FormFeed");
  if (c_.paper.PageNumber < INT16_MAX) c_.paper.PageNumber++;
  canvas_->StartPage(c_.paper.PageNumber);
}

double PageDevice::LabelWidth(const char* text) {
  double widest = 0;
  return kLabelWidthScale * MeasureTextLength(c_, widest, text);
}

void PageDevice::CloseDiagramSpecialToProgram(int pitch, int width, int height) {
  Trace("CloseDiagramSpecialToProgram");
  PlacedDiagram placed;
  placed.at = PlaceDiagram(c_, width, height);
  placed.number = c_.diagrams.DiagramNumber;
  placed.sourceFile = diagramFile_;
  placed.sourceLine = diagramLine_;
  if (c_.diagrams.DiagramNumber != 0) {
    if (c_.diagrams.DiagramNumber > 0) {
      char label[16];
      std::snprintf(label, sizeof label, "%3d%c", c_.diagrams.DiagramNumber,
                    SuffixOrBlank(c_.diagrams.DiagramSuffix));
      const Point at{static_cast<double>(c_.paper.PaperX - kNumberOffset),
                     static_cast<double>(c_.paper.PaperY + 2 * pitch)};
      placed.labels.push_back(CleanPageText(c_.io, at, label));
      placed.labelWidths.push_back(LabelWidth(label));
    }
    const int count = std::clamp<int>(c_.captions.CaptionLineCount, 0, kCaptionLineCount);
    for (int i = 1; i <= count; ++i) {
      const Point at{static_cast<double>(c_.paper.PaperX + kCaptionOffset),
                     static_cast<double>(c_.paper.PaperY + (i + 1) * pitch)};
      placed.labels.push_back(CleanPageText(c_.io, at, c_.captions.CaptionLines[i].c_str(),
                                            c_.captions.CaptionLineNumbers[i]));
      placed.labelWidths.push_back(LabelWidth(c_.captions.CaptionLines[i].c_str()));
    }
    if (c_.captions.CaptionLineCount > c_.paper.RowCaptionLines) {
      c_.paper.RowCaptionLines = c_.captions.CaptionLineCount;
    }
  }
  canvas_->CloseDiagram(placed);
  if (c_.io.TestMode) std::fprintf(c_.io.out, "\n");
  const int index = std::clamp<int>(c_.diagrams.DiagramCount, 0,
                                    static_cast<int>(c_.diagrams.DiagramTable.size()) - 1);
  const DiagramRecord& entry = c_.diagrams.DiagramTable[index];
  std::fprintf(c_.io.out, "\r%70s\r%6s  Page %2d   Position: %4d, %4d\n", "", entry.label.c_str(),
               entry.page, entry.x, entry.y);
  std::fflush(c_.io.out);
}

void PageDevice::ShowNumberInDiagram() {
  Trace("ShowNumberInDiagram");
  // The diagram's N command is the line being read.
  diagramFile_ = c_.reader.source.fileName.c_str();
  diagramLine_ = c_.reader.source.lineNumber;
  std::fprintf(c_.io.out, "\r%5d%c\r", c_.diagrams.DiagramNumber,
               SuffixOrBlank(c_.diagrams.DiagramSuffix));
  std::fflush(c_.io.out);
}

void PageDevice::Beep() {
  Trace("Beep");
  std::fputc('\a', c_.io.out);
  std::fflush(c_.io.out);
}

void PageDevice::ShowTextLine(const char* text) {
  Trace("ShowTextLine");
  // The lines quote the description (its model name, its header lines):
  // its control bytes reach the terminal escaped.
  std::fprintf(c_.io.out, "%s\n", EscapeControlBytes(text).c_str());
  std::fflush(c_.io.out);
}

void PageDevice::ReportError(const char* message) {
  Trace("ReportError");
  // Where an editor opens for it: the column counted as editors count, a
  // macro's line traced back to the file it was recorded from.
  const EditorPosition at = EditorPositionOf(c_);
  diagnostics_.push_back(Diagnostic{at.fileName, at.line, at.column, message, false});
  LastError.Set(&c_.io, message);
  if (!LastError.empty()) ShowVekErrorMessage(LastError.c_str());
}

void PageDevice::ReportWarning(const char* message) {
  Trace("ReportWarning");
  const EditorPosition at = EditorPositionOf(c_);
  diagnostics_.push_back(Diagnostic{at.fileName, at.line, 0, message, true});
  // The progress line is blanked out first, as for an error.
  std::fprintf(c_.io.out, "\r%70s\r", "");
  Device::ReportWarning(message);
}

void PageDevice::ShowVekErrorMessage(const char* message) {
  if (c_.io.Tracing(kLevel)) Trace("ShowVekErrorMessage");
  const SourcePosition& at = c_.reader.source;
  // The bell rings, and the progress line is blanked out.
  std::fprintf(c_.io.out, "\r%70s\r", "\a");
  char header[400];
  std::snprintf(header, sizeof header, "==>> Error on line %d, char %d, in %s", at.lineNumber,
                at.position, at.fileName.c_str());
  const ErrorLineExcerpt line = ShiftedErrorLine();
  std::fprintf(c_.io.out, "%s\n<%s>\n", EscapeControlBytes(header).c_str(), line.text.c_str());
  const std::string letters{at.command, ' ', at.subCommand};
  std::fprintf(c_.io.out, "   Command %s >> %s\n", EscapeControlBytes(letters).c_str(),
               EscapeControlBytes(message).c_str());
  // What the fixed text leaves unsaid: the argument expected, what stood there.
  if (!c_.reader.errorDetail.empty()) {
    std::fprintf(c_.io.out, "   %s\n", EscapeControlBytes(c_.reader.errorDetail).c_str());
  }
  std::fflush(c_.io.out);
  ErrorCount = static_cast<int16_t>(std::min(ErrorCount + 1, INT16_MAX + 0));
  if (ErrorCount > kMaxErrors) {
    std::fprintf(c_.io.out, "More than 5 errors found; conversion aborted\n");
    std::fflush(c_.io.out);
    DiscardDocument();
    throw ProgramExit{1};
  }
}

void PageDevice::DumpStatus() {
  Trace("DumpStatus");
  std::FILE* file = DumpFileStart(c_);
  if (file == nullptr) return;
  std::fprintf(file, "   PostScript lines in a diagram: %d\n", c_.statistics.MaxDiagramLines);
  std::fprintf(file, "   StrLength of a text line in a diagram: %d\n",
               c_.statistics.MaxPsLineLength);
  std::fprintf(file, "\n\n");
  DumpFileFinish(c_, file);
}

}  // namespace vek
