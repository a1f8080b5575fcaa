// LSOLVB: solves E x = b or E^T x = b with the LA05-type factors.
//
// Plain: the lower part is applied to b oldest first, then U is
// back-substituted in reverse pivot order; a row's dot product is formed only
// when one of its columns has received a non-zero component (the row is
// flagged through the sign of its start pointer, which is positive again on
// return).  Transposed: forward substitution with U^T in pivot order, then
// the lower part transposed, newest first.  A negative status G (an earlier
// failure) refuses the solve with a message and leaves RHS as it is; so does
// storage shorter than the order, which cannot hold a set of factors, and
// factors whose held storage was given up (la05.h).  Out
// of memory (in that message) gives the boundary guard's line on unit 20;
// LSOLVB has no status word of its own.
#include "linalg/la05.h"
#include "platform/boundary.h"
#include "qor/linalg.h"
#include "runtime/message.h"

namespace {

using qor::la05::Factors;

void solve_plain(const Factors& f, qor::Vec<double> rhs) {
  const LSOLVD_block& s = LSOLVD;
  for (int64_t k = f.ia; k >= f.ia - s.LENL + 1; --k) {
    const double v = rhs(f.ind(k, 1));
    if (v != 0.0) rhs(f.ind(k, 2)) += f.a(k) * v;
  }
  for (int64_t i = 1; i <= f.n; ++i) {
    f.w(i) = rhs(i);
    rhs(i) = 0.0;
  }
  for (int64_t p = f.n; p >= 1; --p) {
    const int64_t i = f.iw(p, 3);
    double sum = f.w(i);
    if (f.ip(i, 1) < 0) {
      f.ip(i, 1) = -f.ip(i, 1);
      for (int64_t k = f.row_start(i) + 1; k <= f.row_end(i); ++k)
        sum -= f.a(k) * rhs(f.ind(k, 2));
    }
    if (sum == 0.0) continue;
    const int64_t k0 = f.row_start(i);
    const int64_t j = f.ind(k0, 2);
    rhs(j) = sum / f.a(k0);
    for (int64_t k = f.col_start(j) + 1; k <= f.col_end(j); ++k) {
      const int64_t r = f.ind(k, 1);
      if (f.ip(r, 1) > 0) f.ip(r, 1) = -f.ip(r, 1);
    }
  }
}

void solve_transposed(const Factors& f, qor::Vec<double> rhs) {
  const LSOLVD_block& s = LSOLVD;
  for (int64_t i = 1; i <= f.n; ++i) {
    f.w(i) = rhs(i);
    rhs(i) = 0.0;
  }
  for (int64_t p = 1; p <= f.n; ++p) {
    double v = f.w(f.iw(p, 4));
    if (v == 0.0) continue;
    const int64_t i = f.iw(p, 3);
    const int64_t k0 = f.row_start(i);
    v /= f.a(k0);
    rhs(i) = v;
    for (int64_t k = k0 + 1; k <= f.row_end(i); ++k) f.w(f.ind(k, 2)) -= v * f.a(k);
  }
  for (int64_t k = f.ia - s.LENL + 1; k <= f.ia; ++k) {
    const double v = rhs(f.ind(k, 2));
    if (v != 0.0) rhs(f.ind(k, 1)) += f.a(k) * v;
  }
}

}  // namespace

extern "C" QOR_API void LSOLVB(const double* A05, const int64_t* IND, const int64_t* IA,
                               const int64_t* NQP,
                               int64_t* IP,        // in, restored: row starts flagged inside
                               const int64_t* IW05,
                               double* W05,        // out: plain solve, b with the lower part applied
                               const double* G,    // in: status of the factors
                               double* RHS,        // in/out: b on entry, x on return
                               const int64_t* LTRANS) noexcept {
  qor::guard(
      "LSOLVB",
      [&] {
        const int64_t n = *NQP, ia = *IA;
        if (*G < 0.0 || ia < n) {
          qor::la05::note("Error return from LSOLVB because earlier entry gave error return",
                          "OUT", true);
          return;
        }
        if (n < 1) return;
        // The solves only read A05, IND and IW05.
        Factors f(const_cast<double*>(A05), const_cast<int64_t*>(IND), ia, n, IP,
                  const_cast<int64_t*>(IW05), W05);
        if (qor::la05::attach_held(f) == qor::la05::Where::lost) {
          qor::la05::note("Error return from LSOLVB because the held factors were given up", "OUT",
                          true);
          return;
        }
        if (qor::is_true(*LTRANS))
          solve_transposed(f, qor::Vec<double>(RHS));
        else
          solve_plain(f, qor::Vec<double>(RHS));
      },
      [] { qor::msg::clear(); });
}
