#include "export/urw_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace vek {

namespace {

/// Font units in the size of a text.
constexpr double kUnitsPerSize = 1000;
/// The export's text layout (Pango with HarfBuzz) takes the size in whole
/// 1024ths of the text's unit and scales each advance, and each kerning,
/// from font units to those steps with a 16-bit fixed-point factor.
constexpr double kLayoutSteps = 1024;
constexpr int kFactorBits = 16;

// `units` font units at `size`, in layout steps, rounded as HarfBuzz does.
long Steps(long units, double size) {
  const auto sizeSteps = static_cast<int64_t>(size * kLayoutSteps);
  const int64_t factor = (sizeSteps << kFactorBits) / static_cast<int64_t>(kUnitsPerSize);
  return static_cast<long>((units * factor + (int64_t{1} << (kFactorBits - 1))) >> kFactorBits);
}

/// The advance given to a character the fonts lack, which a renderer takes
/// from a fallback font: half the size, a whole one for the wide characters
/// of East Asian scripts.
constexpr int kMissingAdvance = 500;
constexpr int kWideAdvance = 1000;

const urw::FontMetrics& FontOf(const TextStyle& style) {
  return urw::kFonts[(style.mono ? 2 : 0) + (style.bold ? 1 : 0)];
}

bool Wide(char32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
         (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

int AdvanceOf(const urw::FontMetrics& font, char32_t code) {
  const urw::Advance* end = font.advances + font.advanceCount;
  const urw::Advance* at = std::lower_bound(
      font.advances, end, code, [](const urw::Advance& a, char32_t c) { return a.code < c; });
  if (at != end && at->code == code) return at->width;
  return Wide(code) ? kWideAdvance : kMissingAdvance;
}

int KerningOf(const urw::FontMetrics& font, char32_t first, char32_t second) {
  const urw::Kerning* end = font.kerning + font.kerningCount;
  const urw::Kerning* at =
      std::lower_bound(font.kerning, end, std::pair{first, second},
                       [](const urw::Kerning& k, const std::pair<char32_t, char32_t>& p) {
                         return k.first < p.first || (k.first == p.first && k.second < p.second);
                       });
  if (at != end && at->first == first && at->second == second) return at->value;
  return 0;
}

// The characters of UTF-8 `text`; a byte that starts no character stands
// for one character of its own, as a renderer shows it.
std::vector<char32_t> Characters(std::string_view text) {
  std::vector<char32_t> codes;
  for (size_t at = 0; at < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    size_t next = at + 1;
    while (next < text.size() && next < at + static_cast<size_t>(length) &&
           (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
      code = (code << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
      ++next;
    }
    codes.push_back(code);
    at = next;
  }
  return codes;
}

}  // namespace

double UrwTextMetrics::Width(const std::string& text, const TextStyle& style) {
  const urw::FontMetrics& font = FontOf(style);
  long steps = 0;
  for (char32_t code : Characters(text)) steps += Steps(AdvanceOf(font, code), style.size);
  return static_cast<double>(steps) / kLayoutSteps;
}

std::vector<double> UrwTextMetrics::CharacterOffsets(const std::string& text,
                                                     const TextStyle& style, bool kerned) {
  const urw::FontMetrics& font = FontOf(style);
  const std::vector<char32_t> codes = Characters(text);
  std::vector<double> offsets;
  long steps = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    offsets.push_back(static_cast<double>(steps) / kLayoutSteps);
    steps += Steps(AdvanceOf(font, codes[i]), style.size);
    if (kerned && i + 1 < codes.size()) {
      steps += Steps(KerningOf(font, codes[i], codes[i + 1]), style.size);
    }
  }
  return offsets;
}

std::vector<OutlineElement> UrwTextMetrics::CopyrightSign(const DateLine& date) {
  const double scale = kDateSignSize / kUnitsPerSize;
  auto place = [&](const int* xy, int k) {
    return Point{date.signX + xy[2 * k] * scale, date.y - xy[2 * k + 1] * scale};
  };
  std::vector<OutlineElement> outline;
  for (size_t i = 0; i < urw::kCopyrightSansSize; ++i) {
    const urw::OutlinePiece& piece = urw::kCopyrightSans[i];
    OutlineElement element;
    switch (piece.type) {
      case 'M':
        element.type = OutlineElement::Type::kMove;
        break;
      case 'L':
        element.type = OutlineElement::Type::kLine;
        break;
      case 'C':
        element.type = OutlineElement::Type::kCurve;
        break;
      default:
        element.type = OutlineElement::Type::kClose;
        break;
    }
    const int points = piece.type == 'C' ? 3 : piece.type == 'Z' ? 0 : 1;
    for (int k = 0; k < points; ++k) element.points[k] = place(piece.xy, k);
    outline.push_back(element);
  }
  return outline;
}

}  // namespace vek
