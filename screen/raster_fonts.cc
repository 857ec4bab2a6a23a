/*
 * Reads console bitmap fonts and Hershey stroke fonts into memory and looks up their glyphs by
 * code point. Both loaders first pull the whole file, decompressed if need be, into a string and
 * then parse it with bounds checks against its size. They build the font in a local object and
 * move it to the caller only on success, so a failed load leaves the caller's font as it was. The
 * bitmap loader picks its parser by the leading magic bytes, while the stroke loader walks the
 * text once and then measures the capitals.
 */
#include "screen/raster_fonts.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "support/conversions.h"

namespace vek {

namespace {

// Font files are small; anything bigger is not a font.
constexpr size_t kMaxFontFileBytes = 16 << 20;

constexpr uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[] = {0x72, 0xb5, 0x4a, 0x86};
constexpr int kPsf1Mode512 = 0x01;
constexpr int kPsf1ModeHasTable = 0x02;
constexpr int kPsf1ModeSequences = 0x04;
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr size_t kPsf2HeaderBytes = 32;

// The whole file; gzread passes a file that is not compressed through as is.
bool ReadWholeFile(const std::string& path, std::string* data, std::string* error) {
  // Closed on every way out, memory that runs out in append included.
  std::unique_ptr<gzFile_s, int (*)(gzFile)> owner(gzopen(path.c_str(), "rb"), gzclose);
  gzFile file = owner.get();
  if (file == nullptr) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  data->clear();
  char buffer[16384];
  bool ok = true;
  for (;;) {
    // Read in chunks because the decompressed size is not known beforehand. A negative count is an
    // error and zero is the end of the data.
    int n = gzread(file, buffer, sizeof buffer);
    if (n < 0) {
      int code = 0;
      *error = "cannot read " + path + ": " + gzerror(file, &code);
      ok = false;
      break;
    }
    if (n == 0) break;
    data->append(buffer, static_cast<size_t>(n));
    // The limit applies to decompressed bytes, so a small compressed file cannot expand without
    // bound. It is tested after the append, so data may exceed it by at most one buffer.
    if (data->size() > kMaxFontFileBytes) {
      *error = path + " is too large for a font";
      ok = false;
      break;
    }
  }
  return ok;
}

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool HasMagic(const std::string& data, const uint8_t* magic, size_t length) {
  return data.size() >= length && std::memcmp(data.data(), magic, length) == 0;
}

// PSF 1 table: per glyph 16-bit code points up to FFFF; FFFE opens the
// combining sequences of that glyph, which a single code cannot use.
void ReadPsf1Table(const uint8_t* p, size_t size, int glyphCount, BitmapFont* font) {
  size_t at = 0;
  for (int glyph = 0; glyph < glyphCount && at + 1 < size; ++glyph) {
    bool inSequence = false;
    while (at + 1 < size) {
      uint32_t code = p[at] | (p[at + 1] << 8);
      at += 2;
      if (code == 0xFFFF) break;
      if (code == 0xFFFE) inSequence = true;
      // emplace keeps an existing entry, so when two glyphs claim a code the lower glyph index
      // wins. Once a sequence has begun, the rest of this glyph's entries are read only to reach
      // its end mark.
      if (!inSequence) font->glyphOfCode.emplace(code, glyph);
    }
  }
}

// One UTF-8 character from p[*at]; a broken byte counts as itself.
uint32_t NextUtf8(const uint8_t* p, size_t size, size_t* at) {
  uint32_t lead = p[(*at)++];
  // The lead byte gives the number of continuation bytes. For E2 94 80 it is two: the lead leaves
  // 2, then (2 << 6) | 0x14 = 148 and (148 << 6) | 0 = 0x2500.
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  uint32_t code = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : lead & 0x1F;
  if (more == 0) return lead;
  for (int k = 0; k < more; ++k) {
    // The offending byte is left unread, so an FF that cuts a character short still ends the glyph
    // in ReadPsf2Table. Continuation bytes already taken are not given back.
    if (*at >= size || (p[*at] & 0xC0) != 0x80) return lead;
    code = (code << 6) | (p[(*at)++] & 0x3F);
  }
  return code;
}

// PSF 2 table: per glyph UTF-8 characters up to FF; FE opens sequences.
void ReadPsf2Table(const uint8_t* p, size_t size, int glyphCount, BitmapFont* font) {
  size_t at = 0;
  for (int glyph = 0; glyph < glyphCount && at < size; ++glyph) {
    bool inSequence = false;
    while (at < size) {
      // FF and FE never occur in valid UTF-8, so they can be tested before decoding without
      // mistaking part of a character for a mark.
      if (p[at] == 0xFF) {
        ++at;
        break;
      }
      if (p[at] == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      uint32_t code = NextUtf8(p, size, &at);
      if (!inSequence) font->glyphOfCode.emplace(code, glyph);
    }
  }
}

bool ParsePsf1(const std::string& data, BitmapFont* font, std::string* error) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  if (data.size() < 4) {
    *error = "truncated PSF header";
    return false;
  }
  int mode = p[2];
  int height = p[3];
  int glyphCount = (mode & kPsf1Mode512) ? 512 : 256;
  size_t glyphBytes = static_cast<size_t>(glyphCount) * height;
  // A zero height would pass the size test with no glyph data at all, so it is refused separately.
  // With 256 glyphs of height 16 the file needs at least 4 + 4096 bytes.
  if (height == 0 || data.size() < 4 + glyphBytes) {
    *error = "truncated PSF glyphs";
    return false;
  }
  // PSF 1 glyphs are 8 pixels wide, one byte per row, which is why the height also serves as the
  // bytes per glyph.
  font->width = 8;
  font->height = height;
  font->glyphCount = glyphCount;
  font->bitmaps.assign(p + 4, p + 4 + glyphBytes);
  font->glyphOfCode.clear();
  if (mode & (kPsf1ModeHasTable | kPsf1ModeSequences)) {
    ReadPsf1Table(p + 4 + glyphBytes, data.size() - 4 - glyphBytes, glyphCount, font);
  }
  return true;
}

bool ParsePsf2(const std::string& data, BitmapFont* font, std::string* error) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  if (data.size() < kPsf2HeaderBytes) {
    *error = "truncated PSF 2 header";
    return false;
  }
  uint32_t headerSize = Le32(p + 8);
  uint32_t flags = Le32(p + 12);
  uint32_t glyphCount = Le32(p + 16);
  uint32_t charSize = Le32(p + 20);
  uint32_t height = Le32(p + 24);
  uint32_t width = Le32(p + 28);
  // The range tests come first so that the product cannot overflow: a glyph has at most 128 * 8 =
  // 1024 bytes. A 12 x 24 glyph takes 2 bytes per row and so needs a charSize of 48.
  if (width == 0 || width > 64 || height == 0 || height > 128 || glyphCount == 0 ||
      glyphCount > 65536 || charSize != height * ((width + 7) / 8) ||
      headerSize < kPsf2HeaderBytes || headerSize > data.size()) {
    *error = "unsound PSF 2 header";
    return false;
  }
  size_t glyphBytes = static_cast<size_t>(glyphCount) * charSize;
  // The header check has already made headerSize no larger than the data, so this unsigned
  // subtraction cannot wrap.
  if (data.size() - headerSize < glyphBytes) {
    *error = "truncated PSF 2 glyphs";
    return false;
  }
  font->width = static_cast<int>(width);
  font->height = static_cast<int>(height);
  font->glyphCount = static_cast<int>(glyphCount);
  // Glyphs start at the size the header states, not at 32, so a longer header is skipped.
  font->bitmaps.assign(p + headerSize, p + headerSize + glyphBytes);
  font->glyphOfCode.clear();
  if (flags & kPsf2HasTable) {
    size_t tableAt = headerSize + glyphBytes;
    ReadPsf2Table(p + tableAt, data.size() - tableAt, font->glyphCount, font);
  }
  return true;
}

// The text of a fixed-width column, blanks around it dropped.
std::string Column(const std::string& data, size_t at, size_t width) {
  std::string text = data.substr(at, width);
  // For an all-blank column the search returns npos and everything is erased. The next line then
  // computes npos + 1 = 0, which is harmless on the empty text.
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool AllDigits(const std::string& text) {
  // The length limit keeps std::stoi in range, so it cannot throw on text that passes.
  return !text.empty() && text.size() <= 4 &&
         std::all_of(text.begin(), text.end(), [](char ch) { return IsDigit(ch); });
}

bool IsLineBreak(char ch) { return ch == '\n' || ch == '\r'; }

// Fills the capitals' metrics from the "H", when it has a height.
void MeasureCapitals(StrokeFont* font) {
  const StrokeGlyph* h = font->Glyph('H');
  if (h == nullptr) return;
  int top = 0, foot = 0;
  bool any = false;
  for (const auto& stroke : h->strokes) {
    for (const StrokeVertex& v : stroke) {
      // The first vertex seeds both bounds, since starting from 0 would distort a glyph lying
      // wholly on one side of it. As y runs downward, the top is the minimum. Without a usable "H"
      // the font's default metrics stay.
      top = any ? std::min(top, v.y) : v.y;
      foot = any ? std::max(foot, v.y) : v.y;
      any = true;
    }
  }
  if (any && foot > top) {
    font->capTop = top;
    font->baseline = foot;
  }
}

}  // namespace

const uint8_t* BitmapFont::Glyph(uint32_t code) const {
  int glyph = -1;
  if (glyphOfCode.empty()) {
    if (code < static_cast<uint32_t>(glyphCount)) glyph = static_cast<int>(code);
  } else if (auto found = glyphOfCode.find(code); found != glyphOfCode.end()) {
    glyph = found->second;
  }
  if (glyph < 0) return nullptr;
  // Glyphs lie back to back: at height 16 and one byte per row, glyph 3 starts at byte 48.
  return bitmaps.data() + static_cast<size_t>(glyph) * height * RowBytes();
}

bool LoadPsfFont(const std::string& path, BitmapFont* font, std::string* error) {
  std::string data;
  if (!ReadWholeFile(path, &data, error)) return false;
  BitmapFont loaded;
  bool ok = false;
  if (HasMagic(data, kPsf1Magic, sizeof kPsf1Magic)) {
    ok = ParsePsf1(data, &loaded, error);
  } else if (HasMagic(data, kPsf2Magic, sizeof kPsf2Magic)) {
    ok = ParsePsf2(data, &loaded, error);
  } else {
    *error = "not a PSF font";
  }
  if (!ok) {
    *error = path + ": " + *error;
    return false;
  }
  *font = std::move(loaded);
  return true;
}

const StrokeGlyph* StrokeFont::Glyph(uint32_t code) const {
  // The first test keeps the unsigned difference from wrapping for codes below firstCode.
  if (code < firstCode || code - firstCode >= glyphs.size()) return nullptr;
  return &glyphs[code - firstCode];
}

bool LoadHersheyFont(const std::string& path, StrokeFont* font, std::string* error) {
  std::string data;
  if (!ReadWholeFile(path, &data, error)) return false;
  StrokeFont loaded;
  size_t at = 0;
  int line = 1;
  // Captures by reference, so the message carries the line reached at the time of failure. It
  // returns false so that callers can return its result directly.
  auto fail = [&](const char* what) {
    *error = path + ":" + std::to_string(line) + ": " + what;
    return false;
  };
  for (;;) {
    while (at < data.size() && IsLineBreak(data[at])) {
      // Only the newline is counted, so a CR LF pair advances the line number once.
      if (data[at] == '\n') ++line;
      ++at;
    }
    if (at >= data.size()) break;
    if (data.size() - at < 8) return fail("truncated glyph header");
    std::string count = Column(data, at + 5, 3);
    // A count of at least 1 guarantees the extent pair read below. The glyph number in the first
    // five columns is not looked at.
    if (!AllDigits(count) || std::stoi(count) < 1) return fail("bad glyph header");
    at += 8;
    // The pairs, over as many lines as they take.
    std::string pairs;
    size_t wanted = 2 * static_cast<size_t>(std::stoi(count));
    while (pairs.size() < wanted && at < data.size()) {
      // Breaks are dropped but blanks are kept, because a blank is half of the pen-lift pair.
      if (IsLineBreak(data[at])) {
        if (data[at] == '\n') ++line;
      } else {
        pairs.push_back(data[at]);
      }
      ++at;
    }
    if (pairs.size() < wanted) return fail("truncated glyph");
    StrokeGlyph glyph;
    // The pair "MW" gives left -5 and right 5, an advance of 10.
    glyph.left = pairs[0] - 'R';
    glyph.right = pairs[1] - 'R';
    bool penUp = true;
    for (size_t k = 2; k < wanted; k += 2) {
      if (pairs[k] == ' ' && pairs[k + 1] == 'R') {
        penUp = true;
        continue;
      }
      // A run is opened only when a vertex arrives, so repeated or trailing pen lifts leave no
      // empty strokes. A glyph with just its extent pair, such as a blank, has none.
      if (penUp) glyph.strokes.emplace_back();
      penUp = false;
      glyph.strokes.back().push_back({pairs[k] - 'R', pairs[k + 1] - 'R'});
    }
    loaded.glyphs.push_back(std::move(glyph));
  }
  if (loaded.glyphs.empty()) return fail("no glyphs");
  // Runs after the last glyph is stored, because it finds the "H" by its position in the finished
  // list.
  MeasureCapitals(&loaded);
  *font = std::move(loaded);
  return true;
}

}  // namespace vek
