// The sparse LU's part of the platform state (sparse_state.h), and the memo
// of the KEEP words the quick check last passed (keep_memo.h).
#include "platform/sparse/keep_memo.h"

#include <algorithm>
#include <limits>

#include "platform/platform_state.h"
#include "platform/sparse/lu_keep.h"
#include "platform/sparse/sparse_state.h"

namespace qor::sparse {

SparseState& sparse_state() noexcept { return platform::state().sparse; }

namespace {

bool memo_sized(const KeepMemo& m, int64_t used) {
  return used > kHeader && static_cast<int64_t>(m.head.size()) == kHeader &&
         static_cast<int64_t>(m.rest.size()) == used - kHeader;
}

}  // namespace

bool keep_memo_holds(const int64_t* keep, int64_t used) {
  const KeepMemo& m = sparse_state().memo;
  return memo_sized(m, used) && std::equal(m.head.begin(), m.head.end(), keep) &&
         keep_memo_same(keep + kHeader, m.rest.data(), used - kHeader);
}

const int32_t* keep_memo_head(const int64_t* keep, int64_t used) {
  const KeepMemo& m = sparse_state().memo;
  if (!memo_sized(m, used) || !std::equal(m.head.begin(), m.head.end(), keep)) return nullptr;
  return m.rest.data();
}

void keep_memo_store(const int64_t* keep, int64_t used) {
  KeepMemo& m = sparse_state().memo;
  m.head.clear();
  m.rest.clear();
  if (used <= kHeader || static_cast<int64_t>(m.head.capacity()) < kHeader ||
      static_cast<int64_t>(m.rest.capacity()) < used - kHeader)
    return;
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  if (std::any_of(keep + kHeader, keep + used, [](int64_t w) { return w < lo || w > hi; })) return;
  // Within the capacities: no allocation.
  m.head.assign(keep, keep + kHeader);
  for (int64_t p = kHeader; p < used; ++p) m.rest.push_back(static_cast<int32_t>(keep[p]));
}

void keep_memo_reserve(int64_t n) {
  if (n >= std::numeric_limits<int32_t>::max()) return;  // no memo: its words would not fit
  KeepMemo& m = sparse_state().memo;
  // After the header: two permutations and at most n+1 block starts.
  const int64_t need = 3 * n + 1;
  if (static_cast<int64_t>(m.head.capacity()) < kHeader) m.head.reserve(kHeader);
  if (static_cast<int64_t>(m.rest.capacity()) < need) m.rest.reserve(static_cast<size_t>(need));
}

}  // namespace qor::sparse
