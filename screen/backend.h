// Where the viewer's screen is shown and its keys come from. Two back ends
// exist: a window (SDL2) and a headless one that takes its keys from a
// script and writes the screen to PNG files on request, for tests.
#pragma once

#include <memory>
#include <string>

namespace vek {

class Raster;
class PreviewWindow;

/// Key codes that are not characters.
namespace key {
constexpr int kExtended = 0x100;  // function and cursor keys
constexpr int kEnd = -1;          // the window was closed or the script ran out
constexpr int kEnter = '\r';
constexpr int kEscape = 27;
constexpr int kBackspace = 8;
}  // namespace key

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
  /// Shows the raster as it is now (a window redraws; headless does nothing).
  virtual void Present(const Raster& raster) = 0;
  /// True when a key is waiting, without taking it.
  virtual bool KeyPressed() = 0;
  /// Waits for one key: its character, key::kExtended or key::kEnd.
  /// `raster` is the screen at the moment of the wait (headless back ends
  /// write it out when the script asks for a snapshot).
  virtual int WaitKey(const Raster& raster) = 0;
  /// A short tone where audio is available, otherwise nothing.
  virtual void Beep(int frequency, int milliseconds) = 0;
  /// Leaves the graphics screen (the window is hidden); Present shows it again.
  virtual void Leave() = 0;
  /// Names what the screen shows (a window's title); headless ignores it.
  virtual void SetTitle(const std::string& /*title*/) {}
  /// The page preview's side of the same screen; null where there is none.
  virtual PreviewWindow* previewWindow() { return nullptr; }
};

/// Headless back end. The script is a text of keys: every character is one
/// key, except the escapes \n (Enter), \e (Esc), \b (Backspace), \x (an
/// extended key), \\ (a backslash), \p, which writes the screen as
/// `<snapshotPrefix><n>.png` (n counting from 1) and is not a key, \w,
/// which in the page preview waits up to five seconds for the file watch
/// (or another wake source of the preview) and is no key either, and
/// \cX,Y; a click of the page preview at picture pixel (X, Y), which the
/// step view passes over. When the
/// script runs out, every further wait returns key::kEnd. The page preview
/// draws a picture of pictureWidth x pictureHeight pixels; in it \p writes
/// that picture.
std::unique_ptr<ScreenBackend> MakeHeadlessBackend(const std::string& script,
                                                   const std::string& snapshotPrefix,
                                                   int pictureWidth = 1280,
                                                   int pictureHeight = 960);

/// Window back end. The window opens when the screen is first shown or a
/// key is first awaited, never before: its size is the 640 x 480 screen
/// scaled by `scale`, or with `scale` 0 by the largest whole factor that
/// fits the usable area of the display; it can be resized. When no window
/// can be opened then (no display, or only SDL's dummy or offscreen video)
/// the driver line with the reason goes to standard output and the program
/// ends with status 1 (ProgramExit). Audio is opened at the first beep.
/// Null with `reason` set when SDL2 support was not built. `title` names
/// the window until SetTitle.
std::unique_ptr<ScreenBackend> MakeWindowBackend(int scale, const std::string& title,
                                                 std::string& reason);

}  // namespace vek
