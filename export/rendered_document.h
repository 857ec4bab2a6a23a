// A converted description whose pages are cairo recording surfaces in
// PostScript points (1/72 inch, origin top left, y down), ready to be
// replayed at any scale: the page preview of the viewer draws these, and the
// PDF, PNG and SVG writers are fed from the same drawing. A page is recorded
// the first time it is asked for and kept: recording a whole book costs more
// than converting it, and the preview shows one page at a time.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/cairo_painter.h"
#include "export/diagram_boxes.h"
#include "page/diagnostic.h"

namespace vek {


/// Records page `index` (0-based) of a document in points.
using PageRecorder = std::function<SurfacePtr(int index)>;

/// Pages of one conversion, all of one paper size.
struct RenderedDocument {
  double pageWidth = 0;   ///< points
  double pageHeight = 0;  ///< points
  std::vector<Diagnostic> diagnostics;  ///< in the order they were reported
  std::vector<std::string> inputFiles;  ///< the description and every file it included
  int exitStatus = 0;                   ///< the status vektops would end with
  std::vector<DiagramOnPage> diagrams;  ///< every diagram of the pages, in order

  /// `count` pages, each recorded by `record` when it is first asked for.
  void SetPages(int count, PageRecorder record);
  /// Appends a page recorded already.
  void AddPage(SurfacePtr page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  /// Page `index` (0 to PageCount() - 1), recorded on the first ask; the
  /// document keeps it and owns it.
  cairo_surface_t* Page(int index) const;

 private:
  PageRecorder record_;
  mutable std::vector<SurfacePtr> pages_;  ///< null until recorded
};

/// Converts the description at `path` with vektops switches (for instance
/// "-lang=D", "-A5", "-color=1") into pages, writing no file and nothing to
/// the console. A description that cannot be read gives no pages, a
/// diagnostic and a non-zero status; it never throws for a user's error.
RenderedDocument RenderDocument(const std::string& path, const std::vector<std::string>& switches);

}  // namespace vek
