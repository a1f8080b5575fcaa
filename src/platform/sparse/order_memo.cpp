// The memo of the ordered engine's block orders (order_memo.h), kept in the
// platform state with the blocks of the last normal factorisation.
#include "platform/sparse/order_memo.h"

#include <algorithm>
#include <new>

#include "platform/sparse/lu_keep.h"

namespace qor::sparse {

uint64_t BlockPattern::hash() const {
  const uint64_t h = wide_hash(Vec<const int64_t>(rptr), 1, nb + 1, 0x0B10C0DEULL);
  return wide_hash(Vec<const int64_t>(rcol), 1, rptr[nb], h);
}

namespace {

bool same_words(const BlockOrder& b, const BlockPattern& p) {
  return static_cast<int64_t>(b.rptr.size()) == p.nb + 1 &&
         std::equal(b.rptr.begin(), b.rptr.end(), p.rptr) &&
         std::equal(b.rcol.begin(), b.rcol.end(), p.rcol);
}

// Block i taken by the factorisation under way.
BlockOrder* take(OrderMemo& memo, size_t i) {
  BlockOrder& b = memo.blocks[i];
  b.used = true;
  ++memo.reused;
  memo.next = i + 1;
  return &b;
}

}  // namespace

OrderMemoScope::OrderMemoScope() noexcept {
  for (BlockOrder& b : sparse_state().orders.blocks) b.used = false;
  sparse_state().orders.next = 0;
}

OrderMemoScope::~OrderMemoScope() {
  std::erase_if(sparse_state().orders.blocks, [](const BlockOrder& b) { return !b.used; });
}

BlockOrder* order_memo_find(const BlockPattern& p, uint64_t& hash) noexcept {
  OrderMemo& memo = sparse_state().orders;
  if (memo.next < memo.blocks.size() && same_words(memo.blocks[memo.next], p)) {
    hash = memo.blocks[memo.next].hash;
    return take(memo, memo.next);
  }
  hash = p.hash();
  for (size_t i = 0; i < memo.blocks.size(); ++i)
    if (memo.blocks[i].hash == hash && same_words(memo.blocks[i], p)) return take(memo, i);
  return nullptr;
}

uint64_t order_memo_new_arrangement() noexcept { return ++sparse_state().arrangements; }

BlockOrder* order_memo_find_arranged(uint64_t arranged, int64_t b0, int64_t nb,
                                     bool largest_first) noexcept {
  OrderMemo& memo = sparse_state().orders;
  auto fits = [&](const BlockOrder& b) {
    return arranged != 0 && b.arranged == arranged && b.b0 == b0 &&
           b.largest_first == largest_first && static_cast<int64_t>(b.rptr.size()) == nb + 1 &&
           !b.match.empty() && static_cast<int64_t>(b.cptr.size()) == nb + 1 &&
           b.slot.size() == b.rcol.size() && (!largest_first || b.top.size() == b.slot.size());
  };
  if (memo.next < memo.blocks.size() && fits(memo.blocks[memo.next]))
    return &memo.blocks[memo.next];
  for (BlockOrder& b : memo.blocks)
    if (fits(b)) return &b;
  return nullptr;
}

void order_memo_take(BlockOrder* b) noexcept {
  OrderMemo& memo = sparse_state().orders;
  take(memo, static_cast<size_t>(b - memo.blocks.data()));
}

BlockOrder* order_memo_store(const BlockPattern& p, uint64_t hash, const int64_t* match,
                             const std::vector<int64_t>& order) noexcept {
  std::vector<BlockOrder>& blocks = sparse_state().orders.blocks;
  try {
    BlockOrder b;
    b.hash = hash;
    b.rptr.assign(p.rptr, p.rptr + p.nb + 1);
    b.rcol.assign(p.rcol, p.rcol + p.rptr[p.nb]);
    if (match) {
      b.match.assign(match, match + p.nb);
      b.order = order;
    }
    b.used = true;
    blocks.push_back(std::move(b));
    return &blocks.back();
  } catch (const std::bad_alloc&) {
    return nullptr;  // only time is lost: the block is computed afresh next time
  }
}

}  // namespace qor::sparse
