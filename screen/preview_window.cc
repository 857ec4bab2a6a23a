/*
 * Alternates a zero-timeout look at the wake sources with short waits for input, until one of them
 * or the deadline ends the call.
 */
#include "screen/preview_window.h"

#include <algorithm>
#include <chrono>

#include "screen/wake_sources.h"

namespace vek {

PreviewInput PreviewWindow::WaitInputOrWake(int milliseconds, const WakeSources& wake) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    // Comes before the input wait, so a wake wins and input is not asked for.
    if (wake.Wait(0)) return {};
    int step = kInputStepMilliseconds;
    if (milliseconds >= 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
      // With 50 ms asked and 45 spent the step is 5; once overspent it is 0, which ends the loop
      // below.
      step = std::max(0, std::min<int>(step, static_cast<int>(milliseconds - spent)));
    }
    // Input is looked at once even when no time is left.
    const PreviewInput input = WaitInput(step);
    if (input.kind != PreviewInput::Kind::kNone || step == 0) return input;
  }
}

}  // namespace vek
