// The PDF and PNG files of an export, painted with cairo.
#include <cairo-pdf.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "export/cairo_painter.h"
#include "export/piece_writer.h"
#include "export/png_file.h"
#include "export/png_pages.h"

namespace vek {

namespace {

constexpr double kPointsPerInch = 72;

/// A PDF file (every page of the document, or one diagram) or a PNG
/// picture, painted by one CairoPainter.
class CairoWriter : public PieceWriter {
 public:
  CairoWriter(bool pdf, double dpi) : pdf_(pdf), dpi_(dpi) {}

  // On failure the surface is dropped before a context exists, so open() stays false and End
  // returns false.
  bool Begin(const std::string& path, const PieceFrame& frame) override {
    path_ = path;
    if (pdf_) {
      surface_.reset(cairo_pdf_surface_create(path.c_str(), frame.width, frame.height));
    } else {
      // Frame sizes are in points: at 144 dpi the scale is 2, and a width of 100.3 gives
      // lround(200.6) = 201 pixels. The floor of 1 keeps a tiny frame from rounding to an empty
      // picture.
      const double scale = dpi_ / kPointsPerInch;
      const int width = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
      const int height = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
      surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    }
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
      const bool outOfMemory = cairo_surface_status(surface_.get()) == CAIRO_STATUS_NO_MEMORY;
      surface_.reset();
      if (outOfMemory) throw std::bad_alloc();
      return false;
    }
    cr_.reset(cairo_create(surface_.get()));
    if (!pdf_) {
      // A new RGB24 image starts out black, so the paper is painted white before anything else.
      cairo_set_source_rgb(cr_.get(), 1, 1, 1);
      cairo_paint(cr_.get());
      cairo_scale(cr_.get(), dpi_ / kPointsPerInch, dpi_ / kPointsPerInch);
    }
    // Follows the scale, so the frame's corner is given in points for both kinds of file.
    cairo_translate(cr_.get(), -frame.x, -frame.y);
    painter_.SetTarget(cr_.get());
    return true;
  }

  PlacedPainter& Painter() override { return painter_; }
  bool HoldsAllPages() const override { return pdf_; }
  void NextPage() override { cairo_show_page(cr_.get()); }

  bool End() override {
    painter_.SetTarget(nullptr);
    if (cr_ == nullptr) return false;
    // Memory that ran out while painting ends the run, as it does anywhere.
    if (cairo_status(cr_.get()) == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
    bool ok = cairo_status(cr_.get()) == CAIRO_STATUS_SUCCESS && painter_.ok();
    // Emits the last page, so NextPage belongs between pages; a call after the last one would add
    // an empty page.
    if (pdf_) cairo_show_page(cr_.get());
    cr_.reset();
    // The call stands before ok, so the picture is written even when painting failed, and the
    // failure is still returned.
    if (!pdf_) ok = WritePagePng(surface_.get(), path_) && ok;
    // Finishing writes out the rest of the PDF, so the status read next also covers late write
    // errors.
    cairo_surface_finish(surface_.get());
    ok = cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS && ok;
    surface_.reset();
    return ok;
  }

  bool open() const override { return cr_ != nullptr; }

 private:
  bool pdf_;
  double dpi_;
  std::string path_;
  CairoPainter painter_;
  SurfacePtr surface_;
  ContextPtr cr_;
};

}  // namespace

std::unique_ptr<PieceWriter> MakePngWriter(const ExportOptions& options) {
  const int workers = PngWorkerCount(options.jobs);
  if (workers > 1) return MakeParallelPngWriter(options, workers);
  return std::make_unique<CairoWriter>(false, options.dpi);
}

}  // namespace vek
