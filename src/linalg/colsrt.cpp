// COLSRT: permutes a real vector in place, X(i) := X(|ICOL(i)|), following
// the cycles of the permutation, so each cycle costs one pass and one saved
// value.
//
// The magnitudes of ICOL are checked to be a permutation of 1..N before
// anything moves (one pass with IPERM as the marks): a repeated or
// out-of-range magnitude stops at once with IERR -145 and the message, X
// untouched.  So nothing is ever indexed outside 1..N and no cycle can fail
// to close.
#include <cstdint>

#include "linalg/basis_shared.h"
#include "platform/views.h"
#include "qor/basis_solve.h"
#include "runtime/message.h"

namespace qor::basis {

int64_t magnitude(int64_t v) noexcept {
  // The most negative value has no magnitude in range; 0 is never valid.
  return v == INT64_MIN ? 0 : (v < 0 ? -v : v);
}

namespace {

constexpr int64_t kBadPermutation = -145;

// Marks in IPERM: every |ICOL(i)| in 1..n and met once.
bool is_permutation(int64_t n, Vec<const int64_t> icol, Vec<int64_t> mark) noexcept {
  for (int64_t i = 1; i <= n; ++i) mark(i) = 0;
  for (int64_t i = 1; i <= n; ++i) {
    const int64_t j = magnitude(icol(i));
    if (j < 1 || j > n || mark(j) != 0) return false;
    mark(j) = 1;
  }
  return true;
}

void report_bad_permutation() noexcept {
  msg::buffer_line(1) = " Possible infinite loop in sorting routine.";
  msg::buffer_line(2) =
      " The integer vector provided to this routine is not in an allowable form.";
  msg::buffer_line(3) = " Please call Velmoraand report the error message.";
  msg::send("OUT");
}

}  // namespace

bool permute_by_columns(int64_t n, int64_t* iperm, const int64_t* icol, double* x) noexcept {
  const Vec<int64_t> visit(iperm);
  const Vec<const int64_t> col(icol);
  const Vec<double> v(x);
  if (!is_permutation(n, col, visit)) {
    report_bad_permutation();
    return false;
  }
  // visit(i) < 0: not yet moved; its magnitude is the source of position i.
  for (int64_t i = 1; i <= n; ++i) visit(i) = -magnitude(col(i));
  for (int64_t s = 1; s <= n; ++s) {
    if (visit(s) > 0) continue;
    const double saved = v(s);
    int64_t cur = s;
    visit(cur) = -visit(cur);
    for (int64_t j = visit(cur); j != s; j = visit(cur)) {
      v(cur) = v(j);
      cur = j;
      visit(cur) = -visit(cur);
    }
    v(cur) = saved;
  }
  return true;
}

}  // namespace qor::basis

extern "C" QOR_API void COLSRT(const int64_t* N,
                               int64_t* IPERM,       // (N) work
                               const int64_t* ICOL,  // (N) signed sources
                               double* X,            // (N) in/out
                               int64_t* IERR) noexcept {
  if (!qor::basis::permute_by_columns(*N, IPERM, ICOL, X)) *IERR = qor::basis::kBadPermutation;
}
