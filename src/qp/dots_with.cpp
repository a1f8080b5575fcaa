// dots_with: several dot products with one vector in one pass (dots_with.h).
// Compiled without contraction, as DOTPRD is, so that each product is
// rounded before it is added.
#pragma GCC optimize("fp-contract=off")

#include "qp/dots_with.h"

#include <cstdint>

namespace qor::qp {

namespace {

constexpr int64_t kAtOnce = 8;

// C sums side by side, each over i in order.  The loop over the sums is
// unrolled, so that they stay in registers at every optimisation level, and
// the pass is a call of its own: inlined into a caller that returns the sums
// in a struct, the compiler kept them in memory, at three times the cost.
template <int C>
[[gnu::noinline]] void pass(int64_t n, const double* x, const double* const* a, double* s) {
  double acc[C] = {};
  for (int64_t i = 0; i < n; ++i) {
    const double xi = x[i];
#pragma GCC unroll 8
    for (int k = 0; k < C; ++k) acc[k] += a[k][i] * xi;
  }
  for (int k = 0; k < C; ++k) s[k] = acc[k];
}

}  // namespace

void dots_with(int64_t n, const double* x, const double* const* a, int64_t count, double* s) {
  for (int64_t base = 0; base < count; base += kAtOnce) {
    const int64_t c = count - base < kAtOnce ? count - base : kAtOnce;
    const double* const* ab = a + base;
    double* sb = s + base;
    switch (c) {
      case 1: pass<1>(n, x, ab, sb); break;
      case 2: pass<2>(n, x, ab, sb); break;
      case 3: pass<3>(n, x, ab, sb); break;
      case 4: pass<4>(n, x, ab, sb); break;
      case 5: pass<5>(n, x, ab, sb); break;
      case 6: pass<6>(n, x, ab, sb); break;
      case 7: pass<7>(n, x, ab, sb); break;
      default: pass<8>(n, x, ab, sb); break;
    }
  }
}

TwoDots two_dots_with(int64_t n, const double* x, const double* a, const double* b) {
  const double* const v[2] = {a, b};
  double s[2];
  pass<2>(n, x, v, s);
  return TwoDots{s[0], s[1]};
}

}  // namespace qor::qp
