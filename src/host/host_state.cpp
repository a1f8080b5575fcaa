// The one instance of the host interface's kept values (see host_state.h).
#include "host/host_state.h"

namespace qor::host {

namespace {
constinit HostState g_state{};
}  // namespace

HostState& host_state() noexcept { return g_state; }

void reset_host_state() noexcept { g_state = HostState{}; }

}  // namespace qor::host
