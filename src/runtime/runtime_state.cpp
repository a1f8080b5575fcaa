// The one object that holds the run-time layer's state (runtime_state.h).
#include "runtime/runtime_state.h"

namespace qor::runtime {
namespace {

constinit RuntimeState g_state{};

}  // namespace

RuntimeState& state() noexcept { return g_state; }

void reset_state() noexcept { g_state = RuntimeState{}; }

}  // namespace qor::runtime
