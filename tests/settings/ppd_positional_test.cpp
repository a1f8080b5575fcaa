// The positional problem-parameter file through PPDFIL: the written layout,
// the read back, a file that ends early, the implied decimals, the text and
// access-code decoding, the failure boxes and the LU work length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "ppd_fixture.h"
#include "qor/ppd.h"
#include "support/named_pipe.h"

namespace {

using Records = std::vector<std::string>;

// Fixture for the positional format. The helpers build a file field by field, where the entry at
// index n - 7 is the value on line n, so a test can spoil one line and leave the others valid.
class Positional : public qor_test::SettingsTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, so that the format choice and the problem name made here are
    // the ones in force when a test starts.
    SettingsTest::SetUp();
    QORFVR.IPPDV = 1;
    name_problem("prob");
  }
  // A positional file with `values` in lines 7.. (columns 11-20; the label
  // and comment are filler).
  void write_positional(const std::vector<std::string>& values) {
    std::string f;
    for (int i = 1; i <= 5; ++i) f += "Title " + std::to_string(i) + "\n";
    f += "\n";
    for (const auto& v : values) f += "Label   =>" + qor_test::padded(v, 10) + "  ! comment\n";
    write_file("prob.PPD", f);
  }
  // The values the defaults write, lines 7 to 39.
  static std::vector<std::string> default_values() {
    return {"50", "-1", "330", "0", "0", "1.0D-06", "1.0D-06", "1.0D-06", "Off-line", "Optimize",
            "Yes", "2", "1", "20", "1000", "Off", "On", "1", "10", "20", "1.0D-10", "1.0D-06",
            "1.0D+15", "1.0D+20", "0", "1.0D-01", "10", "1", "0", "0.0D+00", "No", "Yes",
            "0.0D+00"};
  }
  // Takes the title number counted from 1. The length of 80 is given because the text is a
  // blank-filled field and is compared with its padding.
  static std::string title(int i) { return std::string(OPTLBL.PPDTTL[i - 1], 80); }
};

// Pins the file as literal text: 5 titles, 1 blank line and 33 fields make 39 lines. Values stand
// right-justified in ten columns, so the three-digit exponent of Eps takes one leading blank fewer
// than the other reals.
TEST_F(Positional, WrittenLayout) {
  qor_test::set_text(OPTLBL.PPDTTL[0], "First title");
  qor_test::set_text(OPTLBL.PPDTTL[4], "Fifth title");
  QORLUW.LICN = 330;
  QORPM3.EPS = 1e-120;  // an exponent of three digits
  EXPECT_EQ(ppdfil(0), 0);
  const Records got = read_lines("prob.PPD");
  ASSERT_EQ(got.size(), 39u);
  EXPECT_EQ(got[0], qor_test::padded("First title", 80));
  EXPECT_EQ(got[4], qor_test::padded("Fifth title", 80));
  EXPECT_EQ(got[5], "");
  const std::pair<int, std::string> lines[] = {
      {7, "Maxit   =>        50  ! Maximum number of iterations"},
      {9, "Licn    =>       330  ! LU factorization work space"},
      {10, "Nmodel  =>         0  ! Number of models in the PLANT"},
      {12, "AccRes  =>   1.0D-06  ! Residual convergence tolerance"},
      {14, "Eps     =>  1.0D-120  ! Perturbation size for numerical derivatives"},
      {15, "Mode    =>  Off-line  ! Solution mode"},
      {16, "Icase   =>  Optimize  ! Problem to be solved for off-line mode"},
      {18, "Isave   =>         2  ! LU factorization parameter (0=use,1=save,2=normal)"},
      {24, "Istep   =>         1  ! Search Mode (0=Aggressive,1=Normal) "},
      {29, "Psigrd  =>   1.0D+15  ! [QOR] system parameter"},
      {34, "Iconv   =>         1  ! Convergence criterion option  (1=scaled,2=unscaled)"},
      {38, "RPTfile =>       Yes  ! [QOR] will open/close <model/plant>.RPT"},
      {39, "Rattol  =>   0.0D+00  ! Jacobian Approximation Tolerance"},
  };
  for (const auto& [n, want] : lines) EXPECT_EQ(got[n - 1], want) << "line " << n;
}

// Each case sets the words behind one text field, writes the file and looks at that field alone.
// Values without a text of their own still give a valid one: mode 9 is written as Off-line and
// case 7 as Simulate. The suffix depends on two words, since mode 0 gets ":B" only through IRDCAS.
TEST_F(Positional, WrittenTexts) {
  struct Case {
    std::function<void()> set;
    int line;
    std::string value;
  } cases[] = {
      {[] { OPTMOD.MODE = 0; OPTRDF.IRDCAS = 1; }, 15, "Off-line:B"},
      {[] { OPTMOD.MODE = 2; }, 15, " On-line:B"},
      {[] { OPTMOD.MODE = 3; }, 15, " On-line:C"},
      {[] { OPTMOD.MODE = 9; }, 15, "  Off-line"},
      {[] { QORCAS.ICASE = 0; }, 16, " Reconcile"},
      {[] { QORCAS.ICASE = 7; }, 16, "  Simulate"},
      {[] { QORCAS.JSAVE = 0; }, 17, "        No"},
      {[] { QORQPP.JPRINT = 1; }, 22, "        On"},
      {[] { OPTSCL.ISCFLG = 0; }, 23, "       Off"},
      {[] { QORCAS.JACSAV = 1; }, 37, "       Yes"},
      {[] { OPTRPF.RPTFILE = 0; }, 38, "        No"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Starting over from the defaults keeps one case from leaking into the next; IRDCAS set by the
    // first would otherwise still be there for a later Off-line. The format is chosen again after
    // the reset.
    defaults();
    QORFVR.IPPDV = 1;
    c.set();
    ASSERT_EQ(ppdfil(0), 0);
    // Offset 10 and length 10 are columns 11 to 20, so the comparison includes the leading blanks.
    EXPECT_EQ(read_lines("prob.PPD").at(c.line - 1).substr(10, 10), c.value);
  }
}

// A round trip returns what the file can hold, not always what was set. Reals are written with two
// digits, so 1.234e-6 goes out as 1.2D-06 and comes back as 1.2e-6, while 5.5e-9 survives. LPRINT
// goes out as 1, which is not one of the access codes, and comes back as 0.
TEST_F(Positional, WriteThenRead) {
  qor_test::set_text(OPTLBL.PPDTTL[2], "Third");
  QORLUW.LICN = 4321;
  QORPM3.MAXIT = 77;
  QORPM3.IPRINT = 3;
  OPTCNV.ACCRES = 1.234e-6;
  OPTCNV.ACCOBJ = 5.5e-9;
  QORPM3.EPS = 1e-120;
  OPTMOD.MODE = 2;
  QORCAS.ICASE = 3;
  QORCAS.JSAVE = 0;
  OPTQPC.ISAVE = 1;
  OPTMOD.NJAC = 4;
  QORQPP.JPRINT = 1;
  OPTSCL.ISCFLG = 0;
  QORPM3.NU1 = 12;
  OPTCRP.JSTEP = -4;
  OPTCRP.CITR = 6;
  OPTQPC.LPRINT = 1;  // written as is, read back through the access codes
  OPTDRP.XPRM = 2.5e-13;
  QORCAS.JACSAV = 1;
  OPTRPF.RPTFILE = 0;
  OPTAPX.RATTOL = 0.01;
  ASSERT_EQ(ppdfil(0), 0);

  // Without this reset the checks below would pass on the words set above even if the read did
  // nothing. LICN is cleared separately for the same reason.
  defaults();
  QORFVR.IPPDV = 1;
  QORLUW.LICN = 0;
  EXPECT_EQ(ppdfil(1), 0);
  EXPECT_EQ(title(3), qor_test::padded("Third", 80));
  // The table copies the words when it is built, so it has to stand after the read.
  struct IntCase { const char* what; int64_t got, want; } ints[] = {
      {"LICN", QORLUW.LICN, 4321}, {"MAXIT", QORPM3.MAXIT, 77}, {"IPRINT", QORPM3.IPRINT, 3},
      {"MODE", OPTMOD.MODE, 2},    {"ICASE", QORCAS.ICASE, 3},  {"JSAVE", QORCAS.JSAVE, 0},
      {"ISAVE", OPTQPC.ISAVE, 1},  {"NJAC", OPTMOD.NJAC, 4},    {"JPRINT", QORQPP.JPRINT, 1},
      {"ISCFLG", OPTSCL.ISCFLG, 0}, {"NU1", QORPM3.NU1, 12},    {"JSTEP", OPTCRP.JSTEP, -4},
      {"CITR", OPTCRP.CITR, 6},    {"LPRINT", OPTQPC.LPRINT, 0}, {"JACSAV", QORCAS.JACSAV, 1},
      {"RPTFILE", OPTRPF.RPTFILE, 0},
  };
  for (const auto& c : ints) EXPECT_EQ(c.got, c.want) << c.what;
  struct RealCase { const char* what; double got, want; } reals[] = {
      {"ACCRES", OPTCNV.ACCRES, 1.2e-6}, {"ACCOBJ", OPTCNV.ACCOBJ, 5.5e-9},
      {"EPS", QORPM3.EPS, 1e-120},       {"RATTOL", OPTAPX.RATTOL, 0.01},
  };
  for (const auto& c : reals) EXPECT_DOUBLE_EQ(c.got, c.want) << c.what;
  // The check after a file leaves the drop tolerance alone only with elimination on.
  EXPECT_EQ(OPTDRP.XPRM, 0.0);
}

TEST_F(Positional, FileEndingEarlyKeepsTheRest) {
  std::vector<std::string> v = default_values();
  v.resize(24);  // up to line 30
  write_positional(v);
  // These values differ from those in default_values(), so a word that was reset or read by
  // mistake would show.
  OPTCRP.JSTEP = 3;
  OPTCRP.STEP0 = 0.7;
  OPTCRP.ICREEP = 1;
  OPTCRP.CITR = 9;
  OPTCNV.ICONV = 2;
  OPTQPC.LPRINT = 3;
  OPTAPX.RATTOL = 0.2;
  QORCAS.JACSAV = 1;
  OPTRPF.RPTFILE = 0;
  EXPECT_EQ(ppdfil(1), 0);
  EXPECT_EQ(OPTCRP.JSTEP, 3);
  EXPECT_EQ(OPTCRP.STEP0, 0.7);
  EXPECT_EQ(OPTCRP.CITR, 9);
  EXPECT_EQ(OPTCNV.ICONV, 2);
  EXPECT_EQ(OPTQPC.LPRINT, 3);
  EXPECT_EQ(OPTAPX.RATTOL, 0.2);
  EXPECT_EQ(QORCAS.JACSAV, 0);  // texts not reached count as blank
  EXPECT_EQ(OPTRPF.RPTFILE, 1);
  EXPECT_TRUE(new_records(kStd).empty());
}

// A real without a decimal point has three implied decimals: "1" reads as 0.001, and "1D-06" as
// 0.001 times 1e-6, which is 1e-9. A written point overrides this, as in "2.5E-3". A blank integer
// field reads as 0.
TEST_F(Positional, ValueFields) {
  struct Case {
    int line;
    std::string value;
    std::function<void()> check;
  } cases[] = {
      {12, "         1", [] { EXPECT_DOUBLE_EQ(OPTCNV.ACCRES, 0.001); }},
      {12, "     1D-06", [] { EXPECT_DOUBLE_EQ(OPTCNV.ACCRES, 1e-9); }},
      {12, "    2.5E-3", [] { EXPECT_DOUBLE_EQ(OPTCNV.ACCRES, 2.5e-3); }},
      {7, "          ", [] { EXPECT_EQ(QORPM3.MAXIT, 0); }},
      {35, "      3861", [] { EXPECT_EQ(OPTQPC.LPRINT, 1); }},
      {35, "       583", [] { EXPECT_EQ(OPTQPC.LPRINT, 2); }},
      {35, "         3", [] { EXPECT_EQ(OPTQPC.LPRINT, 0); }},
      {15, "on-line:c", [] { EXPECT_EQ(OPTMOD.MODE, 3); }},
      {15, "On-Line:B", [] { EXPECT_EQ(OPTMOD.MODE, 2); }},
      {15, "  ON-LINE", [] { EXPECT_EQ(OPTMOD.MODE, 1); }},
      {15, "Off-line:B", [] { EXPECT_EQ(OPTMOD.MODE, 0); EXPECT_EQ(OPTRDF.IRDCAS, 1); }},
      {15, "Off-line", [] { EXPECT_EQ(OPTMOD.MODE, 0); EXPECT_EQ(OPTRDF.IRDCAS, 0); }},
      {15, "Offline:  ", [] { EXPECT_EQ(OPTMOD.MODE, 0); EXPECT_EQ(OPTRDF.IRDCAS, 0); }},
      {15, "Off-lineX:", [] { EXPECT_EQ(OPTMOD.MODE, 0); EXPECT_EQ(OPTRDF.IRDCAS, 0); }},
      {16, "Optimize", [] { EXPECT_EQ(QORCAS.ICASE, 1); }},
      {16, "Parameter", [] { EXPECT_EQ(QORCAS.ICASE, 2); }},
      {16, "  simulate", [] { EXPECT_EQ(QORCAS.ICASE, 3); }},
      {16, "xyz", [] { EXPECT_EQ(QORCAS.ICASE, 0); }},
      {17, "No", [] { EXPECT_EQ(QORCAS.JSAVE, 0); }},
      {17, "anything", [] { EXPECT_EQ(QORCAS.JSAVE, 1); }},
      {22, "On", [] { EXPECT_EQ(QORQPP.JPRINT, 1); }},
      {22, "Off", [] { EXPECT_EQ(QORQPP.JPRINT, 0); }},
      {23, "Off", [] { EXPECT_EQ(OPTSCL.ISCFLG, 0); }},
      {23, "On", [] { EXPECT_EQ(OPTSCL.ISCFLG, 1); }},
      {37, "yes", [] { EXPECT_EQ(QORCAS.JACSAV, 1); }},
      {37, "Nope", [] { EXPECT_EQ(QORCAS.JACSAV, 0); }},
      {38, "No", [] { EXPECT_EQ(OPTRPF.RPTFILE, 0); }},
      {38, "Yes", [] { EXPECT_EQ(OPTRPF.RPTFILE, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " \"" + c.value + "\"");
    defaults();
    QORFVR.IPPDV = 1;
    // A fresh copy each time, so that just the line under test differs from a valid file.
    std::vector<std::string> v = default_values();
    v[c.line - 7] = c.value;
    write_positional(v);
    OPTRDF.IRDCAS = 0;  // kept unless the mode text asks for it
    EXPECT_EQ(ppdfil(1), 0);
    c.check();
  }
}

// Covers three outcomes in turn: the file cannot be opened, a bad field among the early lines
// stops the read, and a bad field in the later lines is passed over.
TEST_F(Positional, Failures) {
  const std::string name = dir() + "prob.PPD";
  const Records open_box = {
      pad(""), pad(std::string(15, ' ') + "+---------------------- ERROR ----------------------+"),
      pad(""), pad(std::string(15, ' ') + "  Error opening plant parameters file "), pad(""),
      pad(std::string(15, ' ') + name), pad(""),
      pad(std::string(15, ' ') + "  Action : Please check for existence of this file."), pad(""),
      pad(std::string(15, ' ') + "+---------------------------------------------------+")};
  // Nothing has written prob.PPD yet, so the open itself fails.
  EXPECT_EQ(ppdfil(1), -1);
  EXPECT_EQ(new_records(kStd), open_box);
  {
    // A named pipe in its place is a missing file.
    qor::test::NamedPipe pipe(name);
    // Opening a pipe for reading can wait for a writer, so this also shows that the call returns
    // instead of hanging.
    EXPECT_EQ(ppdfil(1), -1);
    EXPECT_EQ(new_records(kStd), open_box);
  }

  std::vector<std::string> v = default_values();
  v[12 - 7] = "abc";
  v[7 - 7] = "77";
  write_positional(v);
  EXPECT_EQ(ppdfil(1), -1);
  EXPECT_EQ(QORPM3.MAXIT, 77);  // what was read before the bad field stays
  const Records box = new_records(kStd);
  ASSERT_EQ(box.size(), 12u);
  EXPECT_EQ(box[3], pad(std::string(15, ' ') + "  Error reading plant parameters file "));
  EXPECT_EQ(box[5], pad(std::string(15, ' ') + name));
  EXPECT_EQ(box[7], pad(std::string(15, ' ') + "  Possible improper variable types trying to be read"));
  // The file was closed: it can be written again at once.
  EXPECT_EQ(ppdfil(0), 0);

  v = default_values();
  v[32 - 7] = "abc";
  v[33 - 7] = "4";
  OPTCRP.STEP0 = 0.7;
  write_positional(v);
  EXPECT_EQ(ppdfil(1), 0);
  EXPECT_EQ(OPTCRP.STEP0, 0.7);  // skipped
  EXPECT_EQ(OPTCRP.CITR, 4);     // later fields still read
  EXPECT_TRUE(new_records(kStd).empty());
}

// With a blank name both directions must fail before a file is touched; otherwise a file called
// just ".PPD" would appear in the current directory.
TEST_F(Positional, NoProblemNamedAndOtherModes) {
  QORNAM.LPRBNM = 2;  // no problem named yet
  qor_test::set_text(QORNAM.PRBNAM, "");
  EXPECT_EQ(ppdfil(0), -1);
  EXPECT_EQ(ppdfil(1), -1);
  EXPECT_FALSE(std::filesystem::exists(".PPD"));
  name_problem("prob");
  // Modes other than 0 (write) and 1 (read) do nothing and hand back the status passed in last: 0
  // stays 0 and 7 stays 7.
  EXPECT_EQ(ppdfil(2, 10, 5, 0), 0);
  EXPECT_EQ(ppdfil(-1, 10, 5, 7), 7);
  EXPECT_FALSE(std::filesystem::exists(path("prob.PPD")));
}

// The LU work length a read leaves: the file's Licn, or the sizing product
// when that is not a usable length.
TEST_F(Positional, LuWorkLength) {
  // A positive Licn is taken as it is, even 1. Otherwise the length is the factor times 55: factor
  // 6 gives 330. Factors 2 and 0 both give 165, which is 3 times 55, so the factor is raised to at
  // least 3.
  struct Case {
    const char* licn;  // nullptr: the file ends before line 9
    int64_t luwsf;
    int64_t want;      // with NA 10, NB 5: 5 NA + NB = 55
  } cases[] = {
      {"4000", 6, 4000}, {"0", 6, 330}, {"-5", 6, 330}, {"0", 2, 165},
      {nullptr, 6, 330}, {nullptr, 0, 165}, {"1", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.licn ? c.licn : "none") + " factor " + std::to_string(c.luwsf));
    std::vector<std::string> v = default_values();
    if (c.licn) v[9 - 7] = c.licn;
    else v.resize(2);
    write_positional(v);
    QORHSL.LUWSF = c.luwsf;
    // A negative marker is no usable length, so a file without Licn has to end in the sizing
    // product and not in a value left from the previous case.
    QORLUW.LICN = -99;
    EXPECT_EQ(ppdfil(1), 0);
    EXPECT_EQ(QORLUW.LICN, c.want);
  }
}

// A rewrite leaves nothing of a longer old file; a file that cannot take the
// records is a failure.
TEST_F(Positional, RewriteAndWriteFailure) {
  // The old content is 5202 bytes in two lines. If the writer did not cut the file, the remaining
  // y's would show up as a line after the 39th.
  write_file("prob.PPD", std::string(200, 'x') + "\n" + std::string(5000, 'y') + "\n");
  EXPECT_EQ(ppdfil(0), 0);
  EXPECT_EQ(read_lines("prob.PPD").size(), 39u);

  // The old file has to go first, because a link cannot be created over an existing name.
  // /dev/full opens normally and refuses the data with a no-space error, so this failure comes
  // from writing and not from opening.
  std::filesystem::remove(path("prob.PPD"));
  std::filesystem::create_symlink("/dev/full", path("prob.PPD"));
  EXPECT_EQ(ppdfil(0), -1);

  // Here the directory does not exist, so it is the open that fails.
  name_problem("no/such/dir/prob");
  EXPECT_EQ(ppdfil(0), -1);
}

}  // namespace
