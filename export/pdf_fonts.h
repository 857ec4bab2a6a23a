// The fonts of a PDF export: the fonts the document's PostScript names
// resolve to (Helvetica: Nimbus Sans, Courier: Nimbus Mono PS, Symbol:
// Standard Symbols PS), found with fontconfig and read with HarfBuzz,
// letters they lack from fontconfig's fallback for each character; every
// letter set at its advance width, as PostScript's show does. Each font a
// document used is embedded at its end, subset to its glyphs by HarfBuzz's
// subsetter, as a composite font (Identity-H, the codes are the glyph
// numbers) with a ToUnicode map, so that its text can be searched.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek {

class PdfFile;

/// The document's fonts, by role.
enum class PdfFace { kSans, kSansBold, kMono, kSymbol };

/// Letters of one font in a row: their codes, as the hex digits of a PDF
/// string, and their advance, in units of the font size.
struct PdfGlyphRun {
  int font = 0;
  std::string hex;
  double advance = 0;
};

class PdfFonts {
 public:
  PdfFonts();
  ~PdfFonts();
  PdfFonts(const PdfFonts&) = delete;
  PdfFonts& operator=(const PdfFonts&) = delete;

  /// A new document begins: no glyph is used yet.
  void StartDocument();
  /// The runs `text` (UTF-8) is set in with the font `face`; the glyphs
  /// are marked used. A character no font has is set as '?', as the
  /// PostScript document prints it.
  std::vector<PdfGlyphRun> Layout(const std::string& text, PdfFace face);
  /// Advance width of `text` in `face` as Layout sets it, in units of the
  /// font size.
  double Width(const std::string& text, PdfFace face);
  /// Whether `face` or a fallback font has the character `unicode`; true
  /// too when `face` itself is missing (nothing can stand in then).
  bool Covers(uint32_t unicode, PdfFace face);
  /// The glyph called `name` of `face`, standing for the character
  /// `unicode`; false when the font is missing or lacks it.
  bool NamedGlyph(PdfFace face, const char* name, uint32_t unicode, PdfGlyphRun& run);

  /// The resource name of font `font` ("F0").
  static std::string ResourceName(int font);
  /// Writes every font the document used into `file` and returns the font
  /// resources' dictionary ("<< /F0 12 0 R ... >>"); false in `ok` when a
  /// font could not be subset.
  std::string WriteFonts(PdfFile& file, bool& ok);

 private:
  struct Font;
  /// The font for role `face`, loaded the first time; null when missing.
  Font* FontOf(PdfFace face);
  /// The loaded font fontconfig gives for a character `face` lacks.
  Font* FallbackFor(PdfFace face, uint32_t unicode);
  Font* Load(const std::string& file, int index);
  /// The font and glyph `unicode` is set with in `face` (primary, else a
  /// fallback, else the primary's '?'); `shown` becomes the character
  /// the glyph stands for.
  Font* GlyphFor(Font* primary, PdfFace face, uint32_t unicode, uint32_t& glyph, uint32_t& shown);

  std::vector<std::unique_ptr<Font>> fonts_;
  std::map<std::string, Font*> byFile_;
  Font* faces_[4] = {nullptr, nullptr, nullptr, nullptr};
  bool looked_[4] = {false, false, false, false};
  /// The fallback found for a character of a role (null: none).
  std::map<std::pair<int, uint32_t>, Font*> fallbacks_;
};

}  // namespace vek
