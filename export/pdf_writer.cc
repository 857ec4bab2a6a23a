/*
 * Turns page stream calls into PDF content operators and wraps each page in the objects of a PDF
 * file. The piece writer reserves object numbers, opens one content stream per page and hands out
 * the painter, whose page and replayed diagram calls append to one buffer that goes to the file in
 * chunks. The painter remembers dashes, fill colour and unstroked lines to leave out repeated
 * operators, so this memory has to follow the graphics state through each q and Q. Fonts and
 * shared dictionaries come at the end, when the used glyphs are known.
 */
#include "export/pdf_writer.h"

#include <cmath>
#include <vector>

#include "export/piece_writer.h"
#include "support/fixed_number.h"

namespace vek {

namespace {

/// Content bytes gathered before they go to the deflater.
constexpr size_t kContentChunk = 64 * 1024;
/// Decimals of a scale factor, which multiplies every other number.
constexpr int kScaleDecimals = 6;
/// Lines joined into one stroke at most, as the cairo painter does: a
/// reader's cost of one path grows faster than its length.
constexpr int kStrokeBatch = 300;

/// The model date as the prolog sets it: the copyright sign of the Symbol
/// font at this size in page units, advancing 0.79 of it; where the font
/// is missing, the Nimbus Sans sign, this much smaller to cover the same.
constexpr double kDateSignSize = 37;
constexpr double kCopyrightSansAdvance = 0.79;
constexpr double kDateSignScale = 0.91;
constexpr uint32_t kCopyrightSign = 0xA9;

bool SameRgb(const Rgb& a, const Rgb& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

void PdfPainter::Number(double value, int decimals) {
  // PDF has no notation for NaN or infinity.
  if (!std::isfinite(value)) value = 0;
  char text[64];
  // One byte is held back from AppendFixed, so the separating blank fits even after 63 characters.
  const size_t length = AppendFixed(text, sizeof text - 1, value, decimals);
  text[length] = ' ';
  content_.append(text, length + 1);
}

void PdfPainter::Coordinate(double value) { Number(value, kCoordinateDecimals); }

void PdfPainter::Operator(const char* op) {
  content_ += op;
  content_ += '\n';
  if (content_.size() >= kContentChunk) Flush();
}

void PdfPainter::Flush() { file_.StreamTake(content_); }

void PdfPainter::BeginContent(int number, int lengthNumber, double x, double y, double height) {
  file_.BeginStream(number, lengthNumber, "");
  inContent_ = true;
  content_.clear();
  // A content stream starts with solid lines and black fill, so the remembered state is put back
  // to match; a value kept from the previous page could suppress an operator this page needs.
  dashes_ = DashPattern{};
  fill_ = Rgb{0, 0, 0};
  pending_ = 0;
  // The page's top left corner at (x, y), y downward, as the stream has it.
  content_ += "1 0 0 -1 ";
  // A page point (px, py) lands at (px - x, height + y - py): with y = 100 and height = 200, py =
  // 100 comes to the top edge at 200 and py = 300 to the bottom at 0.
  Number(-x);
  Number(height + y);
  Operator("cm");
}

void PdfPainter::EndContent() {
  if (!inContent_) return;
  Flush();
  file_.EndStream();
  inContent_ = false;
}

// Opens a q that the caller has to close with Q. The scale depends on the paper size in info_, so
// OpenDocument has to come before any drawing.
void PdfPainter::EnterPageUnits() {
  const double scale = page_setup::PointsPerUnit(info_.paperSize);
  content_ += "q ";
  Number(scale, kScaleDecimals);
  content_ += "0 0 ";
  Number(scale, kScaleDecimals);
  Number(page_setup::kOriginX);
  Number(page_setup::kOriginTop);
  content_ += "cm 1 J 1 j ";
  Number(kPageLineWidth);
  Operator("w");
}

// A size of zero or less keeps the one in force. The size holds until ModelDate or PaintDiagram
// puts kPageFontSize back; the weight is ignored.
void PdfPainter::SetPageFont(double size, bool) {
  if (size > 0) pageFontSize_ = size;
}

// One S strokes all waiting lines with the width and dashes in force at that moment, so both may
// change only after this call.
void PdfPainter::StrokePending() {
  if (pending_ == 0) return;
  pending_ = 0;
  Operator("S");
}

void PdfPainter::UseDashes(const DashPattern& given) {
  const DashPattern dashes = given.Dashed() ? given : DashPattern{};
  const bool same = dashes == dashes_;
  // Runs before the new line is added: with 300 waiting, the 301st first strokes those, and a
  // changed pattern strokes them under the old one.
  if (pending_ > 0 && (!same || pending_ >= kStrokeBatch)) StrokePending();
  if (same) return;
  content_ += '[';
  for (int i = 0; i < dashes.count; ++i) Number(std::max(0.0, dashes.lengths[i]));
  Operator("] 0 d");
  dashes_ = dashes;
}

// Takes any colour, not greys alone. Black is PDF's default, so black text on a fresh page writes
// no rg.
void PdfPainter::FillGrey(double red, double green, double blue) {
  const Rgb wanted{red, green, blue};
  if (SameRgb(wanted, fill_)) return;
  Number(red);
  Number(green);
  Number(blue);
  Operator("rg");
  fill_ = wanted;
}

void PdfPainter::ShowRuns(double x, double y, double size, PdfFace face,
                          const std::string& text) {
  const std::vector<PdfGlyphRun> runs = fonts_.Layout(text, face);
  if (runs.empty()) return;
  FillGrey(0, 0, 0);
  content_ += "BT ";
  Number(size, kScaleDecimals);
  content_ += "0 0 ";
  // The font is selected at size 1 and scaled by this matrix; the negative vertical scale turns
  // the letters upright, as y runs downward here.
  Number(-size, kScaleDecimals);
  Number(x);
  Number(y);
  content_ += "Tm";
  int font = -1;
  for (const PdfGlyphRun& run : runs) {
    // Tj moves the text position on, so the runs follow one another under a single Tm; the start
    // value -1 makes the first run select its font.
    if (run.font != font) {
      content_ += " /" + PdfFonts::ResourceName(run.font) + " 1 Tf";
      font = run.font;
    }
    content_ += " <" + run.hex + "> Tj";
  }
  Operator(" ET");
}

void PdfPainter::ShowText(const PlacedText& text, double size, PdfFace face) {
  if (text.text.empty()) return;
  ShowRuns(text.at.x, text.at.y, size * page_setup::kFontFactor, face, text.text);
}

void PdfPainter::PageText(const PlacedText& text) {
  if (!inContent_) return;
  EnterPageUnits();
  ShowText(text, pageFontSize_, text.mono ? PdfFace::kMono : PdfFace::kSans);
  Operator("Q");
  // Q brought back the black fill from before the q, and fill_ has to agree.
  fill_ = Rgb{0, 0, 0};
}

void PdfPainter::ModelDate(double right, double y, const std::string& date) {
  if (!inContent_) return;
  EnterPageUnits();
  // The date with three blanks before it is set back from the right end;
  // the sign stands in the blanks' place.
  const double textSize = kPageFontSize * page_setup::kFontFactor;
  // Width is in units of the font size: a width of 8 at textSize 30 puts the sign 240 units left
  // of `right`.
  const double signX = right - fonts_.Width("   " + date, PdfFace::kSans) * textSize;
  PdfGlyphRun sign;
  if (fonts_.NamedGlyph(PdfFace::kSymbol, "copyrightsans", kCopyrightSign, sign)) {
    FillGrey(0, 0, 0);
    content_ += "BT ";
    Number(kDateSignSize);
    content_ += "0 0 ";
    Number(-kDateSignSize);
    Number(signX);
    Number(y);
    content_ += "Tm /" + PdfFonts::ResourceName(sign.font) + " 1 Tf <" + sign.hex + "> Tj";
    Operator(" ET");
  } else {
    ShowRuns(signX, y, kDateSignSize * kDateSignScale, PdfFace::kSans, "\u00a9");
  }
  // The date text starts 29.23 units (37 * 0.79) after signX, whichever font supplied the sign.
  ShowRuns(signX + kDateSignSize * kCopyrightSansAdvance, y, textSize, PdfFace::kSans,
           " " + date);
  Operator("Q");
  fill_ = Rgb{0, 0, 0};
  pageFontSize_ = kPageFontSize;
}

void PdfPainter::PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) {
  if (!inContent_) return;
  const DiagramPlacement& at = placed.at;
  EnterPageUnits();
  content_ += "q 1 0 0 1 ";
  Number(at.x);
  Number(at.y);
  Operator("cm");
  if (at.frame) {
    content_ += "0 0 ";
    Number(at.frameWidth);
    // The negative height makes the frame rise from the placement point. It is stroked before the
    // diagram's scale and clip apply, which would change its line width and could cut it.
    Number(-at.frameHeight);
    Operator("re S");
  }
  Number(at.factor, kScaleDecimals);
  content_ += "0 0 ";
  Number(at.factor, kScaleDecimals);
  Number(at.factor * at.originX, kScaleDecimals);
  Number(at.factor * at.originY, kScaleDecimals);
  content_ += "cm -2 -2 ";
  // The clip runs from -2 to clipX and clipY in diagram units: a clipX of 100 gives a width of 102
  // and a right edge at 100.
  Number(at.clipX + 2);
  Number(at.clipY + 2);
  Operator("re W n");
  diagramFontSize_ = at.fontSize;
  inDiagram_ = true;
  // Replay stands first in the expression, so a drawing is painted even after an earlier one
  // failed, while a single failure keeps ok_ false.
  ok_ = drawing.Replay(*this) && ok_;
  // Waiting lines need their S before Q takes away the diagram's scale, width and dashes.
  StrokePending();
  inDiagram_ = false;
  Operator("Q");
  dashes_ = DashPattern{};
  fill_ = Rgb{0, 0, 0};
  // The labels stand on the page in the page font.
  pageFontSize_ = kPageFontSize;
  for (const PlacedText& label : placed.labels) ShowText(label, pageFontSize_, PdfFace::kSans);
  Operator("Q");
  fill_ = Rgb{0, 0, 0};
}

void PdfPainter::SetLineWidth(double width) {
  if (!inDiagram_) return;
  StrokePending();
  Number(width);
  Operator("w");
}

void PdfPainter::Line(Point from, Point to, LineKind, const DashPattern& dashes) {
  if (!inDiagram_) return;
  UseDashes(dashes);
  Coordinate(from.x);
  Coordinate(from.y);
  content_ += "m ";
  Coordinate(to.x);
  Coordinate(to.y);
  Operator("l");
  // The S is left to whatever comes first: a change of width or dashes, a full batch, a filled
  // path, a text or the diagram's end.
  ++pending_;
}

void PdfPainter::Curve(const Point (&p)[4], LineKind, const DashPattern& dashes) {
  if (!inDiagram_) return;
  UseDashes(dashes);
  Coordinate(p[0].x);
  Coordinate(p[0].y);
  content_ += "m ";
  for (int i = 1; i < 4; ++i) {
    Coordinate(p[i].x);
    Coordinate(p[i].y);
  }
  Operator("c");
  ++pending_;
}

void PdfPainter::Path(const PagePath& path, LineKind) {
  if (!inDiagram_ || path.elements.empty()) return;
  if (!path.fill) {
    UseDashes(DashPattern{});
  } else {
    // Lines left in the current path would be filled along with this one.
    StrokePending();
    // The outline is solid, as every stroke of a path.
    if (path.outline) UseDashes(DashPattern{});
  }
  for (const PathElement& e : path.elements) {
    const Point* p = e.points;
    switch (e.type) {
      case PathElement::Type::kMove:
        Coordinate(p[0].x);
        Coordinate(p[0].y);
        Operator("m");
        break;
      case PathElement::Type::kLine:
        Coordinate(p[0].x);
        Coordinate(p[0].y);
        Operator("l");
        break;
      case PathElement::Type::kCurve:
        for (int i = 0; i < 3; ++i) {
          Coordinate(p[i].x);
          Coordinate(p[i].y);
        }
        Operator("c");
        break;
    }
  }
  if (!path.fill) {
    // A whole unfilled path counts as one line of the batch, however many elements it has.
    ++pending_;
    return;
  }
  const Rgb fill = FillRgb(path.grey, color_, info_.inColor);
  FillGrey(fill.red, fill.green, fill.blue);
  // The h closes the last subpath, so that B strokes its closing side too.
  Operator(path.outline ? "h B" : "h f");
}

void PdfPainter::DiagramText(const PlacedText& text, bool bold) {
  if (!inDiagram_) return;
  // A text object cannot begin while a path is still being built.
  StrokePending();
  ShowText(text, diagramFontSize_, bold ? PdfFace::kSansBold : PdfFace::kSans);
}

namespace {

/// A PDF file of every page of the document, or of one diagram.
class PdfPieceWriter : public PieceWriter {
 public:
  // The painter keeps references to file_ and fonts_, so both have to stay declared before it.
  PdfPieceWriter() : painter_(file_, fonts_) {}

  bool Begin(const std::string& path, const PieceFrame& frame) override {
    if (!file_.Open(path)) return false;
    fonts_.StartDocument();
    frame_ = frame;
    // Numbers are reserved up front because each page refers to its parent and resources, which
    // are written only in End.
    catalog_ = file_.Reserve();
    pages_ = file_.Reserve();
    resources_ = file_.Reserve();
    info_ = file_.Reserve();
    kids_.clear();
    BeginPage();
    return true;
  }

  PlacedPainter& Painter() override { return painter_; }
  bool HoldsAllPages() const override { return true; }
  void NextPage() override {
    EndPage();
    BeginPage();
  }

  bool End() override {
    if (!file_.open()) return false;
    EndPage();
    bool ok = painter_.ok();
    const std::string fonts = fonts_.WriteFonts(file_, ok);
    file_.Object(resources_, "<< /Font " + fonts + " /ProcSet [/PDF /Text] >>");
    std::string kids;
    for (const int kid : kids_) kids += std::to_string(kid) + " 0 R ";
    file_.Object(pages_, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                             std::to_string(kids_.size()) + " >>");
    file_.Object(info_, InfoDictionary(painter_.info()));
    file_.Object(catalog_, "<< /Type /Catalog /Pages " + std::to_string(pages_) + " 0 R >>");
    // Close stands first, so the file is closed even when ok is already false.
    return file_.Close(catalog_, info_) && ok;
  }

  bool open() const override { return file_.open(); }

 private:
  static std::string InfoDictionary(const DocumentInfo& info) {
    std::string entries = "<< /Creator (vektops)";
    if (!info.title.empty()) entries += " /Title " + PdfTextString(info.title);
    if (!info.author.empty()) entries += " /Author " + PdfTextString(info.author);
    const std::string created = PdfDate(info.creationDate);
    if (!created.empty()) entries += " /CreationDate (" + created + ")";
    return entries + " >>";
  }

  void BeginPage() {
    const int content = file_.Reserve();
    // The length gets its own object, as the compressed size is unknown until the stream ends.
    const int length = file_.Reserve();
    page_ = file_.Reserve();
    kids_.push_back(page_);
    painter_.BeginContent(content, length, frame_.x, frame_.y, frame_.height);
    content_ = content;
  }

  void EndPage() {
    if (!painter_.inContent()) return;
    painter_.EndContent();
    // The page object has to wait until its content stream has ended.
    file_.Object(page_, "<< /Type /Page /Parent " + std::to_string(pages_) +
                            " 0 R /MediaBox [0 0 " + PdfNumber(frame_.width) + " " +
                            PdfNumber(frame_.height) + "] /Resources " +
                            std::to_string(resources_) + " 0 R /Contents " +
                            std::to_string(content_) + " 0 R >>");
  }

  PdfFile file_;
  PdfFonts fonts_;
  PdfPainter painter_;
  PieceFrame frame_;
  int catalog_ = 0, pages_ = 0, resources_ = 0, info_ = 0;
  int page_ = 0, content_ = 0;
  /// The page objects, in order.
  std::vector<int> kids_;
};

}  // namespace

std::unique_ptr<PieceWriter> MakePdfWriter(const ExportOptions&) {
  return std::make_unique<PdfPieceWriter>();
}

}  // namespace vek
