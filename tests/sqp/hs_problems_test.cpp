// The test problems themselves, before any solve relies on them: the
// pattern is well formed, the derivatives agree with central differences,
// and each published optimum is feasible, has the published objective
// value and satisfies the first-order optimality conditions.
#include "sqp/hs_problems.h"
#include "sqp/problem_checker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

namespace qor_test {
namespace {

class HsProblem : public ::testing::TestWithParam<TestProblem> {};

TEST_P(HsProblem, IsWellFormed) {
  const TestProblem& p = GetParam();
  check_well_formed(p);
  EXPECT_EQ(static_cast<int64_t>(p.x_opt.size()), p.n);
}

TEST_P(HsProblem, DerivativesAgreeWithDifferencesAtTheStart) {
  check_derivatives(GetParam(), GetParam().x0, "the start");
}

TEST_P(HsProblem, DerivativesAgreeWithDifferencesAtTheOptimum) {
  check_derivatives(GetParam(), GetParam().x_opt, "the optimum");
}

TEST_P(HsProblem, PublishedOptimumIsFeasibleWithThePublishedValue) {
  check_optimum_value(GetParam());
}

TEST_P(HsProblem, PublishedOptimumIsStationary) { check_optimum_stationary(GetParam()); }

TEST_P(HsProblem, StartLiesWithinTheBoundsButForHs119) {
  const TestProblem& p = GetParam();
  bool inside = true;
  for (int64_t j = 0; j < p.n; ++j) inside = inside && p.lower[j] <= p.x0[j] && p.x0[j] <= p.upper[j];
  EXPECT_EQ(inside, p.name != "HS119") << p.name;
}

std::string problem_name(const ::testing::TestParamInfo<TestProblem>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Collection, HsProblem, ::testing::ValuesIn(hs_problems()), problem_name);

TEST(HsProblems, NamesAreUniqueAndFound) {
  std::set<std::string> names;
  for (const TestProblem& p : hs_problems()) {
    EXPECT_TRUE(names.insert(p.name).second) << p.name;
    EXPECT_EQ(&hs_problem(p.name), &p);
  }
  EXPECT_THROW(hs_problem("HS999"), std::out_of_range);
}

}  // namespace
}  // namespace qor_test
