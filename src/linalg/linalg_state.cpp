// The one object that holds the linear-algebra layer's state
// (linalg_state.h).
#include "linalg/linalg_state.h"

#include "linalg/la05.h"

namespace qor::linalg {
namespace {

constinit LinalgState g_state{};

}  // namespace

LinalgState& state() noexcept { return g_state; }

void reset_state() noexcept {
  la05::release_all_held();
  g_state = LinalgState{};
}

}  // namespace qor::linalg
