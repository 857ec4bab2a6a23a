#include "screen/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace vek {

namespace {

constexpr int kPaletteColors = 16;

/// The header of one image and how its rows are made, one at a time.
struct PngLayout {
  int width = 0;
  int height = 0;
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_RGB;
  const std::array<RgbColor, kPaletteColors>* palette = nullptr;
  /// Fills row y (rowBytes of it) of the image as PNG packs it.
  std::function<void(int y, uint8_t* row)> makeRow;
  size_t rowBytes = 0;
};

// libpng reports errors by a long jump back into WriteRows, so WriteRows
// holds nothing that needs a destructor; the row buffer is the caller's.
bool WriteRows(std::FILE* file, const PngLayout& layout, uint8_t* row) {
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
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
               static_cast<png_uint_32>(layout.height), layout.bitDepth, layout.colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.palette != nullptr) {
    png_color colors[kPaletteColors];
    for (int k = 0; k < kPaletteColors; ++k) {
      const RgbColor& from = (*layout.palette)[static_cast<size_t>(k)];
      colors[k] = png_color{from[0], from[1], from[2]};
    }
    png_set_PLTE(png, info, colors, kPaletteColors);
    // A screen of a few flat colours: filtering gains nothing, and zlib's
    // fastest level writes it three times as fast as the default level,
    // for a file a little larger.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
  }
  png_write_info(png, info);
  for (int y = 0; y < layout.height; ++y) {
    layout.makeRow(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool SizesFit(int width, int height, size_t bytes, size_t bytesPerPixel) {
  return width > 0 && height > 0 && width <= (1 << 20) && height <= (1 << 20) &&
         bytes == static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel;
}

bool WriteFile(const std::string& path, const PngLayout& layout) {
  // Only a plain file of ours is taken away after a failure, never a device
  // or a pipe that the path names.
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  bool removable = !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
  std::vector<uint8_t> row(layout.rowBytes);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = WriteRows(file, layout, row.data());
  if (std::fclose(file) != 0) ok = false;
  if (!ok && removable) std::remove(path.c_str());
  return ok;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgb) {
  if (!SizesFit(width, height, rgb.size(), 3)) return false;
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.rowBytes = static_cast<size_t>(width) * 3;
  layout.makeRow = [&](int y, uint8_t* row) {
    const uint8_t* from = rgb.data() + static_cast<size_t>(y) * layout.rowBytes;
    std::copy(from, from + layout.rowBytes, row);
  };
  return WriteFile(path, layout);
}

bool WritePalettePng(const std::string& path, int width, int height,
                     std::span<const uint8_t> colors, const std::array<RgbColor, 16>& palette) {
  if (!SizesFit(width, height, colors.size(), 1)) return false;
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bitDepth = 4;
  layout.colorType = PNG_COLOR_TYPE_PALETTE;
  layout.palette = &palette;
  layout.rowBytes = (static_cast<size_t>(width) + 1) / 2;
  layout.makeRow = [&](int y, uint8_t* row) {
    // Two pixels a byte, the left one in the high half.
    const uint8_t* from = colors.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; x += 2) {
      const uint8_t right = x + 1 < width ? from[x + 1] & 0x0F : 0;
      row[x / 2] = static_cast<uint8_t>((from[x] & 0x0F) << 4 | right);
    }
  };
  return WriteFile(path, layout);
}

}  // namespace vek
