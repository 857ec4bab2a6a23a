/*
 * Runs the handlers for the command letters C, U and P on short texts and reads back the context
 * and the messages they report. Run puts the text in a memory stream, resets the reader's position
 * and calls the handler with the letter already consumed. State carries over from one Run to the
 * next within a test, so the order of commands matters there. The page numbers follow from the
 * SetUp values: x becomes (x + 1) * 24 and y becomes 479 - (y + 0.5) * 24.
 */
#include "diagram/layout_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/coordinates.h"
#include "state/state.h"
#include "language/reader.h"

namespace vek {
namespace {

using Command = void (*)(Context&, TextFile&);

// A context with the settings of a fresh description file and diagram, and
// a reader over one line of text that follows the command letter.
class LayoutCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c.io.Initialize("VekToPs", "19990331", "4.10", 0, nullptr);
    c.device = &dev;
    c.unit.margin = {1.0, 0.5};
    SetAngle(c, 0);
    SetFactor(c, 1);
    c.paper.PaperFactor = 2.0;
    // Has to lie within 0.1 to 1, because P commands check it at their end and would report it in
    // tests about other things.
    c.pen.DeltaD = 0.35;
    c.paper.PaperX = 9999;
    c.paper.PaperY = -10;
    c.paper.AutoRowPlacement = 1;
    c.pen.PenWidth = c.pen.DefaultPenWidth = 0.03;
    c.pen.PenFactor = 1;
  }

  void TearDown() override { CloseText(); }

  // Runs one command on text (its letter already consumed by the loop).
  void Run(char letter, Command command, const std::string& text) {
    // The old stream still reads from text_, so it is closed before text_ gets a new value.
    CloseText();
    text_ = text + "\n";
    file_ = TextFile{};
    file_.stream = fmemopen(text_.data(), text_.size(), "r");
    ASSERT_NE(file_.stream, nullptr);
    ResetDataStatus(c, file_, "t.vek", 1, 1);
    c.reader.source.command = letter;
    c.reader.source.subCommand = ' ';
    // The stream stays open afterwards, so a test can look with NextChar at what the command left
    // unread.
    command(c, file_);
  }
  void C(const std::string& text) { Run('C', CoordinateSystemCommand, text); }
  void U(const std::string& text) { Run('U', UnitCommand, text); }
  void P(const std::string& text) { Run('P', PaperLayoutCommand, text); }

  // The reported messages without their source position.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const std::string& line : dev.errors) {
      size_t colon = line.find(": ");
      out.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
    }
    return out;
  }

  Point Page(double x, double y) { return ConvertXY(c, {x, y}).Page(); }

  // Declared before dev, which is built from it.
  Context c;
  RecordingDevice dev{c};
  TextFile file_;

 private:
  void CloseText() {
    if (file_.stream != nullptr) std::fclose(file_.stream);
    file_.stream = nullptr;
  }
  std::string text_;
};

using Texts = std::vector<std::string>;

// --- C ---------------------------------------------------------------------

TEST_F(LayoutCommandsTest, FactorIsSetOrScaled) {
  C("F 2");
  C("F*3");
  EXPECT_EQ(c.unit.factor, 6);
  EXPECT_TRUE(dev.errors.empty());
  // The asterisk scales only right after the F.
  C("F *3");
  // The failed read does not leave the 6 standing: the factor falls back to 1.
  EXPECT_EQ(c.unit.factor, 1);
  EXPECT_EQ(Messages(), Texts{"Real number expected"});
}

// Turning by 90 degrees takes (1, 0) to (0, 1), so the page point is ((0 + 1) * 24, 479 - 1.5 *
// 24). The object offset is added before the turn and gives the same point for (0, 0). The delta
// is added after it and moves x to (0 + 1 + 1) * 24 = 48.
TEST_F(LayoutCommandsTest, AngleObjectAndDeltaCombineAsTheTransformationDoes) {
  C("A 90");
  EXPECT_NEAR(Page(1, 0).x, 24, 1e-9);
  EXPECT_NEAR(Page(1, 0).y, 479 - 36, 1e-9);

  C("O 1 0");  // the object offset is turned with the point
  EXPECT_NEAR(Page(0, 0).x, 24, 1e-9);
  EXPECT_NEAR(Page(0, 0).y, 479 - 36, 1e-9);

  C("O 0 0");
  C("E 1 0");  // the delta is not
  EXPECT_NEAR(Page(0, 0).x, 48, 1e-9);
  EXPECT_NEAR(Page(0, 0).y, 467, 1e-9);
  EXPECT_TRUE(dev.errors.empty());
}

// E and O set the delta and the object offset, D and + add to them: (1, 2) + (1, 1) = (2, 3) and
// (3, 4) + (-1, 1) = (2, 5).
TEST_F(LayoutCommandsTest, OffsetsAreSetOrAddedAndMarginsSet) {
  C("E 1 2");
  C("D 1 1");
  C("O 3 4");
  C("+ -1 1");
  C("Y 3");
  EXPECT_EQ(c.unit.delta.x, 2);
  EXPECT_EQ(c.unit.delta.y, 3);
  EXPECT_EQ(c.unit.object.x, 2);
  EXPECT_EQ(c.unit.object.y, 5);
  EXPECT_EQ(c.unit.margin.y, 3);
  EXPECT_TRUE(dev.errors.empty());
}

// MirrorPageX2 holds twice the page x of the axis, (2 + 1) * 24 * 2 = 144, so one subtraction
// mirrors a point: 144 - 30 = 114. A new margin has to recompute it, or points would be mirrored
// about the old axis.
TEST_F(LayoutCommandsTest, MirrorCommandSetsTheAxisAndMarginMovesIt) {
  C("M 2");
  EXPECT_EQ(c.unit.MirrorOn, 1);
  EXPECT_EQ(c.unit.mirror, 2);
  EXPECT_EQ(c.coordinates.MirrorPageX2, 144);
  CheckXyDraw(c, {30, 100});
  EXPECT_EQ(c.diagrams.DrawnExtent.xmax, 114);

  C("X 2");  // axis now at (2 + 2) x 24
  EXPECT_EQ(c.unit.margin.x, 2);
  EXPECT_EQ(c.coordinates.MirrorPageX2, 192);

  C("M-1");
  EXPECT_EQ(c.unit.mirror, -1);
  // Switches the mirror off but keeps the axis value.
  C("Mn");
  EXPECT_EQ(c.unit.MirrorOn, 0);
  EXPECT_EQ(c.unit.mirror, -1);
  C("M Q");
  EXPECT_EQ(Messages(), Texts{"Character Q in Coordinate system command  not permitted"});
}

TEST_F(LayoutCommandsTest, UnknownCoordinateLetterIsReportedWithItsPosition) {
  C("q 1");
  ASSERT_EQ(dev.errors.size(), 1u);
  EXPECT_EQ(dev.errors[0], "line 1 pos 1 cmd CQ: Coordinate system command (Q)  not permitted");
}

struct ProjectionCase {
  const char* text;
  int16_t on;
  double m[6];
  const char* message;  // null when none
};

// The two rows of the matrix are unit vectors at right angles to the view direction: PZ 1 0 1
// gives (h, 0, -h) and (0, 1, 0). A direction as short as 0.0001 is refused like a zero one, which
// leaves the projection off and the rows of the identity.
TEST_F(LayoutCommandsTest, ProjectionCommandFillsTheMatrix) {
  const double h = std::sqrt(0.5);
  const ProjectionCase cases[] = {
      {"PZ 0 0 0", 0, {1, 0, 0, 0, 1, 0}, "Projection command (=PZ 0 0 0)  not permitted"},
      {"PX 0 0.0001 0", 0, {1, 0, 0, 0, 1, 0}, "Projection command (=PZ 0 0 0)  not permitted"},
      {"PZ 0 1 0", 1, {1, 0, 0, 0, 0, -1}, nullptr},
      {"PZ 1 0 1", 1, {h, 0, -h, 0, 1, 0}, nullptr},
      {"pz 1,0,1", 1, {h, 0, -h, 0, 1, 0}, nullptr},
      {"PX 1 0 1", 1, {0, 1, 0, -h, 0, h}, nullptr},
      {"PY 1 1 0", 1, {0, 0, 1, h, -h, 0}, nullptr},
      {"PN", 0, {1, 0, 0, 0, 1, 0}, nullptr},
      {"PQ 1 0 1", 0, {1, 0, 0, 0, 1, 0}, "Projection command (=Q)  not permitted"},
  };
  for (const ProjectionCase& t : cases) {
    SCOPED_TRACE(t.text);
    dev.errors.clear();
    // Starts switched on, so that PN and the refused commands must clear it. The 7 below is no
    // expected entry, so an entry left unwritten shows up.
    c.coordinates.ProjectionOn = 1;
    for (double& m : c.unit.ProjectionMatrix) m = 7;
    C(t.text);
    EXPECT_EQ(c.coordinates.ProjectionOn, t.on);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(c.unit.ProjectionMatrix[i], t.m[i], 1e-12) << i;
    EXPECT_EQ(Messages(), t.message ? Texts{t.message} : Texts{});
  }
}

TEST_F(LayoutCommandsTest, ProjectionDirectionIsReadAsThreePlainNumbers) {
  c.coordinates.ProjectionOn = 1;
  C("PZ 1 0 1 5");
  EXPECT_EQ(NextChar(file_), '5');
  EXPECT_TRUE(dev.errors.empty());
}

// 1e999 is beyond the range of a double, and infinite values could become NaN in the turn and the
// scaling.
TEST_F(LayoutCommandsTest, HugeNumbersGiveFiniteClampedPages) {
  C("F 1e999");
  C("A 1e999");
  for (Point p : {Page(0, 0), Page(1, 1), Page(-1e300, 1e300)}) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_GE(p.x, -1600);
    EXPECT_LE(p.x, 2400);
    EXPECT_GE(p.y, 479 - 1500);
    EXPECT_LE(p.y, 479 + 1000);
  }
  // Mirror and margin are added to place the axis, so opposite infinities could meet here as NaN.
  C("M 1e999");
  C("X -1e999");
  CheckXyDraw(c, {Page(0, 0).x, 0});
  EXPECT_TRUE(std::isfinite(c.diagrams.DrawnExtent.xmin) &&
              std::isfinite(c.diagrams.DrawnExtent.xmax));
}

// --- U ---------------------------------------------------------------------

TEST_F(LayoutCommandsTest, UnitNumbersOutOfRangeOrUnsavedAreReported) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"S 0", "Unit number (0) not permitted"},   {"S 11", "Unit number (11) not permitted"},
      {"S -1", "Unit number (-1) not permitted"}, {"R 11", "Unit 11 is never saved"},
      {"R 3", "Unit 3 is never saved"},           {"R 0", "Unit 0 is never saved"},
      {"X 1", "UnitCommand (X) not permitted"},
  };
  // Slot 0 is filled on purpose: R 0 must be refused for its number, not because the slot is
  // empty.
  UnitStatusSave(c, 0, 1);  // the dump's unit is still out of reach
  for (const auto& t : cases) {
    SCOPED_TRACE(t.text);
    dev.errors.clear();
    U(t.text);
    EXPECT_EQ(Messages(), Texts{t.message});
  }
  for (int n = 1; n < kUnitCount; ++n) EXPECT_EQ(c.coordinates.units[n].defined, 0);
}

// S 3 keeps a copy, so the later A 0 and O 0 0 do not change what R 3 brings back. The text r10
// shows that a small letter works without a blank and that both digits are read.
TEST_F(LayoutCommandsTest, SavedUnitIsRestored) {
  C("A 30");
  C("O 2 3");
  U("S 3");
  C("A 0");
  C("O 0 0");
  U("R 3");
  EXPECT_EQ(c.unit.angle, 30);
  EXPECT_EQ(c.unit.object.y, 3);
  U("r10");
  EXPECT_EQ(Messages(), Texts{"Unit 10 is never saved"});
}

// --- P ---------------------------------------------------------------------

TEST_F(LayoutCommandsTest, PaperPositionsInCentimetresOrPaperUnits) {
  P("A 2 3");
  EXPECT_EQ(c.paper.PaperX, 236);
  EXPECT_EQ(c.paper.PaperY, 354);
  EXPECT_EQ(c.paper.AutoRowPlacement, 0);

  // A clears this flag and R leaves it alone, so it is set again before the next command to make
  // either effect visible.
  c.paper.AutoRowPlacement = 1;
  P("A 500 300");
  EXPECT_EQ(c.paper.PaperX, 500);
  EXPECT_EQ(c.paper.PaperY, 300);
  EXPECT_EQ(c.paper.AutoRowPlacement, 0);

  c.paper.AutoRowPlacement = 1;
  // The two numbers are judged separately: 1 counts as centimetres, -100 as paper units.
  P("R 1 -100");  // 500 + 118.1, 300 - 100
  EXPECT_EQ(c.paper.PaperX, 618);
  EXPECT_EQ(c.paper.PaperY, 200);
  EXPECT_EQ(c.paper.AutoRowPlacement, 1);

  P("X 5");
  P("Y 500");
  EXPECT_EQ(c.paper.PaperX, 618);
  EXPECT_EQ(c.paper.PaperY, 200);
  EXPECT_TRUE(dev.errors.empty());

  P("A 1e999 -1e999");  // cut to 16 bits, no undefined conversion
  P("R 1e999 1e999");
  EXPECT_TRUE(dev.errors.empty());
}

// The limits also apply after commands that do not set DeltaD: F 3 brings 5 down to 1, and even
// the refused Z lifts 0 to 0.1.
TEST_F(LayoutCommandsTest, DeltaDIsCheckedAfterEveryPaperCommand) {
  const struct {
    const char* text;
    double before, after;
    const char* message;
  } cases[] = {
      {"D 0.05", 0.35, 0.1, "DeltaD < 0.1  not permitted"},
      {"D 1.5", 0.35, 1, "DeltaD > 1  not permitted"},
      {"D 0.5", 0.35, 0.5, nullptr},
      {"D 1", 0.35, 1, nullptr},
      {"F 3", 5, 1, "DeltaD > 1  not permitted"},
      {"Z", 0, 0.1, "Paper layout command (=Z)  not permitted"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.text);
    dev.errors.clear();
    c.pen.DeltaD = t.before;
    P(t.text);
    EXPECT_EQ(c.pen.DeltaD, t.after);
    if (t.message) {
      ASSERT_FALSE(dev.errors.empty());
      EXPECT_EQ(Messages().front(), t.message);
    } else {
      EXPECT_TRUE(dev.errors.empty());
    }
  }
}

// A number without a letter sets the paper factor as F does. B widens the extent by one point, x =
// (10 + 1) * 24 = 264, still at 24 per unit although the paper factor is 7 by then.
TEST_F(LayoutCommandsTest, FactorRowHeightAndBorderPoint) {
  P("F 1.5");
  EXPECT_EQ(c.paper.PaperFactor, 1.5);
  P("7");
  EXPECT_EQ(c.paper.PaperFactor, 7);
  P("H 12");
  EXPECT_EQ(c.paper.RowHeight, 12);
  P("B 10 0");  // page (264, 467)
  EXPECT_EQ(c.diagrams.DrawnExtent.xmin, 264);
  EXPECT_EQ(c.diagrams.DrawnExtent.xmax, 264);
  EXPECT_EQ(c.diagrams.DrawnExtent.ymax, 467);
  EXPECT_TRUE(dev.errors.empty());
}

// The dot changes the current pen only, the minus sign the default and the current pen together.
// Widths are kept within 0.01 and 2: in .5 the dot is the command, so 5 is read and cut to 2,
// while .0 is raised to 0.01.
TEST_F(LayoutCommandsTest, PenWidthForms) {
  const struct {
    const char* text;
    double pen, defaultPen, factor;  // factor 1.5: left as it was
    const char* message;
  } cases[] = {
      {".5", 2.0, 0.03, 1.5, nullptr},
      {".0", 0.01, 0.03, 1.5, nullptr},
      {". 0.1", 0.1, 0.03, 1.5, nullptr},
      {".*3", 0.15, 0.03, 1.5, nullptr},  // from 0.05
      {"-0.05", 0.05, 0.05, 1.5, nullptr},
      {"-*2", 0.06, 0.06, 1.5, nullptr},  // scales the default, not 0.05
      {"-*1e999", 2.0, 2.0, 1.5, nullptr},
      {".B", 0.05, 0.03, 2, nullptr},
      {"-n", 0.03, 0.03, 1, nullptr},
      {".X", 0.05, 0.03, 1.5, "Penwidth command (=X)  not permitted"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.text);
    dev.errors.clear();
    dev.calls.clear();
    c.pen.PenWidth = 0.05;
    c.pen.DefaultPenWidth = 0.03;
    c.pen.PenFactor = 1.5;
    P(t.text);
    EXPECT_NEAR(c.pen.PenWidth, t.pen, 1e-12);
    EXPECT_NEAR(c.pen.DefaultPenWidth, t.defaultPen, 1e-12);
    EXPECT_EQ(c.pen.PenFactor, t.factor);
    EXPECT_EQ(Messages(), t.message ? Texts{t.message} : Texts{});
    ASSERT_FALSE(dev.calls.empty());
    // The device gets the pen width as the last call, even after the refused .X.
    EXPECT_EQ(dev.calls.back().rfind("SetPenWidth", 0), 0u) << dev.calls.back();
  }
}

// Only the character directly after the bar counts, so the blank in "| +" switches the frame off.
TEST_F(LayoutCommandsTest, FrameFollowsTheCharacterAfterTheBar) {
  const struct {
    const char* text;
    int16_t frame;
  } cases[] = {
      {"|+", 1}, {"|1", 1}, {"|y", 1}, {"|J", 1}, {"|t", 1}, {"|", 0}, {"|N", 0}, {"| +", 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.text);
    // Starts at the opposite value, so a command that does nothing fails.
    c.paper.WithFrame = static_cast<int16_t>(1 - t.frame);
    P(t.text);
    EXPECT_EQ(c.paper.WithFrame, t.frame);
  }
  EXPECT_TRUE(dev.errors.empty());
}

}  // namespace
}  // namespace vek
