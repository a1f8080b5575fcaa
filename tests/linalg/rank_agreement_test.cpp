// The sparse LU and the dependency analysis agree on the rank of a basis.
//
// Both are rank-revealing eliminations: the LU (MA48BDI) counts a pivot as
// zero at 1e-14 of its column's largest input entry, the analysis
// (ZVANALYZEQN_ROWS_COLS) first at 1e-10 of the largest entry and then, when
// that leaves fewer pivots than the rank it is handed, down to 1e-14.  On
// each singular basis of the tests and on a table of dependencies, by
// columns and by rows and under both pivot rules of the analysis:
//   - handed the LU's rank, the analysis lists exactly NQP - rank dependent
//     columns (rows), the count DEPANALYSIS reports;
//   - left to itself (handed the full order), it finds the LU's rank.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dep_fixture.h"
#include "luafts_fixture.h"
#include "platform/zvanalyzeqn.h"
#include "qor/basis.h"
#include "qor/hostutil.h"
#include "qor/sparse.h"
#include "singular_matrices.h"

namespace {

using singular_test::Dense;

// A square matrix as triplets (1-based).
struct Matrix {
  int64_t n = 0;
  std::vector<int64_t> row, col;
  std::vector<double> val;
};

Matrix from_dense(const Dense& a) {
  Matrix m;
  m.n = static_cast<int64_t>(a.size());
  for (int64_t i = 1; i <= m.n; ++i)
    for (int64_t j = 1; j <= m.n; ++j) {
      const double v = a[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)];
      if (v == 0.0) continue;
      m.row.push_back(i);
      m.col.push_back(j);
      m.val.push_back(v);
    }
  return m;
}

// The basis of a list as the factorisation assembles it (SETTSA).
Matrix from_list(int64_t nqp, int64_t m, const std::vector<int64_t>& jrow,
                 const std::vector<int64_t>& jcol, const std::vector<double>& jac,
                 const std::vector<int64_t>& ilb, const std::vector<int64_t>& iub,
                 const std::vector<int64_t>& list) {
  const int64_t mlr = m + static_cast<int64_t>(ilb.size()), la = 100;
  Matrix a;
  a.n = nqp;
  a.row.resize(la);
  a.col.resize(la);
  a.val.resize(la);
  const std::vector<int64_t> lb = ilb.empty() ? std::vector<int64_t>{0} : ilb;
  const std::vector<int64_t> ub = iub.empty() ? std::vector<int64_t>{0} : iub;
  int64_t ne = 0;
  SETTSA(&nqp, &m, &ne, &mlr, &la, list.data(), lb.data(), ub.data(), jcol.data(), jrow.data(),
         jac.data(), a.col.data(), a.row.data(), a.val.data());
  a.row.resize(static_cast<size_t>(ne));
  a.col.resize(static_cast<size_t>(ne));
  a.val.resize(static_cast<size_t>(ne));
  return a;
}

// The numerical rank of the normal factorisation with the default controls.
int64_t lu_rank(const Matrix& a) {
  const int64_t n = a.n, ne = static_cast<int64_t>(a.val.size());
  const int64_t la = 4 * ne + 3 * n * n + 100;
  std::vector<int64_t> irn(la), jcn(la), keep(10 * n + 7), iw(9 * n), info(20);
  std::vector<double> v(la), w(4 * n), cntl(10), rinfo(10);
  std::vector<int64_t> icntl(20);
  for (int64_t e = 0; e < ne; ++e) {
    irn[e] = a.row[e];
    jcn[e] = a.col[e];
    v[e] = a.val[e];
  }
  MA48ID(cntl.data(), icntl.data());
  int64_t job = 1;
  MA48ADI(&n, &n, &ne, &job, &la, v.data(), irn.data(), jcn.data(), keep.data(), cntl.data(),
          icntl.data(), iw.data(), info.data(), rinfo.data());
  EXPECT_TRUE(info[0] == 0 || info[0] == 2) << "analysis " << info[0];
  MA48BDI(&n, &n, &ne, &job, &la, v.data(), irn.data(), jcn.data(), keep.data(), cntl.data(),
          icntl.data(), w.data(), iw.data(), info.data(), rinfo.data());
  EXPECT_TRUE(info[0] == 0 || info[0] == 2 || info[0] == 3) << "factorisation " << info[0];
  return info[0] == 0 ? n : info[4];
}

// How many dependent columns (rows) the analysis lists when handed `nrank`.
int64_t listed(const Matrix& a, int64_t nrank, bool rows) {
  const int64_t n = a.n, ne = static_cast<int64_t>(a.val.size()), zero = 0;
  const int64_t rows_flag = qor::logical(rows);
  std::vector<int64_t> member(n), start(n + 1), iarr(n), iwork(4 * n, -5), icntl(20);
  std::vector<double> rwork(4 * n), cntl(10);
  MA48ID(cntl.data(), icntl.data());
  int64_t ngroups = 0;
  ZVANALYZEQN_ROWS_COLS(&n, &n, &ne, &nrank, &zero, nullptr, nullptr, nullptr, nullptr,
                        a.val.data(), a.row.data(), a.col.data(), &ngroups, member.data(),
                        start.data(), iarr.data(), &zero, rwork.data(), iwork.data(), cntl.data(),
                        icntl.data(), &rows_flag);
  EXPECT_GE(ngroups, 0);
  int64_t k = 0;
  while (k < 2 * n && iwork[2 * n + k] != -5) ++k;
  return k;
}

struct Named {
  std::string name;
  Matrix a;
  int64_t rank;  // what the LU finds
};

void expect_agreement(const Named& c) {
  SCOPED_TRACE(c.name);
  const int64_t rank = lu_rank(c.a);
  EXPECT_EQ(rank, c.rank);
  for (int64_t limit : {qor::host::kCompletePivotLimit, int64_t{0}}) {
    const int64_t old = qor::host::set_complete_pivot_limit(limit);
    for (bool rows : {false, true}) {
      SCOPED_TRACE(std::string(limit == 0 ? "Markowitz" : "complete") +
                   (rows ? " pivoting, rows" : " pivoting, columns"));
      EXPECT_EQ(listed(c.a, rank, rows), c.a.n - rank) << "handed the LU's rank";
      EXPECT_EQ(listed(c.a, c.a.n, rows), c.a.n - rank) << "on its own";
    }
    qor::host::set_complete_pivot_limit(old);
  }
}

TEST(RankAgreement, SingularBasesOfTheTests) {
  std::vector<Named> bases;
  // The reports on singular bases.
  const std::pair<const char*, dep_test::Basis> reports[] = {
      {"report: two dependent equations", dep_test::two_dependent_equations()},
      {"report: an equation on fixed variables", dep_test::equation_on_fixed_variables()},
      {"report: three equal equations", dep_test::three_equal_equations()},
      {"report: an equation on a free variable", dep_test::equation_on_a_free_variable()},
  };
  for (const auto& [name, b] : reports)
    bases.push_back({name,
                     from_list(dep_test::kNqp, b.m, b.jrow, b.jcol, b.jac, b.ilb, b.iub, b.iact),
                     b.nrank});
  // The singularity policy of the factorisation.
  const luafts_test::Problem p = luafts_test::rank_problem(2.0);
  for (const auto& [name, list, rank] :
       {std::tuple<const char*, std::vector<int64_t>, int64_t>{"factorisation: numerical",
                                                               {1, 2, -3}, 2},
        {"factorisation: structural", {1, 3, -3}, 2}})
    bases.push_back({name, from_list(3, p.m, p.jrow, p.jcol, p.jac, p.ilb, p.iub, list), rank});
  // The matrices of the analysis.
  for (const singular_test::Case& c : singular_test::cases())
    bases.push_back({std::string("analysis: ") + c.name, from_dense(c.a), c.rank});
  bases.push_back({"analysis: planted relations of order 300",
                   from_dense(singular_test::planted_relations()), 299});
  for (const Named& b : bases) expect_agreement(b);
}

// Rows r1 = (1, 2, 0, 1, 0), r2 = (0, 1, 3, 0, 2), r4 = (0, 0, 1, 2, 0),
// r5 = (2, 0, 0, 1, 1) and a third row made of them.
Dense with_row3(const std::vector<double>& r3) {
  return {{1, 2, 0, 1, 0}, {0, 1, 3, 0, 2}, r3, {0, 0, 1, 2, 0}, {2, 0, 0, 1, 1}};
}

TEST(RankAgreement, TableOfDependencies) {
  const double e = 1e-12;
  const std::vector<Named> cases = {
      {"duplicated rows", from_dense(with_row3({1, 2, 0, 1, 0})), 4},
      {"a zero column",
       from_dense({{1, 0, 2, 1}, {4, 0, 5, 0}, {3, 0, 4, 2}, {0, 0, 1, 1}}), 3},
      {"a row that is the sum of two others", from_dense(with_row3({1, 3, 3, 1, 2})), 4},
      // 1e-12 relative: above the LU's zero level, so not a dependency.
      {"a row nearly dependent at 1e-12 relative",
       from_dense(with_row3({1, 3, 3, 1 + 3 * e, 2})), 5},
      // The LU drops the exact dependency and keeps the near one; the
      // analysis, at its own tolerance alone, would drop both.
      {"an exact dependency beside a near one at 1e-12",
       from_dense({{1, 2, 0, 0, 0, 0},
                   {2, 4, 0, 0, 0, 0},
                   {0, 0, 1, 2, 0, 0},
                   {0, 0, 0, 1, 3, 1},
                   {0, 0, 1, 3, 3, 1 + 3 * e},
                   {0, 0, 0, 0, 1, 2}}),
       5},
      {"the exact dependency in the columns after the near one",
       from_dense({{1, 2, 0, 0, 0, 0},
                   {0, 1, 3, 1, 0, 0},
                   {1, 3, 3, 1 + 3 * e, 0, 0},
                   {0, 0, 1, 2, 0, 0},
                   {0, 0, 0, 0, 1, 2},
                   {0, 0, 0, 0, 2, 4}}),
       5},
  };
  for (const Named& c : cases) expect_agreement(c);
}

}  // namespace
