// The descriptors the page preview's loop waits on besides the window's
// own events: the file watch, and whatever else may wake it (a channel, a
// child's pipe). With them the loop blocks without a timeout while nothing
// happens, and wakes as soon as one has something to read.
#pragma once

#include <functional>
#include <vector>

namespace vek {

class WakeSources {
 public:
  /// What to do when a descriptor is readable; true when the view changed
  /// and must be drawn again.
  using Handler = std::function<bool()>;

  /// Waits on `fd` from now on (a negative one is left out); `handler`
  /// may be empty when the loop looks at the source itself.
  void Add(int fd, Handler handler = {});
  /// Stops waiting on `fd`.
  void Remove(int fd);
  /// The descriptors, in the order they were added.
  std::vector<int> descriptors() const;
  bool empty() const { return sources_.empty(); }

  /// Waits up to `milliseconds` (-1: without end) until one descriptor is
  /// readable; true when one is. Interrupted by a signal, false.
  bool Wait(int milliseconds) const;
  /// Runs the handlers of the descriptors readable now, without waiting;
  /// true when one of them changed the view.
  bool Dispatch() const;

 private:
  struct Source {
    int fd;
    Handler handler;
  };
  std::vector<Source> sources_;
};

}  // namespace vek
