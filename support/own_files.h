// Files the programs write under names that a description or the
// environment can choose (the trace file, the dump files). A planted
// symbolic link must not redirect such a write onto another file, and a
// failure must be reported with the system's reason.
#pragma once

#include <cstdio>
#include <string>

namespace vek {

/// Opens `name` for writing, emptied (`append` false) or appended to, with
/// mode 0666 less the umask for a new file. A symbolic link is refused, not
/// followed. Null on failure, with `reason` set to what went wrong
/// ("is a symbolic link" or the system's text).
std::FILE* OpenWithoutFollowingLinks(const char* name, bool append, std::string& reason);

/// True when `name` is a symbolic link (to anything, or dangling).
bool IsSymbolicLink(const char* name);

/// The system's text for an errno value ("No space left on device").
std::string SystemReason(int error);

/// Closes a file written through stdio; false when any write or the close
/// failed, with errno telling why.
bool CloseWrittenFile(std::FILE* file);

}  // namespace vek
