// SYSDAT: the current date as a 9-character text " d-MON-yy", the text of
// SYSDAT2K with the century dropped.
#include <cstdint>

#include "platform/ftext.h"
#include "qor/console.h"

extern "C" QOR_API void SYSDAT(char* DATE,  // out: 9 characters
                               int64_t DATE_len) noexcept {
  qor::FixedText<11> d;
  SYSDAT2K(d.c, d.size());
  qor::FixedText<9> short_date;
  short_date.sub(1, 7) = d.sub(1, 7);
  short_date.sub(8, 9) = d.sub(10, 11);
  qor::Text(DATE, DATE_len) = short_date.cview();
}
