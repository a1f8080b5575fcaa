// QOR_CLOCK: seconds since the start of 22 December 1989 (local time), for
// elapsed times.
//
// The day count comes from the date text of SYSDAT2K (its month looked up in
// the month table, day and year read as numbers), the time of day from the
// same reading of the system clock, summed in single precision as hours,
// minutes, seconds and hundredths; platforms without a clock count the time
// of day as 0.  The platform code of the time of day is kept from the first
// call.
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "qor/console.h"
#include "qor/symbols.h"
#include "runtime/clock.h"
#include "runtime/runtime_state.h"
#include "runtime/string_ops.h"

namespace {

constexpr double kEpochDay = 2447883.0;  // Julian day number of 22 December 1989
constexpr double kSecondsPerDay = 1440.0 * 60.0;

// Month number of the three letters of a date text (0 when none matches).
int64_t month_of(qor::CText name) {
  qor::FixedText<3> up;
  qor::upper(up, name);
  for (int64_t k = 1; k <= 12; ++k)
    if (qor::text_eq(up, qor::ctext_of(QORMON.CMONTH[k - 1]))) return k;
  return 0;
}

}  // namespace

extern "C" QOR_API void QOR_CLOCK(double* T) noexcept {
  *T = 0.0;
  qor::runtime::RuntimeState::Clock& kept = qor::runtime::state().clock;
  if (!kept.known) {
    kept.icmp = QOR_INT("ICMP", 4);
    kept.known = true;
  }

  const qor::clock::Now t = qor::clock::now();
  qor::FixedText<11> date;
  qor::clock::date_text(t, date);
  const int64_t month = month_of(date.sub(4, 6));
  const int64_t year = qor::atoi(date.sub(8, 11));
  const int64_t day = qor::atoi(date.sub(1, 2));
  const double days = QOR_JULIAN(&day, &month, &year) - kEpochDay;

  if (qor::clock::has_time_service(kept.icmp)) {
    // The sum is formed in single precision, each term converted first.
    const float tod = static_cast<float>(t.hour) * 3600.0f + static_cast<float>(t.minute) * 60.0f +
                      static_cast<float>(t.second) + static_cast<float>(t.hundredths) / 100.0f;
    *T = static_cast<double>(tod);
  }
  *T += days * kSecondsPerDay;
}
