// The files of one export format: a writer makes a file (a piece), hands
// out the painter that draws into it and completes it. A format is one
// writer and one row of the exporter's table (export/exporter.cc).
#pragma once

#include <memory>
#include <string>

#include "export/export_files.h"
#include "page/page_canvas.h"

namespace vek {

/// The part of the page one file shows, in points from its top left
/// corner.
struct PieceFrame {
  double x = 0, y = 0, width = 0, height = 0;
};

class PieceWriter {
 public:
  virtual ~PieceWriter() = default;
  /// Starts the file `path` showing `frame` of the page; false when it
  /// cannot be made.
  virtual bool Begin(const std::string& path, const PieceFrame& frame) = 0;
  /// What draws into the open file; it also takes the page calls while no
  /// file is open.
  virtual PlacedPainter& Painter() = 0;
  /// Whether one file holds every page, each begun by NextPage.
  virtual bool HoldsAllPages() const { return false; }
  virtual void NextPage() {}
  /// Completes the open file, or hands it on to be completed; false when
  /// anything of it failed.
  virtual bool End() = 0;
  /// Waits for the files handed on; returns the number (1-based, in the
  /// order begun) of the first that could not be written, 0 when all were.
  virtual int Finish() { return 0; }
  virtual bool open() const = 0;
};

using MakePieceWriter = std::unique_ptr<PieceWriter> (*)(const ExportOptions& options);

/// The writers of PDF (export/pdf_writer.cc), of PNG, drawn with cairo
/// (export/cairo_files.cc), and of SVG (export/svg_writer.cc).
std::unique_ptr<PieceWriter> MakePdfWriter(const ExportOptions& options);
std::unique_ptr<PieceWriter> MakePngWriter(const ExportOptions& options);
std::unique_ptr<PieceWriter> MakeSvgWriter(const ExportOptions& options);

}  // namespace vek
