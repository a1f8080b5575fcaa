// QORRPT: the solution report of a solve.  So far it keeps the words its
// caller relies on (the next report iteration, the report stage, the merit
// values of iteration 1) and writes no report lines.
#include <cstdint>

#include "common/data_blocks.h"
#include "qor/reports.h"

extern "C" QOR_API void QORRPT(
    const int64_t* /*N*/, const int64_t* /*M*/, const int64_t* /*NCON*/,
    const int64_t* /*NCONN*/, const int64_t* /*NLB*/, const int64_t* /*NUB*/,
    const int64_t* /*ILB*/, const int64_t* /*IUB*/, const double* /*X*/,
    const double* /*FOBJ*/, const double* /*RESID*/, const int64_t* /*ICONN*/,
    double* /*ALAM*/, const int64_t* /*NACTP*/, const int64_t* /*IACTP*/,
    const double* /*OBJM*/, const double* /*RESM*/, const int64_t* /*ITBEST*/,
    const int64_t* ITER, int64_t* NXTRPT, const int64_t* /*NFEVAL*/,
    const int64_t* /*NJEVAL*/, int64_t* INFO, const int64_t* IPRINT, const double* /*BL*/,
    const double* /*BU*/, const int64_t* /*MAXIT*/, const double* /*ACCRES*/,
    const double* /*ACCOBJ*/, const double* /*EPS*/, const char* /*BNDTYP*/,
    const double* /*XSCALE*/, const char* /*XDESC*/, const char* /*EDESC*/,
    const double* /*TLU*/, const double* /*TQP*/, const double* MERIT,
    const double* /*OBJUSR*/, double* MERBAS, double* MERLST, const char* /*PRBTYP*/,
    const char* /*SPCTYP*/, const double* /*XLB*/, const double* /*XUB*/,
    const double* /*STEPB*/, const double* /*XBASE*/, const double* /*XLAST*/,
    const int64_t* /*IVUSR*/, const int64_t* /*IEUSR*/, const char* /*MODACT*/,
    const double* /*UOMFAC*/, const int64_t* /*IUOM*/, const int64_t* /*IUOMT*/,
    int64_t /*BNDTYP_len*/, int64_t /*XDESC_len*/, int64_t /*EDESC_len*/,
    int64_t /*PRBTYP_len*/, int64_t /*SPCTYP_len*/, int64_t /*MODACT_len*/) noexcept {
  const int64_t iter = *ITER;
  const int64_t iprint = *IPRINT;
  *NXTRPT = iter + (iprint < 0 ? -iprint : iprint);
  if (iter == 1) {
    *MERBAS = *MERIT;
    *MERLST = *MERIT;
  }
  if (iprint == 0) return;
  QORINF.JSTAT = iter == 0 ? 3 : (*INFO > 0 ? 5 : 4);
}
