/*
 * A fixed set of drawing calls goes once straight into a painter that logs its calls as text, and
 * once through a recording or a store that replays into another such painter; equal logs mean that
 * nothing was lost, changed or reordered. DrawEveryKind supplies the calls, varied by its round
 * number. The store takes finished recordings and gives back drawings to replay, while the hold
 * gathers a diagram between the page calls and hands it on at CloseDiagram, which is checked
 * against a written-out log.
 */
#include "page/page_recording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "page/drawing_store.h"
#include "tests/support/test_support.h"

namespace {

using vek::DashPattern;
using vek::LineKind;
using vek::PagePath;
using vek::PathElement;
using vek::PlacedDiagram;
using vek::PlacedText;
using vek::Point;

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Entries past count are left out: the lengths 2 and 2 with count 2 give "[2 2]", and a default
// pattern gives "[]".
std::string Dashes(const DashPattern& d) {
  std::string s = "[";
  for (int i = 0; i < d.count; ++i) s += (i ? " " : "") + Num(d.lengths[i]);
  return s + "]";
}

// Every call as one line of text, in order.
class LoggingPainter : public vek::PlacedPainter {
 public:
  std::vector<std::string> log;

  void OpenDocument(const vek::DocumentInfo& info) override {
    log.push_back("open " + info.descriptionName);
  }
  void StartPage(int page) override { log.push_back("page " + std::to_string(page)); }
  void SetPageFont(double size, bool bold) override {
    log.push_back("font " + Num(size) + (bold ? " bold" : ""));
  }
  void PageText(const PlacedText& t) override { log.push_back("page text " + t.text); }
  void ModelDate(double, double, const std::string& date) override {
    log.push_back("date " + date);
  }
  void PaintDiagram(const PlacedDiagram& placed, const vek::HeldDrawing& drawing) override {
    // The drawing replays into this same log, so its lines fall between the diagram line and the
    // labels line. The member at.x has an integer type: std::to_string would print a double as
    // 100.000000.
    log.push_back("diagram " + std::to_string(placed.number) + " at " +
                  std::to_string(placed.at.x));
    replayed = drawing.Replay(*this);
    log.push_back("labels " + std::to_string(placed.labels.size()));
  }
  void SetLineWidth(double w) override { log.push_back("width " + Num(w)); }
  void SetFillColor(const vek::Rgb& c) override {
    log.push_back("colour " + Num(c.red) + " " + Num(c.green) + " " + Num(c.blue));
  }
  void Line(Point a, Point b, LineKind kind, const DashPattern& d) override {
    log.push_back("line " + Num(a.x) + " " + Num(a.y) + " " + Num(b.x) + " " + Num(b.y) + " " +
                  std::to_string(static_cast<int>(kind)) + " " + Dashes(d));
  }
  // The reference to an array of four keeps the bound, which the range-for below needs; a plain
  // pointer would lose it.
  void Curve(const Point (&p)[4], LineKind kind, const DashPattern& d) override {
    std::string s = "curve";
    for (const Point& q : p) s += " " + Num(q.x) + " " + Num(q.y);
    log.push_back(s + " " + std::to_string(static_cast<int>(kind)) + " " + Dashes(d));
  }
  void Path(const PagePath& path, LineKind kind) override {
    std::string s = "path " + std::to_string(static_cast<int>(kind)) + (path.fill ? " fill" : "") +
                    (path.outline ? " outline" : "") + " " + Num(path.grey);
    for (const PathElement& e : path.elements) {
      // A curve element carries three points. Other elements log just their first, so unused
      // entries don't enter the comparison.
      const int points = e.type == PathElement::Type::kCurve ? 3 : 1;
      s += " " + std::to_string(static_cast<int>(e.type));
      for (int i = 0; i < points; ++i) s += " " + Num(e.points[i].x) + "," + Num(e.points[i].y);
    }
    log.push_back(s);
  }
  void DiagramText(const PlacedText& t, bool bold) override {
    log.push_back("text " + Num(t.at.x) + " " + t.text + (bold ? " bold" : "") + " line " +
                  std::to_string(t.sourceLine));
  }
  void CloseDocument() override { log.push_back("close"); }
  void DiscardDocument() override { log.push_back("discard"); }
  std::string DocumentName() const override { return "logged"; }

  // Result of the latest PaintDiagram; a later diagram overwrites it, and it stays false when none
  // was painted.
  bool replayed = false;
};

// One of every drawing call, with values that show a field mixed up.
void DrawEveryKind(vek::PageCanvas& to, int round) {
  // The round shifts one number in several of the calls, so records of different rounds can't be
  // swapped unnoticed. Round 3 logs its first call as "width 3.75", round 0 as "width 0.75".
  const double r = round;
  to.SetLineWidth(0.75 + r);
  to.SetFillColor({0.25, 0.5, 1});
  to.Line({1 + r, 2}, {3, 4}, LineKind::kLine, DashPattern{});
  to.Line({5, 6}, {7, 8 + r}, LineKind::kMountain, DashPattern{{9, 4.5, 1, 4.5}, 4});
  const Point curve[4] = {{0, 0}, {1, 2}, {3, 4}, {5, 6 + r}};
  to.Curve(curve, LineKind::kDotted, DashPattern{{1, 5.5}, 2});
  PagePath path;
  path.fill = true;
  // In odd rounds outline differs from fill, so exchanging the two flags would show in the log.
  path.outline = round % 2 == 0;
  path.grey = 0.875;
  path.elements = {{PathElement::Type::kMove, {{1, 1}}},
                   {PathElement::Type::kLine, {{2, 1}}},
                   {PathElement::Type::kCurve, {{3, 1}, {3, 2}, {2, 3 + r}}}};
  to.Path(path, LineKind::kPolygon);
  // The accented letter takes two bytes in UTF-8, so a text length counted in letters instead of
  // bytes would cut the string short.
  to.DiagramText(PlacedText{{10, 20}, "caf\xc3\xa9 " + std::to_string(round), false, 7}, true);
}

// What goes in comes out, call for call, also when most of it waited in
// the spill (a capacity of a few records), and as often as it is asked.
TEST(PageRecording, ReplaysEveryCallInOrderFromMemoryAndSpill) {
  LoggingPainter direct;
  for (int round = 0; round < 40; ++round) DrawEveryKind(direct, round);
  vek::testing::TempDir dir;
  for (const size_t capacity : {vek::PageRecording::kDefaultCapacity, size_t{100}}) {
    vek::PageRecording recording(dir.path(), capacity);
    for (int round = 0; round < 40; ++round) DrawEveryKind(recording, round);
    // DrawEveryKind makes seven calls, and size() counts calls: 40 rounds give 280, whether or not
    // they were spilled.
    EXPECT_EQ(recording.size(), 40 * 7);
    // The second pass shows that Replay neither uses up the records nor leaves a reading position
    // behind.
    for (int pass = 0; pass < 2; ++pass) {
      LoggingPainter replayed;
      EXPECT_TRUE(recording.Replay(replayed)) << capacity;
      EXPECT_EQ(replayed.log, direct.log) << "capacity " << capacity << ", pass " << pass;
    }
    // Cleared, it holds nothing, and the next diagram's records alone.
    recording.Clear();
    EXPECT_TRUE(recording.empty());
    // Round 3 differs from round 0, with which the cleared recording began, so records left over
    // would show up in the log.
    DrawEveryKind(recording, 3);
    LoggingPainter next, expected;
    DrawEveryKind(expected, 3);
    EXPECT_TRUE(recording.Replay(next));
    EXPECT_EQ(next.log, expected.log);
  }
  // The spill has no name: nothing is left in its folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A document's drawings kept by the store: in memory up to its budget, the
// rest in one shared file; each replays as recorded, in any order and
// again, also a recording that had gone to its own spill.
TEST(DrawingStore, KeepsDrawingsInMemoryThenInOneSharedFile) {
  vek::testing::TempDir dir;
  vek::DrawingStore store(dir.path(), 3000);
  std::vector<std::shared_ptr<const vek::HeldDrawing>> kept;
  std::vector<std::vector<std::string>> expected;
  for (int diagram = 0; diagram < 12; ++diagram) {
    // Diagram 5 alone gets a small capacity and goes to its own spill first; the others stay in
    // memory until the store takes them. Diagram n holds n + 1 rounds starting at round n, so no
    // two drawings have the same log.
    vek::PageRecording recording(dir.path(), diagram == 5 ? 100 : SIZE_MAX);
    LoggingPainter direct;
    for (int round = 0; round < diagram + 1; ++round) {
      DrawEveryKind(recording, round + diagram);
      DrawEveryKind(direct, round + diagram);
    }
    // The recording ends with this loop pass, so the kept drawing has to stay replayable without
    // it.
    kept.push_back(store.Keep(recording));
    ASSERT_NE(kept.back(), nullptr);
    expected.push_back(direct.log);
  }
  // The two bounds together show that the budget is respected and also used, not bypassed by
  // sending everything to the file.
  EXPECT_LE(store.inMemory(), 3000u);
  EXPECT_GT(store.inMemory(), 0u);
  for (int pass = 0; pass < 2; ++pass) {
    // Testing before decrementing lets the unsigned index run from 11 down to 0 without wrapping.
    // Going backwards, a replay can't rely on the file position the previous one left.
    for (size_t i = kept.size(); i-- > 0;) {
      LoggingPainter replayed;
      EXPECT_TRUE(kept[i]->Replay(replayed));
      EXPECT_EQ(replayed.log, expected[i]) << "diagram " << i;
    }
  }
  // The store and its drawings are still alive here, so the shared file has no name in the folder
  // even while in use.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PageRecording, ASpillThatCannotBeMadeIsReportedNotHidden) {
  vek::PageRecording recording("/nonexistent-folder/for-the-spill", 100);
  // The drawing calls return nothing, so a failed spill can be noticed only afterwards, through
  // ok() and the result of Replay.
  for (int round = 0; round < 10; ++round) DrawEveryKind(recording, round);
  EXPECT_FALSE(recording.ok());
  LoggingPainter replayed;
  EXPECT_FALSE(recording.Replay(replayed));
}

// The page calls pass straight on; a diagram's drawing, with whatever came
// before its start (a fill colour), reaches the painter whole at its close,
// placed; the next diagram starts empty.
TEST(DiagramHold, HandsEachDiagramWholeToThePainterAtItsClose) {
  LoggingPainter painter;
  vek::DiagramHold hold(painter, "");
  vek::DocumentInfo info;
  info.descriptionName = "crane.vek";
  hold.OpenDocument(info);
  hold.StartPage(1);
  hold.SetPageFont(14, true);
  hold.PageText(PlacedText{{0, 40}, "Crane"});
  // The colour comes before StartDiagram and still belongs to the first drawing: the expected log
  // has it after "diagram 1".
  hold.SetFillColor({1, 0, 0});
  hold.StartDiagram();
  hold.Line({1, 2}, {3, 4}, LineKind::kValley, DashPattern{{2, 2}, 2});
  EXPECT_EQ(painter.log.back(), "page text Crane") << "the drawing must wait for its close";
  PlacedDiagram first;
  first.number = 1;
  first.at.x = 100;
  first.labels = {PlacedText{{75, 604}, "  1"}};
  hold.CloseDiagram(first);
  hold.StartPage(2);
  hold.StartDiagram();
  hold.Line({5, 6}, {7, 8}, LineKind::kLine, DashPattern{});
  PlacedDiagram second;
  // The position keeps its default, logged as "at 0". No colour line is expected in this diagram,
  // so the first one's colour must not carry over.
  second.number = 2;
  hold.CloseDiagram(second);
  hold.CloseDocument();
  const std::vector<std::string> expected = {
      "open crane.vek", "page 1", "font 14 bold", "page text Crane",
      "diagram 1 at 100", "colour 1 0 0", "line 1 2 3 4 2 [2 2]", "labels 1",
      "page 2", "diagram 2 at 0", "line 5 6 7 8 0 []", "labels 0", "close"};
  EXPECT_EQ(painter.log, expected);
  EXPECT_TRUE(painter.replayed);
  EXPECT_TRUE(hold.ok());
  EXPECT_EQ(hold.DocumentName(), "logged");
}

}  // namespace
