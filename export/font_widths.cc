/*
 * Answers width and drawability questions from caches filled on first use. The const methods write
 * these maps without a lock, so one object must not serve two threads at once.
 */
#include "export/font_widths.h"

#include "export/pdf_file.h"
// Inline: the export module links none of the converter's text helpers.
#include "support/text_encoding.h"

namespace vek {

double FontWidths::RelativeWidth(char32_t code) const {
  if (auto found = widths_.find(code); found != widths_.end()) return found->second;
  const double n = fonts_.Width("n", PdfFace::kSans);
  const std::string letter = Utf8Of(code);
  // An 'n' advance of 0.5 and a letter advance of 0.75 give 1.5; an 'n' without width gives 1 and
  // avoids dividing by zero.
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
    drawn += found->second ? Utf8Of(point) : std::string("?");
  }
  return drawn;
}

}  // namespace vek
