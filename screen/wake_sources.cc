/*
 * Keeps a list of descriptors with optional handlers and polls them for input. Wait blocks until
 * one has something and runs no handler; Dispatch polls again without waiting and runs the
 * handlers. Both build their poll set afresh from the list, so a source added or removed by a
 * handler counts from the next call.
 */
#include "screen/wake_sources.h"

#include <poll.h>

#include <algorithm>
#include <utility>

namespace vek {

namespace {

std::vector<pollfd> PollSet(const std::vector<int>& descriptors) {
  std::vector<pollfd> set;
  for (int fd : descriptors) set.push_back(pollfd{fd, POLLIN, 0});
  return set;
}

}  // namespace

void WakeSources::Add(int fd, Handler handler) {
  if (fd < 0) return;
  // An earlier entry goes first, so a descriptor is listed once, with its latest handler.
  Remove(fd);
  sources_.push_back({fd, std::move(handler)});
}

void WakeSources::Remove(int fd) {
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                [fd](const Source& source) { return source.fd == fd; }),
                 sources_.end());
}

std::vector<int> WakeSources::descriptors() const {
  std::vector<int> fds;
  for (const Source& source : sources_) fds.push_back(source.fd);
  return fds;
}

bool WakeSources::Wait(int milliseconds) const {
  std::vector<pollfd> set = PollSet(descriptors());
  return poll(set.data(), set.size(), milliseconds) > 0;
}

bool WakeSources::Dispatch() const {
  // A handler may add or remove sources: it runs over a copy.
  const std::vector<Source> sources = sources_;
  // Built in the same order as the copy, so set[i] and sources[i] belong together.
  std::vector<pollfd> set = PollSet(descriptors());
  if (set.empty() || poll(set.data(), set.size(), 0) <= 0) return false;
  bool changed = false;
  for (size_t i = 0; i < set.size(); ++i) {
    // A descriptor that hung up is read too: its handler sees the end.
    if ((set[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    if (sources[i].handler && sources[i].handler()) changed = true;
  }
  return changed;
}

}  // namespace vek
