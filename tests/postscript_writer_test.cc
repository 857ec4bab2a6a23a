/*
 * Checks the writer that formats PostScript commands, gathers them in a line buffer and copies
 * them into a document, and also the temporary spill that takes over when a diagram outgrows the
 * buffer. Formatting tests look at the last buffered lines; document tests go through the
 * fixture's Document helper, which opens a document, runs the drawing, closes it and reads the
 * finished file. A document grows under a temporary name and takes its final one only on closing,
 * so the file must be read after PsCloseFile. Device and writer share one context, and settings
 * have to be in place before the call that writes them.
 */
#include "postscript/postscript_writer.h"

#include "page/line_spill.h"
#include "postscript/postscript_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "state/state.h"
#include "support/prog_io.h"
#include "tests/support/test_support.h"

namespace {

using vek::testing::ReadWholeFile;
using vek::testing::TempDir;

// A writer on a fresh context, with the page device that drives it; the
// console goes to memory and the clock stands at 2000-01-01 00:00:00, so
// that the creation date holds "0000".
class PostScriptWriter : public ::testing::Test {
 protected:
  PostScriptWriter() {
    c.io.getenv = [](const char* name) -> const char* {
      return std::string(name) == "SOURCE_DATE_EPOCH" ? "946684800" : nullptr;
    };
    c.io.out = console.stream();
    c.program.ProgramName.Set("VekToPs");
    InitializeVekLProc(c, 0, nullptr);
    w.InitializeVekLPost();
    c.header.ModelName.Set("Crane");
    c.header.ModelDate.Set("1999 Sep");
    c.pen.PenWidth = 0.03;
    c.pen.PenFactor = 1;
    SetPen();
  }
  // The temporary folder, the console and the device are still alive at this point, so an
  // unfinished document can be removed before its folder goes.
  ~PostScriptWriter() override { w.PsRemoveFile(); }

  // The pen as the page device hands it to the writer.
  void SetPen() {
    dev.SetPenWidth();
    // The width in page units is 25 times the pen width times its factor: 0.03 x 25 x 1 = 0.75,
    // seen below as "0.75 SLW".
    w.SetLineWidth(c.pen.PenWidth * 25 * c.pen.PenFactor);
  }

  std::string Console() { return console.Text(); }

  // Makes dir/tmp the context's TMPDIR; returns its path.
  std::string UseTemporaryFolder() {
    temporaryFolder_ = dir.path() + "/tmp";
    std::filesystem::create_directory(temporaryFolder_);
    // The lambda hands out a pointer into the member string, which therefore has to outlive each
    // lookup and must not be changed while the context uses it. The fixed date is answered here
    // again because this replaces the lookup set by the constructor.
    c.io.getenv = [this](const char* name) -> const char* {
      const std::string key = name;
      if (key == "SOURCE_DATE_EPOCH") return "946684800";
      return key == "TMPDIR" ? temporaryFolder_.c_str() : nullptr;
    };
    return temporaryFolder_;
  }

  // Opens dir/model.vek's document, runs body, closes it and returns it.
  template <typename Body>
  std::string Document(Body body) {
    dev.OpenDocument((dir.path() + "/model.vek").c_str());
    body();
    // Closing moves the document to model.ps; a second call in the same test replaces the file of
    // the first.
    w.PsCloseFile();
    return ReadWholeFile(dir.path() + "/model.ps");
  }

  std::vector<std::string> FilesInDir() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  vek::Context c;
  vek::PostScriptDevice dev{c};
  // Refers to the writer inside dev, so it has to be declared after dev.
  vek::PostScriptWriter& w = dev.writer();
  TempDir dir;
  vek::testing::ConsoleCapture console;
  std::string temporaryFolder_;
};

TEST_F(PostScriptWriter, NumbersNeverShowNegativeZero) {
  w.PsWriteLine({-0.3, -0.6}, {10, -0.5});
  EXPECT_EQ(w.BufferedLines().back(), "0.0 -0.6 10.0 -0.5 LS");
  EXPECT_EQ(w.Ps_XyStrToString(-0.3, -0.6, "t"), "0 -1 moveto (t) SH");
  EXPECT_EQ(w.Ps_XyStrToString(0.4, 12.5, "t"), "0 12 moveto (t) SH");
}

// Not-a-number becomes 0, and infinite or huge values are held to one million either way, so the
// line still has four readable numbers.
TEST_F(PostScriptWriter, NonFiniteNumbersStayReadable) {
  const double inf = std::numeric_limits<double>::infinity();
  w.PsWriteLine({std::nan(""), inf}, {-inf, 1e300});
  EXPECT_EQ(w.BufferedLines().back(), "0.0 1000000.0 -1000000.0 1000000.0 LS");
}

TEST_F(PostScriptWriter, LineWidthIsWrittenOnceAndAgainPerDiagram) {
  w.PsWriteLine({1, 2}, {3, 4});
  w.PsWriteLine({1, 2}, {3, 4});
  c.pen.PenFactor = 2;
  SetPen();
  w.PsWriteLine({1, 2}, {3, 4});
  // A diagram is enclosed in gsave and grestore in the document, so a width set in one is lost for
  // the next. Starting a diagram therefore makes the writer state the width again, even though it
  // is still 1.50.
  w.PsStartDiagramGraphics();
  w.PsWriteLine({1, 2}, {3, 4});
  const std::vector<std::string> expected = {
      "0.75 SLW",           "1.0 2.0 3.0 4.0 LS", "1.0 2.0 3.0 4.0 LS", "1.50 SLW",
      "1.0 2.0 3.0 4.0 LS", "1.50 SLW",           "1.0 2.0 3.0 4.0 LS"};
  EXPECT_EQ(w.BufferedLines(), expected);
}

// The pen of a new diagram is set after its start; a width that happens to
// be twice the last one of the previous diagram must still be written.
TEST_F(PostScriptWriter, NewDiagramWritesItsWidthWhateverTheOldOne) {
  c.pen.PenWidth = 0.015;
  SetPen();
  w.PsWriteLine({1, 2}, {3, 4});
  w.PsStartDiagramGraphics();
  c.pen.PenWidth = 0.03;
  SetPen();
  w.PsWriteLine({1, 2}, {3, 4});
  const std::vector<std::string> expected = {"0.38 SLW", "1.0 2.0 3.0 4.0 LS", "0.75 SLW",
                                             "1.0 2.0 3.0 4.0 LS"};
  EXPECT_EQ(w.BufferedLines(), expected);
}

TEST_F(PostScriptWriter, TextIsEscapedAndCleaned) {
  struct Case {
    const char* text;
    int bold;
    const char* line;
  } cases[] = {
      {"a(b)\\c", 0, "SF 10 20 moveto (a\\(b\\)\\\\c) SH"},
      {"  bold  ", 1, "SFB 10 20 moveto (bold) SH"},
      {"caf\xc3\xa9\x7f\tx", 0, "SF 10 20 moveto (caf\\351x) SH"},
      // An en dash has a code of its own; a letter the fonts lack and a
      // byte that is no UTF-8 print as '?'.
      {"\xe2\x80\x93 \xe4\xb8\xad\xff", 0, "SF 10 20 moveto (\\200 ?" "?) SH"},
      {"  \t\x01  ", 0, "SF"},  // the bare font selection, its blank stripped
      // Letters of the second encoding switch the font there and back;
      // ASCII needs no switch, a Latin-1 letter one back.
      {"\xc5\x9by\xc5\xbc\xc3\xa9", 0,
       "SF 10 20 moveto () SH XS (\\333y\\374) SH XB (\\351) SH"},
      {"a\xc4\x9f", 1, "SFB 10 20 moveto (a) SH XS (\\237) SH XB () SH"},
  };
  for (const Case& test : cases) {
    // The text passes through both steps, as in real use: CleanText first, then PsWriteString,
    // which picks the font and puts a backslash before parentheses and backslashes.
    w.PsWriteString(10, 20, vek::CleanText(c.io, test.text, true), test.bold != 0);
    EXPECT_EQ(w.BufferedLines().back(), test.line) << test.text;
  }
}

// Cut short, a text of the second encoding still ends with its switch back
// and never cuts a switch.
TEST_F(PostScriptWriter, LongSwitchedTextKeepsItsSwitchBack) {
  std::string text;
  // Alternates a letter of the second encoding with a Latin-1 one, so that nearly every letter
  // forces a font switch and the line runs far past its limit of 255 characters.
  for (int i = 0; i < 60; ++i) text += i % 2 == 0 ? "\xc5\x9b" : "\xc3\xa9";
  w.PsWriteString(10, 20, text, false);
  const std::string line = w.BufferedLines().back();
  EXPECT_LE(line.size(), 255u);
  const std::string end = ") SH XB () SH";
  ASSERT_GE(line.size(), end.size());
  // The last switch must lead back to the normal font, or text written later would come out in the
  // wrong encoding.
  EXPECT_EQ(line.rfind(" XS ") < line.rfind(" XB "), true) << line;
  EXPECT_EQ(line.substr(line.size() - 4), ") SH") << line;
  // Walks through the end of each shown piece. What follows must be a complete switch with its
  // opening parenthesis, nine characters in all, or the end of the line.
  for (size_t at = line.find(") SH"); at != std::string::npos; at = line.find(") SH", at + 1)) {
    const std::string after = line.substr(at, 9);
    EXPECT_TRUE(after == ") SH XS (" || after == ") SH XB (" || at + 4 == line.size()) << line;
  }
}

TEST_F(PostScriptWriter, LongEscapedTextIsShortenedToAWholeCommand) {
  // Each parenthesis takes two characters once escaped, so 200 of them need 400 and cannot fit in
  // 255.
  const std::string text(200, '(');
  w.PsWriteString(10, 20, text, false);
  const std::string line = w.BufferedLines().back();
  EXPECT_LE(line.size(), 255u);
  // Has to come before the substr below: with fewer than four characters the subtraction would
  // wrap around and substr would throw.
  ASSERT_GE(line.size(), 4u);
  EXPECT_EQ(line.substr(line.size() - 4), ") SH");
  // The text holds no closing parenthesis, so a backslash in front of one could only be half of an
  // escape that was cut, and it would swallow the end of the string.
  EXPECT_EQ(line.find("\\)"), std::string::npos) << "an escape was split: " << line;
}

// The count in the pattern decides how many lengths are written, so zeros inside it still appear.
// With no lengths a straight line falls back to the plain LS command, while a curve keeps its
// command and gets an empty array.
TEST_F(PostScriptWriter, DashArraysHoldTheirLengths) {
  w.Line({1, 2}, {3, 4}, vek::LineKind::kValley, vek::DashPattern{{2.5, 2.5}, 2});
  EXPECT_EQ(w.BufferedLines().back(), "1.0 2.0 3.0 4.0 [2.50 2.50 ] DSL");
  w.Line({1, 2}, {3, 4}, vek::LineKind::kMountain, vek::DashPattern{{2.5, 2.5, 0, 0}, 4});
  EXPECT_EQ(w.BufferedLines().back(), "1.0 2.0 3.0 4.0 [2.50 2.50 0.00 0.00 ] DSL");
  w.Line({1, 2}, {3, 4}, vek::LineKind::kLine, vek::DashPattern{});
  EXPECT_EQ(w.BufferedLines().back(), "1.0 2.0 3.0 4.0 LS");
  w.PsWriteBezier({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, vek::DashPattern{});
  EXPECT_EQ(w.BufferedLines().back(), "0.0 0.0 NPMT 1.0 1.0 2.0 2.0 3.0 3.0 [] BS");
  w.PsWriteBezier({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, vek::DashPattern{{1, 5.5}, 2});
  EXPECT_EQ(w.BufferedLines().back(), "0.0 0.0 NPMT 1.0 1.0 2.0 2.0 3.0 3.0 [1.00 5.50 ] BS");
}

TEST_F(PostScriptWriter, PolygonPathsBreakAfterFiveItems) {
  c.polygon.PolygonCount = 12;
  for (int i = 1; i <= 12; ++i) {
    // Points are stored in tenths of a page unit, so 10 * i is printed as i.0.
    c.polygon.PolygonBuffer[i] = vek::PolyPoint{int16_t(10 * i), 0, ' '};
  }
  w.PsWriteLine({0, 0}, {0, 0});  // the width line is out of the way
  w.Ps_CopyBuffer();  // no document is open: only empties the buffer
  // The opening NPMT counts as one of the five items, so twelve points split into 5, 5 and 2, with
  // the stroke on the last line.
  dev.DrawPolyPoints(1, 1, 0);
  const std::vector<std::string> expected = {
      "1.0 0.0 NPMT 2.0 0.0 LT 3.0 0.0 LT 4.0 0.0 LT 5.0 0.0 LT",
      "6.0 0.0 LT 7.0 0.0 LT 8.0 0.0 LT 9.0 0.0 LT 10.0 0.0 LT", "11.0 0.0 LT 12.0 0.0 LT  stroke"};
  EXPECT_EQ(w.BufferedLines(), expected);

  c.polygon.PolygonCount = 3;
  c.polygon.PolygonBuffer[1] = {100, 100, ' '};
  c.polygon.PolygonBuffer[2] = {200, 100, ' '};
  c.polygon.PolygonBuffer[3] = {150, 200, ' '};
  dev.DrawPolyPoints(3, 1, 1);
  EXPECT_EQ(w.BufferedLines().back(),
            "10.0 10.0 NPMT 20.0 10.0 LT 15.0 20.0 LT closepath 0.500 GRAY FD");
  // A pattern beyond the last is the last, the lightest grey.
  c.polygon.PolygonCount = 3;
  // Drawing had reset the count but left the points in the buffer, so restoring the count is
  // enough to draw the same triangle again. The second argument is 0 now, which gives F, the fill
  // without outline, instead of FD.
  dev.DrawPolyPoints(9, 0, 1);
  EXPECT_EQ(w.BufferedLines().back(),
            "10.0 10.0 NPMT 20.0 10.0 LT 15.0 20.0 LT closepath 0.875 GRAY F");
}

TEST_F(PostScriptWriter, FillColours) {
  const std::pair<int, const char*> cases[] = {
      {0, "1.0000 1.0000 1.0000 COLOR"}, {1, "0.6667 0.3333 0.0000 COLOR"},
      {2, "0.0000 0.0000 1.0000 COLOR"}, {5, "1.0000 0.3333 0.0000 COLOR"},
      // A code outside 0..7 is reported and taken as 2.
      {8, "0.0000 0.0000 1.0000 COLOR"}, {-1, "0.0000 0.0000 1.0000 COLOR"},
  };
  for (const auto& [code, line] : cases) {
    // The two codes out of range each add to the device's error count; more than five errors in
    // one test would end it with ProgramExit.
    dev.SetFillColor(code);
    EXPECT_EQ(w.BufferedLines().back(), line) << code;
  }
}

// An ending of three letters is replaced in either case, and only the last one, so a.bc.vek keeps
// its "a.bc". A digit in the ending, a shorter ending or a name that is nothing but an ending
// leaves the name whole, with .ps added.
TEST_F(PostScriptWriter, OutputNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"crane.vek", "crane.ps"},
      {"CRANE.VEK", "CRANE.ps"},
      {"crane.txt", "crane.ps"},
      {"dir/m.Vek", "dir/m.ps"},
      {"model.v3k", "model.v3k.ps"},
      {"a.b", "a.b.ps"},
      {"x", "x.ps"},
      {".txt", ".txt.ps"},
      {"a.bc.vek", "a.bc.ps"},
  };
  for (const auto& [name, output] : cases) {
    EXPECT_EQ(vek::PostScriptWriter::PsOutputName(name), output) << name;
  }
}

// The header comes before the pages, so the number of pages is put in afterwards. The creation
// date also contains a run of zeros and has to come through unchanged, with the count appearing in
// the Pages line alone.
TEST_F(PostScriptWriter, PageCountGoesIntoTheHeaderOnly) {
  const std::string doc = Document([&] {
    w.PsWriteInitPage(2);
    w.PsWriteInitPage(3);
  });
  EXPECT_NE(doc.find("%%CreationDate:  20000101 000000\n"), std::string::npos);
  EXPECT_NE(doc.find("\n%%Pages:    3 \n%%DocumentFonts: Courier\n"), std::string::npos);
  EXPECT_EQ(doc.find("0003"), std::string::npos);
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"model.ps"});
}

TEST_F(PostScriptWriter, ShowpageOnlyEndsEarlierPages) {
  const std::string doc = Document([&] { w.PsWriteInitPage(2); });
  const size_t page1 = doc.find("%%Page: 1 1\nInitPage\n");
  ASSERT_NE(page1, std::string::npos);
  // Searches backwards from the first page: nothing before it may print a page, or the output
  // would begin with a blank sheet.
  EXPECT_EQ(doc.rfind("showpage", page1), std::string::npos);
  // Starting page 2 is what finishes page 1; the last page is finished by closing the document.
  EXPECT_NE(doc.find("\nshowpage\n\n%%Page: 2 2\nInitPage\n"), std::string::npos);
  const std::string ending = "showpage\n\n%%EndDocument: _\n";
  EXPECT_EQ(doc.substr(doc.size() - ending.size()), ending);
}

TEST_F(PostScriptWriter, CopiedDiagramCollapsesEmptyLines) {
  const std::string doc = Document([&] {
    // The two empty lines and the one of blanks form a single run and leave one empty line, and
    // the blanks around "a" are stripped.
    for (const char* line : {"  a ", "", "", "  ", "b", "", "c"}) w.Ps_WriteLnBuffer(line);
    w.Ps_CopyBuffer();
  });
  EXPECT_NE(doc.find("\na\n\nb\n\nc\n\n"), std::string::npos);
  EXPECT_TRUE(w.BufferedLines().empty());
  // Counts the seven lines handed to the buffer, not the fewer that reach the document.
  EXPECT_EQ(c.statistics.MaxDiagramLines, 7);
}

// A diagram larger than the buffer waits in an unnamed temporary file; the
// document is the same as from memory, runs of empty lines collapse across
// the spills too, and no file is left in the temporary folder or beside the
// document.
TEST_F(PostScriptWriter, SpilledDiagramGivesTheSameDocument) {
  const std::string tmp = UseTemporaryFolder();
  auto diagrams = [&] {
    for (int diagram = 0; diagram < 2; ++diagram) {
      w.PsStartDiagramGraphics();
      // Twenty rounds of two lines, plus the width line, make 41 lines per diagram, so a capacity
      // of 3 spills many times over. Blank and empty lines alternate in groups, as both must be
      // treated alike. The second diagram shows that a used spill starts again empty.
      for (int i = 0; i < 20; ++i) {
        w.Ps_WriteLnBuffer(i % 7 < 3 ? "  " : "");
        w.PsWriteLine({static_cast<double>(i), 2}, {3, 4});
      }
      w.Ps_CopyBuffer();
    }
  };
  const std::string inMemory = Document(diagrams);
  // Checked before the capacity is lowered, which proves that the first document really came from
  // memory.
  EXPECT_EQ(Console().find("Buffer to file ..."), std::string::npos);
  w.PsBufferCapacity = 3;
  const std::string spilled = Document(diagrams);
  EXPECT_EQ(spilled, inMemory);
  EXPECT_NE(Console().find("\r    0 " "     3   Buffer to file ..."), std::string::npos);
  // A descriptor of -1 means that no temporary file is held open any more.
  EXPECT_EQ(w.SpillDescriptor(), -1);
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  std::vector<std::string> files = FilesInDir();
  // The directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"model.ps", "tmp"}));
}

// A document for standard output grows in the temporary folder that the
// context's environment names, and goes when it is dropped.
TEST_F(PostScriptWriter, ADocumentForStandardOutputGrowsInTheNamedTemporaryFolder) {
  const std::string tmp = UseTemporaryFolder();
  // The output name has to be set before the document is opened, since opening decides where it
  // grows. With "-" nothing may appear beside the model, not even for a moment.
  w.SetOutputName("-");
  dev.OpenDocument((dir.path() + "/model.vek").c_str());
  const std::vector<std::string> growing = vek::testing::SortedFileNames(tmp);
  ASSERT_EQ(growing.size(), 1u);
  EXPECT_EQ(growing[0].rfind("vektops.tmp", 0), 0u) << growing[0];
  w.PsRemoveFile();
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"tmp"}));
}

// The spill's lines reach the document after what the stream holds, in
// order: by the kernel into a file, block by block into a stream without a
// descriptor; and the spill is empty for the next diagram either way.
TEST(LineSpill, CopiesAfterTheStreamsOwnTextInBothRoads) {
  using vek::LineSpill;
  const std::string folder = std::filesystem::temp_directory_path().string();
  std::string lines;
  // Comes to 498,890 bytes, so the copy has to deal with far more than a few lines.
  for (int i = 0; i < 30000; ++i) lines += std::to_string(i) + " 1.5 2.5 LS\n";
  auto copyThrough = [&](std::FILE* out) {
    LineSpill spill;
    // The cut after 1000 bytes falls without regard to line ends: the spill must join its pieces
    // exactly, adding nothing between them.
    EXPECT_TRUE(spill.Append(lines.substr(0, 1000), folder));
    EXPECT_TRUE(spill.Append(lines.substr(1000), folder));
    // This text may still sit in the stream's own buffer when the copy begins. A copy that went
    // straight to the descriptor without flushing it first would put the spilled lines ahead of
    // it.
    std::fputs("head\n", out);
    EXPECT_TRUE(spill.CopyTo(out));
    EXPECT_TRUE(spill.empty());
    std::fputs("tail\n", out);
    // Uses the same spill a second time; lines left over from the first copy would show up again
    // after the tail.
    EXPECT_TRUE(spill.Append("next\n", folder));
    EXPECT_TRUE(spill.CopyTo(out));
  };
  const std::string expected = "head\n" + lines + "tail\nnext\n";

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  copyThrough(file);
  std::fflush(file);
  std::rewind(file);
  // One byte more than expected is asked for, so that surplus output makes the comparison fail
  // instead of going unnoticed.
  std::string back(expected.size() + 1, '\0');
  back.resize(std::fread(back.data(), 1, back.size(), file));
  std::fclose(file);
  EXPECT_TRUE(back == expected) << back.size() << " bytes";

  char* memory = nullptr;
  size_t size = 0;
  // This stream has no file descriptor behind it, which forces the copy through ordinary writes.
  std::FILE* stream = open_memstream(&memory, &size);
  ASSERT_NE(stream, nullptr);
  copyThrough(stream);
  // The pointer and the size are valid only after the stream is flushed or closed, and the memory
  // then belongs to the caller, who frees it below.
  std::fclose(stream);
  EXPECT_TRUE(std::string(memory, size) == expected) << size << " bytes";
  std::free(memory);
}

TEST_F(PostScriptWriter, PaperAndColourSettings) {
  struct Case {
    int16_t paper;
    double saturation;
    const char* paperLine;
    const char* colorLine;
  } cases[] = {
      {0, 0, "\n/PaperType (A4) def\n", "\n/InColor 0.00 def\n"},
      {1, 1.25, "\n/PaperType (A5) def\n", "\n/InColor 1.25 def\n"},
  };
  for (const Case& test : cases) {
    c.paper.PaperSize = test.paper;
    c.options.ColorSaturation = test.saturation;
    // Both settings go into the document's opening part, so they are set before Document opens it.
    // The saturation is written with two decimals.
    const std::string doc = Document([] {});
    EXPECT_NE(doc.find(test.paperLine), std::string::npos) << test.paper;
    EXPECT_NE(doc.find(test.colorLine), std::string::npos) << test.saturation;
  }
}

// Authors are split at the slash and set 50 units apart, at 40 and 90, and the paper position ends
// at the last of them. The date is right-aligned by subtracting its measured width from 2230; the
// measured string has two blanks more than the one shown, which leaves room for the symbol in
// front. Parentheses are escaped in the page text but not in the Title comment, which is no
// PostScript string.
TEST_F(PostScriptWriter, HeadingHoldsNameAuthorsAndDate) {
  c.header.ModelName.Set("Crane (flapping)");
  c.header.AuthorNames.Set("A. Folder/B. Creaser");
  const std::string doc = Document([] {});
  const std::string heading =
      "%%Page: 1 1\n"
      "InitPage\n"
      "/FontSize 14.00 def SFB\n"
      "SF 0 40 moveto (Crane \\(flapping\\)) SH\n"
      "/FontSize 9.00 def SF\n"
      "SF 1200 40 moveto (A. Folder) SH\n"
      "SF 1200 90 moveto (B. Creaser) SH\n"
      "/FontSize 9.00 def SF\n"
      "2230 (   1999 Sep) stringwidth pop sub 40 moveto\n"
      "/Symbol findfont 37 scalefont setfont (\\343) SH\n"
      "/FontSize 9.00 def SF\n"
      " ( 1999 Sep) SH\n"
      "/FontSize 9.00 def SF\n"
      "\n";
  EXPECT_NE(doc.find("\n%EndDef\n\n" + heading), std::string::npos) << doc;
  EXPECT_EQ(c.paper.PaperY, 90);
  EXPECT_NE(doc.find("\n%%Title: Crane (flapping)\n"), std::string::npos);
}

// The line for the authors is still written, as a font selection without text, and the paper
// position stays on the first heading line.
TEST_F(PostScriptWriter, NoAuthorGivesOneEmptyHeadingLine) {
  const std::string doc = Document([] {});
  EXPECT_NE(doc.find("/FontSize 9.00 def SF\nSF \n/FontSize 9.00 def SF\n"), std::string::npos);
  EXPECT_EQ(c.paper.PaperY, 40);
}

// A backslash at the start selects the SFC font and is itself dropped. Blanks at the start are
// kept in both lines, so indentation survives, while those at the end go.
TEST_F(PostScriptWriter, HeaderLinesPickTheirFont) {
  const std::string doc = Document([&] {
    w.PageText(vek::CleanPageText(c.io, {5, 6}, "\\  code"));
    w.PageText(vek::CleanPageText(c.io, {5, 6}, "  text  "));
  });
  EXPECT_NE(doc.find("\nSFC 5 6 moveto (  code) SH\nSF 5 6 moveto (  text) SH\n"),
            std::string::npos);
}

// The number decides the labels: a positive one writes number and caption, a negative one the
// caption alone, and zero neither. The drawing is buffered first and placed on closing, which is
// why frame, scale and clip path stand ahead of lines drawn earlier. Inside the scale of 2 the
// font size is 4.50, which again prints as 9.
TEST_F(PostScriptWriter, ClosedDiagramIsPlacedScaledAndLabelled) {
  struct Case {
    int16_t number;
    const char* labels;
  } cases[] = {
      {12, "SF 75 604 moveto ( 12A) SH\nSF 175 604 moveto (Fold) SH\n\n"},
      {-3, "SF 175 604 moveto (Fold) SH\n\n"},
      {0, "\n"},
  };
  for (const Case& test : cases) {
    c.paper.PaperFactor = 2;
    c.paper.WithFrame = 1;
    c.diagrams.DrawnExtent = vek::Extent{0.2, 50, 10, 0.3};
    c.diagrams.DiagramNumber = test.number;
    c.diagrams.DiagramSuffix = 'A';
    c.captions.CaptionLines[1].Set("Fold");
    c.captions.CaptionLineCount = 1;
    // Cleared for each case, so that the count checked at the end comes from this diagram and not
    // from the one before.
    c.paper.RowCaptionLines = 0;
    const std::string doc = Document([&] {
      c.paper.PaperX = 100;
      c.paper.PaperY = 500;  // the heading has moved it
      w.PsStartDiagramGraphics();
      w.PsWriteLine({1, 2}, {3, 4});
      dev.CloseDiagramSpecialToProgram(52, 80, 60);
    });
    const std::string block =
        "% ====== Next diagram ======\n"
        "gsave 100 500 translate\n"
        "0 0 NPMT 80 0 LT 80 -60 LT 0 -60 LT 0 0 LT stroke\n"
        "2.00 2.00 scale\n"
        "0 0 translate\n"
        // ymax 0.3 counts as -0.1 here too.
        "-2 -2 NPMT 300 -2 LT 300 200 LT -2 200 LT closepath clip\n"
        "/FontSize 4.50 def SF\n"
        "0.75 SLW\n"
        "1.0 2.0 3.0 4.0 LS\n"
        "\n"
        "grestore\n"
        "/FontSize 9.00 def SF\n" +
        std::string(test.labels) + "showpage\n";
    EXPECT_NE(doc.find(block), std::string::npos) << test.number << "\n" << doc;
    EXPECT_EQ(c.paper.RowCaptionLines, test.number != 0 ? 1 : 0);
  }
}

TEST_F(PostScriptWriter, ProgressEvery32Lines) {
  c.diagrams.DiagramNumber = 7;
  c.diagrams.DiagramSuffix = 'B';
  for (int i = 0; i < 64; ++i) w.Ps_WriteLnBuffer("x");
  const std::string blank = "\r" + std::string(70, ' ') + "\r";
  EXPECT_EQ(Console(), blank + "    7B    32" + blank + "    7B    64");
}

TEST_F(PostScriptWriter, FailedOpenIsReportedWithTheName) {
  const std::string name = dir.path() + "/missing/model.vek";
  try {
    dev.OpenDocument(name.c_str());
    FAIL() << "no exit";
  } catch (const vek::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  // The message names the final file, not the temporary one, and adds the system's own reason.
  EXPECT_NE(Console().find("Can't write PostScript file " + dir.path() + "/missing/model.ps: No such file or directory\n"),
            std::string::npos);
  EXPECT_FALSE(w.IsOpen());
}

TEST_F(PostScriptWriter, FailedRenameLeavesNothingBehind) {
  // A directory under the final name lets the document open and grow but makes the rename on
  // closing fail. The temporary file must then be removed too, leaving just the directory.
  std::filesystem::create_directory(dir.path() + "/model.ps");
  dev.OpenDocument((dir.path() + "/model.vek").c_str());
  EXPECT_THROW(w.PsCloseFile(), vek::ProgramExit);
  EXPECT_NE(Console().find("Can't write PostScript file " + dir.path() + "/model.ps: Is a directory\n"),
            std::string::npos);
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"model.ps"});
}

TEST_F(PostScriptWriter, RemovedDocumentKeepsThePreviousOne) {
  dir.Write("model.ps", "previous\n");
  dev.OpenDocument((dir.path() + "/model.vek").c_str());
  EXPECT_EQ(FilesInDir().size(), 2u);  // the previous one and the one being written
  w.PsRemoveFile();
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"model.ps"});
  EXPECT_EQ(ReadWholeFile(dir.path() + "/model.ps"), "previous\n");
  // After a dropped document the same writer can open, write and close another, which now replaces
  // the previous file.
  EXPECT_NE(Document([] {}).rfind("%!PS-Adobe-1.0\n", 0), std::string::npos);
}

}  // namespace
