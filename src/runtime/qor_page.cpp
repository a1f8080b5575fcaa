// QOR_PAGE: start a new page on a report unit, as one record holding the
// form feed (code 12).  A failed write is ignored.
#include <cstdint>

#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/console.h"

extern "C" QOR_API void QOR_PAGE(const int64_t* IUNIT) noexcept {
  qor::io::write_record(*IUNIT, qor::CText("\f", 1));
}
