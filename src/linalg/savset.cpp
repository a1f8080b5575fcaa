// SAVSET: copy an integer list (the QP keeps its basis list with it, the
// basis factorisation the list of its last analysis).
#include <cstdint>

#include "platform/views.h"
#include "qor/basis.h"

extern "C" QOR_API void SAVSET(const int64_t* N,      // in: number of entries
                               int64_t* DST,          // out: DST(1..N)
                               const int64_t* SRC) noexcept {  // in: SRC(1..N)
  const qor::Vec<int64_t> dst(DST);
  const qor::Vec<const int64_t> src(SRC);
  for (int64_t i = 1; i <= *N; ++i) dst(i) = src(i);
}
