#include "export/exporter.h"

#include <cairo-pdf.h>
#include <cmath>
#include <cstdio>
#include <functional>

#include "export/cairo_painter.h"
#include "export/svg_writer.h"

namespace vek {

namespace {

/// Room left around a diagram cut out on its own, in points.
constexpr double kSplitMargin = 6;
constexpr double kPointsPerInch = 72;

struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

/// One picture to write: a page, or a diagram cropped to its ink.
struct Piece {
  SurfacePtr surface;
  double x = 0, y = 0, width = 0, height = 0;  ///< points, in the surface
  const DrawnPage* page = nullptr;
  const DiagramDrawing* diagram = nullptr;
};

SurfacePtr RecordOnPage(const CairoPainter& painter,
                        const std::function<void(cairo_t*)>& paint) {
  cairo_rectangle_t extents{0, 0, painter.PageWidth(), painter.PageHeight()};
  SurfacePtr surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
  ContextPtr cr(cairo_create(surface.get()));
  paint(cr.get());
  return surface;
}

std::vector<Piece> Pieces(const PageDrawing& drawing, bool split) {
  const CairoPainter painter(drawing.paperSize(), drawing.inColor());
  std::vector<Piece> pieces;
  for (const DrawnPage& page : drawing.pages()) {
    if (!split) {
      Piece& piece = pieces.emplace_back();
      piece.surface = RecordOnPage(painter, [&](cairo_t* cr) { painter.PaintPage(cr, page); });
      piece.width = painter.PageWidth();
      piece.height = painter.PageHeight();
      piece.page = &page;
      continue;
    }
    for (const DiagramDrawing& diagram : page.diagrams) {
      Piece& piece = pieces.emplace_back();
      piece.surface =
          RecordOnPage(painter, [&](cairo_t* cr) { painter.PaintDiagram(cr, diagram); });
      double x, y, w, h;
      cairo_recording_surface_ink_extents(piece.surface.get(), &x, &y, &w, &h);
      piece.x = std::floor(x - kSplitMargin);
      piece.y = std::floor(y - kSplitMargin);
      piece.width = std::ceil(w + 2 * kSplitMargin);
      piece.height = std::ceil(h + 2 * kSplitMargin);
      piece.diagram = &diagram;
    }
  }
  return pieces;
}

void Paint(cairo_t* cr, const Piece& piece) {
  cairo_set_source_surface(cr, piece.surface.get(), -piece.x, -piece.y);
  cairo_paint(cr);
}

bool WritePdf(const std::vector<Piece>& pieces, size_t first, size_t count,
              const std::string& file) {
  cairo_surface_t* pdf = cairo_pdf_surface_create(file.c_str(), pieces[first].width,
                                                  pieces[first].height);
  ContextPtr cr(cairo_create(pdf));
  for (size_t i = first; i < first + count; ++i) {
    cairo_pdf_surface_set_size(pdf, pieces[i].width, pieces[i].height);
    Paint(cr.get(), pieces[i]);
    cairo_show_page(cr.get());
  }
  cr.reset();
  cairo_surface_finish(pdf);
  const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  return ok;
}

bool WritePng(const Piece& piece, double dpi, const std::string& file) {
  const double scale = dpi / kPointsPerInch;
  const int width = std::max(1, static_cast<int>(std::lround(piece.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(piece.height * scale)));
  SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  ContextPtr cr(cairo_create(image.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_scale(cr.get(), scale, scale);
  Paint(cr.get(), piece);
  cr.reset();
  return cairo_surface_write_to_png(image.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool WriteSvg(const PageDrawing& drawing, const Piece& piece, const std::string& file) {
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  const SvgFrame frame{piece.x, piece.y, piece.width, piece.height};
  const std::string svg = piece.page != nullptr ? SvgOfPage(drawing, *piece.page, frame)
                                                : SvgOfDiagram(drawing, *piece.diagram, frame);
  const bool ok = std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
  return std::fclose(out) == 0 && ok;
}

}  // namespace

std::vector<SurfacePtr> RecordPages(const PageDrawing& drawing) {
  std::vector<SurfacePtr> pages;
  for (Piece& piece : Pieces(drawing, false)) pages.push_back(std::move(piece.surface));
  return pages;
}

namespace {

class CairoExportPainter : public ExportPainter {
 public:
  CairoExportPainter(const PageDrawing& drawing, const ExportOptions& options)
      : drawing_(drawing), options_(options), pieces_(Pieces(drawing, options.split)) {}

  int FileCount() const override {
    if (pieces_.empty()) return 0;
    return OneFile() ? 1 : static_cast<int>(pieces_.size());
  }

  bool WriteFile(int index, const std::string& path) override {
    const auto i = static_cast<size_t>(index);
    switch (options_.format) {
      case ExportFormat::kPdf:
        return WritePdf(pieces_, OneFile() ? 0 : i, OneFile() ? pieces_.size() : 1, path);
      case ExportFormat::kPng:
        return WritePng(pieces_[i], options_.dpi, path);
      case ExportFormat::kSvg:
        return WriteSvg(drawing_, pieces_[i], path);
      case ExportFormat::kPostScript:
        break;
    }
    return false;
  }

 private:
  // A PDF holds all pages in one file; only a split one is cut into files.
  bool OneFile() const { return options_.format == ExportFormat::kPdf && !options_.split; }

  const PageDrawing& drawing_;
  ExportOptions options_;
  std::vector<Piece> pieces_;
};

}  // namespace

std::unique_ptr<ExportPainter> MakeExportPainter(const PageDrawing& drawing,
                                                 const ExportOptions& options) {
  return std::make_unique<CairoExportPainter>(drawing, options);
}

}  // namespace vek
