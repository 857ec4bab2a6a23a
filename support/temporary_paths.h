// Temporary files and folders that an interrupted run must not leave
// behind. Their names are stored before they are needed, in a fixed store
// that a signal handler can read without allocating or locking; on SIGINT,
// SIGTERM and SIGHUP the handler removes them and ends the program with the
// signal's own status. This store is the one process-wide state of the
// library: a signal handler can reach nothing else.
#pragma once

#include <signal.h>

namespace vek {

/// Removes the registered paths on SIGINT, SIGTERM and SIGHUP, then lets the
/// signal end the program as it would have. A signal that was ignored when
/// the program started (nohup) stays ignored. For programs, not libraries.
void CleanUpTemporaryPathsOnSignals();

/// One registered path for as long as it lives; moving hands it over.
class RegisteredPath {
 public:
  RegisteredPath() = default;
  ~RegisteredPath() { Unregister(); }
  RegisteredPath(RegisteredPath&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  RegisteredPath& operator=(RegisteredPath&& other) noexcept;
  RegisteredPath(const RegisteredPath&) = delete;
  RegisteredPath& operator=(const RegisteredPath&) = delete;

  /// A file the handler unlinks. False when the name is too long or the
  /// store is full: the run goes on, only the clean-up on a signal is lost.
  bool RegisterFile(const char* path);
  /// A folder the handler removes after the files; first it unlinks the
  /// members named by `memberPattern` with its one '?' replaced by every
  /// byte but NUL and '/' ("" for none).
  bool RegisterFolder(const char* path, const char* memberPattern = "");
  /// A folder whose members are named 1, 2, ... up to the number given by
  /// SetNumberedMembers (0 at first): the handler unlinks those, then the
  /// folder. For any number of files in one slot.
  bool RegisterNumberedFolder(const char* path);
  void SetNumberedMembers(int count);
  void Unregister();
  /// Removes the path now, as the signal handler would, and unregisters
  /// it; needs no memory, for a clean-up that ran out of it.
  void RemoveNow();
  bool registered() const { return slot_ >= 0; }

 private:
  bool Register(int kind, const char* path, const char* memberPattern);
  int slot_ = -1;
};

/// Holds SIGINT, SIGTERM and SIGHUP back while it lives, so that a signal
/// cannot fall between making a temporary path and registering it: one
/// that comes meanwhile is delivered, and cleans up, when it goes.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
  bool held_ = false;
};

/// Removes what is registered now, as the signal handler does (for tests).
void RemoveRegisteredPaths();

}  // namespace vek
