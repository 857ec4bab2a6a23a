// The URW fonts' metrics compiled in for the browser against the
// measurements of cairo and Pango that the export's SVG files are made
// with: the same widths and kerning, so that the playground's pages come
// out as `vektops -o NAME.svg` writes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export/cairo_painter.h"
#include "export/conversion.h"
#include "export/svg_pages.h"
#include "export/urw_metrics.h"
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using vek::TextStyle;

struct MeasuredText {
  const char* text;
  TextStyle style;
};

// Kerning pairs of both weights (AV, To, Ty, "r."), a monospaced line, the
// letters beyond ASCII the fonts have, and the date line.
const MeasuredText kTexts[] = {
    {"AVATAR Today, Type r. Wo Yo", {false, false, false, 53.033}},
    {"AVATAR Today, Type r. Wo Yo", {false, true, false, 82.496}},
    {"LV .A .B  (mono) Wa", {true, false, false, 53.033}},
    {"LV .A .B  (mono) Wa", {true, true, false, 53.033}},
    {"\u00c4pfel, \u0141\u00f3d\u017a, \u201cquotes\u201d \u2013 f\u00fcr",
     {false, false, false, 53.033}},
    {"   2026 Dec", {false, false, false, 53.033}},
};

TEST(UrwTextMetrics, MeasureAsPangoDoesWithTheInstalledFonts) {
  vek::CairoTextMetrics pango;
  vek::UrwTextMetrics urw;
  for (const MeasuredText& row : kTexts) {
    SCOPED_TRACE(row.text);
    const double tolerance = 1e-9;
    EXPECT_NEAR(urw.Width(row.text, row.style), pango.Width(row.text, row.style), tolerance);
    for (bool kerned : {false, true}) {
      const std::vector<double> want = pango.CharacterOffsets(row.text, row.style, kerned);
      const std::vector<double> got = urw.CharacterOffsets(row.text, row.style, kerned);
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], tolerance) << "character " << i << (kerned ? " kerned" : "");
      }
    }
  }
}

// The sign's outline lies where FreeType's (hinted) does, within a
// hundredth of a point of the page.
TEST(UrwTextMetrics, CopyrightSignIsTheSymbolFontsOutline) {
  vek::CairoTextMetrics freetype;
  vek::UrwTextMetrics urw;
  vek::DateLine date = vek::PlaceDate(urw, 2230, 40, "2026 Dec");
  const std::vector<vek::OutlineElement> want = freetype.CopyrightSign(date);
  const std::vector<vek::OutlineElement> got = urw.CopyrightSign(date);
  ASSERT_FALSE(want.empty());
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(got[i].points[k].x, want[i].points[k].x, 0.05) << i;
      EXPECT_NEAR(got[i].points[k].y, want[i].points[k].y, 0.05) << i;
    }
  }
}

// Whole descriptions: the pages in memory against the export's files.
std::vector<std::string> PagesInMemory(const std::string& path) {
  vek::Conversion run;
  vek::testing::ConsoleCapture out, err;
  run.c.io.out = out.stream();
  run.c.io.err = err.stream();
  run.c.io.getenv = [](const char* name) -> const char* {
    return std::string(name) == "SOURCE_DATE_EPOCH" ? "0" : nullptr;
  };
  vek::SvgPages pages(std::make_unique<vek::UrwTextMetrics>());
  const char* argv[] = {"vektops", path.c_str()};
  EXPECT_EQ(vek::RunConversion(run, pages, 2, argv), 0) << out.Text();
  return pages.pages();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<double> Numbers(const std::string& text) {
  static const std::regex number("-?[0-9]+(\\.[0-9]+)?");
  std::vector<double> numbers;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it) {
    numbers.push_back(std::stod(it->str()));
  }
  return numbers;
}

// Line for line the same, but for the copyright sign's outline, which
// FreeType gives cairo hinted at its size: there the points within a
// hundredth of a point.
void ExpectSameSvg(const std::string& got, const std::string& want, const std::string& file) {
  SCOPED_TRACE(file);
  const std::vector<std::string> gotLines = Lines(got), wantLines = Lines(want);
  ASSERT_EQ(gotLines.size(), wantLines.size());
  for (size_t i = 0; i < gotLines.size(); ++i) {
    if (gotLines[i].rfind("<path class=\"copyright\"", 0) != 0) {
      EXPECT_EQ(gotLines[i], wantLines[i]) << "line " << i + 1;
      continue;
    }
    const std::vector<double> a = Numbers(gotLines[i]), b = Numbers(wantLines[i]);
    ASSERT_EQ(a.size(), b.size()) << gotLines[i] << "\n" << wantLines[i];
    for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 0.05) << k;
  }
}

TEST(SvgPages, AreTheExportsSvgFiles) {
  for (const char* example : {"cup", "crane", "waterbomb"}) {
    SCOPED_TRACE(example);
    vek::testing::TempDir dir;
    fs::copy(fs::path(VEK_SOURCE_DIR) / "examples", dir.path(), fs::copy_options::recursive);
    const std::string name = std::string(example) + ".vek";
    const vek::testing::ProgramRun exported = vek::testing::RunProgram(
        vek::testing::kVekToPs, {name, "-o", "page.svg"}, dir.path(), {{"SOURCE_DATE_EPOCH", "0"}});
    ASSERT_EQ(exported.status, 0) << exported.out << exported.err;
    const std::vector<std::string> pages = PagesInMemory(dir.path() + "/" + name);
    ASSERT_FALSE(pages.empty());
    for (size_t i = 0; i < pages.size(); ++i) {
      const std::string file =
          pages.size() == 1 ? "page.svg" : "page-" + std::to_string(i + 1) + ".svg";
      ExpectSameSvg(pages[i], vek::testing::ReadWholeFile(dir.path() + "/" + file), file);
    }
  }
}

}  // namespace
