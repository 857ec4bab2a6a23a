// The PDF files of an export, written by a content-stream writer of our
// own over the page stream: cairo's PDF surface replays every page and
// analyses the ink of every dash, most of an export's time, none of which
// can be turned off. Here each line is a few operators, the dashes are
// PDF's own dash arrays, and each page's content goes deflated into the
// file as it is made; at the page's end only its objects' offsets stay.
// Pictures as the document's: the prolog's page set-up, round caps and
// joins, its grey and colour rules, the URW fonts embedded (export/
// pdf_fonts.h), the model date's copyright sign from the Symbol font.
#pragma once

#include <string>

#include "export/pdf_file.h"
#include "export/pdf_fonts.h"
#include "page/page_canvas.h"

namespace vek {

/// Writes the page stream as the content of the current page of `file`
/// (MakePdfWriter in export/piece_writer.h makes the files). Its numbers
/// are page units and the units of each diagram, as the stream gives them.
class PdfPainter : public PlacedPainter {
 public:
  PdfPainter(PdfFile& file, PdfFonts& fonts) : file_(file), fonts_(fonts) {}

  /// Begins page content into the stream object `number` (its length into
  /// `lengthNumber`), showing the part of the page from (x, y), `height`
  /// points high.
  void BeginContent(int number, int lengthNumber, double x, double y, double height);
  /// Writes what is left of the content and ends its stream.
  void EndContent();
  bool inContent() const { return inContent_; }

  void OpenDocument(const DocumentInfo& info) override { info_ = info; }
  void StartPage(int) override {}
  void SetPageFont(double size, bool bold) override;
  void PageText(const PlacedText& text) override;
  void ModelDate(double right, double y, const std::string& date) override;
  void PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) override;
  void SetLineWidth(double width) override;
  void SetFillColor(const Rgb& color) override { color_ = color; }
  void Line(Point from, Point to, LineKind kind, const DashPattern& dashes) override;
  void Curve(const Point (&points)[4], LineKind kind, const DashPattern& dashes) override;
  void Path(const PagePath& path, LineKind kind) override;
  void DiagramText(const PlacedText& text, bool bold) override;
  void CloseDocument() override {}
  void DiscardDocument() override {}
  std::string DocumentName() const override { return ""; }

  /// False once a held drawing could not be read back.
  bool ok() const { return ok_; }
  const DocumentInfo& info() const { return info_; }

 private:
  /// Decimals of the content's numbers: page units are a quarter point, so
  /// two decimals place everything far finer than any printer.
  static constexpr int kContentDecimals = 2;
  /// Decimals of the drawing's coordinates: those of the PostScript
  /// document, whose picture is the one to match.
  static constexpr int kCoordinateDecimals = 1;
  void Number(double value, int decimals = kContentDecimals);
  void Coordinate(double value);
  void Operator(const char* op);
  void Flush();
  void EnterPageUnits();
  void StrokePending();
  void UseDashes(const DashPattern& dashes);
  void FillGrey(double red, double green, double blue);
  void ShowRuns(double x, double y, double size, PdfFace face, const std::string& text);
  void ShowText(const PlacedText& text, double size, PdfFace face);

  PdfFile& file_;
  PdfFonts& fonts_;
  DocumentInfo info_;
  std::string content_;
  bool inContent_ = false;
  bool inDiagram_ = false;
  /// Lines added to the path and not yet stroked.
  int pending_ = 0;
  DashPattern dashes_;
  /// The fill colour set, or black when none.
  Rgb fill_{0, 0, 0};
  Rgb color_;
  double pageFontSize_ = kPageFontSize;
  double diagramFontSize_ = kPageFontSize;
  bool ok_ = true;
};

}  // namespace vek
