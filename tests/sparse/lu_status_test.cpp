// Statuses and persistence of the sparse LU layer: the fast path and its
// fallback, work space (-3) and threshold (-33) statuses, KEEP and IRN as
// the only state, triplet validation, drops, and the refined solve.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "common/data_blocks.h"
#include "platform/sparse/sparse_state.h"
#include "sparse_fixture.h"

using namespace sparse_test;

namespace {

Matrix sample(uint64_t seed, int64_t n = 40) {
  std::mt19937_64 g(seed);
  return permuted(g, random_matrix(g, n, 3.0, 2.0));
}

// Same pattern, new values.
Matrix revalued(const Matrix& m, uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> f(0.8, 1.2);
  Matrix r = m;
  for (auto& v : r.val) v *= f(g);
  return r;
}

void expect_solves(Lu& lu, const Matrix& m, const char* what) {
  std::mt19937_64 g(9);
  for (bool trans : {false, true}) {
    std::vector<double> b = random_vector(g, m.n);
    std::vector<double> x = lu.solve(b, trans);
    ASSERT_EQ(lu.info[0], 0) << what;
    EXPECT_LT(rel_residual(m, x, b, trans), 1e-12) << what << (trans ? " transposed" : "");
  }
}

struct SavedQorprt {
  QORPRT_block saved = QORPRT;
  ~SavedQorprt() { QORPRT = saved; }
};

}  // namespace

TEST(SparseLuStatus, FastPathReplaysTheNormalFactors) {
  Matrix m = sample(1);
  Lu lu(m, 20000);
  ASSERT_EQ(lu.analyse(), 0);
  ASSERT_EQ(lu.factor(1), 0);
  std::vector<double> factors1(lu.a.begin(), lu.a.begin() + lu.info[3]);
  int64_t space = lu.info[3];
  // Same values: the fast path reproduces the factors exactly.
  ASSERT_EQ(lu.factor(2), 0);
  EXPECT_EQ(lu.job, 2);
  EXPECT_EQ(lu.info[3], space);
  EXPECT_EQ(std::memcmp(factors1.data(), lu.a.data(), factors1.size() * sizeof(double)), 0);
  // New values in the same pattern.
  Matrix m2 = revalued(m, 2);
  lu.set_values(m2);
  ASSERT_EQ(lu.factor(2), 0);
  EXPECT_EQ(lu.job, 2);
  expect_solves(lu, m2, "fast path");
}

TEST(SparseLuStatus, UnstablePivotFallsBackToNormal) {
  Matrix m = sample(3);
  Lu lu(m, 20000);
  ASSERT_EQ(lu.analyse(), 0);
  ASSERT_EQ(lu.factor(1), 0);
  // Make a pivot with multipliers below it tiny: the first L entry names one.
  qor::sparse::FactorView f = qor::sparse::factor_view(
      m.n, m.ne(), lu.keep[qor::sparse::kwLnz - 1], lu.keep[qor::sparse::kwUnz - 1],
      lu.keep[qor::sparse::kwOnz - 1], qor::Vec<int64_t>(lu.irn.data()),
      qor::Vec<double>(lu.a.data()));
  ASSERT_GT(f.lnz, 0);
  int64_t k = f.lidx(1);
  int64_t prow = lu.keep[qor::sparse::kHeader + k - 1];
  int64_t pcol = lu.keep[qor::sparse::kHeader + m.n + k - 1];
  Matrix m2 = m;
  for (int64_t e = 0; e < m2.ne(); ++e)
    if (m2.row[e] == prow && m2.col[e] == pcol) m2.val[e] = 1e-9;
  lu.set_values(m2);
  int64_t st = lu.factor(2);
  EXPECT_EQ(lu.job, 1);
  ASSERT_EQ(st, dense_rank(m2, 1e-13) == m2.n ? 0 : 2);
  if (st == 0) expect_solves(lu, m2, "after fallback");
}

TEST(SparseLuStatus, ShortWorkSpaceReportsTheExactNeed) {
  const HeldLimit none(1);  // the layer holds no factors: a short LA is -3
  Matrix m = sample(4, 60);
  const int64_t ne = m.ne();
  // Analysis: LA below 2*NE.
  Lu lu(m, 2 * ne - 1);
  EXPECT_EQ(lu.analyse(), -3);
  EXPECT_EQ(lu.info[2], 2 * ne);
  lu.load(m, lu.info[2]);
  ASSERT_EQ(lu.analyse(), 0);
  std::vector<int64_t> irn0(lu.irn.begin(), lu.irn.begin() + 2 * ne), jcn0 = lu.jcn;
  // Factorisation: LA enough for the analysis only.
  EXPECT_EQ(lu.factor(1), -3);
  int64_t need = lu.info[3];
  EXPECT_GT(need, 2 * ne);
  EXPECT_TRUE(std::equal(irn0.begin(), irn0.end(), lu.irn.begin()));
  // Rerun with exactly that space: analysis and factorisation succeed.
  Lu lu2(m, need);
  ASSERT_EQ(lu2.analyse(), 0);
  ASSERT_EQ(lu2.factor(1), 0);
  EXPECT_EQ(lu2.info[3], need);
  EXPECT_TRUE(std::equal(irn0.begin(), irn0.begin() + ne, lu2.irn.begin()));
  EXPECT_TRUE(std::equal(m.col.begin(), m.col.end(), lu2.jcn.begin()));
  expect_solves(lu2, m, "exact LA");
  ASSERT_EQ(lu2.factor(2), 0);
  EXPECT_TRUE(std::equal(m.col.begin(), m.col.end(), lu2.jcn.begin()));
  EXPECT_TRUE(std::equal(m.row.begin(), m.row.end(), lu2.irn.begin()));
}

TEST(SparseLuStatus, WorkSpaceThreshold) {
  SavedQorprt keep_block;
  Matrix m = sample(5, 50);
  // The space of the factors on the kept analysis, which the cases below
  // replay (JOB 2) or compute again in the pivot order they keep (JOB 1).
  Lu probe(m, 50000);
  ASSERT_EQ(probe.analyse(), 0);
  QORPRT.LUWUSE = 0;
  ASSERT_EQ(probe.factor(1), 0);
  ASSERT_EQ(probe.factor(1), 0);
  const int64_t need = probe.info[3];
  struct Case { int64_t luwuse; double luathr; int64_t job; int64_t want; } cases[] = {
      {0, 2.0, 1, 0},             // no threshold while LUWUSE is 0
      {-5, 2.0, 1, 0},
      {need, 1.0, 1, 0},          // equal is not above
      {need, 1.0, 2, 0},
      {need - 1, 1.0, 1, -33},
      {need - 1, 1.0, 2, -33},
      {need, 0.999, 1, -33},
      {1, 2.0 * need - 1, 1, 0},  // NINT(LUATHR*LUWUSE) = 2*need-1
      {1, 0.3, 1, -33},           // NINT gives 0
      {100000000, 2.0, 1, 0},     // the analysis path's setting
      {100000000, 1e34, 1, 0},    // a product beyond the integers
      {need, -1.0, 1, 0},         // a product that is not positive
  };
  for (const auto& c : cases) {
    Lu lu(m, 50000);
    ASSERT_EQ(lu.analyse(), 0);
    QORPRT.LUWUSE = 0;
    ASSERT_EQ(lu.factor(1), 0);
    ASSERT_EQ(lu.factor(1), 0);
    QORPRT.LUWUSE = c.luwuse;
    QORPRT.LUATHR = c.luathr;
    EXPECT_EQ(lu.factor(c.job), c.want) << c.luwuse << " x " << c.luathr << " job " << c.job;
    EXPECT_EQ(lu.info[3], need);
    QORPRT.LUWUSE = 0;
    ASSERT_EQ(lu.factor(1), 0) << "the analysis survives -33";
  }
}

TEST(SparseLuStatus, KeepAndIrnAloneRestoreTheFactorisation) {
  Matrix m = sample(6, 50);
  Lu lu(m, 20000);
  ASSERT_EQ(lu.analyse(), 0);
  ASSERT_EQ(lu.factor(1), 0);
  for (int64_t job : {1, 2}) {
    // A fresh set of arrays, as after reading the LU data file: only KEEP
    // and IRN are copied byte for byte; JCN and A beyond NE hold garbage.
    Lu fresh(m, lu.la);
    std::memcpy(fresh.keep.data(), lu.keep.data(), lu.keep.size() * sizeof(int64_t));
    std::memcpy(fresh.irn.data(), lu.irn.data(), lu.irn.size() * sizeof(int64_t));
    std::fill(fresh.jcn.begin(), fresh.jcn.end(), -123456);
    std::fill(fresh.a.begin() + m.ne(), fresh.a.end(), 1e300);
    Matrix m2 = revalued(m, 10 + job);
    fresh.set_values(m2);
    ASSERT_EQ(fresh.factor(job), 0) << "job " << job;
    EXPECT_EQ(fresh.job, job);
    expect_solves(fresh, m2, job == 1 ? "restored, normal" : "restored, fast");
  }
}

TEST(SparseLuStatus, CorruptedKeepGivesAnErrorCode) {
  Matrix m = sample(7, 30);
  Lu good(m, 20000);
  ASSERT_EQ(good.analyse(), 0);
  ASSERT_EQ(good.factor(1), 0);
  const int64_t lk = static_cast<int64_t>(good.keep.size());
  const int64_t values[] = {0, -1, 1, 2, 1 << 20, INT64_MAX, INT64_MIN};
  for (int64_t w = 0; w < lk; w += 1) {
    for (int64_t v : values) {
      Lu lu = good;
      if (lu.keep[w] == v) continue;
      lu.keep[w] = v;
      std::vector<double> b(m.n, 1.0);
      lu.solve(b, false);
      int64_t solve_status = lu.info[0];
      int64_t job = 2;
      lu.factor(job);
      int64_t st = lu.info[0];
      // Words past the used part of KEEP are free; anything else must be caught.
      if (w < qor::sparse::kHeader + 2 * m.n + good.keep[qor::sparse::kwNBlocks - 1] + 1) {
        EXPECT_EQ(solve_status, -10) << "word " << w + 1 << " = " << v;
        EXPECT_EQ(st, -10) << "word " << w + 1 << " = " << v;
      }
    }
  }
  // A corrupted pattern in IRN(1..2NE) and a corrupted factor section.
  for (int64_t e : {int64_t{0}, m.ne() + 3}) {
    Lu lu = good;
    lu.irn[e] = lu.irn[e] % m.n + 1;
    EXPECT_EQ(lu.factor(1), -10);
  }
  Lu lu = good;
  for (int64_t p = 2 * m.ne(); p < good.info[3]; ++p) lu.irn[p] = 77777;
  ASSERT_EQ(lu.factor(2), 0) << "a corrupted factor pattern is rebuilt by the normal path";
  EXPECT_EQ(lu.job, 1);
  expect_solves(lu, m, "rebuilt");
}

// The same KEEP solved again after one of its words was changed in place
// (same address, same header around it) must be refused, and solve as
// before once the word is put back: with values in range and beyond it
// (the solve reads the permutations and block starts before it knows
// they differ), into a separate x and in place, where the right-hand side
// must be left as it came.  The solve compares KEEP's words a run of 512
// at a time, so the larger matrix has its words changed past the first
// runs: the last of each permutation and the last block starts.  The
// memo keeps its words in 32 bits, so a word that agrees with it in the low
// 32 bits alone (the old value plus or minus 2^32) must be refused too.
TEST(SparseLuStatus, KeepDamagedBetweenSolvesIsRefused) {
  struct Case {
    int64_t n;
    bool every_word;
  };
  for (const Case& c : {Case{30, true}, Case{1500, false}}) {
    Matrix m = sample(11, c.n);
    Lu lu(m, 40 * m.ne() + 20000);
    ASSERT_EQ(lu.analyse(), 0);
    ASSERT_EQ(lu.factor(1), 0);
    const std::vector<double> b(m.n, 1.0);
    const std::vector<double> want = lu.solve(b, false);
    ASSERT_EQ(lu.info[0], 0);
    const int64_t nb = lu.keep[qor::sparse::kwNBlocks - 1];
    const int64_t used = qor::sparse::kHeader + 2 * m.n + nb + 1;
    std::vector<int64_t> words;
    for (int64_t w = 0; w < used; ++w)
      if (c.every_word || w == qor::sparse::kHeader + m.n - 1 ||
          w == qor::sparse::kHeader + 2 * m.n - 1 || w >= used - 2)
        words.push_back(w);
    for (bool in_place : {false, true}) {
      for (int64_t w : words) {
        const int64_t old = lu.keep[w];
        const int64_t high = int64_t{1} << 32;
        for (int64_t v : {int64_t{1}, int64_t{2}, int64_t{-1}, m.n + 1, -m.n - 1, INT64_MAX,
                          INT64_MIN, old + high, old - high}) {
          if (old == v) continue;
          const std::string what = "n " + std::to_string(m.n) + (in_place ? ", in place" : "") +
                                   ", word " + std::to_string(w + 1) + " = " + std::to_string(v);
          lu.keep[w] = v;
          for (bool trans : {false, true}) {
            if (in_place) {
              std::vector<double> x = b;
              int64_t t = trans ? -1 : 0, job = 1;
              double err[3] = {};
              MA48CDI(&lu.n, &lu.n, &t, &job, &lu.la, lu.a.data(), lu.irn.data(),
                      lu.keep.data(), lu.cntl.data(), lu.icntl.data(), x.data(), x.data(), err,
                      lu.w.data(), lu.iw.data(), lu.info);
              EXPECT_EQ(x, b) << what << ": the right-hand side as it came";
            } else {
              lu.solve(b, trans);
            }
            EXPECT_EQ(lu.info[0], -10) << what << (trans ? ", transposed" : "");
          }
          lu.keep[w] = old;
          EXPECT_EQ(lu.solve(b, false), want) << what << ", put back";
          EXPECT_EQ(lu.info[0], 0) << what << ", put back";
        }
      }
    }
  }
}

// The factor section in IRN changed between solves: a pointer word of L,
// U or the entries above the blocks past either end of its part, or an
// index word outside 1..n, is refused (-10) by the plain and the
// transposed solve, in place with the right-hand side as it came, and the
// solve reads nothing outside the section.  The words after the section
// hold valid positions here, as a host's array may, so that a row read past
// its part's end is not stopped by the words it meets there.
TEST(SparseLuStatus, FactorSectionDamagedBetweenSolvesIsRefused) {
  namespace sp = qor::sparse;
  Matrix m = sample(11, 30);
  Lu lu(m, 40 * m.ne() + 20000);
  ASSERT_EQ(lu.analyse(), 0);
  ASSERT_EQ(lu.factor(1), 0);
  const int64_t n = m.n, ne = m.ne();
  sp::FactorView f = sp::factor_view(n, ne, lu.keep[sp::kwLnz - 1], lu.keep[sp::kwUnz - 1],
                                     lu.keep[sp::kwOnz - 1], qor::Vec<int64_t>(lu.irn.data()),
                                     qor::Vec<double>(lu.a.data()));
  const int64_t section_end = 2 * ne + 3 * (n + 1) + f.lnz + f.unz + f.onz;
  std::fill(lu.irn.begin() + section_end, lu.irn.end(), 1);
  const std::vector<double> b(n, 1.0);
  const std::vector<double> want[2] = {lu.solve(b, false), lu.solve(b, true)};
  ASSERT_EQ(lu.info[0], 0);
  // A row (or column) of each part that holds entries and is read: one
  // with entries lies in a block of more than one row (L, U) or names
  // rows above its block (the entries above the blocks).
  auto first_with = [&](qor::Vec<int64_t> ptr) {
    for (int64_t i = 1; i < n; ++i)
      if (ptr(i + 1) > ptr(i)) return i;
    return int64_t{0};
  };
  struct Part {
    const char* name;
    qor::Vec<int64_t> ptr, idx;
    int64_t count;
  };
  const Part parts[] = {{"L", f.lptr, f.lidx, f.lnz},
                        {"U", f.uptr, f.uidx, f.unz},
                        {"above the blocks", f.optr, f.oidx, f.onz}};
  for (const Part& part : parts) {
    const int64_t i = first_with(part.ptr);
    ASSERT_GT(i, 0) << part.name << ": no entries to damage";
    struct Word {
      const char* what;
      int64_t* at;
      std::vector<int64_t> values;
    } words[] = {
        {"the pointer past the row's entries", &part.ptr(i + 1),
         {0, -1, INT64_MIN, part.ptr(i) - 1, part.count + 2, part.count + 1000, INT64_MAX}},
        {"the row's first index", &part.idx(part.ptr(i)), {0, -1, n + 1, INT64_MIN, INT64_MAX}},
    };
    for (Word& w : words) {
      const int64_t old = *w.at;
      for (int64_t v : w.values) {
        const std::string what = std::string(part.name) + ", " + w.what + " = " + std::to_string(v);
        *w.at = v;
        for (bool trans : {false, true}) {
          std::vector<double> x = b;
          int64_t t = trans ? -1 : 0, job = 1;
          double err[3] = {};
          MA48CDI(&lu.n, &lu.n, &t, &job, &lu.la, lu.a.data(), lu.irn.data(), lu.keep.data(),
                  lu.cntl.data(), lu.icntl.data(), x.data(), x.data(), err, lu.w.data(),
                  lu.iw.data(), lu.info);
          EXPECT_EQ(lu.info[0], -10) << what << (trans ? ", transposed" : "");
          EXPECT_EQ(x, b) << what << (trans ? ", transposed" : "") << ": the right-hand side";
        }
        *w.at = old;
        for (bool trans : {false, true}) {
          EXPECT_EQ(lu.solve(b, trans), want[trans]) << what << ", put back";
          EXPECT_EQ(lu.info[0], 0) << what << ", put back";
        }
      }
    }
  }
}

// The refined solve reads the triplets again for its residual: a triplet
// changed since the factorisation to lie outside the matrix is refused, not
// used as a place in the work arrays.
TEST(SparseLuStatus, TripletDamagedBeforeARefinedSolveIsRefused) {
  Matrix m = sample(12, 30);
  Lu lu(m, 40 * m.ne() + 20000);
  ASSERT_EQ(lu.analyse(), 0);
  ASSERT_EQ(lu.factor(1), 0);
  const std::vector<double> b(m.n, 1.0);
  double err[3] = {};
  const std::vector<double> want[2] = {lu.solve(b, false, 2, err), lu.solve(b, true, 2, err)};
  ASSERT_EQ(lu.info[0], 0);
  struct Word {
    const char* what;
    int64_t at;  // 0-based in IRN
  } words[] = {{"the first triplet's row", 0}, {"the last triplet's column", 2 * lu.ne - 1}};
  for (const Word& w : words) {
    const int64_t old = lu.irn[w.at];
    for (int64_t v : {int64_t{0}, int64_t{-1}, lu.n + 1, INT64_MIN, INT64_MAX}) {
      lu.irn[w.at] = v;
      for (bool trans : {false, true}) {
        lu.solve(b, trans, 2, err);
        EXPECT_EQ(lu.info[0], -10) << w.what << " = " << v << (trans ? ", transposed" : "");
      }
    }
    lu.irn[w.at] = old;
    for (bool trans : {false, true}) {
      EXPECT_EQ(lu.solve(b, trans, 2, err), want[trans]) << w.what << ", put back";
      EXPECT_EQ(lu.info[0], 0) << w.what << ", put back";
    }
  }
}

// The fast path replays the factor pattern of IRN: an index word changed
// since (to any 64-bit value) fails its check, and the normal path runs.
TEST(SparseLuStatus, FastPathRefusesADamagedFactorIndex) {
  namespace sp = qor::sparse;
  Matrix m = sample(13, 30);
  Lu lu(m, 40 * m.ne() + 20000);
  ASSERT_EQ(lu.analyse(), 0);
  struct Word {
    const char* what;
    bool in_l;  // the first index of L, else the last of U
  } words[] = {{"the first index of L", true}, {"the last index of U", false}};
  for (const auto& [what, in_l] : words)
    for (int64_t v : {int64_t{0}, int64_t{-1}, m.n + 1, INT64_MIN, INT64_MAX}) {
      lu.set_values(m);
      ASSERT_EQ(lu.factor(1), 0);
      sp::FactorView f = sp::factor_view(
          m.n, m.ne(), lu.keep[sp::kwLnz - 1], lu.keep[sp::kwUnz - 1], lu.keep[sp::kwOnz - 1],
          qor::Vec<int64_t>(lu.irn.data()), qor::Vec<double>(lu.a.data()));
      ASSERT_GT(f.lnz, 0);
      ASSERT_GT(f.unz, 0);
      (in_l ? f.lidx(1) : f.uidx(f.unz)) = v;
      ASSERT_EQ(lu.factor(2), 0) << what << " = " << v;
      EXPECT_EQ(lu.job, 1) << what << " = " << v << ": the normal path runs";
      expect_solves(lu, m, what);
    }
}

TEST(SparseLuStatus, InvalidTripletsAreCounted) {
  struct Case {
    const char* name;
    std::vector<std::array<int64_t, 2>> extra;
    int64_t info1, dups, oor;
  } cases[] = {
      {"clean", {}, 0, 0, 0},
      {"one duplicate", {{2, 2}}, 1, 1, 0},
      {"duplicates", {{1, 1}, {1, 1}, {3, 3}}, 1, 3, 0},
      {"row out of range", {{0, 1}}, 1, 0, 1},
      {"column out of range", {{1, 6}}, 1, 0, 1},
      {"both", {{7, 1}, {1, -2}, {4, 4}}, 1, 1, 2},
  };
  for (const auto& c : cases) {
    Matrix m;
    m.n = 5;
    for (int64_t i = 1; i <= 5; ++i) m.add(i, i, 1.0);
    for (auto [i, j] : c.extra) m.add(i, j, 0.5);
    Lu lu(m, 100);
    EXPECT_EQ(lu.analyse(), c.info1) << c.name;
    EXPECT_EQ(lu.info[10], c.dups) << c.name;
    EXPECT_EQ(lu.info[11], c.oor) << c.name;
    if (c.info1 == 1) {
      EXPECT_EQ(lu.factor(1), -10) << c.name << ": no analysis";
    }
  }
}

TEST(SparseLuStatus, BadArguments) {
  Matrix m = sample(8, 5);
  Lu lu(m, 100);
  int64_t one = 1, zero = 0, two = 2, neg = -1;
  struct Case { int64_t* mm; int64_t* nn; int64_t* ne; } cases[] = {
      {&zero, &zero, &lu.ne}, {&one, &two, &lu.ne}, {&lu.n, &lu.n, &neg}};
  for (const auto& c : cases) {
    MA48ADI(c.mm, c.nn, c.ne, &one, &lu.la, lu.a.data(), lu.irn.data(), lu.jcn.data(),
            lu.keep.data(), lu.cntl.data(), lu.icntl.data(), lu.iw.data(), lu.info,
            lu.rinfo.data());
    EXPECT_EQ(lu.info[0], -1);
    MA48BDI(c.mm, c.nn, c.ne, &one, &lu.la, lu.a.data(), lu.irn.data(), lu.jcn.data(),
            lu.keep.data(), lu.cntl.data(), lu.icntl.data(), lu.w.data(), lu.iw.data(), lu.info,
            lu.rinfo.data());
    EXPECT_EQ(lu.info[0], -1);
  }
}

TEST(SparseLuStatus, DropToleranceCountsDrops) {
  Matrix m;
  m.n = 4;
  double v[4][4] = {{4, 1e-9, 0, 1}, {0, 3, 1e-12, 0}, {1, 0, 5, 1e-10}, {0, 1, 0, 2}};
  for (int64_t i = 0; i < 4; ++i)
    for (int64_t j = 0; j < 4; ++j)
      if (v[i][j] != 0) m.add(i + 1, j + 1, v[i][j]);
  struct Case { double tol; int64_t drops; } cases[] = {{0.0, 0}, {1e-11, 1}, {1e-8, 3}};
  for (const auto& c : cases) {
    Lu lu(m, 200);
    lu.cntl[2] = c.tol;
    ASSERT_EQ(lu.analyse(), 0);
    EXPECT_EQ(lu.info[5], c.drops) << c.tol;
    ASSERT_EQ(lu.factor(1), 0);
    EXPECT_GE(lu.info[5], c.drops) << c.tol;
  }
}

TEST(SparseLuStatus, RefinedSolveGivesBackwardErrors) {
  Matrix m = sample(9, 60);
  Lu lu(m, 20000);
  ASSERT_EQ(lu.analyse(), 0);
  ASSERT_EQ(lu.factor(1), 0);
  std::mt19937_64 g(3);
  for (bool trans : {false, true}) {
    double err[3] = {-1, -1, -7};
    std::vector<double> b = random_vector(g, m.n);
    std::vector<double> x = lu.solve(b, trans, 2, err);
    ASSERT_EQ(lu.info[0], 0);
    EXPECT_GE(err[0], 0.0);
    EXPECT_LE(err[0], 1e-14);
    EXPECT_GE(err[1], 0.0);
    EXPECT_LE(err[1], 1e-14);
    EXPECT_EQ(err[2], -7.0) << "ERROR(3) is not written";
    EXPECT_LT(rel_residual(m, x, b, trans), 1e-14);
  }
}

TEST(SparseLuStatus, NoStorageOfItsOwn) { EXPECT_EQ(USESPEXE(), 0); }

// A fast factorisation that checked every update of a pattern and found
// none outside remembers the pattern as closed, and the next ones on it take
// their updates unchecked; a pattern changed since (a U index moved inside
// its block) is checked again, so the change fails the fast path instead of
// giving wrong factors.
TEST(SparseLuStatus, FastPathChecksAPatternItHasNotFoundClosed) {
  Matrix m;
  m.n = 900;  // a 30 by 30 grid: many updates per pattern word
  for (int64_t y = 0; y < 30; ++y)
    for (int64_t x = 0; x < 30; ++x) {
      const int64_t i = y * 30 + x + 1;
      m.add(i, i, 4.0);
      if (x > 0) m.add(i, i - 1, -1.2);
      if (x < 29) m.add(i, i + 1, -0.8);
      if (y > 0) m.add(i, i - 30, -1.1);
      if (y < 29) m.add(i, i + 30, -0.9);
    }
  Lu lu(m, 400000);
  ASSERT_EQ(lu.analyse(), 0);
  ASSERT_EQ(lu.factor(1), 0);
  qor::sparse::sparse_state().fast = qor::sparse::FastScratch{};
  ASSERT_EQ(lu.factor(2), 0);
  ASSERT_EQ(lu.job, 2);
  ASSERT_GT(qor::sparse::sparse_state().fast.closed_words, 0) << "the pattern found closed";
  Matrix m2 = revalued(m, 3);
  lu.set_values(m2);
  ASSERT_EQ(lu.factor(2), 0);
  EXPECT_EQ(lu.job, 2) << "unchecked on the closed pattern";
  expect_solves(lu, m2, "closed pattern");
  // Move one U index of an early row to a column after its own, inside the
  // block and not yet in the row: the pattern is no longer closed.
  qor::sparse::FactorView f = qor::sparse::factor_view(
      m.n, m.ne(), lu.keep[qor::sparse::kwLnz - 1], lu.keep[qor::sparse::kwUnz - 1],
      lu.keep[qor::sparse::kwOnz - 1], qor::Vec<int64_t>(lu.irn.data()),
      qor::Vec<double>(lu.a.data()));
  bool moved = false;
  for (int64_t i = 1; i <= m.n && !moved; ++i) {
    if (f.uptr(i + 1) == f.uptr(i)) continue;
    std::set<int64_t> in_row;
    for (int64_t p = f.uptr(i); p < f.uptr(i + 1); ++p) in_row.insert(f.uidx(p));
    for (int64_t j = m.n; j > i && !moved; --j)
      if (!in_row.count(j)) {
        f.uidx(f.uptr(i)) = j;
        moved = true;
      }
  }
  ASSERT_TRUE(moved);
  lu.set_values(m);
  ASSERT_EQ(lu.factor(2), 0);
  EXPECT_EQ(lu.job, 1) << "the changed pattern fails its check: the normal path runs";
  expect_solves(lu, m, "after the fallback");
}
