// Out of memory in the keyword settings reader: every allocation of a read of
// qor.ini (keywords, case qualifiers, SET lines, a unit list, bad lines) and
// of the driver's read of a keyword problem-parameter file is made to fail
// in turn, and so is every allocation of the template writer.  The entry
// must return with its failure status, or with a read that is whole (the
// failure was absorbed by a routine below it) or that never opened the file;
// no file stays connected; the next call must work and leave every option
// (or the template) as a call that never failed does.  The sanitizer build
// checks that nothing leaks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/ppd.h"
#include "platform/units.h"
#include "qor/settings_files.h"
#include "settings/reader_fixture.h"
#include "settings/settings_state.h"
#include "support/alloc_fail.h"

namespace qor_test {
namespace {

const char kIni[] =
    "! settings of the plant\n"
    "Maximum Iterations = 31\n"
    "Residual Convergence Tolerance (OPT) = 1.5D-4\n"
    "SQP Hessian Updates (SIM) = 40\n"
    "Solution Mode = Online:B\n"
    "Line Search Method (REC) = Aggressive\n"
    "Aggressive Line Search Iterations = 7\n"
    "KWL Init File = 'My.Kwl'\n"
    "SET DATA = 'somewhere/'\n"
    "SET MORE = %DATA%x, y,\n"
    "  z\n"
    "Inactive Models = FEED, MIXER\n"
    "Bogus Keyword = 1\n"
    "Maximum Iterations (XYZ) = 3\n";

const char kPpd[] =
    "Solution Case = Parameter\n"
    "Maximum Iterations (PAR) = 17\n"
    "Nonzero Drop Tolerance = 1e-12\n"
    "Eliminate Small Nonzeros = Yes\n"
    "Unstructured LU Factorizations = 10\n"
    "SET PLANT = 'p1'\n";

// The files are read from the current directory, named without one.
class ReaderAllocation : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    units({"FEED", "MIXER", "A"});
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir());
    base_ = snapshot();
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    ReaderTest::TearDown();
  }

  // Every word a read may change: the option blocks, the per-case store, the
  // symbols, the unit activity, the titles and the settings layer's state.
  struct Region {
    void* p;
    size_t n;
  };
  static std::vector<Region> regions() {
    return {{&OPTMOD, sizeof OPTMOD},   {&OPTQPC, sizeof OPTQPC},   {&OPTSCL, sizeof OPTSCL},
            {&OPTCNV, sizeof OPTCNV},   {&OPTSRM, sizeof OPTSRM},   {&OPTRPF, sizeof OPTRPF},
            {&OPTCRP, sizeof OPTCRP},   {&OPTAPX, sizeof OPTAPX},   {&OPTRDF, sizeof OPTRDF},
            {&OPTACT, sizeof OPTACT},   {&OPTADV, sizeof OPTADV},   {&OPTDRP, sizeof OPTDRP},
            {&QORQPP, sizeof QORQPP},   {&QORCAS, sizeof QORCAS},   {&QORPM3, sizeof QORPM3},
            {&QORHSL, sizeof QORHSL},   {&QOR_QOROB1, sizeof QOR_QOROB1},
            {&QORPRT, sizeof QORPRT},   {&OPTCAS, sizeof OPTCAS},   {&QOROPX, sizeof QOROPX},
            {&QORLUW, sizeof QORLUW},   {&QORSYM, sizeof QORSYM},   {&QORMDA, sizeof QORMDA},
            {&QORKWL, sizeof QORKWL},   {&QORFVR, sizeof QORFVR},   {&QORDBG, sizeof QORDBG},
            {&QORBIG, sizeof QORBIG},   {&QORNLT, sizeof QORNLT},   {&QORLSA, sizeof QORLSA},
            {&QORHES, sizeof QORHES},   {&OPTLBL, sizeof OPTLBL},
            {&qor::settings::settings_state(), sizeof(qor::settings::SettingsState)}};
  }
  static std::vector<unsigned char> snapshot() {
    std::vector<unsigned char> s;
    for (const Region& r : regions()) {
      const auto* p = static_cast<const unsigned char*>(r.p);
      s.insert(s.end(), p, p + r.n);
    }
    return s;
  }
  static void restore(const std::vector<unsigned char>& s) {
    size_t at = 0;
    for (const Region& r : regions()) {
      std::memcpy(r.p, s.data() + at, r.n);
      at += r.n;
    }
  }

  // The settings as before the first read of the process, the console read.
  void start() {
    restore(base_);
    console();
  }

  // QOR_INIFIL reading NAME.ini; its status.
  static int64_t inifil(const char* name) {
    const int64_t iopt = 2;
    int64_t ierr = 0;
    char titles[5][80];
    std::memset(titles, ' ', sizeof titles);
    QOR_INIFIL(" ", name, &titles[0][0], nullptr, &iopt, &ierr, 1,
               static_cast<int64_t>(std::strlen(name)), 80);
    return ierr;
  }

  // Call f with its k-th allocation failing; false when f needed fewer.
  template <class F>
  static bool fail_allocation(int64_t k, F&& f) {
    qor::test::FailAllocation fail(k);
    f();
    return fail.fired();
  }

  std::filesystem::path cwd_;
  std::vector<unsigned char> base_;
};

TEST_F(ReaderAllocation, SettingsFile) {
  write_file("qor.ini", kIni);
  start();
  ASSERT_EQ(inifil("missing"), 0);
  const std::vector<unsigned char> missing = snapshot();
  start();
  ASSERT_EQ(inifil("qor"), 0);
  const std::vector<unsigned char> whole = snapshot();
  const std::vector<std::string> boxes = console();
  ASSERT_FALSE(boxes.empty());

  int64_t failures = 0;
  for (int64_t k = 1;; ++k) {
    start();
    int64_t ierr = 0;
    if (!fail_allocation(k, [&] { ierr = inifil("qor"); })) break;
    SCOPED_TRACE("allocation " + std::to_string(k));
    if (ierr == -1) ++failures;
    if (ierr == 0) {
      const std::vector<unsigned char> got = snapshot();
      EXPECT_TRUE(got == whole || got == missing) << "a read reported whole is not";
    }
    EXPECT_FALSE(qor::io::is_open(QORUNT.MCD));
    console();
    EXPECT_EQ(inifil("qor"), 0);
    EXPECT_TRUE(snapshot() == whole) << "the read after the failure differs";
    EXPECT_EQ(console(), boxes);
  }
  EXPECT_GT(failures, 0);  // the reader's own allocations reach its status
}

TEST_F(ReaderAllocation, KeywordProblemParameterFile) {
  write_file("prob.ppd", kPpd);
  QORFVR.IPPDV = 2;
  set_text(QORNAM.PRBNAM, "prob");
  QORNAM.LPRBNM = 5;
  base_ = snapshot();
  start();
  ASSERT_EQ(ppdfil(1), 0);
  const std::vector<unsigned char> whole = snapshot();

  int64_t failures = 0;
  for (int64_t k = 1;; ++k) {
    start();
    int64_t ierr = 0;
    if (!fail_allocation(k, [&] { ierr = ppdfil(1); })) break;
    SCOPED_TRACE("allocation " + std::to_string(k));
    if (ierr == -1) ++failures;
    if (ierr == 0) {
      EXPECT_TRUE(snapshot() == whole) << "a read reported whole is not";
    }
    EXPECT_FALSE(qor::io::is_open(QORUNT.MCD));
    EXPECT_EQ(ppdfil(1), 0);
    EXPECT_TRUE(snapshot() == whole) << "the read after the failure differs";
  }
  EXPECT_GT(failures, 0);
  new_records(kOut);
}

// A line the field parser rejects writes a box; memory running out while
// the box is composed ends the file for the caller and counts the line once,
// and the next call reads on.
TEST_F(ReaderAllocation, KeywordLine) {
  write_file("lines.ini", "no equals sign here\nSearch Mode = Scaled\n");
  KeywordLines k(75, 5, 4);
  ASSERT_EQ(qor::io::open(k.lun, {.name = "lines.ini", .status = qor::io::Status::Old}), 0);
  const bool fired = fail_allocation(1, [&] { k.next(); });
  const int64_t leof_failed = k.leof, nerr_failed = k.nerr;
  k.next();
  qor::io::close(k.lun);
  ASSERT_TRUE(fired);
  EXPECT_EQ(leof_failed, -1);
  EXPECT_EQ(nerr_failed, 1);
  EXPECT_EQ(k.leof, 0);
  EXPECT_EQ(k.nline, 2);
  EXPECT_EQ(k.keywords().substr(0, 8), "SEARMODE");
  console();
}

TEST_F(ReaderAllocation, Template) {
  set_text(OPTLBL.PPDTTL[2], "    Plant X  ");
  QORPM3.MAXIT = 21;
  const int64_t iopt = 0;
  auto write = [&] {
    int64_t ierr = 0;
    QOR_INIFIL(" ", "prob", OPTLBL.PPDTTL[0], nullptr, &iopt, &ierr, 1, 4, 80);
    return ierr;
  };
  ASSERT_EQ(write(), 0);
  const std::vector<std::string> want = read_lines("prob.PPD");
  ASSERT_EQ(want.size(), 25u);

  int64_t failures = 0;
  for (int64_t k = 1;; ++k) {
    int64_t ierr = 0;
    if (!fail_allocation(k, [&] { ierr = write(); })) break;
    SCOPED_TRACE("allocation " + std::to_string(k));
    if (ierr != 0) ++failures;
    if (ierr == 0) {
      EXPECT_EQ(read_lines("prob.PPD"), want) << "a template reported written is not";
    }
    EXPECT_FALSE(qor::io::is_open(QORUNT.MCD));
    EXPECT_EQ(write(), 0);
    EXPECT_EQ(read_lines("prob.PPD"), want);
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace qor_test
