/*
 * Finds a help file, collects its topic titles, and then alternates between a numbered menu and
 * the pages of the chosen topic until the menu yields 0. The titles stay in memory, but the text
 * does not: showing a topic rereads the open file from its top and looks for the title. Page size,
 * the count of lines on the current page and the menu's scroll position are members shared by the
 * steps, so the page size is set before anything is drawn. `QuitRequested` in the context cuts a
 * topic short without ending the menu loop.
 */
#include "screen/help_browser.h"

#include <algorithm>
#include <cstring>

#include "state/state.h"
#include "screen/screen_device.h"
#include "support/conversions.h"
#include "support/installation.h"
#include "support/paths.h"
#include "support/string_editing.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLxint";
constexpr int kLevel = trace_level::kDevice;
constexpr const char* kModuleDate = "19970620";

/// A line of the help file that starts a topic.
constexpr char kTopicMark[] = "*** ";
constexpr int kTopicMarkLength = 4;
/// Titles read from one file; later topic lines are ignored.
constexpr int kMaxTopics = 100;
/// Text lines are shown up to this width.
constexpr int kHelpLineWidth = 80;
/// Pixel rows per text line, and the answer field of the menu prompt.
constexpr int kTextLinePitch = 16;
constexpr int kCharWidth = 8;
// Holds the longest answer with its cursor: (6 + 1) * 8 = 56 pixels.
constexpr int kAnswerFieldWidth = 88;
constexpr int kMaxAnswerLength = 6;
/// A topic's last page is filled up to this many lines before its prompt.
constexpr int kTopicPageLines = 22;

constexpr char kCtrlC = 3;

// The blank belongs to the mark, so a line starting with "****" is ordinary text.
bool IsTopicLine(const char* line) { return std::strncmp(line, kTopicMark, kTopicMarkLength) == 0; }

}  // namespace

// Both references are kept, so the context and the screen must outlive the browser.
HelpBrowser::HelpBrowser(Context& c, ScreenDevice& screen) : c_(c), screen_(screen) {
  c_.io.Trace(kModule, "InitializeVekLHelp", 1, kLevel, "Compiled at %s %s", __DATE__, __TIME__);
  CheckVekUpdate(c_, kModuleDate);
}

// `info` and `fileName` must not be null, since both become strings; `firstTopic` may be. A
// `firstTopic` that matches no title exactly is ignored and the menu opens at 1.
void HelpBrowser::ShowVekDrawHelp(const char* info, const char* fileName, const char* firstTopic) {
  c_.io.Trace(kModule, "ShowVekDrawHelp", 1, kLevel, "%s", fileName);
  // With DeviceMaxY 479 this gives 480 / 16 - 2 = 28 lines a page and a menu step of 26.
  pageLines_ = (c_.screen.DeviceMaxY + 1) / kTextLinePitch - 2;
  menuStep_ = pageLines_ - 2;

  // As given, beside the program as it was called, then in the data folder
  // of an installation (started through PATH, the program's own folder is
  // not in its name).
  const std::string besideProgram = std::string(c_.program.ProgramDirectory.c_str()) + fileName;
  const std::string candidates[] = {fileName, besideProgram, InstalledDataPath(fileName)};
  const auto chosen = std::find_if(std::begin(candidates), std::end(candidates),
                                  [this](const std::string& candidate) {
                                    return !candidate.empty() && PathExist(c_.io, candidate.c_str());
                                  });
  if (chosen == std::end(candidates)) {
    helpFileName_ = besideProgram;
    HelpFileError(helpFileName_.c_str());
    return;
  }
  helpFileName_ = *chosen;
  // PathExist also accepts a name in another letter case; open that one.
  CheckedString<kDefaultCapacity> found;
  if (ResolvePath(c_.io, helpFileName_.c_str(), found.data())) helpFileName_ = found.c_str();
  std::FILE* file = std::fopen(helpFileName_.c_str(), "r");
  if (file == nullptr) {
    HelpFileError(helpFileName_.c_str());
    return;
  }

  // The first line always names a topic, whether it has the mark or not.
  topics_.clear();
  CheckedString<kDefaultCapacity> line;
  while (ReadLn(c_.io, file, line.data(), kDefaultCapacity) >= 0) {
    // `topics_` is empty only for the first line, which thereby always becomes topic 1.
    if (topics_.empty()) InsertString(c_.io, kTopicMark, line.data(), 0, kDefaultCapacity);
    if (static_cast<int>(topics_.size()) >= kMaxTopics || !IsTopicLine(line.c_str())) continue;
    DelChars(c_.io, line.data(), 0, kTopicMarkLength);
    StripBlanks(c_.io, line.data());
    topics_.emplace_back(line.c_str());
  }

  // After topic k the menu proposes k + 1, after the last one topic 1 again.
  const int count = static_cast<int>(topics_.size());
  // Starting at the last topic makes the first menu propose 1. An empty file gives 0, which skips
  // the menu altogether.
  int choice = count;
  if (firstTopic != nullptr) {
    const auto topic = std::find(topics_.begin(), topics_.end(), std::string(firstTopic));
    if (topic != topics_.end()) {
      helpInfo_ = info;
      ShowVekDrawHelpPart(file, *topic);
      choice = static_cast<int>(topic - topics_.begin()) + 1;
    }
  }
  while (choice > 0) {
    // Set again on each pass because showing a topic replaces it with that topic's title.
    helpInfo_ = info;
    std::string title;
    choice = HelpMenu(choice + 1 > count ? 1 : choice + 1, title);
    if (choice > 0) ShowVekDrawHelpPart(file, title);
  }
  std::fclose(file);
  topics_.clear();
}

// Returns the chosen topic's number, counted from 1, with its title, or 0 to leave. The scroll
// position is a member, so the next menu opens where this one stood.
int HelpBrowser::HelpMenu(int defaultChoice, std::string& title) {
  c_.io.Trace(kModule, "HelpMenu", 1, kLevel, "%d", defaultChoice);
  const int count = static_cast<int>(topics_.size());
  int number = defaultChoice;
  for (;;) {
    ShowHelpHeader();
    for (int i = 1; i <= count && i <= menuFirst_ + menuStep_; ++i) {
      if (i >= menuFirst_) {
        screen_.ShowTextLine(FormatString("%5d  %s", i, topics_[i - 1].c_str()).c_str());
      }
    }
    screen_.ShowTextLine("");

    std::string answer;
    AskNextChoice(answer, defaultChoice);
    if (answer.empty()) {
      number = defaultChoice;
      break;
    }
    if (IsDigit(answer[0])) {
      int16_t error = 0;
      const int32_t value = LongFromString(c_.io, answer.c_str(), &error);
      if (error == 0) {
        if (value <= count) {
          number = static_cast<int>(value);
          break;
        }
        // A number past the last topic redraws the menu with 1 as the proposal.
        defaultChoice = 1;
      }
      continue;
    }
    if (answer == "+") menuFirst_ += menuStep_;
    if (answer == "-") menuFirst_ -= menuStep_;
    // The outer max comes last because a short list makes count - menuStep_ negative. With 40
    // topics and a step of 26, "+" moves 0 to 26, which is cut to 14, so the list ends at topic
    // 40.
    menuFirst_ = std::max(0, std::min(menuFirst_, count - menuStep_));
  }
  // The clamp keeps choice 0 from indexing before the first title; the caller ignores the title
  // then.
  if (count > 0) title = topics_[std::clamp(number, 1, count) - 1];
  return number;
}

// Gives back digits, "+", "-", or an empty string for the default. Shift keys end the input at
// once and replace digits already typed.
void HelpBrowser::AskNextChoice(std::string& answer, int defaultChoice) {
  c_.io.Trace(kModule, "AskNextChoice", 1, kLevel);
  const std::string prompt =
      FormatString("Type your choice (+ or - to shift display; 0 to exit) [%d]: ", defaultChoice);
  const int y = c_.screen.DeviceMaxY;
  screen_.DrawTextXY(0, y, prompt.c_str(), 1);
  const int fieldX = kCharWidth * static_cast<int>(prompt.size());

  answer.clear();
  // This variable does not hide the `key` in key::kEscape: before ::, only namespaces, types and
  // templates are looked up.
  char key = 0;
  for (;;) {
    screen_.ClearRectangle(fieldX, y - kTextLinePitch + 4, fieldX + kAnswerFieldWidth, y);
    screen_.DrawTextXY(fieldX, y, (answer + "_").c_str(), 1);
    key = screen_.GetKey();
    if (key == 'N') {
      answer.clear();
    } else if (key == '+' || key == '-') {
      answer.assign(1, key);
    } else if (key == key::kBackspace) {
      if (!answer.empty()) answer.pop_back();
    } else if (IsDigit(key) && static_cast<int>(answer.size()) < kMaxAnswerLength) {
      answer += key;
    } else if (key != kCtrlC && key != key::kEscape && key != '\n' && key != '\r') {
      screen_.Beep();
    }
    if (key == kCtrlC || key == key::kEscape) break;
    // strchr also finds the terminating zero, so without the first test a zero key would end the
    // input.
    if (key != '\0' && std::strchr("QX+-N\n\r", key) != nullptr) break;
  }
  // The leaving keys become "0", which the menu handles like a typed number.
  if (key == 'Q' || key == 'X' || key == kCtrlC || key == key::kEscape) answer = "0";
}

void HelpBrowser::ShowVekDrawHelpPart(std::FILE* file, const std::string& title) {
  c_.io.Trace(kModule, "ShowVekDrawHelpPart", 1, kLevel, "%s", title.c_str());
  CheckedString<kDefaultCapacity> wanted(title.c_str());
  StripBlanks(c_.io, wanted.data());
  helpInfo_ = wanted.c_str();
  ShowHelpHeader();
  std::rewind(file);
  // A request left over from an earlier topic would stop the loop below before its first line.
  c_.io.QuitRequested = 0;

  // Blank lines before the first text line are dropped (up to ten), those
  // between text lines kept, those at the end of the topic dropped.
  bool found = false;
  bool firstLine = true;
  int pendingBlankLines = -10;
  CheckedString<kDefaultCapacity> line;
  while (c_.io.QuitRequested == 0 && ReadLn(c_.io, file, line.data(), kDefaultCapacity) >= 0) {
    // The same insertion as when the titles were collected; otherwise the first topic's title
    // would not match.
    if (firstLine) InsertString(c_.io, kTopicMark, line.data(), 0, kDefaultCapacity);
    firstLine = false;
    if (IsTopicLine(line.c_str())) {
      if (found) break;
      DelChars(c_.io, line.data(), 0, kTopicMarkLength);
      StripBlanks(c_.io, line.data());
      found = helpInfo_ == line.c_str();
      continue;
    }
    if (!found) continue;
    char* text = line.data();
    if (line.size() > kHelpLineWidth) text[kHelpLineWidth] = '\0';
    for (char* p = text; *p != '\0'; ++p) {
      // Unsigned, because bytes from 128 up may be negative as char and would be blanked as
      // control codes.
      const unsigned char code = static_cast<unsigned char>(*p);
      if (code < 32 || code == 127) *p = ' ';
    }
    StripTrailing(c_.io, text);
    if (text[0] == '\0') {
      ++pendingBlankLines;
      continue;
    }
    for (; pendingBlankLines > 0; --pendingBlankLines) ShowHelpLine("");
    // Three leading blank lines leave -7 here, which would swallow the next seven blank lines
    // inside the text.
    pendingBlankLines = 0;
    ShowHelpLine(text);
  }
  if (!found) {
    ShowHelpLine(FormatString("  >>>>>>   No help available for  <%s>", helpInfo_.c_str()).c_str());
  }
  if (c_.io.QuitRequested == 0) {
    // The smaller value matters on a low screen: with 15 lines a page, the count would fall back
    // to 3 at each new page and never reach 22.
    const int fill = std::min(kTopicPageLines, pageLines_);
    while (linesShown_ < fill && c_.io.QuitRequested == 0) ShowHelpLine("");
    screen_.AskContinue("Continue ...");
  }
}

void HelpBrowser::HelpFileError(const char* name) {
  c_.io.Trace(kModule, "HelpFileError", 1, kLevel, "%s", name);
  screen_.Beep();
  screen_.ShowTextLine(FormatString("Help-file %s is not available ...", name).c_str());
  screen_.AskContinue("Continue ...");
}

void HelpBrowser::ShowHelpHeader() {
  c_.io.Trace(kModule, "ShowHelpHeader", 1, kLevel);
  screen_.ClearWindow();
  screen_.ShowTextLine(FormatString("Help file is: %s", helpFileName_.c_str()).c_str());
  screen_.ShowTextLine(FormatString("Help info:    %s", helpInfo_.c_str()).c_str());
  screen_.ShowTextLine(std::string(81, '-').c_str());
  // Must equal the number of lines drawn above, as paging counts them: a page of 28 holds 25 lines
  // of text.
  linesShown_ = 3;
}

void HelpBrowser::ShowHelpLine(const char* text) {
  c_.io.Trace(kModule, "ShowHelpLine", 1, kLevel);
  if (linesShown_ >= pageLines_ && c_.io.QuitRequested == 0) {
    screen_.AskContinue("Continue ...");
    ShowHelpHeader();
  }
  // Checked after the prompt, so a quit requested there drops this line too.
  if (c_.io.QuitRequested != 0) return;
  ++linesShown_;
  screen_.ShowTextLine(text);
}

}  // namespace vek
