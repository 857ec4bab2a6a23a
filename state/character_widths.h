// The widths a page back end draws the characters with that the caption
// width table has no letter for (all beyond ASCII but the Latin-1 letters,
// which count as the letter they are built on). Captions and texts are laid
// out with what is drawn: without a back end's widths a character counts
// as wide as '?', which the PostScript document and the screen print for a
// character their fonts lack (and the letters the PostScript fonts have
// beyond Latin-1 are set at about the width of 'n', which the table gives
// '?' too). Inline, for the export module, which implements it.
#pragma once

namespace vek {

class CharacterWidths {
 public:
  virtual ~CharacterWidths() = default;
  /// The advance width `code` is drawn with, as a multiple of the text
  /// font's 'n' (which the width table holds).
  virtual double RelativeWidth(char32_t code) const = 0;
};

}  // namespace vek
