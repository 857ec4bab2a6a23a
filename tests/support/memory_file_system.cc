/*
 * Serves files from a map and writes them back into it through ordinary FILE streams. Reading
 * opens a stream directly over the stored text, while writing goes through a custom stream whose
 * callbacks append to the map entry or fail. Opens are logged whether they succeed or not.
 */
#include "tests/support/memory_file_system.h"

#include <sys/types.h>

#include <cerrno>
#include <cstring>

namespace vek::testing {

namespace {

struct WriteTarget {
  // Points at a value in the map, whose place does not change when other files are added.
  std::string* text;
  bool full;
};

ssize_t WriteToTarget(void* cookie, const char* data, size_t size) {
  WriteTarget* target = static_cast<WriteTarget*>(cookie);
  if (target->full) {
    errno = ENOSPC;
    return -1;
  }
  target->text->append(data, size);
  return static_cast<ssize_t>(size);
}

int CloseTarget(void* cookie) {
  delete static_cast<WriteTarget*>(cookie);
  return 0;
}

}  // namespace

bool MemoryFileSystem::Find(const char* name, char* found) {
  if (found != nullptr) {
    // The caller's buffer must hold 256 bytes. strncpy leaves a name of 255 or more characters
    // unterminated, hence the explicit end.
    std::strncpy(found, name, 255);
    found[255] = '\0';
  }
  return files.count(name) != 0;
}

std::FILE* MemoryFileSystem::OpenForReading(const char* path) {
  opens.push_back(std::string("r ") + path);
  auto file = files.find(path);
  if (file == files.end()) {
    errno = ENOENT;
    return nullptr;
  }
  return fmemopen(file->second.data(), file->second.size(), "r");
}

std::FILE* MemoryFileSystem::OpenForWriting(const char* path) {
  opens.push_back(std::string("w ") + path);
  if (refuseWriting) {
    errno = EACCES;
    return nullptr;
  }
  std::string& text = files[path];
  text.clear();
  cookie_io_functions_t functions = {};
  functions.write = WriteToTarget;
  functions.close = CloseTarget;
  // The value of full is copied here, so changing it later does not affect a stream that is
  // already open.
  WriteTarget* target = new WriteTarget{&text, full};
  std::FILE* stream = fopencookie(target, "w", functions);
  // CloseTarget frees the target when the stream is closed; without a stream it has to be freed
  // here.
  if (stream == nullptr) delete target;
  return stream;
}

}  // namespace vek::testing
