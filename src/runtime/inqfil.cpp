// INQFIL: does a file exist (IMODE 1), is a unit connected (IMODE 2).
//
// The file name is taken as OPNFIL takes it: the first 80 characters with
// the user symbols replaced.  A name that reaches beyond 80 characters is
// not found; one whose substitution fails gives IERR 1, and so does running
// out of memory while the file is looked for (IVAL false).
#include <cstdint>

#include "platform/boundary.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "runtime/file_layer.h"
#include "runtime/string_ops.h"

extern "C" QOR_API void INQFIL(const int64_t* IUNIT,  // in: the unit (IMODE 2)
                               const char* FNAME,     // in: file name, 80 characters (IMODE 1)
                               const int64_t* LFN,    // in: not used
                               int64_t* IVAL,         // out: the answer, -1 true, 0 false
                               const int64_t* IMODE,  // in: 1 file exists, 2 unit open
                               int64_t* IERR,         // out: 0, 1 bad IMODE or name, 2 bad platform
                               int64_t FNAME_len) noexcept {
  (void)LFN;
  if (!qor::platform_ok()) {
    *IERR = 2;
    return;
  }
  qor::CText field;
  const bool fits = qor::name_field(qor::CText(FNAME, FNAME_len), field);
  qor::FixedText<qor::kFileNameLen> work;
  int64_t nerr = 0;
  if (fits) qor::symbol(field, work.view(), nerr);
  if (nerr > 0) {
    *IERR = 1;
    *IVAL = 0;
    return;
  }
  *IERR = 0;
  *IVAL = 0;
  switch (*IMODE) {
    case 1:
      qor::guard(
          "INQFIL",
          [&] { *IVAL = qor::logical(fits && qor::io::file_exists(work.cview().trimmed().sv())); },
          [&] { *IERR = 1; });
      break;
    case 2: *IVAL = qor::logical(qor::io::is_open(*IUNIT)); break;
    default: *IERR = 1; break;
  }
}
