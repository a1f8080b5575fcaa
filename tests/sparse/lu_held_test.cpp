// Factors the layer holds itself when LA is too short for them: the same
// factors as with room enough, IRN and A past the triplets untouched, the
// fast path and the solves on the held set, its limit, its lifetime (one
// set per KEEP array, copies without it, a new analysis or a restored KEEP
// without it, QOR_TIDY keeping it), and out of memory while growing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sparse/keep_check.h"
#include "platform/sparse/sparse_state.h"
#include "qor/host.h"
#include "sparse_fixture.h"
#include "support/armed_call.h"

using namespace sparse_test;

namespace {

constexpr int64_t kNoFactors = -10;
constexpr double kUntouched = -12345.0;

Matrix sample(uint64_t seed, int64_t n, double per_row) {
  std::mt19937_64 g(seed);
  return permuted(g, random_matrix(g, n, per_row, 3.0));
}

// The two solutions of one right-hand side.
struct Solutions {
  std::vector<double> x, xt;
};
Solutions solutions(Lu& lu, const std::vector<double>& b) {
  Solutions s;
  s.x = lu.solve(b, false);
  EXPECT_EQ(lu.info[0], 0);
  s.xt = lu.solve(b, true);
  EXPECT_EQ(lu.info[0], 0);
  return s;
}
bool same(const std::vector<double>& u, const std::vector<double>& v) {
  return u.size() == v.size() && std::memcmp(u.data(), v.data(), u.size() * sizeof(double)) == 0;
}

// The arrays of m with LA for the triplets only (plus `extra`), IRN and A
// past them filled with marks, analysed.
Lu short_lu(const Matrix& m, int64_t extra = 0) {
  Lu lu(m, 2 * m.ne() + extra);
  for (int64_t p = m.ne(); p < lu.la; ++p) lu.a[p] = kUntouched;
  EXPECT_EQ(lu.analyse(), 0);
  for (int64_t p = 2 * m.ne(); p < lu.la; ++p) lu.irn[p] = -7;
  return lu;
}
bool untouched(const Lu& lu) {
  for (int64_t p = lu.ne; p < lu.la; ++p)
    if (lu.a[p] != kUntouched) return false;
  for (int64_t p = 2 * lu.ne; p < lu.la; ++p)
    if (lu.irn[p] != -7) return false;
  return true;
}

struct Shape {
  const char* name;
  int64_t n;
  double per_row;
  int64_t extra;  // LA beyond 2*NE
};
const Shape kShapes[] = {
    {"small blocks, room for the triplets only", 30, 1.5, 0},
    {"one large block, room for the triplets only", 200, 3.0, 0},
    {"one large block, some room for factors", 200, 3.0, 500},
};

}  // namespace

TEST(SparseLuHeld, ShortLaGivesTheFactorsOfAnAmpleOne) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    const Matrix m = sample(5, s.n, s.per_row);
    std::mt19937_64 g(6);
    const std::vector<double> b = random_vector(g, m.n);
    Lu ample(m, 100 * m.ne());
    ASSERT_EQ(ample.analyse(), 0);
    ASSERT_EQ(ample.factor(1), 0);
    ASSERT_EQ(ample.info[16], 0) << "nothing held within LA";
    const int64_t need = ample.info[3];
    Lu lu = short_lu(m, s.extra);
    ASSERT_LT(lu.la, need);
    ASSERT_EQ(lu.factor(1), 0);
    EXPECT_EQ(lu.info[3], need);
    EXPECT_EQ(lu.info[16], need - 2 * m.ne());
    EXPECT_EQ(lu.info[15], ample.info[15]);
    EXPECT_TRUE(untouched(lu)) << "past the triplets IRN and A are not written";
    const Solutions want = solutions(ample, b), got = solutions(lu, b);
    EXPECT_TRUE(same(got.x, want.x) && same(got.xt, want.xt)) << "the same factors";
    double err[3] = {};
    const std::vector<double> refined = lu.solve(b, false, 2, err);
    EXPECT_EQ(lu.info[0], 0);
    EXPECT_LT(rel_residual(m, refined, b, false), 1e-14);

    // New values: the fast path works in the held set.
    Matrix m2 = m;
    for (size_t e = 0; e < m2.val.size(); ++e) m2.val[e] *= 1.0 + 1e-3 * double(e % 5);
    ample.set_values(m2);
    lu.set_values(m2);
    ASSERT_EQ(ample.factor(2), 0);
    ASSERT_EQ(lu.factor(2), 0);
    EXPECT_EQ(lu.job, 2);
    EXPECT_EQ(lu.info[16], need - 2 * m.ne());
    const Solutions want2 = solutions(ample, b), got2 = solutions(lu, b);
    EXPECT_TRUE(same(got2.x, want2.x) && same(got2.xt, want2.xt)) << "fast path";
    EXPECT_TRUE(untouched(lu));
  }
}

TEST(SparseLuHeld, LimitKeepsTheShortWorkSpaceStatus) {
  const Matrix m = sample(7, 200, 3.0);
  Lu probe = short_lu(m);
  ASSERT_EQ(probe.factor(1), 0);
  const int64_t need = probe.info[3], held = probe.info[16];
  struct Row {
    int64_t limit, status;
  };
  for (const Row r : {Row{held - 1, -3}, Row{held, 0}, Row{1, -3}}) {
    SCOPED_TRACE(r.limit);
    const HeldLimit limit(r.limit);
    Lu lu = short_lu(m);
    EXPECT_EQ(lu.factor(1), r.status);
    EXPECT_EQ(lu.info[3], need);
    EXPECT_EQ(lu.info[16], r.status == 0 ? held : 0);
    lu.solve(std::vector<double>(m.n, 1.0), false);
    EXPECT_EQ(lu.info[0], r.status == 0 ? 0 : kNoFactors);
  }
}

// What holds the factors is the KEEP array itself: a copy of the arrays
// has none (the solve refuses, a fast factorisation takes the normal path
// and holds its own), a new analysis gives them up, and only kHeldSets
// arrays hold sets at once.
TEST(SparseLuHeld, TheSetBelongsToItsKeepArray) {
  const Matrix m = sample(8, 120, 3.0);
  const std::vector<double> b(m.n, 1.0);
  Lu lu = short_lu(m);
  ASSERT_EQ(lu.factor(1), 0);
  const std::vector<double> x = lu.solve(b, false);

  Lu copy = lu;
  copy.solve(b, false);
  EXPECT_EQ(copy.info[0], kNoFactors) << "a copy";
  ASSERT_EQ(copy.factor(2), 0);
  EXPECT_EQ(copy.job, 1) << "nothing to replay in a copy";
  EXPECT_TRUE(same(copy.solve(b, false), x));
  EXPECT_TRUE(same(lu.solve(b, false), x)) << "the original keeps its own";

  // The words of the factorised KEEP put back after a new analysis.
  const std::vector<int64_t> words = lu.keep;
  ASSERT_EQ(lu.analyse(), 0);
  lu.keep = words;
  lu.solve(b, false);
  EXPECT_EQ(lu.info[0], kNoFactors) << "after a new analysis";

  // More arrays than sets: the oldest gives its set up.
  std::vector<Lu> many;
  for (int64_t s = 0; s <= qor::sparse::kHeldSets; ++s) many.push_back(short_lu(m));
  for (Lu& l : many) ASSERT_EQ(l.factor(1), 0);
  for (size_t s = 0; s < many.size(); ++s) {
    many[s].solve(b, false);
    EXPECT_EQ(many[s].info[0], s == 0 ? kNoFactors : 0) << "array " << s;
  }
}

// A KEEP whose factors were held, read back as from the LU data file: its
// analysis is sound and kept, its factors are not in IRN and are dropped.
TEST(SparseLuHeld, RestoredKeepKeepsItsAnalysisOnly) {
  const Matrix m = sample(9, 150, 3.0);
  const std::vector<double> b(m.n, 1.0);
  Lu lu = short_lu(m);
  ASSERT_EQ(lu.factor(1), 0);
  const std::vector<double> x = lu.solve(b, false);
  Lu restored = short_lu(m);
  restored.keep = lu.keep;
  ASSERT_TRUE(qor::sparse::check_saved_keep(m.n, static_cast<int64_t>(restored.keep.size()),
                                            restored.la, restored.irn.data(),
                                            restored.keep.data()));
  restored.solve(b, false);
  EXPECT_EQ(restored.info[0], kNoFactors) << "no factors after the read";
  ASSERT_EQ(restored.factor(2), 0);
  EXPECT_EQ(restored.job, 1);
  EXPECT_TRUE(same(restored.solve(b, false), x));
}

// Each allocation of a growing factorisation fails in turn: -5, KEEP
// without factors and no set held, and the next call gives the factors.
TEST(SparseLuHeld, OutOfMemoryWhileGrowingFailsCleanly) {
  const Matrix m = sample(10, 100, 3.0);
  const std::vector<double> b(m.n, 1.0);
  const Lu start = short_lu(m);
  Lu ref = start;
  ASSERT_EQ(ref.factor(1), 0);
  const std::vector<double> want = ref.solve(b, false);
  int64_t k = 1;
  for (; k < 100000; ++k) {
    Lu lu = start;
    qor::sparse::sparse_state() = qor::sparse::SparseState{};
    int64_t status = 0;
    const qor::test::Armed armed = qor::test::run_armed(k, [&] { status = lu.factor(1); });
    if (!armed.fired) break;
    const std::string where = "allocation " + std::to_string(k);
    if (status == 0) {  // the memo of the block orders found no memory
      EXPECT_EQ(armed.unit20, "") << where;
    } else {
      EXPECT_EQ(status, -5) << where;
      EXPECT_EQ(armed.unit20, "MA48BDI: out of memory\n") << where;
      EXPECT_TRUE(qor::sparse::sparse_state().held.sets.empty()) << where;
      lu.solve(b, false);
      EXPECT_EQ(lu.info[0], kNoFactors) << where;
      ASSERT_EQ(lu.factor(1), 0) << where;
    }
    EXPECT_TRUE(same(lu.solve(b, false), want)) << where;
    EXPECT_TRUE(untouched(lu)) << where;
  }
  EXPECT_GT(k, 1);
}

// QOR_TIDY, the end of the host's work with the library, gives back the
// work arrays and memos that only save time, but not the held factors: a
// KEEP with held factors and one with its factors in IRN and A still solve
// as before, and the next factorisations give the same factors.
TEST(SparseLuHeld, TidyGivesBackTheWorkArraysButNotTheHeldFactors) {
  // The sets an earlier test's arrays left stay until their addresses come
  // again: start from the state a process starts with.
  qor::sparse::sparse_state() = qor::sparse::SparseState{};
  const Matrix m = sample(11, 200, 3.0);
  const std::vector<double> b(m.n, 1.0);
  Lu held = short_lu(m), room(m, 60 * m.ne());
  ASSERT_EQ(held.factor(1), 0);
  ASSERT_EQ(room.analyse(), 0);
  ASSERT_EQ(room.factor(1), 0);
  ASSERT_EQ(room.factor(2), 0);  // the fast path's work arrays too
  const Solutions want_held = solutions(held, b), want_room = solutions(room, b);
  Lu again = room;
  ASSERT_EQ(again.factor(1), 0);
  const Solutions want_again = solutions(again, b);
  ASSERT_NE(qor::sparse::sparse_state().normal.p, nullptr);
  // Counted before the tidy-up: a set that another test of this process
  // left held stays held too.
  const size_t held_sets = qor::sparse::sparse_state().held.sets.size();
  ASSERT_GE(held_sets, 1u);
  QOR_TIDY();
  const qor::sparse::SparseState& s = qor::sparse::sparse_state();
  EXPECT_EQ(s.normal.p, nullptr);
  EXPECT_TRUE(s.orders.blocks.empty());
  EXPECT_TRUE(s.fast.w.empty());
  EXPECT_TRUE(s.memo.head.empty() && s.memo.rest.empty());
  EXPECT_EQ(s.held.sets.size(), held_sets);
  const Solutions held_after = solutions(held, b), room_after = solutions(room, b);
  EXPECT_TRUE(same(held_after.x, want_held.x) && same(held_after.xt, want_held.xt));
  EXPECT_TRUE(same(room_after.x, want_room.x) && same(room_after.xt, want_room.xt));
  ASSERT_EQ(room.factor(1), 0);
  const Solutions room_again = solutions(room, b);
  EXPECT_TRUE(same(room_again.x, want_again.x) && same(room_again.xt, want_again.xt));
}
