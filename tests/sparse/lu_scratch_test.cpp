// The normal factorisation's work arrays kept between calls: a
// factorisation that takes them again (and with them the arrangement of
// the triplets, when pattern and analysis are the same) gives, bit for bit,
// what a factorisation from empty work arrays gives, whatever came before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sparse/sparse_state.h"
#include "sparse_fixture.h"

using namespace sparse_test;

namespace {

Matrix sample(uint64_t seed, int64_t n, double per_row) {
  std::mt19937_64 g(seed);
  return permuted(g, random_matrix(g, n, per_row, 3.0));
}

Matrix revalued(const Matrix& m, double f) {
  Matrix r = m;
  for (size_t e = 0; e < r.val.size(); ++e) r.val[e] *= 1.0 + f * static_cast<double>(e % 7);
  return r;
}

// One block: a band closed into a ring, so that the canonical positions of
// the analysis do not depend on the order of the triplets.
Matrix ring(int64_t n) {
  Matrix m;
  m.n = n;
  for (int64_t i = 1; i <= n; ++i) {
    m.add(i, i, 4.0 + 0.01 * static_cast<double>(i % 5));
    m.add(i, i % n + 1, -1.0 - 0.001 * static_cast<double>(i % 3));
    m.add(i % n + 1, i, -0.7);
  }
  return m;
}

// The same triplets listed in another order.
Matrix reordered(const Matrix& m) {
  Matrix r;
  r.n = m.n;
  for (int64_t e = m.ne() - 1; e >= 0; --e) r.add(m.row[e], m.col[e], m.val[e]);
  return r;
}

// KEEP and the factor section after a normal factorisation of m.
struct Factors {
  std::vector<int64_t> keep, irn;
  std::vector<double> a;
};
Factors factors_of(Lu& lu) {
  return Factors{lu.keep, std::vector<int64_t>(lu.irn.begin(), lu.irn.begin() + lu.info[3]),
                 std::vector<double>(lu.a.begin(), lu.a.begin() + lu.info[3])};
}
// From empty work arrays: the factors after the analysis, and those of a
// second normal factorisation on the kept analysis (which tries the first
// one's pivot order).
struct FreshFactors {
  Factors first, again;
};
FreshFactors fresh(const Matrix& m, int64_t min_block) {
  qor::sparse::sparse_state().normal.p.reset();
  Lu lu(m, 60 * m.ne());
  lu.icntl[5] = min_block;
  EXPECT_EQ(lu.analyse(), 0);
  EXPECT_EQ(lu.factor(1), 0);
  FreshFactors f{factors_of(lu), {}};
  qor::sparse::sparse_state().normal.p.reset();
  EXPECT_EQ(lu.factor(1), 0);
  f.again = factors_of(lu);
  return f;
}
bool same(const Factors& x, const Factors& y) {
  return x.keep == y.keep && x.irn == y.irn && x.a.size() == y.a.size() &&
         std::memcmp(x.a.data(), y.a.data(), x.a.size() * sizeof(double)) == 0;
}

}  // namespace

TEST(SparseLuScratch, KeptWorkArraysGiveTheFactorsOfEmptyOnes) {
  const Matrix big = sample(1, 300, 3.0), small = sample(2, 40, 2.0);
  const Matrix other = sample(3, 300, 3.0);  // the order and about the size of big
  struct Step {
    const char* what;
    Matrix m;
    int64_t min_block = 1;  // ICNTL(6): larger merges the small blocks of the analysis
  };
  const Step steps[] = {
      {"first", big},
      {"new values, the same pattern", revalued(big, 1e-3)},
      {"another pattern of the same order", other},
      {"back to the first pattern", revalued(big, 2e-3)},
      {"the same triplets, their small blocks merged", revalued(big, 2e-3), 50},
      {"the same triplets in another order", reordered(big)},
      {"one block", ring(200)},
      {"one block, its triplets in another order", reordered(ring(200))},
      {"a smaller matrix", small},
      {"the first again", big},
  };
  std::vector<FreshFactors> want;
  for (const Step& s : steps) want.push_back(fresh(s.m, s.min_block));
  // Now each step finds the work arrays the step before it left.
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    const Matrix& m = steps[i].m;
    Lu lu(m, 60 * m.ne());
    lu.icntl[5] = steps[i].min_block;
    ASSERT_EQ(lu.analyse(), 0);
    ASSERT_EQ(lu.factor(1), 0);
    EXPECT_TRUE(same(factors_of(lu), want[i].first)) << "analysed afresh";
    ASSERT_EQ(lu.factor(1), 0);
    EXPECT_TRUE(same(factors_of(lu), want[i].again)) << "on the kept analysis";
  }
}

// A normal factorisation on the kept analysis follows the last one's
// elimination column by column as long as it pivots on the same rows; a
// threshold that moves a pivot somewhere in the block sends the columns
// after it back to the search.  Either way the factors are those of a
// factorisation that starts from empty work arrays, and so are those of
// the next one, whose threshold moves the pivots back.
TEST(SparseLuScratch, AnotherPivotOnTheKeptOrderGivesTheFactorsOfEmptyOnes) {
  // One large block: a weak diagonal, so that the threshold decides pivots.
  std::mt19937_64 g(7);
  const Matrix m = permuted(g, random_matrix(g, 400, 3.0, 0.3));
  struct Case {
    const char* what;
    double u_first, u_then;  // CNTL(2) of the first factorisation and of the next
  };
  const Case cases[] = {
      {"the same threshold", 0.1, 0.1},
      {"a stricter threshold", 0.1, 1.0},
      {"a looser threshold", 1.0, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The work arrays and the memo of block orders emptied, as at the start.
    auto empty_work = [] {
      qor::sparse::sparse_state().normal.p.reset();
      qor::sparse::sparse_state().orders = qor::sparse::OrderMemo{};
    };
    // The factors after the analysis and after each next threshold.
    auto run = [&](bool empty_between) {
      empty_work();
      Lu lu(m, 60 * m.ne());
      std::vector<Factors> out;
      for (const double u : {c.u_first, c.u_then, c.u_first}) {
        if (!out.empty() && empty_between) empty_work();
        lu.cntl[1] = u;
        if (out.empty()) {
          EXPECT_EQ(lu.analyse(), 0);
        }
        EXPECT_EQ(lu.factor(1), 0);
        out.push_back(factors_of(lu));
      }
      return out;
    };
    const std::vector<Factors> kept = run(false), fresh = run(true);
    ASSERT_TRUE(same(kept[0], fresh[0]));
    EXPECT_TRUE(same(kept[1], fresh[1]));
    EXPECT_TRUE(same(kept[2], fresh[2]));
    if (c.u_first != c.u_then) {
      EXPECT_FALSE(same(kept[0], kept[1])) << "the new threshold moves no pivot";
      EXPECT_NE(kept[1].keep, kept[2].keep) << "the threshold put back moves no pivot";
    }
  }
}
