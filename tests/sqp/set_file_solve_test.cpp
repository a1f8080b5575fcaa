// The active-set (SET) file over whole solves: a solve with Save SET File on
// writes the final working set of its QPs; the next solve of the same
// problem with Initial Active Set 1 starts its first QP from it and needs
// fewer QP iterations there.  A file that is corrupt, too long or hostile is
// refused with its warnings, and the solve starts as without a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_blocks.h"
#include "sqp/driver_fixture.h"
#include "sqp/hs_problems.h"
#include "sqp/sqp_host.h"

namespace {

using qor_test::SqpHost;
using qor_test::TestProblem;

// HS71 from (1, 5, 5, 1, 0): x1 starts on its lower bound, where it ends;
// the inequality, an equation with the slack x5 >= 0, is active at the
// optimum.
constexpr const char* kProblem = "HS71";
constexpr const char* kFile = "HS71.SET";
constexpr std::string_view kPath = "/models/plant/HS71";

const std::string kHeader =
    "   VERSION            1       [QOR] SET HEADER -- DO NOT DELETE\n"
    " Index Act Description of the active set           \n"
    "------ --- ----------------------------------------\n";

std::string record(const std::string& s) {
  std::string r = s;
  r.resize(51, ' ');
  return r + "\n";
}

std::string file_text(const char* name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// What a solve started with and how it ended.
struct SolveRecord {
  int64_t info = 0, iterations = 0;
  int64_t first_qp_iterations = -1;  // of the QP of iteration 0
  std::vector<int64_t> start;        // IZ as the first QP left it for the first trial
  double error = 0.0, violation = 0.0;
};

class SetFileSolve : public qor_test::SqpDriverTest {
 protected:
  void SetUp() override {
    SqpDriverTest::SetUp();
    saved_nam_ = QORNAM;
    saved_act_ = OPTACT;
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(file_of(kStd)).parent_path());
    std::filesystem::remove(kFile);
    set_problem(kPath);
  }
  void TearDown() override {
    std::filesystem::remove(kFile);
    std::filesystem::current_path(cwd_);
    QORNAM = saved_nam_;
    OPTACT = saved_act_;
    SqpDriverTest::TearDown();
  }

  static void set_problem(std::string_view path) {
    std::fill(std::begin(QORNAM.PRBNAM), std::end(QORNAM.PRBNAM), ' ');
    std::copy(path.begin(), path.end(), QORNAM.PRBNAM);
    QORNAM.LPRBNM = static_cast<int64_t>(path.size()) + 1;
  }

  static SolveRecord solve(int64_t isvset, int64_t isetf) {
    qor::sqp::reset_state();
    qor_test::host_run_settings();
    QORPM3.MAXIT = 200;
    OPTACT.ISVSET = isvset;
    OPTACT.ISETF = isetf;
    const TestProblem& p = qor_test::hs_problem(kProblem);
    SqpHost h(p);
    SolveRecord r;
    h.on_request = [&](int64_t request) {
      if (request == -25 && r.first_qp_iterations < 0) {
        r.first_qp_iterations = QPCNTS.QPITER;
        r.start = h.iz;
      }
    };
    h.solve();
    r.info = h.info;
    r.iterations = QORSQW.ITER;
    r.error = std::abs(h.objective() - p.f_opt) / std::max(1.0, std::abs(p.f_opt));
    r.violation = h.max_violation();
    return r;
  }

  static void expect_optimum(const SolveRecord& r) {
    EXPECT_EQ(r.info, 1);
    EXPECT_LE(r.error, 1e-6);
    EXPECT_LE(r.violation, 1e-6);
  }

  // The lines of OUT written since `from`, from the first that begins with
  // `first` on, `count` of them.
  std::vector<std::string> block(size_t from, const std::string& first, size_t count) const {
    const std::vector<std::string> l = lines_since(kOut, from);
    const auto at = std::find(l.begin(), l.end(), first);
    if (at == l.end()) return {};
    return std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(
                                              std::min<size_t>(count, l.end() - at)));
  }

 private:
  QORNAM_block saved_nam_{};
  OPTACT_block saved_act_{};
  std::filesystem::path cwd_;
};

TEST_F(SetFileSolve, SecondSolveStartsFromTheWorkingSetOfTheFirst) {
  const SolveRecord first = solve(1, 0);
  expect_optimum(first);
  // The final working set: the two active lower bounds, then the free
  // variable's entry (its label), by host number.
  EXPECT_EQ(file_text(kFile), kHeader + record("     1  *  Lower bnd x1") +
                                  record("     5  *  Lower bnd x5") +
                                  record("     2     Upper Bnd x2"));

  const size_t out0 = lines(kOut).size();
  const SolveRecord second = solve(0, 1);
  expect_optimum(second);
  EXPECT_TRUE(has(kOut, "*** INFORMATION: User provided active set initialization was successful.",
                  out0));
  // M = 2: the lower-bound entries of x1 and x5 are 3 and 7, the entry of
  // x2 is 4; the first solve started from the host's unit rows 5, 6, 7.
  std::vector<int64_t> start = second.start;
  std::sort(start.begin(), start.end());
  EXPECT_EQ(start, (std::vector<int64_t>{3, 4, 7}));
  EXPECT_EQ(first.start, (std::vector<int64_t>{5, 6, 7}));
  EXPECT_LT(second.first_qp_iterations, first.first_qp_iterations);
  std::printf("first QP: %lld iterations from the default start, %lld from the SET file\n",
              static_cast<long long>(first.first_qp_iterations),
              static_cast<long long>(second.first_qp_iterations));
  // Only the solve that saves writes the file.
  EXPECT_EQ(file_text(kFile), kHeader + record("     1  *  Lower bnd x1") +
                                  record("     5  *  Lower bnd x5") +
                                  record("     2     Upper Bnd x2"));
}

TEST_F(SetFileSolve, FileThatCannotServeGivesTheDefaultStart) {
  const SolveRecord plain = solve(0, 0);
  std::filesystem::remove(kFile);
  const std::string many = record("     1  *  Lower bnd x1") + record("     2     Upper Bnd x2") +
                           record("     3     Upper Bnd x3") + record("     4     Upper Bnd x4") +
                           record("     5  *  Lower bnd x5") + record("     1  *  Lower bnd x1");
  struct Case {
    const char* what;
    std::string text;  // the file; empty: no file
    std::vector<std::string> warning;  // its first lines on OUT
  };
  const std::string differ =
      "*** WARNING: The SET file contains a different number of degrees of freedom";
  const Case cases[] = {
      {"no file", "", {"==> Error in opening SET file for read"}},
      {"more members than variables", kHeader + many,
       {"*** Warning: Error in Reading set file", "    Number of set file members larger",
        "    than number of variables in problem", "    Number of variables =        5",
        "    Members in set file =        6"}},
      {"host number 0",
       kHeader + record("     1  *  Lower bnd x1") + record("     0  *  Lower bnd x5") +
           record("     2     Upper Bnd x2"),
       {"*** WARNING: The SET file contains an inactive variable index",
        "             The value of the uncompressed index is:      0", "", differ,
        "             It should be  :      3", "             It actually is:      2"}},
      {"host numbers beyond the problem",
       kHeader + record("     1  *  Lower bnd x1") + record("999999  *  Lower bnd x5") +
           record("     2     Upper Bnd x2"),
       {differ, "             It should be  :      3", "             It actually is:      2"}},
      {"control characters, a long line and no records",
       std::string("\x01\x02\x7f\xff\n") + std::string(500, '9') + "\n\t*\tU\n",
       {differ, "             It should be  :      3", "             It actually is:      0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(kFile);
    if (!c.text.empty()) std::ofstream(kFile, std::ios::binary) << c.text;
    const size_t out0 = lines(kOut).size();
    const SolveRecord r = solve(0, 1);
    expect_optimum(r);
    EXPECT_EQ(block(out0, c.warning.front(), c.warning.size()), c.warning);
    EXPECT_TRUE(has(kOut, "             Default initialization will be used.", out0));
    EXPECT_FALSE(has(kOut, "*** INFORMATION: User provided active set initialization was successful.",
                     out0));
    EXPECT_EQ(r.start, plain.start);
    EXPECT_EQ(r.iterations, plain.iterations);
  }
}

}  // namespace
