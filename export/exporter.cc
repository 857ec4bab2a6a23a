#include "export/exporter.h"

#include <cairo-pdf.h>
#ifdef VEK_HAVE_LIBPNG
#include <png.h>
#endif

#include <csetjmp>
#include <cstdint>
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
  double x = 0, y = 0, width = 0, height = 0;  ///< points, on the page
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

// The pieces in the order of their files. A diagram cut out on its own is
// recorded once to find its ink; every piece is then painted straight onto
// its file's surface, never replayed from a recording.
std::vector<Piece> Pieces(const PageDrawing& drawing, const CairoPainter& painter, bool split) {
  std::vector<Piece> pieces;
  for (const DrawnPage& page : drawing.pages()) {
    if (!split) {
      Piece& piece = pieces.emplace_back();
      piece.width = painter.PageWidth();
      piece.height = painter.PageHeight();
      piece.page = &page;
      continue;
    }
    for (const DiagramDrawing& diagram : page.diagrams) {
      Piece& piece = pieces.emplace_back();
      const SurfacePtr ink =
          RecordOnPage(painter, [&](cairo_t* cr) { painter.PaintDiagram(cr, diagram); });
      double x, y, w, h;
      cairo_recording_surface_ink_extents(ink.get(), &x, &y, &w, &h);
      piece.x = std::floor(x - kSplitMargin);
      piece.y = std::floor(y - kSplitMargin);
      piece.width = std::ceil(w + 2 * kSplitMargin);
      piece.height = std::ceil(h + 2 * kSplitMargin);
      piece.diagram = &diagram;
    }
  }
  return pieces;
}

void Paint(cairo_t* cr, const CairoPainter& painter, const Piece& piece) {
  cairo_save(cr);
  cairo_translate(cr, -piece.x, -piece.y);
  if (piece.page != nullptr) {
    painter.PaintPage(cr, *piece.page);
  } else {
    painter.PaintDiagram(cr, *piece.diagram);
  }
  cairo_restore(cr);
}

bool WritePdf(const CairoPainter& painter, const std::vector<Piece>& pieces, size_t first,
              size_t count, const std::string& file) {
  cairo_surface_t* pdf = cairo_pdf_surface_create(file.c_str(), pieces[first].width,
                                                  pieces[first].height);
  ContextPtr cr(cairo_create(pdf));
  for (size_t i = first; i < first + count; ++i) {
    cairo_pdf_surface_set_size(pdf, pieces[i].width, pieces[i].height);
    Paint(cr.get(), painter, pieces[i]);
    cairo_show_page(cr.get());
  }
  cr.reset();
  cairo_surface_finish(pdf);
  const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  return ok;
}

#ifdef VEK_HAVE_LIBPNG
// A page is mostly white with thin lines: the filter on the left neighbour
// and zlib's fastest level compress it nearly as well as cairo's own PNG
// writer (all filters tried, the default level), in a fraction of the time.
// The pixels are the same.
bool WriteRgbPng(cairo_surface_t* image, const std::string& file) {
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  bool ok = png != nullptr && info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) != 0) ok = false;
  if (ok) {
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      // cairo's RGB24 pixels are 32-bit words 0x00RRGGBB.
      const auto* pixels = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < width; ++x) {
        row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
        row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
        row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  return std::fclose(out) == 0 && ok;
}
#else
bool WriteRgbPng(cairo_surface_t* image, const std::string& file) {
  return cairo_surface_write_to_png(image, file.c_str()) == CAIRO_STATUS_SUCCESS;
}
#endif

bool WritePng(const CairoPainter& painter, const Piece& piece, double dpi,
              const std::string& file) {
  const double scale = dpi / kPointsPerInch;
  const int width = std::max(1, static_cast<int>(std::lround(piece.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(piece.height * scale)));
  SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  ContextPtr cr(cairo_create(image.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_scale(cr.get(), scale, scale);
  Paint(cr.get(), painter, piece);
  cr.reset();
  return WriteRgbPng(image.get(), file);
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

SurfacePtr RecordPage(const CairoPainter& painter, const DrawnPage& page) {
  return RecordOnPage(painter, [&](cairo_t* cr) { painter.PaintPage(cr, page); });
}

namespace {

class CairoExportPainter : public ExportPainter {
 public:
  CairoExportPainter(const PageDrawing& drawing, const ExportOptions& options)
      : drawing_(drawing),
        options_(options),
        painter_(drawing.paperSize(), drawing.inColor()),
        pieces_(Pieces(drawing, painter_, options.split)) {}

  int FileCount() const override {
    if (pieces_.empty()) return 0;
    return OneFile() ? 1 : static_cast<int>(pieces_.size());
  }

  bool WriteFile(int index, const std::string& path) override {
    const auto i = static_cast<size_t>(index);
    switch (options_.format) {
      case ExportFormat::kPdf:
        return WritePdf(painter_, pieces_, OneFile() ? 0 : i, OneFile() ? pieces_.size() : 1, path);
      case ExportFormat::kPng:
        return WritePng(painter_, pieces_[i], options_.dpi, path);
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
  CairoPainter painter_;
  std::vector<Piece> pieces_;
};

}  // namespace

std::unique_ptr<ExportPainter> MakeExportPainter(const PageDrawing& drawing,
                                                 const ExportOptions& options) {
  return std::make_unique<CairoExportPainter>(drawing, options);
}

}  // namespace vek
