// What the sparse LU keeps in the platform state between calls: nothing its
// results depend on, only what saves time.  The memo of the KEEP words the
// quick check last passed (keep_memo.h), and the work arrays of the fast
// factorisation, grown to the largest order met and given back by the
// platform's reset.
#ifndef QOR_PLATFORM_SPARSE_SPARSE_STATE_H
#define QOR_PLATFORM_SPARSE_SPARSE_STATE_H

#include <cstdint>
#include <vector>

namespace qor::sparse {

struct KeepMemo {
  std::vector<int64_t> words;  // KEEP(1..used) of the KEEP last passed; empty: none
};

// Work arrays of the fast factorisation, by position: the row being
// replayed (values, and the pattern mark), and for the entry slots the
// inverse column permutation and the columns' zero tolerances.
struct FastScratch {
  std::vector<double> w, ztol;
  std::vector<int64_t> mark, qinv;
};

struct SparseState {
  KeepMemo memo;
  FastScratch fast;
};

// The sparse LU's part of the platform state.
SparseState& sparse_state() noexcept;

}  // namespace qor::sparse

#endif
