// Paints a converted drawing as PDF (one file, a page per document page),
// PNG or SVG (a file per page), or with `split` a file per diagram cropped
// to it with its number and captions. The files themselves (temporary
// names, numbering, renaming) are export/export_files' business.
#pragma once

#include <memory>
#include <vector>

#include "export/export_files.h"
#include "export/page_drawing.h"
#include "export/rendered_document.h"

namespace vek {

/// The pages of `drawing` as recording surfaces in points.
std::vector<SurfacePtr> RecordPages(const PageDrawing& drawing);

/// The painter of the export `options` ask for; `drawing` must outlive it.
std::unique_ptr<ExportPainter> MakeExportPainter(const PageDrawing& drawing,
                                                 const ExportOptions& options);

}  // namespace vek
