// The files a conversion of the language server reads: the editor's open
// documents from memory (their unsaved text), every other file from the
// disk; the macros it records stay in memory, so an analysis writes
// nothing beside the descriptions.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "support/file_system.h"

namespace vek::lsp {

class OverlayFileSystem : public FileSystem {
 public:
  /// `open` maps absolute paths to their text; it must outlive the file
  /// system and not change while a stream over it is open.
  OverlayFileSystem(ProgIo& io, const std::map<std::string, std::string>& open)
      : disk_(io), open_(open) {}

  bool Find(const char* name, char* found) override;
  std::FILE* OpenForReading(const char* path) override;
  std::FILE* OpenForWriting(const char* path) override;

 private:
  /// The text held for `path`, open or written; null when neither.
  const std::string* Held(const char* path) const;

  DiskFileSystem disk_;
  const std::map<std::string, std::string>& open_;
  std::map<std::string, std::string> written_;
};

}  // namespace vek::lsp
