// ZVKSIGNAL_CTRLC_PRESSED_F: the operator's interrupt code since the last
// poll.
//
// Two sources feed it (kept in the platform state): the interrupt signal
// (Ctrl-C), noted by a handler the library installs on request and reported
// as an abort, and a list of codes that a test scripts in advance.  Each
// poll reports one code and forgets it; with nothing pending the answer is
// 0.  Nothing here takes memory but the pushing of a scripted code.
#include <atomic>
#include <csignal>
#include <cstdint>

#include "platform/host_services.h"
#include "platform/platform_state.h"
#include "qor/hostutil.h"

namespace {

qor::host::Interrupts& interrupts() { return qor::platform::state().interrupts; }

// The state exists before the handler is installed, so the handler only
// reads it and sets the lock-free flag.
void note_interrupt(int) { interrupts().pending.store(true, std::memory_order_relaxed); }

}  // namespace

namespace qor::host {

bool install_interrupt_handler() {
  Interrupts& s = interrupts();
  if (s.installed) return true;
  const auto previous = std::signal(SIGINT, note_interrupt);
  if (previous == SIG_ERR) return false;
  s.previous = previous;
  s.installed = true;
  return true;
}

void remove_interrupt_handler() {
  Interrupts& s = interrupts();
  if (!s.installed) return;
  std::signal(SIGINT, s.previous);
  s.previous = SIG_DFL;
  s.installed = false;
}

void push_interrupt_code(int64_t code) { interrupts().scripted.push_back(code); }

}  // namespace qor::host

extern "C" QOR_API int64_t ZVKSIGNAL_CTRLC_PRESSED_F() noexcept {
  qor::host::Interrupts& s = interrupts();
  if (s.pending.exchange(false, std::memory_order_relaxed)) return qor::host::kInterruptAbort;
  if (s.next >= s.scripted.size()) return 0;
  const int64_t code = s.scripted[s.next++];
  if (s.next == s.scripted.size()) {  // all handed out: start the list afresh
    s.scripted.clear();
    s.next = 0;
  }
  return code;
}
