// Writing a screen image as a PNG file, for screenshots of the viewer and
// for looking at test pictures.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vek {

/// One palette colour: red, green, blue (0..255).
using RgbColor = std::array<uint8_t, 3>;

/// Writes rows of red, green, blue bytes (width x height x 3, top row first)
/// as an 8-bit RGB PNG file. False, leaving no file behind, when the sizes
/// do not match the bytes or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgb);

/// Writes colour numbers 0..15 (width x height, top row first) as a 4-bit
/// palette PNG file with these 16 colours: a sixth of the bytes of RGB rows
/// to compress, no filtering and zlib's fastest level, which suit a few
/// flat colours. Decoded, the pixels are those of WritePng of the same image.
/// False, leaving no file behind, as WritePng.
bool WritePalettePng(const std::string& path, int width, int height,
                     std::span<const uint8_t> colors, const std::array<RgbColor, 16>& palette);

}  // namespace vek
