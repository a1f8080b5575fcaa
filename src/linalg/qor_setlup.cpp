// QOR_SETLUP: the controls of the sparse factorisation from the settings.
//
// The library's defaults first, then the density switch, pivot threshold,
// drop tolerance and pivot zero of QORHSL; the message units (the solver
// report at LU print level 1, none otherwise); the pivot column search,
// which takes the longest Jacobian row (MAXVR) when it is 0 and keeps that
// value in the setting; the BLAS level, the minimum block size and the two
// switches.
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/views.h"
#include "qor/basis.h"
#include "qor/sparse.h"

extern "C" QOR_API void QOR_SETLUP(int64_t* ICNTL,          // out: ICNTL(20)
                                   double* CNTL) noexcept {  // out: CNTL(10)
  MA48ID(CNTL, ICNTL);
  const qor::Vec<double> cntl(CNTL);
  const qor::Vec<int64_t> icntl(ICNTL);
  cntl(1) = QORHSL.DNSSW;
  cntl(2) = QORHSL.PIVTHR;
  cntl(3) = QORHSL.DRPTOL;
  cntl(4) = QORHSL.PIVZER;
  const int64_t unit = QORPRT.LUPRT == 1 ? QORUNT.OUT : -1;
  icntl(1) = unit;
  icntl(2) = unit;
  if (QORHSL.PIVCOL == 0) QORHSL.PIVCOL = QORSPR.MAXVR;
  icntl(4) = QORHSL.PIVCOL;
  icntl(5) = QORHSL.BLASLV;
  icntl(6) = QORHSL.MINBLK;
  icntl(10) = QORHSL.ICNT10;
  icntl(11) = QORHSL.ICNT11;
}
