// The attribute getter's state (attribute_getter.h): the host routines it
// reads through, the units it has resolved, and the test for a host's own
// definitions of the routines.
#include "reports/attribute_getter.h"

namespace qor::reports {

GetterState& getter_state() noexcept {
  static GetterState state;
  return state;
}

// The exported name resolves to the host's definition when the host has one
// (in a static link and against the shared object alike), to the library's
// stopping version otherwise.
bool host_readers_linked() noexcept {
  const HostReaders& h = getter_state().host;
  return h.vnsrch != qor_stopping_vnsrch && h.cwinfo != qor_stopping_cwinfo &&
         h.winfo != qor_stopping_winfo && h.iwinfo != qor_stopping_iwinfo;
}

void forget_resolved_units() noexcept {
  GetterState& g = getter_state();
  const HostReaders host = g.host;
  g = GetterState{};
  g.host = host;
}

void reset_getter_state() noexcept { getter_state() = GetterState{}; }

}  // namespace qor::reports
