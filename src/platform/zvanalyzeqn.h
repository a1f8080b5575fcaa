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

}  // namespace qor::host

#endif
