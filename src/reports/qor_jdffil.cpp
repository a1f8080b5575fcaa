// QOR_JDFFIL: the Jacobian data file.  So far the write mode only leaves
// the Jacobian divided by the scale factors, as its callers rely on, and
// writes no file; the read mode is refused.
#include <cstdint>

#include "qor/reports.h"
#include "qor/sqp.h"

extern "C" QOR_API void QOR_JDFFIL(
    const char* /*JDIR*/, const char* /*JNAME*/, int64_t* NEQ, double* JAC, int64_t* JCOL,
    int64_t* JROW, const double* XSCALE, int64_t* /*NG*/, double* /*GOBJ*/, int64_t* /*IOBJ*/,
    int64_t* /*NV*/, double* /*X*/, const int64_t* /*IVUSR*/, char* /*PRBTYP*/,
    char* /*SPCTYP*/, char* /*XDESC*/, char* /*XNAME*/, int64_t* /*NJREAD*/,
    const int64_t* /*NMAX*/, const int64_t* /*NZMAX*/, const int64_t* JMODE, int64_t* ISTAT,
    int64_t /*JDIR_len*/, int64_t /*JNAME_len*/, int64_t /*PRBTYP_len*/,
    int64_t /*SPCTYP_len*/, int64_t /*XDESC_len*/, int64_t /*XNAME_len*/) noexcept {
  if (*JMODE == 1) {
    *ISTAT = -2;
    return;
  }
  const int64_t divide = 2;
  SCALEJ(NEQ, JCOL, JROW, XSCALE, JAC, &divide);
}
