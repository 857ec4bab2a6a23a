/*
 * Runs the drawing commands on text held in memory and compares the calls they make on a recording
 * device with expected strings. Feed supplies the command text, the command reads its operands
 * from that TextFile and draws through c.device, and Take hands over the logged calls and empties
 * the log. Errors appear both as ReportError calls in the log and among the device's errors, so
 * the tests that expect messages separate the two. Cases of a table share one Context, and
 * captions or errors are reset where they would carry over.
 */
#include "diagram/drawing_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/coordinates.h"
#include "diagram/fold_symbols.h"
#include "diagram/line_styles.h"
#include "state/state.h"
#include "language/reader.h"
#include "tests/support/diagram_fixture.h"

namespace vek {
namespace {

using Lines = std::vector<std::string>;

// A device with a key waiting all the time.
class KeyDevice : public RecordingDevice {
 public:
  using RecordingDevice::RecordingDevice;
  int KeyPressed() override { return 1; }
};

// A fresh interpreter with the settings of a diagram start; command lines
// are fed from memory.
class DrawingCommandsTest : public testing::DiagramFixture {
 protected:
  DrawingCommandsTest() { PrepareForCommands(); }

  // c.device becomes a plain pointer to the given device, which therefore has to stay alive while
  // commands run on it.
  void Use(RecordingDevice& device) {
    device.logUnits = false;
    c.device = &device;
  }

  // The calls of a command, then cleared for the next one.
  Lines Take() {
    Lines calls = dev.calls;
    dev.calls.clear();
    return calls;
  }
};

struct PolyLineCase {
  const char* text;  // after the letter L
  Lines calls;
  int lineAfter;  // the line the reader is left on; 0 when it does not matter
};

TEST_F(DrawingCommandsTest, PolyLineDrawsOneSegmentPerPointPair) {
  // The third value marks the point as defined; .A and .B in the cases fetch these coordinates.
  c.unit.points[PointIndex('A')] = {0, 0, 1};
  c.unit.points[PointIndex('B')] = {2, 0, 1};
  const PolyLineCase cases[] = {
      {" 0 0 1 0 1 1", {"DrawLine 0 0 1 0", "DrawLine 1 0 1 1"}, 0},
      {" 0,0, 1,0,1,1", {"DrawLine 0 0 1 0", "DrawLine 1 0 1 1"}, 0},
      {" 0 0", {"DrawLine 0 0 0 0"}, 0},
      {" 0 0 1 0\n1 1\n", {"DrawLine 0 0 1 0", "DrawLine 1 0 1 1"}, 0},
      {" 0 0 1 0 *\n1 1\n", {"DrawLine 0 0 1 0"}, 1},
      {" 0 0 1 0\nL 5 5\n", {"DrawLine 0 0 1 0"}, 2},
      {" .A 1 1 .B", {"DrawLine 0 0 1 1", "DrawLine 1 1 2 0"}, 0},
      {"V .A .B", {"DrawValleyFold 0 0 2 0 0.35 2"}, 0},
      {"d 0 0 0 4", {"DrawDottedLine 0 0 0 4 0.175 4"}, 0},
  };
  for (const PolyLineCase& t : cases) {
    SCOPED_TRACE(t.text);
    TextFile& file = Feed(std::string("L") + t.text);
    PolyLine(c, file);
    EXPECT_EQ(Take(), t.calls);
    if (t.lineAfter != 0) {
      EXPECT_EQ(file.lineNumber, t.lineAfter);
    }
  }
  EXPECT_TRUE(dev.errors.empty());
}

// Three points make two segments, and the waiting key is noticed once between them, not after the
// last one.
TEST_F(DrawingCommandsTest, PolyLineOffersInteractionBetweenSegmentsOnAKey) {
  KeyDevice keys(c);
  Use(keys);
  PolyLine(c, Feed("L 0 0 1 0 1 1"));
  EXPECT_EQ(keys.calls, (Lines{"DrawLine 0 0 1 0", "Interaction 1", "DrawLine 1 0 1 1"}));
}

// The two points are opposite corners. Each side begins where the one before ended, which a fill
// relies on when it drops repeated corners.
TEST_F(DrawingCommandsTest, RectangleStartsWithTheLeftSide) {
  RectangleCommand(c, Feed("R 0 0 2 1"));
  EXPECT_EQ(Take(), (Lines{"DrawLine 0 0 0 1", "DrawLine 0 1 2 1", "DrawLine 2 1 2 0",
                           "DrawLine 2 0 0 0"}));
}

// The points must pass through in the order of the text; exchanged controls would still draw a
// plausible curve, so the whole call is compared.
TEST_F(DrawingCommandsTest, BezierTakesStartControlsAndEnd) {
  BezierCurveCommand(c, Feed("BD 0 0 1 1 2 1 3 0"));
  EXPECT_EQ(Take(), (Lines{"DrawBezierCurve 0 0 1 1 2 1 3 0 0.35 1"}));
}

struct EllipseCase {
  const char* text;  // after the letter E
  double angle;
};

// In the last case a new command follows on the next line, and its numbers must not be taken for
// the angle.
TEST_F(DrawingCommandsTest, EllipseAngleIsOptional) {
  const EllipseCase cases[] = {
      {" 0 0 2 1", 0},
      {" 0 0 2 1 30", 30},
      {" 0 0 2 1, -45", -45},
      {" 0 0 2 1\nL 1 1 2 2", 0},
  };
  for (const EllipseCase& t : cases) {
    SCOPED_TRACE(t.text);
    EllipsCommand(c, Feed(std::string("E") + t.text));
    Lines command = Take();
    // A direct call with the expected angle supplies the reference, so the loop tests the reading
    // of the operands and not the shape.
    DrawEllips(c, {0, 0}, {2, 1}, t.angle);
    EXPECT_EQ(command, Take());
  }
  EllipsCommand(c, Feed("E 0 0 2 1"));
  // One curve covers the right half. Its controls lie at 4/3 of the half axis, 2 * 4/3 = 2.6667,
  // and the middle of the curve reaches 3/4 of that, x = 2.
  EXPECT_EQ(Take().front(), "DrawBezierCurve 0 1 2.6667 1 2.6667 -1 0 -1 0.35 0");
}

struct ArcCase {
  const char* text;  // after the letter A
  const char* options;
};

// 2D begins with a digit but belongs to the options, because no blank parts it from the A; after a
// blank the number is a coordinate. Small letters are raised, so 0vs arrives as 0VS.
TEST_F(DrawingCommandsTest, ArcArrowReadsAnOptionWordOnlyRightAfterTheLetter) {
  const ArcCase cases[] = {
      {" 0 0 4 0 0.5", ""},
      {"2D 0 0 4 0 0.5", "2D"},
      {"0vs 0 0 4 0 0.5", "0VS"},
  };
  c.pen.DeltaD = 0.5;
  for (const ArcCase& t : cases) {
    SCOPED_TRACE(t.text);
    ArcArrowCommand(c, Feed(std::string("A") + t.text));
    Lines command = Take();
    DrawArcArrowInStyle(c, {0, 0}, {4, 0}, 0.5, 0.5, t.options);
    // Without this check two empty lists would count as a match.
    EXPECT_FALSE(command.empty());
    EXPECT_EQ(command, Take());
  }
}

// FS opens the polygon, the sides drawn next add their end points, and FMD closes and fills it. Of
// the eight points three repeat the one just before them, which leaves n=5.
TEST_F(DrawingCommandsTest, FillCollectsTheOutlineAndFillsIt) {
  FillCommand(c, Feed("FS"));
  RectangleCommand(c, Feed("R 0 0 2 2"));
  FillCommand(c, Feed("FMD"));
  const Lines calls = Take();
  EXPECT_EQ(calls.size(), 5u + 8u) << "four sides, their eight points, one fill";
  // Each side begins where the last one ended: the repeated corners are
  // dropped, the closing corner stays.
  EXPECT_EQ(calls.back(), "DrawPolyPoints 4 1 1 n=5");
  EXPECT_EQ(c.polygon.PolygonOpen, 0);
  EXPECT_TRUE(dev.errors.empty());
}

struct FillCase {
  const char* text;  // after the letter F
  Lines calls;
  Lines messages;
};

// The first letter picks pattern 0 to 5 for W, B, E, D, M and L, and a D after it turns the
// outline on; a D in first place is therefore a pattern. An unknown first letter is reported and
// filled with pattern 4, and color 9 is reported and replaced by 2. No polygon was opened, hence
// n=0.
TEST_F(DrawingCommandsTest, FillLettersChoosePatternAndOutline) {
  const FillCase cases[] = {
      {"W", {"DrawPolyPoints 0 0 1 n=0"}, {}},
      {"BD", {"DrawPolyPoints 1 1 1 n=0"}, {}},
      {"Ed", {"DrawPolyPoints 2 1 1 n=0"}, {}},
      {"DX", {"DrawPolyPoints 3 0 1 n=0"}, {}},
      {"M", {"DrawPolyPoints 4 0 1 n=0"}, {}},
      {"L", {"DrawPolyPoints 5 0 1 n=0"}, {}},
      {"XD", {"DrawPolyPoints 4 1 1 n=0"}, {"Fill code (X) not permitted"}},
      {"C 3", {"SetFillColor 3"}, {}},
      {"C 9", {"SetFillColor 2"}, {"FillColor must be in range 0..7"}},
  };
  for (const FillCase& t : cases) {
    SCOPED_TRACE(t.text);
    dev.errors.clear();
    FillCommand(c, Feed(std::string("F") + t.text));
    Lines calls;
    // Reports are left out here because Messages() is compared on its own below.
    for (const std::string& call : Take()) {
      if (call.rfind("ReportError", 0) != 0) calls.push_back(call);
    }
    EXPECT_EQ(calls, t.calls);
    EXPECT_EQ(Messages(), t.messages);
    EXPECT_EQ(c.polygon.PolygonOpen, 0);
  }
}

struct CaptionCase {
  const char* text;  // after the letter T
  char language;
  int count;
  const char* stored;
};

// A language letter after the B has to match Language, or the line is not stored; a line without
// one is kept. Blanks around the text are removed.
TEST_F(DrawingCommandsTest, CaptionLinesFollowTheLanguage) {
  const CaptionCase cases[] = {
      {"BE   Valley fold  ", 'E', 1, "Valley fold"},
      {"BE Valley fold", 'D', 0, nullptr},
      {"bd Talfalte", 'D', 1, "Talfalte"},
      {"B Valley fold", 'D', 1, "Valley fold"},
  };
  for (const CaptionCase& t : cases) {
    SCOPED_TRACE(t.text);
    c.captions.CaptionLineCount = 0;
    c.statistics.MaxTextLineLength = 0;
    c.options.Language = t.language;
    TextCommand(c, Feed(std::string("T") + t.text));
    EXPECT_EQ(c.captions.CaptionLineCount, t.count);
    if (t.stored != nullptr) {
      EXPECT_STREQ(c.captions.CaptionLines[1].c_str(), t.stored);
    }
    // The case that stores nothing has a null pointer, from which no std::string may be built, so
    // the length of "Valley fold" is written out as 11.
    EXPECT_EQ(c.statistics.MaxTextLineLength, t.count == 0 ? 11 : int(std::string(t.stored).size()))
        << "measured in every language";
  }
  EXPECT_TRUE(Take().empty());
}

TEST_F(DrawingCommandsTest, CaptionKeepsThirtyLinesTheLastOneReplaced) {
  std::string text = "TB line 1\n";
  for (int i = 2; i <= 31; ++i) text += "TB line " + std::to_string(i) + "\n";
  TextFile& file = Feed(text);
  for (int i = 1; i <= 31; ++i) {
    TextCommand(c, file);
    if (i < 31) {
      EXPECT_EQ(ReadChar(c, file, 0), 'T');
    }
  }
  EXPECT_EQ(c.captions.CaptionLineCount, 30);
  EXPECT_STREQ(c.captions.CaptionLines[29].c_str(), "line 29");
  EXPECT_STREQ(c.captions.CaptionLines[30].c_str(), "line 31");
}

// With DiagramNumber 0 the trimmed text goes straight to the device and is not stored as a
// caption.
TEST_F(DrawingCommandsTest, CaptionBeforeTheFirstDiagramIsAPageHeading) {
  c.diagrams.DiagramNumber = 0;
  TextCommand(c, Feed("TB  Crane  "));
  EXPECT_EQ(Take(), Lines{"NextHeaderLine \"Crane\""});
  EXPECT_EQ(c.captions.CaptionLineCount, 0);
}

TEST_F(DrawingCommandsTest, TextWithoutTextLeavesTheNextLineAlone) {
  // The reader stays on the command's line, at its closing blank, so that
  // a message about the command names that line; the next line comes next.
  TextFile& string = Feed("TS 1 1\nL 0 0 1 1\n");
  TextCommand(c, string);
  EXPECT_EQ(string.lineNumber, 1);
  EXPECT_EQ(ReadChar(c, string, 0), ' ');
  EXPECT_EQ(NextChar(string), 'L');
  TextFile& character = Feed("TCB 2 2\nL 0 0 1 1\n");
  TextCommand(c, character);
  EXPECT_EQ(ReadChar(c, character, 0), ' ');
  EXPECT_EQ(NextChar(character), 'L');
  // For missing text TS draws a star and TCB the byte 0xDB; the final 1 comes from the B.
  EXPECT_EQ(Take(), (Lines{"DrawString 1 1 \"*\" 0", "DrawString 2 2 \"\xDB\" 1"}));
}

struct TextCase {
  const char* text;  // after the letter T
  Lines calls;
  Lines messages;
};

// C raises its character to a capital, while S keeps the case and adds two blanks at the end. An
// unknown style letter draws nothing and is reported.
TEST_F(DrawingCommandsTest, TextStylesDrawStringsAndCharacters) {
  const TextCase cases[] = {
      {"C 1 1 x", {"DrawString 1 1 \"X\" 0"}, {}},
      {"CB 1 1 x", {"DrawString 1 1 \"X\" 1"}, {}},
      {"S 1 1 a text", {"DrawString 1 1 \"a text  \" 0"}, {}},
      {"SB 1 1 Bold text", {"DrawString 1 1 \"Bold text  \" 1"}, {}},
      {"sb 1 1 Bold text", {"DrawString 1 1 \"Bold text  \" 1"}, {}},
      {"Q 1 1 text", {}, {"Text style (Q)  not permitted"}},
  };
  for (const TextCase& t : cases) {
    SCOPED_TRACE(t.text);
    dev.errors.clear();
    TextCommand(c, Feed(std::string("T") + t.text));
    Lines calls;
    for (const std::string& call : Take()) {
      if (call.rfind("ReportError", 0) != 0) calls.push_back(call);
    }
    EXPECT_EQ(calls, t.calls);
    EXPECT_EQ(Messages(), t.messages);
  }
}

}  // namespace
}  // namespace vek
