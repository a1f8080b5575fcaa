// Normal sparse LU factorisation: inside each diagonal block, right-looking
// elimination with Markowitz pivot choice under threshold partial pivoting,
// a switch to dense complete pivoting when the active matrix fills in, and
// a rank-revealing completion that marks rows and columns without an
// acceptable pivot as deficient.  Also the arrangement of the triplets by
// blocks and the off-diagonal block storage shared with the fast path.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/sparse/lu_engine.h"
#include "platform/sparse/order_memo.h"

namespace qor::sparse {

bool start_call(const int64_t* M, const int64_t* N, const int64_t* NE, Vec<int64_t> info,
                double* RINFO) {
  for (int64_t i = 1; i <= 20; ++i) info(i) = 0;
  RINFO[0] = 0.0;
  if (*M < 1 || *N < 1 || *M != *N || *NE < 0) {
    info(1) = kBadArgument;
    return false;
  }
  return true;
}

Controls read_controls(Vec<const double> cntl, Vec<const int64_t> icntl) {
  Controls c;
  c.dense_switch = cntl(1);
  c.u = std::isnan(cntl(2)) ? 0.1 : std::clamp(cntl(2), 0.0, 1.0);
  c.drop = cntl(3) > 0 ? cntl(3) : 0.0;
  c.zero = cntl(4) > 0 ? cntl(4) : 0.0;
  c.search = icntl(4);
  c.min_block = icntl(6);
  c.largest_first = icntl(8) != 1;
  return c;
}

bool make_frame(const CKeepView& k, Frame& f) {
  const int64_t n = k.n;
  f.blk.resize(n);
  Vec<const int64_t> b = k.blocks();
  for (int64_t s = 1; s <= k.nblocks(); ++s)
    for (int64_t p = b(s); p < b(s + 1); ++p) f.blk[p - 1] = s;
  f.row.assign(n, Place{});
  f.col.assign(n, Place{});
  Vec<const int64_t> rp = k.rowperm(), cp = k.colperm();
  for (int64_t p = 0; p < n; ++p) {
    int64_t r = std::abs(rp(p + 1)) - 1, c = std::abs(cp(p + 1)) - 1;
    if (r < 0 || r >= n || c < 0 || c >= n || f.row[r].pos >= 0 || f.col[c].pos >= 0) return false;
    f.row[r] = Place{p, f.blk[p]};
    f.col[c] = Place{p, f.blk[p]};
  }
  return true;
}

bool arrange(const Triplets& t, const Frame& fr, const Controls& c, Arranged& out,
             const OffValues* off, OffEntries* gather) {
  const int64_t n = t.n, ne = t.ne;
  const Place* const rowat = fr.row.data();
  // Each column's place with its largest magnitude beside it.
  std::vector<ColumnAt>& colat = out.colat;
  colat.resize(n);
  for (int64_t j = 0; j < n; ++j) colat[j] = ColumnAt{fr.col[j].pos, fr.col[j].blk, 0.0};
  out.rptr.assign(n + 1, 0);
  if (gather) gather->ptr.assign(n + 1, 0);
  // The positions of each triplet, found once: its column position, or
  // -1 - that position above the blocks, beside its row position.
  std::vector<int64_t>& at = out.at;
  at.resize(2 * ne);
  for (int64_t e = 1; e <= ne; ++e) {
    int64_t i = t.row(e), j = t.col(e);
    if (i < 1 || i > n || j < 1 || j > n) return false;
    const Place pr = rowat[i - 1];
    ColumnAt& cq = colat[j - 1];
    const int64_t p = pr.pos, q = cq.pos;
    if (pr.blk > cq.blk) return false;
    double av = std::fabs(t.val(e));
    if (av > cq.cmax) cq.cmax = av;
    at[2 * e - 2] = p;
    at[2 * e - 1] = q;
    if (pr.blk == cq.blk)
      ++out.rptr[p + 1];
    else if (gather)
      ++gather->ptr[q + 1];
  }
  for (int64_t p = 0; p < n; ++p) out.rptr[p + 1] += out.rptr[p];
  out.rcol.resize(out.rptr[n]);  // every place is filled below
  out.rval.resize(out.rptr[n]);
  std::vector<int64_t> next(out.rptr.begin(), out.rptr.end() - 1), onext;
  if (off) onext.assign(off->optr.ptr(1), off->optr.ptr(n + 1));
  if (gather) {
    for (int64_t q = 0; q < n; ++q) gather->ptr[q + 1] += gather->ptr[q];
    gather->row.resize(gather->ptr[n]);
    gather->val.resize(gather->ptr[n]);
    onext.assign(gather->ptr.begin(), gather->ptr.end() - 1);
  }
  // The second pass leaves in at[2e-2] where the triplet's value went: its
  // place in the rows, or -1 - its place above the blocks.
  int64_t nout = 0;
  for (int64_t e = 1; e <= ne; ++e) {
    const int64_t p = at[2 * e - 2], q = at[2 * e - 1];
    if (fr.blk[p] != fr.blk[q]) {
      if (off) {
        if (onext[q] >= off->optr(q + 2)) return false;
        off->oval(onext[q]++) = t.val(e);
        ++nout;
      } else if (gather) {
        const int64_t x = onext[q]++;
        gather->row[x] = p;
        gather->val[x] = t.val(e);
        at[2 * e - 2] = -1 - x;
      }
      continue;
    }
    at[2 * e - 2] = next[p];
    out.rcol[next[p]] = q;
    out.rval[next[p]++] = t.val(e);
  }
  if (off && nout != off->onz) return false;
  out.ztol.resize(n);
  for (int64_t j = 0; j < n; ++j)
    out.ztol[colat[j].pos] = std::max(c.zero, kRelZero * colat[j].cmax);
  return true;
}

bool arrange_normal(const Triplets& t, const Frame& fr, const Controls& c, Arranged& out,
                    OffEntries& gather, uint64_t frame, bool same_triplets) {
  const int64_t n = t.n, ne = t.ne;
  // The key: NE and the triplets' pattern; the frame beside it.
  const int64_t* const tri = t.row.ptr(1);  // rows then columns, IRN(1..2NE)
  const bool same = out.reusable && out.frame == frame &&
                    static_cast<int64_t>(out.key.size()) == 1 + 2 * ne && out.key[0] == ne &&
                    (same_triplets || std::equal(tri, tri + 2 * ne, out.key.begin() + 1));
  if (!same) {
    out.reusable = false;
    if (!arrange(t, fr, c, out, nullptr, &gather)) return false;
    out.key.resize(static_cast<size_t>(1 + 2 * ne));
    out.key[0] = ne;
    std::copy(tri, tri + 2 * ne, out.key.begin() + 1);
    out.frame = frame;
    out.reusable = true;
    out.id = order_memo_new_arrangement();
    return true;
  }
  // The same pattern in the same positions: the values go where they went
  // (at[2e-2]), and the column maxima gather by column position (at[2e-1],
  // beside it) in the zero tolerances.
  double* const cmax = out.ztol.data();
  std::fill(cmax, cmax + n, 0.0);
  const int64_t* const at = out.at.data();
  const double* const val = t.val.ptr(1);
  double* const rval = out.rval.data();
  for (int64_t e = 0; e < ne; ++e) {
    const double v = val[e];
    const int64_t d = at[2 * e], q = at[2 * e + 1];
    cmax[q] = std::max(cmax[q], std::fabs(v));  // no branch to mispredict
    if (d >= 0)
      rval[d] = v;
    else
      gather.val[-1 - d] = v;
  }
  for (int64_t q = 0; q < n; ++q) cmax[q] = std::max(c.zero, kRelZero * cmax[q]);
  return true;
}

void store_off_blocks(const OffEntries& off, const LuFactors& f, const FactorView& v) {
  const int64_t n = v.n;
  int64_t at = 1;
  v.optr(1) = 1;
  for (int64_t c = 0; c < n; ++c) {
    const int64_t q = f.clabel[c];
    for (int64_t x = off.ptr[q]; x < off.ptr[q + 1]; ++x, ++at) {
      v.oidx(at) = f.rfinal[off.row[x]] + 1;
      v.oval(at) = off.val[x];
    }
    v.optr(c + 2) = at;
  }
}

namespace {

constexpr int64_t kNone = -1;

// One side of the active matrix: its lines (the columns, or the rows), each
// a run of labels in a pool that grows at the end when a line outgrows its
// place, and the count lists the pivot search walks.  The columns keep a
// value beside each row label (kValues); the rows keep only the pattern.
// A line is active (state 0) until it is pivoted or retired (state 1);
// state 2 marks a column the search found numerically empty.  A line that
// empties is retired into `retired`, the deficient lines of its side.
template <bool kValues>
class ActiveLines {
 public:
  ActiveLines(int64_t n, std::vector<int64_t>& retired)
      : beg(n), len(n, 0), cap(n, 0), state(n, 0), retired_(retired), head_(n + 2, kNone),
        next_(n), prev_(n), at_(n, kNone) {}

  std::vector<int64_t> beg, len, cap;  // line x: idx[beg[x] .. beg[x]+len[x]), room for cap[x]
  std::vector<int64_t> idx;
  std::vector<double> val;             // beside idx when kValues
  std::vector<char> state;
  int64_t active = 0;                  // lines in the count lists or still to be listed

  // Empties the pool for the next block (its room is kept).
  void clear_pool() {
    idx.clear();
    if constexpr (kValues) val.clear();
  }
  // A place of `room` entries at the end of the pool for line x, empty.
  void place(int64_t x, int64_t room) {
    beg[x] = static_cast<int64_t>(idx.size());
    cap[x] = room;
    len[x] = 0;
    idx.resize(idx.size() + room);
    if constexpr (kValues) val.resize(idx.size());
  }
  // Appends (label, v) to line x, moving the line to the end of the pool
  // with twice its room when it is full.
  void push(int64_t x, int64_t label, double v = 0.0) {
    if (len[x] == cap[x]) {
      const int64_t room = 2 * cap[x] + 4, nb = static_cast<int64_t>(idx.size());
      idx.resize(nb + room);
      std::copy_n(idx.begin() + beg[x], len[x], idx.begin() + nb);
      if constexpr (kValues) {
        val.resize(nb + room);
        std::copy_n(val.begin() + beg[x], len[x], val.begin() + nb);
      }
      beg[x] = nb;
      cap[x] = room;
    }
    idx[beg[x] + len[x]] = label;
    if constexpr (kValues) val[beg[x] + len[x]] = v;
    ++len[x];
  }
  // Place of label in line x, or kNone.
  int64_t find(int64_t x, int64_t label) const {
    for (int64_t p = beg[x], e = p + len[x]; p < e; ++p)
      if (idx[p] == label) return p;
    return kNone;
  }
  // Removes the entry at place p of line x (the last entry takes its place).
  void remove_at(int64_t x, int64_t p) {
    const int64_t last = beg[x] + len[x] - 1;
    idx[p] = idx[last];
    if constexpr (kValues) val[p] = val[last];
    --len[x];
  }
  void remove(int64_t x, int64_t label) {
    const int64_t p = find(x, label);
    if (p != kNone) remove_at(x, p);
  }

  // The first line listed with this count, and the next one after x.
  int64_t first(int64_t count) const { return head_[count]; }
  int64_t next(int64_t x) const { return next_[x]; }

  // Line x of a new block becomes active: listed under its count, or
  // retired at once when it is empty.
  void enter(int64_t x) {
    state[x] = 0;
    at_[x] = kNone;
    recount(x);
  }
  // After a change of x's count: moved to the right list, or retired when
  // it is empty.
  void recount(int64_t x) {
    if (state[x] != 0) return;
    if (len[x] == 0) {
      retire(x);
    } else if (at_[x] != len[x]) {
      unlink(x);
      link(x);
    }
  }
  // Line x leaves the active matrix without a pivot (deficient).
  void retire(int64_t x) {
    close(x);
    retired_.push_back(x);
    --active;
  }
  // Line x leaves the active matrix as a pivot's.
  void take(int64_t x) {
    close(x);
    --active;
  }
  // Line x leaves the count lists for good.
  void close(int64_t x) {
    unlink(x);
    state[x] = 1;
  }

 private:
  void link(int64_t x) {
    const int64_t b = len[x];
    at_[x] = b;
    prev_[x] = kNone;
    next_[x] = head_[b];
    if (head_[b] != kNone) prev_[head_[b]] = x;
    head_[b] = x;
  }
  void unlink(int64_t x) {
    const int64_t b = at_[x];
    if (b == kNone) return;
    if (prev_[x] != kNone)
      next_[prev_[x]] = next_[x];
    else
      head_[b] = next_[x];
    if (next_[x] != kNone) prev_[next_[x]] = prev_[x];
    at_[x] = kNone;
  }

  std::vector<int64_t>& retired_;
  std::vector<int64_t> head_, next_, prev_, at_;  // count lists; at_: the count x is listed at
};

// The Markowitz engine.  Inside a block, rows and columns are numbered
// from the block's first label (labels are positions in KEEP on entry),
// and the output takes labels again when the block is done; the active
// matrix is held by columns (rows and values) and by rows (columns), in
// pools emptied for each block.  Its arrays hold `order`, the largest
// block it is made for.
class Markowitz {
 public:
  Markowitz(const Arranged& m, const Controls& c, int64_t n, PivotSeq& out)
      : pivots(out.pivots), ulab(out.ulab), llab(out.llab), uval(out.uval), lval(out.lval),
        defrows(out.defrows), defcols(out.defcols), drops(out.drops), ops(out.ops),
        dense_order(out.dense_order), m_(m), c_(c), cols_(n, out.defcols), rows_(n, out.defrows),
        cmax_(n, 0.0), cmaxok_(n, 0), rmark_(n, kNone), seen_(n, kNone), lmul_(n, 0.0),
        ccount_(n, 0), order_(n) {}

  // Factorises the block of labels [b0, b1) (b1 - b0 <= order()).  Pivots
  // are appended in order; the labels left without a pivot go to defrows /
  // defcols.
  void block(int64_t b0, int64_t b1);
  int64_t order() const { return order_; }

  // The pivot sequence appended to.
  std::vector<Pivot>& pivots;
  FillFree<int64_t>&ulab, &llab;
  FillFree<double>&uval, &lval;
  std::vector<int64_t>&defrows, &defcols;
  int64_t& drops;
  double& ops;
  int64_t& dense_order;

 private:
  double colmax(int64_t j) {
    if (!cmaxok_[j]) {
      double cm = 0;
      for (int64_t p = cols_.beg[j], e = p + cols_.len[j]; p < e; ++p)
        cm = std::max(cm, std::fabs(cols_.val[p]));
      cmax_[j] = cm;
      cmaxok_[j] = 1;
    }
    return cmax_[j];
  }

  void load(int64_t nb);
  bool search(int64_t& pi, int64_t& pj);
  void retire_empty_columns();
  void eliminate(int64_t p, int64_t q);
  void dense(int64_t nb);

  const Arranged& m_;
  const Controls& c_;
  ActiveLines<true> cols_;
  ActiveLines<false> rows_;
  std::vector<double> cmax_;
  std::vector<char> cmaxok_;
  std::vector<int64_t> rmark_, seen_;
  std::vector<double> lmul_;
  std::vector<int64_t> ccount_;
  std::vector<int64_t> empties_;
  int64_t stamp_ = 0;
  double nnz_ = 0;
  int64_t order_ = 0, b0_ = 0;  // the largest block; the first label of this one
};

void Markowitz::load(int64_t nb) {
  auto dropped = [&](double v) { return c_.drop > 0 && std::fabs(v) <= c_.drop; };
  const int64_t b0 = b0_;
  cols_.clear_pool();
  rows_.clear_pool();
  for (int64_t i = 0; i < nb; ++i) {
    int64_t cnt = 0;
    for (int64_t e = m_.rptr[b0 + i]; e < m_.rptr[b0 + i + 1]; ++e) {
      if (dropped(m_.rval[e])) continue;
      ++ccount_[m_.rcol[e] - b0];
      ++cnt;
    }
    rows_.place(i, cnt + 4);
  }
  for (int64_t j = 0; j < nb; ++j) {
    cols_.place(j, ccount_[j] + 4);
    ccount_[j] = 0;
  }
  nnz_ = 0;
  for (int64_t i = 0; i < nb; ++i) {
    for (int64_t e = m_.rptr[b0 + i]; e < m_.rptr[b0 + i + 1]; ++e) {
      double v = m_.rval[e];
      if (dropped(v)) {
        ++drops;
        continue;
      }
      const int64_t j = m_.rcol[e] - b0;
      cols_.push(j, i, v);
      rows_.push(i, j);
      nnz_ += 1;
    }
  }
  rows_.active = cols_.active = nb;
  for (int64_t j = 0; j < nb; ++j) {
    cmaxok_[j] = 0;
    cols_.enter(j);
  }
  for (int64_t i = 0; i < nb; ++i) rows_.enter(i);
}

// Markowitz search: columns and rows by increasing count; a candidate must
// pass the threshold test in its column and lie above the column's zero
// tolerance.  Columns found numerically empty are listed in empties_.
bool Markowitz::search(int64_t& pi, int64_t& pj) {
  const double u = c_.u;
  int64_t limit = c_.search > 0 ? c_.search : std::numeric_limits<int64_t>::max();
  int64_t searched = 0;
  double best = std::numeric_limits<double>::infinity(), best_ratio = 0;
  pi = pj = kNone;
  auto consider = [&](int64_t i, int64_t j, double cost, double ratio) {
    if (cost < best || (cost == best && ratio > best_ratio)) {
      best = cost;
      best_ratio = ratio;
      pi = i;
      pj = j;
    }
  };
  int64_t maxcnt = std::max(rows_.active, cols_.active);
  for (int64_t cnt = 1; cnt <= maxcnt; ++cnt) {
    double below = static_cast<double>(cnt - 1) * static_cast<double>(cnt - 1);
    for (int64_t j = cols_.first(cnt); j != kNone; j = cols_.next(j)) {
      double cm = colmax(j), tol = m_.ztol[j + b0_];
      if (!(cm > tol)) {
        if (cols_.state[j] == 0) {
          cols_.state[j] = 2;
          empties_.push_back(j);
        }
        continue;
      }
      double thr = u * cm;
      for (int64_t p = cols_.beg[j], e = p + cols_.len[j]; p < e; ++p) {
        double av = std::fabs(cols_.val[p]);
        if (av >= thr && av > tol) {
          int64_t i = cols_.idx[p];
          consider(i, j, static_cast<double>(rows_.len[i] - 1) * static_cast<double>(cnt - 1),
                   av / cm);
        }
      }
      ++searched;
      if (pi != kNone && (best <= below || searched >= limit)) return true;
    }
    for (int64_t i = rows_.first(cnt); i != kNone; i = rows_.next(i)) {
      for (int64_t q = rows_.beg[i], e = q + rows_.len[i]; q < e; ++q) {
        int64_t j = rows_.idx[q];
        if (cols_.state[j] != 0) continue;
        double cm = colmax(j), tol = m_.ztol[j + b0_];
        if (!(cm > tol)) continue;
        int64_t p = cols_.find(j, i);
        double av = std::fabs(cols_.val[p]);
        if (av >= u * cm && av > tol)
          consider(i, j, static_cast<double>(cnt - 1) * static_cast<double>(cols_.len[j] - 1),
                   av / cm);
      }
      ++searched;
      if (pi != kNone && (best <= below || searched >= limit)) return true;
    }
    if (pi != kNone && best <= static_cast<double>(cnt) * static_cast<double>(cnt)) return true;
  }
  return pi != kNone;
}

// A column with no entry above its zero tolerance has no pivot: it leaves
// the active matrix as a deficient column, and its entries are dropped.
void Markowitz::retire_empty_columns() {
  for (int64_t j : empties_) {
    for (int64_t p = cols_.beg[j], e = p + cols_.len[j]; p < e; ++p) {
      int64_t i = cols_.idx[p];
      rows_.remove(i, j);
      rows_.recount(i);
    }
    nnz_ -= static_cast<double>(cols_.len[j]);
    cols_.len[j] = 0;
    cols_.retire(j);
  }
  empties_.clear();
}

void Markowitz::eliminate(int64_t p, int64_t q) {
  int64_t ep = cols_.find(q, p);
  double piv = cols_.val[ep];
  Pivot pv{p, q, piv, static_cast<int64_t>(ulab.size()), static_cast<int64_t>(llab.size())};
  cols_.take(q);
  rows_.take(p);
  nnz_ -= static_cast<double>(cols_.len[q]);
  // Multipliers of the pivot column.
  ++stamp_;
  const int64_t lstamp = stamp_;
  for (int64_t e = cols_.beg[q], end = e + cols_.len[q]; e < end; ++e) {
    int64_t i = cols_.idx[e];
    if (i == p) continue;
    double l = cols_.val[e] / piv;
    llab.push_back(i);
    lval.push_back(l);
    rmark_[i] = lstamp;
    lmul_[i] = l;
    rows_.remove(i, q);
  }
  cols_.len[q] = 0;
  const int64_t nl = static_cast<int64_t>(llab.size()) - pv.lbeg;
  ops += static_cast<double>(nl);
  // The pivot row becomes a row of U; each of its columns is updated.
  for (int64_t r = rows_.beg[p], rend = r + rows_.len[p]; r < rend; ++r) {
    int64_t j = rows_.idx[r];
    if (j == q) continue;
    int64_t e = cols_.find(j, p);
    double uj = cols_.val[e];
    cols_.remove_at(j, e);
    nnz_ -= 1;
    ulab.push_back(j);
    uval.push_back(uj);
    cmaxok_[j] = 0;
    if (nl > 0) {
      ++stamp_;
      const int64_t sstamp = stamp_;
      for (int64_t x = cols_.beg[j], xend = x + cols_.len[j]; x < xend; ++x) {
        int64_t i = cols_.idx[x];
        if (rmark_[i] == lstamp) {
          cols_.val[x] -= lmul_[i] * uj;
          seen_[i] = sstamp;
        }
      }
      for (int64_t t = pv.lbeg; t < pv.lbeg + nl; ++t) {
        int64_t i = llab[t];
        if (seen_[i] == sstamp) continue;
        double v = -lval[t] * uj;
        if (c_.drop > 0 && std::fabs(v) <= c_.drop) {
          ++drops;
          continue;
        }
        cols_.push(j, i, v);
        rows_.push(i, j);
        nnz_ += 1;
      }
      ops += 2.0 * static_cast<double>(nl);
    }
    cols_.recount(j);
  }
  rows_.len[p] = 0;
  for (int64_t t = pv.lbeg; t < pv.lbeg + nl; ++t) rows_.recount(llab[t]);
  pivots.push_back(pv);
}

// Dense complete pivoting on what is left of the block; the pivot search
// stops when nothing lies above the columns' zero tolerances.
void Markowitz::dense(int64_t nb) {
  std::vector<int64_t> rows, cols;
  for (int64_t i = 0; i < nb; ++i)
    if (rows_.state[i] == 0) rows.push_back(i);
  for (int64_t j = 0; j < nb; ++j)
    if (cols_.state[j] == 0) cols.push_back(j);
  const int64_t nr = static_cast<int64_t>(rows.size()), nc = static_cast<int64_t>(cols.size());
  dense_order += std::max(nr, nc);
  std::vector<double> d(static_cast<size_t>(nr) * static_cast<size_t>(nc), 0.0);
  for (int64_t t = 0; t < nr; ++t) rmark_[rows[t]] = t;  // row label -> dense row
  for (int64_t jj = 0; jj < nc; ++jj) {
    int64_t j = cols[jj];
    for (int64_t p = cols_.beg[j], e = p + cols_.len[j]; p < e; ++p)
      d[static_cast<size_t>(jj) * nr + rmark_[cols_.idx[p]]] = cols_.val[p];
    cols_.len[j] = 0;
    cols_.close(j);
  }
  for (int64_t i : rows) {
    rows_.len[i] = 0;
    rows_.close(i);
  }
  ++stamp_;  // rmark_ was used as scratch above
  auto at = [&](int64_t i, int64_t j) -> double& { return d[static_cast<size_t>(j) * nr + i]; };
  int64_t t = 0;
  for (; t < std::min(nr, nc); ++t) {
    int64_t bi = kNone, bj = kNone;
    double bv = 0;
    for (int64_t jj = t; jj < nc; ++jj) {
      double tol = m_.ztol[cols[jj] + b0_];
      for (int64_t ii = t; ii < nr; ++ii) {
        double av = std::fabs(at(ii, jj));
        if (av > tol && av > bv) {
          bv = av;
          bi = ii;
          bj = jj;
        }
      }
    }
    if (bi == kNone) break;
    if (bi != t) {
      std::swap(rows[bi], rows[t]);
      for (int64_t jj = 0; jj < nc; ++jj) std::swap(at(bi, jj), at(t, jj));
    }
    if (bj != t) {
      std::swap(cols[bj], cols[t]);
      for (int64_t ii = 0; ii < nr; ++ii) std::swap(at(ii, bj), at(ii, t));
    }
    double piv = at(t, t);
    Pivot pv{rows[t], cols[t], piv, static_cast<int64_t>(ulab.size()),
             static_cast<int64_t>(llab.size())};
    for (int64_t ii = t + 1; ii < nr; ++ii) {
      at(ii, t) /= piv;
      llab.push_back(rows[ii]);
      lval.push_back(at(ii, t));
    }
    for (int64_t jj = t + 1; jj < nc; ++jj) {
      ulab.push_back(cols[jj]);
      uval.push_back(at(t, jj));
      double uj = at(t, jj);
      if (uj == 0) continue;
      double* dc = &at(0, jj);
      const double* lc = &at(0, t);
      for (int64_t ii = t + 1; ii < nr; ++ii) dc[ii] -= lc[ii] * uj;
    }
    ops += static_cast<double>(nr - t - 1) * (1.0 + 2.0 * static_cast<double>(nc - t - 1));
    pivots.push_back(pv);
  }
  for (int64_t ii = t; ii < nr; ++ii) defrows.push_back(rows[ii]);
  for (int64_t jj = t; jj < nc; ++jj) defcols.push_back(cols[jj]);
  rows_.active = cols_.active = 0;
}

void Markowitz::block(int64_t b0, int64_t b1) {
  const int64_t nb = b1 - b0;
  b0_ = b0;
  const size_t p0 = pivots.size(), u0 = ulab.size(), l0 = llab.size();
  const size_t r0 = defrows.size(), c0 = defcols.size();
  load(nb);
  while (rows_.active > 0 && cols_.active > 0) {
    if (nnz_ > c_.dense_switch * static_cast<double>(rows_.active) *
                   static_cast<double>(cols_.active)) {
      dense(nb);
      break;
    }
    int64_t p, q;
    bool found = search(p, q);
    bool retired = !empties_.empty();
    retire_empty_columns();
    if (!found) {
      if (retired) continue;
      break;
    }
    eliminate(p, q);
  }
  // What is left has no acceptable pivot.
  for (int64_t i = 0; i < nb; ++i)
    if (rows_.state[i] == 0) rows_.retire(i);
  for (int64_t j = 0; j < nb; ++j)
    if (cols_.state[j] == 0) cols_.retire(j);
  // Labels again.
  for (size_t t = p0; t < pivots.size(); ++t) {
    pivots[t].row += b0;
    pivots[t].col += b0;
  }
  for (size_t t = u0; t < ulab.size(); ++t) ulab[t] += b0;
  for (size_t t = l0; t < llab.size(); ++t) llab[t] += b0;
  for (size_t t = r0; t < defrows.size(); ++t) defrows[t] += b0;
  for (size_t t = c0; t < defcols.size(); ++t) defcols[t] += b0;
}

}  // namespace

void factor_normal(const Arranged& m, const CKeepView& k, const Controls& c, LuFactors& f,
                   OrderedWork& work, KeptOrder* kept) {
  const int64_t n = k.n;
  Vec<const int64_t> erp = k.rowperm(), ecp = k.colperm(), b = k.blocks();
  PivotSeq& seq = f.seq;  // emptied, its room kept
  seq.pivots.clear();
  seq.ulab.clear();
  seq.llab.clear();
  seq.uval.clear();
  seq.lval.clear();
  seq.by_columns.clear();
  seq.defrows.clear();
  seq.defcols.clear();
  seq.drops = 0;
  seq.ops = 0;
  seq.dense_order = 0;
  std::unique_ptr<Markowitz> mk;  // made for the first block that needs it
  int64_t small_max = 0;          // the largest block below the ordered engine's
  for (int64_t s = 1; s <= k.nblocks(); ++s)
    if (b(s + 1) - b(s) < kOrderedMin) small_max = std::max(small_max, b(s + 1) - b(s));
  const OrderMemoScope memo;      // the ordered engine's blocks of this factorisation
  std::vector<int64_t>&rfinal = f.rfinal, &cfinal = f.cfinal;
  // Every label and position is written below: a pivot's or a deficient one's.
  rfinal.resize(n);
  cfinal.resize(n);
  f.rowperm.resize(n);
  f.colperm.resize(n);
  f.clabel.resize(n);
  f.rank = 0;
  int64_t drops = 0;
  for (int64_t s = 1; s <= k.nblocks(); ++s) {
    const int64_t b0 = b(s) - 1, b1 = b(s + 1) - 1;
    size_t first = seq.pivots.size();
    seq.defrows.clear();
    seq.defcols.clear();
    if (b1 - b0 == 1) {
      // A run of 1 by 1 blocks: each one's entry (if any) is its pivot, at
      // its own position, or the block is deficient.
      int64_t e1 = b1;
      for (; s < k.nblocks() && b(s + 2) - b(s + 1) == 1; ++s) ++e1;
      const int64_t ub = static_cast<int64_t>(seq.ulab.size());
      const int64_t lb = static_cast<int64_t>(seq.llab.size());
      // The arrays as pointers, so that they are not loaded again after
      // each pivot appended.
      const int64_t *const rptr = m.rptr.data(), *const rp = erp.ptr(1), *const cp = ecp.ptr(1);
      const double *const rval = m.rval.data(), *const ztol = m.ztol.data();
      int64_t *const rf = rfinal.data(), *const cf = cfinal.data(), *const cl = f.clabel.data();
      int64_t *const rowperm = f.rowperm.data(), *const colperm = f.colperm.data();
      const double drop = c.drop;
      int64_t taken = 0;
      for (int64_t p = b0; p < e1; ++p) {
        bool ok = false;
        double v = 0;
        if (rptr[p + 1] > rptr[p]) {
          v = rval[rptr[p]];
          if (drop > 0 && std::fabs(v) <= drop)
            ++drops;
          else
            ok = std::fabs(v) > ztol[p];
        }
        rf[p] = cf[p] = cl[p] = p;
        const int64_t r = std::abs(rp[p]), q = std::abs(cp[p]);
        rowperm[p] = ok ? r : -r;
        colperm[p] = ok ? q : -q;
        if (ok) {
          seq.pivots.push_back(Pivot{p, p, v, ub, lb});
          ++taken;
        }
      }
      f.rank += taken;
      continue;
    }
    if (b1 - b0 < kOrderedMin
            ? !(kept && kept->usable[b0] &&
                factor_kept_order(m, b0, b1, kept->row.data() + b0, kept->col.data() + b0, c,
                                  seq, kept->work))
            : !factor_ordered(m, b0, b1, c, seq, work)) {
      if (!mk || mk->order() < b1 - b0)
        mk = std::make_unique<Markowitz>(m, c, std::max(b1 - b0, small_max), seq);
      mk->block(b0, b1);
    }
    int64_t pos = b0;
    for (size_t t = first; t < seq.pivots.size(); ++t, ++pos) {
      const Pivot& pv = seq.pivots[t];
      rfinal[pv.row] = cfinal[pv.col] = pos;
      f.rowperm[pos] = std::abs(erp(pv.row + 1));
      f.colperm[pos] = std::abs(ecp(pv.col + 1));
      f.clabel[pos] = pv.col;
    }
    f.rank += static_cast<int64_t>(seq.pivots.size() - first);
    for (size_t t = 0; t < seq.defrows.size(); ++t, ++pos) {
      rfinal[seq.defrows[t]] = cfinal[seq.defcols[t]] = pos;
      f.rowperm[pos] = -std::abs(erp(seq.defrows[t] + 1));
      f.colperm[pos] = -std::abs(ecp(seq.defcols[t] + 1));
      f.clabel[pos] = seq.defcols[t];
    }
  }
  f.drops = drops + seq.drops;
  f.ops = seq.ops;
  f.dense_order = seq.dense_order;
  // The sizes of L and U: entries in deficient rows or columns are left out
  // (none at full rank).
  f.lnz = f.unz = 0;
  if (f.rank == n) {
    f.lnz = static_cast<int64_t>(seq.llab.size());
    f.unz = static_cast<int64_t>(seq.ulab.size());
    return;
  }
  // A block that came by columns took all its rows and columns: every entry
  // of it is kept.
  size_t cb = 0;  // the next block by columns
  for (size_t t = 0; t < seq.pivots.size();) {
    const bool whole = cb < seq.by_columns.size() && seq.by_columns[cb].p0 == t;
    const size_t t1 = whole ? seq.by_columns[cb++].p1 : t + 1;
    const int64_t ub = seq.ubegin(t), ue = seq.ubegin(t1);
    const int64_t lb = seq.lbegin(t), le = seq.lbegin(t1);
    if (whole) {
      f.unz += ue - ub;
      f.lnz += le - lb;
    } else {
      for (int64_t e = ub; e < ue; ++e)
        if (f.colperm[cfinal[seq.ulab[e]]] > 0) ++f.unz;
      for (int64_t e = lb; e < le; ++e)
        if (f.rowperm[rfinal[seq.llab[e]]] > 0) ++f.lnz;
    }
    t = t1;
  }
}

namespace {

// The U (or, with lower, the L) columns of a block by columns into rows:
// pivot p0 + j's entries name their rows' steps and go to the places
// next[step] moves on from (next by the block's steps), with the column's
// position b0 + j + 1.  The place of the entry kAhead further on is
// fetched ahead of each write: the writes scatter over all of the block's
// rows, and fetching ahead took about an eighth off the pass.
void columns_to_rows(const PivotSeq& seq, const ColumnBlock& blk, bool lower, int64_t* next,
                     int64_t* idx, double* out) {
  constexpr int64_t kAhead = 16;
  const int64_t* const step = lower ? seq.llab.data() : seq.ulab.data();
  const double* const val = lower ? seq.lval.data() : seq.uval.data();
  auto begin = [&](size_t t) { return lower ? seq.lbegin(t) : seq.ubegin(t); };
  const int64_t end = begin(blk.p1);
  for (size_t t = blk.p0; t < blk.p1; ++t) {
    const int64_t col = blk.b0 + static_cast<int64_t>(t - blk.p0) + 1;
    const int64_t e1 = begin(t + 1);
    for (int64_t e = begin(t); e < e1; ++e) {
      if (e + kAhead < end) {
        const int64_t a = next[step[e + kAhead]];
        __builtin_prefetch(idx + a, 1);
        __builtin_prefetch(out + a, 1);
      }
      const int64_t p = next[step[e]]++;
      idx[p] = col;
      out[p] = val[e];
    }
  }
}

}  // namespace

void store_factors(const LuFactors& f, const FactorView& v) {
  const int64_t n = v.n;
  const PivotSeq& seq = f.seq;
  const bool full = f.rank == n;  // no deficient row or column to leave out
  // The factor section by 0-based position: the rows' 1-based starts,
  // indices and values.
  double* const diag = v.diag.ptr(1);
  int64_t* const uptr = v.uptr.ptr(1);
  int64_t* const lptr = v.lptr.ptr(1);
  int64_t* const uidx = v.uidx.ptr(1);
  int64_t* const lidx = v.lidx.ptr(1);
  double* const uval = v.uval.ptr(1);
  double* const lval = v.lval.ptr(1);
  const int64_t* const rfinal = f.rfinal.data();
  const int64_t* const cfinal = f.cfinal.data();
  const int64_t* const rowperm = f.rowperm.data();
  const int64_t* const colperm = f.colperm.data();
  const int64_t* const ulab = seq.ulab.data();
  const int64_t* const llab = seq.llab.data();
  const double* const useq = seq.uval.data();
  const double* const lseq = seq.lval.data();
  const std::vector<ColumnBlock>& bycol = seq.by_columns;
  std::fill(diag, diag + n, 0.0);
  std::fill(uptr, uptr + n + 1, 0);
  std::fill(lptr, lptr + n + 1, 0);
  const auto next = uninit_array<int64_t>(n);  // where each row's next entry goes
  // U by rows in position order (the pivots come in position order),
  // without deficient columns; each row's count beside its start, and the
  // L counts of each row on the way.  A block by columns is transposed
  // here, its rows counted first.
  const size_t np = seq.pivots.size();
  int64_t at = 0;
  size_t cb = 0;
  for (size_t t = 0; t < np;) {
    if (cb < bycol.size() && bycol[cb].p0 == t) {
      const ColumnBlock& blk = bycol[cb++];
      const int64_t b0 = blk.b0, nb = static_cast<int64_t>(blk.p1 - blk.p0);
      const int64_t ubeg = seq.ubegin(t), uend = seq.ubegin(blk.p1);
      const int64_t lbeg = seq.lbegin(t), lend = seq.lbegin(blk.p1);
      int64_t* const ucount = uptr + b0 + 1;
      for (int64_t j = 0; j < nb; ++j) diag[b0 + j] = seq.pivots[t + j].value;
      for (int64_t e = ubeg; e < uend; ++e) ++ucount[ulab[e]];
      for (int64_t e = lbeg; e < lend; ++e) ++lptr[b0 + llab[e] + 1];
      int64_t* const unext = next.get() + b0;
      for (int64_t j = 0, p = at; j < nb; ++j) {
        unext[j] = p;
        p += ucount[j];
      }
      columns_to_rows(seq, blk, false, unext, uidx, uval);
      at += uend - ubeg;
      t = blk.p1;
      continue;
    }
    const Pivot& pv = seq.pivots[t];
    const int64_t uend = seq.ubegin(t + 1), lend = seq.lbegin(t + 1);
    const int64_t pos = rfinal[pv.row], at0 = at;
    diag[pos] = pv.value;
    if (full) {
      for (int64_t e = pv.ubeg; e < uend; ++e, ++at) {
        uidx[at] = cfinal[ulab[e]] + 1;
        uval[at] = useq[e];
      }
      for (int64_t e = pv.lbeg; e < lend; ++e) ++lptr[rfinal[llab[e]] + 1];
    } else {
      for (int64_t e = pv.ubeg; e < uend; ++e) {
        const int64_t q = cfinal[ulab[e]];
        if (colperm[q] < 0) continue;
        uidx[at] = q + 1;
        uval[at++] = useq[e];
      }
      for (int64_t e = pv.lbeg; e < lend; ++e) {
        const int64_t r = rfinal[llab[e]];
        if (rowperm[r] > 0) ++lptr[r + 1];
      }
    }
    uptr[pos + 1] = at - at0;
    ++t;
  }
  // Counts into 1-based starts.
  uptr[0] = 1;
  lptr[0] = 1;
  for (int64_t i = 0; i < n; ++i) {
    uptr[i + 1] += uptr[i];
    lptr[i + 1] += lptr[i];
  }
  // L by rows: counting sort of the pivot columns' multipliers, taken in
  // position order so that each row's entries ascend (next: 0-based).
  for (int64_t i = 0; i < n; ++i) next[i] = lptr[i] - 1;
  cb = 0;
  for (size_t t = 0; t < np;) {
    if (cb < bycol.size() && bycol[cb].p0 == t) {
      // A block by columns: its rows by pivot step, none deficient.
      const ColumnBlock& blk = bycol[cb++];
      columns_to_rows(seq, blk, true, next.get() + blk.b0, lidx, lval);
      t = blk.p1;
      continue;
    }
    const Pivot& pv = seq.pivots[t];
    const int64_t lend = seq.lbegin(t + 1);
    const int64_t col = rfinal[pv.row] + 1;
    ++t;
    for (int64_t e = pv.lbeg; e < lend; ++e) {
      const int64_t r = rfinal[llab[e]];
      if (!full && rowperm[r] < 0) continue;
      const int64_t p = next[r]++;
      lidx[p] = col;
      lval[p] = lseq[e];
    }
  }
}

}  // namespace qor::sparse
