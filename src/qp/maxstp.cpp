// MAXSTP: the ratio test of the QP.  Along the direction SDIR from the step
// D, the nearest finite inactive bound entry (blank flag) that the direction
// approaches gives the step BETA and the blocking constraint IADD.
//
// A rate counts only when it moves towards the bound and its magnitude,
// relative to max(1, SNRM), is above TOL.  Equal steps go to the later entry
// (the test is <=).  A bound that D already violates gives a negative step;
// that step is made exactly 0 only when the bound lies within TOL of D, so a
// violation is undone however large the direction is.
//
// About half the entries move towards their bound, in no order a branch can
// foresee, so the entries are taken in blocks: a pass without branches
// lists the entries of a block that approach their bound faster than TOL,
// and only those are tested further, in the order of the entries.
#include <cmath>
#include <cstdint>

#include "platform/views.h"
#include "qor/qp_working_set.h"

namespace {

constexpr int64_t kBlock = 256;  // entries listed at a time

// The entries of one list (lower or upper bounds) as the test reads them.
struct BoundList {
  const int64_t* var;   // variable of each entry (1-based)
  const double* value;  // bound value of each entry (1-based)
  const char* flag;     // flag of each entry (0-based)
  double sign;          // 1 for lower bounds, -1 for upper: rate = sign * SDIR(v)
  int64_t first_label;  // label of entry 1 (M + 1 for the lower list)
};

struct Nearest {
  double beta;
  int64_t iadd = 0;
};

// Entries first..last of a list, in order, against the nearest step so far.
void test_entries(const BoundList& l, int64_t first, int64_t last, const double* d,
                  const double* sdir, double tol, double scale, Nearest& best) {
  const double still = 0.0;  // the rate read for an entry without a variable
  int64_t listed[kBlock];
  for (int64_t start = first; start <= last; start += kBlock) {
    const int64_t end = start + kBlock - 1 < last ? start + kBlock - 1 : last;
    int64_t count = 0;
    for (int64_t e = start; e <= end; ++e) {
      const int64_t v = l.var[e - 1];
      const bool open = (l.flag[e - 1] == ' ') & (v >= 1);
      const double* at = open ? &sdir[v - 1] : &still;  // SDIR is read where it was
      const double rate = l.sign * *at;
      listed[count] = e;
      count += open & (rate < 0.0) & (std::fabs(rate) > tol);
    }
    // The division by scale >= 1 never makes a magnitude larger, so an
    // entry left out above fails this test too.
    for (int64_t k = 0; k < count; ++k) {
      const int64_t e = listed[k], v = l.var[e - 1];
      const double rate = l.sign * sdir[v - 1];
      if (!(std::fabs(rate) / scale > tol)) continue;
      const double bound = l.value[e - 1], dv = d[v - 1];
      double step = (l.sign > 0.0 ? bound - dv : dv - bound) / rate;
      if (step <= best.beta) {
        if (step <= 0.0 && std::fabs(bound - dv) <= tol) step = 0.0;
        best.beta = step;
        best.iadd = l.first_label + e - 1;
      }
    }
  }
}

}  // namespace

extern "C" QOR_API void MAXSTP(
    const int64_t* M, const int64_t* NLQ, const int64_t* NUQ, const double* D, const double* SDIR,
    const double* XMIN, const double* XMAX, const int64_t* ILB, const int64_t* IUB,
    const char* BNDFLG,    // (NLQ+NUQ) flags of 1 character, blank = candidate
    const double* SNRM,    // max |SDIR|
    const double* STPLEN,  // step to the minimum (cap)
    double* BETA,          // out: step to the nearest bound
    int64_t* IADD,         // out: its constraint, 0 for none
    const double* TOL, int64_t /*BNDFLG_len*/) noexcept {
  const int64_t m = *M, nlq = *NLQ, nuq = *NUQ;
  const double tol = *TOL;
  const double scale = std::fmax(1.0, *SNRM);
  Nearest best{std::fabs(*STPLEN)};
  const BoundList lower{ILB, XMIN, BNDFLG, 1.0, m + 1};
  const BoundList upper{IUB, XMAX, BNDFLG + (nlq > 0 ? nlq : 0), -1.0, m + nlq + 1};
  test_entries(lower, 1, nlq, D, SDIR, tol, scale, best);
  test_entries(upper, 1, nuq, D, SDIR, tol, scale, best);
  *BETA = best.beta;
  *IADD = best.iadd;
}
