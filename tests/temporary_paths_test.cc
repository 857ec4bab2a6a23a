#include "support/temporary_paths.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>

namespace {

std::atomic<int> delivered{0};

extern "C" void CountSignal(int) { delivered.fetch_add(1); }

// A signal that comes while a temporary path is made and registered waits
// for the registration, and is delivered as soon as the hold ends.
TEST(SignalsHeld, DefersTheCleaningSignalsUntilItEnds) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction count {}, previous {};
    count.sa_handler = CountSignal;
    sigemptyset(&count.sa_mask);
    ASSERT_EQ(sigaction(signal, &count, &previous), 0);
    delivered = 0;
    {
      vek::SignalsHeld held;
      raise(signal);
      EXPECT_EQ(delivered.load(), 0) << signal;
    }
    EXPECT_EQ(delivered.load(), 1) << signal;
    sigaction(signal, &previous, nullptr);
  }
}

}  // namespace
