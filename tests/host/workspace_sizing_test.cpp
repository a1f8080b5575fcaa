// Workspace sizing and partition: the worked example with and without the
// factorisation library's own storage, the edge cases of the sizes, the
// sizing entry's path and factors, and the host's sizing sequence in a
// fresh directory (before and after the problem-parameter file).
#include "host/workspace_sizing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "common/data_blocks.h"
#include "host/host_fixture.h"
#include "qor/host.h"
#include "qor/ppd.h"
#include "settings/settings_state.h"

namespace {

using qor::host::size_workspaces;
using qor::host::WorkspaceSizes;
using qor_test::HostTest;
using qor_test::Iparm;
using qor_test::neutral_iparm;

constexpr int64_t kHostLayout = 4242;  // preset in the words of a host's own layout

class Sizing : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    example_settings(100);
    for (int64_t* w : {&QORPTR.LXVAL, &QORPTR.LXLB, &QORPTR.LXUB, &QORPTR.LCDS, &QORPTR.LXDESC,
                       &QORPTR.LXNAME, &QORPTR.RESV09, &QORPTR.RESV48})
      *w = kHostLayout;
  }
  // The settings of the worked example, with the LU work length `licn`.
  static void example_settings(int64_t licn) {
    QORLUW.LICN = licn;
    QORPM3.MP = 10;
    QORPM3.KM = 20;
    QORPM3.LA05FC = 2;
    QORMDA.NTOGL = -1;
  }

  struct Lengths {
    int64_t liw, lrw, lcw;
    bool operator==(const Lengths&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& os, const Lengths& l) {
    return os << "LIW " << l.liw << " LRW " << l.lrw << " LCW " << l.lcw;
  }
  // QOR_ZVKSIZ on a problem named `name`.
  static Lengths zvksiz(int64_t n, int64_t m, int64_t nz, const std::string& name = "TESTP",
                        const Iparm& iparm = neutral_iparm()) {
    Lengths l{-1, -1, -1};
    const int64_t unused = 0;
    QOR_ZVKSIZ(&n, &m, &nz, &unused, name.data(), iparm.data(), &l.liw, &l.lrw, &l.lcw,
               static_cast<int64_t>(name.size()));
    return l;
  }
  static std::string problem_path() { return std::string(QORNAM.PRBNAM, sizeof QORNAM.PRBNAM); }
};

TEST_F(Sizing, WorkedExample) {
  const WorkspaceSizes s = size_workspaces(3, 2, 5, false);
  EXPECT_EQ(s.idh, 2);
  EXPECT_EQ(s.ncon1, 10);
  EXPECT_EQ(s.ia, 30);
  EXPECT_EQ(s.lirn, 50);
  EXPECT_EQ(s.la, 100);
  EXPECT_EQ(s.lw, 543);
  EXPECT_EQ(s.factor_work, -1);
  EXPECT_EQ(OPTP13.LA, 100);
  EXPECT_EQ(OPTP13.IA, 30);

  struct Word {
    const char* name;
    int64_t QORPTR_block::*word;
    int64_t expect;
  };
  const Word words[] = {
      // RW: seven blocks of N+1, the multipliers, the SQP work array.
      {"LXBASE", &QORPTR_block::LXBASE, 1},
      {"LXLAST", &QORPTR_block::LXLAST, 5},
      {"LSTEPB", &QORPTR_block::LSTEPB, 9},
      {"LBL", &QORPTR_block::LBL, 13},
      {"LBU", &QORPTR_block::LBU, 17},
      {"LBLORG", &QORPTR_block::LBLORG, 21},
      {"LBUORG", &QORPTR_block::LBUORG, 25},
      {"LALAM", &QORPTR_block::LALAM, 29},
      {"LWSQP", &QORPTR_block::LWSQP, 39},
      {"MINLRW", &QORPTR_block::MINLRW, 582},
      // IW.
      {"LIZ", &QORPTR_block::LIZ, 1},
      {"LILB", &QORPTR_block::LILB, 5},
      {"LIUB", &QORPTR_block::LIUB, 9},
      {"LIRES1", &QORPTR_block::LIRES1, 13},
      {"LIRES2", &QORPTR_block::LIRES2, 20},
      {"LIRES3", &QORPTR_block::LIRES3, 23},
      {"LICONN", &QORPTR_block::LICONN, 27},
      {"LIRES4", &QORPTR_block::LIRES4, 27},
      {"LIWSQP", &QORPTR_block::LIWSQP, 27},
      {"MINLIW", &QORPTR_block::MINLIW, 451},
      // CW: BNDTYP, nine reserved blocks, the bound flags, the fixed flags.
      {"LBTYP", &QORPTR_block::LBTYP, 1},
      {"LPRB", &QORPTR_block::LPRB, 5},
      {"LPOB", &QORPTR_block::LPOB, 9},
      {"LOOB", &QORPTR_block::LOOB, 13},
      {"LCRES1", &QORPTR_block::LCRES1, 17},
      {"LPRT", &QORPTR_block::LPRT, 21},
      {"LSPC", &QORPTR_block::LSPC, 25},
      {"LCRES2", &QORPTR_block::LCRES2, 29},
      {"LCRES3", &QORPTR_block::LCRES3, 33},
      {"LCRES4", &QORPTR_block::LCRES4, 37},
      {"LBFLG", &QORPTR_block::LBFLG, 41},
      {"LFIXF", &QORPTR_block::LFIXF, 49},
      {"MINLCW", &QORPTR_block::MINLCW, 53},
      // A host's own layout is not touched.
      {"LXVAL", &QORPTR_block::LXVAL, kHostLayout},
      {"LXLB", &QORPTR_block::LXLB, kHostLayout},
      {"LXUB", &QORPTR_block::LXUB, kHostLayout},
      {"LCDS", &QORPTR_block::LCDS, kHostLayout},
      {"LXDESC", &QORPTR_block::LXDESC, kHostLayout},
      {"LXNAME", &QORPTR_block::LXNAME, kHostLayout},
      {"RESV09", &QORPTR_block::RESV09, kHostLayout},
      {"RESV48", &QORPTR_block::RESV48, kHostLayout},
  };
  for (const Word& w : words) EXPECT_EQ(QORPTR.*w.word, w.expect) << w.name;
}

TEST_F(Sizing, WorkedExampleWithTheLibrarysOwnFactorStorage) {
  const WorkspaceSizes s = size_workspaces(3, 2, 5, true);
  EXPECT_EQ(s.factor_work, 100);  // the work length it is told is LICN
  EXPECT_EQ(s.la, 9);
  EXPECT_EQ(s.lirn, 9);
  EXPECT_EQ(OPTP13.LA, 9);
  EXPECT_EQ(s.ia, 30);
  EXPECT_EQ(s.lw, 436);
  EXPECT_EQ(QORPTR.MINLRW, 475);
  EXPECT_EQ(QORPTR.MINLIW, 198);
  EXPECT_EQ(QORPTR.MINLCW, 53);
}

TEST_F(Sizing, EdgesOfTheSizes) {
  struct Case {
    const char* what;
    int64_t n, m, nz, licn, ntogl, la05fc;
    int64_t idh, ia, la, lirn;
  };
  const Case cases[] = {
      {"no problem-parameter file read yet", 3, 2, 5, 0, -1, 2, 2, 30, 0, 30},
      {"toggle size 0", 3, 2, 5, 100, 0, 2, 2, 30, 100, 50},
      {"toggle size 3", 3, 2, 5, 100, 3, 2, 2, 30, 100, 50},
      {"square problem", 4, 4, 8, 100, -1, 2, 1, 32, 100, 50},
      {"large LU work length", 3, 2, 5, 1001, -1, 2, 2, 30, 1001, 500},
      // Faults mended: more equations than variables, and an update
      // factor of 0, would give negative or empty update storage.
      {"more equations than variables", 2, 5, 6, 0, -1, 2, 1, 30, 0, 30},
      {"update factor 0", 3, 2, 5, 0, -1, 0, 2, 15, 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    example_settings(c.licn);
    QORMDA.NTOGL = c.ntogl;
    QORPM3.LA05FC = c.la05fc;
    const WorkspaceSizes s = size_workspaces(c.n, c.m, c.nz, false);
    EXPECT_EQ(s.idh, c.idh);
    EXPECT_EQ(s.ia, c.ia);
    EXPECT_EQ(s.la, c.la);
    EXPECT_EQ(s.lirn, c.lirn);
    EXPECT_EQ(QORPM3.LA05FC, c.la05fc);  // the setting itself is not changed
  }
}

// Sizes no problem can have are sized as if they were 0, and sizes beyond
// the 64-bit range give the largest lengths instead of wrapping.
TEST_F(Sizing, ImpossibleSizesGiveSoundLengths) {
  example_settings(0);
  size_workspaces(0, 0, 0, false);
  const QORPTR_block zero = QORPTR;
  EXPECT_EQ(zero.MINLRW, 210);
  EXPECT_EQ(zero.MINLIW, 84);
  EXPECT_EQ(zero.MINLCW, 14);
  size_workspaces(-5, -2, -9, false);
  EXPECT_EQ(std::memcmp(&QORPTR, &zero, sizeof zero), 0);

  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  QORPM3.MP = kMax;
  QORPM3.KM = kMax;
  const WorkspaceSizes s = size_workspaces(kMax, 0, kMax, false);
  EXPECT_EQ(s.lw, kMax);
  EXPECT_EQ(QORPTR.MINLRW, kMax);
  EXPECT_EQ(QORPTR.MINLIW, kMax);
  EXPECT_EQ(QORPTR.MINLCW, kMax);
  EXPECT_EQ(s.idh, kMax);
}

TEST_F(Sizing, EntryReturnsTheLengthsAndTakesTheFactors) {
  struct Case {
    int64_t luwsf_element, la05fc_element;
    int64_t ia, la05fc;
  };
  const Case cases[] = {{-1, -1, 30, 2}, {1, 1, 30, 2}, {-1, 3, 45, 3}};
  for (const Case& c : cases) {
    example_settings(100);
    Iparm iparm = neutral_iparm();
    iparm[13 - 1] = c.luwsf_element;
    iparm[14 - 1] = c.la05fc_element;
    const Lengths l = zvksiz(3, 2, 5, "TESTP", iparm);
    EXPECT_EQ(OPTP13.IA, c.ia) << c.la05fc_element;
    EXPECT_EQ(QORPM3.LA05FC, c.la05fc);
    EXPECT_EQ(l, (Lengths{QORPTR.MINLIW, QORPTR.MINLRW, QORPTR.MINLCW}));
  }
  example_settings(100);
  EXPECT_EQ(zvksiz(3, 2, 5), (Lengths{451, 582, 53}));
}

TEST_F(Sizing, EntrySetsTheProblemPath) {
  struct Case {
    const char* what;
    std::string name;
    std::string path;  // the path kept, before its blank padding
  };
  const std::string long40(40, 'P'), long300 = std::string(250, 'D') + "/NAME_OF_IT";
  const Case cases[] = {
      {"a short name, read within its own length", "AB", "AB"},
      {"longer than 32 characters, kept whole", long40, long40},
      {"longer than 255 characters, cut at 255", long300, long300.substr(0, 255)},
      {"leading blanks dropped", "  TESTP", "TESTP"},
      {"a blank name", "   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name in storage of exactly its length, so that reading past it
    // is caught by the sanitizer build.
    const auto exact = std::make_unique<char[]>(c.name.size());
    std::memcpy(exact.get(), c.name.data(), c.name.size());
    int64_t n = 3, m = 2, nz = 5, liw = 0, lrw = 0, lcw = 0;
    const int64_t unused = 0;
    const Iparm iparm = neutral_iparm();
    QOR_ZVKSIZ(&n, &m, &nz, &unused, exact.get(), iparm.data(), &liw, &lrw, &lcw,
               static_cast<int64_t>(c.name.size()));
    std::string expect = c.path;
    expect.resize(sizeof QORNAM.PRBNAM, ' ');
    EXPECT_EQ(problem_path(), expect);
    EXPECT_EQ(QORNAM.LPRBNM, static_cast<int64_t>(c.path.size()) + 1);
  }
}

// The host's sequence in a fresh process and directory: initialisation,
// the sizing that names the problem, the problem-parameter file, the
// sizing for the allocation.  One problem for each solution case; the
// lengths before the file is read (no LU work length yet), after reading
// it when it does not exist (the LU work length from the sizes), and after
// reading one that changes two factors.
TEST_F(Sizing, HostSequenceBeforeAndAfterTheProblemParameterFile) {
  struct Case {
    const char* solution_case;
    int64_t n, m, nz;
    Lengths before, no_file, file;
  };
  const Case cases[] = {
      {"RECONCILE", 4, 2, 6, {310, 612, 66}, {622, 768, 66}, {560, 622, 66}},
      {"OPTIMIZE", 3, 2, 5, {251, 482, 53}, {491, 602, 53}, {441, 492, 53}},
      {"PARAMETER", 5, 3, 9, {369, 685, 79}, {777, 889, 79}, {699, 735, 79}},
      {"SIMULATE", 2, 2, 4, {192, 352, 40}, {360, 436, 40}, {322, 362, 40}},
  };
  enter_test_directory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.solution_case);
    for (const bool with_file : {false, true}) {
      SCOPED_TRACE(with_file ? "with a file" : "without a file");
      qor::host::reset_host_state();
      qor::settings::reset_settings_state();
      QORLUW.LICN = 0;  // as at load
      const std::string problem = std::string(c.solution_case).substr(0, 3) + "PROB";
      std::filesystem::remove(path(problem + ".ppd"));
      if (with_file) {
        write_file(problem + ".ppd",
                   "Solution Case = " + std::string(c.solution_case) +
                       "\nLU Factorization Work Space = 5\nQP Hessian Updates = 10\n");
      }
      QOR_ZVKINIT();
      EXPECT_EQ(zvksiz(c.n, c.m, c.nz, problem), c.before);
      int64_t na = c.n, nb = c.nz, mode = 1, ierr = 0;
      PPDFIL(&na, &nb, &mode, &ierr);
      EXPECT_EQ(ierr, 0);
      EXPECT_EQ(zvksiz(c.n, c.m, c.nz, problem), with_file ? c.file : c.no_file);
    }
  }
}

}  // namespace
