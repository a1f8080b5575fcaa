// SP48_SET_PROBLEM_SIZE, SP48_SETFACTORWORK and USESPEXE: the sizing calls
// of the factorisation storage.  The host sizes LA itself, and the layer
// holds the factors that outgrow it on its own (held_factors.h), with nothing
// to size beforehand, so these calls do nothing and USESPEXE is 0.
#include "qor/sparse.h"

extern "C" QOR_API void SP48_SET_PROBLEM_SIZE(const int64_t* N, const int64_t* NNZ) noexcept {
  (void)N;
  (void)NNZ;
}

extern "C" QOR_API void SP48_SETFACTORWORK(const int64_t* LA) noexcept { (void)LA; }

extern "C" QOR_API int64_t USESPEXE(void) noexcept { return 0; }
