#include "export/font_widths.h"

#include "export/pdf_file.h"

namespace vek {

namespace {

// The UTF-8 bytes of a character (the module links none of the converter's
// text helpers).
std::string Utf8Text(char32_t code) {
  std::string bytes;
  if (code < 0x80) {
    bytes += static_cast<char>(code);
  } else if (code < 0x800) {
    bytes += static_cast<char>(0xC0 | (code >> 6));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes += static_cast<char>(0xE0 | (code >> 12));
    bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (code >> 18));
    bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  }
  return bytes;
}

}  // namespace

double FontWidths::RelativeWidth(char32_t code) const {
  if (auto found = widths_.find(code); found != widths_.end()) return found->second;
  const double n = fonts_.Width("n", PdfFace::kSans);
  const std::string letter = Utf8Text(code);
  const double width = n > 0 ? fonts_.Width(letter, PdfFace::kSans) / n : 1;
  widths_[code] = width;
  return width;
}

std::string FontWidths::Drawable(const std::string& text) const {
  bool ascii = true;
  for (const char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) return text;
  std::string drawn;
  for (const uint32_t point : CodePoints(text)) {
    auto found = covered_.find(point);
    if (found == covered_.end()) {
      found = covered_.emplace(point, fonts_.Covers(point, PdfFace::kSans)).first;
    }
    drawn += found->second ? Utf8Text(point) : std::string("?");
  }
  return drawn;
}

}  // namespace vek
