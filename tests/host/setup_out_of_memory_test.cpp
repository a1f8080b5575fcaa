// Out of memory in the set-up checks: a check whose box cannot be composed
// fails with its status (IERR -1) and the guard's line on unit 20, leaves
// no half-composed box in the message buffer, and the next call gives the
// whole box; the set-up routines that write no box take no memory at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/setup_fixture.h"
#include "qor/problem_setup.h"
#include "qor/uom.h"
#include "qor/vartype.h"
#include "support/alloc_fail.h"
#include "support/armed_call.h"

namespace {

using qor_test::Problem;
using Lines = std::vector<std::string>;

class SetupOutOfMemory : public qor_test::SetupTest {};

// Each check on a problem that makes it write its boxes; returns IERR.
struct Check {
  const char* routine;
  Problem problem;
  int64_t (*run)(Problem&);
};

int64_t prbspc_illegal_text(Problem&) {
  std::string text = "Xyz";
  char prb = '#', spc = '#';
  const int64_t idir = 1, index = 12;
  QOR_PRBSPC(text.data(), &prb, &spc, &idir, &index, 3, 1, 1);
  return (prb == '#' && spc == '#') ? -1 : 0;  // the letters are left unchanged
}

Problem bound_types_and_count() {
  Problem p(2, {"P ", "O ", "N "});  // two bound-type boxes and the count box
  p.bndtyp = "LUD";
  return p;
}

TEST_F(SetupOutOfMemory, ACheckThatCannotComposeItsBoxFailsWithItsStatus) {
  const Check checks[] = {
      {"QOR_CHKNDF", bound_types_and_count(), [](Problem& p) { return p.chkndf(1); }},
      {"QOR_SETSPC", Problem(0, {"OO", "N ", "B "}), [](Problem& p) { return p.setspc(1); }},
      {"QOR_SETBND", Problem(3, {"B ", "B "}), [](Problem& p) { return p.setbnd(); }},
      {"QOR_PRBSPC", Problem(0, {}), prbspc_illegal_text},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.routine);
    Problem first = c.problem;
    lines(kOut);
    ASSERT_EQ(c.run(first), -1);
    const Lines whole = lines(kOut);
    ASSERT_FALSE(whole.empty());
    int64_t k = 1;
    for (;; ++k) {
      int64_t ierr = 0;
      Problem p = c.problem, next = c.problem;
      const qor::test::Armed r = qor::test::run_armed(k, [&] { ierr = c.run(p); });
      if (!r.fired) break;
      EXPECT_EQ(ierr, -1) << k;
      EXPECT_EQ(r.unit20, std::string(c.routine) + ": out of memory\n") << k;
      EXPECT_TRUE(buffer_is_free()) << k;
      lines(kOut);
      EXPECT_EQ(c.run(next), -1) << k;
      EXPECT_EQ(lines(kOut), whole) << "the next call, after failing allocation " << k;
    }
    EXPECT_GT(k, 1) << "the boxes take memory";
  }
}

TEST_F(SetupOutOfMemory, TheRoutinesWithoutABoxTakeNoMemory) {
  // A start with moves, a slack and its table, a square problem's notice.
  Problem p(0, std::vector<std::string>(9, "B "));
  p.bndtyp[1] = 'T';
  p.x = {-5, -200, 9, 0, 0, 0, 0, 0, 0};
  p.bl.assign(9, -100.0);
  p.bl[0] = 0;
  p.bu.assign(9, 100.0);
  p.bu[2] = 1;
  QORSBD.NSLK = 2;
  QORSBD.ISLK[0] = 4;
  QORSBD.ISLK[1] = 2;
  QORFIX.NODOF = 1;
  const int64_t j = 2, one = 1, nslk = 2, code = 7, nlb = 9;
  const double v = 3, fac = 1;
  const std::vector<double> facs(9, fac);
  const std::vector<int64_t> codes(9, code), units(9, one);
  double w[4], bound = 0, pen = 0, ru[2];
  int64_t found = 0, k = 0, il = 0, iu = 0, iwarm = 1, nmoved = 0;
  char labels[32];
  bool fired = true;
  {
    qor::test::FailAllocation fail(1);
    nmoved = p.chkbnd(0, iwarm);
    p.rlxbnd();
    QOR_BNDIDX(&nlb, &nlb, p.ilb.data(), p.iub.data(), &j, &il, &iu);
    QOR_GETLOWER(&j, p.ivusr.data(), p.bndtyp.data(), p.x.data(), p.bl.data(), p.stepb.data(),
                 facs.data(), codes.data(), &nslk, &one, &found, &bound, units.data(), 1);
    QOR_GETUPPER(&j, p.ivusr.data(), p.bndtyp.data(), p.x.data(), p.bu.data(), p.stepb.data(),
                 facs.data(), codes.data(), &nslk, &one, &found, &bound, units.data(), 1);
    QOR_SLKIDX(&nslk, QORSBD.ISLK, &j, &k);
    FSBMDL(&nlb, &nlb, p.x.data(), ru);
    SLKOBJ(&nlb, p.x.data(), &pen, &one);
    QOR_CONVERT(&code, &v, &w[0], labels, &one, 32);
    QOR_XSCVQL(&v, &v, &v, &v, &w[0], &w[1], &w[2], &w[3], &fac, &code, &one, &one);
    fired = fail.fired();
  }
  EXPECT_FALSE(fired);
  EXPECT_EQ(nmoved, 1) << "the check ran";
  EXPECT_EQ(k, 2);
  EXPECT_FALSE(lines(kAct).empty());
  EXPECT_FALSE(lines(kOut).empty());
}

}  // namespace
