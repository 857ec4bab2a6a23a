// SVG for editing: valid XML in points, the texts kept as <text> elements,
// one group (class "diagram") per diagram, and every line marked by its kind
// (class "line", "bold", "valley", "mountain", "dotted", "curve" or
// "fill"), so that an editor can select all valley folds at once. The
// numbers are those the document and the cairo painter get.
#pragma once

#include <string>

#include "export/page_drawing.h"

namespace vek {

/// The part of the page shown, in points from its top left corner.
struct SvgFrame {
  double x = 0, y = 0, width = 0, height = 0;
};

std::string SvgOfPage(const PageDrawing& drawing, const DrawnPage& page, const SvgFrame& frame);
/// One diagram with its number and captions.
std::string SvgOfDiagram(const PageDrawing& drawing, const DiagramDrawing& diagram,
                         const SvgFrame& frame);

}  // namespace vek
