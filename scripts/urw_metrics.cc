// Writes export/urw_metrics_table.cc: the advance widths and kerning pairs
// of the URW fonts the document's fonts resolve to (Debian fonts-urw-base35)
// and the outline of the Symbol font's copyright sign, as C++ data for the
// SVG writer of the browser playground, where no font library runs.
//
//   build/normal/urw_metrics /usr/share/fonts/opentype/urw-base35 >
//     export/urw_metrics_table.cc
//
// (ctest checks that the committed table is what this makes of the fonts.)
//
// FONT_FOLDER holds the .otf files (character map, glyph names, advances,
// the sign's outline, read with FreeType) and beside them, in ../../type1/
// urw-base35, the .afm files (kerning pairs by glyph name).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct FontFiles {
  const char* name;  // the table's name in the output
  const char* file;  // without the extension
};

constexpr FontFiles kFonts[] = {
    {"kSansRegular", "NimbusSans-Regular"},
    {"kSansBold", "NimbusSans-Bold"},
    {"kMonoRegular", "NimbusMonoPS-Regular"},
    {"kMonoBold", "NimbusMonoPS-Bold"},
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "urw_metrics: %s\n", what.c_str());
  std::exit(1);
}

FT_Face OpenFace(FT_Library library, const std::string& path) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) Fail("cannot read " + path);
  return face;
}

// Every character of the font's Unicode map, by glyph name, with its
// advance in font units.
struct Glyphs {
  std::multimap<std::string, unsigned long> codes;
  std::map<unsigned long, long> widths;
};

Glyphs ReadGlyphs(FT_Face face) {
  Glyphs glyphs;
  FT_UInt index = 0;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
       code = FT_Get_Next_Char(face, code, &index)) {
    char name[64] = {};
    if (FT_Get_Glyph_Name(face, index, name, sizeof name) != 0) continue;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) continue;
    glyphs.codes.emplace(name, code);
    glyphs.widths[code] = face->glyph->advance.x;
  }
  return glyphs;
}

// The AFM file's kerning pairs ("KPX first second value") as characters.
std::map<std::pair<unsigned long, unsigned long>, long> ReadKerning(const std::string& path,
                                                                    const Glyphs& glyphs) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::map<std::pair<unsigned long, unsigned long>, long> pairs;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, first, second;
    long value = 0;
    if (!(words >> key >> first >> second >> value) || key != "KPX") continue;
    auto a = glyphs.codes.equal_range(first);
    auto b = glyphs.codes.equal_range(second);
    for (auto i = a.first; i != a.second; ++i) {
      for (auto j = b.first; j != b.second; ++j) pairs[{i->second, j->second}] = value;
    }
  }
  return pairs;
}

// The outline's pieces in font units, y up.
struct Outline {
  std::string text;
  double lastX = 0, lastY = 0, startX = 0, startY = 0;
  size_t lastPiece = 0;
  char lastType = 0;
  void Add(char type, std::initializer_list<double> xy) {
    // A line back to the contour's start before its close is dropped, as
    // cairo's path does.
    if (type == 'Z' && lastType == 'L' && lastX == startX && lastY == startY) {
      text.resize(lastPiece);
    }
    if (type == 'M') {
      startX = xy.begin()[0];
      startY = xy.begin()[1];
    }
    lastPiece = text.size();
    lastType = type;
    text += "    {'" + std::string(1, type) + "', {";
    bool first = true;
    for (double v : xy) {
      text += (first ? "" : ", ") + std::to_string(static_cast<long>(v));
      first = false;
    }
    text += "}},\n";
  }
};

int MoveTo(const FT_Vector* to, void* data) {
  auto* o = static_cast<Outline*>(data);
  if (!o->text.empty()) o->Add('Z', {});
  o->Add('M', {double(to->x), double(to->y)});
  o->lastX = to->x;
  o->lastY = to->y;
  return 0;
}
int LineTo(const FT_Vector* to, void* data) {
  auto* o = static_cast<Outline*>(data);
  o->Add('L', {double(to->x), double(to->y)});
  o->lastX = to->x;
  o->lastY = to->y;
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* data) {
  auto* o = static_cast<Outline*>(data);
  // A quadratic piece raised to a cubic one.
  const double x1 = o->lastX + 2.0 / 3 * (c->x - o->lastX),
               y1 = o->lastY + 2.0 / 3 * (c->y - o->lastY);
  const double x2 = to->x + 2.0 / 3 * (c->x - to->x), y2 = to->y + 2.0 / 3 * (c->y - to->y);
  o->Add('C', {x1, y1, x2, y2, double(to->x), double(to->y)});
  o->lastX = to->x;
  o->lastY = to->y;
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* data) {
  auto* o = static_cast<Outline*>(data);
  o->Add('C', {double(c1->x), double(c1->y), double(c2->x), double(c2->y), double(to->x),
               double(to->y)});
  o->lastX = to->x;
  o->lastY = to->y;
  return 0;
}

std::string SignOutline(FT_Library library, const std::string& path) {
  FT_Face face = OpenFace(library, path);
  char name[] = "copyrightsans";
  const FT_UInt index = FT_Get_Name_Index(face, name);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) Fail("no copyrightsans");
  Outline outline;
  const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &outline);
  if (!outline.text.empty()) {
    outline.Add('Z', {});
    // cairo's path goes on from the last contour's start after its close.
    outline.Add('M', {outline.startX, outline.startY});
  }
  FT_Done_Face(face);
  return outline.text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: urw_metrics FONT_FOLDER");
  const std::string otf = argv[1];
  const std::string afm = otf + "/../../type1/urw-base35";
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) Fail("FreeType does not start");
  std::printf(
      "// The URW fonts' metrics for the SVG writer of the browser playground,\n"
      "// generated from Debian's fonts-urw-base35 by scripts/urw_metrics.cc\n"
      "// (see there for the command); not to be edited by hand.\n"
      "#include \"export/urw_metrics.h\"\n\nnamespace vek::urw {\n\nnamespace {\n\n");
  for (const FontFiles& font : kFonts) {
    FT_Face face = OpenFace(library, otf + "/" + font.file + ".otf");
    const Glyphs glyphs = ReadGlyphs(face);
    FT_Done_Face(face);
    std::printf("constexpr Advance %sAdvances[] = {\n", font.name);
    for (const auto& [code, width] : glyphs.widths) std::printf("    {%lu, %ld},\n", code, width);
    std::printf("};\n\nconstexpr Kerning %sKerning[] = {\n", font.name);
    for (const auto& [pair, value] : ReadKerning(afm + "/" + font.file + ".afm", glyphs)) {
      std::printf("    {%lu, %lu, %ld},\n", pair.first, pair.second, value);
    }
    std::printf("};\n\n");
  }
  std::printf("constexpr OutlinePiece kCopyrightSansOutline[] = {\n%s};\n\n}  // namespace\n\n",
              SignOutline(library, otf + "/StandardSymbolsPS.otf").c_str());
  std::printf("const FontMetrics kFonts[4] = {\n");
  for (const FontFiles& font : kFonts) {
    std::printf(
        "    {%sAdvances, sizeof %sAdvances / sizeof(Advance), %sKerning,\n"
        "     sizeof %sKerning / sizeof(Kerning)},\n",
        font.name, font.name, font.name, font.name);
  }
  std::printf(
      "};\n\nconst OutlinePiece* const kCopyrightSans = kCopyrightSansOutline;\n"
      "const size_t kCopyrightSansSize = sizeof kCopyrightSansOutline / sizeof(OutlinePiece);\n"
      "\n}  // namespace vek::urw\n");
  FT_Done_FreeType(library);
  return 0;
}
