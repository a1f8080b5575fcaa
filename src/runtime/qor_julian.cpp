// QOR_JULIAN: the Julian day number of a calendar date.
//
// The integer formula of Fliegel and Van Flandern, evaluated in floating
// point with every quotient truncated toward zero; 22 December 1989 gives
// 2447883, the epoch of QOR_CLOCK.
#include <cmath>
#include <cstdint>

#include "qor/console.h"

extern "C" QOR_API double QOR_JULIAN(const int64_t* DAY, const int64_t* MONTH,
                                     const int64_t* YEAR) noexcept {
  const double d = static_cast<double>(*DAY);
  const double m = static_cast<double>(*MONTH);
  const double y = static_cast<double>(*YEAR);
  const double x = std::trunc((m - 14.0) / 12.0);
  return d - 32075.0 + std::trunc(1461.0 * (y + 4800.0 + x) / 4.0) +
         std::trunc(367.0 * (m - 2.0 - 12.0 * x) / 12.0) -
         std::trunc(3.0 * std::trunc((y + 4900.0 + x) / 100.0) / 4.0);
}
