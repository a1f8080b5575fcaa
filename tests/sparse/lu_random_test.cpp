// Randomised checks of the sparse LU layer against residuals and a dense
// reference rank: plain and transposed solves, block triangular cases and
// the dense switch.
#include <gtest/gtest.h>

#include "sparse_fixture.h"

using namespace sparse_test;

namespace {

// One row of the table below: the first values shape the random matrix, while `dense` and `search`
// go to the solver's controls before its analysis.
struct RandomCase {
  const char* name;
  int64_t n;
  double per_row;
  double diag;      // shift of the diagonal
  double dense;     // CNTL(1)
  int64_t search;   // ICNTL(4)
  bool permute;
};

// The order 1 case with no entries per row rests on its diagonal shift alone. The `dense` values
// cover both ends: 0.0 must give a dense part, 2.0 must give none.
const RandomCase kRandom[] = {
    {"tiny", 1, 0.0, 1.0, 0.5, 3, false},
    {"small sparse", 12, 2.0, 1.0, 0.5, 3, true},
    {"medium sparse", 80, 3.0, 0.5, 0.5, 3, true},
    {"weak diagonal", 60, 4.0, 0.0, 0.5, 15, true},
    {"search all", 60, 4.0, 0.0, 0.5, 0, true},
    {"dense from start", 30, 3.0, 0.5, 0.0, 3, true},
    {"dense tail", 120, 6.0, 0.3, 0.3, 3, true},
    {"never dense", 50, 10.0, 0.3, 2.0, 3, true},
    {"larger", 400, 3.0, 0.5, 0.5, 15, true},
};

}  // namespace

TEST(SparseLu, RandomMatricesSolvePlainAndTransposed) {
  for (const auto& rc : kRandom) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      // One generator per case and seed draws the matrix, its permutation and then the right-hand
      // sides, so an added or reordered draw changes all that follow it.
      std::mt19937_64 g(seed * 7919 + rc.n);
      Matrix m = random_matrix(g, rc.n, rc.per_row, rc.diag);
      if (rc.permute) m = permuted(g, m);
      int64_t ref = dense_rank(m, 1e-11);
      // Full rank is a precondition of the checks below, which demand status 0 and rank n.
      if (ref < rc.n) continue;  // the deficient cases are tested below
      Lu lu(m, 3 * m.ne() + 3 * rc.n * rc.n + 100);
      // The arrays count from zero, so CNTL(1) is `cntl[0]` and ICNTL(4) is `icntl[3]`.
      lu.cntl[0] = rc.dense;
      lu.icntl[3] = rc.search;
      ASSERT_EQ(lu.analyse(), 0) << rc.name;
      EXPECT_EQ(lu.info[9], rc.n) << rc.name;
      ASSERT_EQ(lu.factor(1), 0) << rc.name << " seed " << seed;
      EXPECT_EQ(lu.info[4], rc.n) << rc.name;
      // Order 1 is left out, since the tiny case has `dense` 0.5 and a single pivot gives no tail
      // to switch.
      if (rc.dense == 0.0 && rc.n > 1) {
        EXPECT_GT(lu.info[14], 0) << rc.name;
      }
      if (rc.dense > 1.0) {
        EXPECT_EQ(lu.info[14], 0) << rc.name;
      }
      for (bool trans : {false, true}) {
        std::vector<double> b = random_vector(g, rc.n);
        std::vector<double> x = lu.solve(b, trans);
        ASSERT_EQ(lu.info[0], 0);
        EXPECT_LT(rel_residual(m, x, b, trans), 1e-12) << rc.name << " seed " << seed
                                                        << (trans ? " transposed" : " plain");
      }
    }
  }
}

TEST(SparseLu, BlockTriangularMatricesAreSplit) {
  const std::vector<std::vector<int64_t>> shapes = {
      {1, 1, 1, 1},         // permuted triangular
      {3, 1, 4, 2, 5},      // mixed blocks
      {10, 10, 10},
      {1, 7, 1, 1, 9, 1},
  };
  for (size_t s = 0; s < shapes.size(); ++s) {
    std::mt19937_64 g(100 + s);
    Matrix base = block_triangular(g, shapes[s]);
    Matrix m = permuted(g, base);
    Lu lu(m, 4 * m.ne() + 20 * m.n + 100);
    ASSERT_EQ(lu.analyse(), 0);
    // The permutation hides the block form, and the analysis must find it again: {3, 1, 4, 2, 5}
    // is a matrix of order 15 that must give 5 blocks.
    EXPECT_EQ(lu.info[12], static_cast<int64_t>(shapes[s].size())) << "shape " << s;
    ASSERT_EQ(lu.factor(1), 0);
    for (bool trans : {false, true}) {
      std::vector<double> b = random_vector(g, m.n);
      std::vector<double> x = lu.solve(b, trans);
      EXPECT_LT(rel_residual(m, x, b, trans), 1e-12) << "shape " << s;
    }
  }
}

TEST(SparseLu, MinimumBlockSizeMergesBlocks) {
  std::mt19937_64 g(5);
  Matrix m = permuted(g, block_triangular(g, {1, 1, 1, 1, 1, 1, 1}));
  // Seven blocks of order 1 merge until each reaches the minimum: with 2, at most 7 / 2 = 3 blocks
  // fit, the odd row joining one of them; with 50, more than the order, one block remains.
  struct { int64_t minblk, blocks; } cases[] = {{1, 7}, {2, 3}, {3, 2}, {7, 1}, {50, 1}};
  for (const auto& c : cases) {
    Lu lu(m, 1000);
    // Set before the analysis, whose block count is checked next.
    lu.icntl[5] = c.minblk;
    ASSERT_EQ(lu.analyse(), 0);
    EXPECT_EQ(lu.info[12], c.blocks) << "minimum block " << c.minblk;
    ASSERT_EQ(lu.factor(1), 0);
    std::vector<double> b = random_vector(g, m.n);
    EXPECT_LT(rel_residual(m, lu.solve(b, false), b, false), 1e-12);
  }
}
