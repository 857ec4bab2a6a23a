// The watch as an author meets it: the preview's loop over real
// conversions of small descriptions, while files are saved, removed, made
// folders, renamed away and back, reached through links and included from
// other folders. After each step the preview must show what the files hold
// now (its diagram number), or say in the banner that the file is missing.
#include "screen/file_watch.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "screen/page_preview.h"
#include "screen/preview_session.h"
#include "tests/support/interpreter_fixture.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using vek::testing::TempDir;

// Both Description and Part put these lines first, so an included file carries the same header as
// the file that includes it.
constexpr const char* kHeader =
    "VekFile\nLevel=3\nModel=* Watch\nAuthor=Tester\nDate=20261231\nEndOfHeader\n";

// A description of one diagram numbered `number`; with `include` a line
// that includes that file.
std::string Description(int number, const std::string& include = "") {
  // Description(2) yields the header, then "N 2" and "R 0 0 2 2". The number is the only thing
  // that differs between two saves, so ShowDiagram(2) succeeding later proves that this very text
  // was converted.
  std::string text = kHeader + std::string("N ") + std::to_string(number) + "\nR 0 0 2 2\n";
  if (!include.empty()) text += "> " + include + "\n";
  return text;
}

// An included file of these lines.
std::string Part(const std::string& lines) { return kHeader + lines; }

// A window whose only input is one pause, after `act` ran; then it closes.
class OneStepWindow : public PreviewWindow {
 public:
  explicit OneStepWindow(std::function<void()> act) : act_(std::move(act)) {}
  int PictureWidth() override { return 200; }
  int PictureHeight() override { return 150; }
  void ShowPicture(cairo_surface_t*, const std::string&) override {}
  // The first call runs the step's action and returns a default input, the pause. The second finds
  // act_ empty and returns kClosed, which ends RunPreview. The preview therefore gets exactly one
  // pause in which to notice what the action did to the files.
  PreviewInput WaitInput(int) override {
    if (!act_) return {PreviewInput::Kind::kClosed};
    // The action is moved out and act_ set to null before the call, because a moved-from
    // std::function is in an unspecified state. Without the explicit null the test above could
    // pass again and the window might never close.
    std::function<void()> act = std::move(act_);
    act_ = nullptr;
    act();
    return {};
  }

 private:
  std::function<void()> act_;
};

// One change to the files and what the preview must show after it. When `error` is true, `diagram`
// is the one from the last good conversion, which must stay available beside the banner.
struct Step {
  const char* what;
  std::function<void()> act;
  int diagram;  ///< the diagram shown afterwards; 0: the banner says the file is missing
  bool error = false;  ///< the banner shows an error (not "missing")
};

struct Case {
  const char* what;
  // Runs before the first conversion, so what it writes is what the preview starts with.
  std::function<std::string(const TempDir&)> setUp;  ///< the description's path
  // The returned actions capture the TempDir by reference, so the directory object must outlive
  // the whole list of steps.
  std::function<std::vector<Step>(const TempDir&)> steps;
  bool startsWithError = false;
};

// Looks only at the first error. The empty check has to come first, since front() on an empty
// container is undefined.
bool SaysMissing(const PagePreview& preview) {
  return !preview.bannerErrors().empty() &&
         preview.bannerErrors().front().text.find("is missing") != std::string::npos;
}

// Writes `text` as a new file renamed over `path`, as many editors save.
void SaveByRename(const TempDir& dir, const std::string& relative, const std::string& text) {
  const fs::path target = fs::path(dir.path()) / relative;
  // The temporary file lies beside the target, so the rename stays within one folder and one file
  // system. Afterwards the name refers to a different file than before, which a watch tied to the
  // old file itself would not notice.
  const std::string temporary = dir.Write(relative + ".new~", text);
  fs::rename(temporary, target);
}

const Case kCases[] = {
    {"written in place, then removed and written anew",
     [](const TempDir& d) { return d.Write("crane.vek", Description(1)); },
     [](const TempDir& d) {
       // Steps share one directory and one preview and build on each other, so their order
       // matters: "back" is only meaningful after "removed".
       return std::vector<Step>{
           {"in place", [&d] { d.Write("crane.vek", Description(2)); }, 2},
           {"removed and written anew",
            [&d] {
              // Both changes happen inside one action, before the window reports its pause. The
              // preview must end on diagram 3 and not on a banner about the short absence.
              fs::remove(d.path() + "/crane.vek");
              d.Write("crane.vek", Description(3));
            },
            3},
           {"removed", [&d] { fs::remove(d.path() + "/crane.vek"); }, 0},
           {"back", [&d] { d.Write("crane.vek", Description(4)); }, 4},
       };
     }},
    {"briefly a folder",
     [](const TempDir& d) { return d.Write("crane.vek", Description(1)); },
     [](const TempDir& d) {
       return std::vector<Step>{
           {"a folder",
            [&d] {
              // The file must go first, as a directory cannot be created under a name a regular
              // file holds. The step then expects an error other than "missing", with diagram 1
              // still shown.
              fs::remove(d.path() + "/crane.vek");
              fs::create_directory(d.path() + "/crane.vek");
            },
            1, true},
           {"a file again",
            [&d] {
              // A plain remove is enough here because the folder is empty.
              fs::remove(d.path() + "/crane.vek");
              d.Write("crane.vek", Description(5));
            },
            5},
       };
     }},
    {"renamed away and back, the file and its folder",
     [](const TempDir& d) { return d.Write("book/crane.vek", Description(1)); },
     [](const TempDir& d) {
       return std::vector<Step>{
           {"renamed away",
            [&d] { fs::rename(d.path() + "/book/crane.vek", d.path() + "/away.vek"); }, 0},
           {"changed and renamed back",
            [&d] {
              // The new text is written under the other name, so the rename alone brings diagram 6
              // to the watched path.
              d.Write("away.vek", Description(6));
              fs::rename(d.path() + "/away.vek", d.path() + "/book/crane.vek");
            },
            6},
           {"its folder renamed away",
            [&d] { fs::rename(d.path() + "/book", d.path() + "/old-book"); }, 0},
           {"its folder back, changed",
            [&d] {
              // Here too the change is made out of sight: nothing is written under "book" itself,
              // only the folder's name returns. The step after this one saves once more, to check
              // that the returned folder is still followed.
              d.Write("old-book/crane.vek", Description(7));
              fs::rename(d.path() + "/old-book", d.path() + "/book");
            },
            7},
           {"saved after that", [&d] { d.Write("book/crane.vek", Description(8)); }, 8},
       };
     }},
    {"a link to a file in another folder",
     [](const TempDir& d) {
       d.Write("real/target.vek", Description(1));
       // The second target has its own number, 20, so a link pointed at it can be told from one
       // still leading to target.vek.
       d.Write("real/other.vek", Description(20));
       fs::create_directories(d.path() + "/view");
       // A relative link target is resolved from the folder holding the link, here "view", hence
       // the leading "..".
       fs::create_symlink("../real/target.vek", d.path() + "/view/crane.vek");
       return d.path() + "/view/crane.vek";
     },
     [](const TempDir& d) {
       return std::vector<Step>{
           {"the target written", [&d] { d.Write("real/target.vek", Description(11)); }, 11},
           {"written through the link", [&d] { d.Write("view/crane.vek", Description(12)); },
            12},
           {"a new target renamed over it",
            [&d] { SaveByRename(d, "real/target.vek", Description(13)); }, 13},
           {"the link pointed at another file",
            [&d] {
              // create_symlink fails if the name exists, so the new link is made under another
              // name and renamed over the old one. The rename replaces the link itself and leaves
              // target.vek untouched.
              fs::create_symlink("../real/other.vek", d.path() + "/view/.crane.vek.new");
              fs::rename(d.path() + "/view/.crane.vek.new", d.path() + "/view/crane.vek");
            },
            20},
           {"that file written", [&d] { d.Write("real/other.vek", Description(21)); }, 21},
           {"the link's target removed", [&d] { fs::remove(d.path() + "/real/other.vek"); }, 0},
           {"and back", [&d] { d.Write("real/other.vek", Description(22)); }, 22},
       };
     }},
    {"an included file in another folder",
     [](const TempDir& d) {
       // The part has no N line of its own, so the description's diagram 1 is the one to show at
       // first.
       d.Write("shared/part.vek", Part("R 0 0 1 1\n"));
       return d.Write("book/crane.vek", Description(1, "../shared/part"));
     },
     [](const TempDir& d) {
       // The first two steps break the include in different ways and both expect diagram 1 to stay
       // beside the error. The last one adds "N 9" to the part, so finding diagram 9 proves the
       // included file was read again.
       return std::vector<Step>{
           {"the part saved with an error",
            [&d] { SaveByRename(d, "shared/part.vek", Part("LX 0 0 1 1\n")); }, 1, true},
           {"its folder removed",
            [&d] { fs::remove_all(d.path() + "/shared"); }, 1, true},
           {"its folder back, the part fixed",
            [&d] { d.Write("shared/part.vek", Part("R 0 0 1 1\nN 9\nR 0 0 1 1\n")); }, 9},
       };
     }},
    {"an included file that is not there at first",
     [](const TempDir& d) { return d.Write("book/crane.vek", Description(1, "../later/part")); },
     [](const TempDir& d) {
       // The folder alone does not cure the error, so the first step still expects the banner. The
       // watch must nevertheless get from the missing folder to the file later written in it.
       return std::vector<Step>{
           {"its folder made", [&d] { fs::create_directories(d.path() + "/later"); }, 1, true},
           {"the part written",
            [&d] { d.Write("later/part.vek", Part("N 30\nR 0 0 1 1\n")); }, 30},
       };
     },
     true},
};

TEST(FileWatch, ThePreviewFollowsTheFileWhereverItGoes) {
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    TempDir dir;
    const std::string path = test.setUp(dir);
    // The lambda holds `path` by reference, so `path` is declared before the preview and outlives
    // it.
    PagePreview preview([&] { return RenderDocument(path, {}); });
    FileWatch watch;
    ASSERT_TRUE(watch.active());
    preview.Reload();
    WatchConversion(watch, preview, path);
    ASSERT_EQ(preview.bannerErrors().empty(), !test.startsWithError);
    for (const Step& step : test.steps(dir)) {
      SCOPED_TRACE(step.what);
      // Each step gets a new window, while preview and watch live on for the whole case. What they
      // learnt in one step is carried into the next.
      OneStepWindow window(step.act);
      EXPECT_EQ(RunPreview(window, preview, path, watch), PreviewExit::kQuit);
      // For a missing file only the banner is checked; the steps with 0 make no claim about the
      // diagram.
      if (step.diagram == 0) {
        EXPECT_TRUE(SaysMissing(preview)) << "the banner says the file is missing";
        continue;
      }
      EXPECT_EQ(!preview.bannerErrors().empty(), step.error)
          << (preview.bannerErrors().empty() ? "" : preview.bannerErrors().front().text);
      // Separates the two kinds of trouble: a step with `error` set must show a banner, but not
      // one whose first error says "is missing".
      EXPECT_FALSE(SaysMissing(preview));
      EXPECT_TRUE(preview.ShowDiagram(step.diagram)) << "diagram " << step.diagram << " shown";
    }
  }
}

// The name the user gave is watched, whatever the conversion made of it: a
// missing "crane.vek" is no "crane.vek.vek" to the watch or the banner.
TEST(FileWatch, AMissingDescriptionIsNamedAsGiven) {
  TempDir dir;
  const std::string path = dir.path() + "/crane.vek";
  const RenderedDocument missing = RenderDocument(path, {});
  ASSERT_EQ(missing.diagnostics.size(), 1u);
  EXPECT_EQ(missing.diagnostics[0].file, path);
  // rfind with position 0 can match only at the start, so this is a prefix test and any text after
  // "is missing" is left open.
  EXPECT_EQ(missing.diagnostics[0].text.rfind("File " + path + " is missing", 0), 0u);
  // A file that could not be read still counts as an input.
  EXPECT_EQ(missing.inputFiles, std::vector<std::string>{path});
  EXPECT_NE(missing.exitStatus, 0);
  EXPECT_EQ(FilesToWatch(path, {path + ".vek", dir.path() + "/part.vek"}),
            (std::vector<std::string>{path, path + ".vek", dir.path() + "/part.vek"}));
  EXPECT_EQ(FilesToWatch(path, {path}), std::vector<std::string>{path});
  // The given path comes first, then the two lists in order, each name kept at its first place:
  // path, a, path, b, a becomes path, a, b.
  EXPECT_EQ(FilesToWatch(path, {path, "a.vek"}, {path, "b.vek", "a.vek"}),
            (std::vector<std::string>{path, "a.vek", "b.vek"}));
}

}  // namespace
}  // namespace vek
