// The durable I/O floor of a conversion: what vektops cannot avoid doing
// whatever its speed. Reads the input file in one read into a buffer of
// its size, writes as many bytes as the document has to a new file in the
// output's folder, makes it durable with fsync and renames it over the
// previous document, as the converter does with its own document.
//
// Usage: io_floor INPUT OUTPUT BYTES
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int Fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "io_floor: %s %s: %s\n", what, name.c_str(), std::strerror(errno));
  return 1;
}

// The whole file in one buffer sized by fstat, read with as few reads as
// the kernel allows (one for a regular file).
bool ReadWhole(const char* name, std::unique_ptr<char[]>& contents, size_t& size) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  bool ok = fstat(fd, &status) == 0;
  size = ok ? static_cast<size_t>(status.st_size) : 0;
  contents.reset(new char[std::max<size_t>(size, 1)]);
  size_t got = 0;
  while (ok && got < size) {
    const ssize_t n = read(fd, contents.get() + got, size - got);
    if (n <= 0) {
      ok = false;
      break;
    }
    got += static_cast<size_t>(n);
  }
  return close(fd) == 0 && ok;
}

// Writes `bytes` bytes, taken from the input over and over, to fd.
bool WriteBytes(int fd, const char* source, size_t size, long long bytes) {
  static const char kFiller[1] = {'\n'};
  const char* data = size == 0 ? kFiller : source;
  if (size == 0) size = 1;
  size_t at = 0;
  while (bytes > 0) {
    const size_t chunk = std::min<size_t>(size - at, static_cast<size_t>(bytes));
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
  std::unique_ptr<char[]> input;
  size_t size = 0;
  if (!ReadWhole(argv[1], input, size)) return Fail("can't read", argv[1]);
  const std::string temporary = output + ".floorXXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return Fail("can't create", temporary);
  if (!WriteBytes(fd, input.get(), size, bytes) || fsync(fd) != 0 || close(fd) != 0) {
    unlink(name.data());
    return Fail("can't write", name.data());
  }
  if (std::rename(name.data(), output.c_str()) != 0) {
    unlink(name.data());
    return Fail("can't rename to", output);
  }
  return 0;
}
