// The one state struct of the QP layer and its reset.
#include "qp/qp_state.h"

#include "qp/objective_scale.h"

namespace qor::qp {

namespace {
constinit QpState g_state{};
}

QpState& state() noexcept { return g_state; }

void reset_state() noexcept { g_state = QpState{}; }

void set_objective_scale(double scale) noexcept {
  g_state.objective_scale = scale > 0.0 && scale <= 1.0 ? scale : 1.0;
}

void set_stationarity_target(double target) noexcept {
  g_state.stationarity_target = target > 0.0 ? target : 0.0;
}

}  // namespace qor::qp
