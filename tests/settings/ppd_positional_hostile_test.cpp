// The positional problem-parameter file against hostile content: files that
// end before their first field line, and reals that are not finite.  The
// reproducers under tests/data/hostile are read as they are; the same faults
// are then placed one at a time in an otherwise valid file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/data_blocks.h"
#include "ppd_fixture.h"
#include "platform/units.h"
#include "qor/ppd.h"
#include "support/alloc_fail.h"

namespace {

using Records = std::vector<std::string>;

// The bytes of a block, to show that a failed read left it as it was.
template <class B>
std::string bytes(const B& block) {
  return std::string(reinterpret_cast<const char*>(&block), sizeof block);
}

// Every word a positional read may set, the titles included.
struct Options {
  std::string mod, cas, scl, qpp, rpf, rdf, pm3, cnv, qpc, crp, drp, apx, srm, lbl;
  static Options now() {
    return {bytes(OPTMOD), bytes(QORCAS), bytes(OPTSCL), bytes(QORQPP), bytes(OPTRPF),
            bytes(OPTRDF), bytes(QORPM3), bytes(OPTCNV), bytes(OPTQPC), bytes(OPTCRP),
            bytes(OPTDRP), bytes(OPTAPX), bytes(OPTSRM), bytes(OPTLBL)};
  }
  bool operator==(const Options&) const = default;
};

class PositionalHostile : public qor_test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    QORFVR.IPPDV = 1;
    name_problem("prob");
  }

  // Words that differ from what any of the files below would give them, and
  // that the option checks would change if they ran (a drop tolerance with
  // elimination off).
  static void distinctive_words() {
    for (int i = 0; i < 5; ++i)
      qor_test::set_text(OPTLBL.PPDTTL[i], "Kept title " + std::to_string(i + 1));
    OPTMOD.MODE = 2;
    QORCAS.ICASE = 3;
    QORCAS.JSAVE = 0;
    OPTRDF.IRDCAS = 1;
    OPTSCL.ISCFLG = 0;
    QORQPP.JPRINT = 1;
    OPTRPF.RPTFILE = 0;
    QORPM3.MAXIT = 77;
    OPTCNV.ACCRES = 3e-5;
    OPTCNV.ACCOBJ = 4e-5;
    QORPM3.EPS = 5e-7;
    OPTAPX.IELIM = 0;
    OPTDRP.XPRM = 1e-9;
  }

  void copy_reproducer(const std::string& leaf) {
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/tests/data/hostile/" + leaf,
                     std::ios::binary);
    ASSERT_TRUE(in) << leaf;
    std::stringstream ss;
    ss << in.rdbuf();
    write_file("prob.PPD", ss.str());
  }

  // The file the writer makes of the current words, with the value columns
  // (11 to 20) of some field lines replaced.
  void write_with(const std::vector<std::pair<int, std::string>>& values) {
    ASSERT_EQ(ppdfil(0), 0);
    std::vector<std::string> lines = read_lines("prob.PPD");
    for (const auto& [line, v] : values) lines.at(line - 1).replace(10, 10, qor_test::padded(v, 10));
    std::string f;
    for (const std::string& l : lines) f += l + "\n";
    write_file("prob.PPD", f);
  }

  // Whether the console shows the read-error box of prob.PPD, once.
  bool read_box_shown() {
    const Records got = new_records(kStd);
    const std::string in(15, ' ');
    return got.size() == 12 && got[3] == pad(in + "  Error reading plant parameters file ") &&
           got[5] == pad(in + dir() + "prob.PPD") &&
           got[7] == pad(in + "  Possible improper variable types trying to be read");
  }
};

// A file that ends before line 7 holds no option: the read fails with the
// read-error box and changes nothing, neither the titles nor the solution
// case and mode that decoding an empty set of texts would reset.
TEST_F(PositionalHostile, FileWithoutFieldLineChangesNothing) {
  for (const char* leaf : {"ppd_pos_empty.PPD", "ppd_pos_onetitle.PPD"}) {
    SCOPED_TRACE(leaf);
    distinctive_words();
    copy_reproducer(leaf);
    const Options before = Options::now();
    EXPECT_EQ(ppdfil(1), -1);
    EXPECT_TRUE(read_box_shown());
    EXPECT_TRUE(Options::now() == before);
  }
}

// Where the file stops decides: up to line 6 it is not a problem-parameter
// file; from its first field line on, the titles and that field are taken.
TEST_F(PositionalHostile, FirstFieldLineMakesTheFile) {
  struct Case {
    int lines;  // lines the file holds
    bool read;
  } cases[] = {{1, false}, {5, false}, {6, false}, {7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    distinctive_words();
    std::string f;
    for (int i = 1; i <= c.lines; ++i)
      f += i == 7 ? "Maxit   =>        12\n" : "Title " + std::to_string(i) + "\n";
    write_file("prob.PPD", f);
    const Options before = Options::now();
    EXPECT_EQ(ppdfil(1), c.read ? 0 : -1);
    if (c.read) {
      EXPECT_EQ(std::string(OPTLBL.PPDTTL[0], 80), qor_test::padded("Title 1", 80));
      EXPECT_EQ(QORPM3.MAXIT, 12);
      EXPECT_TRUE(new_records(kStd).empty());
    } else {
      EXPECT_TRUE(read_box_shown());
      EXPECT_TRUE(Options::now() == before);
    }
  }
}

// The reproducers give NaN, an infinity or an overflowing exponent to the
// residual tolerance: the read fails there, the tolerance keeps its value,
// and the texts are not decoded (mode and case stay).
TEST_F(PositionalHostile, NonFiniteToleranceFailsTheRead) {
  for (const char* leaf : {"ppd_pos_nan.PPD", "ppd_pos_inf.PPD"}) {
    SCOPED_TRACE(leaf);
    distinctive_words();
    copy_reproducer(leaf);
    EXPECT_EQ(ppdfil(1), -1);
    EXPECT_TRUE(read_box_shown());
    EXPECT_EQ(OPTCNV.ACCRES, 3e-5);
    EXPECT_EQ(OPTCNV.ACCOBJ, 4e-5);
    EXPECT_EQ(QORPM3.EPS, 5e-7);
    EXPECT_EQ(QORPM3.MAXIT, 50);  // read before the bad field, as for any bad field
    EXPECT_EQ(OPTMOD.MODE, 2);
    EXPECT_EQ(QORCAS.ICASE, 3);
  }
}

// Each real field of a valid file given a value that is not finite: in
// lines 7 to 30 the read fails with its box, in lines 31 to 39 the field is
// skipped and the fields after it are still read; either way the word keeps
// the value it had.
TEST_F(PositionalHostile, NonFiniteRealInEachField) {
  struct Field {
    int line;
    double* word;
  } fields[] = {
      {12, &OPTCNV.ACCRES}, {13, &OPTCNV.ACCOBJ}, {14, &QORPM3.EPS},   {27, &OPTQPC.SYSTOL},
      {28, &OPTCNV.MU},     {29, &QORQPP.PSIGRD}, {30, &OPTCNV.RADIUS}, {32, &OPTCRP.STEP0},
      {36, &OPTDRP.XPRM},   {39, &OPTAPX.RATTOL},
  };
  const char* values[] = {"NaN", "-nan", "Infinity", "-INF", "9D+999", "-9D+999", "1.0E+400"};
  for (const auto& f : fields) {
    for (const char* value : values) {
      SCOPED_TRACE(std::to_string(f.line) + " \"" + value + "\"");
      defaults();
      QORFVR.IPPDV = 1;
      OPTAPX.IELIM = 1;  // a positive drop tolerance stays through the checks
      const double kept = 0.125;
      *f.word = kept;
      OPTCRP.CITR = 99;
      write_with({{f.line, value}, {33, "4"}});  // Istep0: after every lenient real but Rattol
      const bool strict = f.line <= 30;
      EXPECT_EQ(ppdfil(1), strict ? -1 : 0);
      EXPECT_EQ(*f.word, kept);
      if (strict) {
        EXPECT_TRUE(read_box_shown());
      } else {
        EXPECT_TRUE(new_records(kStd).empty());
        if (f.line < 33) {
          EXPECT_EQ(OPTCRP.CITR, 4);
        }
      }
    }
  }
}

// The edges of the range stay values: an exponent that underflows reads as
// zero, a large finite one as itself.
TEST_F(PositionalHostile, ExtremeFiniteRealsAreTaken) {
  struct Case {
    const char* value;
    double want;
  } cases[] = {{"1D-999", 0.0}, {"-1D-999", 0.0}, {"1.0D+300", 1e300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    defaults();
    QORFVR.IPPDV = 1;
    write_with({{12, c.value}});
    EXPECT_EQ(ppdfil(1), 0);
    EXPECT_EQ(OPTCNV.ACCRES, c.want);
    EXPECT_TRUE(new_records(kStd).empty());
  }
}

// What the writer puts down reads back as a value, even at the ends of the
// range where two digits round past the largest real.
TEST_F(PositionalHostile, WrittenRealsReadBack) {
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Case {
    double written, read;
  } cases[] = {
      {kMax, 1.7e308},   {-kMax, -1.7e308}, {1.76e308, 1.7e308}, {1.74e308, 1.7e308},
      {1.2e-300, 1.2e-300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    defaults();
    QORFVR.IPPDV = 1;
    OPTCNV.MU = c.written;  // a word the checks leave alone
    ASSERT_EQ(ppdfil(0), 0);
    OPTCNV.MU = 1.0;
    EXPECT_EQ(ppdfil(1), 0);
    EXPECT_DOUBLE_EQ(OPTCNV.MU, c.read);
    EXPECT_TRUE(new_records(kStd).empty());
  }
}

// An underflow reads as zero; where the option must be positive the checks
// after the file put back its start value, elsewhere zero stands.
TEST_F(PositionalHostile, UnderflowWherePositiveIsCorrected) {
  struct Case {
    int line;
    double* word;
    double want;
  } cases[] = {
      {14, &QORPM3.EPS, 1e-6}, {30, &OPTCNV.RADIUS, 1e20}, {32, &OPTCRP.STEP0, 0.1},
      {12, &OPTCNV.ACCRES, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    defaults();
    QORFVR.IPPDV = 1;
    *c.word = 0.5;
    write_with({{c.line, "1D-999"}});
    EXPECT_EQ(ppdfil(1), 0);
    EXPECT_EQ(*c.word, c.want);
    EXPECT_TRUE(new_records(kStd).empty());
  }
}

// Out of memory while a positional file is read or written: the call fails
// (IERR -1) or is whole, the file is closed, and the next call works and
// gives what a call that never failed gives.
TEST_F(PositionalHostile, AllocationFailures) {
  auto start = [&] {
    defaults();
    QORFVR.IPPDV = 1;
    QORPM3.MAXIT = 42;
    OPTCNV.ACCRES = 2.5e-5;
    QORLUW.LICN = 330;
  };
  start();
  ASSERT_EQ(ppdfil(0), 0);
  const std::vector<std::string> file = read_lines("prob.PPD");
  start();
  ASSERT_EQ(ppdfil(1), 0);
  const Options whole = Options::now();

  for (const int64_t mode : {1, 0}) {
    int64_t failures = 0;
    for (int64_t k = 1;; ++k) {
      start();
      int64_t ierr = 0;
      bool fired = false;
      {
        qor::test::FailAllocation fail(k);
        ierr = ppdfil(mode);
        fired = fail.fired();
      }
      if (!fired) break;
      SCOPED_TRACE("mode " + std::to_string(mode) + ", allocation " + std::to_string(k));
      if (ierr == -1) ++failures;
      else EXPECT_EQ(ierr, 0);
      EXPECT_FALSE(qor::io::is_open(QORUNT.MCD));
      start();
      EXPECT_EQ(ppdfil(mode), 0);
      if (mode == 1) {
        EXPECT_TRUE(Options::now() == whole);
      } else {
        EXPECT_EQ(read_lines("prob.PPD"), file);
      }
    }
    EXPECT_GT(failures, 0) << "mode " << mode;
  }
  new_records(kStd);
  new_records(kOut);
}

}  // namespace
