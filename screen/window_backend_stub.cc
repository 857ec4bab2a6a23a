// The window back end of a viewer built without SDL2: there is no window,
// and the program says why.
#include <memory>
#include <string>

#include "screen/backend.h"

namespace vek {

std::unique_ptr<ScreenBackend> MakeWindowBackend(int /*scale*/, const std::string& /*title*/,
                                                 std::string& reason) {
  reason = "built without SDL2";
  return nullptr;
}

}  // namespace vek
