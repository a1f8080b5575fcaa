// CLSFIL: close a unit, deleting its file when the status begins with DEL
// and keeping it otherwise (KEP or blanks).  A unit that is not connected is
// left alone, and a preconnected console stream is never deleted.
#include <cstdint>

#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/files.h"

extern "C" QOR_API void CLSFIL(const int64_t* IUNIT,  // in: the unit
                               const char* STATUS,    // in: DEL deletes, anything else keeps
                               int64_t* IERR,         // out: always 0
                               int64_t STATUS_len) noexcept {
  const bool remove = qor::text_eq(qor::CText(STATUS, STATUS_len).sub(1, 3), "DEL");
  qor::io::close(*IUNIT, remove);
  *IERR = 0;
}
