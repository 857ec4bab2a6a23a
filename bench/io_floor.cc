// The durable I/O floor of a conversion: what vektops cannot avoid doing
// whatever its speed. Reads the input file whole, writes as many bytes as
// the document has to a new file in the output's folder, makes it durable
// with fsync and renames it over the previous document, as the converter
// does with its own document.
//
// Usage: io_floor INPUT OUTPUT BYTES
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "io_floor: %s %s: %s\n", what, name.c_str(), std::strerror(errno));
  return 1;
}

bool ReadWhole(const char* name, std::vector<char>& contents) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return false;
  char block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    contents.insert(contents.end(), block, block + got);
  }
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// Writes `bytes` bytes, taken from the input over and over, to fd.
bool WriteBytes(int fd, const std::vector<char>& source, long long bytes) {
  static const char kFiller[1] = {'\n'};
  const char* data = source.empty() ? kFiller : source.data();
  const size_t size = source.empty() ? 1 : source.size();
  size_t at = 0;
  while (bytes > 0) {
    const size_t chunk = std::min<size_t>(std::min<size_t>(size - at, 1 << 16),
                                          static_cast<size_t>(bytes));
    const ssize_t written = write(fd, data + at, chunk);
    if (written <= 0) return false;
    bytes -= written;
    at = (at + static_cast<size_t>(written)) % size;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: io_floor INPUT OUTPUT BYTES\n");
    return 2;
  }
  const std::string output = argv[2];
  const long long bytes = std::atoll(argv[3]);
  std::vector<char> input;
  if (!ReadWhole(argv[1], input)) return Fail("can't read", argv[1]);
  const std::string temporary = output + ".floorXXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return Fail("can't create", temporary);
  if (!WriteBytes(fd, input, bytes) || fsync(fd) != 0 || close(fd) != 0) {
    unlink(name.data());
    return Fail("can't write", name.data());
  }
  if (std::rename(name.data(), output.c_str()) != 0) {
    unlink(name.data());
    return Fail("can't rename to", output);
  }
  return 0;
}
