/*
 * Keeps a fixed table of slots naming temporary files and folders, and deletes what they name on a
 * signal or on request. A RegisteredPath claims a free slot, fills in the names and publishes the
 * slot's kind; the signal handler walks the same table, then raises its signal again under the
 * default action. The atomic kind is the hand-over between the two sides, so no lock is needed.
 * Unregistering frees a slot without touching the path. Until CleanUpTemporaryPathsOnSignals has
 * run, no handler is installed here and a signal leaves the paths behind.
 */
#include "support/temporary_paths.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace vek {
namespace {

constexpr int kSlotCount = 16;
constexpr size_t kPathCapacity = 4096;
constexpr size_t kPatternCapacity = 64;

// kClaimed: being written; the handler passes over it.
enum Kind : int { kClaimed = -1, kFree = 0, kFile = 1, kFolder = 2, kNumberedFolder = 3 };

// A slot is written only while it is free and published by storing its
// kind last, so the handler never reads a half-written name.
struct Slot {
  std::atomic<int> kind{kFree};
  char path[kPathCapacity];
  // Empty for files, numbered folders and folders without known members; RemoveFolder then goes
  // straight to rmdir.
  char memberPattern[kPatternCapacity];
  /// kNumberedFolder: its members are named 1 to this.
  std::atomic<int> members{0};
};

Slot slots[kSlotCount];
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

// folder + '/' + pattern with '?' as byte, into out; only async-signal-safe work.
bool MemberName(const Slot& slot, char byte, char* out, size_t capacity) {
  const size_t folderLength = std::strlen(slot.path);
  const size_t patternLength = std::strlen(slot.memberPattern);
  // The two ones are the slash and the closing NUL: "/tmp/ab" with "x?" needs 7 + 1 + 2 + 1 = 11
  // bytes.
  if (folderLength + 1 + patternLength + 1 > capacity) return false;
  std::memcpy(out, slot.path, folderLength);
  out[folderLength] = '/';
  char* member = out + folderLength + 1;
  // Runs to patternLength inclusive, so the NUL is copied too.
  for (size_t i = 0; i <= patternLength; ++i) {
    member[i] = slot.memberPattern[i] == '?' ? byte : slot.memberPattern[i];
  }
  return true;
}

// Tries each possible name instead of listing the folder, since opendir and readdir are not
// async-signal-safe. Names that do not exist merely make unlink fail. A member outside the pattern
// survives, and rmdir then leaves the folder standing.
void RemoveFolder(const Slot& slot) {
  if (slot.memberPattern[0] != '\0') {
    char name[kPathCapacity + kPatternCapacity + 2];
    for (int code = 1; code < 256; ++code) {
      if (code == '/') continue;
      if (MemberName(slot, static_cast<char>(code), name, sizeof name)) unlink(name);
    }
  }
  rmdir(slot.path);
}

// Unlinks path/1 to path/count, then the folder; only async-signal-safe work.
void RemoveNumberedFolder(const Slot& slot) {
  const size_t folderLength = std::strlen(slot.path);
  // A path has at most 4095 bytes; the slash, up to ten digits and the NUL fit in the rest.
  char name[kPathCapacity + 16];
  std::memcpy(name, slot.path, folderLength);
  name[folderLength] = '/';
  const int count = slot.members.load();
  for (int number = 1; number <= count; ++number) {
    char digits[12];
    int length = 0;
    // Digits are made by hand because snprintf is not async-signal-safe. They come out last first:
    // 120 gives "021", which the next loop turns round.
    for (int rest = number; rest > 0; rest /= 10) digits[length++] = static_cast<char>('0' + rest % 10);
    for (int i = 0; i < length; ++i) name[folderLength + 1 + i] = digits[length - 1 - i];
    name[folderLength + 1 + length] = '\0';
    unlink(name);
  }
  rmdir(slot.path);
}

extern "C" void CleanUpAndReraise(int signal) {
  const int savedErrno = errno;
  RemoveRegisteredPaths();
  // The default action, with the signal no longer blocked by this handler,
  // gives the status that the signal gives.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  // A signal is blocked while its handler runs, so without this step raise would only leave it
  // pending until the handler returned.
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  errno = savedErrno;
}

void RemoveSlot(const Slot& slot) {
  const int kind = slot.kind.load();
  if (kind == kFile) unlink(slot.path);
  if (kind == kFolder) RemoveFolder(slot);
  if (kind == kNumberedFolder) RemoveNumberedFolder(slot);
}

}  // namespace

SignalsHeld::SignalsHeld() {
  sigset_t cleaning;
  sigemptyset(&cleaning);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&cleaning, signal);
  held_ = pthread_sigmask(SIG_BLOCK, &cleaning, &saved_) == 0;
}

SignalsHeld::~SignalsHeld() {
  // Puts the earlier mask back instead of unblocking the three signals, so an inner holder that
  // ends leaves them blocked for an outer one.
  if (held_) pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

// Slots stay registered afterwards; a second call finds the paths gone and its unlink and rmdir
// calls just fail. Free and claimed slots match neither pass.
void RemoveRegisteredPaths() {
  // Files first: a folder goes only once it is empty.
  for (Slot& slot : slots) {
    if (slot.kind.load() == kFile) RemoveSlot(slot);
  }
  for (Slot& slot : slots) {
    const int kind = slot.kind.load();
    if (kind == kFolder || kind == kNumberedFolder) RemoveSlot(slot);
  }
}

void CleanUpTemporaryPathsOnSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = CleanUpAndReraise;
    sigemptyset(&action.sa_mask);
    // The other two wait while one of them cleans up.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaction(signal, &action, nullptr);
  }
}

RegisteredPath& RegisteredPath::operator=(RegisteredPath&& other) noexcept {
  // Without this test a self-move would free the slot and lose the registration.
  if (this != &other) {
    Unregister();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

bool RegisteredPath::RegisterFile(const char* path) { return Register(kFile, path, ""); }

bool RegisteredPath::RegisterFolder(const char* path, const char* memberPattern) {
  return Register(kFolder, path, memberPattern);
}

bool RegisteredPath::RegisterNumberedFolder(const char* path) {
  if (!Register(kNumberedFolder, path, "")) return false;
  slots[slot_].members.store(0);
  return true;
}

// Members numbered above the count are not unlinked, and one left over keeps the folder from being
// removed.
void RegisteredPath::SetNumberedMembers(int count) {
  if (slot_ >= 0) slots[slot_].members.store(count);
}

bool RegisteredPath::Register(int kind, const char* path, const char* memberPattern) {
  // An earlier registration is given up first, even when the new one then fails.
  Unregister();
  if (std::strlen(path) >= kPathCapacity || std::strlen(memberPattern) >= kPatternCapacity) {
    return false;
  }
  for (int i = 0; i < kSlotCount; ++i) {
    Slot& slot = slots[i];
    // Set anew for each slot, because a failed exchange overwrites it with the kind it found.
    int expected = kFree;
    if (!slot.kind.compare_exchange_strong(expected, kClaimed)) continue;
    std::strcpy(slot.path, path);
    std::strcpy(slot.memberPattern, memberPattern);
    slot.kind.store(kind);
    slot_ = i;
    return true;
  }
  return false;
}

void RegisteredPath::RemoveNow() {
  if (slot_ < 0) return;
  // Deletes before freeing the slot, so a signal between the two steps still finds the name.
  RemoveSlot(slots[slot_]);
  Unregister();
}

void RegisteredPath::Unregister() {
  if (slot_ < 0) return;
  slots[slot_].kind.store(kFree);
  slot_ = -1;
}

}  // namespace vek
