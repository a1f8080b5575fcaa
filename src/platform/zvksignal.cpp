// ZVKSIGNAL_CTRLC_PRESSED_F: the operator's interrupt code since the last
// poll.
//
// Two sources feed it: the interrupt signal (Ctrl-C), noted by a handler the
// library installs on request and reported as an abort, and a list of codes
// that a test scripts in advance.  Each poll reports one code and forgets
// it; with nothing pending the answer is 0.
#include <atomic>
#include <csignal>
#include <deque>

#include "platform/hostutil.h"
#include "qor/hostutil.h"

namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");

using Handler = void (*)(int);
bool g_installed = false;
Handler g_previous = SIG_DFL;

std::deque<int64_t> g_scripted;

void note_interrupt(int) { g_interrupted.store(true, std::memory_order_relaxed); }

}  // namespace

namespace qor::host {

bool install_interrupt_handler() {
  if (g_installed) return true;
  Handler previous = std::signal(SIGINT, note_interrupt);
  if (previous == SIG_ERR) return false;
  g_previous = previous;
  g_installed = true;
  return true;
}

void remove_interrupt_handler() {
  if (!g_installed) return;
  std::signal(SIGINT, g_previous);
  g_previous = SIG_DFL;
  g_installed = false;
}

void push_interrupt_code(int64_t code) { g_scripted.push_back(code); }

void clear_interrupts() {
  g_scripted.clear();
  g_interrupted.store(false, std::memory_order_relaxed);
}

}  // namespace qor::host

extern "C" QOR_API int64_t ZVKSIGNAL_CTRLC_PRESSED_F() noexcept {
  if (g_interrupted.exchange(false, std::memory_order_relaxed)) return qor::host::kInterruptAbort;
  if (g_scripted.empty()) return 0;
  const int64_t code = g_scripted.front();
  g_scripted.pop_front();
  return code;
}
