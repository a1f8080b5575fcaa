// QOR_OPNDIR: open an unformatted direct-access file, for QOR_OPEN.
//
// The file is FNAME(1:LFN+5), with no user symbols replaced; a name with
// visible characters beyond that, or beyond 80 characters, is refused rather
// than opened cut.  The status is read from its first three letters as
// OPNFIL reads it (NEW as UNK, SCR a scratch file, anything else fails).
// The record length is handed to the run time unchanged (4-byte words).
#include <algorithm>
#include <cstdint>

#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/files.h"
#include "runtime/file_layer.h"
#include "runtime/string_ops.h"

extern "C" QOR_API void QOR_OPNDIR(const int64_t* IUNIT,  // in: the unit
                                   const char* FNAME,     // in: file name, 80 characters
                                   const int64_t* LFN,    // in: length of the name minus 5
                                   const char* STATUS,    // in: NEW, UNK, OLD or SCR
                                   const int64_t* IRECL,  // in: record length
                                   const char* ACTION,    // in: not used
                                   int64_t* IERR,         // out: 0 opened, 1 failed, 2 bad platform
                                   int64_t FNAME_len, int64_t STATUS_len,
                                   int64_t ACTION_len) noexcept {
  (void)ACTION, (void)ACTION_len;
  if (!qor::platform_ok()) {
    *IERR = 2;
    return;
  }
  *IERR = 0;
  qor::FixedText<3> st;
  qor::upper(st.view(), qor::CText(STATUS, STATUS_len).sub(1, 3));
  if (qor::text_eq(st.cview(), "NEW")) st = qor::CText("UNK");

  qor::io::OpenSpec spec;
  spec.access = qor::io::Access::Direct;
  spec.form = qor::io::Form::Unformatted;
  spec.recl = *IRECL;
  if (qor::text_eq(st.cview(), "UNK"))
    spec.status = qor::io::Status::Unknown;
  else if (qor::text_eq(st.cview(), "OLD"))
    spec.status = qor::io::Status::Old;
  else if (qor::text_eq(st.cview(), "SCR"))
    spec.status = qor::io::Status::Scratch;
  else {
    *IERR = 1;
    return;
  }
  const qor::CText fname(FNAME, FNAME_len);
  const int64_t n =
      std::min(std::clamp<int64_t>(*LFN, -5, qor::kFileNameLen) + 5, std::min(fname.len(), qor::kFileNameLen));
  if (qor::strlenb(fname) > n) {
    *IERR = 1;
    return;
  }
  spec.name = fname.sub(1, n).sv();
  if (qor::io::open(*IUNIT, spec) != 0) *IERR = 1;
}
