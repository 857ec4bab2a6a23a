// Where each diagram of a converted description stands on its page, and
// the way back from the picture to the source: which diagram a point of a
// page falls in, which diagram a line of the description belongs to.
#pragma once

#include <string>
#include <vector>

#include "page/page_canvas.h"

namespace vek {

/// A rectangle on a page, in points from its top left corner, y down.
struct PageBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(double x, double y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

/// One diagram as its page shows it.
struct DiagramOnPage {
  int page = 0;    ///< 0-based
  int number = 0;  ///< 0 for a diagram without one
  /// The N command: its file as the interpreter opened it, and its line.
  std::string file;
  int line = 0;
  /// The drawing alone, and with its number and caption lines.
  PageBox drawing;
  PageBox box;
  /// Each caption line and the description line it comes from.
  struct Caption {
    PageBox box;
    int line = 0;
  };
  std::vector<Caption> captions;
};

/// The diagram `placed` on page `page` of a document of `paperSize` (0 A4,
/// 1 A5), its labels as wide as the interpreter measured them.
DiagramOnPage PlaceOnPage(const PlacedDiagram& placed, int paperSize, int page);

/// The diagram of page `page` at the point (x, y) in points: the one whose
/// drawing holds it, else whose caption line, else whose box; null when
/// none does.
const DiagramOnPage* DiagramAt(const std::vector<DiagramOnPage>& diagrams, int page, double x,
                               double y);

/// The source line a click at (x, y) of that diagram leads to: the caption
/// line's own line when the point is on one, else the N command's.
int LineAt(const DiagramOnPage& diagram, double x, double y);

/// The index of the diagram that line `line` of `file` belongs to: the
/// last one whose N command stands in that file at or before the line
/// (the first of the file for the lines before it); -1 when no diagram's
/// N command stands in the file.
int DiagramHoldingLine(const std::vector<DiagramOnPage>& diagrams, const std::string& file,
                       long line);

}  // namespace vek
