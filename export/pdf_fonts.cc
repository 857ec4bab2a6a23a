/*
 * Turns text into runs of glyph codes for a PDF page and then embeds the fonts those codes refer
 * to. A face is looked up through fontconfig, loaded with HarfBuzz and kept; characters it lacks
 * come from a fallback font or become a question mark. Layout and NamedGlyph note each glyph they
 * hand out in its font, and WriteFonts embeds just the noted ones, so it has to run after the
 * document's last text is laid out. StartDocument clears these notes while the loaded fonts and
 * the lookups stay for the next document.
 */
#include "export/pdf_fonts.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cstring>

#include "export/pdf_file.h"

namespace vek {

namespace {

constexpr int kFaceCount = 4;

// What fontconfig is asked for in place of a PdfFace. The rows are indexed by the enum's value, as
// are `looked_` and `faces_`, so a new face needs its row at the same position.
struct FaceRequest {
  const char* family;
  int weight;
};
// In the order of PdfFace.
constexpr FaceRequest kFaceRequests[kFaceCount] = {
    {"Nimbus Sans", FC_WEIGHT_REGULAR},
    {"Nimbus Sans", FC_WEIGHT_BOLD},
    {"Nimbus Mono PS", FC_WEIGHT_REGULAR},
    {"Standard Symbols PS", FC_WEIGHT_REGULAR},
};

/// PDF's glyph space: 1000 units to the em.
constexpr double kGlyphSpace = 1000;
/// Entries of one bfchar block of a CMap, at most 100.
constexpr size_t kCMapBlock = 100;

const char kHex[] = "0123456789ABCDEF";

// Always four digits, highest first: 0x1A2 becomes "01A2". Bits above the sixteenth are dropped.
// Page contents need this fixed width, since every glyph code there is two bytes.
void AppendHex4(std::string& out, uint32_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// Characters beyond U+FFFF take a surrogate pair: U+1D11E less 0x10000 is 0xD11E, giving
// "D834DD1E".
std::string Utf16Hex(uint32_t point) {
  std::string hex;
  if (point >= 0x10000) {
    point -= 0x10000;
    AppendHex4(hex, 0xD800 + (point >> 10));
    AppendHex4(hex, 0xDC00 + (point & 0x3FF));
  } else {
    AppendHex4(hex, point);
  }
  return hex;
}

// Whether WriteFonts can embed the font, as it knows CFF and TrueType outlines. A font that does
// not state its format is passed over.
bool Readable(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const char* name = reinterpret_cast<const char*>(format);
  return std::strcmp(name, "CFF") == 0 || std::strcmp(name, "TrueType") == 0;
}

// The file (and face index) of a font fontconfig gives for `pattern`,
// which it consumes: the first that `accept` takes.
template <typename Accept>
bool FindFont(FcPattern* pattern, Accept accept, std::string& file, int& index) {
  // fontconfig expects both substitutions to be done on a pattern before it is sorted against the
  // fonts.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Gives the fonts nearest first. FcFalse keeps those that add no new characters to the ones
  // before them; trimmed, the list could lack the font `accept` looks for.
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  bool found = false;
  for (int i = 0; set != nullptr && i < set->nfont && !found; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* name = nullptr;
    if (!Readable(font) || !accept(font) ||
        FcPatternGetString(font, FC_FILE, 0, &name) != FcResultMatch) {
      continue;
    }
    // Copied here because `name` points into the font set, which is destroyed below.
    file = reinterpret_cast<const char*>(name);
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    found = true;
  }
  if (set != nullptr) FcFontSetDestroy(set);
  FcPatternDestroy(pattern);
  return found;
}

// The caller owns the result; passing it to FindFont gives it up.
FcPattern* FacePattern(PdfFace face) {
  const FaceRequest& request = kFaceRequests[static_cast<int>(face)];
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family));
  FcPatternAddInteger(pattern, FC_WEIGHT, request.weight);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  return pattern;
}

// Signed, as the font box's edges may be negative: FF 38 gives -200. Going through unsigned char
// keeps a high byte from being sign-extended into the other bits.
int16_t BigEndian16(const char* p) {
  return static_cast<int16_t>((static_cast<unsigned char>(p[0]) << 8) |
                              static_cast<unsigned char>(p[1]));
}

// Six capital letters naming the subset, from the glyphs it holds.
std::string SubsetTag(const std::map<uint32_t, uint32_t>& glyphs, int font) {
  uint64_t hash = 1469598103934665603ull ^ static_cast<uint64_t>(font);
  for (const auto& [glyph, unicode] : glyphs) hash = (hash ^ glyph) * 1099511628211ull;
  std::string tag;
  // The hash is written in base 26, lowest digit first, so 27 would give "BBAAAA". The map is
  // sorted, so the same glyphs in the same font give the same tag in whatever order they were
  // used.
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag;
}

}  // namespace

// A loaded font with its HarfBuzz handles, which it owns. `number` is its place in `fonts_` and
// makes its resource name. The pointers handed out stay valid as `fonts_` grows, since the vector
// holds the fonts by unique_ptr.
struct PdfFonts::Font {
  int number = 0;
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  double upem = 1000;
  bool cff = false;
  std::string postScriptName;
  /// The glyphs the document used, each with the first character it stood
  /// for.
  std::map<uint32_t, uint32_t> used;

  // HarfBuzz counts references, so each handle gives up just its own. They are null when Load
  // could not read the file.
  ~Font() {
    if (font != nullptr) hb_font_destroy(font);
    if (face != nullptr) hb_face_destroy(face);
    if (blob != nullptr) hb_blob_destroy(blob);
  }
  // In ems, to be multiplied by the font size. HarfBuzz's scale is the units per em unless set
  // otherwise, so an advance of 500 at 1000 units gives 0.5.
  double Advance(uint32_t glyph) const {
    return static_cast<double>(hb_font_get_glyph_h_advance(font, glyph)) / upem;
  }
};

PdfFonts::PdfFonts() = default;
PdfFonts::~PdfFonts() = default;

// Without this the next document would also embed the glyphs of the one before.
void PdfFonts::StartDocument() {
  for (const auto& font : fonts_) font->used.clear();
}

std::string PdfFonts::ResourceName(int font) { return "F" + std::to_string(font); }

PdfFonts::Font* PdfFonts::Load(const std::string& file, int index) {
  // The line break keeps path and index apart: "a1" with index 2 and "a" with index 12 would
  // otherwise share a key.
  const std::string key = file + "\n" + std::to_string(index);
  if (auto found = byFile_.find(key); found != byFile_.end()) return found->second;
  auto font = std::make_unique<Font>();
  font->blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (font->blob == nullptr) {
    // The failure is remembered too, so the file is not tried again for each character.
    byFile_[key] = nullptr;
    return nullptr;
  }
  font->face = hb_face_create(font->blob, static_cast<unsigned>(index));
  font->font = hb_font_create(font->face);
  font->upem = hb_face_get_upem(font->face);
  hb_blob_t* cff = hb_face_reference_table(font->face, HB_TAG('C', 'F', 'F', ' '));
  // An absent table comes back as an empty blob, so its length tells CFF outlines from TrueType
  // ones.
  font->cff = hb_blob_get_length(cff) > 0;
  hb_blob_destroy(cff);
  char name[128];
  unsigned length = sizeof name;
  hb_ot_name_get_utf8(font->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length,
                      name);
  // A font name is a PDF name: only its plain characters are kept.
  for (unsigned i = 0; i < length && name[i] != '\0'; ++i) {
    const char c = name[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
      font->postScriptName += c;
    }
  }
  // Read before the font is added, so the first one is 0 and its resource F0.
  font->number = static_cast<int>(fonts_.size());
  if (font->postScriptName.empty()) font->postScriptName = "Font" + std::to_string(font->number);
  Font* loaded = font.get();
  fonts_.push_back(std::move(font));
  byFile_[key] = loaded;
  return loaded;
}

PdfFonts::Font* PdfFonts::FontOf(PdfFace face) {
  const int role = static_cast<int>(face);
  // `looked_` is kept apart from `faces_` so that a search that found nothing is not repeated: the
  // face then stays null.
  if (!looked_[role]) {
    looked_[role] = true;
    const char* family = kFaceRequests[role].family;
    std::string file;
    int index = 0;
    // The family asked for first: another sets the letters at other
    // widths than the document's.
    auto sameFamily = [family](FcPattern* font) {
      FcChar8* found = nullptr;
      return FcPatternGetString(font, FC_FAMILY, 0, &found) == FcResultMatch &&
             std::strcmp(reinterpret_cast<const char*>(found), family) == 0;
    };
    // Without it, fontconfig's nearest font still shows the text.
    auto any = [](FcPattern*) { return true; };
    // FindFont consumes its pattern, so the second try needs a new one.
    if (FindFont(FacePattern(face), sameFamily, file, index) ||
        FindFont(FacePattern(face), any, file, index)) {
      faces_[role] = Load(file, index);
    }
  }
  return faces_[role];
}

PdfFonts::Font* PdfFonts::FallbackFor(PdfFace face, uint32_t unicode) {
  const auto key = std::make_pair(static_cast<int>(face), unicode);
  if (auto found = fallbacks_.find(key); found != fallbacks_.end()) return found->second;
  FcPattern* pattern = FacePattern(face);
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, unicode);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  // The pattern keeps its own hold on the set, so ours can go.
  FcCharSetDestroy(wanted);
  auto hasIt = [unicode](FcPattern* font) {
    FcCharSet* set = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &set) == FcResultMatch &&
           FcCharSetHasChar(set, unicode);
  };
  std::string file;
  int index = 0;
  Font* font = FindFont(pattern, hasIt, file, index) ? Load(file, index) : nullptr;
  hb_codepoint_t glyph = 0;
  // fontconfig's list of characters is not enough: the font as HarfBuzz reads it must have the
  // glyph, or the result is remembered as null.
  if (font != nullptr && !hb_font_get_nominal_glyph(font->font, unicode, &glyph)) font = nullptr;
  fallbacks_[key] = font;
  return font;
}

// Tries the face's own font, then the fallback, then a question mark from the face's own font, or
// glyph 0 if even that is missing. `shown` is the character the glyph stands for, so it differs
// from `unicode` when a question mark stepped in. `primary` must not be null.
PdfFonts::Font* PdfFonts::GlyphFor(Font* primary, PdfFace face, uint32_t unicode,
                                   uint32_t& glyph, uint32_t& shown) {
  shown = unicode;
  hb_codepoint_t found = 0;
  if (hb_font_get_nominal_glyph(primary->font, unicode, &found)) {
    glyph = found;
    return primary;
  }
  Font* fallback = FallbackFor(face, unicode);
  if (fallback != nullptr && hb_font_get_nominal_glyph(fallback->font, unicode, &found)) {
    glyph = found;
    return fallback;
  }
  shown = '?';
  glyph = hb_font_get_nominal_glyph(primary->font, shown, &found) ? found : 0;
  return primary;
}

// Places character by character, without kerning or ligatures. A change of font starts a new run:
// if only the middle character of three needs a fallback, there are three runs. Empty when no font
// could be found for the face.
std::vector<PdfGlyphRun> PdfFonts::Layout(const std::string& text, PdfFace face) {
  std::vector<PdfGlyphRun> runs;
  Font* primary = FontOf(face);
  if (primary == nullptr) return runs;
  for (const uint32_t point : CodePoints(text)) {
    uint32_t glyph = 0, shown = 0;
    Font* font = GlyphFor(primary, face, point, glyph, shown);
    if (runs.empty() || runs.back().font != font->number) {
      runs.push_back(PdfGlyphRun{font->number, "", 0});
    }
    AppendHex4(runs.back().hex, glyph);
    runs.back().advance += font->Advance(glyph);
    // emplace keeps the first character when several share a glyph, so text copied from the PDF
    // shows that one for all of them.
    font->used.emplace(glyph, shown);
  }
  return runs;
}

// Chooses glyphs just as Layout does, so the sum matches its advances, but notes none as used:
// measuring text does not enlarge the embedded font.
double PdfFonts::Width(const std::string& text, PdfFace face) {
  Font* primary = FontOf(face);
  if (primary == nullptr) return 0;
  double width = 0;
  for (const uint32_t point : CodePoints(text)) {
    uint32_t glyph = 0, shown = 0;
    width += GlyphFor(primary, face, point, glyph, shown)->Advance(glyph);
  }
  return width;
}

// Learned from GlyphFor: a substituted question mark makes `shown` differ. Without any font for
// the face the answer is true.
bool PdfFonts::Covers(uint32_t unicode, PdfFace face) {
  Font* primary = FontOf(face);
  if (primary == nullptr) return true;
  uint32_t glyph = 0, shown = 0;
  GlyphFor(primary, face, unicode, glyph, shown);
  return shown == unicode;
}

// Reaches glyphs by their name in the font. `unicode` plays no part in the search; it is what the
// glyph yields when the text is copied. `run` is left alone when the result is false.
bool PdfFonts::NamedGlyph(PdfFace face, const char* name, uint32_t unicode, PdfGlyphRun& run) {
  Font* font = FontOf(face);
  hb_codepoint_t glyph = 0;
  if (font == nullptr || !hb_font_get_glyph_from_name(font->font, name, -1, &glyph)) {
    return false;
  }
  run = PdfGlyphRun{font->number, "", font->Advance(glyph)};
  AppendHex4(run.hex, glyph);
  font->used.emplace(glyph, unicode);
  return true;
}

namespace {

// Neighbouring glyph numbers share one bracket. Glyphs 5, 6 and 9 with widths 500, 600 and 250
// give "[ 5 [500 600] 9 [250] ]". This relies on the map being sorted by glyph.
std::string WidthArray(const std::map<uint32_t, uint32_t>& used, hb_font_t* font, double upem) {
  std::string widths = "[";
  uint32_t next = 0;
  bool open = false;
  for (const auto& [glyph, unicode] : used) {
    if (!open || glyph != next) {
      if (open) widths += "]";
      widths += " " + std::to_string(glyph) + " [";
      open = true;
    } else {
      widths += " ";
    }
    // Font units to thousandths of an em: 1024 at 2048 units per em becomes 500.
    widths += PdfNumber(hb_font_get_glyph_h_advance(font, glyph) * kGlyphSpace / upem);
    next = glyph + 1;
  }
  if (open) widths += "]";
  return widths + " ]";
}

// Lets a reader turn glyph codes back into text for searching and copying. 250 glyphs make blocks
// of 100, 100 and 50.
std::string ToUnicodeMap(const std::map<uint32_t, uint32_t>& used) {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<uint32_t, uint32_t>> entries(used.begin(), used.end());
  for (size_t at = 0; at < entries.size(); at += kCMapBlock) {
    const size_t count = std::min(kCMapBlock, entries.size() - at);
    map += std::to_string(count) + " beginbfchar\n";
    for (size_t i = at; i < at + count; ++i) {
      map += "<";
      AppendHex4(map, entries[i].first);
      map += "> <" + Utf16Hex(entries[i].second) + ">\n";
    }
    map += "endbfchar\n";
  }
  return map +
         "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

// Returns the font dictionary for the pages' resources. A font that cannot be subset is left out
// of it and sets `ok` to false; `ok` is never set to true here, so the caller has to do that
// beforehand.
std::string PdfFonts::WriteFonts(PdfFile& file, bool& ok) {
  std::string resources = "<<";
  for (const auto& held : fonts_) {
    Font& font = *held;
    if (font.used.empty()) continue;
    // The glyph numbers stay those of the whole font, which the codes of
    // the page contents are.
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (input == nullptr) {
      ok = false;
      continue;
    }
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    // Glyph 0 is the one shown for a missing glyph, and fonts are expected to have it.
    hb_set_add(glyphs, 0);
    for (const auto& [glyph, unicode] : font.used) hb_set_add(glyphs, glyph);
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t* subset = hb_subset_or_fail(font.face, input);
    hb_subset_input_destroy(input);
    if (subset == nullptr) {
      ok = false;
      continue;
    }
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned size = 0;
    const char* data = hb_blob_get_data(blob, &size);
    // A copy, since the blob holding the bytes is released next.
    const std::string program(data != nullptr ? data : "", size);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);

    const std::string name = SubsetTag(font.used, font.number) + "+" + font.postScriptName;
    const double scale = kGlyphSpace / font.upem;
    // Numbers are taken up front because the objects refer to one another, whatever order they are
    // written in.
    const int type0 = file.Reserve(), cidFont = file.Reserve(), descriptor = file.Reserve();
    const int fontFile = file.Reserve(), toUnicode = file.Reserve();
    if (font.cff) {
      file.Stream(fontFile, " /Subtype /OpenType", program, true);
    } else {
      // /Length1 is the size of the font before deflating.
      file.Stream(fontFile, " /Length1 " + std::to_string(program.size()), program, true);
    }
    hb_blob_t* head = hb_face_reference_table(font.face, HB_TAG('h', 'e', 'a', 'd'));
    unsigned headSize = 0;
    const char* headData = hb_blob_get_data(head, &headSize);
    std::string box = "[0 0 1000 1000]";
    // xMin, yMin, xMax, yMax at 36 of the head table.
    if (headData != nullptr && headSize >= 44) {
      box = "[";
      for (int i = 0; i < 4; ++i) {
        box += (i > 0 ? " " : "") + PdfNumber(BigEndian16(headData + 36 + 2 * i) * scale);
      }
      box += "]";
    }
    hb_blob_destroy(head);
    hb_position_t ascent = 0, descent = 0, capHeight = 0;
    hb_ot_metrics_get_position(font.font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascent);
    hb_ot_metrics_get_position(font.font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descent);
    // Fonts without a cap height use the ascent in its place.
    if (!hb_ot_metrics_get_position(font.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight)) {
      capHeight = ascent;
    }
    file.Object(descriptor, "<< /Type /FontDescriptor /FontName /" + name +
                                " /Flags 4 /FontBBox " + box + " /ItalicAngle 0 /Ascent " +
                                PdfNumber(ascent * scale) + " /Descent " +
                                PdfNumber(descent * scale) + " /CapHeight " +
                                PdfNumber(capHeight * scale) + " /StemV 80 " +
                                (font.cff ? "/FontFile3 " : "/FontFile2 ") +
                                std::to_string(fontFile) + " 0 R >>");
    // /DW 0 gives glyphs outside /W no width, which does not matter as every used glyph is listed
    // there. The glyph map entry belongs to TrueType fonts alone.
    file.Object(cidFont, std::string("<< /Type /Font /Subtype ") +
                             (font.cff ? "/CIDFontType0" : "/CIDFontType2") + " /BaseFont /" +
                             name +
                             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                             "/Supplement 0 >> /FontDescriptor " +
                             std::to_string(descriptor) + " 0 R /DW 0 /W " +
                             WidthArray(font.used, font.font, font.upem) +
                             (font.cff ? "" : " /CIDToGIDMap /Identity") + " >>");
    file.Stream(toUnicode, "", ToUnicodeMap(font.used), true);
    // Identity-H takes each two-byte code as the glyph's number directly, which is why the subset
    // must not renumber its glyphs.
    file.Object(type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                           " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidFont) +
                           " 0 R] /ToUnicode " + std::to_string(toUnicode) + " 0 R >>");
    // The name is built from the same number that Layout puts into its runs, which ties page
    // contents to this entry.
    resources += " /" + ResourceName(font.number) + " " + std::to_string(type0) + " 0 R";
  }
  return resources + " >>";
}

}  // namespace vek
