// QOR_BASONL: the on-line hook of the basis, with its fixed list of 34
// arguments (three of them texts, whose lengths follow).  It reads none of
// them and does nothing.
#include <cstdint>

#include "qor/online.h"

extern "C" QOR_API void QOR_BASONL(const void*, const void*, const void*, const void*, const void*,
                                   const void*, const void*, const void*, const void*, const void*,
                                   const void*, const void*, const void*, const void*, const void*,
                                   const void*, const void*, const void*, const void*, const void*,
                                   const void*, const void*, const void*, const void*, const void*,
                                   const void*, const void*, const void*, const void*, const void*,
                                   const void*, const void*, const void*, const void*, int64_t,
                                   int64_t, int64_t) noexcept {}
