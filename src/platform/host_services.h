// Library-side services of our own host utility routines (see
// include/qor/hostutil.h for the routines a host sees): the history capture,
// the interrupt sources, the unit-of-measure table and typed access to
// blocks of the work pool.  Their state is kept in the platform state
// (platform_state.h), whose reset_state() also takes all of them back to
// how the process starts.
#ifndef QOR_PLATFORM_HOST_SERVICES_H
#define QOR_PLATFORM_HOST_SERVICES_H

#include <cstdint>
#include <string>

#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/hostutil.h"

namespace qor::host {

// History: with a sink set, ZVKHIS_WRITE appends its bytes to *sink instead
// of writing them to the console; nullptr restores the console.
void set_history_capture(std::string* sink);

// Interrupts.  ZVKSIGNAL_CTRLC_PRESSED_F reports, in this order, an operator
// interrupt (SIGINT) since the last poll as kInterruptAbort, then the next
// scripted code, then 0.
constexpr int64_t kInterruptAbort = 1;
// Install the SIGINT handler (true on success); a second call keeps the
// first installation.  remove_interrupt_handler() restores the previous one.
bool install_interrupt_handler();
void remove_interrupt_handler();
// Scripted codes, handed out one per poll in the order pushed.
void push_interrupt_code(int64_t code);

// Unit-of-measure table: a value in unit `unit` of quantity `qty` is
// value * factor + offset in the base unit.  A factor of 0 or one that is not
// finite, or an offset that is not finite, is refused (false).  Without an
// entry the conversion is factor 1, offset 0, blank label.
bool set_uom_entry(int64_t qty, int64_t unit, double factor, double offset, CText label);

// The words of a pool block received at offset k: v(1) is pool word k+1.
// The view is formed from QANT_PLEX as it stands, so form it after the last
// allocation and do not keep it across a later one (the pool may move).
inline Vec<int64_t> plex_ints(int64_t k) {
  return Vec<int64_t>(static_cast<int64_t*>(QANT_PLEX.BASE) + k);
}
inline Vec<double> plex_reals(int64_t k) {
  return Vec<double>(static_cast<double*>(QANT_PLEX.BASE) + k);
}

// Words of the pool now handed out (for tests).
int64_t plex_words_in_use();

}  // namespace qor::host

#endif
