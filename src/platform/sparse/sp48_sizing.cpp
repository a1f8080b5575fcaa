// SP48_SET_PROBLEM_SIZE, SP48_SETFACTORWORK and USESPEXE: the sizing calls
// of the factorisation storage.  The layer keeps everything in the caller's
// arrays, so it has no storage of its own to size and USESPEXE is 0.
#include "qor/sparse.h"

extern "C" QOR_API void SP48_SET_PROBLEM_SIZE(const int64_t* N, const int64_t* NNZ) noexcept {
  (void)N;
  (void)NNZ;
}

extern "C" QOR_API void SP48_SETFACTORWORK(const int64_t* LA) noexcept { (void)LA; }

extern "C" QOR_API int64_t USESPEXE(void) noexcept { return 0; }
