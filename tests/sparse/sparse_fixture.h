// Test helpers for the sparse LU layer: triplet matrices, the caller's
// arrays of one factorisation, random generators, a dense reference with
// complete pivoting, and residual norms.
#ifndef QOR_TESTS_SPARSE_FIXTURE_H
#define QOR_TESTS_SPARSE_FIXTURE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/sparse/held_factors.h"
#include "platform/sparse/lu_keep.h"
#include "qor/sparse.h"

namespace sparse_test {

struct Matrix {
  int64_t n = 0;
  std::vector<int64_t> row, col;  // 1-based
  std::vector<double> val;
  int64_t ne() const { return static_cast<int64_t>(row.size()); }
  void add(int64_t i, int64_t j, double v) {
    row.push_back(i);
    col.push_back(j);
    val.push_back(v);
  }
  std::vector<double> dense() const {
    std::vector<double> d(n * n, 0.0);
    for (int64_t e = 0; e < ne(); ++e) d[(row[e] - 1) * n + col[e] - 1] += val[e];
    return d;
  }
  // y = A x or A^T x
  std::vector<double> apply(const std::vector<double>& x, bool trans) const {
    std::vector<double> y(n, 0.0);
    for (int64_t e = 0; e < ne(); ++e) {
      if (trans)
        y[col[e] - 1] += val[e] * x[row[e] - 1];
      else
        y[row[e] - 1] += val[e] * x[col[e] - 1];
    }
    return y;
  }
  // max(||A||_inf, ||A||_1)
  double norm_inf() const {
    std::vector<double> s(n, 0.0), t(n, 0.0);
    for (int64_t e = 0; e < ne(); ++e) {
      s[row[e] - 1] += std::fabs(val[e]);
      t[col[e] - 1] += std::fabs(val[e]);
    }
    double r = 0;
    for (int64_t i = 0; i < n; ++i) r = std::max({r, s[i], t[i]});
    return r;
  }
};

inline double norm_inf(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// Rank by dense LU with complete pivoting; pivots at or below tol times the
// largest entry count as zero.
inline int64_t dense_rank(const Matrix& m, double tol = 1e-9) {
  int64_t n = m.n;
  std::vector<double> d = m.dense();
  double amax = 0;
  for (double v : d) amax = std::max(amax, std::fabs(v));
  int64_t r = 0;
  for (; r < n; ++r) {
    int64_t bi = -1, bj = -1;
    double bv = tol * amax;
    for (int64_t i = r; i < n; ++i)
      for (int64_t j = r; j < n; ++j)
        if (std::fabs(d[i * n + j]) > bv) {
          bv = std::fabs(d[i * n + j]);
          bi = i;
          bj = j;
        }
    if (bi < 0) break;
    for (int64_t j = 0; j < n; ++j) std::swap(d[r * n + j], d[bi * n + j]);
    for (int64_t i = 0; i < n; ++i) std::swap(d[i * n + r], d[i * n + bj]);
    for (int64_t i = r + 1; i < n; ++i) {
      double l = d[i * n + r] / d[r * n + r];
      for (int64_t j = r; j < n; ++j) d[i * n + j] -= l * d[r * n + j];
    }
  }
  return r;
}

// While alive, the layer holds at most `words` index words of factors
// beyond the caller's LA (1: it holds none, so a short LA gives -3).
class HeldLimit {
 public:
  explicit HeldLimit(int64_t words) : previous_(qor::sparse::set_held_limit(words)) {}
  ~HeldLimit() { qor::sparse::set_held_limit(previous_); }
  HeldLimit(const HeldLimit&) = delete;
  HeldLimit& operator=(const HeldLimit&) = delete;

 private:
  int64_t previous_;
};

// The caller's arrays of one matrix, as the basis factorisation holds them.
struct Lu {
  int64_t n = 0, ne = 0, la = 0;
  std::vector<double> a, w, cntl = std::vector<double>(10), rinfo = std::vector<double>(10);
  std::vector<int64_t> irn, jcn, keep, iw, icntl = std::vector<int64_t>(20);
  int64_t info[20] = {};
  int64_t job = 1;

  Lu() = default;
  Lu(const Matrix& m, int64_t la_) { load(m, la_); }
  void load(const Matrix& m, int64_t la_) {
    n = m.n;
    ne = m.ne();
    la = la_;
    a.assign(std::max<int64_t>(la, 1), 0.0);
    irn.assign(std::max<int64_t>(la, 1), 0);
    jcn.assign(std::max<int64_t>(la, 1), 0);
    keep.assign(10 * n + 7, 0);
    iw.assign(9 * n, 0);
    w.assign(4 * n, 0.0);
    MA48ID(cntl.data(), icntl.data());
    for (int64_t e = 0; e < ne && e < la; ++e) {
      irn[e] = m.row[e];
      jcn[e] = m.col[e];
      a[e] = m.val[e];
    }
  }
  void set_values(const Matrix& m) {
    for (int64_t e = 0; e < ne; ++e) a[e] = m.val[e];
  }
  int64_t analyse() {
    int64_t one = 1;
    MA48ADI(&n, &n, &ne, &one, &la, a.data(), irn.data(), jcn.data(), keep.data(), cntl.data(),
            icntl.data(), iw.data(), info, rinfo.data());
    return info[0];
  }
  int64_t factor(int64_t j) {
    job = j;
    MA48BDI(&n, &n, &ne, &job, &la, a.data(), irn.data(), jcn.data(), keep.data(), cntl.data(),
            icntl.data(), w.data(), iw.data(), info, rinfo.data());
    return info[0];
  }
  std::vector<double> solve(const std::vector<double>& b, bool trans, int64_t j = 1,
                            double* err = nullptr) {
    std::vector<double> x(n, 0.0);
    double e3[3] = {-7, -7, -7};
    int64_t t = trans ? -1 : 0;
    MA48CDI(&n, &n, &t, &j, &la, a.data(), irn.data(), keep.data(), cntl.data(), icntl.data(),
            b.data(), x.data(), err ? err : e3, w.data(), iw.data(), info);
    return x;
  }
  int64_t rank() const { return keep[qor::sparse::kwNRank - 1]; }
  // Deficient rows and columns (1-based original indices) marked in KEEP.
  std::pair<std::set<int64_t>, std::set<int64_t>> deficient() const {
    std::set<int64_t> rows, cols;
    for (int64_t p = 0; p < n; ++p) {
      int64_t r = keep[qor::sparse::kHeader + p], c = keep[qor::sparse::kHeader + n + p];
      if (r < 0) rows.insert(-r);
      if (c < 0) cols.insert(-c);
    }
    return {rows, cols};
  }
};

// Random sparse matrix of order n with about `per_row` entries per row and
// a full diagonal (shifted so the matrix is usually well conditioned when
// `diag` is large).
inline Matrix random_matrix(std::mt19937_64& g, int64_t n, double per_row, double diag) {
  Matrix m;
  m.n = n;
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  std::uniform_int_distribution<int64_t> pick(1, n);
  std::set<std::pair<int64_t, int64_t>> seen;
  for (int64_t i = 1; i <= n; ++i) {
    seen.insert({i, i});
    m.add(i, i, diag + val(g));
  }
  int64_t extra = static_cast<int64_t>(per_row * n);
  for (int64_t t = 0; t < extra; ++t) {
    int64_t i = pick(g), j = pick(g);
    if (seen.insert({i, j}).second) m.add(i, j, val(g));
  }
  return m;
}

// Dense matrix of order n: `diag` on the diagonal, uniform in (-1, 1)
// elsewhere.
inline Matrix dense_matrix(uint64_t seed, int64_t n, double diag) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> v(-1.0, 1.0);
  Matrix m;
  m.n = n;
  for (int64_t i = 1; i <= n; ++i)
    for (int64_t j = 1; j <= n; ++j) m.add(i, j, i == j ? diag : v(g));
  return m;
}

// Random row and column permutation of m.
inline Matrix permuted(std::mt19937_64& g, const Matrix& m) {
  std::vector<int64_t> p(m.n), q(m.n);
  for (int64_t i = 0; i < m.n; ++i) p[i] = q[i] = i + 1;
  std::shuffle(p.begin(), p.end(), g);
  std::shuffle(q.begin(), q.end(), g);
  Matrix r;
  r.n = m.n;
  for (int64_t e = 0; e < m.ne(); ++e) r.add(p[m.row[e] - 1], q[m.col[e] - 1], m.val[e]);
  return r;
}

// Block upper triangular matrix with the given block sizes (dense-ish
// random diagonal blocks, sparse coupling above them).
inline Matrix block_triangular(std::mt19937_64& g, const std::vector<int64_t>& sizes) {
  Matrix m;
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  std::vector<int64_t> start{1};
  for (int64_t s : sizes) start.push_back(start.back() + s);
  m.n = start.back() - 1;
  for (size_t b = 0; b < sizes.size(); ++b) {
    for (int64_t i = start[b]; i < start[b + 1]; ++i) {
      for (int64_t j = start[b]; j < start[b + 1]; ++j)
        if (i == j || val(g) > 0.2) m.add(i, j, i == j ? 4.0 + val(g) : val(g));
      // a cycle through the block keeps it irreducible
      int64_t nxt = i + 1 < start[b + 1] ? i + 1 : start[b];
      if (sizes[b] > 1) {
        bool have = false;
        for (int64_t e = 0; e < m.ne(); ++e) have = have || (m.row[e] == i && m.col[e] == nxt);
        if (!have) m.add(i, nxt, val(g));
      }
      if (b + 1 < sizes.size() && val(g) > 0.0) {
        std::uniform_int_distribution<int64_t> later(start[b + 1], m.n);
        m.add(i, later(g), val(g));
      }
    }
  }
  return m;
}

// Largest residual of op(A) x = b, relative to ||A|| ||x|| + ||b||.
inline double rel_residual(const Matrix& m, const std::vector<double>& x,
                           const std::vector<double>& b, bool trans) {
  std::vector<double> ax = m.apply(x, trans);
  double r = 0;
  for (int64_t i = 0; i < m.n; ++i) r = std::max(r, std::fabs(ax[i] - b[i]));
  double scale = m.norm_inf() * norm_inf(x) + norm_inf(b);
  return scale > 0 ? r / scale : r;
}

inline std::vector<double> random_vector(std::mt19937_64& g, int64_t n) {
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  std::vector<double> v(n);
  for (auto& x : v) x = val(g);
  return v;
}

}  // namespace sparse_test

#endif
