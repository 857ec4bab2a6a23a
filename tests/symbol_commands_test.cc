/*
 * Feeds single symbol lines to SymbolCommand and checks both the device calls they produce and the
 * coordinate system in force while drawing. A recording device snapshots that system at the
 * drawing calls, because the command puts it back before returning and the context alone would no
 * longer show it. Run clears the logs before each command, so First, the settings and the messages
 * read afterwards belong to the latest one. Several tests use one command's log, or a direct call
 * to the drawing function, as the expected output of another.
 */
#include "diagram/symbol_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

// What the coordinate system was when the device was asked to draw.
struct Setting {
  Point margin;
  double factor;
  double angle;
  double deltaD;
  int mirrorOn;
};

// Records the coordinate system of every drawing call beside the log.
class SettingDevice : public RecordingDevice {
 public:
  using RecordingDevice::RecordingDevice;
  void DrawLine(double x1, double y1, double x2, double y2) override {
    Note();
    RecordingDevice::DrawLine(x1, y1, x2, y2);
  }
  void PointToPoly(double x, double y, char kind) override {
    Note();
    RecordingDevice::PointToPoly(x, y, kind);
  }
  void DrawBezierCurve(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                       double y3, double distance, int dotted) override {
    Note();
    RecordingDevice::DrawBezierCurve(x0, y0, x1, y1, x2, y2, x3, y3, distance, dotted);
  }
  int DrawString(double x, double y, const char* text, int bold) override {
    Note();
    return RecordingDevice::DrawString(x, y, text, bold);
  }

  std::vector<Setting> settings;

 private:
  // Runs before the base class handles the call, so the entry holds the state as the call arrived.
  // Calls without an override here, such as InitPoly, add no entry, so settings and calls can't be
  // matched index by index.
  void Note() {
    settings.push_back(
        {c_.unit.margin, c_.unit.factor, c_.unit.angle, c_.pen.DeltaD, c_.unit.MirrorOn});
  }
};

// A fresh interpreter with the settings of a diagram start; command lines
// are fed from memory.
class SymbolCommandsTest : public testing::DiagramFixture {
 protected:
  // The cast is valid because the factory passed to the base creates exactly a SettingDevice. The
  // base is constructed first, so dev exists when the reference is bound.
  SymbolCommandsTest()
      : DiagramFixture([](Context& context) { return std::make_unique<SettingDevice>(context); }),
        settings(static_cast<SettingDevice&>(dev).settings) {
    PrepareForCommands();
    c.diagrams.SymbolColumnY = 1.5;
  }

  // Runs one symbol line and returns its device calls without the reports.
  Lines Run(const std::string& text) {
    dev.calls.clear();
    dev.errors.clear();
    settings.clear();
    SymbolCommand(c, Feed("S" + text));
    Lines calls;
    for (const std::string& call : dev.calls) {
      if (call.rfind("ReportError", 0) != 0) calls.push_back(call);
    }
    return calls;
  }

  // The coordinate system of the command's first drawing call.
  Setting First() const {
    EXPECT_FALSE(settings.empty());
    // EXPECT_FALSE doesn't stop the test, so an empty log yields a zeroed Setting instead of a
    // call to front on an empty vector.
    return settings.empty() ? Setting{} : settings.front();
  }

  // Compares exactly, so old values must be saved and put back; undoing them by arithmetic could
  // leave rounding errors.
  void ExpectRestored(double factor, double angle, Point margin, double deltaD, int mirrorOn) {
    EXPECT_EQ(c.unit.factor, factor);
    EXPECT_EQ(c.unit.angle, angle);
    EXPECT_EQ(c.unit.margin.x, margin.x);
    EXPECT_EQ(c.unit.margin.y, margin.y);
    EXPECT_EQ(c.pen.DeltaD, deltaD);
    EXPECT_EQ(c.unit.MirrorOn, mirrorOn);
    EXPECT_EQ(c.polygon.PolygonOpen, 0);
  }

  // What the setting device noted.
  std::vector<Setting>& settings;
};

TEST_F(SymbolCommandsTest, FrameSymbolsFillTheSideColumn) {
  // Both values differ from the 0.35 and 0 expected while drawing, so the test sees the switch as
  // well as the restore.
  c.pen.DeltaD = 0.6;
  c.unit.MirrorOn = 1;
  EXPECT_FALSE(Run("L").empty());
  Setting first = First();
  EXPECT_DOUBLE_EQ(first.margin.x, kSymbolColumnX);
  EXPECT_DOUBLE_EQ(first.margin.y, 1.5);
  EXPECT_EQ(first.factor, 1.5);
  EXPECT_EQ(first.deltaD, 0.35);
  EXPECT_EQ(first.mirrorOn, 0);
  ExpectRestored(1, 0, {1.0, 0.5}, 0.6, 1);

  // The lower-case letter works too. Each symbol moves the column by 2: 1.5, then 3.5, then 5.5.
  Run("l");
  EXPECT_DOUBLE_EQ(First().margin.y, 3.5);
  EXPECT_DOUBLE_EQ(c.diagrams.SymbolColumnY, 5.5);
  EXPECT_TRUE(dev.errors.empty());
}

struct PositionCase {
  const char* text;         // after the letter S
  double marginX, marginY;  // of the drawing
  double factor, angle;     // of the coordinate system around it
};

TEST_F(SymbolCommandsTest, FrameSymbolPositionIsAPointOfTheCurrentSystem) {
  // A position is scaled, turned and added to the margin (1, 0.5). With factor 2 and angle 90, the
  // point 1 0 becomes (0, 2) and lands at (1, 2.5). A point name or a signed + start isn't taken
  // as a position, so the symbol goes to the column, even though A is defined. For A the first
  // number is the angle, and the position follows it.
  const PositionCase cases[] = {
      {"L 2 3", 3.0, 3.5, 1, 0},
      {"L .A", kSymbolColumnX, 1.5, 1, 0},
      {"L +1 1", kSymbolColumnX, 1.5, 1, 0},
      {"L 1 0", 1.0, 2.5, 2, 90},
      {"F 2 3", 3.0, 4.1, 1, 0},  // inside-out moves its own origin up 0.6
      {"A 90 -1 0", 0.0, 0.5, 1, 0},
  };
  c.unit.points[PointIndex('A')] = {5, 5, 1};
  for (const PositionCase& t : cases) {
    SCOPED_TRACE(t.text);
    SetFactor(c, t.factor);
    SetAngle(c, t.angle);
    // Each pass moves the column to 3.5, so it must start again at 1.5.
    c.diagrams.SymbolColumnY = 1.5;
    Run(t.text);
    Setting first = First();
    EXPECT_NEAR(first.margin.x, t.marginX, 1e-9);
    EXPECT_NEAR(first.margin.y, t.marginY, 1e-9);
    EXPECT_EQ(first.factor, 1.5);
    EXPECT_EQ(first.angle, 0);
    EXPECT_DOUBLE_EQ(c.diagrams.SymbolColumnY, 3.5) << "the column moves on in every case";
    ExpectRestored(t.factor, t.angle, {1.0, 0.5}, 0.35, 0);
    EXPECT_TRUE(dev.errors.empty());
  }
}

TEST_F(SymbolCommandsTest, NumberedFrameSymbolsShowTheirNumber) {
  const Lines rotate = Run("A 90");
  EXPECT_NE(std::find(rotate.begin(), rotate.end(), "DrawString 1.6 0 \"90\" 1"), rotate.end());
  const Lines unfold = Run("U 3");
  EXPECT_NE(std::find(unfold.begin(), unfold.end(), "DrawString 2.5 0.4 \"3\" 1"), unfold.end());
}

TEST_F(SymbolCommandsTest, UnknownSymbolIsReportedAndStillTakesItsPlace) {
  EXPECT_TRUE(Run("Q").empty());
  EXPECT_EQ(Messages(), Lines{"Q is unknown symbol command"});
  EXPECT_DOUBLE_EQ(c.diagrams.SymbolColumnY, 3.5);
  ExpectRestored(1, 0, {1.0, 0.5}, 0.35, 0);
}

TEST_F(SymbolCommandsTest, LabelledRepeatArrowHasNoMirrorImage) {
  c.unit.MirrorOn = 1;
  const Lines threeTicks = Run("R3 0 0 4 0");
  EXPECT_EQ(First().mirrorOn, 1);
  // The label is the last call and is drawn with mirroring off, while the arrow keeps it on.
  // Without the label, the remaining calls must equal those of R3.
  Lines labelled = Run("RC 0 0 4 0   abc");
  ASSERT_FALSE(labelled.empty());
  EXPECT_EQ(labelled.back(), "DrawString 0.88 -0.32 \"abc  \" 0");
  EXPECT_EQ(settings.back().mirrorOn, 0);
  labelled.pop_back();
  EXPECT_EQ(labelled, threeTicks);
  EXPECT_EQ(c.unit.MirrorOn, 1);
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(SymbolCommandsTest, RepeatArrowLabelIsOnlyTheRestOfItsLine) {
  // Bypasses Run because the file is needed afterwards: the next character must be the L of the
  // second line, which proves that an empty label doesn't swallow it.
  TextFile& file = Feed("SRB 0 0 4 0\nL 0 0 1 1\n");
  SymbolCommand(c, file);
  EXPECT_EQ(dev.calls.back(), "DrawString 1.28 -0.32 \"\" 0");
  EXPECT_EQ(NextChar(file), 'L');
}

TEST_F(SymbolCommandsTest, WrongRepeatAndZigZagCharactersStillDraw) {
  const Lines blank = Run("R 0 0 4 0");
  EXPECT_TRUE(dev.errors.empty());
  EXPECT_EQ(Run("R1 0 0 4 0"), blank);
  EXPECT_TRUE(dev.errors.empty());
  EXPECT_EQ(Run("RX 0 0 4 0"), blank);
  EXPECT_EQ(Messages(), Lines{"SymbolRepeatArrow symbol: X  not permitted"});

  const Lines zigZag = Run("Z 0 0 4 0");
  EXPECT_FALSE(zigZag.empty());
  EXPECT_TRUE(dev.errors.empty());
  // The message shows X for a lower-case x, and the drawing falls back to the plain zigzag.
  EXPECT_EQ(Run("zx 0 0 4 0"), zigZag);
  EXPECT_EQ(Messages(), Lines{"ZigZag fold: X  not permitted"});
  EXPECT_NE(Run("Z/ 0 0 4 0"), zigZag);
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(SymbolCommandsTest, SinkArrowIsAHeadAtTheSecondPoint) {
  const Lines sink = Run("S 0 0 2 0");
  dev.calls.clear();
  // The head starts at 1.65, which is the second point's 2 less the length 0.35.
  DrawArrowHead(c, {1.65, 0}, {2, 0}, 0, 0.35, 'V');
  EXPECT_EQ(sink, dev.calls);
  EXPECT_EQ(c.polygon.PolygonOpen, 0);

  // Coinciding points give no direction, so the command reports them, draws nothing and leaves no
  // polygon open.
  EXPECT_TRUE(Run("S 1 1 1 1").empty());
  EXPECT_EQ(Messages(),
            Lines{"Distance between points (1.000000 1.000000) and (1.000000 1.000000) is too "
                  "small"});
  EXPECT_EQ(c.polygon.PolygonOpen, 0);
}

TEST_F(SymbolCommandsTest, EyeAndRollOverTakeTwoPoints) {
  const Lines eye = Run("E 0 0 3 1");
  dev.calls.clear();
  // Reproduces the polygon start that the command itself logs before drawing; without it the two
  // logs would differ.
  dev.InitPoly("Symbol");
  DrawAnEye(c, {0, 0}, {3, 1});
  EXPECT_EQ(eye, dev.calls);

  const Lines rollOver = Run("o 0 0 3 1");
  dev.calls.clear();
  dev.InitPoly("Symbol");
  DrawRollOverFold(c, {0, 0}, {3, 1});
  EXPECT_EQ(rollOver, dev.calls);
  EXPECT_NE(eye, rollOver);
}

}  // namespace
}  // namespace vek
