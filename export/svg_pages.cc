/*
 * Collects each page's SVG in its own string, finished when the next starts.
 */
#include "export/svg_pages.h"

namespace vek {

void SvgPages::OpenDocument(const DocumentInfo& info) {
  info_ = info;
  painter_.OpenDocument(info);
}

void SvgPages::StartPage(int) {
  // Comes before emplace_back, which may move the string the painter still points to.
  EndPage();
  pages_.emplace_back();
  painter_.Begin(&pages_.back(), SvgFrame{0, 0, page_setup::PaperWidth(info_.paperSize),
                                          page_setup::PaperHeight(info_.paperSize)});
  open_ = true;
}

void SvgPages::EndPage() {
  if (!open_) return;
  painter_.End();
  open_ = false;
}

}  // namespace vek
