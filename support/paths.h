// File names (module TzProgIo): separator normalisation and existence.
// Files written on DOS name their includes with "\" and in any letter case,
// so both separators are accepted and a name that does not open as given is
// looked up case-insensitively, component by component.
#pragma once

namespace vek {

class ProgIo;

/// Path separator of this platform.
constexpr char kSlash = '/';

/// Turns "/" and "\" into slash, folds runs of separators, drops a leading "./".
void FormatSlashes(ProgIo& io, char* text, char slash);
/// Writes into out (capacity 255) the path with each component replaced by
/// the spelling found on disk when it differs only in letter case.
/// Returns false when some component has no such match.
bool FindPathIgnoringCase(ProgIo& io, const char* path, char* out);
/// Nonzero when the file opens for reading under its name or under the
/// spelling that FindPathIgnoringCase finds. Only regular files count:
/// folders, FIFOs and devices do not.
int PathExist(ProgIo& io, const char* name);
/// PathExist that also gives the spelling that opened (capacity 255); the
/// name as given when none did.
int ResolvePath(ProgIo& io, const char* name, char* found);
/// For a name that exists but is no regular file, what it is ("is a folder",
/// "is not a regular file"); null for a regular file or a missing name.
const char* NotARegularFile(const char* name);

}  // namespace vek
