// The sparse layer's check of an analysis restored from outside the
// process (the LU data file): the one call on a saved KEEP that the rest of
// the library uses.  The layout of KEEP stays inside the layer.
#ifndef QOR_PLATFORM_SPARSE_KEEP_CHECK_H
#define QOR_PLATFORM_SPARSE_KEEP_CHECK_H

#include <cstdint>

namespace qor::sparse {

// KEEP(1..lkeep) and IRN(1..la) as read back for a matrix of order n.
// True when they hold an analysis of this library, and the factor pattern
// when KEEP says it has factors, as complete and consistent as the library
// itself leaves them; KEEP is then marked validated, and MA48BDI and
// MA48CDI take it as their own.  False otherwise, with KEEP left without
// that mark, so that the factorisation refuses it too and the caller
// analyses again.  Factors the writing process held itself (LA too short)
// are not in IRN: such a KEEP keeps its analysis only.  Time and work space are proportional to NE, n and the
// factor entries; may throw std::bad_alloc.
bool check_saved_keep(int64_t n,            // in: order of the matrix
                      int64_t lkeep,        // in: length of KEEP
                      int64_t la,           // in: length of IRN
                      const int64_t* irn,   // in: IRN(la)
                      int64_t* keep);       // in / out: KEEP(lkeep), marked when valid

}  // namespace qor::sparse

#endif
