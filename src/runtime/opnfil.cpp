// OPNFIL: open a sequential file on a unit, the primitive under QOR_OPEN and
// the routines of the short-lived files.
//
// The name is the first 80 characters of FNAME with its user symbols
// replaced; a name with visible characters beyond them, or one whose
// substitution does not fit 80 characters, is refused rather than opened
// cut.  The status is read from its first three letters: NEW acts as UNK
// (an existing file is reused and cut by the first write, a missing one
// created), OLD needs an existing file, SCR opens an anonymous scratch file
// that vanishes at close.  Any other status opens nothing and fails, so a
// caller never writes to a unit it believes open.
#include <cstdint>

#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/symbols.h"
#include "runtime/file_layer.h"
#include "runtime/string_ops.h"

namespace qor {

bool platform_ok() {
  const int64_t icmp = QOR_INT("ICMP", 4);
  return icmp >= 1 && icmp <= QOR_INT("MXCM", 4);
}

bool name_field(CText fname, CText& out) {
  out = fname.sub(1, kFileNameLen);
  return strlenb(fname) <= kFileNameLen;
}

int64_t open_sequential(int64_t unit, CText fname, CText status, int64_t iunf, bool append) {
  if (!platform_ok()) return 2;
  FixedText<3> st;
  upper(st.view(), status.sub(1, 3));
  if (text_eq(st.cview(), "NEW")) st = "UNK";

  CText field;
  if (!name_field(fname, field)) return 1;
  FixedText<kFileNameLen> work;
  int64_t nerr = 0;
  symbol(field, work.view(), nerr);
  if (nerr > 0) return 1;

  io::OpenSpec spec;
  spec.name = work.cview().sub(1, strlenb(work.cview())).sv();
  if (text_eq(st.cview(), "UNK"))
    spec.status = io::Status::Unknown;
  else if (text_eq(st.cview(), "OLD"))
    spec.status = io::Status::Old;
  else if (text_eq(st.cview(), "SCR"))
    spec.status = io::Status::Scratch;
  else
    return 1;
  if (iunf != 0 && iunf != 1) return 1;
  spec.form = iunf == 1 ? io::Form::Unformatted : io::Form::Formatted;
  spec.append = append;
  return io::open(unit, spec) == 0 ? 0 : 1;
}

}  // namespace qor

extern "C" QOR_API void OPNFIL(const int64_t* IUNIT,  // in: the unit
                               const char* FNAME,     // in: file name, 80 characters
                               const int64_t* LFN,    // in: not used
                               const char* STATUS,    // in: NEW, UNK, OLD or SCR
                               const int64_t* IUNF,   // in: 0 formatted, 1 unformatted
                               const char* ACTION,    // in: not used
                               int64_t* IERR,         // out: 0 opened, 1 failed, 2 bad platform
                               int64_t FNAME_len, int64_t STATUS_len, int64_t ACTION_len) noexcept {
  (void)LFN, (void)ACTION, (void)ACTION_len;
  *IERR = qor::open_sequential(*IUNIT, qor::CText(FNAME, FNAME_len), qor::CText(STATUS, STATUS_len),
                               *IUNF, false);
}
