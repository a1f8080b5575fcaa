// GENFMT: fit an output layout that ends in the no-line-end item ",$)" to the
// console of the platform.  LEN is the last visible position of the layout;
// on the consoles that cannot keep a line open (platform codes 4, 5 and 7)
// the last three characters become ")  " and LEN is 2 less, so the line is
// closed.  The platform code is read at every call.
#include <cstdint>

#include "platform/ftext.h"
#include "qor/console.h"
#include "qor/symbols.h"
#include "runtime/string_ops.h"

extern "C" QOR_API void GENFMT(char* FMT,     // in/out: the layout
                               int64_t* LEN,  // out: its used length
                               int64_t FMT_len) noexcept {
  const qor::Text fmt(FMT, FMT_len);
  *LEN = qor::strlenb(fmt);
  const int64_t icmp = QOR_INT("ICMP", 4);
  if ((icmp == 4 || icmp == 5 || icmp == 7) && *LEN >= 3) {
    fmt.sub(*LEN - 2, *LEN) = ")  ";
    *LEN -= 2;
  }
}
