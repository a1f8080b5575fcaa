// The one reading of the system clock behind the date and time texts and
// QOR_CLOCK, the fixed moment of the tests, and the date text (see clock.h).
//
// The date and the time of day of one reading come from clock_gettime and
// localtime_r together, so they always belong to the same moment.  Month
// names come from the month table.
#include "runtime/clock.h"

#include <time.h>

#include <cstdint>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/symbols.h"
#include "runtime/runtime_state.h"

namespace qor::clock {

Now now() noexcept {
  const runtime::RuntimeState::FixedNow& fixed = runtime::state().fixed_now;
  if (fixed.set) return fixed.moment;
  Now t;
  struct timespec ts {};
  struct tm lt {};
  if (::clock_gettime(CLOCK_REALTIME, &ts) != 0 || ::localtime_r(&ts.tv_sec, &lt) == nullptr)
    return t;  // no clock: the default moment
  t.year = lt.tm_year + 1900;
  t.month = lt.tm_mon + 1;
  t.day = lt.tm_mday;
  t.hour = lt.tm_hour;
  t.minute = lt.tm_min;
  t.second = lt.tm_sec;
  t.hundredths = ts.tv_nsec / 10'000'000;
  return t;
}

void set_fixed_now(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                   int64_t second, int64_t hundredths) noexcept {
  runtime::state().fixed_now = {true, Now{year, month, day, hour, minute, second, hundredths}};
}

bool has_date_service(int64_t icmp) noexcept {
  return icmp == 2 || icmp == 3 || icmp == 6 || icmp == 11 || icmp == 12;
}

bool has_time_service(int64_t icmp) noexcept {
  return icmp == 2 || icmp == 3 || icmp == 11 || icmp == 12;
}

void date_text(const Now& t, Text date) noexcept {
  date = " 1-JAN-1990";
  if (!has_date_service(QOR_INT("ICMP", 4))) return;
  const CText month = (t.month >= 1 && t.month <= 12) ? ctext_of(QORMON.CMONTH[t.month - 1])
                                                      : CText("   ");
  fmt::Line(date).i(t.day, 2).a("-").a(month).a("-").i(t.year, 4, 4);
}

}  // namespace qor::clock
