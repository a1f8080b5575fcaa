// The dependency analysis of singular matrices: a table of small matrices,
// each analysed by columns and by rows under both pivot rules.  Every result
// is checked against the matrix itself: the columns (rows) not reported are
// independent and of the full rank, every group is really dependent, the
// groups are disjoint and hold every reported column (row).  Some cases also
// state their groups exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/zvanalyzeqn.h"
#include "singular_matrices.h"
#include "qor/hostutil.h"

namespace {

using singular_test::Case;
using singular_test::cases;
using singular_test::Dense;
using singular_test::Groups;

// Rank of the columns `cols` (1-based) of `a` by Gaussian elimination with
// partial pivoting; small integer-valued test matrices only.
int64_t rank_of_columns(const Dense& a, const std::vector<int64_t>& cols) {
  const size_t nr = a.size();
  std::vector<std::vector<double>> w(cols.size(), std::vector<double>(nr));
  for (size_t k = 0; k < cols.size(); ++k)
    for (size_t i = 0; i < nr; ++i) w[k][i] = a[i][static_cast<size_t>(cols[k] - 1)];
  double amax = 0.0;
  for (const auto& c : w)
    for (double v : c) amax = std::max(amax, std::fabs(v));
  const double tol = 1e-9 * std::max(amax, 1.0);
  int64_t rank = 0;
  std::vector<bool> used(nr, false);
  for (auto& c : w) {
    size_t p = nr;
    for (size_t i = 0; i < nr; ++i)
      if (!used[i] && std::fabs(c[i]) > tol && (p == nr || std::fabs(c[i]) > std::fabs(c[p]))) p = i;
    if (p == nr) continue;
    used[p] = true;
    ++rank;
    for (auto& d : w) {
      if (&d == &c) continue;
      const double l = d[p] / c[p];
      for (size_t i = 0; i < nr; ++i) d[i] -= l * c[i];
    }
  }
  return rank;
}

Dense transpose(const Dense& a) {
  Dense t(a[0].size(), std::vector<double>(a.size()));
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < a[0].size(); ++j) t[j][i] = a[i][j];
  return t;
}

struct Result {
  std::vector<int64_t> deficient;  // the list in the integer work
  Groups groups;
  std::vector<int64_t> group_of;   // IARR
};

struct Triplets {
  std::vector<int64_t> irow, icol;
  std::vector<double> val;
};

// The nonzeros of `a` column by column; `split` halves the (1,1) entry into
// two triplets, and `stray` adds entries outside the matrix.
Triplets triplets_of(const Dense& a, bool split, bool stray) {
  Triplets t;
  for (size_t j = 0; j < a[0].size(); ++j)
    for (size_t i = 0; i < a.size(); ++i) {
      const double v = a[i][j];
      if (v == 0.0) continue;
      const int rep = (split && i == 0 && j == 0) ? 2 : 1;
      for (int r = 0; r < rep; ++r) {
        t.irow.push_back(static_cast<int64_t>(i + 1));
        t.icol.push_back(static_cast<int64_t>(j + 1));
        t.val.push_back(v / rep);
      }
    }
  if (stray) {
    const int64_t n = static_cast<int64_t>(a.size());
    for (auto [i, j] : {std::pair<int64_t, int64_t>{0, 1}, {1, n + 1}, {n + 1, 1}, {1, -3}}) {
      t.irow.push_back(i);
      t.icol.push_back(j);
      t.val.push_back(7.0);
    }
  }
  return t;
}

Result analyse(const Dense& a, int64_t nrank, bool rows, const Triplets& t) {
  const int64_t n = static_cast<int64_t>(a.size());
  const int64_t ne = static_cast<int64_t>(t.val.size()), la = 0, iopt = 0;
  const int64_t rows_flag = rows ? -1 : 0;
  std::vector<int64_t> member(n, -5), start(n + 1, -5), iarr(n, -5), iwork(4 * n, -5);
  std::vector<double> rwork(4 * n), cntl(10, 0.0);
  std::vector<int64_t> icntl(20, 0);
  int64_t ngroups = -5;
  ZVANALYZEQN_ROWS_COLS(&n, &n, &ne, &nrank, &la, nullptr, nullptr, nullptr, nullptr,
                        t.val.data(), t.irow.data(), t.icol.data(), &ngroups, member.data(),
                        start.data(), iarr.data(), &iopt, rwork.data(), iwork.data(), cntl.data(),
                        icntl.data(), &rows_flag);
  Result r;
  EXPECT_GE(ngroups, 0);
  EXPECT_LE(ngroups, n);
  if (ngroups < 0 || ngroups > n) return r;
  EXPECT_EQ(start[0], 1);
  for (int64_t g = 0; g < ngroups; ++g) {
    EXPECT_LT(start[g], start[g + 1]);
    EXPECT_LE(start[g + 1], n + 1);
    if (start[g] < 1 || start[g + 1] > n + 1 || start[g + 1] <= start[g]) return r;
    r.groups.emplace_back(member.begin() + (start[g] - 1), member.begin() + (start[g + 1] - 1));
  }
  r.group_of = iarr;
  for (int64_t k = 0; k < n - nrank; ++k) r.deficient.push_back(iwork[2 * n + k]);
  return r;
}

// Checks one analysis of `a` (by rows or columns) against the matrix; the
// groups are compared with `expect` when `exact`.
void verify(const Dense& a, int64_t rank, bool rows, const Triplets& t, bool exact,
            const Groups& expect) {
  const Dense m = rows ? transpose(a) : a;  // the analysed kind as columns of m
  const int64_t n = static_cast<int64_t>(a.size()), d = n - rank;
  const Result r = analyse(a, rank, rows, t);

  // The reported ones, left out, leave an independent set of full rank.
  std::set<int64_t> def(r.deficient.begin(), r.deficient.end());
  EXPECT_EQ(static_cast<int64_t>(def.size()), d);
  std::vector<int64_t> kept;
  for (int64_t j = 1; j <= n; ++j)
    if (!def.count(j)) kept.push_back(j);
  for (int64_t j : def) EXPECT_TRUE(j >= 1 && j <= n) << j;
  EXPECT_EQ(static_cast<int64_t>(kept.size()), rank);
  EXPECT_EQ(rank_of_columns(m, kept), rank);

  // Groups: disjoint, ascending, each dependent, together holding every
  // reported one; IARR names each member's group.
  std::set<int64_t> seen;
  for (size_t g = 0; g < r.groups.size(); ++g) {
    const auto& grp = r.groups[g];
    EXPECT_TRUE(std::is_sorted(grp.begin(), grp.end()));
    EXPECT_LT(rank_of_columns(m, grp), static_cast<int64_t>(grp.size()))
        << "group " << g + 1 << " is not dependent";
    for (int64_t j : grp) {
      EXPECT_TRUE(seen.insert(j).second) << j << " in two groups";
      EXPECT_EQ(r.group_of[static_cast<size_t>(j - 1)], static_cast<int64_t>(g + 1));
    }
  }
  for (int64_t j : def) EXPECT_TRUE(seen.count(j)) << j << " reported but in no group";
  for (int64_t j = 1; j <= n; ++j) {
    if (!seen.count(j)) {
      EXPECT_EQ(r.group_of[static_cast<size_t>(j - 1)], 0);
    }
  }
  if (exact) {
    EXPECT_EQ(r.groups, expect);
  }
}

// Every case in one pivot rule and one form of the triplets.
void check_all(int64_t complete_limit, bool split, bool stray) {
  const int64_t old = qor::host::set_complete_pivot_limit(complete_limit);
  for (const Case& c : cases()) {
    for (bool rows : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (rows ? " (rows)" : " (columns)"));
      verify(c.a, c.rank, rows, triplets_of(c.a, split, stray), true,
             rows ? c.row_groups : c.col_groups);
    }
  }
  qor::host::set_complete_pivot_limit(old);
}

TEST(DependencyAnalysis, CompletePivoting) { check_all(qor::host::kCompletePivotLimit, false, false); }

TEST(DependencyAnalysis, MarkowitzPivoting) { check_all(0, false, false); }

TEST(DependencyAnalysis, DuplicateTripletsSummedAndStrayOnesSkipped) {
  check_all(qor::host::kCompletePivotLimit, true, true);
  check_all(0, true, true);
}

}  // namespace

// The sparse matrix of order 300 with its planted row and column relations,
// handed rank 298 (one below its own): both pivot rules list two and find
// dependent groups.
TEST(DependencyAnalysis, PlantedRelationsInALargerSparseMatrix) {
  const Dense a = singular_test::planted_relations();
  for (int64_t limit : {qor::host::kCompletePivotLimit, int64_t{0}}) {
    const int64_t old = qor::host::set_complete_pivot_limit(limit);
    for (bool rows : {false, true}) {
      SCOPED_TRACE(std::string(limit == 0 ? "Markowitz" : "complete") + (rows ? " rows" : " columns"));
      verify(a, 298, rows, triplets_of(a, false, false), false, {});
    }
    qor::host::set_complete_pivot_limit(old);
  }
}

// The rank handed in decides how many are listed.  Below the true rank the
// elimination stops early and lists NQP - NRANK; claiming full rank for a
// singular matrix still finds its group (the caller then reads no list).
TEST(DependencyAnalysis, RankHandedInDecidesTheListLength) {
  const Dense a = {{1, 0, 1}, {0, 1, 1}, {1, 1, 2}};
  const Triplets t = triplets_of(a, false, false);
  struct Case {
    int64_t nrank;
    size_t listed;
    Groups groups;
  };
  const Case cases[] = {{1, 2, {{1, 2, 3}}}, {0, 3, {{1}, {2}, {3}}}, {3, 1, {{1, 2, 3}}},
                        {-4, 3, {{1}, {2}, {3}}}, {99, 1, {{1, 2, 3}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nrank);
    const int64_t n = 3, ne = static_cast<int64_t>(t.val.size()), zero = 0;
    std::vector<int64_t> member(n), start(n + 1), iarr(n), iwork(4 * n, -5);
    std::vector<double> rwork(4 * n), cntl(10, 0.0);
    int64_t ngroups = -1;
    ZVANALYZEQN_ROWS_COLS(&n, &n, &ne, &c.nrank, &zero, nullptr, nullptr, nullptr, nullptr,
                          t.val.data(), t.irow.data(), t.icol.data(), &ngroups, member.data(),
                          start.data(), iarr.data(), &zero, rwork.data(), iwork.data(),
                          cntl.data(), nullptr, &zero);
    size_t listed = 0;
    while (listed < 2 * n && iwork[2 * n + listed] != -5) ++listed;
    EXPECT_EQ(listed, c.listed);
    ASSERT_EQ(ngroups, static_cast<int64_t>(c.groups.size()));
    Groups got;
    for (int64_t g = 0; g < ngroups; ++g)
      got.emplace_back(member.begin() + (start[g] - 1), member.begin() + (start[g + 1] - 1));
    EXPECT_EQ(got, c.groups);
  }
}

// An empty matrix and no triplets: no groups, START(1) = 1.
TEST(DependencyAnalysis, EmptyInput) {
  for (int64_t n : {0, 2}) {
    SCOPED_TRACE(n);
    const int64_t ne = 0, nrank = 0, zero = 0;
    std::vector<int64_t> member(3, -5), start(3, -5), iarr(3, -5), iwork(8, -5);
    int64_t ngroups = -1;
    ZVANALYZEQN_ROWS_COLS(&n, &n, &ne, &nrank, &zero, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, &ngroups, member.data(), start.data(), iarr.data(),
                          &zero, nullptr, iwork.data(), nullptr, nullptr, &zero);
    EXPECT_EQ(start[0], 1);
    // Order 2 with no entries: two zero columns, each its own group.
    EXPECT_EQ(ngroups, n == 0 ? 0 : 2);
  }
}

// The fill budget: an elimination whose stored entries pass it stops with
// NGROUPS -1, START(1) = 1, IARR 0 and the list untouched, under both pivot
// rules and in both directions; a budget that holds the fill changes
// nothing.  The matrix is the cycle x(i) - x(i+1) of order 8 (rank 7),
// whose elimination adds one entry per step.
TEST(DependencyAnalysis, FillBudgetStopsTheElimination) {
  const size_t n = 8;
  Dense a(n, std::vector<double>(n, 0.0));
  for (size_t i = 0; i < n; ++i) {
    a[i][i] = 1.0;
    a[i][(i + 1) % n] = -1.0;
  }
  const Triplets t = triplets_of(a, false, false);
  const int64_t nn = static_cast<int64_t>(n), ne = static_cast<int64_t>(t.val.size());
  const int64_t nrank = nn - 1, zero = 0;
  struct Case {
    int64_t budget;  // 0: the default rule
    bool stops;
  };
  const Case cases[] = {{ne, true}, {ne + 2, true}, {0, false}, {10 * ne, false}};
  for (int64_t limit : {qor::host::kCompletePivotLimit, int64_t{0}}) {
    for (bool rows : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(limit) + (rows ? " rows " : " columns ") +
                     std::to_string(c.budget));
        const int64_t old_limit = qor::host::set_complete_pivot_limit(limit);
        const int64_t old_budget = qor::host::set_fill_budget(c.budget);
        std::vector<int64_t> member(n, -5), start(n + 1, -5), iarr(n, -5), iwork(4 * n, -5);
        std::vector<double> rwork(4 * n), cntl(10, 0.0);
        const int64_t rows_flag = rows ? -1 : 0;
        int64_t ngroups = -5;
        ZVANALYZEQN_ROWS_COLS(&nn, &nn, &ne, &nrank, &zero, nullptr, nullptr, nullptr, nullptr,
                              t.val.data(), t.irow.data(), t.icol.data(), &ngroups,
                              member.data(), start.data(), iarr.data(), &zero, rwork.data(),
                              iwork.data(), cntl.data(), nullptr, &rows_flag);
        qor::host::set_fill_budget(old_budget);
        qor::host::set_complete_pivot_limit(old_limit);
        EXPECT_EQ(start[0], 1);
        if (c.stops) {
          EXPECT_EQ(ngroups, -1);
          EXPECT_EQ(iarr, std::vector<int64_t>(n, 0));
          EXPECT_EQ(iwork, std::vector<int64_t>(4 * n, -5));
        } else {
          // The cycle: all eight in one group.
          EXPECT_EQ(ngroups, 1);
          EXPECT_EQ(start[1], nn + 1);
          EXPECT_EQ(iarr, std::vector<int64_t>(n, 1));
        }
      }
    }
  }
}
