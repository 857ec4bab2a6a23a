#include "export/png_file.h"

#ifdef VEK_HAVE_LIBPNG
#include <png.h>
#endif

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace vek {

#ifdef VEK_HAVE_LIBPNG
namespace {

// cairo's RGB24 pixels are 32-bit words 0x00RRGGBB.
const uint32_t* Row(const unsigned char* data, int stride, int y) {
  return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
}

bool Grey(uint32_t pixel) {
  const uint32_t red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
  return red == green && green == blue;
}

/// Whether every pixel is grey, so that one channel tells all three.
bool AllGrey(const unsigned char* data, int width, int height, int stride) {
  for (int y = 0; y < height; ++y) {
    const uint32_t* pixels = Row(data, stride, y);
    for (int x = 0; x < width; ++x) {
      if (!Grey(pixels[x])) return false;
    }
  }
  return true;
}

/// The pixels of a painted picture as the encoder reads them.
struct Picture {
  const unsigned char* data;
  int width, height, stride;
  bool grey;
};

// libpng's errors end the file's writing; one for memory is the run's end.
// Its own handler would print the message, which the converter gives in
// its own words.
void PngError(png_structp png, png_const_charp message) {
  if (std::strstr(message, "memory") != nullptr) *static_cast<bool*>(png_get_error_ptr(png)) = true;
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// libpng reports a failure by a long jump back to its setjmp: nothing of
// this function's own is changed after it, so nothing is lost.
bool Encode(png_structp png, png_infop info, std::FILE* out, const Picture& picture,
            std::vector<png_byte>& row) {
  constexpr int kZlibLevel = 1;
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8,
               picture.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, picture.grey ? PNG_FILTER_NONE : PNG_FILTER_SUB);
  png_set_compression_level(png, kZlibLevel);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    const uint32_t* pixels = Row(picture.data, picture.stride, y);
    if (picture.grey) {
      for (int x = 0; x < picture.width; ++x) row[x] = static_cast<png_byte>(pixels[x]);
    } else {
      for (int x = 0; x < picture.width; ++x) {
        row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
        row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
        row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

// A page is mostly white with thin lines: zlib's fastest level compresses
// it nearly as well as cairo's own PNG writer (all filters tried, the
// default level), in a fraction of the time. A page without colour is
// written with one channel, a third of the bytes to compress, and there no
// filter at all is both the fastest and the smallest (bench/README.md has
// the measurement of filters and levels); the pixels it decodes to are the
// same. RGB pages keep the filter on the left neighbour.
bool WritePagePng(cairo_surface_t* image, std::FILE* out) {
  cairo_surface_flush(image);
  Picture picture{cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
                  cairo_image_surface_get_height(image), cairo_image_surface_get_stride(image),
                  false};
  picture.grey = AllGrey(picture.data, picture.width, picture.height, picture.stride);
  bool outOfMemory = false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &outOfMemory, PngError, PngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  outOfMemory = outOfMemory || png == nullptr || info == nullptr;
  std::vector<png_byte> row(static_cast<size_t>(picture.width) * (picture.grey ? 1 : 3));
  const bool ok = png != nullptr && info != nullptr && Encode(png, info, out, picture, row);
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  const bool closed = std::fclose(out) == 0;
  if (outOfMemory) throw std::bad_alloc();
  return closed && ok;
}
#else
bool WritePagePng(cairo_surface_t* image, std::FILE* out) {
  auto write = [](void* file, const unsigned char* data, unsigned int size) {
    return std::fwrite(data, 1, size, static_cast<std::FILE*>(file)) == size
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
  };
  const bool ok = cairo_surface_write_to_png_stream(image, write, out) == CAIRO_STATUS_SUCCESS;
  return std::fclose(out) == 0 && ok;
}
#endif

bool WritePagePng(cairo_surface_t* image, const std::string& file) {
  std::FILE* out = std::fopen(file.c_str(), "wbe");
  return out != nullptr && WritePagePng(image, out);
}

}  // namespace vek
