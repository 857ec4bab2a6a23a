// libFuzzer target: the converter, whole and in process, on one
// description (the input's bytes) in a private temporary folder.
//   cmake -S . -B build/fuzz -DVEK_FUZZ=ON  (with CC=clang CXX=clang++)
//   build/fuzz/fuzz_vektops -dict=tests/fuzz/vek.dict tests/fuzz/vektops
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "postscript/converter.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vek::fuzz::PrivateFolder folder;
  static std::FILE* const console = std::fopen("/dev/null", "w");
  folder.Clear();
  folder.Write("f.vek", data, size);
  const char* argv[] = {"vektops", "f.vek", nullptr};
  folder.InFolder([&] { return vek::RunVekToPs(2, argv, console, console); });
  return 0;
}
