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

class SvgPages : public IgnoringPainter {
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
  // The drawing of a diagram reaches the painter through PaintDiagram; the
  // drawing calls themselves are ignored.
  void CloseDocument() override { EndPage(); }
  void DiscardDocument() override { EndPage(); }

 private:
  void EndPage();

  SvgPainter painter_;
  DocumentInfo info_;
  std::vector<std::string> pages_;
  bool open_ = false;
};

}  // namespace vek
