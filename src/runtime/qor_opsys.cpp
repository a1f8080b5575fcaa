// QOR_OPSYS: the code of an operating-system name in the table QOROSN
// ("VMS ", "UNIX", "DOS ", "OS2 ", "CMS ", "MVS ", "WNT " give 1 to 7).
// A name without visible characters gives 0; a name of more than four
// visible characters, or one not in the table, gives -1.  The name is
// compared after left-trimming and upper-casing, on four characters.
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "qor/files.h"
#include "runtime/string_ops.h"

extern "C" QOR_API int64_t QOR_OPSYS(const char* NAME,  // in: operating-system name
                                     int64_t NAME_len) noexcept {
  const qor::CText name(NAME, NAME_len);
  const int64_t n = qor::strlen(name);
  if (n == 0) return 0;
  if (n > 4) return -1;
  qor::FixedText<4> key;
  const int64_t first = qor::nextc(name, 1);
  qor::upper(key.view(), name.sub(first, first + 3));
  for (int64_t code = 1; code <= 7; ++code)
    if (qor::text_eq(key.cview(), qor::ctext_of(QOROSN.OSNAME[code - 1]))) return code;
  return -1;
}
