// Writing a screen image as a PNG file, for screenshots of the viewer and
// for looking at test pictures.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vek {

/// Writes rows of red, green, blue bytes (width x height x 3, top row first)
/// as an 8-bit RGB PNG file. False, leaving no file behind, when the sizes
/// do not match the bytes or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgb);

}  // namespace vek
