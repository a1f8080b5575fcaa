// QOR_ZVKINT: the entry through which a host solves a problem, by reverse
// communication.  Every call is checked first (units, variables,
// equations); then a call with INFO 20, or any call while no solve is in
// progress, makes a fresh start, and any other call resumes the solve in
// progress where its last request left it (with the sizes of that solve;
// other sizes end it with INFO -9).  The host's IRQSTP is written on
// every return but never read: the entry keeps the sub-step itself, so a
// host that hands back another value has no request skipped.
//
// Out of memory ends the solve in progress with INFO -99 and one line on
// unit 20.
#include <cstdint>

#include "host/host_state.h"
#include "host/zvkint.h"
#include "platform/boundary.h"
#include "qor/solve.h"
#include "runtime/message.h"

namespace qor::host::zvkint {

msg::Box error_box() {
  return msg::Box(CText(msg::kError), {.width = 52, .indent = 15, .text_indent = 0});
}

namespace {

void enter(const Args& a) {
  msg::clear();
  if (!entry_checks(a)) return;
  SolveState& s = host_state().solve;
  if (*a.INFO == kForceFreshStart) {
    *a.INFO = kFreshStartTaken;
  } else if (s.in_progress) {
    // Arrays of other sizes than the solve's would be read out of range.
    if (resume_checks(a, s)) {
      serve(a, false);
    } else {
      end_solve(a, kInputError);
    }
    return;
  }
  if (!problem_checks(a)) {
    s.in_progress = false;
    *a.INFO = kInputError;
    return;
  }
  if (!fresh_start(a)) return;
  call_driver(a);
}

}  // namespace

}  // namespace qor::host::zvkint

extern "C" QOR_API void QOR_ZVKINT(
    const int64_t* N, const int64_t* M, const int64_t* NZ, const int64_t* NOBJ,
    const int64_t* ICASE, int64_t* IWARM, double* X, const double* XLB, const double* XUB,
    const int64_t* IOBJ, double* FOBJ, double* GOBJ, double* HOBJ, int64_t* JCOL,
    int64_t* JROW, double* RESID, double* JAC, const char* PRBTYP, const char* SPCTYP,
    const int64_t* IVUSR, const int64_t* IEUSR, const char* XDESC, const char* EDESC,
    const char* XNAME, const char* DIRNAM, const int64_t* NMOD, const int64_t* NVARU,
    const int64_t* NEQU, const int64_t* IVPTR, const int64_t* IEPTR, const int64_t* IJPTR,
    const char* UNAME, const int64_t* LIW, const int64_t* LRW, const int64_t* LCW, int64_t* IW,
    double* RW, char* CW, const int64_t* IPARM, const double* RPARM, const double* UOMFAC,
    const int64_t* IUOM, int64_t* IREQ, int64_t* IRQSTP, int64_t* INFO, const int64_t* IUOMT,
    const char* SHRDIR, int64_t /*PRBTYP_len*/, int64_t /*SPCTYP_len*/, int64_t /*XDESC_len*/,
    int64_t /*EDESC_len*/, int64_t /*XNAME_len*/, int64_t DIRNAM_len, int64_t /*UNAME_len*/,
    int64_t /*CW_len*/, int64_t SHRDIR_len) noexcept {
  namespace z = qor::host::zvkint;
  // The letters are written only when the set-up gives a soft bound its
  // slack; the host's arrays are writable then.
  const z::Args a{N,     M,     NZ,    NOBJ,  ICASE, IWARM, X,     XLB,   XUB,   IOBJ,
                  FOBJ,  GOBJ,  HOBJ,  JCOL,  JROW,  RESID, JAC,
                  const_cast<char*>(PRBTYP), const_cast<char*>(SPCTYP),
                  IVUSR, IEUSR, XDESC, EDESC, XNAME, DIRNAM, NMOD,  NVARU, NEQU,  IVPTR,
                  IEPTR, IJPTR, UNAME, LIW,   LRW,   LCW,   IW,    RW,    CW,    IPARM,
                  RPARM, UOMFAC, IUOM, IREQ,  IRQSTP, INFO, IUOMT, SHRDIR, DIRNAM_len,
                  SHRDIR_len};
  qor::guard("QOR_ZVKINT", [&] { z::enter(a); },
             [&] {
               qor::host::host_state().solve.in_progress = false;
               *INFO = z::kUntrapped;
             });
}
