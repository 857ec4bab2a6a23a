// The base protocol of the language server: messages framed by a
// Content-Length header, as LSP 3.17 has them on standard input and
// output. Only the framing lives here; the bodies are JSON for the server.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vek::lsp {

/// The largest body the server reads; a longer one is skipped and answered
/// with an error, so that a huge message cannot exhaust memory.
constexpr size_t kMaxMessageBytes = size_t{256} << 20;

enum class FrameResult {
  kMessage,   ///< `body` holds one message
  kBadFrame,  ///< a header without a usable Content-Length, or a body too large; `problem` says
  kEnd,       ///< the input ended (or broke off within a message)
};

/// Reads the next framed message from `in`. A bad frame is consumed up to
/// its blank line (and its body, when its length was readable), so that the
/// next call starts at the following message.
FrameResult ReadFrame(std::FILE* in, std::string& body, std::string& problem);

/// Writes `body` with its header to `out` and flushes it; false when the
/// stream failed.
bool WriteFrame(std::FILE* out, const std::string& body);

}  // namespace vek::lsp
