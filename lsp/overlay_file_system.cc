/*
 * Looks each path up in memory before going to the disk, for finding and for reading alike, so
 * both agree on which files exist. Open texts hide written ones of the same path, and writing
 * never touches the disk.
 */
#include "lsp/overlay_file_system.h"

#include <sys/types.h>

#include <cerrno>
#include <cstring>

namespace vek::lsp {

namespace {

ssize_t AppendTo(void* cookie, const char* data, size_t size) {
  static_cast<std::string*>(cookie)->append(data, size);
  return static_cast<ssize_t>(size);
}

}  // namespace

const std::string* OverlayFileSystem::Held(const char* path) const {
  if (auto file = open_.find(path); file != open_.end()) return &file->second;
  if (auto file = written_.find(path); file != written_.end()) return &file->second;
  return nullptr;
}

bool OverlayFileSystem::Find(const char* name, char* found) {
  if (Held(name) == nullptr) return disk_.Find(name, found);
  if (found != nullptr) {
    // `found` must have room for 256 bytes; a longer name is cut to 255.
    std::strncpy(found, name, 255);
    found[255] = '\0';
  }
  return true;
}

std::FILE* OverlayFileSystem::OpenForReading(const char* path) {
  const std::string* text = Held(path);
  if (text == nullptr) return disk_.OpenForReading(path);
  // fmemopen refuses an empty buffer; an empty file reads as /dev/null.
  if (text->empty()) return std::fopen("/dev/null", "r");
  return fmemopen(const_cast<char*>(text->data()), text->size(), "r");
}

std::FILE* OverlayFileSystem::OpenForWriting(const char* path) {
  // The stream appends straight to this string through its cookie; map nodes keep their address,
  // so writing further paths leaves it valid.
  std::string& text = written_[path];
  text.clear();
  cookie_io_functions_t functions = {};
  functions.write = AppendTo;
  return fopencookie(&text, "w", functions);
}

}  // namespace vek::lsp
