// The rolling store of quasi-Newton pairs: the steps of the pairs, the
// oldest pair dropped, the products of the others formed again.
#include "sqp/pair_store.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "qor/quasi_newton.h"
#include "qor/vectors.h"
#include "sqp/sqp_state.h"

namespace qor::sqp {

namespace {

constexpr double kEps20 = 1e-20;

StepStore& steps() { return state().steps; }

double* column(double* base, int64_t n, int64_t k) { return base + (k - 1) * n; }

}  // namespace

bool reserve_steps(int64_t n, int64_t nu1) noexcept {
  StepStore& st = steps();
  if (st.s != nullptr && st.n == n && st.capacity == nu1) return true;
  st.release();
  if (n <= 0 || nu1 <= 0 || n > INT64_MAX / nu1) return false;
  const int64_t len = n * nu1;
  if (static_cast<uint64_t>(len) > SIZE_MAX / sizeof(double)) return false;
  st.s = new (std::nothrow) double[static_cast<size_t>(len)];
  if (st.s == nullptr) return false;
  st.n = n;
  st.capacity = nu1;
  return true;
}

void record_step(int64_t k, const double* s) noexcept {
  StepStore& st = steps();
  if (st.s == nullptr || k < 1 || k > st.capacity) return;
  std::copy(s, s + st.n, column(st.s, st.n, k));
  st.known = k;
}

bool steps_known(int64_t npair) noexcept {
  const StepStore& st = steps();
  return st.s != nullptr && npair >= 0 && npair <= st.capacity && st.known >= npair;
}

void drop_oldest(const PairStore& p) noexcept {
  StepStore& st = steps();
  const int64_t n = p.n, np = *p.npair;
  if (np < 1) return;
  for (int64_t k = 2; k <= np; ++k) {
    std::copy(column(p.ymat, n, k), column(p.ymat, n, k) + n, column(p.ymat, n, k - 1));
    std::copy(column(st.s, n, k), column(st.s, n, k) + n, column(st.s, n, k - 1));
    p.rhoy[k - 2] = p.rhoy[k - 1];
  }
  *p.npair = np - 1;
  st.known = np - 1;
}

void rebuild_products(const PairStore& p) noexcept {
  StepStore& st = steps();
  const int64_t n = p.n;
  for (int64_t k = 1; k <= *p.npair; ++k) {
    const double* s = column(st.s, n, k);
    double* b = column(p.bsmat, n, k);
    const int64_t before = k - 1;
    BVECTR(&n, &before, p.hdiag, p.rhoy, p.rhob, p.ymat, p.bsmat, s, b);
    const double sbs = DOTPRD(&n, b, s);
    p.rhob[k - 1] = -1.0 / (sbs > kEps20 ? sbs : kEps20);
  }
}

void forget_steps() noexcept { steps().known = 0; }

}  // namespace qor::sqp
