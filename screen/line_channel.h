// The listening end of the preview's line channel (support/preview_channel
// has its path rule and message): a Unix domain socket private to the user
// through which an editor's plugin tells the preview a line of the
// description. It never blocks: the preview's loop waits on Fds() with its
// other inputs and calls Poll() when one is readable.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/preview_channel.h"
#include "support/temporary_paths.h"

namespace vek {

class LineChannel {
 public:
  LineChannel() = default;
  ~LineChannel();
  LineChannel(const LineChannel&) = delete;
  LineChannel& operator=(const LineChannel&) = delete;

  /// Listens at `socketPath` (mode 0600; a socket left there by an earlier
  /// run is replaced, anything else refused). False with `reason` set when
  /// it cannot.
  bool Listen(const std::string& socketPath, std::string& reason);
  bool listening() const { return listener_ >= 0; }
  const std::string& socketPath() const { return path_; }

  /// The descriptors to wait on for reading: the listening socket and every
  /// connection still open. Changes after each Poll().
  std::vector<int> Fds() const;

  /// Takes the connections and messages waiting, without blocking, and
  /// returns the lines read whole, in order. A connection that sends
  /// anything but messages, or more than one message's size without a
  /// newline, or comes from another user, is closed and counted refused.
  std::vector<ChannelLine> Poll();
  /// How many connections were refused so far.
  int refused() const { return refused_; }

 private:
  struct Client {
    int fd = -1;
    std::string pending;  ///< the part of a message read so far
  };
  /// Reads what `client` sent; false when it is to be closed.
  bool ReadClient(Client& client, std::vector<ChannelLine>& lines);
  void Accept();
  void Close();

  int listener_ = -1;
  std::string path_;
  dev_t device_ = 0;  ///< the socket file, removed at the end only when still ours
  ino_t inode_ = 0;
  RegisteredPath removedOnSignal_;
  std::vector<Client> clients_;
  int refused_ = 0;
};

}  // namespace vek
