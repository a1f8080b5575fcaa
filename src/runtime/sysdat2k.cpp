// SYSDAT2K: the current date as an 11-character text " d-MON-yyyy" (day in
// two columns), or " 1-JAN-1990" on a platform without a date service.  The
// platform code is read at every call.
#include <cstdint>

#include "platform/ftext.h"
#include "qor/console.h"
#include "runtime/clock.h"

extern "C" QOR_API void SYSDAT2K(char* DATE,  // out: 11 characters
                                 int64_t DATE_len) noexcept {
  qor::FixedText<11> d;
  qor::clock::date_text(qor::clock::now(), d);
  qor::Text(DATE, DATE_len) = d.cview();
}
