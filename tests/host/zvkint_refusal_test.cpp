// The refusals of the solve entry: each bad input gives INFO -9 and its
// box, none crashes, and none leaves a solve in progress (the next call
// starts afresh), while a refusal of the checks of every call leaves a
// waiting solve waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/solve_fixture.h"

namespace {

using qor_test::SolveArgs;
using qor_test::SolveTest;
using Lines = std::vector<std::string>;

Lines trimmed(Lines r) {
  for (std::string& s : r) s.erase(s.find_last_not_of(' ') + 1);
  return r;
}

bool has_line(const Lines& lines, const std::string& want) {
  return std::find(lines.begin(), lines.end(), want) != lines.end();
}

const std::string in15(15, ' ');

class Refusal : public SolveTest {
 protected:
  // A fresh call of the paraboloid with `spoil` applied.
  int64_t refused_call(const std::function<void(SolveArgs&)>& spoil, Lines& out) {
    SolveArgs a(qor_test::ParaboloidOnALine());
    a.size_workspaces();
    new_records(kOut);
    spoil(a);
    a.call();
    out = trimmed(new_records(kOut));
    return a.info;
  }
};

TEST_F(Refusal, MoreUnitsThanTheTablesHoldGivesTheDimensionBox) {
  Lines out;
  EXPECT_EQ(refused_call([](SolveArgs& a) { a.nmod = 6501; }, out), -9);
  const Lines want = {"",
                      in15 + "+---------------------- ERROR ---------------------+",
                      "",
                      in15 + "  Error return due to insufficient dimensioning for",
                      in15 + "  the problem :",
                      "",
                      in15 + "        NU =       6500 must be at least       6501",
                      in15 + "  KXQOR.DLL must be rebuilt with a new qorpar",
                      "",
                      in15 + "+--------------------------------------------------+"};
  EXPECT_EQ(out, want);
}

TEST_F(Refusal, AsManyUnitsAsTheTablesHoldAreAccepted) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  a.size_workspaces();
  a.nmod = 6500;
  for (auto* v : {&a.nvaru, &a.nequ, &a.ivptr, &a.ieptr, &a.ijptr}) v->assign(6501, 0);
  a.nvaru[0] = 3, a.nequ[0] = 2;
  a.uname.assign(32 * 6501, ' ');
  a.call();
  EXPECT_EQ(a.info, 1);
  EXPECT_EQ(a.ireq, 1);
}

TEST_F(Refusal, NoVariablesIsTheOnlyBoxWhenThereAreNoEquationsEither) {
  Lines out;
  EXPECT_EQ(refused_call([](SolveArgs& a) { a.n = 0, a.m = 0; }, out), -9);
  EXPECT_TRUE(has_line(out, in15 + "  Error return because the problem has no variables"));
  EXPECT_FALSE(has_line(out, in15 + "  Error return because the problem has no equations"));
}

// Workspaces one word short in any of the three: the box names all three.
TEST_F(Refusal, ShortWorkspacesGiveTheBoxOfAllThreeLengths) {
  struct Case {
    const char* what;
    int64_t diw, drw, dcw;
  };
  const Case cases[] = {{"IW", 1, 0, 0}, {"RW", 0, 1, 0}, {"CW", 0, 0, 1}};
  for (const Case& c : cases) {
    SolveArgs a(qor_test::ParaboloidOnALine());
    a.size_workspaces();
    const int64_t liw = a.liw, lrw = a.lrw, lcw = a.lcw;
    a.allocate(liw - c.diw, lrw - c.drw, lcw - c.dcw);
    history_.clear();
    a.call();
    EXPECT_EQ(a.info, -9) << c.what;
    // The box goes to the console too (the solver report of this solve is
    // not open yet).
    auto pair = [](const char* name, int64_t have, int64_t need) {
      char line[96];
      std::snprintf(line, sizeof line, "        %s = %10lld must be at least %10lld", name,
                    static_cast<long long>(have), static_cast<long long>(need));
      return std::string(line);
    };
    EXPECT_TRUE(console_has(pair("LRW", lrw - c.drw, lrw))) << c.what;
    EXPECT_TRUE(console_has(pair("LIW", liw - c.diw, liw))) << c.what;
    EXPECT_TRUE(console_has(pair("LCW", lcw - c.dcw, lcw))) << c.what;
    // No solve is left in progress: a call without INFO 20 starts afresh.
    a.allocate(liw, lrw, lcw);
    a.info = 1;
    a.call();
    EXPECT_EQ(a.info, 1) << c.what;
    EXPECT_EQ(a.ireq, 1) << c.what;
    EXPECT_EQ(a.irqstp, 1) << c.what;
  }
}

// The lengths of the first sizing, before the problem-parameter file gave
// the LU work length, are too short for the solve that follows it.
TEST_F(Refusal, LengthsOfTheFirstSizingAloneAreRefused) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  int64_t unused = 0;
  QOR_ZVKSIZ(&a.n, &a.m, &a.nz, &unused, a.dirnam.data(), a.iparm.data(), &a.liw, &a.lrw, &a.lcw,
             static_cast<int64_t>(a.dirnam.size()));
  EXPECT_EQ(a.lrw, 482);
  EXPECT_EQ(a.liw, 251);
  EXPECT_EQ(a.lcw, 53);
  int64_t na = a.n, nb = a.nz, mode = 1, ierr = 0;
  PPDFIL(&na, &nb, &mode, &ierr);
  a.allocate(a.liw, a.lrw, a.lcw);
  a.call();
  EXPECT_EQ(a.info, -9);
}

// Bad problem descriptions, each refused with its box before anything of
// the problem is kept; the host passes INFO 0 (idle, so a fresh start),
// which must not come back as "solved".
TEST_F(Refusal, BadProblemArraysAreRefusedWithTheirBox) {
  struct Case {
    const char* what;
    std::function<void(SolveArgs&)> spoil;
    std::string line;  // a line of the box, after its 15 blanks
  };
  const std::string bad = "  Error return due to an invalid problem description:";
  const Case cases[] = {
      {"no equations", [](SolveArgs& a) { a.m = 0; },
       "  Error return because the problem has no equations"},
      {"negative variables", [](SolveArgs& a) { a.n = -2; },
       "  Error return because the problem has no variables"},
      {"negative equations", [](SolveArgs& a) { a.m = -1; },
       "  Error return because the problem has no equations"},
      {"negative entries", [](SolveArgs& a) { a.nz = -1; }, "        NZ =         -1"},
      {"first row start", [](SolveArgs& a) { a.jrow[0] = 2; },
       "        JROW(         1) =          2"},
      {"decreasing row starts", [](SolveArgs& a) { a.jrow[1] = 0; },
       "        JROW(         2) =          0"},
      {"last row start", [](SolveArgs& a) { a.jrow[2] = 5; },
       "        JROW(         3) =          5"},
      {"column 0", [](SolveArgs& a) { a.jcol[0] = 0; }, "        JCOL(         1) =          0"},
      {"column beyond N", [](SolveArgs& a) { a.jcol[4] = 4; },
       "        JCOL(         5) =          4"},
      {"objective variable 0", [](SolveArgs& a) { a.iobj[0] = 0; },
       "        IOBJ(         1) =          0"},
      {"objective variable beyond N", [](SolveArgs& a) { a.iobj[0] = 4; },
       "        IOBJ(         1) =          4"},
      {"objective variable twice",
       [](SolveArgs& a) {
         a.iobj = {3, 3};
         a.nobj = 2;
       },
       "  an objective variable is named twice"},
      {"negative objective count", [](SolveArgs& a) { a.nobj = -1; }, "        NOBJ =         -1"},
      {"host variable number 0", [](SolveArgs& a) { a.ivusr[1] = 0; },
       "        IVUSR(         2) =          0"},
      {"host variable number beyond N", [](SolveArgs& a) { a.ivusr[1] = 4; },
       "        IVUSR(         2) =          4"},
      {"host equation number beyond M", [](SolveArgs& a) { a.ieusr[0] = 3; },
       "        IEUSR(         1) =          3"},
      {"blank path", [](SolveArgs& a) { a.dirnam = "     "; },
       "  Error return because the problem path DIRNAM is blank"},
      {"path with a blank", [](SolveArgs& a) { a.dirnam = " TEST P "; }, "TEST P"},
  };
  for (const Case& c : cases) {
    Lines out;
    const int64_t info = refused_call(
        [&](SolveArgs& a) {
          c.spoil(a);
          a.info = 0;
        },
        out);
    EXPECT_EQ(info, -9) << c.what;
    EXPECT_TRUE(has_line(out, in15 + c.line)) << c.what;
    const bool entry_check = c.line.find("Error return because the problem has") == 0 ||
                             c.line.find("  Error return because the problem has") == 0;
    const bool path_check = c.line.find("DIRNAM") != std::string::npos || c.line == "TEST P";
    if (!entry_check && !path_check) {
      EXPECT_TRUE(has_line(out, in15 + bad)) << c.what;
    }
  }
}

// A set-up failure of a fresh start ends the solve with -9 whatever INFO
// the host passed, never as solved.
TEST_F(Refusal, FailedSetUpEndsWithInputError) {
  struct Case {
    const char* what;
    std::function<void(SolveArgs&)> spoil;
    int64_t info_in;
  };
  const Case cases[] = {
      {"more fixed variables than degrees of freedom",
       [](SolveArgs& a) { a.prbtyp = "NNB", a.spctyp = "   "; }, 0},
      {"no decision variable of the case",
       [](SolveArgs& a) { a.prbtyp = "BBB", a.spctyp = "   "; }, 0},
      {"the same, with INFO 20", [](SolveArgs& a) { a.prbtyp = "BBB", a.spctyp = "   "; }, 20},
      {"a path of another system's delimiter", [](SolveArgs& a) { a.dirnam = "A:B"; }, 0},
  };
  for (const Case& c : cases) {
    SolveArgs a(qor_test::ParaboloidOnALine());
    c.spoil(a);
    a.size_workspaces();
    a.info = c.info_in;
    a.call();
    EXPECT_EQ(a.info, -9) << c.what;
    // Nothing is left in progress.
    SolveArgs good(qor_test::ParaboloidOnALine());
    good.size_workspaces();
    good.info = 1;
    good.call();
    EXPECT_EQ(good.info, 1) << c.what;
    EXPECT_EQ(good.ireq, 1) << c.what;
    qor::host::reset_host_state();  // that solve is left waiting
  }
}

// The checks of every call touch nothing: a solve waiting for its answer
// goes on after one.
TEST_F(Refusal, RefusedCallLeavesAWaitingSolveWaiting) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  a.size_workspaces();
  a.start();
  a.call();
  ASSERT_EQ(a.info, 1);
  ASSERT_EQ(a.ireq, 1);
  a.answer();
  a.nmod = 6501;
  a.call();
  EXPECT_EQ(a.info, -9);
  a.nmod = 1;
  a.info = 1;
  a.call();
  EXPECT_EQ(a.info, 1);
  EXPECT_EQ(a.ireq, 9);
}

// A resumed call with other sizes than the waiting solve's would read the
// host's arrays out of range: it ends the solve with -9.
TEST_F(Refusal, ResumedCallWithOtherSizesEndsTheSolve) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  a.size_workspaces();
  a.start();
  a.call();
  ASSERT_EQ(a.info, 1);
  a.answer();
  history_.clear();
  a.nobj = 0;
  a.call();
  EXPECT_EQ(a.info, -9);
  EXPECT_TRUE(console_has("  Error return because the problem sizes changed"));
  // No solve is left waiting: the next call starts afresh.
  a.nobj = 1;
  a.info = 1;
  a.call();
  EXPECT_EQ(a.info, 1);
  EXPECT_EQ(a.ireq, 1);
  EXPECT_EQ(a.irqstp, 1);
}

}  // namespace

namespace {

// Bad host input that the solve would otherwise meet only in its
// iterations: each refused before any iteration with INFO -9 and a box
// that names the item.  The first requests a host answers are at most the
// residuals and the Jacobian of the start point.
TEST_F(Refusal, BadHostInputIsRefusedByNameBeforeAnyIteration) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    qor_test::HostProblem problem;
    std::function<void(SolveArgs&)> spoil;
    std::vector<std::string> lines;  // lines of the box, after its 15 blanks
    std::vector<int64_t> requests;   // what the host was asked before the refusal
  };
  auto with_residual = [](qor_test::HostProblem p, int row, double v) {
    const qor_test::Eval r = p.residuals;
    p.residuals = [r, row, v](const double* x, double* out) { r(x, out), out[row] = v; };
    return p;
  };
  auto with_jacobian = [](qor_test::HostProblem p, int entry, double v) {
    const qor_test::Eval j = p.jacobian;
    p.jacobian = [j, entry, v](const double* x, double* out) { j(x, out), out[entry] = v; };
    return p;
  };
  auto describe = [](SolveArgs& a) {
    a.edesc.replace(0, 7, "balance");
    a.edesc.replace(65, 9, "paraboloid");
  };
  const Case cases[] = {
      {"lower bound above upper bound", qor_test::ParaboloidOnALine(),
       [](SolveArgs& a) { a.xlb[1] = 5, a.xub[1] = 4; },
       {"  a lower bound exceeds its upper bound", "        variable      2  X2",
        "        XLB(     2) =  5.0000000D+00", "        XUB(     2) =  4.0000000D+00"},
       {}},
      {"lower bound above upper bound in SIMULATE", qor_test::SquareLinearPair(),
       [](SolveArgs& a) { a.xlb[0] = 1e-3, a.xub[0] = -1e-3; },
       {"  a lower bound exceeds its upper bound", "        variable      1  X1",
        "        XLB(     1) =  1.0000000D-03"},
       {}},
      {"negative number of units", qor_test::ParaboloidOnALine(),
       [](SolveArgs& a) { a.nmod = -1; }, {"        NMOD =         -1"}, {}},
      {"residual not a number", with_residual(qor_test::ParaboloidOnALine(), 1, nan), describe,
       {"  Error return because a residual is not a",
        "  finite number at the start point:", "        equation      2  paraboloid",
        "        RESID(     2) =            NaN"},
       {1}},
      {"residual infinite in SIMULATE", with_residual(qor_test::SquareLinearPair(), 0, -inf),
       [](SolveArgs&) {}, {"        equation      1", "        RESID(     1) =           -Inf"},
       {1}},
      {"Jacobian value infinite", with_jacobian(qor_test::ParaboloidOnALine(), 3, inf), describe,
       {"  Error return because a Jacobian value is not a", "        equation      2  paraboloid",
        "        variable      2  X2", "        JAC(     4) =            Inf"},
       {1, 9}},
      {"Jacobian value not a number, host numbers not solver positions",
       with_jacobian(qor_test::ParaboloidOnALine(), 0, nan),
       [&](SolveArgs& a) {
         describe(a);
         a.ieusr = {2, 1};
         a.ivusr = {3, 2, 1};
         a.xname.replace(0, 2, "X3"), a.xname.replace(130, 2, "X1");
       },
       {"        equation      2  paraboloid", "        variable      3  X1",
        "        JAC(     1) =            NaN"},
       {1, 9}},
  };
  for (const Case& c : cases) {
    SolveArgs a(c.problem);
    a.size_workspaces();
    c.spoil(a);
    history_.clear();
    a.solve();
    EXPECT_EQ(a.info, -9) << c.what;
    EXPECT_EQ(a.requests, c.requests) << c.what;
    // The console (the host's history) drops the carriage-control column.
    Lines history;
    for (size_t at = 0; at < history_.size();) {
      const size_t end = std::min(history_.find('\n', at), history_.size());
      history.push_back(history_.substr(at, end - at));
      at = end + 1;
    }
    history = trimmed(history);
    for (const std::string& l : c.lines)
      EXPECT_TRUE(has_line(history, std::string(14, ' ') + l)) << c.what << ": " << l;
    // No solve is left waiting: a call without INFO 20 starts afresh.
    SolveArgs sound(c.problem.n == 3 ? qor_test::ParaboloidOnALine()
                                     : qor_test::SquareLinearPair());
    sound.size_workspaces();
    sound.info = 1;
    sound.call();
    EXPECT_EQ(sound.info, 1) << c.what;
    EXPECT_EQ(sound.irqstp, 1) << c.what;
    qor::host::reset_host_state();
  }
}

}  // namespace

namespace {

// A warm start asks for the residuals alone: they are checked all the same.
TEST_F(Refusal, WarmStartResidualNotANumberIsRefusedByName) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  a.size_workspaces();
  a.solve();
  ASSERT_EQ(a.info, 0);
  a.iwarm = 1;
  a.requests.clear();
  const qor_test::Eval r = a.p.residuals;
  a.p.residuals = [r](const double* x, double* out) {
    r(x, out);
    out[0] = std::numeric_limits<double>::quiet_NaN();
  };
  history_.clear();
  a.solve();
  EXPECT_EQ(a.iwarm, 1);  // the warm start was taken
  EXPECT_EQ(a.info, -9);
  EXPECT_EQ(a.requests, std::vector<int64_t>{1});
  EXPECT_TRUE(console_has("RESID(     1) =            NaN"));
}

}  // namespace
