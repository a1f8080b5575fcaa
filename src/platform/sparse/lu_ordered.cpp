// Ordered engine of the normal factorisation for large blocks: a maximum
// transversal gives the block a zero-free diagonal (each column matched to
// its largest entry where it can, so that the pivots the order assumes pass
// the threshold test; ICNTL(8) = 1: the pattern alone), the minimum degree
// order of the symmetrised pattern fixes the column sequence, and a
// left-looking elimination (a sparse triangular solve per column, its
// pattern found by depth-first search over the columns of L) pivots in each
// column with threshold partial pivoting, taking the matched row when it
// passes.  A column whose candidates all lie at or below its zero
// tolerance is deficient; the rows never pivoted are the deficient rows.
// The transversal and the column sequence depend on the block's pattern
// (and which entries are their column's largest): the memo of the last
// factorisation's blocks (order_memo.h) gives them back when both come
// again.  The memo's entry also keeps the last elimination's trace (the
// steps and candidates each column reached, and its pivot): while the
// pivots are the trace's, the next elimination takes each column's reach
// from it instead of the depth-first search, with the same results.
//
// The elimination works on the block permuted symmetrically into step
// order: column k is the k-th of the sequence and row k the row matched to
// it, so that what one step touches lies close to what the steps before it
// touched, as the order keeps neighbours together.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/sparse/btf.h"
#include "platform/sparse/lu_engine.h"
#include "platform/sparse/order_memo.h"

namespace qor::sparse {

namespace {

constexpr int64_t kNone = -1;

// One block of labels [b0, b1) on its way through the engine: local rows
// and columns 0..nb-1 for the pattern work, steps 0..nb-1 for the
// elimination.
class OrderedBlock {
 public:
  OrderedBlock(const Arranged& m, int64_t b0, int64_t b1, const Controls& c, PivotSeq& out,
               OrderedWork& w)
      : m_(m), c_(c), out_(out), b0_(b0), nb_(b1 - b0), dropping_(c.drop > 0), rptr_(w.rptr),
        rcol_(w.rcol), mr_(w.mr), node_(w.node), cptr_(w.cptr), rold_(w.rold), order_(w.order),
        crow_(w.crow), cval_(w.cval), li32_(w.li32), lbeg_(w.lbeg), lpend_(w.lpend), ut_(w.ut),
        ubeg_(w.ubeg), uv_(w.uv), rowm_(w.rows), steprow_(w.steprow), stepcol_(w.stepcol),
        defcols_(w.defcols), pivval_(w.pivval), x_(w.x), cand_(w.cand),
        wk_(w.wk) {
    for (std::vector<int64_t>* v : {&steprow_, &stepcol_, &defcols_, &lpend_}) v->clear();
    ut_.clear();
    li32_.clear();
    uv_.clear();
    pivval_.clear();
  }

  // The block by rows, without the dropped entries (the pattern the
  // transversal, the order and the memo work on).
  void split_by_rows();
  // The zero-free diagonal: column j matched to row mr_[j].  False when
  // the block is structurally singular.
  bool match_diagonal();
  // The zero-free diagonal given: column j matched to row match[j].
  void take_matching(const int64_t* match);
  // The block's entries counted by the memo instead of split_by_rows (no
  // dropping).
  void take_size(int64_t nz) { nz_ = nz; }
  // Once permuted (no dropping): whether the marks of the entries that
  // are their column's largest are `top`, by slot (the memo's entry of a
  // block of this pattern).
  bool same_marks(const std::vector<unsigned char>& top) const;
  // The memo's key: the pattern, when the transversal prefers the largest
  // entries with their columns negated and the other columns moved past nb
  // (so that no block's key is another's pattern).
  BlockPattern pattern() const {
    return BlockPattern{nb_, rptr_.data(), c_.largest_first ? key_.data() : rcol_.data()};
  }
  const int64_t* matching() const { return mr_.data(); }
  // The column sequence: minimum degree order of the block's pattern made
  // symmetric through the matching.
  std::vector<int64_t> column_order();
  // The block in step order by columns for the column sequence `order`;
  // `known`, the memo's entry of the block (null when it has none), keeps
  // where each entry goes in step order (and with largest_first its
  // marks), or gives it.
  void permute(const std::vector<int64_t>& order, BlockOrder* known);
  // The left-looking elimination of the permuted block's columns.  With
  // `trace` (not with dropping) the columns whose pivots before them are
  // the trace's take their reach from it, and the trace is left that of
  // this elimination (emptied when memory for it is short).
  void eliminate(EliminationTrace* trace);
  // The pivots with their U rows and L columns, then the deficient rows
  // and columns, appended to the output sequence.
  void append();

 private:
  bool small(double v) const { return dropping_ && std::fabs(v) <= c_.drop; }
  int64_t reach(int64_t k);
  int64_t reach_traced(int64_t k, const EliminationTrace& tr);
  void solve_reached(int64_t ntopo);
  int64_t choose_pivot(int64_t k);
  void store_step(int64_t k, int64_t pr, int64_t ntopo);
  void prune(int64_t pr, int64_t ntopo);

  const Arranged& m_;
  const Controls& c_;
  PivotSeq& out_;
  const int64_t b0_, nb_;
  const bool dropping_;
  int64_t drops_ = 0;
  double ops_ = 0;

  // The work arrays (OrderedWork), each emptied for the block where it
  // grows by appending.  The block by rows (1-based local columns), for the
  // pattern work; the row matched to column j and the column matched to
  // row r.
  std::vector<int64_t>& rptr_;
  std::vector<int64_t>& rcol_;
  int64_t nz_ = 0;
  std::vector<int64_t>&mr_, &node_;
  // With largest_first: each entry's mark (the largest of its column) and
  // the memo's key.
  std::vector<unsigned char> top_;
  std::vector<int64_t> key_;

  // The block in step order by columns: column k holds (row step, value)
  // in increasing row steps; rold_[s] is the local row of row step s and
  // order_ the local column of each step.
  std::vector<int64_t>&cptr_, &rold_, &order_;
  FillFree<int64_t>& crow_;
  FillFree<double>& cval_;

  // The elimination, all by row steps (in 32 bits: the block's order is
  // below 2^31).  L by columns of pivot steps, the values in the output's L
  // record from l0_ and the rows beside them in li32_ (in the L record by
  // append: as pivot steps, or as labels in a block with deficient
  // columns): rows li32_[lbeg_[t]-l0_..lbeg_[t+1]-l0_), searched up to
  // lpend_[t] (pruning); U by columns in the output's U record from u0_:
  // the pivot steps and values of column k from ubeg_[k] (ut_ and uv_ hold
  // them while append transposes a block with deficient columns).
  int64_t l0_ = 0, u0_ = 0;
  FillFree<int32_t>& li32_;
  std::vector<int64_t>&lbeg_, &lpend_;
  FillFree<int64_t>& ut_;
  std::vector<int64_t>& ubeg_;
  FillFree<double>& uv_;
  std::vector<RowMark>& rowm_;  // each row step's pivot step (kNone before) and mark
  std::vector<int64_t>&steprow_, &stepcol_, &defcols_;
  std::vector<double>&pivval_, &x_;
  std::vector<int64_t>& cand_;  // the candidate rows of the step: the first ncand_
  int64_t ncand_ = 0;
  std::vector<int64_t>& wk_;  // transversal's work, then the search's: 4*nb
};

void OrderedBlock::split_by_rows() {
  const int64_t b0 = b0_, nb = nb_;
  rptr_.assign(nb + 1, 0);
  for (int64_t i = b0; i < b0 + nb; ++i) {
    int64_t cnt = 0;
    for (int64_t e = m_.rptr[i]; e < m_.rptr[i + 1]; ++e)
      if (!small(m_.rval[e]))
        ++cnt;
      else
        ++drops_;
    rptr_[i - b0 + 1] = rptr_[i - b0] + cnt;
  }
  nz_ = rptr_[nb];
  rcol_.resize(nz_);  // filled below
  int64_t at = 0;
  for (int64_t i = b0; i < b0 + nb; ++i)
    for (int64_t e = m_.rptr[i]; e < m_.rptr[i + 1]; ++e)
      if (!small(m_.rval[e])) rcol_[at++] = m_.rcol[e] - b0 + 1;
  if (!c_.largest_first) return;
  std::vector<double> cmax(nb, 0.0);
  for (int64_t i = b0; i < b0 + nb; ++i)
    for (int64_t e = m_.rptr[i]; e < m_.rptr[i + 1]; ++e) {
      const double v = std::fabs(m_.rval[e]);
      if (!small(m_.rval[e]) && v > cmax[m_.rcol[e] - b0]) cmax[m_.rcol[e] - b0] = v;
    }
  top_.resize(nz_);
  key_.resize(nz_);
  at = 0;
  for (int64_t i = b0; i < b0 + nb; ++i)
    for (int64_t e = m_.rptr[i]; e < m_.rptr[i + 1]; ++e) {
      if (small(m_.rval[e])) continue;
      const double v = std::fabs(m_.rval[e]);
      top_[at] = v > 0 && v >= cmax[m_.rcol[e] - b0];
      key_[at] = top_[at] ? -rcol_[at] : rcol_[at] + nb;  // never a pattern's own words
      ++at;
    }
}

// Column by column in step order: each column's entries lie together, so
// its largest magnitude is found without scattering.
bool OrderedBlock::same_marks(const std::vector<unsigned char>& top) const {
  if (static_cast<int64_t>(top.size()) != nz_) return false;
  const int64_t* const cptr = cptr_.data();
  const double* const cval = cval_.data();
  const unsigned char* const mark = top.data();
  for (int64_t k = 0; k < nb_; ++k) {
    double cmax = 0;
    for (int64_t p = cptr[k]; p < cptr[k + 1]; ++p) cmax = std::max(cmax, std::fabs(cval[p]));
    for (int64_t p = cptr[k]; p < cptr[k + 1]; ++p) {
      const double v = std::fabs(cval[p]);
      if ((v > 0 && v >= cmax) != (mark[p] != 0)) return false;
    }
  }
  return true;
}

bool OrderedBlock::match_diagonal() {
  const int64_t nb = nb_;
  const auto colrow = uninit_array<int64_t>(nb), ip = uninit_array<int64_t>(nb),
             lenr = uninit_array<int64_t>(nb);
  wk_.resize(4 * nb);
  if (c_.largest_first) {
    // Its searches are bounded by a few passes over the block; past that
    // the depth-first transversal below takes over.
    const int64_t matched = largest_first_transversal(nb, rptr_.data(), rcol_.data(), top_.data(),
                                                      colrow.get(), wk_.data(), 10 * (nz_ + nb));
    if (matched >= 0) {
      if (matched < nb) return false;
      take_matching(colrow.get());
      return true;
    }
  }
  for (int64_t r = 0; r < nb; ++r) {
    ip[r] = rptr_[r] + 1;
    lenr[r] = rptr_[r + 1] - rptr_[r];
  }
  int64_t matched = max_transversal(
      nb, Vec<const int64_t>(rcol_.data()), nz_, Vec<const int64_t>(ip.get()),
      Vec<const int64_t>(lenr.get()), Vec<int64_t>(colrow.get()), Vec<int64_t>(wk_.data()),
      Vec<int64_t>(wk_.data() + nb), Vec<int64_t>(wk_.data() + 2 * nb),
      Vec<int64_t>(wk_.data() + 3 * nb));
  if (matched < nb) return false;
  for (int64_t j = 0; j < nb; ++j) --colrow[j];
  take_matching(colrow.get());
  return true;
}

void OrderedBlock::take_matching(const int64_t* match) {
  const int64_t nb = nb_;
  mr_.resize(nb);
  node_.resize(nb);  // every row has a matched column
  for (int64_t j = 0; j < nb; ++j) {
    mr_[j] = match[j];
    node_[mr_[j]] = j;
  }
}

// Entry (r, j) links node(r) and j; the links are listed both ways, then
// the duplicates removed in place.
std::vector<int64_t> OrderedBlock::column_order() {
  const int64_t nb = nb_;
  std::vector<int64_t> gptr(nb + 1, 0);
  for (int64_t r = 0; r < nb; ++r) {
    const int64_t a = node_[r];
    for (int64_t p = rptr_[r]; p < rptr_[r + 1]; ++p) {
      const int64_t j = rcol_[p] - 1;
      if (a == j) continue;
      ++gptr[a + 1];
      ++gptr[j + 1];
    }
  }
  for (int64_t j = 0; j < nb; ++j) gptr[j + 1] += gptr[j];
  const auto gadj = uninit_array<int64_t>(gptr[nb]);
  std::vector<int64_t> nxt(gptr.begin(), gptr.end() - 1);
  for (int64_t r = 0; r < nb; ++r) {
    const int64_t a = node_[r];
    for (int64_t p = rptr_[r]; p < rptr_[r + 1]; ++p) {
      const int64_t j = rcol_[p] - 1;
      if (a == j) continue;
      gadj[nxt[a]++] = j;
      gadj[nxt[j]++] = a;
    }
  }
  int64_t* const seen = wk_.data();  // the transversal is done with it
  std::fill(seen, seen + nb, kNone);
  int64_t at = 0;
  for (int64_t j = 0; j < nb; ++j) {
    int64_t from = gptr[j], to = gptr[j + 1];
    gptr[j] = at;
    for (int64_t p = from; p < to; ++p)
      if (seen[gadj[p]] != j) {
        seen[gadj[p]] = j;
        gadj[at++] = gadj[p];
      }
  }
  gptr[nb] = at;
  return min_degree_order(nb, gptr, gadj.get());
}

// The block in step order by columns, the rows of each column in
// increasing step order: row step s is the row matched to the column of
// step s, read from the arranged rows in step order.  Where each entry of
// the block's pattern goes (its slot) is a function of the pattern and the
// order, so the memo's entry keeps the slots and the column starts: with
// them the values go to their places in one pass over the rows.
void OrderedBlock::permute(const std::vector<int64_t>& order, BlockOrder* known) {
  const int64_t nb = nb_, b0 = b0_;
  order_ = order;
  rold_.resize(nb);
  for (int64_t s = 0; s < nb; ++s) rold_[s] = mr_[order[s]];
  crow_.resize(nz_);  // filled below
  cval_.resize(nz_);
  if (known && static_cast<int64_t>(known->cptr.size()) == nb + 1 &&
      static_cast<int64_t>(known->slot.size()) == nz_) {
    cptr_ = known->cptr;
    wk_.resize(4 * nb);
    int64_t* const rstep = wk_.data();  // row step of each local row
    for (int64_t s = 0; s < nb; ++s) rstep[rold_[s]] = s;
    const int64_t* const slot = known->slot.data();
    int64_t p = 0;
    for (int64_t r = 0; r < nb; ++r) {
      const int64_t s = rstep[r];
      for (int64_t e = m_.rptr[b0 + r]; e < m_.rptr[b0 + r + 1]; ++e) {
        const double v = m_.rval[e];
        if (small(v)) continue;
        const int64_t at = slot[p++];
        crow_[at] = s;
        cval_[at] = v;
      }
    }
    return;
  }
  // The memo's entry takes the slots (and the marks by slot) when it can
  // get the memory; its column starts are set only once the slots are
  // complete.
  int64_t* slot = nullptr;
  unsigned char* mark = nullptr;
  if (known) {
    known->cptr.clear();
    try {
      known->slot.resize(nz_);
      slot = known->slot.data();
      known->top.clear();
      if (c_.largest_first) {
        known->top.resize(nz_);
        mark = known->top.data();
      }
    } catch (const std::bad_alloc&) {
      known->slot.clear();  // only time is lost
      slot = nullptr;
      mark = nullptr;
    }
  }
  wk_.resize(4 * nb);  // the transversal and the order are done with it
  int64_t* const step = wk_.data();  // step of each local column
  int64_t* const nxt = step + nb;    // next place in each step's column
  for (int64_t k = 0; k < nb; ++k) step[order[k]] = k;
  cptr_.assign(nb + 1, 0);
  for (int64_t r = 0; r < nb; ++r)
    for (int64_t p = rptr_[r]; p < rptr_[r + 1]; ++p) ++cptr_[step[rcol_[p] - 1] + 1];
  for (int64_t k = 0; k < nb; ++k) cptr_[k + 1] += cptr_[k];
  for (int64_t k = 0; k < nb; ++k) nxt[k] = cptr_[k];
  for (int64_t s = 0; s < nb; ++s) {
    const int64_t i = b0 + rold_[s];
    int64_t p = rptr_[rold_[s]];  // the row's first entry in the pattern
    for (int64_t e = m_.rptr[i]; e < m_.rptr[i + 1]; ++e) {
      const double v = m_.rval[e];
      if (small(v)) continue;
      const int64_t at = nxt[step[m_.rcol[e] - b0]]++;
      crow_[at] = s;
      cval_[at] = v;
      if (slot) {
        if (mark) mark[at] = top_[p];
        slot[p++] = at;
      }
    }
  }
  if (slot) {
    try {
      known->cptr = cptr_;
    } catch (const std::bad_alloc&) {
      known->slot.clear();
    }
  }
}

// Scatters column k into x_ and finds the steps it reaches through the
// columns of L, in postorder in topo_; the rows not yet pivoted become the
// candidates (the first ncand_ of cand_).  Returns the number of steps
// reached.
int64_t OrderedBlock::reach(int64_t k) {
  const int64_t nb = nb_;
  int64_t* const vis = wk_.data();
  int64_t* const stack = vis + nb;
  int64_t* const spos = vis + 2 * nb;
  int64_t* const topo = vis + 3 * nb;
  const int32_t* const li = li32_.data() - l0_;
  const int64_t* const lbeg = lbeg_.data();
  const int64_t* const lpend = lpend_.data();
  RowMark* const rowm = rowm_.data();
  double* const x = x_.data();
  int64_t* const cand = cand_.data();
  int64_t ntopo = 0, ncand = 0;
  auto candidate = [&](int64_t r) {
    if (rowm[r].mark != k) {
      rowm[r].mark = static_cast<int32_t>(k);
      cand[ncand++] = r;
    }
  };
  for (int64_t p = cptr_[k]; p < cptr_[k + 1]; ++p) {
    const int64_t r = crow_[p];
    x[r] = cval_[p];
    const int64_t t0 = rowm[r].pinv;
    if (t0 == kNone) {
      candidate(r);
      continue;
    }
    if (vis[t0] == k) continue;
    int64_t top = 0;
    stack[0] = t0;
    spos[0] = lbeg[t0];
    vis[t0] = k;
    while (top >= 0) {
      const int64_t t = stack[top];
      int64_t q = spos[top];
      const int64_t qe = lpend[t];
      bool pushed = false;
      for (; q < qe; ++q) {
        const int64_t ri = li[q];
        const int64_t tc = rowm[ri].pinv;
        if (tc == kNone) {
          candidate(ri);
          continue;
        }
        if (vis[tc] == k) continue;
        vis[tc] = k;
        spos[top] = q + 1;
        stack[++top] = tc;
        spos[top] = lbeg[tc];
        pushed = true;
        break;
      }
      if (!pushed) {
        topo[ntopo++] = t;
        --top;
      }
    }
  }
  ncand_ = ncand;
  return ntopo;
}

// Column k's reach as the trace has it (the pivots before k are the
// trace's, so the search would find the same steps and candidates in the
// same order): column k scattered into x_, the steps where reach leaves
// its postorder and the candidates marked as reach marks them.  Returns
// the number of steps reached.
int64_t OrderedBlock::reach_traced(int64_t k, const EliminationTrace& tr) {
  int64_t* const topo = wk_.data() + 3 * nb_;
  RowMark* const rowm = rowm_.data();
  double* const x = x_.data();
  int64_t* const cand = cand_.data();
  for (int64_t p = cptr_[k]; p < cptr_[k + 1]; ++p) x[crow_[p]] = cval_[p];
  const int32_t* const ts = tr.topo.data() + tr.tbeg[k];
  const int64_t ntopo = tr.tbeg[k + 1] - tr.tbeg[k];
  for (int64_t s = 0; s < ntopo; ++s) topo[s] = ts[s];
  const int32_t* const cs = tr.cand.data() + tr.cbeg[k];
  const int64_t ncand = tr.cbeg[k + 1] - tr.cbeg[k];
  for (int64_t c = 0; c < ncand; ++c) {
    const int32_t r = cs[c];
    rowm[r].mark = static_cast<int32_t>(k);
    cand[c] = r;
  }
  ncand_ = ncand;
  return ntopo;
}

// The numerical solve with the reached columns of L, in topological order.
void OrderedBlock::solve_reached(int64_t ntopo) {
  const int64_t* const topo = wk_.data() + 3 * nb_;
  const int32_t* const li = li32_.data() - l0_;
  const double* const lx = out_.lval.data();
  const int64_t* const lbeg = lbeg_.data();
  const int64_t* const steprow = steprow_.data();
  double* const x = x_.data();
  double ops = 0;
  for (int64_t s = ntopo - 1; s >= 0; --s) {
    const int64_t t = topo[s];
    const double xt = x[steprow[t]];
    if (xt == 0.0) continue;
    const int64_t qb = lbeg[t], qe = lbeg[t + 1];
    update_distinct<int32_t>(x, li + qb, 0, lx + qb, qe - qb, xt);  // a column names each row once
    ops += static_cast<double>(qe - qb);
  }
  ops_ += 2.0 * ops;
}

// The pivot row of step k among the candidates: the matched row (row step
// k) when it passes the threshold test against the largest, else the
// largest; kNone when nothing lies above the column's zero tolerance.
int64_t OrderedBlock::choose_pivot(int64_t k) {
  const double tol = m_.ztol[b0_ + order_[k]];
  const double* const x = x_.data();
  double amax = 0;
  int64_t best = kNone;
  for (int64_t c = 0; c < ncand_; ++c) {
    const int64_t r = cand_[c];
    double av = std::fabs(x[r]);
    if (av > amax) {
      amax = av;
      best = r;
    }
  }
  if (best == kNone || !(amax > tol)) return kNone;
  int64_t pr = best;
  if (rowm_[k].mark == k && rowm_[k].pinv == kNone) {
    double av = std::fabs(x[k]);
    if (av >= c_.u * amax && av > tol) pr = k;
  }
  return pr;
}

// The next pivot (pr, k): its L column from the candidates, its U column
// from the reached steps; x_ is left zero.
void OrderedBlock::store_step(int64_t k, int64_t pr, int64_t ntopo) {
  const int64_t* const topo = wk_.data() + 3 * nb_;
  double* const x = x_.data();
  const double piv = x[pr];
  const int64_t t = static_cast<int64_t>(steprow_.size());
  rowm_[pr].pinv = static_cast<int32_t>(t);
  steprow_.push_back(pr);
  stepcol_.push_back(k);
  pivval_.push_back(piv);
  x[pr] = 0.0;
  // The L column and the U column are written in room made for all their
  // candidates, then cut to what was kept.
  FillFree<double>& lv = out_.lval;
  const size_t lat = lv.size(), iat = li32_.size();
  lv.resize(lat + static_cast<size_t>(ncand_));
  li32_.resize(iat + static_cast<size_t>(ncand_));
  double* const lx = lv.data() + lat;
  int32_t* const li = li32_.data() + iat;
  size_t nl = 0;
  for (int64_t c = 0; c < ncand_; ++c) {
    const int64_t r = cand_[c];
    if (r == pr) continue;
    const double v = x[r];
    x[r] = 0.0;
    if (small(v)) {
      ++drops_;
      continue;
    }
    li[nl] = static_cast<int32_t>(r);
    lx[nl++] = v / piv;
  }
  lv.resize(lat + nl);
  li32_.resize(iat + nl);
  lbeg_.push_back(static_cast<int64_t>(lv.size()));
  lpend_.push_back(lbeg_.back());
  ops_ += static_cast<double>(lbeg_[t + 1] - lbeg_[t]);
  FillFree<int64_t>& uk = out_.ulab;
  FillFree<double>& ukv = out_.uval;
  const size_t uat = uk.size();
  uk.resize(uat + static_cast<size_t>(ntopo));
  ukv.resize(uat + static_cast<size_t>(ntopo));
  int64_t* const ut = uk.data() + uat;
  double* const uv = ukv.data() + uat;
  const int64_t* const steprow = steprow_.data();
  size_t nu = 0;
  for (int64_t s = 0; s < ntopo; ++s) {
    const int64_t ts = topo[s];
    const int64_t r = steprow[ts];
    const double v = x[r];
    x[r] = 0.0;
    if (small(v)) {
      ++drops_;
      continue;
    }
    ut[nu] = ts;
    uv[nu++] = v;
  }
  uk.resize(uat + nu);
  ukv.resize(uat + nu);
  ubeg_.push_back(static_cast<int64_t>(uk.size()));
}

// Symmetric pruning: when U(ts, k) and L(pr, ts) are both nonzero, the rows
// of column ts not yet pivoted are reached through column k, so the
// depth-first search needs only its pivoted rows (moved to the front).  Not
// with dropping, which breaks that inclusion.
void OrderedBlock::prune(int64_t pr, int64_t ntopo) {
  const int64_t* const topo = wk_.data() + 3 * nb_;
  int32_t* const li = li32_.data() - l0_;
  double* const lx = out_.lval.data();
  const RowMark* const rowm = rowm_.data();
  for (int64_t s = 0; s < ntopo; ++s) {
    const int64_t ts = topo[s];
    const int64_t qb = lbeg_[ts], qe = lbeg_[ts + 1];
    if (lpend_[ts] < qe) continue;  // pruned already
    bool found = false;
    for (int64_t q = qb; q < qe; ++q)
      if (li[q] == pr) {
        found = true;
        break;
      }
    if (!found) continue;
    int64_t head = qb;
    for (int64_t q = qb; q < qe; ++q)
      if (rowm[li[q]].pinv != kNone) {
        std::swap(li[q], li[head]);
        std::swap(lx[q], lx[head]);
        ++head;
      }
    lpend_[ts] = head;
  }
}

void OrderedBlock::eliminate(EliminationTrace* trace) {
  const int64_t nb = nb_;
  if (dropping_) trace = nullptr;  // dropping breaks the inclusion pruning relies on
  // Columns [0, traced) take their reach from the trace; from the first
  // pivot that differs from it on, the search finds it and the trace
  // records it.
  int64_t traced = trace && trace->complete(nb) ? nb : 0;
  if (trace && traced == 0) trace->clear();
  rowm_.assign(nb, RowMark{static_cast<int32_t>(kNone), static_cast<int32_t>(kNone)});
  x_.assign(nb, 0.0);
  wk_.resize(4 * nb);
  std::fill(wk_.data(), wk_.data() + nb, kNone);  // the search's visit marks
  l0_ = static_cast<int64_t>(out_.llab.size());
  lbeg_.assign(1, l0_);
  u0_ = static_cast<int64_t>(out_.ulab.size());
  ubeg_.assign(1, u0_);
  const size_t want = static_cast<size_t>(nz_);  // L and U grow from there
  // The L and U records are shared by all blocks: they grow geometrically.
  li32_.reserve(want);
  auto room = [want](auto& v) {
    if (v.capacity() < v.size() + want) v.reserve(std::max(v.size() + want, 2 * v.capacity()));
  };
  room(out_.lval);
  room(out_.ulab);
  room(out_.uval);
  steprow_.reserve(nb);
  stepcol_.reserve(nb);
  pivval_.reserve(nb);
  lbeg_.reserve(nb + 1);
  lpend_.reserve(nb);
  ubeg_.reserve(nb + 1);
  cand_.resize(nb);
  // Records the reach and the pivot row of the column just searched; on a
  // failed allocation the trace is emptied and no longer kept.
  auto record = [&](int64_t ntopo, int64_t pr) {
    if (!trace) return;
    try {
      EliminationTrace& tr = *trace;
      if (tr.tbeg.empty()) {
        const size_t want = static_cast<size_t>(nz_);
        tr.topo.reserve(want);
        tr.cand.reserve(want);
        tr.pivot.reserve(static_cast<size_t>(nb));
        tr.tbeg.reserve(static_cast<size_t>(nb) + 1);
        tr.cbeg.reserve(static_cast<size_t>(nb) + 1);
        tr.tbeg.push_back(0);
        tr.cbeg.push_back(0);
      }
      const int64_t* const topo = wk_.data() + 3 * nb;
      tr.topo.insert(tr.topo.end(), topo, topo + ntopo);  // steps and rows below 2^31
      tr.cand.insert(tr.cand.end(), cand_.data(), cand_.data() + ncand_);
      tr.tbeg.push_back(static_cast<int64_t>(tr.topo.size()));
      tr.cbeg.push_back(static_cast<int64_t>(tr.cand.size()));
      tr.pivot.push_back(static_cast<int32_t>(pr));
    } catch (const std::bad_alloc&) {
      trace->clear();
      trace = nullptr;  // only time is lost
    }
  };
  for (int64_t k = 0; k < nb; ++k) {
    const bool from_trace = k < traced;
    const int64_t ntopo = from_trace ? reach_traced(k, *trace) : reach(k);
    solve_reached(ntopo);
    const int64_t pr = choose_pivot(k);
    if (from_trace && pr != trace->pivot[k]) {
      // Another pivot: the columns after k are searched, and the trace
      // keeps what it had up to k.
      traced = k + 1;
      EliminationTrace& tr = *trace;
      tr.topo.resize(static_cast<size_t>(tr.tbeg[k + 1]));
      tr.cand.resize(static_cast<size_t>(tr.cbeg[k + 1]));
      tr.tbeg.resize(static_cast<size_t>(k) + 2);
      tr.cbeg.resize(static_cast<size_t>(k) + 2);
      tr.pivot.resize(static_cast<size_t>(k) + 1);
      tr.pivot[k] = static_cast<int32_t>(pr);
    } else if (!from_trace) {
      record(ntopo, pr);
    }
    if (pr == kNone) {
      defcols_.push_back(order_[k] + b0_);
      const int64_t* const topo = wk_.data() + 3 * nb;
      for (int64_t s = 0; s < ntopo; ++s) x_[steprow_[topo[s]]] = 0.0;
      for (int64_t c = 0; c < ncand_; ++c) x_[cand_[c]] = 0.0;
      ubeg_.push_back(static_cast<int64_t>(out_.ulab.size()));
      continue;
    }
    store_step(k, pr, ntopo);
    if (!dropping_) prune(pr, ntopo);
  }
}

// A block whose every column found its pivot goes out by columns (PivotSeq's
// ColumnBlock): U's columns as they are, L's rows as their pivot steps.
// Otherwise the U columns are transposed into rows by a counting sort over
// the pivot steps (its counts in the search's work, done with), and rows
// and columns go back to their labels.
void OrderedBlock::append() {
  const int64_t np = static_cast<int64_t>(steprow_.size()), b0 = b0_;
  if (np == nb_) {
    const size_t p0 = out_.pivots.size();
    FillFree<int64_t>& li = out_.llab;
    li.resize(out_.lval.size());
    const RowMark* const rowm = rowm_.data();
    for (size_t q = static_cast<size_t>(l0_); q < li.size(); ++q)
      li[q] = rowm[li32_[q - l0_]].pinv;
    for (int64_t t = 0; t < np; ++t)
      out_.pivots.push_back(Pivot{rold_[steprow_[t]] + b0, order_[t] + b0, pivval_[t],
                                  ubeg_[t], lbeg_[t]});
    out_.by_columns.push_back(ColumnBlock{p0, out_.pivots.size(), b0});
    out_.drops += drops_;
    out_.ops += ops_;
    return;
  }
  // The block's U columns out of the record, which takes its rows in their
  // place.
  const int64_t u0 = u0_;
  ut_.assign(out_.ulab.begin() + u0, out_.ulab.end());
  uv_.assign(out_.uval.begin() + u0, out_.uval.end());
  for (int64_t& e : ubeg_) e -= u0;
  int64_t* const ucount = wk_.data();       // np + 1 (wk_ holds 4*nb >= 2*np + 1)
  int64_t* const nxt = ucount + (np + 1);  // np
  std::fill(ucount, ucount + np + 1, 0);
  for (int64_t s : ut_) ++ucount[s + 1];
  for (int64_t t = 0; t < np; ++t) ucount[t + 1] += ucount[t];
  {
    std::copy(ucount, ucount + np, nxt);
    int64_t* const ulab = out_.ulab.data() + u0;
    double* const uval = out_.uval.data() + u0;
    const int64_t* const ut = ut_.data();
    const double* const uv = uv_.data();
    const int64_t nk = static_cast<int64_t>(ubeg_.size()) - 1;
    for (int64_t k = 0; k < nk; ++k) {
      const int64_t label = order_[k] + b0;
      for (int64_t e = ubeg_[k]; e < ubeg_[k + 1]; ++e) {
        const int64_t at = nxt[ut[e]]++;
        ulab[at] = label;
        uval[at] = uv[e];
      }
    }
  }
  ut_.clear();
  uv_.clear();
  FillFree<int64_t>& li = out_.llab;
  li.resize(out_.lval.size());
  for (size_t q = static_cast<size_t>(l0_); q < li.size(); ++q) li[q] = rold_[li32_[q - l0_]] + b0;
  for (int64_t t = 0; t < np; ++t)
    out_.pivots.push_back(Pivot{rold_[steprow_[t]] + b0, order_[stepcol_[t]] + b0, pivval_[t],
                                u0 + ucount[t], lbeg_[t]});
  // The deficient rows in increasing label order.
  int64_t* const rstep = wk_.data();  // the counts are done with
  for (int64_t s = 0; s < nb_; ++s) rstep[rold_[s]] = s;
  for (int64_t r = 0; r < nb_; ++r)
    if (rowm_[rstep[r]].pinv == kNone) out_.defrows.push_back(r + b0);
  out_.defcols.insert(out_.defcols.end(), defcols_.begin(), defcols_.end());
  out_.drops += drops_;
  out_.ops += ops_;
}

}  // namespace

bool factor_ordered(const Arranged& m, int64_t b0, int64_t b1, const Controls& c, PivotSeq& out,
                    OrderedWork& work) {
  if (b1 - b0 > INT32_MAX) return false;  // the engine keeps its rows in 32 bits
  OrderedBlock blk(m, b0, b1, c, out, work);
  const bool dropping = c.drop > 0;
  // This arrangement's block, taken for its memo entry before: it has the
  // entry's pattern; with largest_first its values, and so its marks of
  // the largest entries, may have moved since, so those are compared (a
  // block whose marks moved is ordered again below).
  if (BlockOrder* same = dropping ? nullptr
                                  : order_memo_find_arranged(m.id, b0, b1 - b0, c.largest_first)) {
    blk.take_matching(same->match.data());
    blk.take_size(static_cast<int64_t>(same->rcol.size()));
    blk.permute(same->order, same);
    if (!c.largest_first || blk.same_marks(same->top)) {
      order_memo_take(same);
      blk.eliminate(&same->trace);
      blk.append();
      return true;
    }
  }
  blk.split_by_rows();
  const BlockPattern pat = blk.pattern();
  uint64_t hash = 0;
  std::vector<int64_t> fresh;
  const std::vector<int64_t>* order = &fresh;  // the memo's, or computed here
  BlockOrder* known = order_memo_find(pat, hash);
  if (known) {
    if (known->match.empty()) return false;
    order = &known->order;
    blk.take_matching(known->match.data());
  } else {
    const bool matched = blk.match_diagonal();
    if (matched) fresh = blk.column_order();
    known = order_memo_store(pat, hash, matched ? blk.matching() : nullptr, fresh);
    if (!matched) return false;
  }
  if (known) {
    known->arranged = dropping ? 0 : m.id;
    known->b0 = b0;
    known->largest_first = c.largest_first;
  }
  blk.permute(*order, known);
  blk.eliminate(known ? &known->trace : nullptr);
  blk.append();
  return true;
}

}  // namespace qor::sparse
