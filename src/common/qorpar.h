// Problem-size limits shared by every subsystem.
#ifndef QOR_COMMON_QORPAR_H
#define QOR_COMMON_QORPAR_H

#include <cstdint>

#include "qor/blocks.h"

namespace qor {

// Largest number of units (models) of a problem.  Unit tables hold NU+1
// entries: entry NMOD+1 belongs to the objective pseudo-unit.
inline constexpr int64_t NU = 6500;
static_assert(NU == QOR_NU, "unit limit of the public header");

}  // namespace qor

#endif
