// QOR_SETBND: close the bounds of the fixed variables onto their values and
// turn the non-basic list of QOR_SETSPC into the initial active bounds.
//
// IZ(1..N-M) holds -j for each listed variable j.  The lower entry of a
// fixed variable takes the first place not yet taken (NFIX counts them), its
// constraint number M+i replacing the variable's -j, and both its bounds
// become its value.  When the start word is below 3, the free variables that
// are listed follow the same way: the lower entries first (M+i), then the
// upper entries (M+NLB+i) of those that had no lower entry.  So the list
// ends as the lower bounds of the fixed variables, then the bounds of the
// degrees of freedom, all active.
#include <cstdint>

#include "common/data_blocks.h"
#include "host/problem_checks.h"
#include "platform/boundary.h"
#include "platform/views.h"
#include "qor/problem_setup.h"

namespace {

// Look for j in IZ(k+1..last); when found, take place k+1 for `constraint`,
// the entry there moving to where j was.  Returns whether j was found.
bool take_place(qor::Vec<int64_t> iz, int64_t& k, int64_t last, int64_t j, int64_t constraint) {
  for (int64_t p = k + 1; p <= last; ++p) {
    if (iz(p) != j && iz(p) != -j) continue;
    ++k;
    iz(p) = iz(k);
    iz(k) = constraint;
    return true;
  }
  return false;
}

void count_box(int64_t nfix, int64_t dof) {
  qor::host::fixed_count_box("SETBND", nfix, dof, 6,
                             {"  Action : Make sure the total number of NEITHER and",
                              "  and OPTIMIZE (for the parameter case) or NEITHER",
                              "  and PARAMETER (for the optimization case) variables"});
}

}  // namespace

extern "C" QOR_API void QOR_SETBND(const int64_t* N, const int64_t* M, const int64_t* NLB,
                                   const int64_t* NUB,
                                   const int64_t* ILB, const int64_t* IUB,  // variable of each entry
                                   const double* X,
                                   double* BL, double* BU,  // in/out: bound of each entry
                                   int64_t* IZ,             // in/out: the non-basic list
                                   const char* FIXFLG,      // (N) "*" fixed in the case
                                   const int64_t* ISTART,   // below 3: free variables on a bound
                                   int64_t* IERR,  // out: -1 on failure, else as passed
                                   int64_t FIXFLG_len) noexcept {
  qor::guard(
      "QOR_SETBND",
      [&] {
        const int64_t m = *M, nlb = *NLB, nub = *NUB, dof = *N - *M;
        const qor::Vec<const int64_t> ilb(ILB), iub(IUB);
        const qor::Vec<const double> x(X);
        const qor::Vec<double> bl(BL), bu(BU);
        const qor::Vec<int64_t> iz(IZ);
        const qor::CTextArray fixflg(FIXFLG, FIXFLG_len);
        auto fixed = [&](int64_t j) { return fixflg(j).ch(1) == '*'; };

        int64_t nfix = 0;
        QORFIX.NFIX = 0;
        for (int64_t i = 1; i <= nlb; ++i) {
          const int64_t j = ilb(i);
          if (!fixed(j)) continue;
          bl(i) = x(j);
          take_place(iz, nfix, dof, j, m + i);
        }
        QORFIX.NFIX = nfix;
        for (int64_t i = 1; i <= nub; ++i)
          if (fixed(iub(i))) bu(i) = x(iub(i));
        if (nfix > dof) {
          count_box(nfix, dof);
          *IERR = -1;
          return;
        }
        QORFIX.NODOF = (dof - nfix == 0) ? 1 : 0;
        if (*ISTART >= 3) return;

        int64_t k = nfix;
        for (int64_t i = 1; i <= nlb; ++i)
          if (!fixed(ilb(i))) take_place(iz, k, dof, ilb(i), m + i);
        for (int64_t i = 1; i <= nub; ++i)
          if (!fixed(iub(i))) take_place(iz, k, dof, iub(i), m + nlb + i);
      },
      [&] { qor::host::fail_check(IERR); });
}
