// SYSDAT2K, SYSDAT, SYSTIM, SYSSET: the current date and time of day as
// texts, and the reading of the system clock they share with QOR_CLOCK.
//
// The date and the time of day of one call come from a single reading
// (clock_gettime and localtime_r), so they always belong to the same moment.
// The platform code is read at every call: on a platform without a date
// service the date is " 1-JAN-1990", without a clock the time is left as it
// was.  Month names come from the month table.
#include <time.h>

#include <cstdint>

#include "common/blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/console.h"
#include "qor/symbols.h"
#include "runtime/clock.h"

namespace qor::clock {

namespace {

bool g_fixed = false;
Now g_fixed_now;

int64_t platform_code() { return QOR_INT("ICMP", 4); }

}  // namespace

Now now() noexcept {
  if (g_fixed) return g_fixed_now;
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
  g_fixed_now = Now{year, month, day, hour, minute, second, hundredths};
  g_fixed = true;
}

void clear_fixed_now() noexcept { g_fixed = false; }

bool has_date_service(int64_t icmp) noexcept {
  return icmp == 2 || icmp == 3 || icmp == 6 || icmp == 11 || icmp == 12;
}

bool has_time_service(int64_t icmp) noexcept {
  return icmp == 2 || icmp == 3 || icmp == 11 || icmp == 12;
}

void date_text(const Now& t, Text date) noexcept {
  date = " 1-JAN-1990";
  if (!has_date_service(platform_code())) return;
  const CText month = (t.month >= 1 && t.month <= 12) ? ctext_of(QORMON.CMONTH[t.month - 1])
                                                      : CText("   ");
  fmt::Line(date).i(t.day, 2).a("-").a(month).a("-").i(t.year, 4, 4);
}

}  // namespace qor::clock

namespace {
int64_t g_sysset_icmp = 0;  // the platform code SYSSET keeps
}

extern "C" QOR_API void SYSDAT2K(char* DATE,  // out: 11 characters
                                 int64_t DATE_len) noexcept {
  qor::FixedText<11> d;
  qor::clock::date_text(qor::clock::now(), d);
  qor::Text(DATE, DATE_len) = d.cview();
}

extern "C" QOR_API void SYSDAT(char* DATE,  // out: 9 characters
                               int64_t DATE_len) noexcept {
  qor::FixedText<11> d;
  SYSDAT2K(d.c, d.size());
  qor::FixedText<9> short_date;
  short_date.sub(1, 7) = d.sub(1, 7);
  short_date.sub(8, 9) = d.sub(10, 11);
  qor::Text(DATE, DATE_len) = short_date.cview();
}

extern "C" QOR_API void SYSTIM(char* TIME,  // out: 8 characters
                               int64_t TIME_len) noexcept {
  if (!qor::clock::has_time_service(QOR_INT("ICMP", 4))) return;
  const qor::clock::Now t = qor::clock::now();
  qor::FixedText<8> hms;
  qor::fmt::Line(hms).i(t.hour, 2).a(":").i(t.minute, 2, 2).a(":").i(t.second, 2, 2);
  qor::Text(TIME, TIME_len) = hms.cview();
}

extern "C" QOR_API void SYSSET() noexcept { g_sysset_icmp = QOR_INT("ICMP", 4); }
