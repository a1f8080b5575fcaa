// The one state struct of the SQP layer and its reset.
#include "sqp/sqp_state.h"

namespace qor::sqp {

namespace {
constinit SqpState g_state{};
}

SqpState& state() noexcept { return g_state; }

void reset_state() noexcept {
  g_state.line_search.filter.release();
  g_state.steps.release();
  g_state = SqpState{};
}

}  // namespace qor::sqp
