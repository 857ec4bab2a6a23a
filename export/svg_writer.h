// SVG for editing: valid XML in points, the texts kept as <text> elements,
// one group (class "diagram") per diagram, and every line marked by its kind
// (class "line", "bold", "valley", "mountain", "dotted", "curve" or
// "fill"), so that an editor can select all valley folds at once. The
// numbers are those the document and the cairo painter get. The markup is
// written out as it is made, so that a page of any size needs little
// memory. Its texts are measured by the TextMetrics it is given: cairo's
// in the export, the URW fonts' tables in the browser.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "export/text_metrics.h"
#include "page/page_canvas.h"

namespace vek {

/// How far a text moves and what letter spacing it gets, in text units.
struct KerningFit {
  double shift = 0, spacing = 0;
};

/// The part of the page shown, in points from its top left corner.
struct SvgFrame {
  double x = 0, y = 0, width = 0, height = 0;
};

class SvgPainter : public PlacedPainter {
 public:
  /// A painter measuring its texts with `metrics`.
  explicit SvgPainter(std::unique_ptr<TextMetrics> metrics);
  ~SvgPainter() override;
  SvgPainter(const SvgPainter&) = delete;
  SvgPainter& operator=(const SvgPainter&) = delete;

  /// Starts an SVG document in `out` (not owned) showing `frame` of the
  /// page; the calls that follow go into it.
  void Begin(std::FILE* out, const SvgFrame& frame);
  /// The same, the document appended to `out` (not owned).
  void Begin(std::string* out, const SvgFrame& frame);
  /// Ends the document; false when a write failed.
  bool End();

  void OpenDocument(const DocumentInfo& info) override { info_ = info; }
  void StartPage(int) override {}
  void SetPageFont(double size, bool bold) override;
  void PageText(const PlacedText& text) override;
  void ModelDate(double right, double y, const std::string& date) override;
  void PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) override;
  void SetLineWidth(double width) override { width_ = width; }
  void SetFillColor(const Rgb& color) override { color_ = color; }
  void Line(Point from, Point to, LineKind kind, const DashPattern& dashes) override;
  void Curve(const Point (&points)[4], LineKind kind, const DashPattern& dashes) override;
  void Path(const PagePath& path, LineKind kind) override;
  void DiagramText(const PlacedText& text, bool bold) override;
  void CloseDocument() override {}
  void DiscardDocument() override {}
  std::string DocumentName() const override { return ""; }

 private:
  void Text(double x, double y, const std::string& text, bool mono, bool bold, double size);
  /// The start and letter spacing that put `text`'s letters back near
  /// their advance widths in a renderer that kerns; zeros when none is
  /// needed.
  KerningFit FitKerning(const std::string& text, const TextStyle& style);
  std::string Stroke(LineKind kind, const DashPattern& dashes) const;
  std::string FillColor(double grey) const;
  /// Hands what is made to the file once there is enough of it.
  void Flush(bool all);

  DocumentInfo info_;
  std::unique_ptr<TextMetrics> metrics_;
  std::FILE* file_ = nullptr;
  std::string* sink_ = nullptr;
  std::string out_;
  bool ok_ = true;
  double width_ = kPageLineWidth;
  Rgb color_;
  double pageFontSize_ = kPageFontSize;
  double diagramFontSize_ = kPageFontSize;
  int diagrams_ = 0;
};

}  // namespace vek
