// libFuzzer target: the headless viewer, in process, on a key script and a
// description in a private temporary folder. The input is the key script,
// a NUL byte, then the description; an input without a NUL is all
// description, run with the key F (fast, to the end). The environment the
// viewer sees is empty but for $TMPDIR, and the folder holds no editor, so
// no editor is ever started.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/backend.h"
#include "screen/screen_device.h"
#include "screen/viewer.h"
#include "state/state.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vek::fuzz::PrivateFolder folder;
  static std::FILE* const console = std::fopen("/dev/null", "w");
  static std::FILE* const keyboard = std::fopen("/dev/null", "r");
  folder.Clear();
  const auto* text = reinterpret_cast<const char*>(data);
  const auto* split = static_cast<const char*>(std::memchr(text, '\0', size));
  const std::string keys = split != nullptr ? std::string(text, split) : std::string("F");
  const char* description = split != nullptr ? split + 1 : text;
  folder.Write("f.vek", description, size - static_cast<size_t>(description - text));

  vek::Context c;
  c.io.out = console;
  c.io.err = console;
  c.io.in = keyboard;
  c.io.getenv = [](const char* name) -> const char* {
    return std::strcmp(name, "TMPDIR") == 0 ? folder.path().c_str() : nullptr;
  };
  vek::ScreenDevice screen(c, vek::MakeHeadlessBackend(keys, folder.path() + "/snap-"));
  const char* argv[] = {"vekdraw", "f.vek", nullptr};
  folder.InFolder([&] { return vek::RunVekDrawToTheEnd(c, screen, 2, argv); });
  return 0;
}
