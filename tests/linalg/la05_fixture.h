// Test helpers for the LA05-type factors: the caller's arrays of one set of
// factors (sized exactly, so that a write past IA is caught by the address
// sanitizer), a dense copy of the matrix they represent, residual checks of
// both solves against it, and a check of the storage invariants.
#ifndef QOR_TESTS_LINALG_LA05_FIXTURE_H
#define QOR_TESTS_LINALG_LA05_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/blk_lu.h"
#include "linalg/la05.h"
#include "qor/linalg.h"

namespace la05_test {

using Reals = std::vector<double>;
using Ints = std::vector<int64_t>;

// A dense square matrix, row-major, 1-based accessors.
struct Dense {
  int64_t n = 0;
  Reals v;
  explicit Dense(int64_t order = 0) : n(order), v(order * order, 0.0) {}
  static Dense identity(int64_t order) {
    Dense d(order);
    for (int64_t i = 1; i <= order; ++i) d(i, i) = 1.0;
    return d;
  }
  double& operator()(int64_t i, int64_t j) { return v[(i - 1) * n + (j - 1)]; }
  double operator()(int64_t i, int64_t j) const { return v[(i - 1) * n + (j - 1)]; }
  Reals apply(const Reals& x, bool trans) const {
    Reals y(n, 0.0);
    for (int64_t i = 1; i <= n; ++i)
      for (int64_t j = 1; j <= n; ++j) {
        if (trans)
          y[j - 1] += (*this)(i, j) * x[i - 1];
        else
          y[i - 1] += (*this)(i, j) * x[j - 1];
      }
    return y;
  }
  double norm() const {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
  }
  // Smallest pivot of Gaussian elimination with partial pivoting, relative
  // to the largest entry: 0 for a singular matrix.
  double relative_min_pivot() const {
    Dense d = *this;
    double smallest = std::numeric_limits<double>::infinity();
    for (int64_t k = 1; k <= n; ++k) {
      int64_t p = k;
      for (int64_t i = k + 1; i <= n; ++i)
        if (std::fabs(d(i, k)) > std::fabs(d(p, k))) p = i;
      for (int64_t j = 1; j <= n; ++j) std::swap(d(k, j), d(p, j));
      smallest = std::min(smallest, std::fabs(d(k, k)));
      if (d(k, k) == 0.0) return 0.0;
      for (int64_t i = k + 1; i <= n; ++i) {
        const double m = d(i, k) / d(k, k);
        for (int64_t j = k; j <= n; ++j) d(i, j) -= m * d(k, j);
      }
    }
    return smallest / norm();
  }
  void set_column(int64_t j, const Reals& c) {
    for (int64_t i = 1; i <= n; ++i) (*this)(i, j) = c[i - 1];
  }
};

inline double max_abs(const Reals& x) {
  double m = 0.0;
  for (double v : x) m = std::max(m, std::fabs(v));
  return m;
}

// While alive, the factors cannot grow beyond the caller's storage (the
// limit of the held storage is 1 position): for the tests of the storage
// running out.
class NoGrowth {
 public:
  NoGrowth() : previous_(qor::la05::set_held_limit(1)) {}
  ~NoGrowth() { qor::la05::set_held_limit(previous_); }
  NoGrowth(const NoGrowth&) = delete;
  NoGrowth& operator=(const NoGrowth&) = delete;

 private:
  int64_t previous_;
};

// A05 and IND where the factors are: the caller's arrays, or the storage
// the layer holds for them.
struct Files {
  double* a = nullptr;
  int64_t* ind = nullptr;
  int64_t ia = 0;
  bool held = false;
  double& A(int64_t k) const { return a[k - 1]; }
  int64_t& IND(int64_t k, int64_t c) const { return ind[(c - 1) * ia + (k - 1)]; }
};

// The caller's arrays of one set of factors, with its own copy of the state
// block: each call loads it into LSOLVD and takes it back afterwards, so that
// two sets of factors can be compared side by side (LSOLVD shows the state of
// the last call).
struct Storage {
  int64_t n, ia;
  Reals a, w;
  Ints ind, ip, iw;
  double g = 0.0;
  LSOLVD_block state;

  Storage(int64_t order, int64_t length)
      : n(order), ia(length), a(length, 0.0), w(order, 0.0), ind(2 * length, 0),
        ip(2 * order, 0), iw(8 * order, 0), state(LSOLVD) {}

  int64_t& IND(int64_t k, int64_t c) { return ind[(c - 1) * ia + (k - 1)]; }
  int64_t& IP(int64_t i, int64_t c) { return ip[(c - 1) * n + (i - 1)]; }
  int64_t& IW(int64_t i, int64_t c) { return iw[(c - 1) * n + (i - 1)]; }

  // Runs `call` with this storage's state in LSOLVD.
  template <class F>
  auto with_state(F call) {
    LSOLVD = state;
    auto result = call();
    state = LSOLVD;
    return result;
  }
  // Where the factors are now.
  Files files() {
    qor::la05::Factors f(a.data(), ind.data(), ia, n, ip.data(), iw.data(), w.data());
    const bool held = qor::la05::attach_held(f) == qor::la05::Where::held;
    return {f.a.data(), f.ind.data(), f.ia, held};
  }
  bool reset() {
    return with_state(
        [&] { return qor::la05::reset_identity(a.data(), ind.data(), ia, n, ip.data(), iw.data(), g); });
  }
  // Factorise the triplets (1-based rows and columns).
  double factorise(const Ints& rows, const Ints& cols, const Reals& vals, double upiv = 0.1) {
    const int64_t ne = static_cast<int64_t>(vals.size());
    for (int64_t k = 1; k <= ne && k <= ia; ++k) {
      a[k - 1] = vals[k - 1];
      IND(k, 1) = rows[k - 1];
      IND(k, 2) = cols[k - 1];
    }
    return with_state([&] {
      LSOLVA(a.data(), ind.data(), &ne, &ia, &n, ip.data(), iw.data(), w.data(), &g, &upiv);
      return g;
    });
  }
  // The same factors in storage of length `length`: both files compressed
  // (LSOLVE) and copied to the front, the lower part to the new top.
  Storage packed_copy(int64_t length) {
    const int64_t rows = qor::logical(true), cols = qor::logical(false);
    with_state([&] {
      LSOLVE(a.data(), &IND(1, 2), &IP(1, 1), &n, &IW(1, 1), &ia, &rows);
      LSOLVE(a.data(), &IND(1, 1), &IP(1, 2), &n, &IW(1, 2), &ia, &cols);
      return 0;
    });
    Storage t(n, length);
    t.state = state;
    t.ip = ip;
    t.iw = iw;
    t.g = g;
    for (int64_t k = 1; k <= std::max(state.LROW, state.LCOL); ++k) {
      t.a[k - 1] = a[k - 1];
      t.IND(k, 1) = IND(k, 1);
      t.IND(k, 2) = IND(k, 2);
    }
    for (int64_t l = 0; l < state.LENL; ++l) {
      t.a[length - 1 - l] = a[ia - 1 - l];
      t.IND(length - l, 1) = IND(ia - l, 1);
      t.IND(length - l, 2) = IND(ia - l, 2);
    }
    return t;
  }
  Reals solve(const Reals& b, bool trans) {
    Reals x = b;
    const int64_t lt = qor::logical(trans);
    with_state([&] {
      LSOLVB(a.data(), ind.data(), &ia, &n, ip.data(), iw.data(), w.data(), &g, x.data(), &lt);
      return 0;
    });
    return x;
  }
  // Replace column mcol of E by c, as the basis update does: a plain solve
  // with c leaves its image under the lower part in W05, then LSOLVC.
  double replace(int64_t mcol, const Reals& c, double upiv = 0.1) {
    solve(c, false);
    return with_state([&] {
      LSOLVC(a.data(), ind.data(), &ia, &n, ip.data(), iw.data(), w.data(), &g, &upiv, &mcol);
      return g;
    });
  }
};

// Every solve of the factors against the dense matrix: E x = b and E^T y = b
// for a few right-hand sides, residuals relative to |E| |x| + |b|.
inline void expect_solves(Storage& s, const Dense& e, const std::string& where) {
  const int64_t n = s.n;
  std::vector<Reals> rhs;
  for (int64_t t = 0; t < 3; ++t) {
    Reals b(n);
    for (int64_t i = 0; i < n; ++i) b[i] = std::sin(1.0 + 0.7 * i + 2.3 * t) + (t == 0 ? 2.0 : 0);
    rhs.push_back(b);
  }
  Reals unit(n, 0.0);
  unit[n - 1] = 1.0;
  rhs.push_back(unit);
  for (bool trans : {false, true}) {
    for (const Reals& b : rhs) {
      const Reals x = s.solve(b, trans);
      const Reals r = e.apply(x, trans);
      double err = 0.0;
      for (int64_t i = 0; i < n; ++i) err = std::max(err, std::fabs(r[i] - b[i]));
      const double scale = e.norm() * max_abs(x) * n + max_abs(b);
      EXPECT_LE(err, 1e-12 * scale) << where << (trans ? " transposed" : " plain");
    }
  }
}

// The invariants of the storage (where the factors are): counts, files and
// pivot sequence agree, the pivot sequence makes U triangular, the files
// stay clear of the lower part, and every row start is positive.
inline void expect_consistent(Storage& s, const std::string& where) {
  const LSOLVD_block& st = s.state;
  const int64_t n = s.n;
  const Files fs = s.files();
  ASSERT_LE(st.LROW + st.LENL, fs.ia) << where;
  ASSERT_LE(st.LCOL + st.LENL, fs.ia) << where;
  std::vector<int64_t> rowpos(n + 1, 0), colpos(n + 1, 0);
  for (int64_t p = 1; p <= n; ++p) {
    const int64_t i = s.IW(p, 3), j = s.IW(p, 4);
    ASSERT_TRUE(i >= 1 && i <= n && rowpos[i] == 0) << where << " row sequence at " << p;
    ASSERT_TRUE(j >= 1 && j <= n && colpos[j] == 0) << where << " column sequence at " << p;
    rowpos[i] = colpos[j] = p;
  }
  int64_t entries = 0;
  std::vector<std::vector<int64_t>> rows_of_col(n + 1);
  for (int64_t i = 1; i <= n; ++i) {
    ASSERT_GT(s.IP(i, 1), 0) << where << " row start " << i;
    ASSERT_LE(s.IP(i, 1) + s.IW(i, 1) - 1, st.LROW) << where << " row " << i;
    const int64_t k0 = s.IP(i, 1);
    EXPECT_EQ(fs.IND(k0, 2), s.IW(rowpos[i], 4)) << where << " pivot of row " << i;
    for (int64_t k = k0; k < k0 + s.IW(i, 1); ++k) {
      const int64_t j = fs.IND(k, 2);
      ASSERT_TRUE(j >= 1 && j <= n) << where;
      EXPECT_GE(colpos[j], rowpos[i]) << where << " U not triangular at row " << i;
      rows_of_col[j].push_back(i);
      ++entries;
    }
  }
  EXPECT_EQ(entries, st.LENU) << where;
  for (int64_t j = 1; j <= n; ++j) {
    ASSERT_LE(s.IP(j, 2) + s.IW(j, 2) - 1, st.LCOL) << where << " column " << j;
    std::vector<int64_t> listed;
    for (int64_t k = s.IP(j, 2); k < s.IP(j, 2) + s.IW(j, 2); ++k) listed.push_back(fs.IND(k, 1));
    ASSERT_FALSE(listed.empty()) << where << " column " << j;
    EXPECT_EQ(rowpos[listed[0]], colpos[j]) << where << " first row of column " << j;
    std::sort(listed.begin(), listed.end());
    std::sort(rows_of_col[j].begin(), rows_of_col[j].end());
    EXPECT_EQ(listed, rows_of_col[j]) << where << " column file of " << j;
  }
}

// A random sparse matrix with a dominant diagonal under a random row and
// column permutation (so it is nonsingular and pivoting has work to do).
struct Triplets {
  Ints rows, cols;
  Reals vals;
  Dense dense;
};
inline Triplets random_matrix(int64_t n, double density, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0), coin(0.0, 1.0);
  Ints pr(n), pc(n);
  for (int64_t i = 0; i < n; ++i) pr[i] = pc[i] = i + 1;
  std::shuffle(pr.begin(), pr.end(), gen);
  std::shuffle(pc.begin(), pc.end(), gen);
  Triplets t{{}, {}, {}, Dense(n)};
  for (int64_t i = 1; i <= n; ++i)
    for (int64_t j = 1; j <= n; ++j) {
      double v = 0.0;
      if (i == j)
        v = (coin(gen) < 0.5 ? -1.0 : 1.0) * (2.0 + 4.0 * coin(gen));
      else if (coin(gen) < density)
        v = u(gen);
      if (v == 0.0) continue;
      t.rows.push_back(pr[i - 1]);
      t.cols.push_back(pc[j - 1]);
      t.vals.push_back(v);
      t.dense(pr[i - 1], pc[j - 1]) = v;
    }
  return t;
}

// Saves LSOLVD and sets the drop tolerance the QP solver uses.
class La05State : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = LSOLVD;
    LSOLVD.SMLPIV = qor::la05::kQpSmallPivot;
    LSOLVD.LP = 0;  // no unit: direct writes are discarded
  }
  void TearDown() override {
    LSOLVD = saved_;
    qor::la05::release_all_held();
  }

 private:
  LSOLVD_block saved_{};
};

}  // namespace la05_test

#endif
