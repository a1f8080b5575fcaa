// SYSTIM: the current time of day as an 8-character text "hh:mm:ss" (hour in
// two columns).  On a platform without a clock the text is left as it was.
// The platform code is read at every call.
#include <cstdint>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/console.h"
#include "qor/symbols.h"
#include "runtime/clock.h"

extern "C" QOR_API void SYSTIM(char* TIME,  // out: 8 characters
                               int64_t TIME_len) noexcept {
  if (!qor::clock::has_time_service(QOR_INT("ICMP", 4))) return;
  const qor::clock::Now t = qor::clock::now();
  qor::FixedText<8> hms;
  qor::fmt::Line(hms).i(t.hour, 2).a(":").i(t.minute, 2, 2).a(":").i(t.second, 2, 2);
  qor::Text(TIME, TIME_len) = hms.cview();
}
