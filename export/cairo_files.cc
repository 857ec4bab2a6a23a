// The PDF and PNG files of an export, painted with cairo.
#include <cairo-pdf.h>
#ifdef VEK_HAVE_LIBPNG
#include <png.h>
#endif

#include <algorithm>
#include <csetjmp>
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

namespace vek {

namespace {

constexpr double kPointsPerInch = 72;

struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;
struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

#ifdef VEK_HAVE_LIBPNG
// A page is mostly white with thin lines: the filter on the left neighbour
// and zlib's fastest level compress it nearly as well as cairo's own PNG
// writer (all filters tried, the default level), in a fraction of the time.
// The pixels are the same.
// libpng's errors end the file's writing; one for memory is the run's end.
// Its own handler would print the message, which the converter gives in
// its own words.
void PngError(png_structp png, png_const_charp message) {
  if (std::strstr(message, "memory") != nullptr) *static_cast<bool*>(png_get_error_ptr(png)) = true;
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

bool WriteRgbPng(cairo_surface_t* image, const std::string& file) {
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  bool outOfMemory = false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &outOfMemory, PngError, PngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  outOfMemory = outOfMemory || png == nullptr || info == nullptr;
  volatile bool ok = png != nullptr && info != nullptr;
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
  const bool closed = std::fclose(out) == 0;
  if (outOfMemory) throw std::bad_alloc();
  return closed && ok;
}
#else
bool WriteRgbPng(cairo_surface_t* image, const std::string& file) {
  return cairo_surface_write_to_png(image, file.c_str()) == CAIRO_STATUS_SUCCESS;
}
#endif

/// A PDF file (every page of the document, or one diagram) or a PNG
/// picture, painted by one CairoPainter.
class CairoWriter : public PieceWriter {
 public:
  CairoWriter(bool pdf, double dpi) : pdf_(pdf), dpi_(dpi) {}

  bool Begin(const std::string& path, const PieceFrame& frame) override {
    path_ = path;
    if (pdf_) {
      surface_.reset(cairo_pdf_surface_create(path.c_str(), frame.width, frame.height));
    } else {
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
      cairo_set_source_rgb(cr_.get(), 1, 1, 1);
      cairo_paint(cr_.get());
      cairo_scale(cr_.get(), dpi_ / kPointsPerInch, dpi_ / kPointsPerInch);
    }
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
    if (pdf_) cairo_show_page(cr_.get());
    cr_.reset();
    if (!pdf_) ok = WriteRgbPng(surface_.get(), path_) && ok;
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
  return std::make_unique<CairoWriter>(false, options.dpi);
}

}  // namespace vek
