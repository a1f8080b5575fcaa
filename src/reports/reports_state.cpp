// The one object that holds the reports layer's state (reports_state.h).
#include "reports/reports_state.h"

namespace qor::reports {
namespace {

constinit ReportsState g_state{};

}  // namespace

ReportsState& state() noexcept { return g_state; }

void reset_state() noexcept { g_state = ReportsState{}; }

}  // namespace qor::reports
