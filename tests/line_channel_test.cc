// The preview's line channel: its message read strictly, its private
// folder, and the listening socket taking lines from real connections and
// refusing everything else.
#include "screen/line_channel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/preview_channel.h"
#include "tests/support/test_support.h"

namespace {

using vek::ChannelLine;
using vek::LineChannel;
using vek::testing::TempDir;

TEST(ChannelMessage, OnlyTheExactFormIsTaken) {
  struct Case {
    std::string message;  // without its newline
    bool taken;
    std::string path;
    long line;
  };
  const std::vector<Case> cases = {
      {"line /home/a/crane.vek 214", true, "/home/a/crane.vek", 214},
      {"line /my books/two words.vek 9", true, "/my books/two words.vek", 9},
      {"line /a 999999999", true, "/a", 999999999},
      {"line /a 0", false, "", 0},
      {"line /a 012", false, "", 0},
      {"line /a -3", false, "", 0},
      {"line /a +3", false, "", 0},
      {"line /a 1234567890", false, "", 0},
      {"line /a 3 ", false, "", 0},
      {"line /a 3\r", false, "", 0},
      {"line /a", false, "", 0},
      {"line  3", false, "", 0},
      {"line relative.vek 3", false, "", 0},
      {"Line /a 3", false, "", 0},
      {"goto /a 3", false, "", 0},
      {"line /a\tb 3", false, "", 0},
      {std::string("line /a\0b 3", 11), false, "", 0},
      {"line /" + std::string(vek::kMaxChannelPath, 'x') + " 3", false, "", 0},
      {"", false, "", 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.message);
    const std::optional<ChannelLine> read = vek::ParseChannelLine(test.message);
    ASSERT_EQ(read.has_value(), test.taken);
    if (!read) continue;
    EXPECT_EQ(read->path, test.path);
    EXPECT_EQ(read->line, test.line);
    EXPECT_EQ(vek::FormatChannelLine(read->path, read->line), test.message + "\n");
  }
}

// The runtime folder when there is one, else a folder of the user's own
// in TMPDIR; made private, and refused when it is not.
TEST(ChannelFolder, IsPrivateToTheUser) {
  TempDir dir;
  std::string reason;
  const std::string runtime = vek::ChannelFolder(dir.path().c_str(), "/elsewhere", true, reason);
  EXPECT_EQ(runtime, dir.path() + "/vek") << reason;
  struct stat status {};
  ASSERT_EQ(stat(runtime.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  const std::string temporary = vek::ChannelFolder("", dir.path().c_str(), true, reason);
  EXPECT_EQ(temporary, dir.path() + "/vek-" + std::to_string(geteuid())) << reason;
  EXPECT_EQ(vek::ChannelFolder(nullptr, "relative", false, reason).rfind("/tmp/vek-", 0), 0u);

  TempDir open;
  ASSERT_EQ(mkdir((open.path() + "/vek").c_str(), 0755), 0);
  chmod((open.path() + "/vek").c_str(), 0755);
  EXPECT_EQ(vek::ChannelFolder(open.path().c_str(), nullptr, true, reason), "");
  EXPECT_NE(reason.find("open to other users"), std::string::npos) << reason;

  TempDir linked;
  std::filesystem::create_directory_symlink(runtime, linked.path() + "/vek");
  EXPECT_EQ(vek::ChannelFolder(linked.path().c_str(), nullptr, true, reason), "");
  EXPECT_NE(reason.find("not a folder"), std::string::npos) << reason;

  TempDir absent;
  EXPECT_EQ(vek::ChannelFolder(absent.path().c_str(), nullptr, false, reason), "");

  // Both ends name the socket from the path alone.
  EXPECT_EQ(vek::ChannelSocketPath("/run/user/1/vek", "/a/b.vek"),
            vek::ChannelSocketPath("/run/user/1/vek", "/a/b.vek"));
  EXPECT_NE(vek::ChannelSocketPath("/run/user/1/vek", "/a/b.vek"),
            vek::ChannelSocketPath("/run/user/1/vek", "/a/c.vek"));
}

// A connection of the test's own, sending `bytes` as they are.
int ConnectAndSend(const std::string& path, const std::string& bytes) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  return fd;
}

// The channel closed the connection: its end reads as ended (or reset,
// when it closed with bytes unread).
bool ClosedByPeer(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  if (poll(&waiting, 1, 1000) != 1) return false;
  char byte = 0;
  return read(fd, &byte, 1) <= 0;
}

TEST(LineChannel, TakesWholeLinesAndRefusesTheRest) {
  TempDir dir;
  std::string reason;
  const std::string folder = vek::ChannelFolder(dir.path().c_str(), nullptr, true, reason);
  const std::string path = vek::ChannelSocketPath(folder, "/books/crane.vek");
  std::optional<LineChannel> first(std::in_place);
  LineChannel& channel = *first;
  ASSERT_TRUE(channel.Listen(path, reason)) << reason;
  struct stat status {};
  ASSERT_EQ(lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(channel.Fds().size(), 1u);
  EXPECT_TRUE(channel.Poll().empty()) << "nothing waits: no block, no line";

  // The sending end of the language server.
  ASSERT_TRUE(vek::SendChannelLine(path, {"/books/crane.vek", 214}, reason)) << reason;
  std::vector<ChannelLine> lines = channel.Poll();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].path, "/books/crane.vek");
  EXPECT_EQ(lines[0].line, 214);

  // Two messages in one connection, the second in two parts.
  const int twice = ConnectAndSend(path, "line /a 1\nline /a ");
  lines = channel.Poll();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(channel.Fds().size(), 2u) << "the connection stays open for the rest";
  ASSERT_EQ(write(twice, "2\n", 2), 2);
  lines = channel.Poll();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, 2);
  close(twice);
  EXPECT_TRUE(channel.Poll().empty());
  EXPECT_EQ(channel.Fds().size(), 1u);
  EXPECT_EQ(channel.refused(), 0);

  struct Refused {
    const char* what;
    std::string bytes;
  };
  const std::vector<Refused> refused = {
      {"another word", "goto /a 3\n"},
      {"no number", "line /a x\n"},
      {"a relative path", "line a 3\n"},
      {"binary", std::string("\x00\xff\n", 3)},
      {"too long without a newline", std::string(vek::kMaxChannelMessage + 10, 'l')},
  };
  for (const Refused& test : refused) {
    SCOPED_TRACE(test.what);
    const int before = channel.refused();
    const int fd = ConnectAndSend(path, test.bytes + "line /a 5\n");
    EXPECT_TRUE(channel.Poll().empty()) << "nothing after a bad message counts";
    EXPECT_EQ(channel.refused(), before + 1);
    EXPECT_TRUE(ClosedByPeer(fd));
    close(fd);
  }
  // Half a message at the end of a connection is refused too.
  close(ConnectAndSend(path, "line /a 7"));
  EXPECT_TRUE(channel.Poll().empty());
  EXPECT_EQ(channel.refused(), static_cast<int>(refused.size()) + 1);

  // Another listener of the same description replaces the socket; the
  // first then leaves the newer one's in place.
  std::optional<LineChannel> newer(std::in_place);
  ASSERT_TRUE(newer->Listen(path, reason)) << reason;
  first.reset();
  EXPECT_TRUE(std::filesystem::exists(path));
  ASSERT_TRUE(vek::SendChannelLine(path, {"/a", 3}, reason)) << reason;
  EXPECT_EQ(newer->Poll().size(), 1u);
  newer.reset();
  EXPECT_FALSE(std::filesystem::exists(path)) << "removed at the end";
  EXPECT_FALSE(vek::SendChannelLine(path, {"/a", 3}, reason)) << "nobody listens";

  // Something else at the socket's name is not replaced.
  const std::string plain = dir.Write("vek/plain.sock", "x");
  LineChannel another;
  EXPECT_FALSE(another.Listen(plain, reason));
  EXPECT_TRUE(std::filesystem::exists(plain));
}

}  // namespace
