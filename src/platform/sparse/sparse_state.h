// What the sparse LU keeps in the platform state between calls.  Mostly
// what saves time and nothing the results depend on: the memo of the KEEP
// words the quick check last passed (keep_memo.h), the memo of the ordered
// engine's block orders (order_memo.h), and the work arrays of the fast
// factorisation, grown to the largest order met.  The exception is the
// factor storage the layer holds for a KEEP whose caller's LA was too
// short (held_factors.h): those factors live here instead of in IRN and A.
// And the normal factorisation's work arrays, while they hold at most the
// larger of 512 MiB and four times the factor storage of the call
// (ma48bdi.cpp).  The platform's reset gives all of it back; QOR_TIDY
// (lu_release.h) all but the held factors.
#ifndef QOR_PLATFORM_SPARSE_SPARSE_STATE_H
#define QOR_PLATFORM_SPARSE_SPARSE_STATE_H

#include <cstdint>
#include <memory>
#include <vector>

namespace qor::sparse {

// KEEP(1..used) of the KEEP last passed: the header as it is, the
// permutations and block starts after it in 32-bit words (they lie within
// -N..N+1, and no memo is kept for an N beyond that range).  Empty: none.
struct KeepMemo {
  std::vector<int64_t> head;  // KEEP(1..kHeader)
  std::vector<int32_t> rest;  // KEEP(kHeader+1..used)
};

// What the ordered engine's last elimination of a block without dropping
// found column by column, in step order: the steps the triangular solve
// of column k reached, in the order it took them (topo[tbeg[k]..tbeg[k+1])),
// the rows that became its candidates, in the order they were found
// (cand[cbeg[k]..cbeg[k+1])), and its pivot row (-1: deficient).  The
// pattern and the order fix each column's reach once the pivots before it
// are fixed, so an elimination whose pivots so far are the trace's takes
// the next column's reach from here instead of searching.  Complete when
// it covers every column of the block; empty: none.
struct EliminationTrace {
  std::vector<int32_t> topo, cand, pivot;
  std::vector<int64_t> tbeg, cbeg;
  bool complete(int64_t nb) const {
    return static_cast<int64_t>(pivot.size()) == nb &&
           static_cast<int64_t>(tbeg.size()) == nb + 1 &&
           static_cast<int64_t>(cbeg.size()) == nb + 1;
  }
  void clear() {
    topo.clear();
    cand.clear();
    pivot.clear();
    tbeg.clear();
    cbeg.clear();
  }
};

// The transversal and the column sequence the ordered engine computed for
// one block, with the block's pattern they were computed from (by rows, as
// the engine splits it: local rows, 1-based local columns, dropped entries
// left out).
struct BlockOrder {
  uint64_t hash = 0;
  std::vector<int64_t> rptr, rcol;
  std::vector<int64_t> match;  // row matched to each column; empty: structurally singular
  std::vector<int64_t> order;  // the column sequence
  // Where the engine puts each entry of the pattern (in its order) in the
  // block by columns in step order, and that block's column starts; empty
  // until the engine has recorded them.
  std::vector<int64_t> slot, cptr;
  // With largest_first, by slot: whether the entry was its column's
  // largest (the marks of rcol's key in step order).
  std::vector<unsigned char> top;
  EliminationTrace trace;  // of the last elimination with this order
  // The arrangement of the triplets (Arranged::id, 0: none) and the first
  // label of the block the entry was last taken for without dropping: the
  // block of that arrangement there has this pattern.  `largest_first`:
  // the entry was made with the transversal that prefers the largest
  // entries (rcol then holds the marked key, not the pattern).
  uint64_t arranged = 0;
  int64_t b0 = -1;
  bool largest_first = false;
  bool used = false;  // taken or made by the factorisation under way
};

// The block orders of the last normal factorisation, and how many blocks
// took theirs from here instead of computing it (a count for tests).
struct OrderMemo {
  std::vector<BlockOrder> blocks;
  int64_t reused = 0;
  size_t next = 0;  // the remembered block after the one the factorisation took last
};

// Work arrays of the fast factorisation, by position: the row being
// replayed, its values and apart from them its pattern marks (the updates
// of a pattern known closed touch the values alone, a row of n doubles that
// stays in cache where values and marks side by side would not), and for
// the entry slots the inverse column permutation and the columns' zero
// tolerances.  Also the hash of the last factor pattern (L's and U's starts and
// indices) that a replay with every update checked found closed under the
// updates, with its length in words and that replay's updates.
struct FastScratch {
  std::vector<double> w;
  std::vector<int64_t> mark;
  std::vector<double> ztol;
  std::vector<int64_t> qinv;
  uint64_t closed_hash = 0;
  int64_t closed_words = 0;
  double closed_ops = 0;
};

// The factor section of IRN and A (from the row starts of L, from the
// diagonal of U), laid out as in those arrays, for factors that did not fit
// the caller's LA; held for the KEEP array at `owner` as long as its
// checksum word is `seal`.
struct HeldFactors {
  const int64_t* owner = nullptr;
  int64_t seal = 0;
  std::vector<int64_t> idx;
  std::vector<double> val;
};

// The held factor sets (at most kHeldSets, the oldest given up first) and
// the limit of one set's index words (0: the default, held_factors.h).
struct HeldStore {
  std::vector<HeldFactors> sets;
  int64_t limit = 0;
};

// The normal factorisation's work arrays (ma48bdi.cpp), kept while they are
// small enough.
struct NormalScratch;
struct NormalScratchFree {
  void operator()(NormalScratch* s) const noexcept;
};
// Its holder: a copy of the state holds none (it only saves time).
struct NormalScratchHolder {
  std::unique_ptr<NormalScratch, NormalScratchFree> p;
  NormalScratchHolder() = default;
  NormalScratchHolder(const NormalScratchHolder&) noexcept {}
  NormalScratchHolder& operator=(const NormalScratchHolder&) noexcept {
    p.reset();
    return *this;
  }
  NormalScratchHolder(NormalScratchHolder&&) noexcept = default;
  NormalScratchHolder& operator=(NormalScratchHolder&&) noexcept = default;
  ~NormalScratchHolder() = default;
};

struct SparseState {
  KeepMemo memo;
  OrderMemo orders;
  uint64_t arrangements = 0;  // arrangements of the normal path made so far (Arranged::id)
  FastScratch fast;
  HeldStore held;
  NormalScratchHolder normal;
};

// The sparse LU's part of the platform state.
SparseState& sparse_state() noexcept;

}  // namespace qor::sparse

#endif
