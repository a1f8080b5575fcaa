// The one reading of the system clock behind the date, the time of day and
// QOR_CLOCK, and the seam through which tests fix "now".
#ifndef QOR_RUNTIME_CLOCK_H
#define QOR_RUNTIME_CLOCK_H

#include <cstdint>

#include "platform/ftext.h"

namespace qor::clock {

// Local date and time of day to hundredths of a second.
struct Now {
  int64_t year = 1990, month = 1, day = 1;
  int64_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The current local date and time, taken in one reading (or the fixed
// moment while one is set).
Now now() noexcept;

// Tests: make now() return this moment until the run-time state is reset
// (runtime::reset_state).
void set_fixed_now(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                   int64_t second, int64_t hundredths) noexcept;

// Platform codes whose system gives the date / the time of day.
bool has_date_service(int64_t icmp) noexcept;
bool has_time_service(int64_t icmp) noexcept;

// SYSDAT2K of the moment `t`: " d-MON-yyyy", or " 1-JAN-1990" when the
// platform code (read at the call) has no date service.
void date_text(const Now& t, Text date) noexcept;

}  // namespace qor::clock

#endif
