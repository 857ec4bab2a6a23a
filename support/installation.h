// Where an installed copy of the tools keeps its files, and which release
// it is. The programs find their data relative to their own executable, so
// an installation can be moved to another prefix as a whole.
#pragma once

#include <string>

namespace vek {

/// The release of the tool chain ("1.0.0"), one number for both programs.
const char* ProjectVersion();

/// The folder of the running executable with a trailing "/", read from
/// /proc/self/exe; "" when it cannot be read.
std::string ExecutableDirectory();

/// The full name `name` has in the installed data folder (share/vek beside
/// the executable's bin folder); "" when the executable's folder is unknown.
std::string InstalledDataPath(const std::string& name);

}  // namespace vek
