// Memory that runs out anywhere ends both programs through the fatal stop
// (status 255, "Not enough memory") and leaves no temporary file behind.
// The test binary's operator new fails one chosen allocation on request;
// sweeping that choice over a whole run reaches containers everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "postscript/converter.h"
#include "tests/support/interpreter_fixture.h"

#ifdef VEK_HAVE_SCREEN
#include "screen/backend.h"
#include "screen/screen_device.h"
#include "screen/viewer.h"
#include "state/state.h"
#endif

namespace {

// Allocations left before the one that fails; negative: none fails.
std::atomic<long> allocationsBeforeFailure{-1};
// Allocations counted since the last Arm, failed or not.
std::atomic<long> allocationsSeen{0};

void* Allocate(std::size_t size) {
  ++allocationsSeen;
  if (allocationsBeforeFailure.load() >= 0 && allocationsBeforeFailure-- == 0) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// Every plain form is replaced, so that what is allocated here is freed here.
void* operator new(std::size_t size) {
  if (void* memory = Allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

namespace fs = std::filesystem;
using vek::testing::ReadWholeFile;
using vek::testing::TempDir;

struct Outcome {
  int status = -1;
  std::string console;
  long allocations = 0;
};

// From here on allocation number `failing` fails (-1: none).
void Arm(long failing) {
  allocationsSeen = 0;
  allocationsBeforeFailure = failing;
}

// Runs `program`, which arms the failure with `failing` once its test
// scaffolding stands; the console goes to a file of the folder.
template <typename Program>
Outcome RunFailing(const TempDir& dir, long failing, Program program) {
  const std::string consoleName = dir.path() + "/console.txt";
  std::FILE* console = std::fopen(consoleName.c_str(), "w+");
  Outcome outcome;
  outcome.status = program(console, failing);
  allocationsBeforeFailure = -1;
  outcome.allocations = allocationsSeen;
  std::fclose(console);
  outcome.console = ReadWholeFile(consoleName);
  std::remove(consoleName.c_str());
  return outcome;
}

// The allocation numbers to fail: the first hundred (start-up), then some
// three hundred spread evenly over the run.
std::vector<long> FailurePoints(long total) {
  std::vector<long> points;
  const long step = std::max(1L, total / 300);
  for (long n = 0; n < total; n += n < 100 ? 1 : step) points.push_back(n);
  return points;
}

void ExpectFatalStop(const Outcome& run, long failing) {
  EXPECT_EQ(run.status, 255) << "allocation " << failing << "\n" << run.console;
  EXPECT_NE(run.console.find("stopped because of:\nNot enough memory"), std::string::npos)
      << "allocation " << failing << "\n" << run.console;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutOfMemory, ConverterTakesTheFatalStopEverywhere) {
  TempDir dir;
  TempDir temporary;
  const std::string description = dir.Write(
      "crane.vek", ReadWholeFile(std::string(VEK_SOURCE_DIR) + "/examples/crane.vek"));
  setenv("TMPDIR", temporary.path().c_str(), 1);
  // A fixed clock: a run that fails after its rename wrote the same bytes.
  setenv("SOURCE_DATE_EPOCH", "946684800", 1);
  const char* argv[] = {"vektops", description.c_str(), nullptr};
  auto convert = [&](std::FILE* console, long failing) {
    Arm(failing);
    return vek::RunVekToPs(2, argv, console, console);
  };

  const Outcome clean = RunFailing(dir, -1, convert);
  ASSERT_EQ(clean.status, 0) << clean.console;
  EXPECT_GT(clean.allocations, 1000);
  const std::string document = ReadWholeFile(dir.path() + "/crane.ps");
  for (long failing : FailurePoints(clean.allocations)) {
    ExpectFatalStop(RunFailing(dir, failing, convert), failing);
    // The document stays whole (the previous one, or the same one renamed
    // in place before the failure), no temporary remains.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"crane.ps", "crane.vek"}));
    EXPECT_TRUE(fs::is_empty(temporary.path())) << failing;
    EXPECT_EQ(ReadWholeFile(dir.path() + "/crane.ps"), document) << failing;
  }
  unsetenv("TMPDIR");
  unsetenv("SOURCE_DATE_EPOCH");
}

#ifdef VEK_HAVE_SCREEN
TEST(OutOfMemory, ViewerTakesTheFatalStopEverywhere) {
  TempDir dir;
  TempDir temporary;
  const std::string description = dir.Write(
      "crane.vek", ReadWholeFile(std::string(VEK_SOURCE_DIR) + "/examples/crane.vek"));
  setenv("TMPDIR", temporary.path().c_str(), 1);
  const char* argv[] = {"vekdraw", "-batch", description.c_str(), nullptr};
  auto view = [&](std::FILE* console, long failing) {
    vek::Context c;
    c.io.out = console;
    c.io.err = console;
    vek::ScreenDevice screen(c, vek::MakeHeadlessBackend("FQ", dir.path() + "/snap-"));
    Arm(failing);
    return vek::RunVekDrawToTheEnd(c, screen, 3, argv);
  };

  const Outcome clean = RunFailing(dir, -1, view);
  ASSERT_EQ(clean.status, 0) << clean.console;
  EXPECT_GT(clean.allocations, 1000);
  for (long failing : FailurePoints(clean.allocations)) {
    ExpectFatalStop(RunFailing(dir, failing, view), failing);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"crane.vek"});
    EXPECT_TRUE(fs::is_empty(temporary.path())) << failing;
  }
  unsetenv("TMPDIR");
}
#endif

}  // namespace
