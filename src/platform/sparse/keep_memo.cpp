// The memo of the KEEP words the quick check last passed (keep_memo.h),
// held in the platform state and emptied by its reset.
#include "platform/sparse/keep_memo.h"

#include <algorithm>

#include "platform/platform_state.h"
#include "platform/sparse/lu_keep.h"

namespace qor::sparse {

bool keep_memo_holds(const int64_t* keep, int64_t used) {
  const std::vector<int64_t>& w = platform::state().keep_memo.words;
  return used > 0 && static_cast<int64_t>(w.size()) == used &&
         std::equal(w.begin(), w.end(), keep);
}

void keep_memo_store(const int64_t* keep, int64_t used) {
  std::vector<int64_t>& w = platform::state().keep_memo.words;
  if (used < 1 || static_cast<int64_t>(w.capacity()) < used) {
    w.clear();
    return;
  }
  w.assign(keep, keep + used);  // within the capacity: no allocation
}

void keep_memo_reserve(int64_t n) {
  std::vector<int64_t>& w = platform::state().keep_memo.words;
  const int64_t need = keep_length(n);
  if (static_cast<int64_t>(w.capacity()) < need) w.reserve(static_cast<size_t>(need));
}

}  // namespace qor::sparse
