#include "support/installation.h"

#include <unistd.h>

#include <array>

// The build gives both: the release from the project's version, and the
// data folder relative to the folder of the programs.
#ifndef VEK_VERSION
#error "VEK_VERSION must name the release"
#endif
#ifndef VEK_DATA_RELATIVE_DIR
#error "VEK_DATA_RELATIVE_DIR must name the data folder relative to the programs"
#endif

namespace vek {

const char* ProjectVersion() { return VEK_VERSION; }

std::string ExecutableDirectory() {
  std::array<char, 4096> buffer{};
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::string();
  std::string path(buffer.data(), static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

std::string InstalledDataPath(const std::string& name) {
  const std::string directory = ExecutableDirectory();
  if (directory.empty()) return std::string();
  return directory + VEK_DATA_RELATIVE_DIR + "/" + name;
}

}  // namespace vek
