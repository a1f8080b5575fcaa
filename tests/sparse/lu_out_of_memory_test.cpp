// Out of memory in the sparse entries: each allocation of the analysis,
// the normal and the fast factorisation and the solve is made to fail in
// turn.  The entry returns INFO(1) = -5 with one line on unit 20; KEEP is
// left holding no analysis (after the analysis) or the analysis without
// factors (after the factorisation); and the next call, unarmed, gives
// exactly what a run that never failed gives.  The one allocation that may
// fail without failing the call is the memo's of a block order: the call
// then gives the same factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/sparse/lu_keep.h"
#include "platform/sparse/sparse_state.h"
#include "sparse_fixture.h"
#include "support/alloc_fail.h"
#include "support/armed_call.h"

using namespace sparse_test;

namespace {

constexpr int64_t kOutOfMemory = -5;
constexpr int64_t kNoFactors = -10;

Matrix small_matrix() {
  std::mt19937_64 g(11);
  return permuted(g, random_matrix(g, 8, 2.0, 2.0));
}

Matrix one_large_block() {
  std::mt19937_64 g(12);
  return permuted(g, random_matrix(g, 80, 3.0, 3.0));
}

// Too many entries for the entry slots in KEEP, so the fast path arranges
// the triplets by rows; the dense switch takes it from the start.
Matrix dense_block() { return dense_matrix(13, 20, 60.0); }

struct Shape {
  const char* name;
  Matrix (*make)();
  bool ordered;  // its block takes the ordered engine
};

const Shape kShapes[] = {
    {"small, Markowitz search", small_matrix, false},
    {"one block of order 80, ordered engine", one_large_block, true},
    {"dense block, no entry slots", dense_block, false},
};

Matrix revalued(const Matrix& m) {
  Matrix r = m;
  for (size_t e = 0; e < r.val.size(); ++e) r.val[e] *= 1.0 + 1e-3 * static_cast<double>(e % 7);
  return r;
}

using qor::test::Armed;
using qor::test::run_armed;

// What a factorisation leaves: KEEP, the factor section of IRN and A, and
// the solutions of a plain and a transposed system.  A is taken up to its
// last factor value: the words after it, which only IRN uses, hold what
// earlier and larger factors left there.
struct Outcome {
  int64_t status = 0;
  std::vector<int64_t> keep, irn;
  std::vector<double> a, x, xt;
};

Outcome outcome(Lu& lu, int64_t status, const std::vector<double>& b) {
  namespace sp = qor::sparse;
  Outcome o;
  o.status = status;
  o.keep = lu.keep;
  const int64_t used = lu.info[3];
  o.irn.assign(lu.irn.begin(), lu.irn.begin() + used);
  const int64_t values = lu.ne + lu.n + lu.keep[sp::kwLnz - 1] + lu.keep[sp::kwUnz - 1] +
                         lu.keep[sp::kwOnz - 1];
  o.a.assign(lu.a.begin(), lu.a.begin() + std::min(used, values));
  o.x = lu.solve(b, false);
  o.xt = lu.solve(b, true);
  return o;
}

// Bit for bit: the same words and the same doubles.
void expect_same(const Outcome& got, const Outcome& want, const std::string& where) {
  EXPECT_EQ(got.status, want.status) << where;
  EXPECT_EQ(got.keep, want.keep) << where;
  EXPECT_EQ(got.irn, want.irn) << where;
  auto same = [](const std::vector<double>& u, const std::vector<double>& v) {
    return u.size() == v.size() && std::memcmp(u.data(), v.data(), u.size() * sizeof(double)) == 0;
  };
  EXPECT_TRUE(same(got.a, want.a)) << where << ": factor values";
  EXPECT_TRUE(same(got.x, want.x)) << where << ": plain solve";
  EXPECT_TRUE(same(got.xt, want.xt)) << where << ": transposed solve";
}

constexpr int64_t kEnough = 100000;  // more allocations than any call here makes

// The matrix of a shape, a right-hand side, and the caller's arrays after
// the analysis.
struct Analysed {
  Matrix m;
  std::vector<double> b;
  Lu lu;
};

Analysed analysed(const Shape& s, uint64_t seed) {
  Analysed r{s.make(), {}, {}};
  std::mt19937_64 g(seed);
  r.b = random_vector(g, r.m.n);
  r.lu.load(r.m, 3 * r.m.ne() + 3 * r.m.n * r.m.n + 100);
  r.lu.analyse();
  return r;
}

// Fails each allocation of a factorisation with this JOB in turn, each
// time from `start`.  After the failure KEEP must hold no factors, so the
// next factorisation, unarmed, takes the normal path (JOB 1) and must give
// `want`.  A fast factorisation (`fast` its unarmed outcome) may instead
// succeed without recording the entry slots for the next one.
void fail_each_allocation(const Lu& start, int64_t job, const std::vector<double>& b,
                          const Outcome& want, const std::string& name,
                          const Outcome* fast = nullptr) {
  int64_t k = 1;
  for (; k < kEnough; ++k) {
    Lu lu = start;
    int64_t status = 0;
    // The work arrays the layer keeps between calls are given back first,
    // so that the factorisation takes all its memory again.
    qor::sparse::sparse_state() = qor::sparse::SparseState{};
    const Armed armed = run_armed(k, [&] { status = lu.factor(job); });
    if (!armed.fired) break;
    const std::string where = name + ", allocation " + std::to_string(k);
    if (status == 0 && fast != nullptr && lu.job == 2) {
      // The entry slots found no memory: the fast factors stand, and KEEP
      // holds no slots.
      EXPECT_EQ(armed.unit20, "") << where;
      const qor::sparse::CKeepView kv{qor::Vec<const int64_t>(lu.keep.data()), lu.n};
      EXPECT_EQ(qor::sparse::stored_slots(kv, lu.ne), nullptr) << where;
      Outcome got = outcome(lu, status, b);
      got.keep = fast->keep;  // but for the slot words
      expect_same(got, *fast, where);
      continue;
    }
    const std::vector<qor::sparse::BlockOrder>& memo = qor::sparse::sparse_state().orders.blocks;
    const bool memo_short =
        memo.empty() || std::any_of(memo.begin(), memo.end(), [](const auto& e) {
          return !e.match.empty() && (e.slot.empty() || e.trace.pivot.empty());
        });
    if (status == 0 && memo_short) {
      // The memo of the block orders found no memory (for an entry, or for
      // the slots or the elimination's trace of one): it stored nothing, or
      // the entry without them, and the factorisation went on to the
      // factors it always gives.
      EXPECT_EQ(armed.unit20, "") << where;
      EXPECT_EQ(lu.job, 1) << where;
      expect_same(outcome(lu, status, b), want, where);
      continue;
    }
    EXPECT_EQ(status, kOutOfMemory) << where;
    EXPECT_EQ(armed.unit20, "MA48BDI: out of memory\n") << where;
    lu.solve(b, false);
    EXPECT_EQ(lu.info[0], kNoFactors) << where << ": KEEP must hold no factors";
    const int64_t again = lu.factor(job);
    EXPECT_EQ(lu.job, 1) << where;
    expect_same(outcome(lu, again, b), want, where);
  }
  EXPECT_GT(k, 1) << name << ": the factorisation allocates";
}

}  // namespace

TEST(SparseLuOutOfMemory, AnalysisFailsCleanly) {
  for (const Shape& s : kShapes) {
    const auto [m, b, analysed_lu] = analysed(s, 1);
    ASSERT_EQ(analysed_lu.info[0], 0) << s.name;
    EXPECT_EQ(analysed_lu.info[13] >= 64, s.ordered) << s.name << ": order of the largest block";
    Lu ref = analysed_lu;
    const Outcome want = outcome(ref, ref.factor(1), b);
    ASSERT_EQ(want.status, 0) << s.name;

    int64_t k = 1;
    for (; k < kEnough; ++k) {
      Lu lu(m, ref.la);
      int64_t status = 0;
      const Armed armed = run_armed(k, [&] { status = lu.analyse(); });
      if (!armed.fired) break;
      const std::string where = std::string(s.name) + ", allocation " + std::to_string(k);
      EXPECT_EQ(status, kOutOfMemory) << where;
      EXPECT_EQ(armed.unit20, "MA48ADI: out of memory\n") << where;
      EXPECT_EQ(lu.factor(1), kNoFactors) << where << ": KEEP must hold no analysis";
      ASSERT_EQ(lu.analyse(), 0) << where;
      expect_same(outcome(lu, lu.factor(1), b), want, where);
    }
    EXPECT_GT(k, 1) << s.name << ": the analysis allocates";
  }
}

TEST(SparseLuOutOfMemory, NormalFactorisationFailsCleanly) {
  for (const Shape& s : kShapes) {
    const auto [m, b, analysed_lu] = analysed(s, 2);
    ASSERT_EQ(analysed_lu.info[0], 0) << s.name;
    Lu ref = analysed_lu;
    const Outcome want = outcome(ref, ref.factor(1), b);
    ASSERT_EQ(want.status, 0) << s.name;
    // From the analysis alone, and over earlier factors (which the failure
    // must not leave behind as valid).  Over earlier factors the search
    // tries their pivot order first, which the failure leaves in KEEP.
    fail_each_allocation(analysed_lu, 1, b, want, s.name);
    Lu again = ref;
    const Outcome want_again = outcome(again, again.factor(1), b);
    ASSERT_EQ(want_again.status, 0) << s.name;
    fail_each_allocation(ref, 1, b, want_again, std::string(s.name) + ", refactorised");
  }
}

TEST(SparseLuOutOfMemory, FastFactorisationFailsCleanly) {
  for (const Shape& s : kShapes) {
    auto [m, b, factored] = analysed(s, 3);
    ASSERT_EQ(factored.info[0], 0) << s.name;
    ASSERT_EQ(factored.factor(1), 0) << s.name;
    factored.set_values(revalued(m));
    Lu fast = factored;
    ASSERT_EQ(fast.factor(2), 0) << s.name;
    ASSERT_EQ(fast.job, 2) << s.name << ": the fast path must succeed unarmed";
    const Outcome want_fast = outcome(fast, 0, b);
    {
      // Once its work arrays have grown, a refactorisation of the same order
      // from the entry slots (which the first one recorded) takes no memory:
      // it cannot fail for want of it.  (Without the slots the triplets are
      // arranged by rows afresh.)
      Lu warm = fast;  // through the slots once: the work arrays grow
      ASSERT_EQ(warm.factor(2), 0) << s.name;
      const qor::sparse::CKeepView kv{qor::Vec<const int64_t>(warm.keep.data()), m.n};
      if (qor::sparse::stored_slots(kv, m.ne()) != nullptr) {
        Lu again = warm;
        int64_t status = -99;
        const Armed armed = run_armed(1, [&] { status = again.factor(2); });
        EXPECT_FALSE(armed.fired) << s.name << ": the fast path allocates";
        EXPECT_EQ(status, 0) << s.name;
        EXPECT_EQ(again.job, 2) << s.name;
      }
    }
    // JOB 2 without factors is the normal path: JOB 1 on the new values.
    Lu ref = factored;
    const Outcome want = outcome(ref, ref.factor(1), b);
    fail_each_allocation(factored, 2, b, want, s.name, &want_fast);
  }
}

TEST(SparseLuOutOfMemory, SolveFailsCleanly) {
  for (const Shape& s : kShapes) {
    auto [m, b, lu] = analysed(s, 4);
    ASSERT_EQ(lu.info[0], 0) << s.name;
    ASSERT_EQ(lu.factor(1), 0) << s.name;
    for (int64_t job : {1, 2}) {
      for (bool trans : {false, true}) {
        const int64_t t = trans ? -1 : 0;
        auto solve = [&](std::vector<double>& x, double* err) {
          MA48CDI(&lu.n, &lu.n, &t, &job, &lu.la, lu.a.data(), lu.irn.data(), lu.keep.data(),
                  lu.cntl.data(), lu.icntl.data(), b.data(), x.data(), err, lu.w.data(),
                  lu.iw.data(), lu.info);
          return lu.info[0];
        };
        std::vector<double> want(m.n, 0.0);
        double err_want[3] = {-7, -7, -7};
        ASSERT_EQ(solve(want, err_want), 0) << s.name;
        for (int64_t k = 1; k < kEnough; ++k) {
          std::vector<double> x(m.n, 0.0);
          double err[3] = {-7, -7, -7};
          int64_t status = 0;
          const Armed armed = run_armed(k, [&] { status = solve(x, err); });
          const std::string where = std::string(s.name) + ", JOB " + std::to_string(job) +
                                    (trans ? ", transposed" : "") + ", allocation " +
                                    std::to_string(k);
          if (!armed.fired) {
            EXPECT_EQ(status, 0) << where;
            EXPECT_EQ(x, want) << where;
            EXPECT_EQ(std::vector<double>(err, err + 3),
                      std::vector<double>(err_want, err_want + 3))
                << where;
            break;
          }
          EXPECT_EQ(status, kOutOfMemory) << where;
          EXPECT_EQ(armed.unit20, "MA48CDI: out of memory\n") << where;
          EXPECT_EQ(solve(x, err), 0) << where;
          EXPECT_EQ(x, want) << where;
        }
      }
    }
  }
}

TEST(Mc20adOutOfMemory, LeavesTheEntriesAsTheyWere) {
  const std::vector<int64_t> keys = {3, 1, 3, 2, 1, 2, 3};
  const int64_t nc = 3, na = static_cast<int64_t>(keys.size()), disp = 0;
  std::vector<double> a0(na);
  std::vector<int64_t> inum0(na);
  for (int64_t k = 0; k < na; ++k) {
    a0[k] = 10.0 * (k + 1);
    inum0[k] = k + 1;
  }
  int64_t k = 1;
  for (; k < kEnough; ++k) {
    std::vector<double> a = a0;
    std::vector<int64_t> inum = inum0, jnum = keys, jptr(nc, -9);
    const Armed armed = run_armed(
        k, [&] { MC20AD(&nc, &na, a.data(), inum.data(), jptr.data(), jnum.data(), &disp); });
    if (!armed.fired) break;
    const std::string where = "allocation " + std::to_string(k);
    EXPECT_EQ(armed.unit20, "MC20AD: out of memory\n") << where;
    EXPECT_EQ(a, a0) << where;
    EXPECT_EQ(inum, inum0) << where;
    EXPECT_EQ(jnum, keys) << where;
    EXPECT_EQ(jptr, std::vector<int64_t>(nc, -9)) << where;
    MC20AD(&nc, &na, a.data(), inum.data(), jptr.data(), jnum.data(), &disp);
    EXPECT_EQ(inum, (std::vector<int64_t>{2, 5, 4, 6, 1, 3, 7})) << where;
    EXPECT_EQ(jptr, (std::vector<int64_t>{1, 3, 5})) << where;
  }
  EXPECT_GT(k, 1) << "the grouping allocates";
}
