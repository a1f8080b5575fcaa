// The basis factorisation LUAFTS: the analysis and refactorisation paths,
// the fast path and its fallback, the work-space threshold, the statistics,
// the singularity policy and the failure codes with their boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "linalg/luafts_fixture.h"
#include "sparse/sparse_fixture.h"

namespace {

using luafts_test::Arrays;
using luafts_test::kBasis;
using luafts_test::LuTest;
using luafts_test::Problem;
using luafts_test::residual;

// The indent of the message boxes, shared by the expected lines below.
const std::string kTen(10, ' ');

class Luafts : public LuTest {
 protected:
  // Solves with the factors in `a` against the dense basis of `list`.
  void expect_solves(const Problem& p, Arrays& a, const std::vector<int64_t>& list) {
    // The reference matrix comes from the fixture's own reading of the list, not from SETTSA, so
    // an assembly error cannot cancel out in the residual.
    const std::vector<double> b = p.dense(list);
    std::vector<double> rhs(a.nqp);
    // The entries 1, 1.5, 2, ... all differ, so a solution in the wrong order does not pass as it
    // might with equal ones.
    for (int64_t i = 0; i < a.nqp; ++i) rhs[i] = 1.0 + 0.5 * static_cast<double>(i);
    EXPECT_LT(residual(b, a.solve(rhs, false), rhs, false), 1e-12) << "B0 x = b";
    EXPECT_LT(residual(b, a.solve(rhs, true), rhs, true), 1e-12) << "B0^T y = c";
  }
};

TEST_F(Luafts, AnalysisPathFactorisesANonsingularBasis) {
  const Problem p = luafts_test::two_equations();
  Arrays a(4, 100);
  // Both values are presets the call has to replace: LUSNGF becomes 0 for a nonsingular basis and
  // LUWUSE the space the factors need.
  QORPRT.LUSNGF = -1;
  QORPRT.LUWUSE = 0;
  EXPECT_EQ(factorise(p, a, kBasis, true), 0);
  EXPECT_EQ(a.lanal, -1);
  EXPECT_EQ(a.ibsav, kBasis);
  // The list names two equations of three entries, one bound and one unit row: 3 + 3 + 1 + 1 = 8.
  EXPECT_EQ(a.ne, 8);
  EXPECT_EQ(QORPRT.LUWUSE, a.info[3]);
  EXPECT_EQ(a.ndep, 0);
  EXPECT_EQ(QORPRT.LUSNGF, 0);
  EXPECT_EQ(a.icntl[6], 0);
  EXPECT_TRUE(lines(kOut).empty()) << "nothing printed at LU print level 0";
  expect_solves(p, a, kBasis);
}

TEST_F(Luafts, HandOverToTheAnalysisKeepsTheCallersStatus) {
  const Problem p = luafts_test::two_equations();
  // No analysis behind a refactorisation request: the count differs from
  // NE, so the structure has changed and the call analyses.
  Arrays a(4, 100);
  // A refactorisation takes its list from IBSAV, so it is filled by hand here. NE is still 0 in
  // the new arrays while the list gives 8, and that difference triggers the analysis.
  a.ibsav = kBasis;
  EXPECT_EQ(factorise(p, a, kBasis, false, 1, 0, 1), 1) << "the caller's running status";
  // The fixture passes LANAL as 0 for a refactorisation, so -1 here shows that the call itself
  // went over to the analysis.
  EXPECT_EQ(a.lanal, -1);
  EXPECT_TRUE(has_text(kOut, "  The structure of the matrix has changed."));
  expect_solves(p, a, kBasis);
  // The analysis made by the first call now serves an ordinary refactorisation, and a status of 0
  // comes back as 0.
  EXPECT_EQ(factorise(p, a, kBasis, false, 1, 0, 0), 0);

  // A damaged analysis: the layer refuses it and the call analyses again.
  reset_channels();
  // Flipping the lowest bit changes the word whatever it holds. The refusal shows as INFO(1) = -10
  // in the box, yet the call recovers and hands back the status 1 it was given.
  a.keep[0] ^= 1;
  EXPECT_EQ(factorise(p, a, kBasis, false, 2, 0, 1), 1);
  EXPECT_EQ(a.lanal, -1);
  const std::vector<std::string> retry = {
      "", kTen + "+------------------- WARNING -----------------------+", "",
      kTen + "  Error is detected during FACTORIZE phase of", kTen + "  LU decomposition.", "",
      kTen + "           INFO(1) = -10", "", kTen + "  Analyzing the matrix again ...", "",
      kTen + "+---------------------------------------------------+", ""};
  EXPECT_TRUE(has_block(kOut, retry));
  EXPECT_TRUE(has_block(kStd, retry));
  expect_solves(p, a, kBasis);
}

TEST_F(Luafts, RefactorisationPathTakesNewValuesInTheSamePattern) {
  Problem p = luafts_test::two_equations();
  Arrays a(4, 100);
  ASSERT_EQ(factorise(p, a, kBasis, true), 0);
  // Only values change; row starts and columns stay, so the count and pattern still match the
  // analysis. The new basis is nonsingular as well: with variables 1 and 3 fixed by the unit and
  // bound rows, the 2 by 2 rest has determinant (-1)(-3) - (-2)(4) = 11.
  p.jac = {5.0, -1.0, -2.0, 4.0, 2.0, -3.0};
  for (int64_t jobf : {1, 2}) {
    SCOPED_TRACE(jobf);
    // Four unit rows on variable 2 would make a singular basis, so the solves could not pass if
    // this list were used.
    EXPECT_EQ(factorise(p, a, {-2, -2, -2, -2} /* not read: IBSAV is */, false, jobf), 0);
    EXPECT_EQ(a.lanal, 0);
    EXPECT_EQ(a.ibsav, kBasis);
    expect_solves(p, a, kBasis);
  }
  EXPECT_FALSE(has_text(kOut, "Switching back"));
}

TEST_F(Luafts, UnstableKeptPivotSwitchesBackToNormal) {
  // A dense pair whose diagonal pivots are the analysed ones (u = 0.5 bars
  // the off-diagonal entries), then values that make them tiny.
  Problem p;
  p.m = 2;
  p.jrow = {1, 3, 5};
  p.jcol = {1, 2, 1, 2};
  p.jac = {4.0, 0.5, 0.5, 4.0};
  // This has to precede the construction of Arrays, whose constructor copies the controls through
  // QOR_SETLUP. With 0.5 a pivot must reach half the largest candidate: 0.5 against 4 falls short
  // of 2.
  QORHSL.PIVTHR = 0.5;
  Arrays a(2, 60);
  ASSERT_EQ(factorise(p, a, {1, 2}, true), 0);
  // Keeping the pivot 1e-12 would give a multiplier of 1 / 1e-12 = 1e12 and ruin the factors. The
  // matrix itself is well conditioned, so a new choice of pivots solves it accurately.
  p.jac = {1e-12, 1.0, 1.0, 1e-12};
  QORPRT.LUPRT = 1;
  reset_channels();
  EXPECT_EQ(factorise(p, a, {1, 2}, false, 2), 0);
  EXPECT_TRUE(has_block(kOut, {"", kTen + "+------------------- WARNING -----------------------+",
                               kTen + "    Jacobian structure has changed substantially",
                               kTen + "    Switching back to normal factorization ...",
                               kTen + "+---------------------------------------------------+",
                               ""}));
  // The call asked for the fast mode (JOBF 2); the statistics name the mode that was used in the
  // end.
  EXPECT_TRUE(has_text(kOut, "Factorization Speed Mode                    =     Normal"));
  expect_solves(p, a, {1, 2});
}

TEST_F(Luafts, WorkspaceThreshold) {
  const Problem p = luafts_test::two_equations();
  Arrays a(4, 100);
  ASSERT_EQ(factorise(p, a, kBasis, true), 0);
  const int64_t need = QORPRT.LUWUSE;
  // The first row's threshold is 2.0 * 1 = 2, which is exceeded only if the need is larger. It
  // also keeps the rounded half below the need: for 3, 1.5 rounds to 2.
  ASSERT_GT(need, 2);

  struct Row {
    int64_t luwuse;
    double luathr;
    int64_t ifail;
  };
  // The threshold is LUATHR times LUWUSE, rounded. A need equal to it still passes, and a LUWUSE
  // of zero or less switches the test off. The rows share one analysis, so the later successes
  // also show that a refusal leaves it usable.
  const Row rows[] = {
      {1, 2.0, -33},         // threshold 2 below the need
      {need, 0.5, -33},      // rounded half the need
      {need, 1.0, 0},        // exactly the need
      {0, 2.0, 0},           // no threshold before a full factorisation
      {-5, 2.0, 0},
  };
  QORPRT.LUPRT = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.luwuse);
    reset_channels();
    // Set anew for each row, as the call stores its own use in LUWUSE and would otherwise change
    // the next threshold.
    QORPRT.LUWUSE = r.luwuse;
    QORPRT.LUATHR = r.luathr;
    // The preset 99 shows that the refusal clears INFO(1), so the caller sees -33 without an error
    // of the LU layer.
    a.info[0] = 99;
    EXPECT_EQ(factorise(p, a, kBasis, false, 2), r.ifail);
    if (r.ifail == -33) {
      EXPECT_EQ(a.info[0], 0);
      const int64_t t = static_cast<int64_t>(std::llround(r.luathr * static_cast<double>(r.luwuse)));
      std::string field = std::to_string(t);
      // The threshold is printed right-justified in ten columns.
      field.insert(0, 10 - field.size(), ' ');
      EXPECT_EQ(lines(kOut), (std::vector<std::string>{
                                 "", "    LU Workspace threshold of " + field + " exceeded",
                                 "*** Reanalyzing Matrix ..."}));
      // Unlike a changed structure, an exceeded threshold does not lead to an analysis within the
      // same call: LANAL stays 0.
      EXPECT_EQ(a.lanal, 0) << "the caller asks for the analysis";
    } else {
      EXPECT_TRUE(has_text(kOut, "Information on FACTORIZE phase"));
    }
  }
}

TEST_F(Luafts, StatisticsLines) {
  const Problem p = luafts_test::two_equations();
  QORPRT.LUPRT = 1;
  for (double drptol : {0.0, 1e-20}) {
    SCOPED_TRACE(drptol);
    reset_channels();
    // Set before Arrays is built, because its constructor reads the control. 1e-20 is far below
    // the entries of this basis, so the extra lines appear while the dropped share stays 0.00 %.
    QORHSL.DRPTOL = drptol;
    Arrays a(4, 100);
    ASSERT_EQ(factorise(p, a, kBasis, true), 0);
    const std::string pad(8, ' ');
    auto i10 = [](int64_t v) {
      std::string s = std::to_string(v);
      return std::string(10 - s.size(), ' ') + s;
    };
    // The minimum for the analysis is twice NE, here 2 * 8 = 16; the reserved space is the LA of
    // 100 given to Arrays.
    std::vector<std::string> want = {
        "",
        " Information on ANALYZE phase of LU decomposition",
        " " + std::string(51, '-'),
        pad + "Number of floating point operations         =     0.00D+00",
        pad + "Number of garbage collections               =            0",
        pad + "Minimum work space required                 = " + i10(a.ne * 2),
        pad + "Maximum work space reserved                 =        100"};
    if (drptol > 0) {
      want.push_back(pad + "Nonzero drop tolerance is set at            =     1.00D-20");
      want.push_back(pad + "Percentage of entries dropped (of nonzeros) =         0.00 %");
    }
    // The block must match consecutive lines, so the two drop tolerance lines have to follow the
    // work space lines directly.
    EXPECT_TRUE(has_block(kOut, want));
    std::vector<std::string> fact = {
        "", "", " Information on FACTORIZE phase of LU decomposition",
        " " + std::string(52, '-')};
    EXPECT_TRUE(has_block(kOut, fact));
    EXPECT_TRUE(has_text(kOut, "Minimum work space required                 = " + i10(a.info[3])));
    EXPECT_FALSE(has_text(kOut, "Factorization Speed Mode")) << "not on the analysis path";
    // The block match alone would not notice extra lines after it, so this checks that a zero
    // tolerance prints none.
    EXPECT_EQ(has_text(kOut, "Nonzero drop tolerance"), drptol > 0);
  }
}

// ---- the singularity policy -------------------------------------------------------
using luafts_test::rank_problem;

// LUSING sets the policy: 1 and 0 accept a deficient basis with status 0, and -1 rejects it with
// -126. They differ in the LU file and in NDEP, which is 1 only for a refactorisation under policy
// 1.
TEST_F(Luafts, RankDeficiencyTable) {
  struct Row {
    const char* name;
    int64_t lusing;
    bool refactorise;
    bool structural;
    int64_t ifail, ndep;
    bool saved;
    const char* warning;  // expected on STD and OUT
    bool second;          // also the warning of the refactorisation
  };
  const char* kFirst = "*** WARNING: Rank deficient Jacobian in the first FACTORIZATION phase ...";
  const char* kSecond = "*** WARNING: Rank deficient Jacobian in the second FACTORIZATION phase ...";
  const char* kStruct = "*** WARNING: Structurally deficient Jacobian in ANALYSIS phase ...";
  // In the refactorisation rows with -1 two warnings are expected: that of the refactorisation, by
  // the last flag, and that of the analysis path, by the text.
  const Row rows[] = {
      {"analysis, numerical, +1", 1, false, false, 0, 0, true, kFirst, false},
      {"analysis, numerical, 0", 0, false, false, 0, 0, false, kFirst, false},
      {"analysis, numerical, -1", -1, false, false, -126, 0, false, kFirst, false},
      {"analysis, structural, +1", 1, false, true, 0, 0, true, kStruct, false},
      {"analysis, structural, 0", 0, false, true, 0, 0, false, kStruct, false},
      {"analysis, structural, -1", -1, false, true, -126, 0, false, kStruct, false},
      {"refactorisation, numerical, +1", 1, true, false, 0, 1, true, kSecond, true},
      {"refactorisation, numerical, 0", 0, true, false, 0, 0, true, kSecond, true},
      {"refactorisation, numerical, -1", -1, true, false, -126, 0, false, kFirst, true},
      {"refactorisation, structural, +1", 1, true, true, 0, 1, true, kSecond, true},
      {"refactorisation, structural, 0", 0, true, true, 0, 0, true, kSecond, true},
      {"refactorisation, structural, -1", -1, true, true, -126, 0, false, kStruct, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Equation 3 is empty, so the structural list has a row without entries for any values. The
    // other list is singular only through its values, (1, 1) and (2, 2).
    const std::vector<int64_t> list = r.structural ? std::vector<int64_t>{1, 3, -3}
                                                   : std::vector<int64_t>{1, 2, -3};
    Arrays a(3, 80, 3);
    if (r.refactorise) {  // an accepted analysis of the pattern first
      // Policy 1 is needed since the structural list is deficient even here, and the row before
      // may have left -1, which would reject it. With c = 3 the numerical list is nonsingular: 1 *
      // 3 - 1 * 2 = 1.
      QORPRT.LUSING = 1;
      ASSERT_EQ(factorise(rank_problem(3.0), a, list, true), 0);
    }
    // A file left by an earlier row would pass for one saved by this call. The channels are
    // emptied after the preparing analysis for the same reason, as it may print warnings of its
    // own.
    std::filesystem::remove(lu_file());
    reset_channels();
    QORPRT.LUSING = r.lusing;
    EXPECT_EQ(factorise(rank_problem(2.0), a, list, !r.refactorise, 1, 1, 0), r.ifail);
    EXPECT_EQ(a.ndep, r.ndep);
    // The flag records the singularity under all three policies, also when the basis is accepted.
    EXPECT_EQ(QORPRT.LUSNGF, -1);
    EXPECT_EQ(exists(lu_file()), r.saved);
    EXPECT_TRUE(has_text(kOut, r.warning));
    EXPECT_TRUE(has_text(kStd, r.warning));
    EXPECT_EQ(has_text(kOut, kSecond), r.second);
    if (r.ifail == -126) {
      EXPECT_TRUE(has_text(kOut, "  Error is detected during FACTORIZE phase of"));
      EXPECT_TRUE(has_text(kOut, "  rigorous LU decomposition."));
    }
    // The hint to the report goes to the console only, not with the structural warning.
    EXPECT_EQ(has_text(kStd, "View the solver report file for more details on this singularity."),
              std::string(r.warning) != kStruct || r.second);
    EXPECT_FALSE(has_text(kOut, "View the solver report file"));
  }
}

}  // namespace

// ---- failure codes and their boxes ----------------------------------------------------
namespace {

// Right-justifies v in w columns and leaves a longer number uncut: 16 in width 4 becomes two
// blanks and 16.
std::string i_w(int64_t v, size_t w) {
  std::string s = std::to_string(v);
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}

// Built from kTen, which must stay defined above: objects at namespace scope in one source file
// are initialised in order of definition.
const std::string kErrorFrame = kTen + "+---------------------- ERROR ----------------------+";
const std::string kCloseFrame = kTen + "+---------------------------------------------------+";

// The line passed in brings its own two leading blanks; only the indent is added here.
std::vector<std::string> pattern_box(const std::string& line) {
  return {"", kErrorFrame, "",
          kTen + "  Error is detected during ANALYZE phase of LU",
          kTen + "  decomposition.", "", kTen + line, "",
          kTen + "  Action : Check for the sparsity pattern.", "", kCloseFrame};
}

// The need is given in entries, while fig is the smaller figure for the settings file, a multiple
// of NE. The two phases break their first sentence at different words, so both lines depend on the
// phase.
std::vector<std::string> workspace_box(bool analyze, int64_t la, int64_t need, int64_t fig) {
  return {"", kErrorFrame, "",
          kTen + (analyze ? "  Insufficient WORK SPACE during ANALYZE phase of"
                          : "  Insufficient WORK SPACE during FACTORIZE"),
          kTen + (analyze ? "  LU decomposition." : "  phase of LU decomposition."), "",
          kTen + "  The current size = " + i_w(la, 12),
          kTen + "  the minimum size = " + i_w(need, 12), "",
          kTen + "  Action : Add or change the following parameter",
          kTen + "           in QOR.INI file:",
          kTen + "           LU Work Space Factorization = " + i_w(fig, 3),
          kTen + "           or in the PPD file:",
          kTen + "           Work Space = at least " + i_w(need, 12), "", kCloseFrame};
}

}  // namespace

TEST_F(Luafts, PatternErrorsOfTheAnalysis) {
  struct Row {
    const char* name;
    std::vector<int64_t> jcol;
    int64_t ifail;
    std::string line;
  };
  // The basis has order 2 and its only equation has two entries. Columns 1, 1 repeat a position,
  // and column 9 lies beyond the order; in both cases one entry is at fault, hence the count of 1.
  const Row rows[] = {
      {"a column twice in a row", {1, 1}, -111, "  Multiple nonzero entries detected =      1"},
      {"a column beyond NQP", {1, 9}, -112,
       "  Number of nonzeros with out of range indices =      1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset_channels();
    Problem p;
    p.m = 1;
    p.jrow = {1, 3};
    p.jcol = r.jcol;
    p.jac = {1.0, 2.0};
    Arrays a(2, 40, 1);
    EXPECT_EQ(factorise(p, a, {1, -2}, true), r.ifail);
    EXPECT_EQ(lines(kOut), pattern_box(r.line));
    EXPECT_TRUE(lines(kStd).empty()) << "the solver report only";
  }
}

TEST_F(Luafts, WorkspaceFailures) {
  const sparse_test::HeldLimit none(1);  // the library holds no factors: LA decides
  const Problem two = luafts_test::two_equations();
  const Problem empty_rows = rank_problem(2.0);
  struct Row {
    const char* name;
    const Problem* p;
    std::vector<int64_t> list;
    int64_t la, ifail;
    bool analyze;
  };
  // The two equation basis has NE = 8. LA 4 cannot hold the triplets, 10 holds them but not the 2
  // * 8 = 16 of the analysis, and 16 is enough for the analysis but not for the factors. The last
  // list names the empty equation three times, so NE is 0.
  const Row rows[] = {
      {"triplets beyond LA", &two, kBasis, 4, -115, true},
      {"LA below twice NE", &two, kBasis, 10, -115, true},
      {"room for the analysis only", &two, kBasis, 16, -125, false},
      {"no entries at all", &empty_rows, {3, 3, 3}, 0, -125, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset_channels();
    Arrays a(static_cast<int64_t>(r.list.size()), r.la, r.p->m);
    EXPECT_EQ(factorise(*r.p, a, r.list, true), r.ifail);
    // INFO(3) carries the need of the analysis and INFO(4) that of the factorisation, so the
    // failing phase decides which one the box shows.
    const int64_t need = r.analyze ? a.info[2] : a.info[3];
    // The maximum avoids a division by zero for the basis without entries. Integer division rounds
    // down, so 1 is added to make the figure times NE exceed the need: 17 over 8 entries gives 2 +
    // 1 = 3, and 3 * 8 = 24.
    const int64_t fig = need / std::max<int64_t>(a.ne, 1) + 1;
    EXPECT_EQ(lines(kOut), workspace_box(r.analyze, r.la, need, fig));
    EXPECT_EQ(lines(kStd), workspace_box(r.analyze, r.la, need, fig));
  }
}

TEST_F(Luafts, RefactorisationWithoutRoomGivesMinus135) {
  const sparse_test::HeldLimit none(1);
  const Problem p = luafts_test::two_equations();
  Arrays a(4, 100);
  ASSERT_EQ(factorise(p, a, kBasis, true), 0);
  const int64_t need = a.info[3];
  reset_channels();
  // Only the capacity told to the call shrinks, to one entry too few; the vectors keep their 100
  // elements. The analysis remains valid, so the shortage shows in the refactorisation, with -135
  // in place of the -125 of the analysis path.
  a.la = need - 1;
  EXPECT_EQ(factorise(p, a, kBasis, false, 1), -135);
  EXPECT_EQ(lines(kOut), workspace_box(false, need - 1, a.info[3], a.info[3] / a.ne + 1));
}

// An LA too short for the factors: the library holds them itself, so both
// paths succeed without a box, the solves work, and the statistics say how
// much the library holds.
TEST_F(Luafts, ShortWorkSpaceIsHeldByTheLibrary) {
  const Problem p = luafts_test::two_equations();
  Arrays roomy(4, 100);
  ASSERT_EQ(factorise(p, roomy, kBasis, true), 0);
  const int64_t need = roomy.info[3];
  struct Row {
    const char* name;
    bool lanal;
    int64_t jobf;
  };
  // The rows share one set of arrays and depend on their order: the first makes the analysis that
  // both refactorisations use.
  const Row rows[] = {{"analysis path", true, 1}, {"normal refactorisation", false, 1},
                      {"fast refactorisation", false, 2}};
  // Twice NE is 16, the least the analysis accepts.
  Arrays a(4, 2 * roomy.ne);  // room for the triplets only
  QORPRT.LUPRT = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset_channels();
    EXPECT_EQ(factorise(p, a, kBasis, r.lanal, r.jobf), 0);
    // The reported need is the full one, the same as with ample space; INFO(17) holds the part
    // beyond LA, which is 2 * NE here.
    EXPECT_EQ(a.info[3], need);
    EXPECT_EQ(a.info[16], need - 2 * a.ne);
    EXPECT_TRUE(has_text(kOut, "Work space held by the LU library           = " +
                                   i_w(need - 2 * a.ne, 10)));
    EXPECT_FALSE(has_text(kStd, "Insufficient WORK SPACE"));
    // The solves receive the same short LA and still have to reach the factors held by the
    // library.
    expect_solves(p, a, kBasis);
  }
  reset_channels();
  ASSERT_EQ(factorise(p, roomy, kBasis, false, 1), 0);
  EXPECT_FALSE(has_text(kOut, "Work space held")) << "factors within LA";
}
