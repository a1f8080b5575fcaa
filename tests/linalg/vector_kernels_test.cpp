// Dense-vector and sparse-row kernels.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "qor/vectors.h"

namespace {

using Ints = std::vector<int64_t>;
using Reals = std::vector<double>;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 3 x 4 matrix, row-compressed: row 1 has columns 1 and 3, row 2 is empty,
// row 3 holds column 2 twice (4 then -3) and column 4.
struct Sparse {
  Ints jrow = {1, 3, 3, 6};
  Ints jcol = {1, 3, 2, 4, 2};
  Reals jac = {2.0, -1.0, 4.0, 0.5, -3.0};
};

int64_t size(const Reals& v) { return static_cast<int64_t>(v.size()); }

}  // namespace

TEST(VectorKernels, ZeroTouchesOnlyTheFirstN) {
  Reals x = {1, 2, 3, 4};
  int64_t n = 3;
  VCZERO(&n, x.data());
  EXPECT_EQ(x, (Reals{0, 0, 0, 4}));
  n = 0;
  x = {1, 2};
  VCZERO(&n, x.data());
  EXPECT_EQ(x, (Reals{1, 2}));
}

TEST(VectorKernels, LargestMagnitude) {
  struct Case { Reals x; int64_t n; double xmax; int64_t imax; } cases[] = {
      {{0, -3, 3}, 3, 3, 2},         // an equal later entry does not move IMAX
      {{1, -5, 5, -5}, 4, 5, 2},
      {{0, 0, 0}, 3, 0, 0},
      {{7}, 0, 0, 0},
      {{7}, -2, 0, 0},
      {{-0.5}, 1, 0.5, 1},
  };
  for (const auto& c : cases) {
    double xmax = -1;
    int64_t imax = -1;
    MAXNRM(&c.n, c.x.data(), &xmax, &imax);
    EXPECT_EQ(xmax, c.xmax);
    EXPECT_EQ(imax, c.imax);
  }
}

TEST(VectorKernels, ScaleByAFactorAboveOne) {
  struct Case { double s; int64_t mode; Reals x, want; } cases[] = {
      {0.5, 1, {1, -2, 8}, {1, -2, 8}},  // s below 1: unchanged in either mode
      {0.5, 2, {1, -2, 8}, {1, -2, 8}},
      {1.0, 1, {1, -2, 8}, {1, -2, 8}},
      {kNaN, 1, {1, -2, 8}, {1, -2, 8}},
      {4.0, 1, {1, -2, 8}, {0.25, -0.5, 2}},
      {4.0, 2, {1, -2, 8}, {4, -8, 32}},
      {4.0, 0, {1}, {4}},                // any mode but 1 multiplies
      {3.0, 1, {5}, {1.6666666666666665}},  // 5 * (1/3), not 5/3
  };
  for (const auto& c : cases) {
    Reals x = c.x;
    const int64_t n = size(x);
    VECNRM(&n, x.data(), &c.s, &c.mode);
    EXPECT_EQ(x, c.want) << "S=" << c.s << " MODE=" << c.mode;
  }
}

TEST(VectorKernels, DotProductAddsFromTheLeft) {
  struct Case { Reals x, y; int64_t n; double want; } cases[] = {
      {{1e16, 1, -1e16}, {1, 1, 1}, 3, 0.0},
      {{1, 2, 3}, {4, 5, 6}, 3, 32.0},
      {{1, 2, 3}, {4, 5, 6}, 2, 14.0},
      {{1}, {1}, 0, 0.0},
      {{1}, {1}, -1, 0.0},
      // Each product is rounded before it is added (no fused multiply-add).
      {{-0.01, 0.1}, {1, 0.1}, 2, 1.734723475976807e-18},
  };
  for (const auto& c : cases) EXPECT_EQ(DOTPRD(&c.n, c.x.data(), c.y.data()), c.want);
}

TEST(VectorKernels, OneRow) {
  const Sparse a;
  const Reals x = {1, 2, 3, 4};
  struct Case { int64_t row, mode; double want; } cases[] = {
      {1, 1, -1.0},  {1, 2, 5.0},  {1, 3, 2.0},  {1, 4, 0.0}, {1, 0, 0.0},
      {2, 1, 0.0},   {2, 2, 0.0},  {2, 3, 0.0},  // an empty row
      {3, 1, 4.0},   {3, 2, 25.25}, {3, 3, 4.0},
  };
  const int64_t n_unused = -99;
  for (const auto& c : cases) {
    double r = -1;
    COLVEC(&n_unused, &c.row, a.jcol.data(), a.jrow.data(), a.jac.data(), x.data(), &r, &c.mode);
    EXPECT_EQ(r, c.want) << "row " << c.row << " mode " << c.mode;
  }
}

TEST(VectorKernels, RowAsDenseVector) {
  const Sparse a;
  struct Case { int64_t row; Reals want; } cases[] = {
      {1, {2, 0, -1, 0}},
      {2, {0, 0, 0, 0}},
      {3, {0, -3, 0, 0.5}},  // a repeated column keeps the last value
  };
  for (const auto& c : cases) {
    Reals x(4, 9.0);
    const int64_t n = 4;
    GENCOL(&n, &c.row, a.jcol.data(), a.jrow.data(), a.jac.data(), x.data());
    EXPECT_EQ(x, c.want) << "row " << c.row;
  }
}

TEST(VectorKernels, MatrixTimesVectorAndTransposed) {
  Sparse a;
  const int64_t n = 4, m = 3;
  int64_t mode = 1;
  Reals x = {1, 2, 3, 4}, y(3, 9.0);
  SPSMTX(&n, &m, a.jcol.data(), a.jrow.data(), a.jac.data(), x.data(), y.data(), &mode);
  EXPECT_EQ(y, (Reals{-1, 0, 4}));

  // Mode 2 skips rows whose Y is zero: the NaNs of row 1 never reach X.
  a.jac[0] = a.jac[1] = kNaN;
  struct Case { Reals y, want; } cases[] = {
      {{0, 5, 2}, {0, 2, 0, 1}},
      {{0, 0, 0}, {0, 0, 0, 0}},
  };
  mode = 2;
  for (const auto& c : cases) {
    Reals xt(4, 9.0), yt = c.y;
    SPSMTX(&n, &m, a.jcol.data(), a.jrow.data(), a.jac.data(), xt.data(), yt.data(), &mode);
    EXPECT_EQ(xt, c.want);
    EXPECT_EQ(yt, c.y);
  }

  mode = 3;  // any other mode does nothing
  x = {1, 2, 3, 4};
  y = {7, 7, 7};
  SPSMTX(&n, &m, a.jcol.data(), a.jrow.data(), a.jac.data(), x.data(), y.data(), &mode);
  EXPECT_EQ(x, (Reals{1, 2, 3, 4}));
  EXPECT_EQ(y, (Reals{7, 7, 7}));
}
