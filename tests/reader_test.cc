#include "language/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/state.h"

namespace vek {
namespace {

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c.io.Initialize("VekToPs", "19990331", "4.10", 0, nullptr);
    InitializeVekLFile(c);
    c.device = &dev;
  }
  void TearDown() override {
    for (std::FILE* stream : streams_) std::fclose(stream);
  }

  std::FILE* Stream(const std::string& text) {
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::rewind(stream);
    streams_.push_back(stream);
    return stream;
  }
  // Starts reading the text as the main file: line 1 is loaded.
  void Open(const std::string& text) {
    file.stream = Stream(text);
    ResetDataStatus(c, file, "t.vek", 1, 1);
  }
  std::string Item() {
    CheckedString<255> item;
    ReadItem(c, file, item.data());
    return item.c_str();
  }
  // The reported messages without the source position in front.
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const std::string& error : dev.errors)
      messages.push_back(error.substr(error.find(": ") + 2));
    return messages;
  }
  void Define(char letter, double x, double y) { c.unit.points[PointIndex(letter)] = {x, y, 1}; }

  Context c;
  RecordingDevice dev{c};
  TextFile file;

 private:
  std::vector<std::FILE*> streams_;
};

using Strings = std::vector<std::string>;

TEST_F(ReaderTest, LinesAreStrippedAndBlanksCrossLineEnds) {
  Open("  A 1,2\n\n   \n   B\r\nc\n");
  EXPECT_STREQ(file.line.c_str(), "A 1,2  ");
  EXPECT_EQ(file.lineNumber, 1);
  EXPECT_EQ(Item(), "A");
  EXPECT_EQ(Item(), "1");
  EXPECT_EQ(Item(), "2");
  // The last item leaves the cursor on its own line, so that a message about
  // it names that line; the next read goes on to the next line.
  EXPECT_EQ(file.lineNumber, 1);
  EXPECT_EQ(c.reader.source.lineNumber, 1);
  // The empty and blank lines are skipped on the way to B; CR is dropped.
  EXPECT_EQ(Item(), "B");
  EXPECT_EQ(file.lineNumber, 4);
  EXPECT_STREQ(file.line.c_str(), "B  ");
  EXPECT_EQ(Item(), "C");
  EXPECT_EQ(EofData(file), 0);
  EXPECT_EQ(Item(), "");
  EXPECT_STREQ(file.line.c_str(), "===  ");
  EXPECT_EQ(EofData(file), 1);
  EXPECT_EQ(Item(), "");
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(ReaderTest, EndOfDataComesAtTheReadThatFindsEndOfFile) {
  struct Case {
    const char* text;
    Strings lines;  // line after each SkipLine, starting with line 1
  };
  const Case cases[] = {
      {"X\n", {"X  ", "  ", "===  ", "===  "}},
      {"X", {"X  ", "===  ", "===  "}},
      {"", {"  ", "===  "}},
  };
  for (const Case& test : cases) {
    file = TextFile{};
    Open(test.text);
    for (size_t i = 0; i < test.lines.size(); ++i) {
      if (i > 0) SkipLine(c, file);
      EXPECT_EQ(file.line.c_str(), test.lines[i]) << i << " of <" << test.text << ">";
      EXPECT_EQ(file.lineNumber, static_cast<int>(i + 1));
      EXPECT_EQ(EofData(file), test.lines[i] == "===  " ? 1 : 0) << i << " of <" << test.text;
    }
  }
  EXPECT_EQ(c.reader.source.lineNumber, 2);
  EXPECT_STREQ(c.reader.source.lineText.c_str(), "===  ");
}

TEST_F(ReaderTest, AtSignsAreReplacedUnlessEscaped) {
  c.reader.AtReplacement = 'K';
  Open("A@B\\@C\n@X\n");
  EXPECT_STREQ(file.line.c_str(), "AKB\\@C  ");
  SkipLine(c, file);
  EXPECT_STREQ(file.line.c_str(), "KX  ");

  // A replacement that is itself a backslash does not escape the next "@".
  file = TextFile{};
  c.reader.AtReplacement = '\\';
  Open("@@\n");
  EXPECT_STREQ(file.line.c_str(), "\\\\  ");
}

TEST_F(ReaderTest, LongLinesAreReportedAndSplitAt255) {
  Open(std::string(240, 'a') + "\n" + std::string(250, 'b') + "\n" + std::string(300, 'c') + "\n" +
       std::string(255, 'd') + "\n" + std::string(600, 'e') + "\nx y\n");
  EXPECT_EQ(file.line.size(), 242);
  EXPECT_TRUE(dev.errors.empty());
  SkipLine(c, file);
  EXPECT_EQ(file.line.size(), 252);
  EXPECT_EQ(Messages(), Strings{"Next line counts more than 240 characters"});
  SkipLine(c, file);
  // 255 characters fill the line; the appended blanks no longer fit.
  EXPECT_EQ(file.line.size(), 255);
  EXPECT_EQ(file.line[254], 'c');
  SkipLine(c, file);
  EXPECT_EQ(std::string(file.line.c_str()), std::string(45, 'c') + "  ");
  // The pieces of a line are counted as the one line they come from, also
  // the empty rest of a line that fills the buffer exactly.
  EXPECT_EQ(file.lineNumber, 3);
  EXPECT_EQ(c.reader.source.lineNumber, 3);
  for (const int expected : {4, 4, 5, 5, 5}) {
    SkipLine(c, file);
    EXPECT_EQ(file.lineNumber, expected);
  }
  SkipLine(c, file);
  EXPECT_EQ(Item(), "X");
  EXPECT_EQ(file.lineNumber, 6);
  EXPECT_EQ(c.reader.source.lineNumber, 6);
  EXPECT_EQ(dev.errors.size(), 5u);
}

// The limits count characters, not bytes: a line of Latin-1 letters or of
// UTF-8 letters of two bytes is as long as its characters, reported past
// 240 of them and split after 255, never inside a character.
TEST_F(ReaderTest, LineLimitsCountCharacters) {
  const std::string ae = "\xC3\xA4";  // U+00E4 in UTF-8
  auto times = [](const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  const std::string latin = times("\xE9", 20) + std::string(210, 'a');  // 230 characters
  const std::string latinInUtf8 = times("\xC3\xA9", 20) + std::string(210, 'a');
  const struct {
    std::string line;
    std::vector<std::string> pieces;  // as the reader holds them, blanks and all
    int messages;
  } cases[] = {
      {latin, {latinInUtf8 + "  "}, 0},
      {times(ae, 240), {times(ae, 240) + "  "}, 0},
      {"TB " + times(ae, 126), {"TB " + times(ae, 126) + "  "}, 0},
      {times(ae, 241), {times(ae, 241) + "  "}, 1},
      // 255 characters fill the line: no blanks, and the empty rest follows.
      {times(ae, 300), {times(ae, 255), times(ae, 45) + "  "}, 1},
      {times("\xE9", 300), {times("\xC3\xA9", 255), times("\xC3\xA9", 45) + "  "}, 1},
      // The first read of 1020 bytes ends inside a letter.
      {"a" + times(ae, 600), {"a" + times(ae, 254), times(ae, 255), times(ae, 91) + "  "}, 2},
      {times("\xE2\x82\xAC", 256), {times("\xE2\x82\xAC", 255), "\xE2\x82\xAC  "}, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.line.substr(0, 20));
    dev.errors.clear();
    file = TextFile{};
    Open(test.line + "\nnext\n");
    for (const std::string& piece : test.pieces) {
      EXPECT_EQ(std::string(file.line.c_str()), piece);
      EXPECT_EQ(file.lineNumber, 1);
      SkipLine(c, file);
    }
    EXPECT_EQ(std::string(file.line.c_str()), "next  ");
    EXPECT_EQ(file.lineNumber, 2);
    EXPECT_EQ(static_cast<int>(dev.errors.size()), test.messages);
    for (const std::string& message : Messages()) {
      EXPECT_EQ(message, "Next line counts more than 240 characters");
    }
  }
}

// A NUL ends the text of a line: the reader says so instead of cutting
// the line silently, and reads on with the next line.
TEST_F(ReaderTest, NulByteInALineIsReported) {
  Open(std::string("first\n") + "TB abc" + '\0' + "def\nlast\n");
  EXPECT_TRUE(dev.errors.empty());
  SkipLine(c, file);
  EXPECT_EQ(std::string(file.line.c_str()), "TB abc  ");
  EXPECT_EQ(Messages(), Strings{"Next line holds a NUL byte; it is read up to there"});
  SkipLine(c, file);
  EXPECT_EQ(std::string(file.line.c_str()), "last  ");
  EXPECT_EQ(dev.errors.size(), 1u);
}

TEST_F(ReaderTest, ItemStopsAtCommaAndIsUpperCased) {
  Open("12a,  b;c\n");
  EXPECT_EQ(Item(), "12A");
  EXPECT_EQ(NextChar(file), ',');
  EXPECT_EQ(Item(), "B;C");
}

TEST_F(ReaderTest, ReadDoubleAcceptsOnlyDecimalNumbers) {
  struct Case {
    const char* text;
    double value;
    bool error;
  };
  const Case cases[] = {
      {"-2.5e1", -25, false}, {"+3", 3, false},
      {"7.", 7, false},       {"-.5", -0.5, false},
      {",, 4", 4, false},     {".5", 1, true},
      {"3.5x", 1, true},      {"inf", 1, true},
      {"-nan", 1, true},      {"0x10", 1, true},
      {"1e", 1, true},        {"-", 1, true},
      {"e5", 1, true},        {"1e999", INFINITY, false},
  };
  for (const Case& test : cases) {
    file = TextFile{};
    dev.errors.clear();
    Open(test.text);
    EXPECT_EQ(ReadDouble(c, file), test.value) << test.text;
    EXPECT_EQ(Messages(), test.error ? Strings{"Real number expected"} : Strings{}) << test.text;
  }
}

TEST_F(ReaderTest, MissingNumbersDoNotConsumeTheMarker) {
  Open("> 5\n");
  EXPECT_EQ(ReadDouble(c, file), 1);
  EXPECT_EQ(NextChar(file), '>');
  EXPECT_EQ(ReadInteger(c, file), 0);
  EXPECT_EQ(NextChar(file), '>');
  EXPECT_EQ(Messages(), (Strings{"Real number expected", "Integer number expected"}));
  // At the end of the data a number is missing as well.
  SkipLine(c, file);
  SkipLine(c, file);
  EXPECT_EQ(EofData(file), 1);
  EXPECT_EQ(ReadDouble(c, file), 1);
  EXPECT_EQ(ReadInteger(c, file), 0);
  EXPECT_EQ(dev.errors.size(), 4u);
}

TEST_F(ReaderTest, NumberSelectionTakesCoordinatesOfPoints) {
  Define('B', 2, 7);
  struct Case {
    const char* text;
    double value;
    const char* message;  // null for none
  };
  const Case cases[] = {
      {"#BY", 7, nullptr},
      {"#bx", 2, nullptr},
      {"#B 5", 1, "X or Y missing in number selection (=.B)"},
      {"#BZ", 1, "X or Y missing in number selection (=.B)"},
      {"#CX", 1, "Point C not (yet) defined"},
      {"#1X", 1, "Number selection should be: .<letter><x|y>"},
      {"# X", 1, "Number selection should be: .<letter><x|y>"},
  };
  for (const Case& test : cases) {
    file = TextFile{};
    dev.errors.clear();
    Open(test.text);
    EXPECT_EQ(ReadDouble(c, file), test.value) << test.text;
    EXPECT_EQ(Messages(), test.message ? Strings{test.message} : Strings{}) << test.text;
  }
  // The selection leaves the cursor right behind it.
  file = TextFile{};
  Open("#BX 9");
  ReadDouble(c, file);
  EXPECT_EQ(ReadDouble(c, file), 9);
}

TEST_F(ReaderTest, ReadIntegerTruncatesTo16Bits) {
  struct Case {
    const char* text;
    int value;
    bool error;
  };
  const Case cases[] = {
      {"42", 42, false}, {"-7", -7, false}, {"70000", 4464, false}, {"-70000", -4464, false},
      {"4.5", 0, true},  {"x1", 0, true},   {"1e3", 0, true},
  };
  for (const Case& test : cases) {
    file = TextFile{};
    dev.errors.clear();
    Open(test.text);
    EXPECT_EQ(ReadInteger(c, file), test.value) << test.text;
    EXPECT_EQ(Messages(), test.error ? Strings{"Integer number expected"} : Strings{}) << test.text;
  }
}

TEST_F(ReaderTest, PointsAreClampedAndRemembered) {
  struct Case {
    const char* text;
    double x, y;
    Strings messages;
  };
  const Case cases[] = {
      {"3 -4", 3, -4, {}},
      {"3300 -3300", 3300, -3300, {}},
      {"4000 -5000", 3300, -3300, {"X coordinate>3300", "Y coordinate<-3300"}},
      {"1e999 -1e999", 3300, -3300, {"X coordinate>3300", "Y coordinate<-3300"}},
      {"nan 2", 1, 2, {"Real number expected"}},
      {"5", 5, 1, {"Real number expected"}},
  };
  for (const Case& test : cases) {
    file = TextFile{};
    dev.errors.clear();
    Open(test.text);
    const Point p = ReadPoint(c, file);
    EXPECT_EQ(p.x, test.x) << test.text;
    EXPECT_EQ(p.y, test.y) << test.text;
    EXPECT_EQ(c.reader.LastPoint.x, test.x) << test.text;
    EXPECT_EQ(c.reader.LastPoint.y, test.y) << test.text;
    EXPECT_EQ(Messages(), test.messages) << test.text;
  }
}

// The blanks after the last item of a line lead on to the next line; a
// message about that item must still name its own line, at its end.
TEST_F(ReaderTest, MessagesAboutTheLastItemOfALineNameThatLine) {
  struct Case {
    const char* text;
    void (*read)(Context&, TextFile&);
    const char* error;
  };
  const Case cases[] = {
      {"1 x\nL 0 0\n", [](Context& c, TextFile& f) { ReadDouble(c, f), ReadDouble(c, f); },
       "line 1 pos 4 cmd   : Real number expected"},
      {"7x\nL 0 0\n", [](Context& c, TextFile& f) { ReadInteger(c, f); },
       "line 1 pos 3 cmd   : Integer number expected"},
      {"1 5000\nL 0 0\n", [](Context& c, TextFile& f) { ReadPoint(c, f); },
       "line 1 pos 7 cmd   : Y coordinate>3300"},
      // Inside a line the message stands after the blanks that end the bad
      // item, on the next item, where reading the item leaves the cursor.
      {"1x   L\n", [](Context& c, TextFile& f) { ReadDouble(c, f); },
       "line 1 pos 5 cmd   : Real number expected"},
      {"1.5 L\n", [](Context& c, TextFile& f) { ReadInteger(c, f); },
       "line 1 pos 4 cmd   : Integer number expected"},
      {"9000 , 1 L\n", [](Context& c, TextFile& f) { ReadPoint(c, f); },
       "line 1 pos 9 cmd   : X coordinate>3300"},
  };
  for (const Case& test : cases) {
    file = TextFile{};
    dev.errors.clear();
    Open(test.text);
    test.read(c, file);
    EXPECT_EQ(dev.errors, Strings{test.error}) << test.text;
    EXPECT_EQ(Item(), "L") << test.text;  // and reading goes on as before
  }
}

// Numbers are normally read straight from the line; under -checkstrings
// every character goes through the item buffer and the checked strings.
// Both ways must give the same values, cursor, source position and messages.
TEST_F(ReaderTest, NumbersReadInPlaceAsThroughTheItemBuffer) {
  const std::string texts[] = {
      "1 2,3 ,4\n5",
      "1.5x 2 -7. +8 .5",
      "12345678901234567 3 1234567890.12345 1e3",
      "1,\n\n ,2  \n  3",
      // A line that fills the buffer has no blank at its end: its last
      // number goes on into the piece that follows.
      "9\n0" + std::string(251, ' ') + "23456 7",
  };
  auto readAll = [&](const std::string& text, int16_t checkStrings) {
    file = TextFile{};
    c.reader.source = SourcePosition{};
    dev.errors.clear();
    c.io.CheckAllStrings = checkStrings;
    Open(text);
    std::vector<std::string> steps;
    while (!EofData(file)) {
      const double value = ReadDouble(c, file);
      steps.push_back(std::to_string(value) + " at " + std::to_string(file.lineNumber) + ":" +
                      std::to_string(file.position) + "/" +
                      std::to_string(c.reader.source.position));
    }
    c.io.CheckAllStrings = 0;
    steps.insert(steps.end(), dev.errors.begin(), dev.errors.end());
    return steps;
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(readAll(text, 0), readAll(text, 1)) << text;
  }
  EXPECT_EQ(readAll(texts[4], 0)[2], "23456.000000 at 2:3/3");
}

TEST_F(ReaderTest, NotANumberIsBelowTheRange) {
  double value = NAN;
  CheckMaxCoordinate(c, 'X', value);
  EXPECT_EQ(value, -3300);
  EXPECT_EQ(Messages(), Strings{"X coordinate<-3300"});
}

TEST_F(ReaderTest, PointSelectionAndLastPoint) {
  Define('A', 5000, -2);  // selected points are taken as stored
  Open(".A .@ .z .@ .1 .@ 9000 8 .@");
  const Point expected[] = {{5000, -2}, {5000, -2}, {1, 1},    {1, 1},
                            {1, 1},     {1, 1},     {3300, 8}, {3300, 8}};
  for (const Point& point : expected) EXPECT_EQ(ReadPoint(c, file), point);
  EXPECT_EQ(Messages(), (Strings{"Point Z not (yet) defined",
                                 "Point selector (=1) should be a letter", "X coordinate>3300"}));
}

TEST_F(ReaderTest, ProjectionTakesThreeNumbers) {
  c.coordinates.ProjectionOn = 1;
  const double matrix[6] = {1, 0, 0.5, 0, 1, -0.5};
  std::copy(matrix, matrix + 6, c.unit.ProjectionMatrix);
  Open("2 3 4 8000 0 1");
  EXPECT_EQ(ReadPoint(c, file), (Point{4, 1}));
  EXPECT_EQ(ReadPoint(c, file), (Point{3300, -0.5}));
  EXPECT_EQ(Messages(), Strings{"X coordinate>3300"});
}

TEST_F(ReaderTest, MultiPointReadsContinueOnNextLines) {
  Open("1 2\n  3,4 5\n\n 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20");
  EXPECT_EQ(ReadPoints<2>(c, file), (std::array<Point, 2>{{{1, 2}, {3, 4}}}));
  EXPECT_EQ(ReadDouble(c, file), 5);
  EXPECT_EQ(ReadPoint(c, file), (Point{6, 7}));
  EXPECT_EQ(ReadDouble(c, file), 8);
  EXPECT_EQ(ReadPoints<2>(c, file), (std::array<Point, 2>{{{9, 10}, {11, 12}}}));
  EXPECT_EQ(ReadPoints<4>(c, file),
            (std::array<Point, 4>{{{13, 14}, {15, 16}, {17, 18}, {19, 20}}}));
  EXPECT_EQ(Item(), "");
  EXPECT_EQ(EofData(file), 1);
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(ReaderTest, ReadLineTakesTheRestWithItsBlanks) {
  Open("Bd  Hello, World  \nnext\n");
  EXPECT_EQ(ReadChar(c, file, 0), 'B');
  EXPECT_EQ(ReadChar(c, file, 1), 'D');
  EXPECT_EQ(c.reader.source.subCommand, 'D');
  CheckedString<255> rest;
  ReadLine(c, file, rest.data());
  EXPECT_STREQ(rest.c_str(), "  Hello, World  ");
  EXPECT_STREQ(file.line.c_str(), "next  ");
  EXPECT_EQ(file.position, 0);
}

TEST_F(ReaderTest, DirectiveLinesGoToTheKeywordConditions) {
  Open("?IFDEF DUTCH\nX\n?FOO bar\nY\n");
  EXPECT_EQ(ReadChar(c, file, 0), '?');
  IfDirectiveCheck(c, file);
  EXPECT_EQ(c.ifdef.IfDefSaysYes(), 0);
  EXPECT_STREQ(file.line.c_str(), "X  ");
  SkipLine(c, file);
  ReadChar(c, file, 0);
  IfDirectiveCheck(c, file);
  EXPECT_STREQ(file.line.c_str(), "Y  ");
  // The message names the directive's line, although the reader has gone
  // on to the next one.
  ASSERT_EQ(dev.errors.size(), 1u);
  EXPECT_EQ(dev.errors[0].substr(0, 13), "line 3 pos 1 ");
  EXPECT_EQ(c.reader.source.lineNumber, 4);
  EXPECT_EQ(Messages(), Strings{"Directive not permitted: FOO"});
}

TEST_F(ReaderTest, SourcePositionFollowsTheCurrentFile) {
  Open("first\nsecond line\n");
  SkipLine(c, file);
  ReadChar(c, file, 0);
  EXPECT_STREQ(c.reader.source.fileName.c_str(), "t.vek");
  EXPECT_STREQ(c.reader.source.lineText.c_str(), "second line  ");
  EXPECT_EQ(c.reader.source.lineNumber, 2);
  EXPECT_EQ(c.reader.source.position, 1);

  TextFile include;
  include.stream = Stream("inner\n");
  ResetDataStatus(c, include, "inc.vek", 1, 1);
  EXPECT_STREQ(include.name.c_str(), "inc.vek");
  EXPECT_STREQ(c.reader.source.fileName.c_str(), "inc.vek");
  EXPECT_STREQ(c.reader.source.lineText.c_str(), "inner  ");
  EXPECT_EQ(c.reader.source.lineNumber, 1);

  // Back in the including file, messages point at it again.
  ResetDataStatus(c, file, file.name.c_str(), 0, 0);
  EXPECT_STREQ(c.reader.source.fileName.c_str(), "t.vek");
  EXPECT_STREQ(c.reader.source.lineText.c_str(), "second line  ");
  EXPECT_EQ(c.reader.source.lineNumber, 2);
  EXPECT_EQ(c.reader.source.position, 1);

  // A restart without resetting the line number counts on.
  std::rewind(file.stream);
  ResetDataStatus(c, file, file.name.c_str(), 1, 0);
  EXPECT_STREQ(file.line.c_str(), "first  ");
  EXPECT_EQ(file.lineNumber, 3);
  EXPECT_EQ(EofData(file), 0);
}

}  // namespace
}  // namespace vek
