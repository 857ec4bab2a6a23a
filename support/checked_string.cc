// Checked strings of module TzProgIo. The normal path of a copy or append
// costs one look at the guard letters; the full source, destination and
// content checks run only under -checkstrings, where a failure ends the run.
#include "support/checked_string.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "support/prog_io.h"
#include "support/text_encoding.h"

namespace vek {
namespace {

constexpr char kGuard[] = "KQZ";  // with its NUL: positions N+1 .. N+4
// The search for a displaced guard gives up here; it only serves the report.
constexpr int kGuardSearchLimit = 2048;

int SourceCapacity(int capacity) { return capacity < 0 ? kDefaultCapacity : capacity; }

bool CheckingAll(const ProgIo* io) { return io != nullptr && io->CheckAllStrings != 0; }

// Console report; before the support library exists it goes to stdout.
void Say(ProgIo* io, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Say(ProgIo* io, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  if (io != nullptr) {
    io->PrintMessageV(format, args);
  } else {
    std::fflush(stdout);
    std::vprintf(format, args);
    std::fflush(stdout);
  }
  va_end(args);
}

// Control characters and DEL are bad; so is a byte of 128 and more that
// is not part of a UTF-8 character. Letters beyond ASCII are text: the
// reader keeps every line as UTF-8.
bool HasBadCharacter(const char* text) {
  const std::string_view view(text);
  for (size_t at = 0; at < view.size();) {
    const size_t start = at;
    const char32_t code = NextCodePoint(view, at);
    if (code == 0xFFFD && view.substr(start, 3) != "\xEF\xBF\xBD") return true;
    if ((code < 0x20 || code == 0x7F) && code != '\t') return true;
    if (code >= 0x80 && code < 0xA0) return true;
  }
  return false;
}

// Where the guard really stands when it is not where the capacity says:
// tells a buffer declared with another capacity from a plain overrun.
int FindGuard(const char* text) {
  int i = 1;
  while (i < kGuardSearchLimit && std::memcmp(text + i + 1, kGuard, sizeof kGuard) != 0) ++i;
  return i;
}

}  // namespace

bool GuardIntact(const char* text, int capacity) {
  return std::memcmp(text + DestCapacity(capacity) + 1, kGuard, sizeof kGuard) == 0;
}

void StrCheck(ProgIo* io, const char* text, const char* label, int capacity) {
  std::string reason;
  bool ok = true;
  int posfound = 0;
  char extra[3] = {};  // what stands where the guard letters belong
  if (capacity > 0 && (!GuardIntact(text, capacity) || text[capacity] != '\0')) {
    std::memcpy(extra, text + capacity + 1, sizeof extra);
    posfound = FindGuard(text);
    if (io != nullptr) {
      io->Trace(kProgIoModule, "StrCheck", 1, 1,
                "%s: ILL check str=<%s> extra(%d)=<%c%c%c> posfound=%d", label, text, capacity,
                extra[0], extra[1], extra[2], posfound);
    }
    ok = false;
    reason += " Length_error";
  }
  if ((io == nullptr || io->NonAsciiCheckOff == 0) && HasBadCharacter(text)) {
    if (io != nullptr)
      io->Trace(kProgIoModule, "StrCheck", 1, 1, "%s: ILL char(s) <%s>", label, text);
    if (!ok) reason += " and";
    ok = false;
    reason += " Contents_NON_ASCII";
  }
  if (ok) return;

  // A string error usually has a history: trace the rest of the run closely.
  if (io != nullptr && io->BatchMode == 0 && io->TraceLevel < 8) io->TraceLevel = 8;
  Say(io, ">> StringCheck ERROR in %s:%s\n", label, reason.c_str());
  Say(io, " > String: ..<%s>..\n", text);
  if (reason.find("Leng") != std::string::npos) {
    Say(io, " > ILL check extra(%d)=<%c%c%c> posfound=%d\n", capacity, extra[0], extra[1], extra[2],
        posfound);
  }
  if (CheckingAll(io)) io->StopProgram("String error: %s", reason.c_str());
}

void StringCopy(ProgIo* io, char* dest, int destCapacity, const char* src, int srcCapacity) {
  destCapacity = DestCapacity(destCapacity);
  srcCapacity = SourceCapacity(srcCapacity);
  if (CheckingAll(io)) {
    int localVar = 0;
    if (io->TraceLevel >= 9) {
      io->Trace(kProgIoModule, "StringCopy", 1, 9, "... %d <%s> %d  Stack: &local_var=%p",
                destCapacity, src, srcCapacity, static_cast<void*>(&localVar));
    }
    if (srcCapacity > 0 && src[0] != '\0') StrCheck(io, src, "StringCopy.From", srcCapacity);
    if (dest != src) dest[0] = '\0';
    StrCheck(io, dest, "StringCopy.Dest", destCapacity);
  }
  const size_t length = strnlen(src, destCapacity);
  std::memmove(dest, src, length);
  std::memset(dest + length, 0, destCapacity + 1 - length);
  if (!GuardIntact(dest, destCapacity) || CheckingAll(io)) {
    StrCheck(io, dest, "StringCopy.New", destCapacity);
  }
}

void StringCat(ProgIo* io, char* dest, int destCapacity, const char* src, int srcCapacity) {
  destCapacity = DestCapacity(destCapacity);
  srcCapacity = SourceCapacity(srcCapacity);
  const size_t length = strnlen(dest, destCapacity);
  if (CheckingAll(io)) {
    if (srcCapacity > 0 && src[0] != '\0') StrCheck(io, src, "StringCat.From", srcCapacity);
    if (dest[0] != '\0') StrCheck(io, dest, "StringCat.To", destCapacity);
  }
  const size_t room = destCapacity - length;
  if (room > 0) {
    const size_t added = strnlen(src, room);
    std::memmove(dest + length, src, added);
    dest[length + added] = '\0';
  }
  dest[destCapacity] = '\0';
  if (!GuardIntact(dest, destCapacity) || CheckingAll(io)) {
    StrCheck(io, dest, "StringCat.New", destCapacity);
  }
}

void InitString(ProgIo* io, char* dest, const char* src, int capacity) {
  capacity = DestCapacity(capacity);
  dest[capacity] = '\0';
  std::memcpy(dest + capacity + 1, kGuard, sizeof kGuard);
  if (io != nullptr && io->TraceLevel >= 9) {
    io->Trace(kProgIoModule, "InitString", 1, 9, "%d <%c%c%c> <%s>", capacity, kGuard[0], kGuard[1],
              kGuard[2], src);
  }
  StringCopy(io, dest, capacity, src, 0);
}

char* AllocString(ProgIo* io, int capacity) {
  capacity = DestCapacity(capacity);
  char* buffer = new (std::nothrow) char[capacity + kGuardBytes];
  if (buffer != nullptr) InitString(io, buffer, "", capacity);
  return buffer;
}

void FreeString(char* text) { delete[] text; }

void UpString(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}

void LowString(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
  }
}

}  // namespace vek
