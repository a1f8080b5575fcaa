// The one object that holds the platform layer's state (platform_state.h):
// built in static storage at its first use, never destroyed, its units
// closed at exit.
#include "platform/platform_state.h"

#include <cstdlib>
#include <new>

#include "platform/host_services.h"
#include "platform/units.h"
#include "qor/hostutil.h"

namespace qor::platform {
namespace {

void close_units_at_exit() noexcept { io::close_all(); }

}  // namespace

PlatformState& state() noexcept {
  alignas(PlatformState) static unsigned char storage[sizeof(PlatformState)];
  static PlatformState* const s = [] {
    PlatformState* p = ::new (static_cast<void*>(storage)) PlatformState();  // takes no heap memory
    std::atexit(close_units_at_exit);  // without it the C library still flushes the streams
    return p;
  }();
  return *s;
}

void reset_state() noexcept {
  PlatformState& s = state();
  io::close_all();
  std::free(s.line.data);
  s.line = io::LineBuffer{};
  QANT_PLEX = {nullptr, 0};
  s.pool = host::Pool{};
  s.history = nullptr;
  host::remove_interrupt_handler();
  s.interrupts.scripted.clear();
  s.interrupts.next = 0;
  s.interrupts.pending.store(false, std::memory_order_relaxed);
  s.uom.clear();
  s.analysis = host::AnalysisControls{};
  s.sparse = sparse::SparseState{};
}

}  // namespace qor::platform
