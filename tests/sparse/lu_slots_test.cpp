// The entry slots of the fast path: the places of the triplet values in the
// factors, recorded in KEEP by the first fast factorisation that replays a
// normal factorisation's factors.  The fast path
// through the slots and through the arrangement by rows (taken when KEEP
// holds no valid slots) must give the same factors, the same statuses and
// the same fallbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "sparse_fixture.h"

using namespace sparse_test;

namespace {

// 0-based index in KEEP of the word that counts the stored slots.
int64_t slot_word(const Lu& lu) {
  return qor::sparse::kHeader + 2 * lu.n + lu.keep[qor::sparse::kwNBlocks - 1] + 1;
}

Matrix revalued(const Matrix& m, uint64_t seed, double lo = 0.8, double hi = 1.2) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> f(lo, hi);
  Matrix r = m;
  for (auto& v : r.val) v *= f(g);
  return r;
}

Matrix dense(int64_t n) {
  std::mt19937_64 g(5);
  std::uniform_real_distribution<double> v(-1.0, 1.0);
  Matrix m;
  m.n = n;
  for (int64_t i = 1; i <= n; ++i)
    for (int64_t j = 1; j <= n; ++j) m.add(i, j, i == j ? 3.0 * n : v(g));
  return m;
}

// An arrow matrix with tiny couplings that a drop tolerance removes.
Matrix with_small_entries() {
  Matrix m;
  m.n = 6;
  for (int64_t i = 1; i <= 6; ++i) m.add(i, i, 4.0 + i);
  for (int64_t i = 2; i <= 6; ++i) {
    m.add(1, i, 1.0);
    m.add(i, 1, 1e-12 * i);
  }
  return m;
}

struct Case {
  const char* name;
  std::function<Matrix()> make;
  double drop;
  bool has_slots;
};

const Case kCases[] = {
    {"random, Markowitz blocks",
     [] {
       std::mt19937_64 g(1);
       return permuted(g, random_matrix(g, 40, 3.0, 2.0));
     },
     0.0, true},
    {"block triangular, off-diagonal blocks",
     [] {
       std::mt19937_64 g(2);
       return permuted(g, block_triangular(g, {3, 1, 5, 2, 4}));
     },
     0.0, true},
    {"one large block, ordered engine",
     [] {
       std::mt19937_64 g(3);
       return permuted(g, random_matrix(g, 150, 2.0, 4.0));
     },
     0.0, true},
    {"dense, no room in KEEP", [] { return dense(20); }, 0.0, false},
    {"dropped input entries", [] { return with_small_entries(); }, 1e-9, true},
};

// The factor section of A after a fast factorisation of m2.
struct Result {
  int64_t status = 0, job = 0;
  std::vector<double> factors;
};

Result fast(Lu lu, const Matrix& m2) {
  lu.set_values(m2);
  Result r;
  r.status = lu.factor(2);
  r.job = lu.job;
  r.factors.assign(lu.a.begin() + lu.ne, lu.a.begin() + lu.info[3]);
  return r;
}

}  // namespace

TEST(SparseLuSlots, SlotsAndArrangementAgree) {
  for (const auto& c : kCases) {
    Matrix m = c.make();
    Lu lu(m, 40000);
    lu.cntl[2] = c.drop;
    ASSERT_EQ(lu.analyse(), 0) << c.name;
    ASSERT_EQ(lu.factor(1), 0) << c.name;
    const int64_t w = slot_word(lu);
    EXPECT_NE(lu.keep[w], lu.ne) << c.name << ": the normal path leaves them to the fast one";
    ASSERT_EQ(lu.factor(2), 0) << c.name;
    ASSERT_EQ(lu.job, 2) << c.name;
    EXPECT_EQ(lu.keep[w] == lu.ne, c.has_slots) << c.name;
    // Damaged slot words: the count, the hash, a packed slot.  Each makes
    // the fast path arrange the triplets instead, with the same result.
    struct Damage {
      const char* what;
      int64_t word;
    } damages[] = {{"count", w}, {"hash", w + 1}, {"slot", w + 2}};
    const Matrix m2 = revalued(m, 7);
    const Result base = fast(lu, m2);
    EXPECT_EQ(base.status, 0) << c.name;
    EXPECT_EQ(base.job, 2) << c.name;
    for (const auto& d : damages) {
      if (d.word >= static_cast<int64_t>(lu.keep.size())) continue;
      Lu other = lu;
      other.keep[d.word] ^= 0x10;
      const Result r = fast(other, m2);
      EXPECT_EQ(r.status, base.status) << c.name << ", " << d.what;
      EXPECT_EQ(r.job, base.job) << c.name << ", " << d.what;
      ASSERT_EQ(r.factors.size(), base.factors.size()) << c.name << ", " << d.what;
      EXPECT_EQ(std::memcmp(r.factors.data(), base.factors.data(),
                            r.factors.size() * sizeof(double)),
                0)
          << c.name << ", " << d.what;
    }
  }
}

TEST(SparseLuSlots, RefactorisationRewritesTheSlots) {
  // A fallback to the normal path leaves no slots of the old factors; the
  // next fast factorisation records those of the new ones, and the one
  // after it uses them.
  std::mt19937_64 g(4);
  Matrix m = permuted(g, random_matrix(g, 60, 3.0, 2.0));
  Lu lu(m, 40000);
  ASSERT_EQ(lu.analyse(), 0);
  EXPECT_NE(lu.keep[slot_word(lu)], lu.ne) << "the analysis stores no slots";
  ASSERT_EQ(lu.factor(1), 0);
  ASSERT_EQ(lu.factor(2), 0);
  EXPECT_EQ(lu.keep[slot_word(lu)], lu.ne);
  // Values that break the stored pivots: the fast path gives way.
  Matrix m2 = revalued(m, 8, -1.0, 1.0);
  for (int64_t e = 0; e < m2.ne(); ++e)
    if (m2.row[e] == m2.col[e]) m2.val[e] *= 1e-6;
  lu.set_values(m2);
  ASSERT_EQ(lu.factor(2), 0);
  EXPECT_EQ(lu.job, 1);
  EXPECT_NE(lu.keep[slot_word(lu)], lu.ne) << "no slots of the old factors";
  Matrix m3 = revalued(m2, 9, 0.99, 1.01);
  lu.set_values(m3);
  ASSERT_EQ(lu.factor(2), 0);
  EXPECT_EQ(lu.job, 2);
  EXPECT_EQ(lu.keep[slot_word(lu)], lu.ne) << "recorded for the new factors";
  ASSERT_EQ(lu.factor(2), 0);
  EXPECT_EQ(lu.job, 2) << "the new slots serve the fast path";
  std::vector<double> b = random_vector(g, m.n);
  for (bool trans : {false, true}) {
    std::vector<double> x = lu.solve(b, trans);
    EXPECT_LT(rel_residual(m3, x, b, trans), 1e-12) << (trans ? "transposed" : "plain");
  }
}

TEST(SparseLuSlots, DroppedEntryThatGrowsFailsTheFastPath) {
  // An entry dropped by the normal path has no slot; once it is larger than
  // the drop tolerance it fails the fast path on either route.
  Matrix m = with_small_entries();
  for (bool damage : {false, true}) {
    Lu lu(m, 400);
    lu.cntl[2] = 1e-9;
    ASSERT_EQ(lu.analyse(), 0);
    ASSERT_EQ(lu.factor(1), 0);
    if (damage) lu.keep[slot_word(lu)] = 0;
    Matrix m2 = m;
    for (int64_t e = 0; e < m2.ne(); ++e)
      if (m2.col[e] == 1 && m2.row[e] == 4) m2.val[e] = 0.5;
    lu.set_values(m2);
    ASSERT_EQ(lu.factor(2), 0) << damage;
    EXPECT_EQ(lu.job, 1) << damage;
  }
}
