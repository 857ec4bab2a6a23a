// The language server's side of the page preview: it tells a running
// preview of a description the line the editor's cursor stands on (through
// the preview's line channel, support/preview_channel), so that the page
// follows the editor, and starts a preview on request.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vek::lsp {

class PreviewLink {
 public:
  /// The environment lookup (getenv's contract: null when unset).
  using Environment = std::function<const char*(const char*)>;

  /// Previews are started as `vekdraw` (a path, or a name looked up on
  /// PATH); the channel's folder comes from `environment`'s XDG_RUNTIME_DIR
  /// and TMPDIR.
  explicit PreviewLink(std::string vekdraw = "vekdraw", Environment environment = nullptr);
  ~PreviewLink();
  PreviewLink(PreviewLink&&) = default;
  PreviewLink& operator=(PreviewLink&&) = default;

  /// Tells the preview of `path` (absolute) line `line` (1-based), unless
  /// that was the last line told it. False when no preview listens, which
  /// is no error: there is none running.
  bool TellLine(const std::string& path, long line);

  /// Starts `vekdraw -preview -line=LINE -- PATH` (LINE 0: no -line) with an
  /// argument vector, its standard input and output away from the
  /// protocol's pipes, without waiting for it. False with `reason` set
  /// when it cannot be started.
  bool OpenPreview(const std::string& path, long line, std::string& reason);

  /// The argument vector OpenPreview starts.
  std::vector<std::string> PreviewCommand(const std::string& path, long line) const;

 private:
  /// Collects the previews started before that have ended.
  void ReapEnded();

  std::string vekdraw_;
  Environment environment_;
  std::string lastPath_;
  long lastLine_ = 0;
  std::vector<pid_t> started_;
};

}  // namespace vek::lsp
