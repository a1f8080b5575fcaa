// The full validation of a restored KEEP takes every KEEP the layer itself
// leaves behind: after an analysis, after normal and fast factorisations of
// both engines, rank-deficient and structurally singular ones, with dropped
// entries and merged blocks, and after a factorisation that ran out of LA.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/sparse/keep_check.h"
#include "sparse_fixture.h"

namespace {

namespace sp = qor::sparse;
using sparse_test::Lu;
using sparse_test::Matrix;

// KEEP as a file written elsewhere brings it: the same words without the
// validated mark, sealed again (entry slots included).
std::vector<int64_t> without_mark(const Lu& lu) {
  std::vector<int64_t> keep = lu.keep;
  const sp::KeepView k{qor::Vec<int64_t>(keep.data()), lu.n};
  std::vector<uint32_t> slots;
  if (const int64_t* w = sp::stored_slots(k, lu.ne))
    for (int64_t e = 0; e < lu.ne; ++e) slots.push_back(sp::slot_at(w, e));
  k.word(sp::kwFlags) &= ~sp::kFlagChecked;
  k.word(sp::kwChecksum) = static_cast<int64_t>(sp::keep_checksum(k) >> 1);
  if (!slots.empty()) sp::store_slots(k, lu.ne, slots);
  return keep;
}

void expect_taken(const Lu& lu, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_NE(lu.keep[sp::kwFlags - 1] & sp::kFlagChecked, 0) << "the layer marks its own KEEP";
  std::vector<int64_t> keep = without_mark(lu);
  ASSERT_EQ(keep[sp::kwFlags - 1] & sp::kFlagChecked, 0);
  EXPECT_TRUE(sp::check_saved_keep(lu.n, static_cast<int64_t>(keep.size()), lu.la, lu.irn.data(),
                                   keep.data()));
  EXPECT_EQ(keep, lu.keep) << "marked again, entry slots still valid";
}

// Row 2 a copy of row 1, which holds (1, 2): structurally nonsingular,
// numerically of rank n - 1.
Matrix with_dependent_row(std::mt19937_64& g, int64_t n) {
  Matrix m = sparse_test::random_matrix(g, n, 2.0, 3.0);
  Matrix r;
  r.n = n;
  bool has12 = false;
  for (int64_t e = 0; e < m.ne(); ++e) {
    if (m.row[e] == 2) continue;
    r.add(m.row[e], m.col[e], m.val[e]);
    has12 = has12 || (m.row[e] == 1 && m.col[e] == 2);
  }
  if (!has12) r.add(1, 2, 0.5);
  for (int64_t e = 0, ne = r.ne(); e < ne; ++e)
    if (r.row[e] == 1) r.add(2, r.col[e], r.val[e]);
  return r;
}

Matrix with_empty_column(std::mt19937_64& g, int64_t n) {
  Matrix m = sparse_test::random_matrix(g, n, 2.0, 3.0);
  Matrix r;
  r.n = n;
  for (int64_t e = 0; e < m.ne(); ++e)
    if (m.col[e] != 2) r.add(m.row[e], m.col[e], m.val[e]);
  return r;
}

TEST(KeepCheck, EveryKeepTheLayerLeavesIsTaken) {
  std::mt19937_64 g(20240611);
  struct Case {
    const char* name;
    std::function<Matrix()> make;
    double drop;
    int64_t min_block;
  };
  const Case cases[] = {
      {"small random", [&] { return sparse_test::random_matrix(g, 12, 2.0, 3.0); }, 0.0, 1},
      {"large random (ordered engine)",
       [&] { return sparse_test::permuted(g, sparse_test::random_matrix(g, 300, 3.0, 4.0)); }, 0.0,
       1},
      {"blocks of both engines",
       [&] { return sparse_test::permuted(g, sparse_test::block_triangular(g, {1, 5, 80, 2, 70})); },
       0.0, 1},
      {"merged blocks",
       [&] { return sparse_test::block_triangular(g, {1, 1, 3, 1, 4, 2}); }, 0.0, 4},
      {"dependent row", [&] { return with_dependent_row(g, 40); }, 0.0, 1},
      {"dependent row, large", [&] { return with_dependent_row(g, 150); }, 0.0, 1},
      {"empty column", [&] { return with_empty_column(g, 30); }, 0.0, 1},
      {"dropped entries", [&] { return sparse_test::random_matrix(g, 60, 4.0, 0.5); }, 0.3, 1},
      {"dropped entries, full rank", [&] { return sparse_test::random_matrix(g, 60, 4.0, 3.0); },
       0.1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Matrix m = c.make();
    Lu lu(m, 40 * m.ne() + 1000);
    lu.cntl[2] = c.drop;
    lu.icntl[5] = c.min_block;
    ASSERT_GE(lu.analyse(), 0);
    expect_taken(lu, "analysed");
    ASSERT_GE(lu.factor(1), 0);
    expect_taken(lu, "normal factorisation");
    for (double& v : lu.a) v *= 1.0 + 1e-3;
    ASSERT_GE(lu.factor(2), 0);
    expect_taken(lu, lu.job == 2 ? "fast factorisation" : "fast refused, normal again");

    // Out of LA: the analysis stays, the factors go.
    Lu shortl(m, 2 * m.ne() + 1);
    shortl.cntl[2] = c.drop;
    shortl.icntl[5] = c.min_block;
    ASSERT_GE(shortl.analyse(), 0);
    if (shortl.factor(1) == -3) expect_taken(shortl, "factorisation out of LA");
  }
}

// MA48CDI may not write A, IRN or KEEP: it validates an unmarked KEEP at
// each call instead of marking it, and solves exactly as with the mark.
TEST(KeepCheck, SolveLeavesFactorsAndKeepAsTheyWere) {
  std::mt19937_64 g(20240612);
  struct Case {
    const char* name;
    Matrix m;
  };
  const Case cases[] = {
      {"full rank, ordered engine",
       sparse_test::permuted(g, sparse_test::random_matrix(g, 200, 3.0, 4.0))},
      {"dependent row", with_dependent_row(g, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lu lu(c.m, 40 * c.m.ne() + 1000);
    ASSERT_GE(lu.analyse(), 0);
    ASSERT_GE(lu.factor(1), 0);
    const std::vector<double> b = sparse_test::random_vector(g, c.m.n);
    Lu unmarked = lu;
    unmarked.keep = without_mark(lu);
    for (bool trans : {false, true})
      for (int64_t job : {1, 2}) {
        SCOPED_TRACE(std::string(trans ? "transposed" : "plain") + ", JOB " +
                     std::to_string(job));
        double err_marked[3] = {}, err[3] = {};
        const std::vector<double> want = lu.solve(b, trans, job, err_marked);
        ASSERT_EQ(lu.info[0], 0);
        const Lu before = unmarked;
        const std::vector<double> x = unmarked.solve(b, trans, job, err);
        EXPECT_EQ(unmarked.info[0], 0);
        EXPECT_EQ(x, want);
        EXPECT_EQ(err[0], err_marked[0]);
        EXPECT_EQ(err[1], err_marked[1]);
        EXPECT_EQ(unmarked.keep, before.keep) << "KEEP written";
        EXPECT_EQ(unmarked.irn, before.irn) << "IRN written";
        EXPECT_EQ(unmarked.a, before.a) << "A written";
      }
  }
}

}  // namespace
