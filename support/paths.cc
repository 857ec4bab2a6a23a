// File names of module TzProgIo. Description files written on DOS name their
// includes with backslashes and in whatever letter case their author typed,
// while the files on disk keep the case they were saved in; a name that does
// not open as given is therefore looked up again, component by component,
// ignoring letter case.
#include "support/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "support/checked_string.h"
#include "support/prog_io.h"

namespace vek {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && AsciiLower(*a) == AsciiLower(*b); ++a, ++b) {
  }
  return AsciiLower(*a) == AsciiLower(*b);
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The entry of directory that spells name in another letter case. Of several
// such entries the smallest in byte order is taken, so that the answer does
// not depend on the order the directory lists them in.
std::optional<std::string> MatchInDirectory(const std::string& directory, const std::string& name) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> match;
  while (const dirent* entry = readdir(listing)) {
    if (EqualIgnoringCase(entry->d_name, name.c_str()) && (!match || *match > entry->d_name)) {
      match = entry->d_name;
    }
  }
  closedir(listing);
  return match;
}

// Opens for reading as fopen "r" does, and is a regular file: a directory
// opens on this system but is no file, and a FIFO or a device is no
// description (the open does not wait for a FIFO's writer).
bool OpensForReading(const char* name) {
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  const bool isRegular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  return isRegular;
}

// Copies at most 255 characters; out needs room for 256 bytes.
void CopyPath(char* out, const std::string& path) {
  const size_t length = std::min<size_t>(path.size(), kDefaultCapacity);
  std::memcpy(out, path.data(), length);
  out[length] = '\0';
}

int Resolve(ProgIo& io, const char* name, std::string& found) {
  CheckedString<kDefaultCapacity> given(name);
  found = given.c_str();
  if (OpensForReading(given.c_str())) return 1;
  char spelled[kDefaultCapacity + 1];
  if (!FindPathIgnoringCase(io, given.c_str(), spelled) || !OpensForReading(spelled)) return 0;
  found = spelled;
  return 1;
}

}  // namespace

void FormatSlashes(ProgIo& io, char* text, char slash) {
  io.Trace(kProgIoModule, "FormatSlashes", io.initialized(), trace_level::kProgIo, "<%s>", text);
  char* kept = text;
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p == '/' || *p == '\\' ? slash : *p;
    if (c == slash && kept != text && kept[-1] == slash) continue;
    *kept++ = c;
  }
  *kept = '\0';
  if (text[0] == '.' && text[1] == slash && kept - text > 3) {
    std::memmove(text, text + 2, kept - text - 1);
  }
}

bool FindPathIgnoringCase(ProgIo& io, const char* path, char* out) {
  io.Trace(kProgIoModule, "FindPathIgnoringCase", io.initialized(), trace_level::kProgIo, "LN=<%s>",
           path);
  CheckedString<kDefaultCapacity> rest(path);
  FormatSlashes(io, rest.data(), kSlash);
  std::string found = rest[0] == kSlash ? std::string(1, kSlash) : std::string();
  const char separator[] = {kSlash, '\0'};
  const char* p = rest.c_str();
  while (*p != '\0') {
    const size_t length = std::strcspn(p, separator);
    const std::string component(p, length);
    p += length;
    if (*p == kSlash) ++p;
    if (component.empty()) continue;
    std::string spelling = component;
    if (component != "." && component != ".." && !Exists(found + component)) {
      std::optional<std::string> match = MatchInDirectory(found.empty() ? "." : found, component);
      if (!match) {
        out[0] = '\0';
        return false;
      }
      spelling = *match;
    }
    found += spelling;
    if (*p != '\0') found += kSlash;
  }
  if (found.size() > static_cast<size_t>(kDefaultCapacity)) {
    out[0] = '\0';
    return false;
  }
  CopyPath(out, found);
  io.Trace(kProgIoModule, "FindPathIgnoringCase", io.initialized(), trace_level::kProgIo, "DN=<%s>",
           out);
  return true;
}

int PathExist(ProgIo& io, const char* name) {
  io.Trace(kProgIoModule, "PathExist", io.initialized(), trace_level::kProgIo, "<%s>", name);
  std::string found;
  return Resolve(io, name, found);
}

int ResolvePath(ProgIo& io, const char* name, char* found) {
  io.Trace(kProgIoModule, "ResolvePath", io.initialized(), trace_level::kProgIo, "<%s>", name);
  std::string spelling;
  const int exists = Resolve(io, name, spelling);
  CopyPath(found, spelling);
  return exists;
}

const char* NotARegularFile(const char* name) {
  struct stat info;
  if (name == nullptr || stat(name, &info) != 0 || S_ISREG(info.st_mode)) return nullptr;
  return S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file";
}

}  // namespace vek
