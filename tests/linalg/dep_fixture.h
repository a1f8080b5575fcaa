// Fixture of the dependency-analysis tests: the singular bases of the
// report tests and the call of DEPANALYSIS on them, with the report read
// back from the solver report.
//
// Four variables and the QP slack (NQP 5).  Host numbers differ from the
// solver positions (IVUSR = 2, 1, 3, 4), so every line shows which lookup it
// made: descriptions and letters at the host number, values at the solver
// position.  Letters by host number: 1 Const, 2 Calc, 3 Meas, 4 Recon.
#ifndef QOR_TESTS_LINALG_DEP_FIXTURE_H
#define QOR_TESTS_LINALG_DEP_FIXTURE_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/data_blocks.h"
#include "platform/host_services.h"
#include "qor/linalg_dep.h"
#include "runtime/message_fixture.h"

namespace dep_test {

using Lines = std::vector<std::string>;

inline std::string field(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

inline const std::vector<std::string> kXdesc = {"Feed flow", "Reflux ratio", "Column pressure",
                                                "Duty"};
inline const std::vector<std::string> kEdesc = {
    "Light key balance on the top tray of the column, with its long tail",
    "Heavy key balance", "Energy balance"};
// Description of solver variable j (its host number is kIvusr[j-1]).
inline const int64_t kIvusr[] = {2, 1, 3, 4};
inline std::string xd(int64_t j) {
  return field(kXdesc[static_cast<size_t>(kIvusr[j - 1] - 1)], 30);
}
inline std::string ed(int64_t c) { return field(kEdesc[static_cast<size_t>(c - 1)], 65); }

// A basis: the Jacobian (row-compressed), the bound lists and the basis list.
struct Basis {
  int64_t m;
  std::vector<int64_t> jrow, jcol;
  std::vector<double> jac;
  std::vector<int64_t> ilb, iub, iact;
  int64_t nrank;
};
inline constexpr int64_t kNqp = 5;

// Equations x1 + x2 and 2 x1 + 2 x2, a lower bound on x3, an upper bound on
// x4, a unit row on the slack: equation 1 is dropped, x2 (Const) is the
// independent variable.
inline Basis two_dependent_equations() {
  return {2, {1, 3, 5}, {1, 2, 1, 2}, {1, 1, 2, 2}, {3}, {4, 0}, {1, 2, 3, 4, -5}, 4};
}

// Equation 1 is x3 - x4, with both variables fixed by active bounds (rows 3
// and 4); equation 2 is x1 + slack, with a unit row on x2 and none on the
// slack: the slack column is the independent one.
inline Basis equation_on_fixed_variables() {
  return {2, {1, 3, 5}, {3, 4, 1, 5}, {1, -1, 1, 1}, {3}, {4, 0}, {1, 2, 3, 4, -2}, 4};
}

// Three equal equations x1 + x2; nothing holds x4: rank 3, and the two
// dropped rows fall into one group.
inline Basis three_equal_equations() {
  return {3, {1, 3, 5, 7}, {1, 2, 1, 2, 1, 2}, {1, 1, 1, 1, 1, 1}, {3}, {0}, {1, 2, 3, 4, -5}, 3};
}

// Equation 1 is x2 alone, and the unit row on x2 repeats it; nothing holds
// the slack.
inline Basis equation_on_a_free_variable() {
  return {2, {1, 2, 5}, {2, 1, 3, 4}, {1, 1, 1, 1}, {3}, {4, 0}, {1, 2, 3, 4, -2}, 4};
}

// The arguments of one call, all storage made beforehand, so that the call
// itself allocates nothing of the test's; lists of capacity mxdep with one
// guard word beyond, every word preset to -7.
struct DepCall {
  const Basis* b;
  int64_t nqp = kNqp, mlr = 0, la = 0, lkeep = 0, mxdep = 100;
  int64_t ne = 12345, lustat = 0, ifail = 0;  // NE is left alone
  std::string xdesc, edesc, prb, spc = "   P";
  double x[4] = {1.5, 2.0, 3.0, 4.0};
  double xscale[4] = {1.0, 1.0, 2.0, 0.5};
  std::vector<double> cntl = std::vector<double>(10, 0.0);
  std::vector<int64_t> icntl = std::vector<int64_t>(20, 0);
  std::vector<int64_t> idepv, idepo, idepe;

  DepCall(const Basis& basis, int64_t capacity, std::string letters)
      : b(&basis), mlr(basis.m + static_cast<int64_t>(basis.ilb.size())), mxdep(capacity),
        prb(std::move(letters)) {
    for (const auto& s : kXdesc) xdesc += field(s, 30);
    for (const auto& s : kEdesc) edesc += field(s, 65);
    idepv.assign(static_cast<size_t>(mxdep + 1), -7);
    idepo = idepv;
    idepe = idepv;
  }
  void operator()() {
    DEPANALYSIS(&nqp, &b->m, &mlr, b->ilb.data(), b->iub.data(), b->iact.data(), &la, &ne,
                b->jcol.data(), b->jrow.data(), b->jac.data(), &lkeep, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, cntl.data(), icntl.data(), &lustat, &ifail,
                xdesc.data(), edesc.data(), x, xscale, kIvusr, prb.data(), spc.data(), &b->nrank,
                idepv.data(), idepo.data(), idepe.data(), &mxdep, 30, 65, 1, 1);
  }
};

class DependencyReport : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    saved_prt_ = QORPRT;
    saved_fvr_ = QORFVR;
    QORFVR.MVDV = 3;
  }
  void TearDown() override {
    QORPRT = saved_prt_;
    QORFVR = saved_fvr_;
    MessageChannels::TearDown();
  }

  // Runs the analysis with lists of capacity mxdep (one guard word beyond,
  // all words preset to -7).
  void run(const Basis& b, int64_t luprt, int64_t mxdep = 100, std::string prb = "NBOP") {
    QORPRT.LUPRT = luprt;
    DepCall call(b, mxdep, std::move(prb));
    const int64_t pool = qor::host::plex_words_in_use();
    call();
    EXPECT_EQ(call.ne, 12345);
    EXPECT_EQ(qor::host::plex_words_in_use(), pool) << "pool blocks not returned";
    idepv_ = call.idepv;
    idepo_ = call.idepo;
    idepe_ = call.idepe;
  }

  void expect_out(const Lines& expect) {
    Lines padded;
    for (const auto& s : expect) padded.push_back(pad(s));
    EXPECT_EQ(records(kOut), padded);
  }

  // The list's first entries, and zeros after them up to the guard word.
  static void expect_list(const std::vector<int64_t>& got, const std::vector<int64_t>& first) {
    std::vector<int64_t> want(got.size() - 1, 0);
    for (size_t k = 0; k < first.size() && k < want.size(); ++k) want[k] = first[k];
    want.push_back(-7);
    EXPECT_EQ(got, want);
  }

  std::vector<int64_t> idepv_, idepo_, idepe_;

 private:
  QORPRT_block saved_prt_{};
  QORFVR_block saved_fvr_{};
};

}  // namespace dep_test

#endif
