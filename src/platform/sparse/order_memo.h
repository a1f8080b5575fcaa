// The memo of the ordered engine's pattern work: the maximum transversal
// and the minimum degree column sequence of each large block, kept for the
// blocks of the last normal factorisation (sparse_state.h).  Between the
// refactorisations of an unchanged analysis only the values move, so a
// block whose pattern equals a remembered one, entry for entry, takes its
// order from here; any other block computes afresh.  The order is a
// function of the pattern alone, so the factors are the same either way.
// The memo only saves time: when it cannot get memory it stores nothing.
#ifndef QOR_PLATFORM_SPARSE_ORDER_MEMO_H
#define QOR_PLATFORM_SPARSE_ORDER_MEMO_H

#include <cstdint>
#include <vector>

#include "platform/sparse/sparse_state.h"

namespace qor::sparse {

// The pattern of one block as the ordered engine splits it by rows: nb
// rows, row r's 1-based local columns rcol[rptr[r]..rptr[r+1]).
struct BlockPattern {
  int64_t nb = 0;
  const int64_t* rptr = nullptr;
  const int64_t* rcol = nullptr;
  uint64_t hash() const;
};

// One normal factorisation's use of the memo: on entry every remembered
// block is marked unused; on the way out (whichever) the blocks it neither
// took nor made are forgotten, so the memo holds the last factorisation's.
class OrderMemoScope {
 public:
  OrderMemoScope() noexcept;
  ~OrderMemoScope();
  OrderMemoScope(const OrderMemoScope&) = delete;
  OrderMemoScope& operator=(const OrderMemoScope&) = delete;
};

// The remembered order of a block with exactly this pattern, marked used
// and counted as a reuse; null when there is none.  Valid until the next
// store.  The blocks come in the order of the last factorisation, so the
// remembered block after the one taken last is compared first, word for
// word; only when it differs is the pattern hashed to pick the candidates.
// `hash` is set to the pattern's hash either way.  The engine may add to
// the entry what else depends on the pattern and the order alone (the
// slots of the entries in step order).
BlockOrder* order_memo_find(const BlockPattern& p, uint64_t& hash) noexcept;
// Remembers what was computed for the pattern: the row matched to each
// column (0-based; null when the block is structurally singular) and the
// column sequence.  Returns the new entry, valid as order_memo_find's;
// null, storing nothing, when memory is short.
BlockOrder* order_memo_store(const BlockPattern& p, uint64_t hash, const int64_t* match,
                             const std::vector<int64_t>& order) noexcept;
// The number of a new arrangement of the triplets (Arranged::id): one more
// than the last, never reset but with the whole state.
uint64_t order_memo_new_arrangement() noexcept;
// The entry last taken for the block at first label b0 of order nb of the
// arrangement `arranged` without dropping, made with the same transversal
// (`largest_first`), when it holds the block's order and slots: that block
// has the entry's pattern.  Null when there is none; the next remembered
// block is tried first.  The entry is not taken: with largest_first the
// caller first checks that the marks of the largest entries are the
// entry's, then takes it with order_memo_take.
BlockOrder* order_memo_find_arranged(uint64_t arranged, int64_t b0, int64_t nb,
                                     bool largest_first) noexcept;
// Marks an entry found by order_memo_find_arranged used, counts it as a
// reuse, and makes the block after it the next tried.
void order_memo_take(BlockOrder* b) noexcept;

}  // namespace qor::sparse

#endif
