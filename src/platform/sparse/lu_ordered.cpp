// Ordered engine of the normal factorisation for large blocks: a maximum
// transversal gives the block a zero-free diagonal, the minimum degree
// order of the symmetrised pattern fixes the column sequence, and a
// left-looking elimination (a sparse triangular solve per column, its
// pattern found by depth-first search over the columns of L) pivots in each
// column with threshold partial pivoting, taking the matched row when it
// passes.  A column whose candidates all lie at or below its zero
// tolerance is deficient; the rows never pivoted are the deficient rows.
// The transversal and the column sequence depend on the block's pattern
// alone: the memo of the last factorisation's blocks (order_memo.h) gives
// them back when the pattern comes again.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/sparse/btf.h"
#include "platform/sparse/lu_engine.h"
#include "platform/sparse/order_memo.h"

namespace qor::sparse {

namespace {

constexpr int64_t kNone = -1;

// One block of labels [b0, b1) on its way through the engine, in local
// rows and columns 0..nb-1.
class OrderedBlock {
 public:
  OrderedBlock(const Arranged& m, int64_t b0, int64_t b1, const Controls& c, PivotSeq& out)
      : m_(m), c_(c), out_(out), b0_(b0), nb_(b1 - b0), dropping_(c.drop > 0) {}

  // The block by rows and by columns, without the dropped entries.
  void split_by_rows_and_columns();
  // The zero-free diagonal: column j matched to row mr_[j].  False when
  // the block is structurally singular.
  bool match_diagonal();
  // The zero-free diagonal given: column j matched to row match[j].
  void take_matching(const int64_t* match);
  // Work space of the depth-first search (match_diagonal makes it too).
  void make_work() { wk_ = uninit_array<int64_t>(4 * nb_); }
  BlockPattern pattern() const { return BlockPattern{nb_, rptr_.data(), rcol_.get()}; }
  const int64_t* matching() const { return mr_.get(); }
  // The column sequence: minimum degree order of the block's pattern made
  // symmetric through the matching.
  std::vector<int64_t> column_order();
  // The left-looking elimination of the columns in that order.
  void eliminate(const std::vector<int64_t>& order);
  // The pivots with their U rows and L columns, then the deficient rows
  // and columns, appended to the output sequence.
  void append();

 private:
  bool small(double v) const { return dropping_ && std::fabs(v) <= c_.drop; }
  // Takes row r's value out of the work column, leaving 0 there; false when
  // the value is dropped.
  bool gather(int64_t r, double& v) {
    v = x_[r];
    x_[r] = 0.0;
    if (small(v)) {
      ++drops_;
      return false;
    }
    return true;
  }
  // Row r, not yet pivoted, is a pivot candidate of step k (listed once).
  void mark_candidate(int64_t r, int64_t k) {
    if (rmark_[r] != k) {
      rmark_[r] = k;
      cand_.push_back(r);
    }
  }
  int64_t reach(int64_t k, int64_t j);
  void solve_reached(int64_t ntopo);
  int64_t choose_pivot(int64_t k, int64_t j);
  void store_step(int64_t j, int64_t pr, int64_t ntopo);
  void prune(int64_t pr, int64_t ntopo);

  const Arranged& m_;
  const Controls& c_;
  PivotSeq& out_;
  const int64_t b0_, nb_;
  const bool dropping_;
  int64_t drops_ = 0;
  double ops_ = 0;

  // The block by rows (1-based columns, for the transversal) and by columns.
  std::vector<int64_t> rptr_, cptr_;
  std::unique_ptr<int64_t[]> rcol_, crow_;
  std::unique_ptr<double[]> cval_;
  int64_t nz_ = 0;
  // The transversal's work space (4*nb), reused by the symmetrisation and
  // the depth-first search.
  std::unique_ptr<int64_t[]> wk_;
  std::unique_ptr<int64_t[]> mr_, node_;  // row matched to column j; column matched to row r

  // The elimination.  L by columns of pivot steps, in local rows straight
  // in the output's L record (labels made at the end), with the column
  // starts lbeg_ absolute in that record; U by columns as (step, value)
  // pairs.
  int64_t l0_ = 0;
  std::vector<int64_t> pinv_, steprow_, stepcol_, lbeg_, lpend_, ut_, ucol_;
  std::vector<double> uv_, pivval_, x_;
  std::vector<int64_t> rmark_, cand_, defcols_;
  int64_t *vis_ = nullptr, *stack_ = nullptr, *spos_ = nullptr, *topo_ = nullptr;
};

void OrderedBlock::split_by_rows_and_columns() {
  const int64_t b0 = b0_, nb = nb_;
  rptr_.assign(nb + 1, 0);
  cptr_.assign(nb + 1, 0);
  for (int64_t i = b0; i < b0 + nb; ++i) {
    int64_t cnt = 0;
    for (int64_t e = m_.rptr[i]; e < m_.rptr[i + 1]; ++e)
      if (!small(m_.rval[e])) {
        ++cnt;
        ++cptr_[m_.rcol[e] - b0 + 1];
      } else {
        ++drops_;
      }
    rptr_[i - b0 + 1] = rptr_[i - b0] + cnt;
  }
  nz_ = rptr_[nb];
  // Work arrays written before they are read are left uninitialised.
  rcol_ = uninit_array<int64_t>(nz_);
  crow_ = uninit_array<int64_t>(nz_);
  cval_ = uninit_array<double>(nz_);
  for (int64_t j = 0; j < nb; ++j) cptr_[j + 1] += cptr_[j];
  std::vector<int64_t> nxt(cptr_.begin(), cptr_.end() - 1);
  int64_t at = 0;
  for (int64_t i = b0; i < b0 + nb; ++i)
    for (int64_t e = m_.rptr[i]; e < m_.rptr[i + 1]; ++e) {
      if (small(m_.rval[e])) continue;
      int64_t j = m_.rcol[e] - b0;
      rcol_[at++] = j + 1;
      crow_[nxt[j]] = i - b0;
      cval_[nxt[j]++] = m_.rval[e];
    }
}

bool OrderedBlock::match_diagonal() {
  const int64_t nb = nb_;
  const auto colrow = uninit_array<int64_t>(nb), ip = uninit_array<int64_t>(nb),
             lenr = uninit_array<int64_t>(nb);
  make_work();
  for (int64_t r = 0; r < nb; ++r) {
    ip[r] = rptr_[r] + 1;
    lenr[r] = rptr_[r + 1] - rptr_[r];
  }
  int64_t matched = max_transversal(
      nb, Vec<const int64_t>(rcol_.get()), nz_, Vec<const int64_t>(ip.get()),
      Vec<const int64_t>(lenr.get()), Vec<int64_t>(colrow.get()), Vec<int64_t>(wk_.get()),
      Vec<int64_t>(wk_.get() + nb), Vec<int64_t>(wk_.get() + 2 * nb),
      Vec<int64_t>(wk_.get() + 3 * nb));
  if (matched < nb) return false;
  for (int64_t j = 0; j < nb; ++j) --colrow[j];
  take_matching(colrow.get());
  return true;
}

void OrderedBlock::take_matching(const int64_t* match) {
  const int64_t nb = nb_;
  mr_ = uninit_array<int64_t>(nb);
  node_ = uninit_array<int64_t>(nb);  // every row has a matched column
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
  for (int64_t j = 0; j < nb; ++j)
    for (int64_t p = cptr_[j]; p < cptr_[j + 1]; ++p) {
      int64_t a = node_[crow_[p]];
      if (a == j) continue;
      ++gptr[a + 1];
      ++gptr[j + 1];
    }
  for (int64_t j = 0; j < nb; ++j) gptr[j + 1] += gptr[j];
  const auto gadj = uninit_array<int64_t>(gptr[nb]);
  std::vector<int64_t> nxt(gptr.begin(), gptr.end() - 1);
  for (int64_t j = 0; j < nb; ++j)
    for (int64_t p = cptr_[j]; p < cptr_[j + 1]; ++p) {
      int64_t a = node_[crow_[p]];
      if (a == j) continue;
      gadj[nxt[a]++] = j;
      gadj[nxt[j]++] = a;
    }
  int64_t* const seen = wk_.get();  // the transversal is done with it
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

// Scatters column j into x_ and finds the steps it reaches through the
// columns of L, in postorder in topo_; the rows not yet pivoted become the
// candidates.  Returns the number of steps reached.
int64_t OrderedBlock::reach(int64_t k, int64_t j) {
  const std::vector<int64_t>& li = out_.llab;
  int64_t ntopo = 0;
  for (int64_t p = cptr_[j]; p < cptr_[j + 1]; ++p) {
    const int64_t r = crow_[p];
    x_[r] = cval_[p];
    const int64_t t0 = pinv_[r];
    if (t0 == kNone) {
      mark_candidate(r, k);
      continue;
    }
    if (vis_[t0] == k) continue;
    int64_t top = 0;
    stack_[0] = t0;
    spos_[0] = lbeg_[t0];
    vis_[t0] = k;
    while (top >= 0) {
      const int64_t t = stack_[top];
      int64_t q = spos_[top];
      const int64_t qe = lpend_[t];
      bool pushed = false;
      for (; q < qe; ++q) {
        const int64_t ri = li[q];
        const int64_t tc = pinv_[ri];
        if (tc == kNone) {
          mark_candidate(ri, k);
          continue;
        }
        if (vis_[tc] == k) continue;
        vis_[tc] = k;
        spos_[top] = q + 1;
        stack_[++top] = tc;
        spos_[top] = lbeg_[tc];
        pushed = true;
        break;
      }
      if (!pushed) {
        topo_[ntopo++] = t;
        --top;
      }
    }
  }
  return ntopo;
}

// The numerical solve with the reached columns of L, in topological order.
void OrderedBlock::solve_reached(int64_t ntopo) {
  const std::vector<int64_t>& li = out_.llab;
  const std::vector<double>& lx = out_.lval;
  for (int64_t s = ntopo - 1; s >= 0; --s) {
    const int64_t t = topo_[s];
    const double xt = x_[steprow_[t]];
    if (xt == 0.0) continue;
    const int64_t qe = lbeg_[t + 1];
    for (int64_t q = lbeg_[t]; q < qe; ++q) x_[li[q]] -= lx[q] * xt;
    ops_ += 2.0 * static_cast<double>(qe - lbeg_[t]);
  }
}

// The pivot row of column j among the candidates: the matched row when it
// passes the threshold test against the largest, else the largest; kNone
// when nothing lies above the column's zero tolerance.
int64_t OrderedBlock::choose_pivot(int64_t k, int64_t j) {
  const double tol = m_.ztol[j + b0_];
  double amax = 0;
  int64_t best = kNone;
  for (int64_t r : cand_) {
    double av = std::fabs(x_[r]);
    if (av > amax) {
      amax = av;
      best = r;
    }
  }
  if (best == kNone || !(amax > tol)) return kNone;
  int64_t pr = best;
  const int64_t diag = mr_[j];
  if (rmark_[diag] == k && pinv_[diag] == kNone) {
    double av = std::fabs(x_[diag]);
    if (av >= c_.u * amax && av > tol) pr = diag;
  }
  return pr;
}

// The next step's pivot (pr, j): its L column from the candidates, its U
// column from the reached steps; x_ is left zero.
void OrderedBlock::store_step(int64_t j, int64_t pr, int64_t ntopo) {
  std::vector<int64_t>& li = out_.llab;
  std::vector<double>& lx = out_.lval;
  const double piv = x_[pr];
  const int64_t t = static_cast<int64_t>(steprow_.size());
  pinv_[pr] = t;
  steprow_.push_back(pr);
  stepcol_.push_back(j + b0_);
  pivval_.push_back(piv);
  for (int64_t r : cand_) {
    double v;
    if (r == pr || !gather(r, v)) continue;
    li.push_back(r);
    lx.push_back(v / piv);
  }
  x_[pr] = 0.0;
  lbeg_.push_back(static_cast<int64_t>(li.size()));
  lpend_.push_back(lbeg_.back());
  ops_ += static_cast<double>(lbeg_[t + 1] - lbeg_[t]);
  for (int64_t s = 0; s < ntopo; ++s) {
    const int64_t ts = topo_[s];
    double v;
    if (!gather(steprow_[ts], v)) continue;
    ut_.push_back(ts);
    ucol_.push_back(j + b0_);
    uv_.push_back(v);
  }
}

// Symmetric pruning: when U(ts, k) and L(pr, ts) are both nonzero, the rows
// of column ts not yet pivoted are reached through column k, so the
// depth-first search needs only its pivoted rows (moved to the front).  Not
// with dropping, which breaks that inclusion.
void OrderedBlock::prune(int64_t pr, int64_t ntopo) {
  std::vector<int64_t>& li = out_.llab;
  std::vector<double>& lx = out_.lval;
  for (int64_t s = 0; s < ntopo; ++s) {
    const int64_t ts = topo_[s];
    if (lpend_[ts] < lbeg_[ts + 1]) continue;  // pruned already
    bool found = false;
    for (int64_t q = lbeg_[ts]; q < lbeg_[ts + 1]; ++q)
      if (li[q] == pr) {
        found = true;
        break;
      }
    if (!found) continue;
    int64_t head = lbeg_[ts];
    for (int64_t q = lbeg_[ts]; q < lbeg_[ts + 1]; ++q)
      if (pinv_[li[q]] != kNone) {
        std::swap(li[q], li[head]);
        std::swap(lx[q], lx[head]);
        ++head;
      }
    lpend_[ts] = head;
  }
}

void OrderedBlock::eliminate(const std::vector<int64_t>& order) {
  const int64_t nb = nb_;
  std::vector<int64_t>& li = out_.llab;
  std::vector<double>& lx = out_.lval;
  l0_ = static_cast<int64_t>(li.size());
  pinv_.assign(nb, kNone);
  lbeg_.assign(1, l0_);
  x_.assign(nb, 0.0);
  rmark_.assign(nb, kNone);
  // The depth-first search's work in the transversal's space.
  vis_ = wk_.get();
  stack_ = wk_.get() + nb;
  spos_ = wk_.get() + 2 * nb;
  topo_ = wk_.get() + 3 * nb;
  std::fill(vis_, vis_ + nb, kNone);
  steprow_.reserve(nb);
  // The record is shared by all blocks: grow it geometrically.
  const size_t lwant = static_cast<size_t>(l0_ + 2 * nz_);
  if (li.capacity() < lwant) {
    li.reserve(std::max(lwant, 2 * li.capacity()));
    lx.reserve(std::max(lwant, 2 * lx.capacity()));
  }
  ut_.reserve(static_cast<size_t>(2 * nz_));
  ucol_.reserve(static_cast<size_t>(2 * nz_));
  uv_.reserve(static_cast<size_t>(2 * nz_));
  stepcol_.reserve(nb);
  pivval_.reserve(nb);
  lbeg_.reserve(nb + 1);
  lpend_.reserve(nb);
  for (int64_t k = 0; k < nb; ++k) {
    const int64_t j = order[k];
    cand_.clear();
    const int64_t ntopo = reach(k, j);
    solve_reached(ntopo);
    const int64_t pr = choose_pivot(k, j);
    if (pr == kNone) {
      defcols_.push_back(j + b0_);
      for (int64_t s = 0; s < ntopo; ++s) x_[steprow_[topo_[s]]] = 0.0;
      for (int64_t r : cand_) x_[r] = 0.0;
      continue;
    }
    store_step(j, pr, ntopo);
    if (!dropping_) prune(pr, ntopo);
  }
}

// The U columns are transposed into rows by a counting sort over the steps.
void OrderedBlock::append() {
  const int64_t np = static_cast<int64_t>(steprow_.size());
  std::vector<int64_t> ucount(np + 1, 0);
  for (int64_t s : ut_) ++ucount[s + 1];
  for (int64_t t = 0; t < np; ++t) ucount[t + 1] += ucount[t];
  const int64_t u0 = static_cast<int64_t>(out_.ulab.size());
  out_.ulab.resize(u0 + ut_.size());
  out_.uval.resize(u0 + ut_.size());
  {
    std::vector<int64_t> nxt(ucount.begin(), ucount.end() - 1);
    for (size_t e = 0; e < ut_.size(); ++e) {
      int64_t at = u0 + nxt[ut_[e]]++;
      out_.ulab[at] = ucol_[e];
      out_.uval[at] = uv_[e];
    }
  }
  std::vector<int64_t>().swap(ut_);
  std::vector<int64_t>().swap(ucol_);
  std::vector<double>().swap(uv_);
  std::vector<int64_t>& li = out_.llab;
  for (size_t q = static_cast<size_t>(l0_); q < li.size(); ++q) li[q] += b0_;
  for (int64_t t = 0; t < np; ++t)
    out_.pivots.push_back(
        Pivot{steprow_[t] + b0_, stepcol_[t], pivval_[t], u0 + ucount[t], lbeg_[t]});
  for (int64_t r = 0; r < nb_; ++r)
    if (pinv_[r] == kNone) out_.defrows.push_back(r + b0_);
  out_.defcols.insert(out_.defcols.end(), defcols_.begin(), defcols_.end());
  out_.drops += drops_;
  out_.ops += ops_;
}

}  // namespace

bool factor_ordered(const Arranged& m, int64_t b0, int64_t b1, const Controls& c, PivotSeq& out) {
  OrderedBlock blk(m, b0, b1, c, out);
  blk.split_by_rows_and_columns();
  const BlockPattern pat = blk.pattern();
  const uint64_t hash = pat.hash();
  std::vector<int64_t> order;
  if (const BlockOrder* known = order_memo_find(pat, hash)) {
    if (known->match.empty()) return false;
    order = known->order;
    blk.make_work();
    blk.take_matching(known->match.data());
  } else {
    const bool matched = blk.match_diagonal();
    if (matched) order = blk.column_order();
    order_memo_store(pat, hash, matched ? blk.matching() : nullptr, order);
    if (!matched) return false;
  }
  blk.eliminate(order);
  blk.append();
  return true;
}

}  // namespace qor::sparse
