// QOR_GETLOWER: the effective lower bound of a variable for the active-set
// start, and whether it is finite in display units (effective_bound.cpp).
#include <cstdint>

#include "qor/problem_setup.h"
#include "runtime/effective_bound.h"

extern "C" QOR_API void QOR_GETLOWER(const int64_t* J,  // the variable's solver position
                                     const int64_t* /*IVUSR*/,
                                     const char* BNDTYP, const double* X, const double* XLB,
                                     const double* STEPB, const double* UOMFAC,
                                     const int64_t* IUOM, const int64_t* NSLK,
                                     const int64_t* ISW,  // 1: test in display units
                                     int64_t* FOUND,      // out: 1 a finite lower bound
                                     double* BLOW,        // out: the bound, internal units
                                     const int64_t* IUOMT, int64_t BNDTYP_len) noexcept {
  qor::runtime::effective_bound(
      qor::runtime::BoundSide::Lower,
      {J, BNDTYP, BNDTYP_len, X, XLB, STEPB, UOMFAC, IUOM, NSLK, ISW, IUOMT}, FOUND, BLOW);
}
