// HVECTR: the product of the stored reduced inverse Hessian with a vector,
// against the dense matrix the store stands for, on every row offset, and
// the rule that skips a negligible rank-one term in one product only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "qor/qp.h"
#include "reduced_hessian_fixture.h"

namespace {

using hz_test::Dense;
using hz_test::HzArrays;
using hz_test::Reals;

// HVECTR on the arrays, the two unread sizes passed as null.
void product(HzArrays& a, int64_t nupd, int64_t kh, const Reals& x, Reals& y) {
  HVECTR(&a.nqp, nullptr, &nupd, nullptr, &a.idh, a.typ.data(), &kh, a.diag.data(),
         a.r1.data(), a.r2.data(), a.r3.data(), a.v.data(), a.s.data(), a.hy.data(), x.data(),
         y.data());
}

struct Layout {
  int64_t nqp, idh, kh;
};

class HvectrLayouts : public ::testing::TestWithParam<Layout> {
 protected:
  hz_test::Constants constants_;
};

// Corrections of the given kinds, with random content: the product equals
// the dense diag + sum of r1 u u' + r2 s s' + r3 (s hy' + hy s') on the
// positions JF..NQP, and Y before JF keeps what it held.
void expect_dense_product(const Layout& l, const std::vector<int64_t>& kinds) {
  const int64_t nupd = static_cast<int64_t>(kinds.size());
  HzArrays a(l.nqp, l.idh, nupd);
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (double* w : {a.diag.data(), a.r1.data(), a.r2.data(), a.r3.data()})
    for (int64_t k = 0; k < (w == a.diag.data() ? l.idh : nupd); ++k) w[k] = u(rng);
  for (Reals* w : {&a.v, &a.s, &a.hy})
    for (double& e : *w) e = u(rng);
  a.typ = kinds;

  const int64_t off = l.idh - l.nqp, jf = l.kh - off;
  // Dense matrix over positions 1..NQP; only JF..NQP is compared.
  Dense h(l.nqp);
  auto row = [&](int64_t i) { return i + off; };
  for (int64_t i = jf; i <= l.nqp; ++i) h(i, i) = a.diag[row(i) - 1];
  int64_t p = 0, r = 0;
  for (int64_t k = 0; k < nupd; ++k) {
    const bool pair = kinds[k] == 2;
    const int64_t col = pair ? ++p : ++r;
    for (int64_t i = jf; i <= l.nqp; ++i)
      for (int64_t j = jf; j <= l.nqp; ++j) {
        const size_t ri = static_cast<size_t>((col - 1) * l.idh + row(i) - 1);
        const size_t rj = static_cast<size_t>((col - 1) * l.idh + row(j) - 1);
        if (pair)
          h(i, j) += a.r2[col - 1] * a.s[ri] * a.s[rj] +
                     a.r3[col - 1] * (a.s[ri] * a.hy[rj] + a.hy[ri] * a.s[rj]);
        else
          h(i, j) += a.r1[col - 1] * a.v[ri] * a.v[rj];
      }
  }

  Reals x(static_cast<size_t>(l.nqp));
  for (double& e : x) e = u(rng);
  Reals want = h.times(x);
  const double untouched = -123.0;
  Reals y(static_cast<size_t>(l.nqp), untouched);
  product(a, nupd, l.kh, x, y);
  for (int64_t i = 1; i <= l.nqp; ++i) {
    if (i < jf)
      EXPECT_EQ(y[i - 1], untouched) << "position " << i;
    else
      EXPECT_NEAR(y[i - 1], want[i - 1], 1e-13) << "position " << i;
  }
}

TEST_P(HvectrLayouts, EqualsTheDenseMatrixOfTheStore) {
  expect_dense_product(GetParam(), {2, 1, 2, 1, 1});
}

INSTANTIATE_TEST_SUITE_P(
    RowOffsets, HvectrLayouts,
    ::testing::Values(Layout{6, 6, 1},    // rows are positions, all of them
                      Layout{6, 6, 3},    // the free positions 3..6
                      Layout{6, 8, 5},    // longer columns: position 3 in row 5
                      Layout{7, 4, 1},    // shorter columns: position 4 in row 1
                      Layout{7, 4, 3},    // position 6 in row 3
                      Layout{5, 5, 5},    // one position
                      Layout{5, 5, 6}));  // none: Y untouched

// Stores of more columns than one pass takes (eight), with runs of each
// kind that a pass boundary cuts.
TEST_P(HvectrLayouts, LongStoresEqualTheDenseMatrix) {
  expect_dense_product(GetParam(), {2, 2, 2, 2, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2});
  expect_dense_product(GetParam(), {1, 2, 2, 2, 2, 1, 2, 2, 2, 1, 1, 2});
}

// c = HZR1 * u'X: a term with |c| <= 1e-20 is left out of that product only,
// and stays for the next; a NaN coefficient is applied.
TEST(Hvectr, NegligibleRankOneTermSkippedInThatProductOnly) {
  hz_test::Constants constants;
  HzArrays a(2, 2, 1);
  a.diag = {1.0, 1.0};
  a.typ = {1};
  a.r1 = {1e-40};
  a.v = {1e20, 1.0};  // c = 1e-20 * X(1)
  struct Case {
    double x1;
    double y1, y2;
  };
  for (const Case& k : {Case{1.0, 1.0, 0.0},     // c = 1e-20: skipped
                        Case{-1.0, -1.0, 0.0},   // c = -1e-20: skipped
                        Case{2.0, 4.0, 2e-20},   // c = 2e-20: applied
                        Case{1.0, 1.0, 0.0}}) {  // and skipped again
    Reals y(2, 0.0);
    product(a, 1, 1, {k.x1, 0.0}, y);
    EXPECT_DOUBLE_EQ(y[0], k.y1) << "X(1) = " << k.x1;
    EXPECT_DOUBLE_EQ(y[1], k.y2) << "X(1) = " << k.x1;
  }

  a.r1 = {std::numeric_limits<double>::quiet_NaN()};
  Reals y(2, 0.0);
  product(a, 1, 1, {1.0, 0.0}, y);
  EXPECT_TRUE(std::isnan(y[0]));
  EXPECT_TRUE(std::isnan(y[1]));
}

// NUPD 0 is the diagonal alone, whatever the kinds hold.
TEST(Hvectr, NoCorrectionsIsTheDiagonal) {
  hz_test::Constants constants;
  HzArrays a(3, 3, 1);
  a.diag = {2.0, 3.0, 4.0};
  a.typ = {2};
  a.r2 = {1.0};
  a.s = {1.0, 1.0, 1.0};
  Reals y(3, 0.0);
  product(a, 0, 1, {1.0, 1.0, -1.0}, y);
  EXPECT_EQ(y, (Reals{2.0, 3.0, -4.0}));
}

}  // namespace
