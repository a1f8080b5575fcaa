// The keyword problem-parameter file: the template the writer makes (layout,
// value forms, mode and switch words, rewrite, failures), the template read
// back by the keyword reader for each solution case, and the driver's
// keyword path (LU work length, case map, file-type change, missing file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/ppd.h"
#include "qor/settings_files.h"
#include "settings/case_slots.h"
#include "settings/reader_fixture.h"

namespace {

using Records = std::vector<std::string>;

class KeywordPpd : public qor_test::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    QORFVR.IPPDV = 2;
    name_problem("prob");
  }
  // QOR_INIFIL in write mode on the test directory; its status.
  int64_t write_template(const std::string& name = "prob") {
    const std::string d = dir();
    const int64_t iopt = 0;
    int64_t ierr = 0;
    QOR_INIFIL(d.data(), name.data(), OPTLBL.PPDTTL[0], nullptr, &iopt, &ierr, qor_test::tlen(d),
               qor_test::tlen(name), 80);
    return ierr;
  }
  Records lines() { return read_lines("prob.PPD"); }
};

TEST_F(KeywordPpd, TemplateOfTheDefaults) {
  qor_test::set_text(OPTLBL.PPDTTL[2], "    Plant X  ");
  ASSERT_EQ(write_template(), 0);
  const Records want = {
      "! [QOR] Parameter Data (PPD) File ",
      "! ",
      "! Plant X",
      "! ",
      "Solution Case                    =     Optimize ! Optimize,Parameter,Reconcile",
      "                                                ! Simulate",
      "Solution Mode                    =    OFFLINE   ! Offline, Update,",
      "                                                ! Offline:B,Online,Online:B,",
      "                                                ! Online:C",
      "! ",
      "Save MVD data                    =          Yes ! Yes,No",
      "Save JDF File                    =          No  ! Yes,No",
      "! ",
      "Maximum Iterations               =           50 ! Integer Value",
      "Residual Convergence Tolerance   =    1.000E-06 ! Floating Point Value",
      "Objective Convergence Tolerance  =    1.000E-06 ! Floating Point Value",
      "! ",
      "Print Frequency                  =           -1 ! Integer Value",
      "QP Print Switch                  =          No  ! Yes,No",
      "! ",
      "!   Active Models                = * ! * or model list",
      "! Inactive Models                = * ! * or model list",
      "! ",
      "Eliminate Small Nonzeros         =          No  ! Yes,No",
      "Approximate Jacobian             =          No  ! Yes,No",
  };
  EXPECT_EQ(lines(), want);
}

TEST_F(KeywordPpd, TemplateValueWords) {
  struct Case {
    const char* what;
    std::function<void()> set;
    int line;
    size_t from, len;  // columns from..from+len-1
    std::string want;
  } cases[] = {
      {"real 0.5", [] { OPTCNV.ACCRES = 0.5; }, 15, 36, 12, "   0.500    "},
      {"real 12.5", [] { OPTCNV.ACCRES = 12.5; }, 15, 36, 12, "    12.5    "},
      {"real -0.25", [] { OPTCNV.ACCRES = -0.25; }, 15, 36, 12, "  -0.250    "},
      {"real 999.6", [] { OPTCNV.ACCRES = 999.6; }, 15, 36, 12, "   9.996E+02"},
      {"real 0", [] { OPTCNV.ACCRES = 0.0; }, 15, 36, 12, "   0.000E+00"},
      {"real 1e-100", [] { OPTCNV.ACCOBJ = 1e-100; }, 16, 36, 12, "  1.000E-100"},
      {"integer", [] { QORPM3.MAXIT = 123456; }, 14, 36, 12, "      123456"},
      {"blank title", [] { qor_test::set_text(OPTLBL.PPDTTL[2], "ABCD"); }, 3, 1, 10, "!         "},
      {"mode 1", [] { OPTMOD.MODE = 1; }, 7, 39, 10, "ONLINE    "},
      {"mode 2", [] { OPTMOD.MODE = 2; }, 7, 39, 10, "ONLINE:B  "},
      {"mode 3", [] { OPTMOD.MODE = 3; }, 7, 39, 10, "ONLINE:C  "},
      {"mode 4", [] { OPTMOD.MODE = 4; }, 7, 39, 10, "OFFLINE:B "},
      {"mode 5", [] { OPTMOD.MODE = 5; }, 7, 39, 10, "UPDATE    "},
      {"mode 9", [] { OPTMOD.MODE = 9; }, 7, 39, 10, "OFFLINE   "},
      {"off-line reading the case file", [] { OPTRDF.IRDCAS = 1; }, 7, 39, 10, "OFFLINE:B "},
      {"off-line reading the MVU file", [] { OPTRDF.IRDCAS = 0; OPTRDF.IRDMVU = 1; }, 7, 39, 10, "UPDATE    "},
      {"on-line keeps its word", [] { OPTMOD.MODE = 1; OPTRDF.IRDCAS = 1; }, 7, 39, 10,
       "ONLINE    "},
      {"case 0", [] { QORCAS.ICASE = 0; }, 5, 39, 9, "Reconcile"},
      {"case 2", [] { QORCAS.ICASE = 2; }, 5, 39, 9, "Parameter"},
      {"case 7", [] { QORCAS.ICASE = 7; }, 5, 39, 9, " Simulate"},
      {"save JDF", [] { QORCAS.JACSAV = 1; }, 12, 45, 3, "Yes"},
      {"no MVD", [] { QORCAS.JSAVE = 0; }, 11, 45, 3, "No "},
      {"QP print", [] { QORQPP.JPRINT = 1; }, 19, 45, 3, "Yes"},
      {"eliminate by switch", [] { OPTAPX.IELIM = 1; OPTDRP.XPRM = 1e-20; }, 24, 45, 3, "Yes"},
      {"eliminate by tolerance", [] { OPTDRP.XPRM = 1e-12; }, 24, 45, 3, "Yes"},
      {"approximate Jacobian", [] { OPTAPX.RATTOL = 0.01; }, 25, 45, 3, "Yes"},
      {"other approximation tolerance", [] { OPTAPX.RATTOL = 0.02; }, 25, 45, 3, "No "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    defaults();
    c.set();
    ASSERT_EQ(write_template(), 0);
    const Records got = lines();
    ASSERT_EQ(got.size(), 25u);
    EXPECT_EQ(qor_test::padded(got[c.line - 1], 60).substr(c.from - 1, c.len), c.want);
  }
}

TEST_F(KeywordPpd, TemplateRewriteAndFailures) {
  std::string old;
  for (int i = 0; i < 60; ++i) old += "Maximum Iterations = 3\n";
  write_file("prob.PPD", old);
  ASSERT_EQ(write_template(), 0);
  EXPECT_EQ(lines().size(), 25u);

  std::filesystem::remove(path("prob.PPD"));
  std::filesystem::create_symlink("/dev/full", path("prob.PPD"));
  EXPECT_NE(write_template(), 0);
  EXPECT_EQ(ppdfil(0), -1);

  EXPECT_EQ(write_template("no/such/dir/prob"), -1);
  name_problem("no/such/dir/prob");
  EXPECT_EQ(ppdfil(0), -1);
  EXPECT_FALSE(std::filesystem::exists(path("no")));
}

// The template read back gives the words it shows, for each solution case.
TEST_F(KeywordPpd, TemplateReadBackPerCase) {
  struct State {
    int64_t icase, mode, irdcas, irdmvu, jsave, jacsav, maxit, iprint, jprint, ielim;
    double accres, accobj, rattol;
    void apply() const {
      QORCAS.ICASE = icase;
      OPTMOD.MODE = mode;
      OPTRDF.IRDCAS = irdcas;
      OPTRDF.IRDMVU = irdmvu;
      QORCAS.JSAVE = jsave;
      QORCAS.JACSAV = jacsav;
      QORPM3.MAXIT = maxit;
      QORPM3.IPRINT = iprint;
      QORQPP.JPRINT = jprint;
      OPTAPX.IELIM = ielim;
      OPTDRP.XPRM = ielim == 1 ? 1e-20 : 0.0;
      OPTCNV.ACCRES = accres;
      OPTCNV.ACCOBJ = accobj;
      OPTAPX.RATTOL = rattol;
    }
  };
  const State cases[] = {
      {0, 0, 1, 0, 1, 0, 30, -1, 0, 1, 0.5, 1e-6, 0.01},
      {1, 0, 0, 1, 0, 1, 50, 5, 1, 0, 12.5, 2e-8, 0.0},
      {1, 1, 0, 0, 1, 0, 40, 1, 0, 1, 1e-4, 0.125, 0.01},
      {2, 2, 0, 0, 1, 1, 7, 0, 1, 1, 1e-4, 0.25, 0.01},
      {3, 3, 0, 0, 0, 0, 1000, 2, 0, 0, 1e-6, 1e-6, 0.0},
  };
  // Words the read must set: scrambled before it (the read-case and read-MVU
  // switches stand at 0, the value the mode words leave alone).
  const State scrambled = {-5, 7, 0, 0, 5, 5, -9, 99, 5, 5, 9.9, 9.9, 0.7};
  for (const State& c : cases) {
    SCOPED_TRACE("case " + std::to_string(c.icase) + " mode " + std::to_string(c.mode));
    c.apply();
    ASSERT_EQ(write_template(), 0);
    scrambled.apply();
    ASSERT_EQ(read(1, "prob"), 0);
    struct Word { const char* keyword; int64_t got, want; } words[] = {
        {"Solution Case", QORCAS.ICASE, c.icase},
        {"Solution Mode", OPTMOD.MODE, c.mode},
        {"Solution Mode (read case)", OPTRDF.IRDCAS, c.irdcas},
        {"Solution Mode (read MVU)", OPTRDF.IRDMVU, c.irdmvu},
        {"Save MVD data", QORCAS.JSAVE, c.jsave},
        {"Save JDF File", QORCAS.JACSAV, c.jacsav},
        {"Maximum Iterations", QORPM3.MAXIT, c.maxit},
        {"Print Frequency", QORPM3.IPRINT, c.iprint},
        {"QP Print Switch", QORQPP.JPRINT, c.jprint},
        {"Eliminate Small Nonzeros", OPTAPX.IELIM, c.ielim},
    };
    for (const auto& w : words) EXPECT_EQ(w.got, w.want) << w.keyword;
    EXPECT_DOUBLE_EQ(OPTCNV.ACCRES, c.accres) << "Residual Convergence Tolerance";
    EXPECT_DOUBLE_EQ(OPTCNV.ACCOBJ, c.accobj) << "Objective Convergence Tolerance";
    EXPECT_DOUBLE_EQ(OPTAPX.RATTOL, c.rattol) << "Approximate Jacobian";
    EXPECT_TRUE(console().empty());
  }
}

TEST_F(KeywordPpd, DriverLuLengthAndCaseMap) {
  struct Case {
    int64_t luwsf, want;  // NA 10, NB 5: 5 NA + NB = 55
  } cases[] = {{2, 165}, {6, 330}, {0, 165}, {4, 220}};
  write_file("prob.ppd", "Maximum Iterations (PAR) = 17\nSolution Case = Parameter\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.luwsf);
    QORHSL.LUWSF = c.luwsf;
    EXPECT_EQ(ppdfil(1), 0);
    EXPECT_EQ(QORLUW.LICN, c.want);
    EXPECT_EQ(QORCAS.ICASE, 2);
    EXPECT_EQ(QORPM3.MAXIT, 17);  // the case column mapped
  }
}

TEST_F(KeywordPpd, DriverFindsTheTemplateItWrote) {
  QORPM3.MAXIT = 21;
  ASSERT_EQ(ppdfil(0), 0);
  ASSERT_TRUE(std::filesystem::exists(path("prob.PPD")));
  QORPM3.MAXIT = 50;
  EXPECT_EQ(ppdfil(1), 0);
  EXPECT_EQ(QORPM3.MAXIT, 21);
}

TEST_F(KeywordPpd, DriverMissingFileStillMapsAndChecks) {
  read(1, "none");            // the first read of the process is behind us
  OPTCAS.CASIPA[1][qor::settings::qslot::MAXIT] = -3;  // a bad limit in the OPTIMIZE column
  QORCAS.ICASE = 1;
  EXPECT_EQ(ppdfil(1, 10, 5, 0), 0);
  EXPECT_EQ(QORPM3.MAXIT, 50);  // mapped (-3), then corrected
  EXPECT_FALSE(new_records(kOut).empty());
}

// Reals beyond the range of a double are refused by the reader; a step that
// underflowed to 0 is put back by the checks after the file, a tolerance of
// 0 stands.
TEST_F(KeywordPpd, DriverOnRealsOutOfRange) {
  write_file("prob.ppd",
             "Creep Step Size = 1D-999\n"
             "Residual Convergence Tolerance = 1D-999\n"
             "Objective Convergence Tolerance = 9D+999\n"
             "Numerical Derivative Perturbation = NaN\n");
  EXPECT_EQ(ppdfil(1), 0);
  EXPECT_EQ(OPTCRP.STEP0, 0.1);
  EXPECT_EQ(OPTCNV.ACCRES, 0.0);
  EXPECT_EQ(OPTCNV.ACCOBJ, 1e-6);
  EXPECT_EQ(QORPM3.EPS, 1e-6);
  const Records console = new_records(kStd);
  for (const char* line : {"3", "4"}) {
    const std::string kind = std::string(15, ' ') + "  Invalid data identified on line      ";
    EXPECT_EQ(std::count(console.begin(), console.end(), pad(kind + line)), 1) << line;
  }
  EXPECT_EQ(new_records(kOut),
            qor_test::info_box({{"  \"Creep Step Size\"", "  must be greater than zero."},
                                {"  It IS reset to =>  1.000E-01"}}));
}

TEST_F(KeywordPpd, DriverRefusesAFileTypeChange) {
  write_file("prob.ppd", "QOR File Type = Binary\nMaximum Iterations = -4\n");
  QOROPX.MVFT = 0;
  EXPECT_EQ(ppdfil(1), -1);
  EXPECT_EQ(QOROPX.MVFT, 0);    // the change is undone
  EXPECT_EQ(QORPM3.MAXIT, 50);  // and the checks still ran
  const std::string in(15, ' ');
  const Records box = {pad(""),
                       pad(in + "+---------------------- ERROR ----------------------+"),
                       pad(""),
                       pad(in + "  Attempt to change QOR File Type in PPD file "),
                       pad(""),
                       pad(in + "  This is only allowed in QOR.INI file "),
                       pad(""),
                       pad(in + "+---------------------------------------------------+")};
  EXPECT_EQ(new_records(kStd), box);
  const Records out = new_records(kOut);
  ASSERT_GE(out.size(), box.size());
  EXPECT_EQ(Records(out.begin(), out.begin() + static_cast<long>(box.size())), box);
}

}  // namespace
