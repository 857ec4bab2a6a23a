// Tests of the help browser. It runs here before graphics mode is entered,
// so every text line it shows (menu entries, topic lines, prompts of
// "Continue ...") is printed to the console, which the tests read; keys
// come from a headless script.
#include "screen/help_browser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "state/state.h"
#include "screen/screen_device.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

using testing::TempDir;

// A viewer device over a script of keys, started with the program at
// <dir>/bin/vekdraw so that <dir>/bin/ is the program's directory.
class HelpRun {
 public:
  HelpRun(const TempDir& dir, const std::string& keys) {
    c.io.out = console_.stream();
    c.io.getenv = [](const char*) -> const char* { return nullptr; };
    screen = std::make_unique<ScreenDevice>(c, MakeHeadlessBackend(keys, ""));
    c.device = screen.get();
    const std::string program = dir.path() + "/bin/vekdraw";
    const char* argv[] = {program.c_str()};
    screen->InitializeVekLXxxx(1, argv);
  }
  ~HelpRun() { screen.reset(); }

  /// The browser on fileName; returns the lines it printed.
  std::vector<std::string> Show(const std::string& fileName) {
    HelpBrowser browser(c, *screen);
    browser.ShowVekDrawHelp("Test info", fileName.c_str());
    std::vector<std::string> lines;
    std::istringstream text(console_.Text());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  Context c;
  std::unique_ptr<ScreenDevice> screen;

 private:
  testing::ConsoleCapture console_;
};

int IndexOf(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    if (lines[i] == line) return i;
  }
  return -1;
}

int CountOf(const std::vector<std::string>& lines, const std::string& line) {
  int count = 0;
  for (const std::string& each : lines) count += each == line ? 1 : 0;
  return count;
}

// The topic texts in the order they were shown.
std::vector<std::string> TopicTexts(const std::vector<std::string>& lines) {
  std::vector<std::string> texts;
  for (const std::string& line : lines) {
    if (line.size() > 5 && line.compare(line.size() - 5, 5, " text") == 0) texts.push_back(line);
  }
  return texts;
}

// The menus shown: the numbers of the topics each one listed.
std::vector<std::vector<int>> Menus(const std::vector<std::string>& lines) {
  std::vector<std::vector<int>> menus;
  bool inMenu = false;
  for (const std::string& line : lines) {
    int number = 0;
    char title[64];
    if (std::sscanf(line.c_str(), "%5d  %63[^\n]", &number, title) == 2 && line.size() > 7 &&
        line[5] == ' ' && line[6] == ' ') {
      if (!inMenu) menus.emplace_back();
      menus.back().push_back(number);
      inMenu = true;
    } else {
      inMenu = false;
    }
  }
  return menus;
}

constexpr const char* kThreeTopics =
    "Intro title\n"
    "intro text\n"
    "*** Second\n"
    "second text\n"
    "***   Third   \n"
    "\n"
    "third text\n";

TEST(HelpBrowser, MenuAnswersChooseTheTopic) {
  struct Case {
    const char* keys;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"3\\n", {"third text"}},
      {"\\n", {"intro text"}},                        // the proposed topic 1
      {"N", {"intro text"}},                          // N answers like Enter
      {"2\\n\\n\\n", {"second text", "third text"}},  // after 2 comes 3
      {"3\\n\\n\\n", {"third text", "intro text"}},   // after the last comes 1
      {"12\\b\\n", {"intro text"}},                   // Backspace
      {"0\\n\\n", {}},                                // 0 leaves
      {"Q\\n", {}},
      {"X\\n", {}},
      {"\\e\\n", {}},
  };
  TempDir dir;
  const std::string file = dir.Write("help.hlp", kThreeTopics);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.keys);
    HelpRun run(dir, test.keys);
    const std::vector<std::string> lines = run.Show(file);
    EXPECT_EQ(TopicTexts(lines), test.shown);
    ASSERT_FALSE(Menus(lines).empty());
    EXPECT_EQ(Menus(lines)[0], (std::vector<int>{1, 2, 3}));
    // The plain first line is topic 1; titles are stripped.
    EXPECT_NE(IndexOf(lines, "    1  Intro title"), -1);
    EXPECT_NE(IndexOf(lines, "    3  Third"), -1);
  }
}

TEST(HelpBrowser, NumberAboveTheCountShowsTheMenuAgainProposingTopicOne) {
  TempDir dir;
  const std::string file = dir.Write("help.hlp", kThreeTopics);
  // From topic 2 the menu proposes 3; after the refused 9 it proposes 1.
  HelpRun run(dir, "2\\n\\n9\\n\\n");
  const std::vector<std::string> lines = run.Show(file);
  EXPECT_EQ(TopicTexts(lines), (std::vector<std::string>{"second text", "intro text"}));
  EXPECT_EQ(Menus(lines).size(), 4u);
}

TEST(HelpBrowser, PlusAndMinusScrollTheMenuWithinItsTopics) {
  std::string help = "Topic 1\n";
  for (int i = 2; i <= 40; ++i) help += "*** Topic " + std::to_string(i) + "\n";
  TempDir dir;
  const std::string file = dir.Write("help.hlp", help);
  HelpRun run(dir, "++--");
  const std::vector<std::vector<int>> menus = Menus(run.Show(file));
  auto range = [](int first, int last) {
    std::vector<int> numbers;
    for (int i = first; i <= last; ++i) numbers.push_back(i);
    return numbers;
  };
  ASSERT_EQ(menus.size(), 5u);
  EXPECT_EQ(menus[0], range(1, 26));
  EXPECT_EQ(menus[1], range(14, 40));
  EXPECT_EQ(menus[2], range(14, 40)) << "a second + changes nothing";
  EXPECT_EQ(menus[3], range(1, 26)) << "- goes back to the start";
  EXPECT_EQ(menus[4], range(1, 26));
}

// 40 lines with blank lines around: the blank lines before the first text
// line and after the last are dropped, those between text lines kept.
TEST(HelpBrowser, LongTopicStopsAfterEachPage) {
  std::string help = "Long\n\n\n";
  for (int i = 1; i <= 40; ++i) help += "Line " + std::to_string(i) + (i == 20 ? "\n\n" : "\n");
  help += "\n\n*** Empty\n*** Last\nlast text\n";
  TempDir dir;
  const std::string file = dir.Write("help.hlp", help);
  {
    HelpRun run(dir, "1\\n\\n\\n");
    const std::vector<std::string> lines = run.Show(file);
    const int header = IndexOf(lines, "Help info:    Long");
    ASSERT_NE(header, -1);
    // 3 header lines and 25 text lines (the blank line after line 20 among
    // them), then the prompt.
    EXPECT_EQ(lines[header + 2], "Line 1");
    EXPECT_EQ(lines[header + 22], "");
    EXPECT_EQ(lines[header + 26], "Line 24");
    EXPECT_EQ(lines[header + 27], "Continue ...");
    const int second = IndexOf(lines, "Help info:    Long", header + 1);
    ASSERT_NE(second, -1);
    EXPECT_EQ(lines[second + 2], "Line 25");
    EXPECT_EQ(lines[second + 17], "Line 40");
    // Filled with empty lines to 22 lines, then the end of the topic.
    EXPECT_EQ(lines[second + 18], "");
    EXPECT_EQ(IndexOf(lines, "Continue ...", second), second + 21);
    EXPECT_EQ(CountOf(lines, "Line 40"), 1);
  }
  {
    // Q at the first page's prompt ends the topic; the menu comes back.
    HelpRun run(dir, "1\\nQ");
    const std::vector<std::string> lines = run.Show(file);
    EXPECT_NE(IndexOf(lines, "Line 24"), -1);
    EXPECT_EQ(IndexOf(lines, "Line 25"), -1);
    EXPECT_EQ(Menus(lines).size(), 2u);
  }
  {
    // A topic without text lines shows an empty page.
    HelpRun run(dir, "2\\n");
    const std::vector<std::string> lines = run.Show(file);
    const int header = IndexOf(lines, "Help info:    Empty");
    ASSERT_NE(header, -1);
    for (int i = header + 2; i < header + 21; ++i) EXPECT_EQ(lines[i], "") << i;
    EXPECT_EQ(lines[header + 21], "Continue ...");
  }
}

TEST(HelpBrowser, FileIsLookedUpInTheProgramDirectoryToo) {
  TempDir dir;
  dir.Write("bin/beside.hlp", kThreeTopics);
  {
    HelpRun run(dir, "1\\n");
    const std::vector<std::string> lines = run.Show("beside.hlp");
    EXPECT_EQ(IndexOf(lines, "Help file is: " + dir.path() + "/bin/beside.hlp"), 0);
    EXPECT_EQ(TopicTexts(lines), (std::vector<std::string>{"intro text"}));
  }
  {
    HelpRun run(dir, "1\\n");
    const std::vector<std::string> lines = run.Show("absent.hlp");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Help-file " + dir.path() + "/bin/absent.hlp is not available ...",
                         "Continue ..."}));
  }
}

}  // namespace
}  // namespace vek
