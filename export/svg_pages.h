// A whole conversion's pages as SVG documents in memory, each the page
// file of an SVG export (the full page, as `-o NAME.svg` writes it), for a
// host that shows them itself: the browser playground.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "export/svg_writer.h"
#include "page/page_canvas.h"

namespace vek {

class SvgPages : public PlacedPainter {
 public:
  /// Pages measured with `metrics`.
  explicit SvgPages(std::unique_ptr<TextMetrics> metrics) : painter_(std::move(metrics)) {}

  /// Every page completed so far, in order.
  const std::vector<std::string>& pages() const { return pages_; }

  void OpenDocument(const DocumentInfo& info) override;
  void StartPage(int number) override;
  void SetPageFont(double size, bool bold) override { painter_.SetPageFont(size, bold); }
  void PageText(const PlacedText& text) override { painter_.PageText(text); }
  void ModelDate(double right, double y, const std::string& date) override {
    painter_.ModelDate(right, y, date);
  }
  void PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) override {
    painter_.PaintDiagram(placed, drawing);
  }
  // The drawing of a diagram reaches the painter through PaintDiagram.
  void SetLineWidth(double) override {}
  void SetFillColor(const Rgb&) override {}
  void Line(Point, Point, LineKind, const DashPattern&) override {}
  void Curve(const Point (&)[4], LineKind, const DashPattern&) override {}
  void Path(const PagePath&, LineKind) override {}
  void DiagramText(const PlacedText&, bool) override {}
  void CloseDocument() override { EndPage(); }
  void DiscardDocument() override { EndPage(); }
  std::string DocumentName() const override { return ""; }

 private:
  void EndPage();

  SvgPainter painter_;
  DocumentInfo info_;
  std::vector<std::string> pages_;
  bool open_ = false;
};

}  // namespace vek
