// What the export's fonts draw a character with: the fonts the PDF sets its
// letters in (export/pdf_fonts: Nimbus Sans, else fontconfig's fallback for
// the character), whose glyphs Pango picks alike for the pictures. A
// character no installed font has is drawn as '?' in every export, as the
// PostScript document prints it, and laid out as wide as that.
#pragma once

#include <map>
#include <string>

#include "export/pdf_fonts.h"
#include "state/character_widths.h"

namespace vek {

class FontWidths : public CharacterWidths {
 public:
  /// The advance of `code` in the sans font (or its fallback, or the '?'
  /// standing in), as a multiple of the font's 'n'; 1 when the font is
  /// missing.
  double RelativeWidth(char32_t code) const override;
  /// `text` (UTF-8) as the exports draw it: each character no font has
  /// replaced by '?'; an ASCII text unchanged without looking at a font.
  std::string Drawable(const std::string& text) const;

 private:
  // The fonts are loaded on the first character beyond ASCII; a lookup
  // caches what it found.
  mutable PdfFonts fonts_;
  mutable std::map<char32_t, double> widths_;
  mutable std::map<char32_t, bool> covered_;
};

}  // namespace vek
