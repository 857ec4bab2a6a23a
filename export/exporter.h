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

class CairoPainter;

/// `page` as `painter` paints it, as a recording surface in points.
SurfacePtr RecordPage(const CairoPainter& painter, const DrawnPage& page);

/// The painter of the export `options` ask for; `drawing` must outlive it.
std::unique_ptr<ExportPainter> MakeExportPainter(const PageDrawing& drawing,
                                                 const ExportOptions& options);

}  // namespace vek
