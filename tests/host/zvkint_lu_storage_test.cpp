// A square system whose basis factors need more than the LU work length of
// the problem-parameter file: the factorisation holds the storage itself,
// so the solve through the solve entry succeeds with the workspaces sized
// as before, and the LU statistics name what the library holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/solve_fixture.h"

namespace {

using qor_test::HostProblem;
using qor_test::SolveArgs;
using qor_test::SolveTest;

// The 2-D Bratu equation on the unit square, lambda 6, k by k interior
// points: 4 u_ij - (neighbours) - h^2 lambda exp(u_ij) = 0, u = 0 on the
// edges, simulated from u = 0.
HostProblem bratu(int64_t k) {
  HostProblem p;
  p.n = p.m = k * k;
  p.icase = 3;
  const double c = 6.0 / static_cast<double>((k + 1) * (k + 1));
  p.rows.resize(static_cast<size_t>(p.m));
  for (int64_t i = 0; i < k; ++i)
    for (int64_t j = 0; j < k; ++j) {
      auto& row = p.rows[static_cast<size_t>(i * k + j)];
      const int64_t r = i * k + j + 1;  // 1-based, the diagonal first
      row.push_back(r);
      if (i > 0) row.push_back(r - k);
      if (j > 0) row.push_back(r - 1);
      if (j < k - 1) row.push_back(r + 1);
      if (i < k - 1) row.push_back(r + k);
    }
  p.x0.assign(static_cast<size_t>(p.n), 0.0);
  p.xlb.assign(static_cast<size_t>(p.n), -1e20);
  p.xub.assign(static_cast<size_t>(p.n), 1e20);
  p.prb.assign(static_cast<size_t>(p.n), 'B');
  p.spc.assign(static_cast<size_t>(p.n), ' ');
  const std::vector<std::vector<int64_t>> rows = p.rows;
  p.residuals = [rows, c](const double* u, double* r) {
    for (size_t i = 0; i < rows.size(); ++i) {
      double s = 4 * u[i] - c * std::exp(u[i]);
      for (size_t q = 1; q < rows[i].size(); ++q) s -= u[rows[i][q] - 1];
      r[i] = s;
    }
  };
  p.jacobian = [rows, c](const double* u, double* v) {
    size_t at = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      v[at++] = 4 - c * std::exp(u[i]);
      for (size_t q = 1; q < rows[i].size(); ++q) v[at++] = -1;
    }
  };
  const int64_t n = p.n;
  p.objective = [](const double*) { return 0.0; };
  p.gradient = [n](const double*, double* g) { std::fill(g, g + n, 0.0); };
  p.hessian = [n](const double*, double* h) { std::fill(h, h + n, 0.0); };
  return p;
}

double largest_residual(const HostProblem& p, const std::vector<double>& x) {
  std::vector<double> r(static_cast<size_t>(p.m));
  p.residuals(x.data(), r.data());
  double worst = 0;
  for (double v : r) worst = std::max(worst, std::fabs(v));
  return worst;
}

// The shortest work length the problem-parameter file can ask for (factor
// 3 of 5 N + NZ) is too short for the factors of a 60 by 60 grid.
TEST_F(SolveTest, BasisFactorsBeyondTheLuWorkLengthAreHeldByTheLibrary) {
  std::ofstream("TESTP.ppd") << "LU Factorization Work Space = 3\n";
  std::ofstream("qor.ini") << "LU Statistics Print = Yes\n";
  SolveArgs a(bratu(60));
  a.size_workspaces();
  a.solve();
  EXPECT_EQ(a.info, 0);
  EXPECT_EQ(a.ireq, 7);
  EXPECT_LT(largest_residual(a.p, a.x), 1e-6);
  EXPECT_FALSE(console_has("Insufficient WORK SPACE"));
  bool held = false;
  for (const std::string& l : solver_report())
    held = held || l.find("Work space held by the LU library") != std::string::npos;
  EXPECT_TRUE(held) << "the statistics name the storage the library holds";
}

}  // namespace
