// Ordered engine of the normal factorisation for large blocks: a maximum
// transversal gives the block a zero-free diagonal, the minimum degree
// order of the symmetrised pattern fixes the column sequence, and a
// left-looking elimination (a sparse triangular solve per column, its
// pattern found by depth-first search over the columns of L) pivots in each
// column with threshold partial pivoting, taking the matched row when it
// passes.  A column whose candidates all lie at or below its zero
// tolerance is deficient; the rows never pivoted are the deficient rows.
#include <algorithm>
#include <cmath>

#include "platform/sparse/btf.h"
#include "platform/sparse/lu_engine.h"

namespace qor::sparse {

bool factor_ordered(const Arranged& m, int64_t b0, int64_t b1, const Controls& c, PivotSeq& out) {
  const int64_t nb = b1 - b0;
  constexpr int64_t kNone = -1;
  const bool dropping = c.drop > 0;
  auto small = [&](double v) { return dropping && std::fabs(v) <= c.drop; };
  int64_t drops = 0;

  // The block by rows (1-based columns for the transversal) and by columns.
  std::vector<int64_t> rptr(nb + 1, 0), cptr(nb + 1, 0);
  for (int64_t i = b0; i < b1; ++i) {
    int64_t cnt = 0;
    for (int64_t e = m.rptr[i]; e < m.rptr[i + 1]; ++e)
      if (!small(m.rval[e])) {
        ++cnt;
        ++cptr[m.rcol[e] - b0 + 1];
      } else {
        ++drops;
      }
    rptr[i - b0 + 1] = rptr[i - b0] + cnt;
  }
  const int64_t nz = rptr[nb];
  // Work arrays written before they are read are left uninitialised.
  const auto rcol = uninit_array<int64_t>(nz), crow = uninit_array<int64_t>(nz);
  const auto cval = uninit_array<double>(nz);
  for (int64_t j = 0; j < nb; ++j) cptr[j + 1] += cptr[j];
  {
    std::vector<int64_t> nxt(cptr.begin(), cptr.end() - 1);
    int64_t at = 0;
    for (int64_t i = b0; i < b1; ++i)
      for (int64_t e = m.rptr[i]; e < m.rptr[i + 1]; ++e) {
        if (small(m.rval[e])) continue;
        int64_t j = m.rcol[e] - b0;
        rcol[at++] = j + 1;
        crow[nxt[j]] = i - b0;
        cval[nxt[j]++] = m.rval[e];
      }
  }

  // Zero-free diagonal: column j is matched to row mr[j].
  // wk is the transversal's work space, reused by the elimination below.
  const auto colrow = uninit_array<int64_t>(nb), ip = uninit_array<int64_t>(nb),
             lenr = uninit_array<int64_t>(nb), wk = uninit_array<int64_t>(4 * nb);
  for (int64_t r = 0; r < nb; ++r) {
    ip[r] = rptr[r] + 1;
    lenr[r] = rptr[r + 1] - rptr[r];
  }
  int64_t matched = max_transversal(
      nb, Vec<const int64_t>(rcol.get()), nz, Vec<const int64_t>(ip.get()),
      Vec<const int64_t>(lenr.get()), Vec<int64_t>(colrow.get()), Vec<int64_t>(wk.get()),
      Vec<int64_t>(wk.get() + nb), Vec<int64_t>(wk.get() + 2 * nb),
      Vec<int64_t>(wk.get() + 3 * nb));
  if (matched < nb) return false;
  // node of a row: its matched column (every row has one)
  const auto mr = uninit_array<int64_t>(nb), node = uninit_array<int64_t>(nb);
  for (int64_t j = 0; j < nb; ++j) {
    mr[j] = colrow[j] - 1;
    node[mr[j]] = j;
  }

  // Symmetrised pattern on the columns: entry (r, j) links node(r) and j.
  std::vector<int64_t> gptr(nb + 1, 0);
  for (int64_t j = 0; j < nb; ++j)
    for (int64_t p = cptr[j]; p < cptr[j + 1]; ++p) {
      int64_t a = node[crow[p]];
      if (a == j) continue;
      ++gptr[a + 1];
      ++gptr[j + 1];
    }
  for (int64_t j = 0; j < nb; ++j) gptr[j + 1] += gptr[j];
  const auto gadj = uninit_array<int64_t>(gptr[nb]);
  {
    std::vector<int64_t> nxt(gptr.begin(), gptr.end() - 1);
    for (int64_t j = 0; j < nb; ++j)
      for (int64_t p = cptr[j]; p < cptr[j + 1]; ++p) {
        int64_t a = node[crow[p]];
        if (a == j) continue;
        gadj[nxt[a]++] = j;
        gadj[nxt[j]++] = a;
      }
    // Remove duplicate links in place.
    int64_t* const seen = wk.get();  // the transversal is done with it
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
  }
  const std::vector<int64_t> order = min_degree_order(nb, gptr, gadj.get());

  // Left-looking elimination.  L by columns of pivot steps, in local rows
  // straight in the output's L record (labels made at the end), with the
  // column starts lbeg absolute in that record; U by columns as (step,
  // value) pairs.
  std::vector<int64_t>& li = out.llab;
  std::vector<double>& lx = out.lval;
  const int64_t l0 = static_cast<int64_t>(li.size());
  std::vector<int64_t> pinv(nb, kNone), steprow, stepcol, lbeg{l0}, lpend, ut, ucol;
  std::vector<double> uv, pivval;
  std::vector<double> x(nb, 0.0);
  std::vector<int64_t> rmark(nb, kNone), cand;
  // The depth-first search's work in the transversal's space.
  int64_t *const vis = wk.get(), *const stack = wk.get() + nb, *const spos = wk.get() + 2 * nb,
                 *const topo = wk.get() + 3 * nb;
  std::fill(vis, vis + nb, kNone);
  steprow.reserve(nb);
  // The record is shared by all blocks: grow it geometrically.
  const size_t lwant = static_cast<size_t>(l0 + 2 * nz);
  if (li.capacity() < lwant) {
    li.reserve(std::max(lwant, 2 * li.capacity()));
    lx.reserve(std::max(lwant, 2 * lx.capacity()));
  }
  ut.reserve(static_cast<size_t>(2 * nz));
  ucol.reserve(static_cast<size_t>(2 * nz));
  uv.reserve(static_cast<size_t>(2 * nz));
  stepcol.reserve(nb);
  pivval.reserve(nb);
  lbeg.reserve(nb + 1);
  lpend.reserve(nb);
  std::vector<int64_t> defcols;
  double ops = 0;
  const double u = c.u;
  for (int64_t k = 0; k < nb; ++k) {
    const int64_t j = order[k];
    int64_t ntopo = 0;
    cand.clear();
    // Scatter the column and find the steps it reaches (postorder).
    for (int64_t p = cptr[j]; p < cptr[j + 1]; ++p) {
      const int64_t r = crow[p];
      x[r] = cval[p];
      const int64_t t0 = pinv[r];
      if (t0 == kNone) {
        if (rmark[r] != k) {
          rmark[r] = k;
          cand.push_back(r);
        }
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
          const int64_t tc = pinv[ri];
          if (tc == kNone) {
            if (rmark[ri] != k) {
              rmark[ri] = k;
              cand.push_back(ri);
            }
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
    // Numerical solve with the reached columns of L, in topological order.
    for (int64_t s = ntopo - 1; s >= 0; --s) {
      const int64_t t = topo[s];
      const double xt = x[steprow[t]];
      if (xt == 0.0) continue;
      const int64_t qe = lbeg[t + 1];
      for (int64_t q = lbeg[t]; q < qe; ++q) x[li[q]] -= lx[q] * xt;
      ops += 2.0 * static_cast<double>(qe - lbeg[t]);
    }
    // Pivot choice among the rows not yet pivoted.
    const double tol = m.ztol[j + b0];
    double amax = 0;
    int64_t best = kNone;
    for (int64_t r : cand) {
      double av = std::fabs(x[r]);
      if (av > amax) {
        amax = av;
        best = r;
      }
    }
    if (best == kNone || !(amax > tol)) {
      defcols.push_back(j + b0);
      for (int64_t s = 0; s < ntopo; ++s) x[steprow[topo[s]]] = 0.0;
      for (int64_t r : cand) x[r] = 0.0;
      continue;
    }
    int64_t pr = best;
    const int64_t diag = mr[j];
    if (rmark[diag] == k && pinv[diag] == kNone) {
      double av = std::fabs(x[diag]);
      if (av >= u * amax && av > tol) pr = diag;
    }
    const double piv = x[pr];
    const int64_t t = static_cast<int64_t>(steprow.size());
    pinv[pr] = t;
    steprow.push_back(pr);
    stepcol.push_back(j + b0);
    pivval.push_back(piv);
    for (int64_t r : cand) {
      if (r == pr) continue;
      double v = x[r];
      x[r] = 0.0;
      if (small(v)) {
        ++drops;
        continue;
      }
      li.push_back(r);
      lx.push_back(v / piv);
    }
    x[pr] = 0.0;
    lbeg.push_back(static_cast<int64_t>(li.size()));
    lpend.push_back(lbeg.back());
    ops += static_cast<double>(lbeg[t + 1] - lbeg[t]);
    for (int64_t s = 0; s < ntopo; ++s) {
      const int64_t ts = topo[s];
      const int64_t rs = steprow[ts];
      double v = x[rs];
      x[rs] = 0.0;
      if (small(v)) {
        ++drops;
        continue;
      }
      ut.push_back(ts);
      ucol.push_back(j + b0);
      uv.push_back(v);
    }
    // Symmetric pruning: when U(ts, k) and L(pr, ts) are both nonzero, the
    // rows of column ts not yet pivoted are reached through column k, so
    // the depth-first search needs only its pivoted rows (moved to the
    // front).  Not with dropping, which breaks that inclusion.
    if (dropping) continue;
    for (int64_t s = 0; s < ntopo; ++s) {
      const int64_t ts = topo[s];
      if (lpend[ts] < lbeg[ts + 1]) continue;  // pruned already
      bool found = false;
      for (int64_t q = lbeg[ts]; q < lbeg[ts + 1]; ++q)
        if (li[q] == pr) {
          found = true;
          break;
        }
      if (!found) continue;
      int64_t head = lbeg[ts];
      for (int64_t q = lbeg[ts]; q < lbeg[ts + 1]; ++q)
        if (pinv[li[q]] != kNone) {
          std::swap(li[q], li[head]);
          std::swap(lx[q], lx[head]);
          ++head;
        }
      lpend[ts] = head;
    }
  }

  // Append the pivots with their U rows (the U columns transposed) and L
  // columns, then the deficient rows and columns.
  const int64_t np = static_cast<int64_t>(steprow.size());
  std::vector<int64_t> ucount(np + 1, 0);
  for (int64_t s : ut) ++ucount[s + 1];
  for (int64_t t = 0; t < np; ++t) ucount[t + 1] += ucount[t];
  const int64_t u0 = static_cast<int64_t>(out.ulab.size());
  out.ulab.resize(u0 + ut.size());
  out.uval.resize(u0 + ut.size());
  {
    std::vector<int64_t> nxt(ucount.begin(), ucount.end() - 1);
    for (size_t e = 0; e < ut.size(); ++e) {
      int64_t at = u0 + nxt[ut[e]]++;
      out.ulab[at] = ucol[e];
      out.uval[at] = uv[e];
    }
  }
  std::vector<int64_t>().swap(ut);
  std::vector<int64_t>().swap(ucol);
  std::vector<double>().swap(uv);
  for (size_t q = static_cast<size_t>(l0); q < li.size(); ++q) li[q] += b0;
  for (int64_t t = 0; t < np; ++t)
    out.pivots.push_back(Pivot{steprow[t] + b0, stepcol[t], pivval[t], u0 + ucount[t], lbeg[t]});
  for (int64_t r = 0; r < nb; ++r)
    if (pinv[r] == kNone) out.defrows.push_back(r + b0);
  out.defcols.insert(out.defcols.end(), defcols.begin(), defcols.end());
  out.drops += drops;
  out.ops += ops;
  return true;
}

}  // namespace qor::sparse
