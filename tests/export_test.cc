// End-to-end runs of the export formats: vektops -o OUT in a temporary
// folder, every picture compared with Ghostscript's picture of the
// PostScript document of the same description, the PDF read back with the
// poppler tools, the SVG with xmllint, and the texts beyond ASCII checked in
// what pdftotext and Ghostscript's txtwrite extract.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/exporter.h"
#include "export/rendered_document.h"
#include "tests/support/interpreter_fixture.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using vek::testing::ReadWholeFile;
using vek::testing::SortedFileNames;
using vek::testing::TempDir;

#ifdef VEKTOPS_PATH
constexpr const char* kVekToPs = VEKTOPS_PATH;
#else
constexpr const char* kVekToPs = "";
#endif

const std::string kFixtures = std::string(VEK_TEST_DATA) + "/export";
/// Resolution of the compared pictures: fine enough that the thinnest
/// lines of the document are about a pixel wide, where the renderers agree.
constexpr int kDpi = 300;
/// Pixels of the blur, about one and a half points.
constexpr int kBlurRadius = 8;

// Runs `argv` (no shell) in `folder`, standard output and error into
// `console`; returns the exit status (128 + the signal that ended it).
int RunProgram(const std::vector<std::string>& argv, const std::string& folder,
        const std::string& console) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) _exit(126);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> args;
    for (const std::string& item : argv) args.push_back(const_cast<char*>(item.c_str()));
    args.push_back(nullptr);
    setenv("SOURCE_DATE_EPOCH", "946684800", 1);
    unsetenv("BATCH");
    unsetenv("TRACEFILE");
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Installed(const char* program) {
  TempDir dir;
  return RunProgram({"sh", "-c", std::string("command -v ") + program}, dir.path(),
             dir.path() + "/out") == 0;
}

/// A picture as grey levels 0 (black) .. 1 (white).
struct Grey {
  int width = 0, height = 0;
  std::vector<double> level;
  double At(int x, int y) const { return level[static_cast<size_t>(y) * width + x]; }
};

Grey ReadPng(const std::string& file) {
  Grey picture;
  cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(image);
    picture.width = cairo_image_surface_get_width(image);
    picture.height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const cairo_format_t format = cairo_image_surface_get_format(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        double grey = 0;
        if (format == CAIRO_FORMAT_A8) {
          grey = 1 - data[y * stride + x] / 255.0;
        } else {
          const uint32_t pixel = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
          const double alpha = format == CAIRO_FORMAT_ARGB32 ? (pixel >> 24) / 255.0 : 1;
          const double red = ((pixel >> 16) & 0xFF) / 255.0;
          const double green = ((pixel >> 8) & 0xFF) / 255.0;
          const double blue = (pixel & 0xFF) / 255.0;
          // Premultiplied colour over white paper.
          grey = 0.299 * red + 0.587 * green + 0.114 * blue + (1 - alpha);
        }
        picture.level.push_back(grey);
      }
    }
  }
  cairo_surface_destroy(image);
  return picture;
}

// A box blur of radius r, twice (rows, then columns, with running sums):
// what a reader sees from a little away, without the anti-aliasing, thin
// line rules and hinting in which the renderers differ.
Grey Blurred(const Grey& in, int r) {
  Grey out = in;
  std::vector<double> line;
  auto blurLine = [&](double* first, int count, int step) {
    line.assign(count, 0);
    for (int i = 0; i < count; ++i) line[i] = first[static_cast<size_t>(i) * step];
    double sum = 0;
      int n = 0;
    for (int i = 0; i < std::min(r, count); ++i, ++n) sum += line[i];
    for (int i = 0; i < count; ++i) {
      if (i + r < count) {
        sum += line[i + r];
        ++n;
      }
      if (i - r - 1 >= 0) {
        sum -= line[i - r - 1];
        --n;
      }
      first[static_cast<size_t>(i) * step] = sum / n;
    }
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < in.height; ++y) {
      blurLine(&out.level[static_cast<size_t>(y) * in.width], in.width, 1);
    }
    for (int x = 0; x < in.width; ++x) blurLine(&out.level[x], in.height, in.width);
  }
  return out;
}

// The top left corner of a picture: an A5 document is drawn into the top
// left corner of the sheet Ghostscript shows, an A5 export is that corner.
Grey TopLeft(const Grey& in, int width, int height) {
  Grey out;
  out.width = std::min(width, in.width);
  out.height = std::min(height, in.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.level.push_back(in.At(x, y));
  }
  return out;
}

struct Difference {
  double largest = 1;  ///< the largest difference of blurred grey levels
  double x = 0, y = 0;  ///< where it is, in points from the top left corner
  bool sameSize = false;
};

// Pictures of one page by two renderers differ in size by a pixel at most.
Difference Compare(const Grey& a, const Grey& b) {
  Difference d;
  d.sameSize = std::abs(a.width - b.width) <= 1 && std::abs(a.height - b.height) <= 1;
  if (!d.sameSize || a.width == 0) return d;
  const Grey ba = Blurred(a, kBlurRadius), bb = Blurred(b, kBlurRadius);
  const int width = std::min(a.width, b.width), height = std::min(a.height, b.height);
  d.largest = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double diff = std::abs(ba.At(x, y) - bb.At(x, y));
      if (diff <= d.largest) continue;
      d.largest = diff;
      d.x = x * 72.0 / kDpi;
      d.y = y * 72.0 / kDpi;
    }
  }
  return d;
}

/// What a reader would notice: a fold line, a word or a fill that is
/// missing or misplaced changes some blurred spot by more than this (0.13
/// and more); the renderers themselves differ by up to about 0.07.
constexpr double kVisibleDifference = 0.1;

bool LooksAlike(const Difference& d) { return d.sameSize && d.largest < kVisibleDifference; }

std::string Describe(const Difference& d) {
  return "largest difference " + std::to_string(d.largest) + " at " + std::to_string(d.x) +
         " " + std::to_string(d.y) + " pt" +
         (d.sameSize ? "" : ", sizes differ");
}

/// Resolution of the pictures in which a caption's extent is looked at.
constexpr int kExtentDpi = 150;

/// A word pdftotext -bbox found, its box in points from the top left.
struct WordBox {
  std::string text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

std::vector<WordBox> WordBoxes(const std::string& html) {
  std::vector<WordBox> words;
  auto number = [](const std::string& line, const char* name) {
    const size_t at = line.find(std::string(name) + "=\"");
    return at == std::string::npos ? 0.0 : std::stod(line.substr(at + std::strlen(name) + 2));
  };
  for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    const std::string line = html.substr(at, html.find("</word>", at) - at);
    const size_t text = line.find('>');
    words.push_back({line.substr(text + 1), number(line, "xMin"), number(line, "yMin"),
                     number(line, "xMax"), number(line, "yMax")});
  }
  return words;
}

// Whether a picture at kExtentDpi has ink in the box (points).
bool InkIn(const Grey& picture, double x0, double y0, double x1, double y1) {
  const double scale = kExtentDpi / 72.0;
  for (int y = std::max(0, static_cast<int>(y0 * scale));
       y < std::min(picture.height, static_cast<int>(y1 * scale)); ++y) {
    for (int x = std::max(0, static_cast<int>(x0 * scale));
         x < std::min(picture.width, static_cast<int>(x1 * scale)); ++x) {
      if (picture.At(x, y) < 0.5) return true;
    }
  }
  return false;
}

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kVekToPs[0] == '\0') GTEST_SKIP() << "vektops is not built";
    for (const char* tool : {"gs", "pdftoppm", "pdfinfo", "pdftotext", "rsvg-convert", "xmllint"}) {
      if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  // The fixture (or example) `from` copied into the work folder as `as`.
  void Copy(const std::string& from, const std::string& as) {
    fs::copy_file(from, work.path() + "/" + as, fs::copy_options::overwrite_existing);
  }

  int Convert(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kVekToPs);
    return RunProgram(arguments, work.path(), console());
  }
  int Tool(const std::vector<std::string>& argv) { return RunProgram(argv, work.path(), console()); }

  std::string console() const { return scratch.path() + "/console.txt"; }
  std::string Said() const { return ReadWholeFile(console()); }
  std::string Work(const std::string& name) const { return work.path() + "/" + name; }

  std::vector<std::string> FilesInWork() const { return SortedFileNames(work.path()); }

  // Ghostscript's picture of page `page` of the document `ps`.
  Grey GhostscriptPage(const std::string& ps, int page) {
    const std::string out = "gs-" + std::to_string(page) + ".png";
    EXPECT_EQ(Tool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                    "-r" + std::to_string(kDpi), "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
                    "-dFirstPage=" + std::to_string(page), "-dLastPage=" + std::to_string(page),
                    "-sOutputFile=" + out, ps}),
              0)
        << Said();
    const Grey picture = ReadPng(Work(out));
    fs::remove(Work(out));
    return picture;
  }

  Grey PdfPage(const std::string& pdf, int page) {
    const std::string p = std::to_string(page);
    EXPECT_EQ(Tool({"pdftoppm", "-r", std::to_string(kDpi), "-png", "-f", p, "-l", p,
                    "-singlefile", pdf, "pdfpage"}),
              0)
        << Said();
    const Grey picture = ReadPng(Work("pdfpage.png"));
    fs::remove(Work("pdfpage.png"));
    return picture;
  }

  Grey SvgPicture(const std::string& svg) {
    EXPECT_EQ(Tool({"rsvg-convert", "-d", std::to_string(kDpi), "-p", std::to_string(kDpi), "-b",
                    "white", "-o", "svgpage.png", svg}),
              0)
        << Said();
    const Grey picture = ReadPng(Work("svgpage.png"));
    fs::remove(Work("svgpage.png"));
    return picture;
  }

  // A PDF's first page, a PNG or an SVG as a reader sees it, at
  // kExtentDpi (a PNG as it was written).
  Grey Rendered(const std::string& file, const std::string& format) {
    if (format == "png") return ReadPng(Work(file));
    const std::string dpi = std::to_string(kExtentDpi);
    if (format == "pdf") {
      EXPECT_EQ(Tool({"pdftoppm", "-r", dpi, "-png", "-f", "1", "-l", "1", "-singlefile", file,
                      "rendered"}),
                0)
          << Said();
    } else {
      EXPECT_EQ(Tool({"rsvg-convert", "-d", dpi, "-p", dpi, "-b", "white", "-o", "rendered.png",
                      file}),
                0)
          << Said();
    }
    return ReadPng(Work("rendered.png"));
  }

  std::string PdfInfo(const std::string& pdf) {
    EXPECT_EQ(Tool({"pdfinfo", pdf}), 0);
    return Said();
  }

  TempDir work;
  TempDir scratch;
};

// Every format's pictures look like Ghostscript's pictures of the
// document, page by page, for a two-page example with folds, arrows,
// symbols, fills and captions, and for a coloured A5 one.
TEST_F(Export, EveryFormatLooksLikeTheDocument) {
  struct Case {
    const char* example;
    std::vector<std::string> switches;
    int pages;
  } cases[] = {
      {"crane.vek", {}, 2},
      {"hat.vek", {"-lang=G", "-A5", "-color=1"}, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.example);
    Copy(std::string(VEK_SOURCE_DIR) + "/examples/" + test.example, "model.vek");
    auto convert = [&](std::vector<std::string> output) {
      std::vector<std::string> arguments{"model.vek"};
      arguments.insert(arguments.end(), test.switches.begin(), test.switches.end());
      arguments.insert(arguments.end(), output.begin(), output.end());
      return Convert(arguments);
    };
    ASSERT_EQ(convert({}), 0) << Said();
    ASSERT_EQ(convert({"-o", "model.pdf"}), 0) << Said();
    ASSERT_EQ(convert({"-o", "page.png", "-dpi=" + std::to_string(kDpi)}), 0) << Said();
    ASSERT_EQ(convert({"-o", "page.svg"}), 0) << Said();
    ASSERT_NE(PdfInfo("model.pdf").find("Pages:           " + std::to_string(test.pages) + "\n"),
              std::string::npos);
    for (int page = 1; page <= test.pages; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      const std::string n = test.pages == 1 ? "" : "-" + std::to_string(page);
      const Grey png = ReadPng(Work("page" + n + ".png"));
      const Grey reference = TopLeft(GhostscriptPage("model.ps", page), png.width, png.height);
      const Difference pdf = Compare(reference, PdfPage("model.pdf", page));
      const Difference pngDifference = Compare(reference, png);
      const Difference svg = Compare(reference, SvgPicture("page" + n + ".svg"));
      EXPECT_TRUE(LooksAlike(pdf)) << "PDF: " << Describe(pdf);
      EXPECT_TRUE(LooksAlike(pngDifference)) << "PNG: " << Describe(pngDifference);
      EXPECT_TRUE(LooksAlike(svg)) << "SVG: " << Describe(svg);
    }
  }
}

// The comparison sees what a reader would: the pictures of a description
// with one fold line more, one grey fill lighter or one caption word
// changed do not pass for the document's picture.
TEST_F(Export, AVisibleChangeFailsTheComparison) {
  const std::string original = ReadWholeFile(kFixtures + "/square.vek");
  Copy(kFixtures + "/square.vek", "square.vek");
  ASSERT_EQ(Convert({"square.vek"}), 0) << Said();
  const Grey reference = GhostscriptPage("square.ps", 1);
  ASSERT_EQ(Convert({"square.vek", "-o", "same.png", "-dpi=" + std::to_string(kDpi)}), 0);
  const Difference same = Compare(reference, ReadPng(Work("same.png")));
  EXPECT_TRUE(LooksAlike(same)) << Describe(same);
  struct Change {
    const char* what;
    const char* from;
    const char* to;
  } changes[] = {
      {"a fold line more", "LV 0 0 10 10\n", "LV 0 0 10 10\nLM 0 5 10 5\n"},
      {"a fill left out", "FS\n", ""},
      {"a caption word", "TB Fold in half.", "TB Fold in two."},
  };
  for (const Change& change : changes) {
    std::string changed = original;
    const size_t at = changed.find(change.from);
    ASSERT_NE(at, std::string::npos) << change.what;
    changed.replace(at, std::strlen(change.from), change.to);
    std::FILE* file = std::fopen(Work("changed.vek").c_str(), "w");
    std::fputs(changed.c_str(), file);
    std::fclose(file);
    ASSERT_EQ(Convert({"changed.vek", "-o", "changed.png", "-dpi=" + std::to_string(kDpi)}), 0)
        << Said();
    const Difference d = Compare(reference, ReadPng(Work("changed.png")));
    EXPECT_FALSE(LooksAlike(d)) << change.what << ": " << Describe(d);
  }
}

TEST_F(Export, PdfHasThePaperAndTheTexts) {
  Copy(kFixtures + "/letters.vek", "letters.vek");
  for (const char* paper : {"-A4", "-A5"}) {
    ASSERT_EQ(Convert({"letters.vek", paper, "-o", "letters.pdf"}), 0) << Said();
    const std::string info = PdfInfo("letters.pdf");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
    const char* size = std::string(paper) == "-A4" ? "595 x 842 pts (A4)" : "420 x 595 pts (A5)";
    EXPECT_NE(info.find(size), std::string::npos) << info;
  }
  // The fonts are embedded: the PDF shows the same on a machine without them.
  ASSERT_EQ(Tool({"pdffonts", "letters.pdf"}), 0);
  const std::string fonts = Said();
  EXPECT_NE(fonts.find("NimbusSans"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find(" no  "), std::string::npos) << fonts;
}

// UTF-8 lines and Latin-1 lines of one description keep every letter: in
// the text of the PDF and in the text Ghostscript reads from the document.
TEST_F(Export, LettersBeyondAsciiSurviveInPdfAndPostScript) {
  Copy(kFixtures + "/letters.vek", "letters.vek");
  ASSERT_EQ(Convert({"letters.vek"}), 0) << Said();
  // The one character the PostScript fonts lack is reported once, with its line.
  const std::string said = Said();
  EXPECT_NE(said.find("Warning: the PostScript fonts have no character U+4E2D (\"\xe4\xb8\xad\"), "
                      "printed as ? (line 17 of letters.vek)"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("Warning", said.find("Warning") + 1), std::string::npos) << said;
  ASSERT_EQ(Convert({"letters.vek", "-o", "letters.pdf"}), 0) << Said();
  EXPECT_EQ(Said().find("Warning"), std::string::npos) << "the PDF shows every character";
  ASSERT_EQ(Tool({"pdftotext", "-layout", "letters.pdf", "pdf.txt"}), 0);
  ASSERT_EQ(Tool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite",
                  "-sOutputFile=ps.txt", "letters.ps"}),
            0);
  const std::string pdfText = ReadWholeFile(Work("pdf.txt"));
  const std::string psText = ReadWholeFile(Work("ps.txt"));
  for (const char* words : {"Faltblätter für Jörg", "Jörg Müller", "Große Straße",
                            "été à Genève", "Ça coûte – «cher»", "Œuvre naïve"}) {
    EXPECT_NE(pdfText.find(words), std::string::npos) << words << "\n" << pdfText;
    EXPECT_NE(psText.find(words), std::string::npos) << words << "\n" << psText;
  }
  EXPECT_NE(pdfText.find("Chinesisch \xe4\xb8\xad"), std::string::npos) << pdfText;
  EXPECT_NE(psText.find("Chinesisch ?"), std::string::npos) << psText;
  // -checkstrings takes letters beyond ASCII for text.
  EXPECT_EQ(Convert({"letters.vek", "-checkstrings"}), 0) << Said();
  EXPECT_EQ(Said().find("StringCheck"), std::string::npos) << Said();
}

// The PDF's text is the captions' text: pdftotext gives every caption and
// label line whole, umlauts, quotes, dashes and the fallback font's letter
// included; every font is embedded, subset and mapped back to Unicode; and
// qpdf finds the file's structure sound.
TEST_F(Export, PdfTextIsEveryCaptionExactly) {
  Copy(kFixtures + "/letters.vek", "letters.vek");
  ASSERT_EQ(Convert({"letters.vek", "-o", "letters.pdf"}), 0) << Said();
  ASSERT_EQ(Tool({"pdftotext", "-raw", "letters.pdf", "raw.txt"}), 0) << Said();
  std::vector<std::string> lines;
  const std::string text = ReadWholeFile(Work("raw.txt"));
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    // A page break is a form feed before the page's first line.
    if (!line.empty() && line[0] == '\f') line.erase(0, 1);
    lines.push_back(line);
    at = end + 1;
  }
  for (const char* caption : {"Gro\u00dfe Stra\u00dfe", "Salt & pepper <3",
                              "1 \u00c7a co\u00fbte \u2013 \u00abcher\u00bb",
                              "Chinesisch \u4e2d", "\u00e9t\u00e9 \u00e0 Gen\u00e8ve",
                              "2 \u0152uvre na\u00efve", "3 Dritte Zeile", "4 Zweite Seite"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), caption), lines.end()) << caption << "\n"
                                                                            << text;
  }
  ASSERT_EQ(Tool({"pdffonts", "letters.pdf"}), 0);
  const std::string fonts = Said();
  int rows = 0;
  for (size_t at = fonts.find("-\n"); at != std::string::npos && at + 2 < fonts.size();) {
    const size_t begin = at + 2;
    const size_t end = fonts.find('\n', begin);
    const std::string row = fonts.substr(begin, end - begin);
    // The columns emb, sub and uni.
    EXPECT_NE(row.find(" yes yes yes "), std::string::npos) << row;
    ++rows;
    at = end == std::string::npos ? end : end - 1;
  }
  // Nimbus Sans, the Symbol font's copyright sign, the fallback's letter.
  EXPECT_EQ(rows, 3) << fonts;
  if (Installed("qpdf")) {
    EXPECT_EQ(Tool({"qpdf", "--check", "letters.pdf"}), 0) << Said();
  }
}

// The document information comes from the header and SOURCE_DATE_EPOCH;
// no byte of a title can break out of its string: parentheses, backslashes,
// control bytes and letters beyond ASCII read back as they were written.
TEST_F(Export, PdfDocumentInformationReadsBackWhateverTheHeaderHolds) {
  struct Case {
    const char* title;
    const char* author;
  } cases[] = {
      {"Crane", "Vek authors"},
      {"Fold (a) \\) \\\\ x\x01\x07y \xc3\x9c ) ( end", "A. (B) \\\\ \xc5\x81\xc3\xb3" "d\xc5\xba"},
      {"((( unbalanced \\", "\xe4\xb8\xad \xf0\x9f\x90\xa6"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.title);
    std::FILE* file = std::fopen(Work("info.vek").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fprintf(file,
                 "VekFile\nLevel=3\nModel=* %s\nAuthor=%s\nDate=20261231\nEndOfHeader\n"
                 "N 1\nR 0 0 10 10\nTB one\n",
                 test.title, test.author);
    std::fclose(file);
    ASSERT_EQ(Convert({"info.vek", "-o", "info.pdf"}), 0) << Said();
    ASSERT_EQ(Tool({"pdfinfo", "-isodates", "info.pdf"}), 0) << Said();
    const std::string info = Said();
    EXPECT_NE(info.find(std::string("Title:           ") + test.title + "\n"), std::string::npos)
        << info;
    EXPECT_NE(info.find(std::string("Author:          ") + test.author + "\n"), std::string::npos)
        << info;
    EXPECT_NE(info.find("CreationDate:    2000-01-01T00:00:00"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    if (Installed("qpdf")) {
      EXPECT_EQ(Tool({"qpdf", "--check", "info.pdf"}), 0) << Said();
    }
  }
}

// Polish, Czech, Hungarian and Turkish letters print in the PostScript
// document through the fonts' second encoding, beside Latin-1 letters in one
// text, bold and plain: Ghostscript's text of the document has every line,
// and its picture looks like the PNG export's, which shows what the fonts
// have (a letter drawn as nothing or as a wrong one would show).
TEST_F(Export, LettersOfEveryLatinScriptPrintInPostScript) {
  Copy(kFixtures + "/languages.vek", "languages.vek");
  ASSERT_EQ(Convert({"languages.vek"}), 0) << Said();
  EXPECT_EQ(Said().find("Warning"), std::string::npos) << Said();
  ASSERT_EQ(Tool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite",
                  "-sOutputFile=ps.txt", "languages.ps"}),
            0);
  const std::string psText = ReadWholeFile(Work("ps.txt"));
  for (const char* line : {"Żółw, čáp, tűz, kuş", "Łucja Dvořák", "Zażółć gęślą jaźń",
                           "Příliš žluťoučký kůň", "Árvíztűrő tükörfúrógép",
                           "Ağaç, ışık, İstanbul, şeker", "Größe (ő) – «ű» ĳ", "Œuvre Ŋ ſ ş"}) {
    EXPECT_NE(psText.find(line), std::string::npos) << line << "\n" << psText;
  }
  EXPECT_EQ(psText.find('?'), std::string::npos) << psText;
  ASSERT_EQ(Convert({"languages.vek", "-o", "languages.png", "-dpi=" + std::to_string(kDpi)}), 0)
      << Said();
  const Grey png = ReadPng(Work("languages.png"));
  const Difference d = Compare(TopLeft(GhostscriptPage("languages.ps", 1), png.width, png.height),
                               png);
  EXPECT_TRUE(LooksAlike(d)) << Describe(d);
  // A Latin-1 document has none of the second encoding.
  Copy(kFixtures + "/letters.vek", "letters.vek");
  ASSERT_EQ(Convert({"letters.vek"}), 0) << Said();
  const std::string latin1 = ReadWholeFile(Work("letters.ps"));
  EXPECT_EQ(latin1.find("VekEncodingX"), std::string::npos);
  EXPECT_EQ(latin1.find(" XS "), std::string::npos);
}

// Every example (with its includes beside it) exports to every format.
TEST_F(Export, EveryExampleExportsToEveryFormat) {
  const std::string examples = std::string(VEK_SOURCE_DIR) + "/examples";
  fs::copy(examples, work.path(), fs::copy_options::recursive);
  fs::create_directory(Work("out"));
  int exported = 0;
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".vek") continue;
    const std::string name = entry.path().filename().string();
    const std::string stem = entry.path().stem().string();
    for (const char* extension : {".ps", ".pdf", ".svg", ".png"}) {
      EXPECT_EQ(Convert({name, "-o", "out/" + stem + extension, "-dpi=30"}), 0)
          << name << " " << extension << "\n" << Said();
    }
    ++exported;
  }
  EXPECT_GE(exported, 5);
}

// An ASCII description's document has no re-encoding and does not change
// with -o NAME.ps; "-o -" writes the same document to standard output.
TEST_F(Export, PostScriptOutputIsTheDocumentAsBefore) {
  Copy(kFixtures + "/square.vek", "square.vek");
  ASSERT_EQ(Convert({"square.vek"}), 0) << Said();
  const std::string document = ReadWholeFile(Work("square.ps"));
  EXPECT_EQ(document.find("VekEncoding"), std::string::npos);
  ASSERT_EQ(Convert({"square.vek", "-o", "other.PS"}), 0) << Said();
  EXPECT_EQ(ReadWholeFile(Work("other.PS")), document);
  fs::remove(Work("square.ps"));
  const pid_t child = fork();
  if (child == 0) {
    // Standard output alone into the file: the console goes to standard error.
    const int out = open(Work("stdout.ps").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("/dev/null", O_WRONLY);
    if (out < 0 || err < 0 || chdir(work.path().c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    setenv("SOURCE_DATE_EPOCH", "946684800", 1);
    execl(kVekToPs, kVekToPs, "square.vek", "-o", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadWholeFile(Work("stdout.ps")), document);
  EXPECT_FALSE(fs::exists(Work("square.ps")));
}

TEST_F(Export, SvgIsValidAndKeepsTextsDiagramsAndFoldKinds) {
  Copy(kFixtures + "/letters.vek", "letters.vek");
  ASSERT_EQ(Convert({"letters.vek", "-o", "letters.svg"}), 0) << Said();
  for (const char* page : {"letters-1.svg", "letters-2.svg"}) {
    EXPECT_EQ(Tool({"xmllint", "--noout", page}), 0) << page << "\n" << Said();
  }
  const std::string svg = ReadWholeFile(Work("letters-1.svg"));
  // Each text line is one text element that an editor edits whole, in the
  // document's font or one that stands in for it.
  EXPECT_EQ(svg.find("<tspan"), std::string::npos);
  EXPECT_NE(svg.find("font-family=\"'Nimbus Sans', Helvetica, Arial, 'Liberation Sans', "
                     "sans-serif\""),
            std::string::npos);
  for (const char* expected : {">Jörg Müller</text>", ">Große Straße</text>",
                               "class=\"valley\"", "class=\"mountain\"", "class=\"dotted\"",
                               "class=\"bold\"", "<g class=\"diagram\" id=\"diagram-1\">",
                               "<g class=\"diagram\" id=\"diagram-2\">"}) {
    EXPECT_NE(svg.find(expected), std::string::npos) << expected;
  }
  // The texts are text, not outlines; & < > are escaped.
  EXPECT_EQ(svg.find("<use"), std::string::npos);
  EXPECT_NE(svg.find(">Salt &amp; pepper &lt;3</text>"), std::string::npos);
}

// Characters XML forbids (U+FFFE, U+FFFF) in the model name and a caption
// keep the file well-formed and rsvg-convert reads it. No font has them, so
// they are written as the '?' every format draws for such a character (the
// writer's own U+FFFD for them is the guard behind that).
TEST_F(Export, SvgIsWellFormedWhateverTheTexts) {
  fs::path description = Work("odd.vek");
  {
    std::ofstream out(description, std::ios::binary);
    out << "VekFile\nLevel=3\nModel=* Odd \xEF\xBF\xBE\nAuthor=A\nDate=19990911\n"
           "EndOfHeader\nN 1\nR 0 0 2 2\nTB a\xEF\xBF\xBF b \xEF\xBF\xBE c & <d>\n";
  }
  ASSERT_EQ(Convert({"odd.vek", "-o", "odd.svg"}), 0) << Said();
  EXPECT_EQ(Tool({"xmllint", "--noout", "odd.svg"}), 0) << Said();
  EXPECT_EQ(Tool({"rsvg-convert", "-o", "odd.png", "odd.svg"}), 0) << Said();
  const std::string svg = ReadWholeFile(Work("odd.svg"));
  EXPECT_NE(svg.find(">a? b ? c &amp; &lt;d&gt;</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">Odd ?</text>"), std::string::npos) << svg;
}

// Captions with letters the fonts lack are laid out as wide as what each
// format draws: eleven CJK letters (from the fallback font, a full em each)
// end before the next diagram's number, twelve run into it, and the export
// warns of those twelve alone, in the PDF, the PNG and the SVG as drawn. The
// PostScript document prints each as '?', and so warns of neither.
TEST_F(Export, CaptionsWithLettersTheFontsLackAreLaidOutAsDrawn) {
  std::string eleven, twelve;
  for (int i = 0; i < 11; ++i) eleven += "\u4e2d";
  twelve = eleven + "\u4e2d";
  {
    std::ofstream out(Work("wide.vek"), std::ios::binary);
    out << "VekFile\nLevel=3\nModel=* Wide\nAuthor=A\nDate=20000101\nEndOfHeader\n"
           "N 1\nR 0 0 10 10\nTB " << eleven << "\nN 2\nR 0 0 10 10\nTB " << twelve
        << "\nN 3\nR 0 0 10 10\nTB end\n";
  }
  const char* runsInto = "Caption of diagram 2 on line 12 is wider than its column";
  ASSERT_EQ(Convert({"wide.vek"}), 0) << Said();
  EXPECT_EQ(Said().find("wider than its column"), std::string::npos) << Said();
  // Where the numbers and captions stand, the same in every format.
  ASSERT_EQ(Convert({"wide.vek", "-o", "wide.pdf"}), 0) << Said();
  ASSERT_EQ(Tool({"pdftotext", "-bbox", "wide.pdf", "words.html"}), 0) << Said();
  std::vector<WordBox> numbers(4), captions(3);
  for (const WordBox& word : WordBoxes(ReadWholeFile(Work("words.html")))) {
    if (word.text == "2" || word.text == "3") numbers[std::stoi(word.text)] = word;
    if (word.text == eleven) captions[1] = word;
    if (word.text == twelve) captions[2] = word;
  }
  ASSERT_GT(numbers[2].xMin, 0);
  ASSERT_GT(numbers[3].xMin, 0);
  ASSERT_GT(captions[1].xMax, 0);
  ASSERT_GT(captions[2].xMax, 0);
  for (const char* format : {"pdf", "png", "svg"}) {
    SCOPED_TRACE(format);
    const std::string file = std::string("wide.") + format;
    ASSERT_EQ(Convert({"wide.vek", "-o", file, "-dpi=" + std::to_string(kExtentDpi)}), 0);
    const std::string said = Said();
    EXPECT_NE(said.find(runsInto), std::string::npos) << said;
    EXPECT_EQ(said.find("Caption of diagram 1"), std::string::npos) << said;
    const Grey picture = Rendered(file, format);
    ASSERT_GT(picture.width, 0);
    // The two points before the next number: clear of caption 1, inked by
    // caption 2.
    for (int diagram : {1, 2}) {
      const WordBox& caption = captions[diagram];
      const double number = numbers[diagram + 1].xMin;
      EXPECT_EQ(InkIn(picture, number - 2.5, caption.yMin + 1, number - 0.5, caption.yMax - 1),
                diagram == 2)
          << "caption of diagram " << diagram;
    }
  }
}

// Cut out on its own, a diagram keeps its whole caption in every format: the
// fallback font's letters and symbols end within the margin the cut leaves,
// and a character no installed font has (a bird) is drawn and laid out as
// '?' everywhere, not as a box of hex digits as wide as no format draws it.
TEST_F(Export, ASplitDiagramKeepsCaptionsWithLettersTheFontsLack) {
  {
    std::ofstream out(Work("cut.vek"), std::ios::binary);
    out << "VekFile\nLevel=3\nModel=* Cut\nAuthor=A\nDate=20000101\nEndOfHeader\n"
           "N 1\nR 0 0 10 10\nTB ab\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\n"
           "TB \u2603\u2603\u2603 \xf0\x9f\x90\xa6\xf0\x9f\x90\xa6x\n";
  }
  for (const char* format : {"pdf", "png", "svg"}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(Convert({"cut.vek", "-split", "-o", std::string("cut-%d.") + format,
                       "-dpi=" + std::to_string(kExtentDpi)}),
              0)
        << Said();
    const Grey picture = Rendered(std::string("cut-1.") + format, format);
    ASSERT_GT(picture.width, 0);
    const double width = picture.width * 72.0 / kExtentDpi;
    const double height = picture.height * 72.0 / kExtentDpi;
    // The first caption line is the widest ink: it ends within the margin
    // of six points, and nothing reaches the edge.
    EXPECT_FALSE(InkIn(picture, width - 4, 0, width, height));
    EXPECT_TRUE(InkIn(picture, width - 10, 0, width - 4, height));
    EXPECT_FALSE(InkIn(picture, 0, height - 4, width, height));
  }
  ASSERT_EQ(Tool({"pdftotext", "cut-1.pdf", "cut.txt"}), 0) << Said();
  EXPECT_NE(ReadWholeFile(Work("cut.txt")).find("\u2603\u2603\u2603 ??x"), std::string::npos)
      << ReadWholeFile(Work("cut.txt"));
  EXPECT_NE(ReadWholeFile(Work("cut-1.svg")).find(">\u2603\u2603\u2603 ??x</text>"),
            std::string::npos);
}

// Pages and diagrams as files: numbered with -N before the extension, or
// where a %d stands; a one-page document keeps the name as given.
TEST_F(Export, FilesArePagesOrDiagramsNumberedAsAsked) {
  Copy(kFixtures + "/letters.vek", "letters.vek");
  Copy(kFixtures + "/square.vek", "square.vek");
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> files;
  } cases[] = {
      {{"square.vek", "-o", "one.png"}, {"one.png"}},
      {{"letters.vek", "-o", "page.png"}, {"page-1.png", "page-2.png"}},
      {{"letters.vek", "-o", "step-%02d.svg", "-split"},
       {"step-01.svg", "step-02.svg", "step-03.svg", "step-04.svg"}},
      {{"letters.vek", "-split", "-o", "step.png", "-dpi=40"},
       {"step-1.png", "step-2.png", "step-3.png", "step-4.png"}},
      {{"letters.vek", "-split", "-o", "step.pdf"},
       {"step-1.pdf", "step-2.pdf", "step-3.pdf", "step-4.pdf"}},
  };
  for (const Case& test : cases) {
    TempDir folder;
    for (const char* input : {"letters.vek", "square.vek"}) {
      fs::copy_file(Work(input), folder.path() + "/" + input);
    }
    std::vector<std::string> arguments = test.arguments;
    arguments.insert(arguments.begin(), kVekToPs);
    ASSERT_EQ(RunProgram(arguments, folder.path(), console()), 0)
        << test.arguments.back() << "\n" << Said();
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".vek") files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, test.files) << test.arguments.back();
  }
  // A split picture is cut to its diagram: far smaller than the page, and
  // it holds the diagram's number and caption.
  TempDir folder;
  fs::copy_file(Work("letters.vek"), folder.path() + "/letters.vek");
  ASSERT_EQ(RunProgram({kVekToPs, "letters.vek", "-split", "-o", "d.svg"}, folder.path(), console()), 0);
  const std::string first = ReadWholeFile(folder.path() + "/d-1.svg");
  EXPECT_NE(first.find(">  1</text>"), std::string::npos) << first;
  EXPECT_NE(first.find(">Ça coûte – «cher»</text>"), std::string::npos);
  EXPECT_EQ(first.find("diagram-2"), std::string::npos);
  const size_t width = first.find("width=\"");
  ASSERT_NE(width, std::string::npos);
  EXPECT_LT(std::stod(first.substr(width + 7)), 595.0 / 2);
}

TEST_F(Export, UnknownExtensionIsRefusedAndNothingIsWritten) {
  Copy(kFixtures + "/square.vek", "square.vek");
  for (const char* output : {"square.jpg", "square", "notes.txt"}) {
    EXPECT_EQ(Convert({"square.vek", "-o", output}), 1) << output;
    EXPECT_NE(Said().find("Can't write " + std::string(output) +
                          ": the formats written are .ps, .pdf, .svg and .png"),
              std::string::npos)
        << Said();
    EXPECT_EQ(FilesInWork(), std::vector<std::string>{"square.vek"}) << output;
  }
}

// A failed export leaves no file and no temporary behind, and ends with
// status 1 as a PostScript document that cannot be written does.
TEST_F(Export, FailedExportLeavesNothingBehind) {
  Copy(kFixtures + "/square.vek", "square.vek");
  fs::create_directory(Work("taken.svg"));
  EXPECT_EQ(Convert({"square.vek", "-o", "taken.svg"}), 1);
  EXPECT_NE(Said().find("Can't write SVG file taken.svg"), std::string::npos) << Said();
  EXPECT_EQ(FilesInWork(), (std::vector<std::string>{"square.vek", "taken.svg"}));
  EXPECT_TRUE(fs::is_empty(Work("taken.svg")));
  EXPECT_EQ(Convert({"square.vek", "-o", "missing/folder/x.pdf"}), 1);
  EXPECT_EQ(FilesInWork(), (std::vector<std::string>{"square.vek", "taken.svg"}));
}

// A file of an export that cannot be written is named with the system's
// reason, on standard output and on standard error, and a failed export
// of several files keeps every previous file as it was: here the second
// page's name is taken by a folder, so the first page, renamed into place
// first, is put back.
TEST_F(Export, FailedExportSaysWhyAndKeepsEveryPreviousFile) {
  Copy(kFixtures + "/letters.vek", "letters.vek");
  for (const char* page : {"p-1.svg", "p-3.svg"}) {
    std::ofstream(Work(page)) << "old " << page << "\n";
  }
  fs::permissions(Work("p-1.svg"), fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(Work("p-2.svg"));
  std::ofstream(Work("p-2.svg/inside")) << "x\n";
  const vek::testing::ProgramRun run =
      vek::testing::RunProgram(kVekToPs, {"letters.vek", "-o", "p.svg"}, work.path());
  EXPECT_EQ(run.status, 1) << run.out;
  const std::string message = "Can't write SVG file p-2.svg: Is a directory\n";
  EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  EXPECT_EQ(FilesInWork(), (std::vector<std::string>{"letters.vek", "p-1.svg", "p-2.svg", "p-3.svg"}));
  EXPECT_EQ(ReadWholeFile(Work("p-1.svg")), "old p-1.svg\n");
  EXPECT_EQ(ReadWholeFile(Work("p-3.svg")), "old p-3.svg\n");
  EXPECT_EQ(fs::status(Work("p-1.svg")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read);

  // A folder that cannot hold the pieces: the reason of the system again.
  const vek::testing::ProgramRun missing =
      vek::testing::RunProgram(kVekToPs, {"letters.vek", "-o", "no/such/x.pdf"}, work.path());
  EXPECT_EQ(missing.status, 1);
  const std::string reason = "Can't write PDF file no/such/x.pdf: No such file or directory\n";
  EXPECT_NE(missing.out.find(reason), std::string::npos) << missing.out;
  EXPECT_NE(missing.err.find(reason), std::string::npos) << missing.err;
}

// A file the export replaces keeps its permission bits, as a replaced
// PostScript document does.
TEST_F(Export, ReplacedFilesKeepTheirPermissionBits) {
  Copy(kFixtures + "/square.vek", "square.vek");
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read;
  for (const char* output : {"square.pdf", "square.svg", "square.png"}) {
    std::ofstream(Work(output)) << "old\n";
    fs::permissions(Work(output), readOnly);
    ASSERT_EQ(Convert({"square.vek", "-o", output}), 0) << Said();
    EXPECT_NE(ReadWholeFile(Work(output)), "old\n") << output;
    EXPECT_EQ(fs::status(Work(output)).permissions() & fs::perms::all, readOnly) << output;
  }
}

// Memory that runs out in an export (a page picture too large for it) is
// the fatal stop, as anywhere else in a run, and leaves nothing behind.
TEST_F(Export, MemoryThatRunsOutInAnExportIsTheFatalStop) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  Copy(kFixtures + "/square.vek", "square.vek");
  const std::string command = "ulimit -v 1500000 && exec '" + std::string(kVekToPs) +
                              "' -dpi=2400 -o big.png square.vek";
  const vek::testing::ProgramRun run = vek::testing::RunProgram("/bin/sh", {"-c", command}, work.path());
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  EXPECT_NE(run.out.find("stopped because of:\nNot enough memory"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("libpng"), std::string::npos) << run.err;
  EXPECT_EQ(FilesInWork(), std::vector<std::string>{"square.vek"});
#endif
}

// The page preview's conversion: pages in points, the paper size, and for
// an unreadable description no page but a diagnostic.
TEST(RenderDocument, PagesInPointsAndDiagnostics) {
  const std::string letters = kFixtures + "/letters.vek";
  {
    const vek::RenderedDocument document = vek::RenderDocument(letters, {"-A5"});
    EXPECT_EQ(document.exitStatus, 0);
    EXPECT_EQ(document.PageCount(), 2);
    EXPECT_DOUBLE_EQ(document.pageWidth, 420);
    EXPECT_DOUBLE_EQ(document.pageHeight, 595);
    // Each page is recorded once, on the first ask, at the paper's size.
    cairo_surface_t* second = document.Page(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(document.Page(1), second);
    cairo_rectangle_t extents{};
    ASSERT_TRUE(cairo_recording_surface_get_extents(second, &extents));
    EXPECT_DOUBLE_EQ(extents.width, 420);
    EXPECT_DOUBLE_EQ(extents.height, 595);
    ASSERT_FALSE(document.inputFiles.empty());
    EXPECT_NE(document.inputFiles[0].find("letters.vek"), std::string::npos);
  }
  {
    const vek::RenderedDocument missing = vek::RenderDocument(kFixtures + "/none.vek", {});
    EXPECT_NE(missing.exitStatus, 0);
    EXPECT_EQ(missing.PageCount(), 0);
    ASSERT_FALSE(missing.diagnostics.empty());
  }
}

}  // namespace

namespace {

// The files a conversion read, for the preview's live reload: the
// description, every file it includes (also from an included file, and
// twice over) once each, and nothing for a macro, whose lines come from
// those files.
TEST(RenderDocument, InputFilesAreTheDescriptionAndEveryIncludedFile) {
  const TempDir folder;
  const std::string header =
      "VekFile\nLevel=3\nModel=* Includes\nAuthor=Tester\nDate=19990331\nEndOfHeader\n";
  const std::string description = folder.Write(
      "book.vek", header + "N 1\nM+A\nLV 0 0 2 2\nM=\n>parts/wing\nMA\nN 2\n>parts/wing\n");
  folder.Write("parts/wing.vek", header + "L 0 0 1 1\n>parts/tip\n");
  folder.Write("parts/tip.vek", header + "LM 0 1 1 0\n");
  const vek::RenderedDocument document = vek::RenderDocument(description, {});
  ASSERT_EQ(document.exitStatus, 0);
  ASSERT_EQ(document.inputFiles.size(), 3u);
  EXPECT_EQ(document.inputFiles[0], description);
  auto ends = [](const std::string& name, const std::string& end) {
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
  };
  EXPECT_TRUE(ends(document.inputFiles[1], "parts/wing.vek")) << document.inputFiles[1];
  EXPECT_TRUE(ends(document.inputFiles[2], "parts/tip.vek")) << document.inputFiles[2];
  for (const std::string& file : document.inputFiles) EXPECT_TRUE(fs::exists(file)) << file;
}

}  // namespace
