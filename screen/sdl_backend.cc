// The viewer's window: the raster shown in an SDL2 window scaled by a whole
// factor, keys from the window's keyboard events, and the beep as a short
// square-wave tone when an audio device can be opened.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "screen/backend.h"
#include "screen/raster.h"

namespace vek {

namespace {

constexpr int kSampleRate = 22050;
constexpr int16_t kToneAmplitude = 6000;

class SdlBackend : public ScreenBackend {
 public:
  SdlBackend(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture)
      : window_(window), renderer_(renderer), texture_(texture) {
    SDL_StartTextInput();
    OpenAudio();
  }

  ~SdlBackend() override {
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  void Present(const Raster& raster) override {
    if (hidden_) {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
      hidden_ = false;
    }
    const std::vector<uint8_t> rgb = raster.ToRgb();
    SDL_UpdateTexture(texture_, nullptr, rgb.data(), Raster::kWidth * 3);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  bool KeyPressed() override {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Handle(event);
    return !keys_.empty() || closed_;
  }

  int WaitKey(const Raster& raster) override {
    Present(raster);
    SDL_Event event;
    while (keys_.empty() && !closed_) {
      if (SDL_WaitEvent(&event) == 0) {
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
    if (audio_ == 0 || frequency <= 0 || milliseconds <= 0) return;
    const int samples = kSampleRate * milliseconds / 1000;
    const int halfPeriod = std::max(1, kSampleRate / (2 * frequency));
    std::vector<int16_t> tone(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
      tone[i] = (i / halfPeriod) % 2 == 0 ? kToneAmplitude : static_cast<int16_t>(-kToneAmplitude);
    }
    // A new beep replaces one still sounding instead of queueing behind it.
    SDL_ClearQueuedAudio(audio_);
    SDL_QueueAudio(audio_, tone.data(), static_cast<Uint32>(tone.size() * sizeof(int16_t)));
  }

  void Leave() override {
    SDL_HideWindow(window_);
    hidden_ = true;
  }

 private:
  void OpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    SDL_AudioSpec obtained{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (audio_ != 0) SDL_PauseAudioDevice(audio_, 0);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        break;
      case SDL_TEXTINPUT:
        AddText(event.text.text);
        break;
      case SDL_KEYDOWN:
        AddKeyDown(event.key.keysym);
        break;
      default:
        break;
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

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  SDL_AudioDeviceID audio_ = 0;
  std::deque<int> keys_;
  bool closed_ = false;
  bool hidden_ = false;
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeWindowBackend(int scale, std::string& reason) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    reason = SDL_GetError();
    return nullptr;
  }
  scale = std::clamp(scale, 1, 8);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // sharp pixels
  SDL_Window* window =
      SDL_CreateWindow("VekDraw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       Raster::kWidth * scale, Raster::kHeight * scale, SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    reason = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    reason = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  SDL_RenderSetLogicalSize(renderer, Raster::kWidth, Raster::kHeight);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                        Raster::kWidth, Raster::kHeight);
  if (texture == nullptr) {
    reason = SDL_GetError();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<SdlBackend>(window, renderer, texture);
}

}  // namespace vek
