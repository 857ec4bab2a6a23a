// Checked strings: fixed-capacity character buffers followed by five guard
// bytes (NUL, "KQZ", NUL). Every write goes through StringCopy, StringCat,
// InitString or the editing operations, which cut silently at the capacity.
// A broken guard proves that somebody wrote past the capacity; it is
// reported by StrCheck.
#pragma once

#include <cstddef>
#include <cstring>

namespace vek {

class ProgIo;

/// Capacity used when a caller passes 0 or less.
constexpr int kDefaultCapacity = 255;
/// Bytes a checked string needs behind its capacity: terminator and guard.
constexpr int kGuardBytes = 5;

/// A destination capacity of 0 or less means 255.
inline int DestCapacity(int capacity) { return capacity <= 0 ? kDefaultCapacity : capacity; }

/// True when the guard behind a string of this capacity reads "KQZ".
bool GuardIntact(const char* text, int capacity);

/// Checks one checked string (guard and content) and reports a failure on
/// the console; with -checkstrings a failure is the fatal stop.
/// `io` may be null before the support library is initialised.
void StrCheck(ProgIo* io, const char* text, const char* label, int capacity);

/// Copies at most destCapacity characters of src into dest. srcCapacity 0
/// means src is not a checked string and is never checked.
void StringCopy(ProgIo* io, char* dest, int destCapacity, const char* src, int srcCapacity);
/// Appends src to dest within destCapacity.
void StringCat(ProgIo* io, char* dest, int destCapacity, const char* src, int srcCapacity);
/// Writes the guard behind dest and copies src into it.
void InitString(ProgIo* io, char* dest, const char* src, int capacity);
/// A new heap checked string holding "", or null. Release with FreeString.
char* AllocString(ProgIo* io, int capacity);
void FreeString(char* text);

/// In-place ASCII case conversion.
void UpString(char* text);
void LowString(char* text);

/// A checked string of capacity N held by value. The buffer is laid out
/// exactly as the free functions expect, so both can be mixed.
template <int N>
class CheckedString {
 public:
  static constexpr int kCapacity = N;
  CheckedString() { InitString(nullptr, buffer_, "", N); }
  explicit CheckedString(const char* text) { InitString(nullptr, buffer_, text, N); }
  CheckedString(const CheckedString& other) { InitString(nullptr, buffer_, other.buffer_, N); }
  CheckedString& operator=(const CheckedString& other) {
    StringCopy(nullptr, buffer_, N, other.buffer_, 0);
    return *this;
  }

  /// Replaces the text, cutting silently at the capacity.
  void Set(ProgIo* io, const char* text) { StringCopy(io, buffer_, N, text, 0); }
  void Set(const char* text) { StringCopy(nullptr, buffer_, N, text, 0); }
  /// Appends, cutting silently at the capacity.
  void Append(ProgIo* io, const char* text) { StringCat(io, buffer_, N, text, 0); }
  void Append(const char* text) { StringCat(nullptr, buffer_, N, text, 0); }
  void Clear() { buffer_[0] = '\0'; }

  const char* c_str() const { return buffer_; }
  /// Raw buffer for the editing operations, which take the capacity too.
  char* data() { return buffer_; }
  int size() const { return static_cast<int>(std::strlen(buffer_)); }
  bool empty() const { return buffer_[0] == '\0'; }
  char operator[](int i) const { return buffer_[i]; }
  bool operator==(const char* text) const { return std::strcmp(buffer_, text) == 0; }

 private:
  char buffer_[N + kGuardBytes];
};

}  // namespace vek
