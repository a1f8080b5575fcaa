// Library-side controls of our own dependency analysis ZVANALYZEQN_ROWS_COLS
// (include/qor/hostutil.h has the routine a host sees).
#ifndef QOR_PLATFORM_ZVANALYZEQN_H
#define QOR_PLATFORM_ZVANALYZEQN_H

#include <cstdint>

namespace qor::host {

// Up to this many analysed rows or columns the elimination chooses its
// pivots by complete pivoting (the largest entry left); above it by a
// Markowitz search with a threshold, whose cost per step does not depend on
// the size of the matrix.
inline constexpr int64_t kCompletePivotLimit = 1000;

// Set the limit above (negative restores it); returns the previous one.
// For tests, which run small matrices through both pivot rules.
int64_t set_complete_pivot_limit(int64_t limit);

// The fill budget: the elimination stops, and the analysis reports NGROUPS
// -1, when the entries it holds (the input and its fill) pass
// max(kFillBudgetMin, kFillBudgetFactor x input entries).  About 40 bytes
// per entry, so the default allows some hundreds of megabytes.
inline constexpr int64_t kFillBudgetMin = int64_t{1} << 23;
inline constexpr int64_t kFillBudgetFactor = 20;

// Set a fixed budget in entries (0 or negative restores the rule above);
// returns the previous setting (0 for the rule).  For tests.
int64_t set_fill_budget(int64_t entries);

}  // namespace qor::host

#endif
