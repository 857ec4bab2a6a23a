#include "export/diagram_boxes.h"

#include <algorithm>

namespace vek {

namespace {

/// A label not measured: its letters in ems of its font, wide enough for
/// the widest average (the fixed-width font's 0.6) with a little room; and
/// every label's ascent and descent.
constexpr double kLetterEms = 0.62;
constexpr double kAscentEms = 0.8;
/// Room given to a width the interpreter measured: its widths are the
/// printed font's, the screen's may set a little wider.
constexpr double kMeasuredRoom = 1.05;
constexpr double kDescentEms = 0.25;

size_t LetterCount(const std::string& text) {
  // UTF-8: every byte but the continuation bytes begins a letter.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

PageBox Union(const PageBox& a, const PageBox& b) {
  return PageBox{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

}  // namespace

DiagramOnPage PlaceOnPage(const PlacedDiagram& placed, int paperSize, int page) {
  const double scale = page_setup::PointsPerUnit(paperSize);
  // Page units to points, as the painter's page set-up has them.
  const auto box = [scale](double left, double top, double right, double bottom) {
    return PageBox{page_setup::kOriginX + left * scale, page_setup::kOriginTop + top * scale,
                   page_setup::kOriginX + right * scale, page_setup::kOriginTop + bottom * scale};
  };
  DiagramOnPage diagram;
  diagram.page = page;
  diagram.number = placed.number;
  diagram.file = placed.sourceFile;
  diagram.line = placed.sourceLine;
  const DiagramPlacement& at = placed.at;
  diagram.drawing = box(at.x, at.y - at.frameHeight, at.x + at.frameWidth, at.y);
  diagram.box = diagram.drawing;
  const double em = kPageFontSize * page_setup::kFontFactor;
  for (size_t i = 0; i < placed.labels.size(); ++i) {
    const PlacedText& label = placed.labels[i];
    const double measured = i < placed.labelWidths.size() ? placed.labelWidths[i] : 0;
    const double width = measured > 0
                             ? measured * kMeasuredRoom
                             : kLetterEms * em * static_cast<double>(LetterCount(label.text));
    const PageBox text = box(label.at.x, label.at.y - kAscentEms * em, label.at.x + width,
                             label.at.y + kDescentEms * em);
    diagram.box = Union(diagram.box, text);
    if (label.sourceLine > 0) diagram.captions.push_back({text, label.sourceLine});
  }
  return diagram;
}

const DiagramOnPage* DiagramAt(const std::vector<DiagramOnPage>& diagrams, int page, double x,
                               double y) {
  // A long caption line may reach under the next diagram of its row: the
  // drawing under the point comes first, then the caption line.
  const auto onCaption = [x, y](const DiagramOnPage& diagram) {
    return std::any_of(diagram.captions.begin(), diagram.captions.end(),
                       [x, y](const DiagramOnPage::Caption& c) { return c.box.Contains(x, y); });
  };
  const DiagramOnPage* inBox = nullptr;
  const DiagramOnPage* onLine = nullptr;
  for (const DiagramOnPage& diagram : diagrams) {
    if (diagram.page != page || !diagram.box.Contains(x, y)) continue;
    if (diagram.drawing.Contains(x, y)) return &diagram;
    if (onLine == nullptr && onCaption(diagram)) onLine = &diagram;
    if (inBox == nullptr) inBox = &diagram;
  }
  return onLine != nullptr ? onLine : inBox;
}

int LineAt(const DiagramOnPage& diagram, double x, double y) {
  for (const DiagramOnPage::Caption& caption : diagram.captions) {
    if (caption.box.Contains(x, y)) return caption.line;
  }
  return diagram.line;
}

int DiagramHoldingLine(const std::vector<DiagramOnPage>& diagrams, const std::string& file,
                       long line) {
  int first = -1;
  int holding = -1;
  for (size_t i = 0; i < diagrams.size(); ++i) {
    const DiagramOnPage& diagram = diagrams[i];
    if (diagram.file != file || diagram.line <= 0) continue;
    if (first < 0 || diagram.line < diagrams[static_cast<size_t>(first)].line) {
      first = static_cast<int>(i);
    }
    if (diagram.line <= line &&
        (holding < 0 || diagram.line >= diagrams[static_cast<size_t>(holding)].line)) {
      holding = static_cast<int>(i);
    }
  }
  return holding >= 0 ? holding : first;
}

}  // namespace vek
