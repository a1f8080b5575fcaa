// Fixed capacities of the shared tables.  The capacities NMAX and NZMAX of
// the Jacobian data file are not fixed here: the caller passes them.
#ifndef QOR_COMMON_QORSIZ_H
#define QOR_COMMON_QORSIZ_H

#include <cstdint>

namespace qor {

inline constexpr int64_t kMaxSoftBounds = 1500;  // soft bounds of QORSBD
inline constexpr int64_t kMaxPlants = 500;       // plant table of QORMDL
inline constexpr int64_t kIparmLen = 42;         // host integer parameters
inline constexpr int64_t kRparmLen = 22;         // host real parameters

}  // namespace qor

#endif
