// The pivot order a normal factorisation keeps in KEEP: the next normal
// factorisation on that analysis takes it in the blocks of the Markowitz
// search while its pivots pass the threshold and zero tests, and searches
// a block again (giving, bit for bit, what a fresh analysis gives) where one
// fails, where the block was deficient, or where entries are dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/sparse/lu_keep.h"
#include "sparse_fixture.h"

using namespace sparse_test;

namespace {

namespace sp = qor::sparse;

// One dense block of order 12: the search takes it densely at once, the
// kept order by its pattern.
Matrix dense_block() { return dense_matrix(21, 12, 3.0); }

// One sparse block of order 40 (a ring with chords), below the ordered
// engine's order.
Matrix sparse_block() {
  std::mt19937_64 g(22);
  std::uniform_real_distribution<double> v(-1.0, 1.0);
  Matrix m;
  m.n = 40;
  for (int64_t i = 1; i <= m.n; ++i) {
    m.add(i, i, 4.0 + v(g));
    m.add(i, i % m.n + 1, v(g));
    if (i % 3 == 0) m.add(i, (i + 16) % m.n + 1, v(g));
  }
  return m;
}

Matrix scaled(const Matrix& m, double f) {
  Matrix r = m;
  for (size_t e = 0; e < r.val.size(); ++e) r.val[e] *= 1.0 + f * static_cast<double>(e % 5);
  return r;
}

// The entry of the first pivot of `lu`'s factors made tiny, so that the
// kept order fails its threshold test there.
Matrix first_pivot_tiny(const Matrix& m, const Lu& lu) {
  const int64_t r = lu.keep[sp::kHeader], c = lu.keep[sp::kHeader + lu.n];
  Matrix t = m;
  for (int64_t e = 0; e < t.ne(); ++e)
    if (t.row[e] == r && t.col[e] == c) t.val[e] *= 1e-9;
  return t;
}

// Column 5 all zeros: rank deficient by one.
Matrix deficient(const Matrix& m) {
  Matrix d = m;
  for (int64_t e = 0; e < d.ne(); ++e)
    if (d.col[e] == 5) d.val[e] = 0.0;
  return d;
}

struct Words {
  std::vector<int64_t> info, keep, irn;
  std::vector<double> a;
};
// IRN and A as far as the factors use them (beyond lies what earlier,
// larger factors left).
Words words_of(const Lu& lu) {
  const int64_t values = lu.ne + lu.n + lu.keep[sp::kwLnz - 1] + lu.keep[sp::kwUnz - 1] +
                         lu.keep[sp::kwOnz - 1];
  return Words{std::vector<int64_t>(lu.info, lu.info + 20), lu.keep,
               std::vector<int64_t>(lu.irn.begin(), lu.irn.begin() + lu.info[3]),
               std::vector<double>(lu.a.begin(), lu.a.begin() + values)};
}
void expect_same(const Words& got, const Words& want, const std::string& where) {
  EXPECT_EQ(got.info, want.info) << where;
  EXPECT_EQ(got.keep, want.keep) << where;
  EXPECT_EQ(got.irn, want.irn) << where;
  EXPECT_TRUE(got.a.size() == want.a.size() &&
              std::memcmp(got.a.data(), want.a.data(), got.a.size() * sizeof(double)) == 0)
      << where << ": values";
}

// A fresh analysis and normal factorisation of m.
Words fresh(const Matrix& m, int64_t la, double drop = 0.0) {
  Lu lu(m, la);
  lu.cntl[2] = drop;
  EXPECT_EQ(lu.analyse(), 0);
  lu.factor(1);
  return words_of(lu);
}

std::vector<int64_t> permutations(const Lu& lu) {
  return std::vector<int64_t>(lu.keep.begin() + sp::kHeader,
                              lu.keep.begin() + sp::kHeader + 2 * lu.n);
}

void expect_solves(Lu& lu, const Matrix& m, const std::string& where) {
  std::vector<double> x(m.n);
  for (int64_t i = 0; i < m.n; ++i) x[i] = 1.0 + 0.1 * static_cast<double>(i % 7);
  for (bool trans : {false, true}) {
    const std::vector<double> b = m.apply(x, trans);
    const std::vector<double> y = lu.solve(b, trans);
    double err = 0;
    for (int64_t i = 0; i < m.n; ++i) err = std::max(err, std::fabs(y[i] - x[i]));
    EXPECT_LT(err, 1e-10) << where << (trans ? ", transposed" : "");
  }
}

}  // namespace

TEST(SparseLuKeptOrder, NewValuesKeepThePivotOrder) {
  const struct {
    const char* name;
    Matrix (*make)();
  } shapes[] = {{"dense block", dense_block}, {"sparse block", sparse_block}};
  for (const auto& s : shapes) {
    const Matrix m = s.make(), m2 = scaled(m, 1e-2);
    Lu lu(m, 20000);
    ASSERT_EQ(lu.analyse(), 0) << s.name;
    ASSERT_EQ(lu.info[12], 1) << s.name << ": one block";
    ASSERT_EQ(lu.factor(1), 0) << s.name;
    ASSERT_NE(lu.keep[sp::kwFlags - 1] & sp::kFlagPivotOrder, 0) << s.name;
    const std::vector<int64_t> order = permutations(lu);
    const int64_t entries = lu.info[15];
    lu.set_values(m2);
    ASSERT_EQ(lu.factor(1), 0) << s.name;
    EXPECT_EQ(permutations(lu), order) << s.name;
    EXPECT_EQ(lu.info[14], 0) << s.name << ": no dense tail, so no search";
    EXPECT_LE(lu.info[15], entries) << s.name;
    expect_solves(lu, m2, s.name);
    // The fast path replays these factors on the same values bit for bit.
    const Words kept = words_of(lu);
    ASSERT_EQ(lu.factor(2), 0) << s.name;
    EXPECT_EQ(lu.job, 2) << s.name;
    Words fast = words_of(lu);
    // KEEP but for the entry slots the replay records after the block starts.
    const size_t used = sp::kHeader + 2 * m.n + lu.keep[sp::kwNBlocks - 1] + 1;
    std::copy(kept.keep.begin() + used, kept.keep.end(), fast.keep.begin() + used);
    expect_same(fast, kept, std::string(s.name) + ", fast");
  }
}

TEST(SparseLuKeptOrder, SearchesAgainWhereTheOrderDoesNotServe) {
  const Matrix m = sparse_block();
  Lu first(m, 20000);
  ASSERT_EQ(first.analyse(), 0);
  ASSERT_EQ(first.factor(1), 0);
  const struct {
    const char* name;
    Matrix before, after;  // the values of the first factorisation, of the second
    double drop;
  } cases[] = {
      {"a kept pivot fails the threshold test", m, first_pivot_tiny(m, first), 0.0},
      {"the block was deficient", deficient(m), deficient(scaled(m, 1e-2)), 0.0},
      {"entries are dropped", m, scaled(m, 1e-2), 1e-20},
  };
  for (const auto& c : cases) {
    Lu lu(c.before, 20000);
    lu.cntl[2] = c.drop;
    ASSERT_EQ(lu.analyse(), 0) << c.name;
    lu.factor(1);
    ASSERT_GE(lu.info[0], 0) << c.name;
    if (c.before.val != m.val) {
      EXPECT_EQ(lu.info[4], m.n - 1) << c.name << ": the rank";
    }
    lu.set_values(c.after);
    lu.factor(1);
    expect_same(words_of(lu), fresh(c.after, 20000, c.drop), c.name);
  }
}
