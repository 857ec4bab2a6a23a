// The page preview's line channel, as both of its ends see it: where the
// socket of a description's preview lives, the one message it takes, and
// the sending end for an editor's plugin (the language server). The
// preview listens (screen/line_channel); anyone of the same user may tell
// it a line of its description, and it shows the page holding that line.
//
// The socket is a Unix domain stream socket in a folder only its user can
// enter: "$XDG_RUNTIME_DIR/vek/" when XDG_RUNTIME_DIR names an absolute
// folder, else "$TMPDIR/vek-UID/" (TMPDIR absolute, else /tmp), the folder
// made with mode 0700 and refused when it is a link, another user's or
// open to others. Its name is "preview-" and sixteen hexadecimal digits of
// the FNV-1a 64-bit hash of the description's absolute path with symbolic
// links resolved, then ".sock": both ends derive it from the path alone.
//
// The message is one line of ASCII framing: "line PATH N\n", PATH the same
// absolute path (no control characters), N a line number from 1 to
// 999999999 without sign or leading zeros, at most kMaxChannelMessage bytes
// in all. A connection may carry several; anything else ends it.
#pragma once

#include <sys/un.h>

#include <cstddef>
#include <optional>
#include <string>

namespace vek {

/// The longest message the channel takes, newline included.
constexpr size_t kMaxChannelMessage = 4200;
/// The longest path a message may name.
constexpr size_t kMaxChannelPath = 4096;

/// One message: a line of a description.
struct ChannelLine {
  std::string path;  ///< absolute
  long line = 0;     ///< 1-based
};

/// `path` absolute (against the working folder) with symbolic links
/// resolved as far as it exists, for naming the channel.
std::string ChannelDescriptionPath(const std::string& path);

/// The private folder of the channels, given the values of XDG_RUNTIME_DIR
/// and TMPDIR (null when unset), made when `create` and missing. Empty with
/// `reason` set when it cannot be made or is not private.
std::string ChannelFolder(const char* runtimeDir, const char* tmpDir, bool create,
                          std::string& reason);

/// The socket's name in `folder` for the description at `absolutePath`.
std::string ChannelSocketPath(const std::string& folder, const std::string& absolutePath);

/// The message telling line `line` of `absolutePath`.
std::string FormatChannelLine(const std::string& absolutePath, long line);

/// Reads one message without its newline; nothing when it is not exactly
/// of the form above.
std::optional<ChannelLine> ParseChannelLine(const std::string& message);

/// The socket address of `socketPath`; false, with `reason`, when the name
/// is too long for one.
bool ChannelSocketAddress(const std::string& socketPath, sockaddr_un& address,
                          std::string& reason);

/// Sends one message to the preview listening at `socketPath`, without
/// waiting for it. False with `reason` set when none listens there or the
/// message cannot be sent whole.
bool SendChannelLine(const std::string& socketPath, const ChannelLine& message,
                     std::string& reason);

}  // namespace vek
