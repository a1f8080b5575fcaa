// Dot products of several vectors with one vector, in one pass over them.
//
// Each sum runs over the indices in order, as DOTPRD adds them, so every
// result is DOTPRD's to the last bit; but up to eight sums run side by side,
// which the processor adds at once where DOTPRD's single sum waits for each
// addition before the next.  The products of a limited-memory matrix with a
// vector (BVECTR, HVECTR) and the pairs of sums of the QP iteration use it.
#ifndef QOR_QP_DOTS_WITH_H
#define QOR_QP_DOTS_WITH_H

#include <cstdint>

namespace qor::qp {

// s[k] := sum over i = 0..n-1 of a[k][i] * x[i] for k = 0..count-1 (plain
// 0-based pointers; n <= 0 gives zeros).
void dots_with(int64_t n, const double* x, const double* const* a, int64_t count, double* s);

// The two sums a'x and b'x.
struct TwoDots {
  double a = 0.0, b = 0.0;
};
TwoDots two_dots_with(int64_t n, const double* x, const double* a, const double* b);

}  // namespace qor::qp

#endif
