// libFuzzer target: the language server's input. The bytes are read as the
// protocol's stream (frames with their headers) and every message goes to
// one server, whose analyses run after each; what it answers is dropped.
// The seeds start a session with initialize and open a description, so that
// the mutations reach the requests and the analyses.
//   build/fuzz/fuzz_vek_lsp -dict=tests/fuzz/vek_lsp.dict tests/fuzz/vek_lsp
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lsp/json_rpc.h"
#include "lsp/language_server.h"
#include "lsp/preview_link.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vek::fuzz::PrivateFolder folder;
  if (size == 0) return 0;
  folder.Clear();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* in = fmemopen(bytes.data(), bytes.size(), "r");
  if (in == nullptr) return 0;
  size_t answered = 0;
  folder.InFolder([&] {
    vek::lsp::LanguageServer server([&](const std::string& body) { answered += body.size(); },
                                    std::chrono::milliseconds(0));
    // The preview link stays in the fuzzer's folder: cursor lines go to a
    // channel folder of its own, where nobody listens, and the preview it
    // would start is a program that does not exist.
    const std::string channels = folder.path();
    server.SetPreviewLink(vek::lsp::PreviewLink(
        folder.path() + "/no-such-vekdraw", [channels](const char* name) {
          return std::string(name) == "XDG_RUNTIME_DIR" ? channels.c_str() : nullptr;
        }));
    std::string body;
    std::string problem;
    for (int messages = 0; messages < 64 && !server.Exited(); ++messages) {
      const vek::lsp::FrameResult result = vek::lsp::ReadFrame(in, body, problem);
      if (result == vek::lsp::FrameResult::kEnd) break;
      if (result == vek::lsp::FrameResult::kBadFrame) {
        server.BadFrame(problem);
      } else {
        server.Receive(body);
      }
      server.RunDue(vek::lsp::LanguageServer::Clock::now());
    }
    return 0;
  });
  std::fclose(in);
  return 0;
}
