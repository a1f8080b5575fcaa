// SYSSET: read the platform code into the run-time state; nothing else.
#include "qor/console.h"
#include "qor/symbols.h"
#include "runtime/runtime_state.h"

extern "C" QOR_API void SYSSET() noexcept {
  qor::runtime::state().sysset_icmp = QOR_INT("ICMP", 4);
}
