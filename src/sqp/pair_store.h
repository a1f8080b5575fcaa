// The store of quasi-Newton pairs when it is full: instead of emptying it
// (and losing every curvature it holds), the oldest pair leaves and the
// others stay.  The store holds each pair's gradient difference y_k and the
// product b_k = B_{k-1} s_k of its step with the approximation as it stood
// before the pair; dropping pair 1 changes every later B_{k-1}, so the
// products are formed again from the steps s_k, which this family keeps
// beside the store (the driver's work array has no room for them).
// Internal to the layer.
#ifndef QOR_SQP_PAIR_STORE_H
#define QOR_SQP_PAIR_STORE_H

#include <cstdint>

namespace qor::sqp {

// The store as the driver's work array holds it (see BVECTR).
struct PairStore {
  int64_t n = 0;
  int64_t* npair = nullptr;  // pairs in use
  double* hdiag = nullptr;   // the start diagonal, N
  double *rhoy = nullptr, *rhob = nullptr;   // NU1 each
  double *ymat = nullptr, *bsmat = nullptr;  // N x NU1 each
};

// Room for the steps of `nu1` pairs of `n` variables, the steps of a store
// of other sizes forgotten; false when the memory cannot be had (the store
// is then emptied when full, as without rolling).
bool reserve_steps(int64_t n, int64_t nu1) noexcept;

// The step of pair k (1-based), recorded as the pair is added.
void record_step(int64_t k, const double* s) noexcept;

// Whether the steps of the first `npair` pairs are recorded: a store kept
// from before cannot roll.
bool steps_known(int64_t npair) noexcept;

// Pair 1 leaves; the others move down one place with their steps.
void drop_oldest(const PairStore& p) noexcept;

// Every product b_k := B_{k-1} s_k and its coefficient RHOB(k) formed again
// in order, with the start diagonal as it is now (after a new diagonal, or
// a pair dropped).
void rebuild_products(const PairStore& p) noexcept;

// Forget the steps (a new solve, or the store emptied).
void forget_steps() noexcept;

}  // namespace qor::sqp

#endif
