// The viewer's help browser: a plain text file divided into topics ("*** "
// lines), shown as a numbered menu on the screen and page by page.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vek {

class ScreenDevice;
struct Context;

class HelpBrowser {
 public:
  HelpBrowser(Context& c, ScreenDevice& screen);

  /// The browser on fileName (looked up as given, then in the program's
  /// directory); returns when the user leaves the menu. With `firstTopic`
  /// (a topic's title) that topic is shown first, then the menu.
  void ShowVekDrawHelp(const char* info, const char* fileName,
                       const char* firstTopic = nullptr);

 private:
  int HelpMenu(int defaultChoice, std::string& title);
  void AskNextChoice(std::string& answer, int defaultChoice);
  void ShowVekDrawHelpPart(std::FILE* file, const std::string& title);
  void HelpFileError(const char* name);
  void ShowHelpHeader();
  void ShowHelpLine(const char* text);

  Context& c_;
  ScreenDevice& screen_;
  std::vector<std::string> topics_;
  std::string helpFileName_ = "???";
  std::string helpInfo_ = "???";
  int linesShown_ = 0;
  int pageLines_ = 28;
  int menuStep_ = 26;
  int menuFirst_ = 0;
};

}  // namespace vek
