#include "screen/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace vek {

namespace {

// libpng reports errors by a long jump back into WriteRows, so WriteRows
// holds nothing that needs a destructor.
bool WriteRows(std::FILE* file, int width, int height, const uint8_t* rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    png_write_row(png, rgb + static_cast<size_t>(y) * rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgb) {
  if (width <= 0 || height <= 0 || width > (1 << 20) || height > (1 << 20) ||
      rgb.size() != static_cast<size_t>(width) * height * 3) {
    return false;
  }
  // Only a plain file of ours is taken away after a failure, never a device
  // or a pipe that the path names.
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  bool removable = !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = WriteRows(file, width, height, rgb.data());
  if (std::fclose(file) != 0) ok = false;
  if (!ok && removable) std::remove(path.c_str());
  return ok;
}

}  // namespace vek
