// A converted description held as one cairo recording surface per page, in
// PostScript points (1/72 inch, origin top left, y down), ready to be
// replayed at any scale: the page preview of the viewer draws these, and the
// PDF, PNG and SVG writers are fed from the same drawing.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {

/// One error or warning reported while converting, with where it stands.
struct Diagnostic {
  std::string file;      ///< the description, or the include or macro file it stands in
  long line = 0;         ///< 1-based; 0 when not tied to a line
  int column = 0;        ///< 1-based; 0 when unknown
  std::string text;      ///< the message as the console report shows it
  bool warning = false;  ///< a warning rather than an error
};

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

/// Pages of one conversion, all of one paper size.
struct RenderedDocument {
  double pageWidth = 0;   ///< points
  double pageHeight = 0;  ///< points
  std::vector<SurfacePtr> pages;        ///< recording surfaces, one a page
  std::vector<Diagnostic> diagnostics;  ///< in the order they were reported
  std::vector<std::string> inputFiles;  ///< the description and every file it included
  int exitStatus = 0;                   ///< the status vektops would end with
};

/// Converts the description at `path` with vektops switches (for instance
/// "-lang=D", "-A5", "-color=1") into pages, writing no file and nothing to
/// the console. A description that cannot be read gives no pages, a
/// diagnostic and a non-zero status; it never throws for a user's error.
RenderedDocument RenderDocument(const std::string& path, const std::vector<std::string>& switches);

}  // namespace vek
