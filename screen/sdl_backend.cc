// The viewer's window: the raster shown in an SDL2 window scaled to fit,
// keys from the window's keyboard events, the page preview's true-colour
// picture in the same window, and the beep as a short square-wave tone when
// an audio device can be opened. Nothing is opened before it is needed: the
// window at the first showing, audio at the first beep.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "screen/backend.h"
#include "screen/preview_window.h"
#include "screen/raster.h"
#include "screen/wake_sources.h"
#include "screen/window_fit.h"
#include "support/prog_io.h"

namespace vek {

namespace {

constexpr int kSampleRate = 22050;
constexpr int16_t kToneAmplitude = 6000;
/// The audio device stays open this long after a tone has sounded, for the
/// next beep of a quick run of them; then it is closed, and its thread with it.
constexpr int kAudioGraceMilliseconds = 1500;

using Clock = std::chrono::steady_clock;

/// How far (window units, summed) the pointer may move between press and
/// release for a click rather than a pan.
constexpr int kClickSlop = 4;

/// Video drivers that show nothing anybody can see.
bool IsInvisibleDriver(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "evdev") == 0;
}

// ALSA prints its own complaints to stderr (a machine without a sound card
// gets a screenful). Its error handler is process-wide, so setting it in
// the library SDL is about to load silences SDL's use of it too.
extern "C" void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;  // no ALSA: nothing to silence
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set != nullptr) set(&SilentAlsaError);
  // The library stays loaded for SDL, with the handler in it.
}

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0';
}

// Where a Wayland compositor listens: $WAYLAND_DISPLAY (default
// "wayland-0") in $XDG_RUNTIME_DIR, or that name itself when absolute.
std::string WaylandSocket() {
  const std::string name = IsSet("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0";
  if (name.front() == '/') return name;
  return IsSet("XDG_RUNTIME_DIR") ? std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + name : "";
}

// The video drivers of the displays that can be reached. Left to itself SDL
// falls back from an unreachable display to the next driver, whose library
// prints its complaint, and at last to an invisible one; a driver that the
// user chose with SDL_VIDEODRIVER is tried as it is. Empty, with `reason`
// set, when no display is named.
std::string DriversOfNamedDisplays(std::string& reason) {
  if (IsSet("SDL_VIDEODRIVER")) return std::getenv("SDL_VIDEODRIVER");
  std::string drivers;
  if (IsSet("DISPLAY")) drivers = "x11";
  const std::string socket = WaylandSocket();
  if (!socket.empty() && access(socket.c_str(), F_OK) == 0) {
    drivers += drivers.empty() ? "wayland" : ",wayland";
  } else if (drivers.empty() && IsSet("WAYLAND_DISPLAY")) {
    reason = "no display (DISPLAY is not set, no Wayland socket " +
             (socket.empty() ? std::string("without XDG_RUNTIME_DIR") : socket) + ")";
  }
  if (drivers.empty() && reason.empty()) {
    reason = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  }
  return drivers;
}

// "DISPLAY=:1": which display could not be reached.
std::string NamedDisplays() {
  std::string names;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (!IsSet(variable)) continue;
    if (!names.empty()) names += ", ";
    names += std::string(variable) + "=" + std::getenv(variable);
  }
  return names;
}

// SDL's X11 driver converts a new title through the C library's character
// type first and drops a title that the locale cannot hold; the program
// runs in the "C" locale, which holds no dash. For the call the titles are
// taken as what they are, UTF-8.
void SetWindowTitleInUtf8(SDL_Window* window, const std::string& title) {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  const bool switched = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  SDL_SetWindowTitle(window, title.c_str());
  if (switched) std::setlocale(LC_CTYPE, saved.c_str());
}

WindowArea UsableArea() {
  SDL_Rect usable{0, 0, Raster::kWidth, Raster::kHeight + kWindowFrameAllowance};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_GetDisplayBounds(0, &usable);
  }
  return {usable.x, usable.y, usable.w, usable.h};
}

// A thread that waits on descriptors while the window's loop waits on its
// events, and wakes that wait with an event of `type` as soon as one is
// readable. It ends when the object does.
class DescriptorWaker {
 public:
  DescriptorWaker(const std::vector<int>& descriptors, Uint32 type) {
    if (descriptors.empty() || type == static_cast<Uint32>(-1)) return;
    if (pipe2(stop_, O_CLOEXEC) != 0) return;
    std::vector<pollfd> set{{stop_[0], POLLIN, 0}};
    for (int fd : descriptors) set.push_back({fd, POLLIN, 0});
    thread_ = std::thread([set, type]() mutable {
      while (poll(set.data(), set.size(), -1) < 0) {
      }
      if (set[0].revents != 0) return;
      SDL_Event wake{};
      wake.type = type;
      SDL_PushEvent(&wake);
    });
  }
  ~DescriptorWaker() {
    if (thread_.joinable()) {
      const char stop = 1;
      while (write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
      }
      thread_.join();
    }
    for (int fd : stop_) {
      if (fd >= 0) close(fd);
    }
  }
  DescriptorWaker(const DescriptorWaker&) = delete;
  DescriptorWaker& operator=(const DescriptorWaker&) = delete;

 private:
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

int PreviewKeyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_HOME:
      return preview_key::kHome;
    case SDLK_END:
      return preview_key::kEnd;
    case SDLK_PAGEUP:
      return preview_key::kPageUp;
    case SDLK_PAGEDOWN:
      return preview_key::kPageDown;
    case SDLK_LEFT:
      return preview_key::kLeft;
    case SDLK_RIGHT:
      return preview_key::kRight;
    case SDLK_F1:
      return preview_key::kF1;
    case SDLK_ESCAPE:
      return key::kEscape;
    case SDLK_BACKSPACE:
      return key::kBackspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return key::kEnter;
    default:
      return 0;
  }
}

class SdlBackend : public ScreenBackend, public PreviewWindow {
 public:
  SdlBackend(int scale, std::string title) : scale_(scale), title_(std::move(title)) {}

  ~SdlBackend() override {
    CloseAudio();
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoStarted_ || audioUsed_) SDL_Quit();
  }

  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  void Present(const Raster& raster) override {
    Open();
    ShowAgain();
    if (pictureMode_) {
      SDL_RenderSetLogicalSize(renderer_, Raster::kWidth, Raster::kHeight);
      pictureMode_ = false;
    }
    const std::vector<uint8_t> rgb = raster.ToRgb();
    SDL_UpdateTexture(texture_, nullptr, rgb.data(), Raster::kWidth * 3);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  bool KeyPressed() override {
    if (window_ == nullptr) return false;  // nobody could have typed yet
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Handle(event);
    return !keys_.empty() || closed_;
  }

  int WaitKey(const Raster& raster) override {
    Present(raster);
    SDL_Event event;
    while (keys_.empty() && !closed_) {
      if (!WaitEvent(event, -1)) {
        closed_ = true;
        break;
      }
      Handle(event);
      // The window lost its picture (uncovered, resized): draw it again.
      if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        Present(raster);
      }
    }
    if (keys_.empty()) return key::kEnd;
    const int next = keys_.front();
    keys_.pop_front();
    return next;
  }

  void Beep(int frequency, int milliseconds) override {
    if (frequency <= 0 || milliseconds <= 0) return;
    OpenAudio();
    if (audio_ == 0) return;
    const int samples = kSampleRate * milliseconds / 1000;
    const int halfPeriod = std::max(1, kSampleRate / (2 * frequency));
    std::vector<int16_t> tone(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
      tone[i] = (i / halfPeriod) % 2 == 0 ? kToneAmplitude : static_cast<int16_t>(-kToneAmplitude);
    }
    // A new beep replaces one still sounding instead of queueing behind it.
    SDL_ClearQueuedAudio(audio_);
    SDL_QueueAudio(audio_, tone.data(), static_cast<Uint32>(tone.size() * sizeof(int16_t)));
    audioIdleAt_ =
        Clock::now() + std::chrono::milliseconds(milliseconds + kAudioGraceMilliseconds);
  }

  void Leave() override {
    if (window_ == nullptr) return;
    SDL_HideWindow(window_);
    hidden_ = true;
  }

  void SetTitle(const std::string& title) override {
    if (title == title_) return;
    title_ = title;
    if (window_ != nullptr) SetWindowTitleInUtf8(window_, title_);
  }

  PreviewWindow* previewWindow() override { return this; }

  int PictureWidth() override { return OutputSize().w; }
  int PictureHeight() override { return OutputSize().h; }

  void ShowPicture(cairo_surface_t* picture, const std::string& title) override {
    Open();
    ShowAgain();
    SetTitle(title);
    if (!pictureMode_) {
      SDL_RenderSetLogicalSize(renderer_, 0, 0);
      pictureMode_ = true;
    }
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    if (picture_ == nullptr || width != pictureWidth_ || height != pictureHeight_) {
      if (picture_ != nullptr) SDL_DestroyTexture(picture_);
      // Cairo's ARGB32 is a native 32-bit word, as SDL's ARGB8888 is.
      picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, width, height);
      pictureWidth_ = width;
      pictureHeight_ = height;
    }
    if (picture_ == nullptr) return;
    cairo_surface_flush(picture);
    SDL_UpdateTexture(picture_, nullptr, cairo_image_surface_get_data(picture),
                      cairo_image_surface_get_stride(picture));
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  PreviewInput WaitInput(int milliseconds) override {
    Open();
    SDL_Event event;
    if (inputs_.empty() && !closed_ && WaitEvent(event, milliseconds)) {
      Handle(event);
      while (SDL_PollEvent(&event) != 0) Handle(event);
    }
    return NextInput();
  }

  // The wait ends at input, at a wake event of the descriptors' thread, or
  // when the time is up; with no time it blocks until then, never waking
  // by itself.
  PreviewInput WaitInputOrWake(int milliseconds, const WakeSources& wake) override {
    Open();
    if (inputs_.empty() && !closed_) {
      SDL_Event event;
      if (wake.Wait(0)) return NextInput();
      if (milliseconds == 0) {
        // A look without a wait: no helper thread for the descriptors.
        while (SDL_PollEvent(&event) != 0) Handle(event);
        return NextInput();
      }
      const DescriptorWaker waker(wake.descriptors(), wakeEvent_);
      if (WaitEvent(event, milliseconds)) {
        Handle(event);
        while (SDL_PollEvent(&event) != 0) Handle(event);
      }
    }
    return NextInput();
  }

 private:
  PreviewInput NextInput() {
    PreviewInput input;
    if (!inputs_.empty()) {
      input = inputs_.front();
      inputs_.pop_front();
    } else if (closed_) {
      input.kind = PreviewInput::Kind::kClosed;
    }
    return input;
  }

  // Waits for an event up to `milliseconds` (-1: without end); false when
  // none came (or SDL failed). While the audio device is open the wait
  // stops when its last tone has sounded, to close it.
  bool WaitEvent(SDL_Event& event, int milliseconds) {
    const Clock::time_point start = Clock::now();
    for (;;) {
      int timeout = milliseconds;
      if (milliseconds >= 0) {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        timeout = static_cast<int>(std::max<long long>(0, milliseconds - spent));
      }
      bool forAudio = false;
      if (audio_ != 0) {
        const auto left = std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(audioIdleAt_ - Clock::now())
                   .count());
        if (timeout < 0 || left < timeout) {
          timeout = static_cast<int>(left);
          forAudio = true;
        }
      }
      const int got = timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout);
      if (got != 0) return true;
      if (!forAudio) return false;
      if (Clock::now() >= audioIdleAt_) CloseAudio();
    }
  }

  // The device and its subsystem (whose threads watch for new devices);
  // the next beep opens them again.
  void CloseAudio() {
    if (audio_ == 0) return;
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioTried_ = false;
  }

  // The window, or the driver line and status 1 when there can be none.
  void Open() {
    if (window_ != nullptr) return;
    std::string reason;
    if (!TryOpen(reason)) {
      std::printf("Driver=%d   Mode=%d      %s\n", 0, 0, reason.c_str());
      std::fflush(stdout);
      throw ProgramExit{1};
    }
  }

  bool TryOpen(std::string& reason) {
    const std::string drivers = DriversOfNamedDisplays(reason);
    if (drivers.empty()) return false;
    // Over an SDL_VIDEODRIVER that is set but empty, too.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      reason = "no display reachable (" + NamedDisplays() + "): " + SDL_GetError();
      return false;
    }
    videoStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsInvisibleDriver(driver)) {
      reason = std::string("no display (SDL video driver ") + (driver ? driver : "none") + ")";
      return false;
    }
    std::string refusal;
    const std::optional<WindowArea> area = WindowAreaFor(UsableArea(), scale_, refusal);
    if (!area) {
      std::fprintf(stderr, "vekdraw: %s\n", refusal.c_str());
      throw ProgramExit{1};
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // sharp pixels
    // Hidden until it is titled, so that its first frame is named right.
    window_ = SDL_CreateWindow("", area->x, area->y, area->width, area->height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
      reason = SDL_GetError();
      return false;
    }
    wakeEvent_ = SDL_RegisterEvents(1);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ != nullptr) {
      // A resized window shows the whole screen scaled, with bars at the sides.
      SDL_RenderSetLogicalSize(renderer_, Raster::kWidth, Raster::kHeight);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                   Raster::kWidth, Raster::kHeight);
    }
    if (texture_ == nullptr) {
      reason = SDL_GetError();
      return false;
    }
    SDL_StartTextInput();
    // Only now does a title reach the window in UTF-8 (_NET_WM_NAME): the
    // input method that text input opens sets up the locale's text
    // conversion. The window shows itself titled so.
    SetWindowTitleInUtf8(window_, title_);
    SDL_ShowWindow(window_);
    return true;
  }

  void ShowAgain() {
    if (!hidden_) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    hidden_ = false;
  }

  SDL_Rect OutputSize() {
    Open();
    SDL_Rect size{0, 0, Raster::kWidth, Raster::kHeight};
    SDL_GetRendererOutputSize(renderer_, &size.w, &size.h);
    return size;
  }

  void OpenAudio() {
    if (audioTried_) return;
    audioTried_ = true;
    audioUsed_ = true;
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    SDL_AudioSpec obtained{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (audio_ != 0) {
      SDL_PauseAudioDevice(audio_, 0);
    } else {
      // No device: no beeps in this run, and no subsystem left running.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (pictureMode_ && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                             event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
          AddInput({PreviewInput::Kind::kResized});
        }
        break;
      case SDL_TEXTINPUT:
        if (pictureMode_) {
          AddPreviewText(event.text.text);
        } else {
          AddText(event.text.text);
        }
        break;
      case SDL_KEYDOWN:
        if (pictureMode_) {
          if (const int code = PreviewKeyOf(event.key.keysym.sym); code != 0) {
            AddInput({PreviewInput::Kind::kKey, code});
          }
        } else {
          AddKeyDown(event.key.keysym);
        }
        break;
      case SDL_MOUSEWHEEL:
        if (pictureMode_) AddWheel(event.wheel);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) dragged_ = 0;
        break;
      case SDL_MOUSEBUTTONUP:
        // A press and release that hardly moved is a click, not a pan.
        if (pictureMode_ && event.button.button == SDL_BUTTON_LEFT && dragged_ <= kClickSlop) {
          const double ratio = PixelsPerWindowUnit();
          PreviewInput click{PreviewInput::Kind::kClick};
          click.x = event.button.x * ratio;
          click.y = event.button.y * ratio;
          AddInput(click);
        }
        break;
      case SDL_MOUSEMOTION:
        if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
          dragged_ += std::abs(event.motion.xrel) + std::abs(event.motion.yrel);
        }
        if (pictureMode_ && (event.motion.state & SDL_BUTTON_LMASK) != 0) {
          const double ratio = PixelsPerWindowUnit();
          PreviewInput drag{PreviewInput::Kind::kDrag};
          drag.dx = event.motion.xrel * ratio;
          drag.dy = event.motion.yrel * ratio;
          AddInput(drag);
        }
        break;
      default:
        break;
    }
  }

  void AddInput(const PreviewInput& input) { inputs_.push_back(input); }

  // Picture pixels per window coordinate (more than 1 on a high-density screen).
  double PixelsPerWindowUnit() {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    return windowWidth > 0 ? static_cast<double>(PictureWidth()) / windowWidth : 1.0;
  }

  void AddWheel(const SDL_MouseWheelEvent& wheel) {
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    const double ratio = PixelsPerWindowUnit();
    PreviewInput input{PreviewInput::Kind::kWheel};
    input.x = x * ratio;
    input.y = y * ratio;
    input.dy = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    AddInput(input);
  }

  void AddPreviewText(const char* text) {
    for (const char* p = text; *p != 0; ++p) {
      if (static_cast<unsigned char>(*p) < 0x80) AddInput({PreviewInput::Kind::kKey, *p});
    }
  }

  // Characters arrive as UTF-8; the viewer knows Latin-1 at most.
  void AddText(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
      if (*p < 0x80) {
        keys_.push_back(*p);
      } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
        const int code = ((*p & 0x1F) << 6) | (p[1] & 0x3F);
        if (code < 0x100) keys_.push_back(code);
        ++p;
      }
    }
  }

  // Keys that give no text: Enter, Esc, Backspace, control letters and the
  // function and cursor keys.
  void AddKeyDown(const SDL_Keysym& keysym) {
    const SDL_Keycode code = keysym.sym;
    if (code == SDLK_RETURN || code == SDLK_KP_ENTER) {
      keys_.push_back(key::kEnter);
    } else if (code == SDLK_ESCAPE) {
      keys_.push_back(key::kEscape);
    } else if (code == SDLK_BACKSPACE) {
      keys_.push_back(key::kBackspace);
    } else if ((keysym.mod & KMOD_CTRL) != 0 && code >= SDLK_a && code <= SDLK_z) {
      keys_.push_back(code - SDLK_a + 1);
    } else if ((code >= SDLK_F1 && code <= SDLK_F12) || code == SDLK_UP || code == SDLK_DOWN ||
               code == SDLK_LEFT || code == SDLK_RIGHT || code == SDLK_HOME || code == SDLK_END ||
               code == SDLK_PAGEUP || code == SDLK_PAGEDOWN || code == SDLK_INSERT ||
               code == SDLK_DELETE) {
      keys_.push_back(key::kExtended);
    }
  }

  int scale_;
  std::string title_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  SDL_AudioDeviceID audio_ = 0;
  Clock::time_point audioIdleAt_;
  Uint32 wakeEvent_ = static_cast<Uint32>(-1);
  std::deque<int> keys_;
  std::deque<PreviewInput> inputs_;
  bool videoStarted_ = false;
  bool audioTried_ = false;
  bool audioUsed_ = false;
  bool closed_ = false;
  int dragged_ = 0;  // pointer movement since the left button went down
  bool hidden_ = false;
  bool pictureMode_ = false;
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeWindowBackend(int scale, const std::string& title,
                                                 std::string& /*reason*/) {
  return std::make_unique<SdlBackend>(scale, title);
}

}  // namespace vek
