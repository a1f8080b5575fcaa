// The Jacobian data file: the file of a small problem byte for byte, its
// names, the records of empty sections, the names made safe under the
// executive, the round trip through the read mode, and the failures of both
// modes with their boxes.
//
// SmallProblem: one equation with the entries (column 1, 2.0) and
// (column 2, 3.0) scaled by XSCALE (2, 1); the objective gradient has one
// entry, variable 2 with 4.0; one unit "UNIT1" holding variables 1 and 2;
// two variables in host order.  The expected bytes are built here from the
// record layout (a 4-byte little-endian count before and after each record,
// 8-byte little-endian integers and reals, raw texts).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/reports.h"
#include "runtime/message_fixture.h"
#include "support/armed_call.h"
#include "support/named_pipe.h"

namespace {

using Lines = std::vector<std::string>;

// ---- the bytes of a file ---------------------------------------------------------------------

std::string le(uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return s;
}
std::string i64(int64_t v) { return le(static_cast<uint64_t>(v), 8); }
std::string f64(double v) {
  uint64_t u = 0;
  std::memcpy(&u, &v, 8);
  return le(u, 8);
}
std::string padded(const std::string& s, size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, ' ');
  return r;
}
// One framed record.
std::string rec(const std::string& payload) {
  const std::string m = le(payload.size(), 4);
  return m + payload + m;
}

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void put_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

constexpr int64_t kXdesc = 30, kXname = 65;
const std::string kError = std::string(15, ' ') + "+---------------------- ERROR ----------------------+";
const std::string kClose = std::string(15, ' ') + "+" + std::string(51, '-') + "+";
const std::string kWarning =
    std::string(15, ' ') + "+---------------------- WARNING --------------------+";

// ---- the problem -----------------------------------------------------------------------------

struct SmallProblem {
  int64_t neq = 1, ng = 1, nv = 2, istat = 1, njread = 0, nmax = 2, nzmax = 0;
  std::vector<double> jac{2.0, 3.0}, xscale{2.0, 1.0}, gobj{0.0, 4.0}, x{1.5, -2.5};
  std::vector<int64_t> jcol{1, 2}, jrow{1, 3}, iobj{2}, ivusr{1, 2};
  std::string prbtyp = "DN", spctyp = "O ";
  std::string xdesc = padded("FEED FLOW", kXdesc) + padded("TEMP", kXdesc);
  std::string xname = padded("unit1.feed", kXname) + padded("unit1.temp", kXname);
  std::string jdir = " ", jname = "PLANT1";
  int64_t xdesc_len = kXdesc, xname_len = kXname;

  void call(int64_t jmode) {
    QOR_JDFFIL(jdir.data(), jname.data(), &neq, jac.data(), jcol.data(), jrow.data(),
               xscale.data(), &ng, gobj.data(), iobj.data(), &nv, x.data(), ivusr.data(),
               prbtyp.data(), spctyp.data(), xdesc.data(), xname.data(), &njread, &nmax, &nzmax,
               &jmode, &istat, static_cast<int64_t>(jdir.size()),
               static_cast<int64_t>(jname.size()), 1, 1, xdesc_len, xname_len);
  }
  void write() { call(0); }
};

// Room for what a read gives back: every array of n entries.
struct ReadBack : SmallProblem {
  explicit ReadBack(int64_t n = 4) {
    neq = ng = nv = njread = -99;
    nmax = nzmax = n;
    jac.assign(n, -1.0), gobj.assign(n, -1.0), x.assign(n, -1.0);
    jcol.assign(n, -1), jrow.assign(n, -1), iobj.assign(n, -1);
    prbtyp.assign(n, '?'), spctyp.assign(n, '?');
    xdesc.assign(n * kXdesc, '?'), xname.assign(n * kXname, '?');
  }
  std::string desc(int64_t k) const { return xdesc.substr((k - 1) * kXdesc, kXdesc); }
  std::string name(int64_t k) const { return xname.substr((k - 1) * kXname, kXname); }
};

// The records of the file of SmallProblem, section by section.
std::string jacobian_records() {
  return rec(i64(2)) + rec(i64(1) + i64(1) + f64(1.0)) + rec(i64(2) + i64(1) + f64(3.0));
}
std::string gradient_records() { return rec(i64(1)) + rec(i64(2) + f64(4.0)); }
std::string unit_records() {
  return rec(i64(1)) + rec(i64(1) + padded("UNIT1", 32)) + rec(i64(3));
}
std::string variable_records() {
  return rec(i64(2)) +
         rec(f64(1.5) + "DO" + padded("FEED FLOW", kXdesc) + padded("unit1.feed", kXname)) +
         rec(f64(-2.5) + "N " + padded("TEMP", kXdesc) + padded("unit1.temp", kXname));
}
std::string small_file() {
  return jacobian_records() + gradient_records() + unit_records() + variable_records() +
         rec(i64(1));
}

class JdfFile : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    saved_ = std::make_unique<Saved>(Saved{QORMDL, QORUTB, QORSPR, QORIOU, QORCMP, QOREXE});
    int64_t* lun[] = {&QORIOU.LUN1, &QORIOU.LUN2, &QORIOU.LUN3, &QORIOU.LUN4, &QORIOU.LUN5,
                      &QORIOU.LUN6, &QORIOU.LUN7, &QORIOU.LUN8, &QORIOU.LUN9};
    for (int64_t i = 0; i < 9; ++i) *lun[i] = 81 + i;
    QORCMP.MXCM = 13;
    QOREXE.LEXEC = 0;
    QORMDL.NMOD = 1;
    QORMDL.MODIDX[0] = 1;
    std::memset(QORMDL.UNAME[0], ' ', 32);
    std::memcpy(QORMDL.UNAME[0], "UNIT1", 5);
    QORUTB.IVPTR[0] = 1;
    QORUTB.IVPTR[1] = 3;

    // File names are lower-cased whole: work in a directory of lower case.
    static int serial = 0;
    work_ = std::filesystem::temp_directory_path() /
            ("qor_jdf_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::remove_all(work_);
    std::filesystem::create_directories(work_);
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(work_);
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    std::error_code ec;
    std::filesystem::remove_all(work_, ec);
    QORMDL = saved_->mdl, QORUTB = saved_->utb, QORSPR = saved_->spr;
    QORIOU = saved_->iou, QORCMP = saved_->cmp, QOREXE = saved_->exe;
    MessageChannels::TearDown();
  }

  // Empty the files of the console and the solver report.
  void reset_channels() {
    for (int64_t u : {kStd, kOut}) {
      qor::io::close(u);
      const std::string name = file_of(u);
      ASSERT_EQ(qor::io::open(u, {.name = name, .status = qor::io::Status::Replace}), 0);
    }
  }
  // The lines of a channel, trailing blanks dropped.
  Lines lines(int64_t unit) const {
    Lines v = records(unit);
    for (std::string& s : v)
      while (!s.empty() && s.back() == ' ') s.pop_back();
    return v;
  }
  static std::string at16(const std::string& s) { return std::string(15, ' ') + s; }
  // An ERROR box of the given message lines, as the channel shows it.
  static Lines error_box(const Lines& text) {
    Lines out{"", kError, ""};
    for (const std::string& s : text) out.push_back(at16(s));
    out.push_back("");
    out.push_back(kClose);
    return out;
  }

  std::filesystem::path work_;

 private:
  struct Saved {
    QORMDL_block mdl;
    QORUTB_block utb;
    QORSPR_block spr;
    QORIOU_block iou;
    QORCMP_block cmp;
    QOREXE_block exe;
  };
  std::unique_ptr<Saved> saved_;
  std::filesystem::path cwd_;
};

// ---- write mode -------------------------------------------------------------------------------

TEST_F(JdfFile, SmallProblemIsWrittenByteForByte) {
  SmallProblem p;
  p.write();
  const std::string file = bytes_of("plant1.jdf");
  EXPECT_EQ(file, small_file());
  // 96 bytes of counts and markers, 32 per Jacobian entry, 24 per gradient
  // entry, 48 per unit, 113 per variable.
  EXPECT_EQ(file.size(), 96u + 32 * 2 + 24 * 1 + 48 * 1 + 113 * 2);
  const unsigned char head[] = {0x08, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0, 0x18, 0,
                                0,    0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,    0,
                                0,    0, 0, 0, 0xf0, 0x3f, 0x18, 0, 0, 0};
  ASSERT_GE(file.size(), sizeof head);
  EXPECT_EQ(file.substr(0, sizeof head), std::string(reinterpret_cast<const char*>(head), sizeof head));
  // The Jacobian is left in host units; the rest is untouched.
  EXPECT_EQ(p.jac, (std::vector<double>{1.0, 3.0}));
  EXPECT_EQ(p.gobj, (std::vector<double>{0.0, 4.0}));
  EXPECT_EQ(p.istat, 1);
  EXPECT_EQ(lines(kStd), (Lines{"", "  Saving Jacobian at solution to the JDF file", ""}));
  EXPECT_EQ(lines(kOut), Lines{});
}

TEST_F(JdfFile, NameFollowsTheOutcomeOfTheSolve) {
  std::filesystem::create_directory("sub");
  struct Case {
    std::string jdir;
    int64_t istat;
    std::string file, saving;
  } cases[] = {
      {" ", 1, "plant1.jdf", "  Saving Jacobian at solution to the JDF file"},
      {" ", 0, "fail.jdf", "  Saving Jacobian to the FAIL.JDF file"},
      {" ", -3, "fail.jdf", "  Saving Jacobian to the FAIL.JDF file"},
      {"SUB/  ", 1, "sub/plant1.jdf", "  Saving Jacobian at solution to the JDF file"},
      // A problem without a path: the extension alone.
      {" ", 1, ".jdf", "  Saving Jacobian at solution to the JDF file"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("plant1.jdf"), std::filesystem::remove("fail.jdf");
    std::filesystem::remove("sub/plant1.jdf"), std::filesystem::remove(".jdf");
    reset_channels();
    SmallProblem p;
    p.jdir = c.jdir;
    if (c.file == ".jdf") p.jname = "   ";
    p.istat = c.istat;
    p.write();
    EXPECT_EQ(bytes_of(c.file), small_file()) << c.file;
    EXPECT_EQ(p.istat, c.istat) << c.file;
    EXPECT_EQ(lines(kStd), (Lines{"", c.saving, ""})) << c.file;
  }
}

// No gradient entry: the count 0 and no entry record.  No unit: the count
// 0, then at once the first variable after the units.
TEST_F(JdfFile, EmptySectionsKeepTheirCounts) {
  SmallProblem p;
  p.ng = 0;
  QORMDL.NMOD = 0;
  QORUTB.IVPTR[0] = 1;
  p.write();
  EXPECT_EQ(bytes_of("plant1.jdf"),
            jacobian_records() + rec(i64(0)) + rec(i64(0)) + rec(i64(1)) + variable_records() +
                rec(i64(1)));
}

// Each Jacobian value and each gradient entry is divided by the scale
// factor of its own variable.
TEST_F(JdfFile, ValuesAreDividedByTheScaleOfTheirVariable) {
  SmallProblem p;
  p.xscale = {2.0, 8.0};
  p.write();
  EXPECT_EQ(bytes_of("plant1.jdf"),
            rec(i64(2)) + rec(i64(1) + i64(1) + f64(1.0)) + rec(i64(2) + i64(1) + f64(0.375)) +
                rec(i64(1)) + rec(i64(2) + f64(0.5)) + unit_records() + variable_records() +
                rec(i64(1)));
  EXPECT_EQ(p.jac, (std::vector<double>{1.0, 0.375}));
  EXPECT_EQ(p.gobj, (std::vector<double>{0.0, 4.0}));
}

// The units in the order of the table: the first variable of position m
// and the name of the unit MODIDX(m).
TEST_F(JdfFile, UnitsAreWrittenInTableOrder) {
  QORMDL.NMOD = 2;
  QORMDL.MODIDX[0] = 2, QORMDL.MODIDX[1] = 1;
  std::memset(QORMDL.UNAME[0], ' ', 64);
  std::memcpy(QORMDL.UNAME[0], "MIXER", 5);
  std::memcpy(QORMDL.UNAME[1], "SPLITTER", 8);
  QORUTB.IVPTR[0] = 1, QORUTB.IVPTR[1] = 2, QORUTB.IVPTR[2] = 3;
  SmallProblem p;
  p.write();
  EXPECT_EQ(bytes_of("plant1.jdf"),
            jacobian_records() + gradient_records() + rec(i64(2)) +
                rec(i64(1) + padded("SPLITTER", 32)) + rec(i64(2) + padded("MIXER", 32)) +
                rec(i64(3)) + variable_records() + rec(i64(1)));
}

// Variable k is written with its value X(k) and the texts of its host
// number IVUSR(k).
TEST_F(JdfFile, TextsAreTakenAtTheHostNumber) {
  SmallProblem p;
  p.ivusr = {2, 1};
  p.write();
  EXPECT_EQ(bytes_of("plant1.jdf"),
            jacobian_records() + gradient_records() + unit_records() + rec(i64(2)) +
                rec(f64(1.5) + "N " + padded("TEMP", kXdesc) + padded("unit1.temp", kXname)) +
                rec(f64(-2.5) + "DO" + padded("FEED FLOW", kXdesc) + padded("unit1.feed", kXname)) +
                rec(i64(1)));
}

// Under the executive the dots and NULs inside a unit name, a description
// and a variable name become "_" in the file and in the arrays; the blanks
// around them stay.  Outside it nothing changes.
TEST_F(JdfFile, NamesAreMadeSafeUnderTheExecutive) {
  for (const bool exe : {true, false}) {
    QOREXE.LEXEC = exe ? -1 : 0;
    std::memset(QORMDL.UNAME[0], ' ', 32);
    std::memcpy(QORMDL.UNAME[0], " A.B", 4);
    SmallProblem p;
    p.xdesc = padded(" FEED.FLOW", kXdesc) + padded("TEMP", kXdesc);
    p.xname = padded("unit1.feed", kXname) + padded(std::string("unit1") + '\0' + "temp", kXname);
    p.write();
    const std::string unit = exe ? " A_B" : " A.B";
    const std::string desc = exe ? " FEED_FLOW" : " FEED.FLOW";
    const std::string name1 = exe ? "unit1_feed" : "unit1.feed";
    const std::string name2 = exe ? "unit1_temp" : std::string("unit1") + '\0' + "temp";
    EXPECT_EQ(bytes_of("plant1.jdf"),
              jacobian_records() + gradient_records() + rec(i64(1)) +
                  rec(i64(1) + padded(unit, 32)) + rec(i64(3)) + rec(i64(2)) +
                  rec(f64(1.5) + "DO" + padded(desc, kXdesc) + padded(name1, kXname)) +
                  rec(f64(-2.5) + "N " + padded("TEMP", kXdesc) + padded(name2, kXname)) +
                  rec(i64(1)))
        << exe;
    EXPECT_EQ(std::string(QORMDL.UNAME[0], 32), padded(unit, 32)) << exe;
    EXPECT_EQ(p.xdesc.substr(0, kXdesc), padded(desc, kXdesc)) << exe;
    EXPECT_EQ(p.xname.substr(kXname, kXname), padded(name2, kXname)) << exe;
  }
}

// A name that cannot be built whole, a directory that does not exist and a
// device that takes no bytes: the open's box, ISTAT -1, no file left, and
// still the Jacobian in host units.
TEST_F(JdfFile, FileThatCannotBeWrittenIsReported) {
  std::filesystem::create_symlink("/dev/full", "full.jdf");
  struct Case {
    std::string jdir, jname, shown;
    bool saving;  // the file was opened
  } cases[] = {
      {" ", std::string(77, 'N'), std::string(77, 'n') + ".jdf", false},
      {"nodir/", "PLANT1", "nodir/plant1.jdf", false},
      {" ", "FULL", "full.jdf", true},
  };
  for (const Case& c : cases) {
    reset_channels();
    SmallProblem p;
    p.jdir = c.jdir;
    p.jname = c.jname;
    p.write();
    EXPECT_EQ(p.istat, -1) << c.shown;
    EXPECT_EQ(p.jac, (std::vector<double>{1.0, 3.0})) << c.shown;
    // The channel's lines end at column 80.
    const Lines box = error_box({("  Error opening new JDF file " + c.shown).substr(0, 65)});
    EXPECT_EQ(lines(kOut), box) << c.shown;
    Lines std_lines = c.saving ? Lines{"", "  Saving Jacobian at solution to the JDF file", ""}
                               : Lines{};
    std_lines.insert(std_lines.end(), box.begin(), box.end());
    EXPECT_EQ(lines(kStd), std_lines) << c.shown;
  }
  EXPECT_FALSE(std::filesystem::exists(std::string(77, 'n') + ".jdf"));
  EXPECT_FALSE(std::filesystem::is_symlink("full.jdf"));  // the cut file is removed
}

// Whatever allocation fails, the call reports the failure or writes the
// whole file: never a cut file with a status of success.
TEST_F(JdfFile, OutOfMemoryNeverLeavesACutFile) {
  for (int64_t k = 1;; ++k) {
    std::filesystem::remove("plant1.jdf");
    SmallProblem p;
    const qor::test::Armed r = qor::test::run_armed(k, [&] { p.write(); });
    const bool exists = std::filesystem::exists("plant1.jdf");
    if (p.istat == 1) {
      EXPECT_EQ(bytes_of("plant1.jdf"), small_file()) << k;
    } else {
      EXPECT_EQ(p.istat, -1) << k;
      EXPECT_FALSE(exists) << k;
    }
    EXPECT_EQ(p.jac, (std::vector<double>{1.0, 3.0})) << k;
    if (!r.fired) break;
  }
  // The pool has its units back: a later call writes.
  std::filesystem::remove("plant1.jdf");
  for (int i = 0; i < 10; ++i) {
    SmallProblem p;
    p.write();
    ASSERT_EQ(p.istat, 1) << i;
  }
  EXPECT_EQ(bytes_of("plant1.jdf"), small_file());
}

// ---- read mode --------------------------------------------------------------------------------

TEST_F(JdfFile, ReadModeGivesBackWhatWasWritten) {
  SmallProblem w;
  w.ivusr = {2, 1};
  w.write();
  QORMDL.NMOD = 0;
  QORMDL.MODIDX[0] = 7;
  std::memset(QORMDL.UNAME[0], ' ', 32);
  QORUTB.IVPTR[0] = QORUTB.IVPTR[1] = 0;
  QORSPR.NPLT = 0;
  reset_channels();

  ReadBack r;
  r.istat = 1;
  r.call(1);
  EXPECT_EQ(r.istat, 1);
  EXPECT_EQ(r.neq, 1);
  EXPECT_EQ(r.njread, 2);
  EXPECT_EQ(r.jcol, (std::vector<int64_t>{1, 2, -1, -1}));
  EXPECT_EQ(r.jrow, (std::vector<int64_t>{1, 1, -1, -1}));  // the row of each entry
  EXPECT_EQ(r.jac, (std::vector<double>{1.0, 3.0, -1.0, -1.0}));
  EXPECT_EQ(r.ng, 1);
  EXPECT_EQ(r.iobj, (std::vector<int64_t>{2, -1, -1, -1}));
  EXPECT_EQ(r.gobj, (std::vector<double>{4.0, -1.0, -1.0, -1.0}));
  EXPECT_EQ(QORMDL.NMOD, 1);
  EXPECT_EQ(QORMDL.MODIDX[0], 1);
  EXPECT_EQ(std::string(QORMDL.UNAME[0], 32), padded("UNIT1", 32));
  EXPECT_EQ(QORUTB.IVPTR[0], 1);
  EXPECT_EQ(QORUTB.IVPTR[1], 3);
  EXPECT_EQ(r.nv, 2);
  EXPECT_EQ(r.x, (std::vector<double>{1.5, -2.5, -1.0, -1.0}));
  // The texts by position, the names upper-cased.
  EXPECT_EQ(r.prbtyp, "ND??");
  EXPECT_EQ(r.spctyp, " O??");
  EXPECT_EQ(r.desc(1), padded("TEMP", kXdesc));
  EXPECT_EQ(r.desc(2), padded("FEED FLOW", kXdesc));
  EXPECT_EQ(r.name(1), padded("UNIT1.TEMP", kXname));
  EXPECT_EQ(r.name(2), padded("UNIT1.FEED", kXname));
  EXPECT_EQ(r.desc(3), std::string(kXdesc, '?'));
  EXPECT_EQ(QORSPR.NPLT, 2);
  EXPECT_EQ(lines(kStd), Lines{" Now reading from plant1.jdf ..."});
  EXPECT_EQ(lines(kOut), Lines{});
}

TEST_F(JdfFile, ReadModeTakesTheNameOfAFailedSolve) {
  put_file("fail.jdf", small_file());
  ReadBack r;
  r.istat = 0;
  r.call(1);
  EXPECT_EQ(r.istat, 0);
  EXPECT_EQ(r.nv, 2);
  EXPECT_EQ(lines(kStd), Lines{" Now reading from fail.jdf ..."});
}

// No gradient entry: a warning without empty lines inside its frames, and
// the rest of the file is read.
TEST_F(JdfFile, FileWithoutGradientIsReadWithAWarning) {
  put_file("plant1.jdf", jacobian_records() + rec(i64(0)) + unit_records() + variable_records() +
                             rec(i64(1)));
  ReadBack r;
  r.call(1);
  EXPECT_EQ(r.istat, 1);
  EXPECT_EQ(r.ng, 0);
  EXPECT_EQ(r.nv, 2);
  EXPECT_EQ(lines(kOut), (Lines{"", kWarning, at16("Warning: Number of non-zero derivatives of the"),
                                at16("objective function indicated by plant1.jdf"),
                                at16("equals      0"), kClose}));
}

TEST_F(JdfFile, CapacityBoxesGiveTheCountsAndTheAction) {
  const std::string dashes(44, '-');
  const Lines rebuild_nmax = {dashes, "Action: Change NMAX in QORSIZ, then rebuild",
                              "the [QOR] Solution Analysis executable with the ",
                              "TRELDA utility.                                 "};
  struct Case {
    std::string file;
    int64_t nmax, nzmax, istat;
    Lines text;
  } cases[] = {
      {small_file(), 4, 1, -7,
       {"The number of nonzeros in the plant1.jdf",
        "jacobian is greater than the NZMAX parameter", "in the QORSIZ file in the QOR directory:",
        "Non-zeros in jacobian =       2", "NZMAX                 =       1", dashes,
        "Action: Change NZMAX in QORSIZ, then rebuild",
        "the [QOR] Solution Analysis executable with the ",
        "TRELDA utility.                                 "}},
      {jacobian_records() + rec(i64(5)), 4, 4, -9,
       {"The number of nonzeros in theplant1.jdf", "gradient of the objective function is greater",
        "than the NMAX parameter ", "in the QORSIZ file in the QOR directory:",
        "Non-zeros in gradient =      5", "NMAX                  =      4"}},
      {jacobian_records() + gradient_records() + unit_records() + rec(i64(3)), 2, 4, -11,
       {"The number of variables in plant1.jdf is greater", "than the NMAX parameter ",
        "in the QORSIZ file in the QOR directory:", "Number of variables   =      3",
        "NMAX                  =      2"}},
      {jacobian_records() + gradient_records() + rec(i64(6501)), 4, 4, -13,
       {"The number of Models in plant1.jdf is greater", "than the NU parameter ",
        "in the QORPAR file in the QOR directory:", "Number of Models =   6501",
        "NU               =   6500", dashes, "Action: Please contact Velmora for QOR support.",
        "A new version of QOR will have to be generated ",
        "with sizing for number of models increased"}},
  };
  for (Case& c : cases) {
    reset_channels();
    put_file("plant1.jdf", c.file);
    if (c.istat == -9 || c.istat == -11)
      c.text.insert(c.text.end(), rebuild_nmax.begin(), rebuild_nmax.end());
    ReadBack r;
    r.nmax = c.nmax;
    r.nzmax = c.nzmax;
    r.call(1);
    EXPECT_EQ(r.istat, c.istat);
    Lines want = error_box(c.text);
    for (std::string& s : want)
      while (!s.empty() && s.back() == ' ') s.pop_back();
    EXPECT_EQ(lines(kOut), want) << c.istat;
  }
}

// Every failure of a read: its status, the first line of its box, and a
// unit table left as it was when the unit count is refused.
TEST_F(JdfFile, DamagedFilesAreRefusedSectionBySection) {
  const std::string jac = jacobian_records(), grad = gradient_records(), units = unit_records(),
                    vars = variable_records(), neq = rec(i64(1));
  const std::string all = jac + grad + units + vars + neq;
  std::string bad_marker = all;
  bad_marker[4 + 8] = 0x07;  // the trailing count of the first record
  std::string long_first = rec(i64(2) + i64(0)) + all.substr(16);
  const auto reading = [](const std::string& what) { return "  Error reading " + what + " from plant1.jdf"; };
  enum class Units { kept, count_only, read };
  constexpr Units kept = Units::kept, count_only = Units::count_only, read = Units::read;
  struct Case {
    std::string label, file;
    int64_t istat;
    std::string first_line;
    Units units;  // what became of the unit table
  } cases[] = {
      {"no file", "", -2, "  Error opening existing JDF file plant1.jdf", kept},
      {"empty file", std::string(), -3, reading("jacobian data"), kept},
      {"no entry", rec(i64(0)), -8, "Error: Number of non-zero Jacobian elements", kept},
      {"negative entries", rec(i64(-4)), -8, "Error: Number of non-zero Jacobian elements", kept},
      {"cut inside an entry", jac.substr(0, jac.size() - 3), -3, reading("jacobian data"), kept},
      {"entry missing", jac.substr(0, jac.size() - 32), -3, reading("jacobian data"), kept},
      {"wrong trailing count", bad_marker, -3, reading("jacobian data"), kept},
      {"count of 16 bytes", long_first, -3, reading("jacobian data"), kept},
      {"no gradient", jac, -4, reading("gradient data"), kept},
      {"cut gradient", jac + grad.substr(0, grad.size() - 1), -4, reading("gradient data"), kept},
      {"no units", jac + grad, -13, reading("model data"), kept},
      {"negative units", jac + grad + rec(i64(-1)) + rec(i64(1)) + vars + neq, -13,
       reading("model data"), kept},
      {"cut unit", jac + grad + units.substr(0, 16 + 20), -13, reading("model data"), count_only},
      {"no first variable after the units", jac + grad + units.substr(0, units.size() - 16), -13,
       reading("model data"), read},
      {"no variables", jac + grad + units, -5, reading("variable data"), read},
      {"zero variables", jac + grad + units + rec(i64(0)), -10, "Error: Number of variables", read},
      {"cut variable", jac + grad + units + vars.substr(0, vars.size() - 50), -5,
       reading("variable data"), read},
      {"no equations", jac + grad + units + vars, -6, reading("equation data"), read},
      {"zero equations", jac + grad + units + vars + rec(i64(0)), -12,
       "Error: Number of equations", read},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("plant1.jdf");
    if (c.label != "no file") put_file("plant1.jdf", c.file);
    reset_channels();
    QORMDL.NMOD = 9;
    QORMDL.MODIDX[0] = 7;
    std::memset(QORMDL.UNAME[0], '*', 32);
    QORUTB.IVPTR[0] = -5;
    ReadBack r;
    r.istat = 1;
    r.call(1);
    EXPECT_EQ(r.istat, c.istat) << c.label;
    const Lines out = lines(kOut);
    ASSERT_GE(out.size(), 4u) << c.label;
    EXPECT_EQ(out[1], kError) << c.label;
    EXPECT_EQ(out[3], at16(c.first_line)) << c.label;
    EXPECT_EQ(QORMDL.NMOD, c.units == kept ? 9 : 1) << c.label;
    if (c.units == read) {
      EXPECT_EQ(QORMDL.MODIDX[0], 1) << c.label;
      EXPECT_EQ(std::string(QORMDL.UNAME[0], 32), padded("UNIT1", 32)) << c.label;
    } else {
      EXPECT_EQ(QORMDL.MODIDX[0], 7) << c.label;
      EXPECT_EQ(QORUTB.IVPTR[0], -5) << c.label;
    }
  }
}

// A named pipe in the file's place is no existing JDF file: the open's box
// at once, the unit table kept.
TEST_F(JdfFile, NamedPipeIsNoExistingFile) {
  qor::test::NamedPipe pipe("plant1.jdf");
  reset_channels();
  QORMDL.NMOD = 9;
  ReadBack r;
  r.istat = 1;
  r.call(1);
  EXPECT_EQ(r.istat, -2);
  const Lines out = lines(kOut);
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[3], at16("  Error opening existing JDF file plant1.jdf"));
  EXPECT_EQ(QORMDL.NMOD, 9);
}

// The reader's text lengths must be the writer's: other lengths are a
// variable record of the wrong size.
TEST_F(JdfFile, TextsOfOtherLengthsAreRefused) {
  put_file("plant1.jdf", small_file());
  ReadBack r;
  r.xname_len = kXname - 1;
  r.call(1);
  EXPECT_EQ(r.istat, -5);
  const Lines out = lines(kOut);
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[3], at16("  Error reading variable data from plant1.jdf"));
}

// Whatever allocation fails, a read reports a failure or gives back the
// whole file, and the scratch units go back to their pool.
TEST_F(JdfFile, OutOfMemoryInAReadIsAFailure) {
  put_file("plant1.jdf", small_file());
  for (int64_t k = 1;; ++k) {
    ReadBack r;
    r.istat = 1;
    const qor::test::Armed armed = qor::test::run_armed(k, [&] { r.call(1); });
    if (r.istat == 1) {
      EXPECT_EQ(r.nv, 2) << k;
      EXPECT_EQ(r.name(2), padded("UNIT1.TEMP", kXname)) << k;
    } else {
      EXPECT_LT(r.istat, -1) << k;
    }
    if (!armed.fired) break;
  }
  for (int i = 0; i < 10; ++i) {
    ReadBack r;
    r.istat = 1;
    r.call(1);
    ASSERT_EQ(r.istat, 1) << i;
  }
}

// A failed read keeps what came before the failure: the entries read so
// far, and their count.
TEST_F(JdfFile, FailedReadKeepsTheEntriesBeforeIt) {
  const std::string jac = jacobian_records();
  put_file("plant1.jdf", jac.substr(0, jac.size() - 5));
  ReadBack r;
  r.call(1);
  EXPECT_EQ(r.istat, -3);
  EXPECT_EQ(r.njread, 1);
  EXPECT_EQ(r.jcol[0], 1);
  EXPECT_EQ(r.jac[0], 1.0);
  EXPECT_EQ(r.jcol[1], -1);
}

}  // namespace
