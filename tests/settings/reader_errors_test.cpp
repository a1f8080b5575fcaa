// The keyword-file reader on bad lines: every box the reader writes, with the
// previous value kept and the line counted, reals that are not finite, and
// the old-format warning, which waits for the operator only at a terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "settings/case_slots.h"
#include "settings/reader_fixture.h"

namespace qor_test {
namespace {

using ReaderErrors = ReaderTest;

const std::string kDataKind = "  Invalid data identified on line ";
const std::string kDataAction = "  Action : Check the QOR manual for valid keyword data.";

TEST_F(ReaderErrors, BadLineKeepsPreviousValue) {
  struct Case {
    const char* line;      // line 2 of the file; line 1 sets the previous value
    const char* before;    // line 1
    int64_t* word;         // the word that must keep its value
    int64_t want;
    const char* kind;
    std::vector<std::vector<std::string>> own;
  } cases[] = {
      {"Maximum Iterations = fifty", "Maximum Iterations = 40", &QORPM3.MAXIT, 40,
       "  Invalid data identified on line ", {{kDataAction}}},
      {"Maximum Iterations = ", "Maximum Iterations = 40", &QORPM3.MAXIT, 40,
       "  Invalid data identified on line ", {{kDataAction}}},
      {"Maximum Iterations = -", "Maximum Iterations = 40", &QORPM3.MAXIT, 40,
       "  Invalid data identified on line ", {{kDataAction}}},
      {"Line Search Algorithm = none", "Line Search Algorithm = 2", &QORLSA.LSALG, 2,
       "  Invalid data identified on line ", {{kDataAction}}},
      {"Solution Mode = ONLINE:X", "Solution Mode = Online", &OPTMOD.MODE, 1,
       "  Invalid data identified on line ", {{kDataAction}}},
      {"Solution Case = Estimate", "Solution Case = Simulate", &QORCAS.ICASE, 3,
       "  Invalid data identified on line ", {{kDataAction}}},
      {"Solution Case (OPT) = Estimate", "Solution Case = Simulate", &QORCAS.ICASE, 3,
       "  Invalid data identified on line ", {{kDataAction}}},
      {"QOR File Type = Text", "QOR File Type = Binary", &QOROPX.MVFT, 1,
       "  Invalid data identified on line ", {{kDataAction}}},
      {"Maximum Iterations (XYZ) = 3", "Maximum Iterations = 40", &QORPM3.MAXIT, 40,
       "  Invalid parenthesis data identified on line ", {{kDataAction}}},
      {"Maximum Count = 3", "Maximum Iterations = 40", &QORPM3.MAXIT, 40,
       "  Invalid keywords identified on line ",
       {{"  Action : Check the QOR manual for valid keywords."}}},
      {"XPROP DEBUG = 2", "X Property Debug = 1", &QORDBG.DPCL, 1,
       "  Invalid keywords identified on line ",
       {{"  Action : Check the QOR manual for valid keywords."}}},
      {"SET X IN FOO = A", "Maximum Iterations = 40", &QORSYM.NSYM, 0,
       "  Invalid data identified on line ", {{"  Invalid operating system specified"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_ini(std::string(c.before) + "\n" + c.line + "\n"), 1) << c.line;
    EXPECT_EQ(ierr_, 0) << c.line;
    EXPECT_EQ(*c.word, c.want) << c.line;
    std::string field = c.line;
    for (char& ch : field) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(console(), error_box(c.kind, 2, rtrim(field), c.own)) << c.line;
  }
}

TEST_F(ReaderErrors, NumericValueWithoutDigitsKeepsTheReal) {
  read_ini("Residual Convergence Tolerance = 1e-5\n"
           "Residual Convergence Tolerance = abc\n"
           "Objective Convergence Tolerance = .5\n"
           "Nonzero Drop Tolerance = -.\n");
  EXPECT_EQ(OPTCNV.ACCRES, 1e-5);
  EXPECT_EQ(OPTCNV.ACCOBJ, 0.5);
  EXPECT_EQ(OPTDRP.XPRM, 0.0);
  EXPECT_EQ(OPTCAS.CASRPA[2][qor::settings::dslot::ACCRES], 1e-5);
}

// A real that is not finite is invalid data and the option keeps its value;
// one that underflows is taken as 0 (the option checks judge it).  A count
// takes the digits up to the first other character, as any integer value.
TEST_F(ReaderErrors, NonFiniteRealIsInvalidData) {
  struct Option {
    const char* keyword;
    const char* before;  // the value of line 1
    double* real;        // the word, a real, or
    int64_t* count;      // an integer
  } options[] = {
      {"Residual Convergence Tolerance", "2e-7", &OPTCNV.ACCRES, nullptr},
      {"Creep Step Size", "0.3", &OPTCRP.STEP0, nullptr},
      {"Maximum Iterations", "40", nullptr, &QORPM3.MAXIT},
  };
  struct Value {
    const char* text;
    bool invalid_real;    // a real option keeps its value with the box
    double real;          // else the real taken
    bool invalid_count;   // likewise for the count
    int64_t count;
  } values[] = {
      {"NaN", true, 0, true, 0},         {"Infinity", true, 0, true, 0},
      {"-Infinity", true, 0, true, 0},   {"9D+999", true, 0, false, 9},
      {"-9D+999", true, 0, false, -9},   {"1D-999", false, 0.0, false, 1},
      {"1.5D+308", false, 1.5e308, false, 1},
  };
  for (const Option& o : options) {
    for (const Value& v : values) {
      const std::string line = std::string(o.keyword) + " = " + v.text;
      SCOPED_TRACE(line);
      const bool invalid = o.real != nullptr ? v.invalid_real : v.invalid_count;
      EXPECT_EQ(read_ini(std::string(o.keyword) + " = " + o.before + "\n" + line + "\n"),
                invalid ? 1 : 0);
      if (o.real != nullptr) {
        EXPECT_EQ(*o.real, invalid ? std::stod(o.before) : v.real);
      } else {
        EXPECT_EQ(*o.count, invalid ? std::stoll(o.before) : v.count);
      }
      std::string field = line;
      for (char& ch : field) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (invalid) {
        EXPECT_EQ(console(), error_box(kDataKind, 2, field, {{kDataAction}}));
      } else {
        EXPECT_TRUE(console().empty());
      }
    }
  }
}

TEST_F(ReaderErrors, RejectedFieldIsAlsoAnUnknownKeyword) {
  EXPECT_EQ(read_ini("Maximum Iterations 30\n"), 2);  // the parser's count and the reader's
  const std::vector<std::string> lines = console();
  EXPECT_TRUE(has_line(lines, in15("  Invalid keywords identified on line      1")));
  EXPECT_EQ(QORPM3.MAXIT, 50);
}

TEST_F(ReaderErrors, OldPositionalFileReadAsKeywordForm) {
  // Under the executive the operator is not waited for, and the console
  // lines go to the host's history.
  QOREXE.LEXEC = -1;
  std::string file;
  for (int i = 1; i <= 7; ++i) file += "Title line " + std::to_string(i) + "\n";
  file += "Iprint  =>        -1  ! Print frequency\n";
  EXPECT_GE(read_ini(file), 1);
  const std::string keywords = "Invalid keywords identified on line      8";
  const std::vector<std::string> warning{
      "+-------------------- WARNING ----------------------+",
      "File appears to be old PPD file format.",
      "Note: additional errors will follow.",
      "Action : 1.  Delete file with old PPD file format, or",
      "2.  Set \"PPD Version = 1\" in qor.ini.",
  };
  size_t at = history_.find(keywords);
  ASSERT_NE(at, std::string::npos) << history_;
  for (const std::string& w : warning) {
    at = history_.find(w, at);
    ASSERT_NE(at, std::string::npos) << w;
  }
  // Outside the executive the same file without line 8 gives no warning.
  QOREXE.LEXEC = 0;
  history_.clear();
  file = "Title = 1\nIprint = 2\n";
  EXPECT_EQ(read_ini(file), 2);
  EXPECT_FALSE(has_line(console(), in15("  File appears to be old PPD file format.")));
}

// Standard input on a file (or /dev/null, or a pipe) for the lifetime of the
// object, the descriptor put back afterwards.
class StandardInput {
 public:
  explicit StandardInput(int fd) : saved_(::dup(STDIN_FILENO)) {
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
  }
  ~StandardInput() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;

 private:
  int saved_;
};

// The old-format file of a host with no console: the warning is shown, and
// the read returns without waiting for an Enter that nobody can type.  At a
// terminal the operator is still asked.
TEST_F(ReaderErrors, OldFormatWaitsOnlyAtATerminal) {
  std::ifstream in(QOR_SOURCE_DIR "/tests/data/hostile/ini_oldformat_pause.ini");
  ASSERT_TRUE(in.good());
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string prompt = "    Press ENTER to continue ... ";
  auto has_prompt = [&](const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
      if (l.find(prompt) != std::string::npos) return true;
    return false;
  };
  {
    StandardInput no_console(::open("/dev/null", O_RDONLY));
    ASSERT_EQ(::isatty(STDIN_FILENO), 0);
    // The title lines are rejected by the field parser and are unknown
    // keywords; line 8 is an unknown keyword.
    EXPECT_EQ(read_ini(file), 15);
  }
  std::vector<std::string> lines = console();
  EXPECT_TRUE(has_line(lines, in15("  File appears to be old PPD file format.")));
  EXPECT_FALSE(has_prompt(lines));

  // A terminal on standard input, with the Enter typed ahead.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  ASSERT_EQ(::write(master, "\n", 1), 1);
  {
    StandardInput terminal(slave);
    ASSERT_EQ(::isatty(STDIN_FILENO), 1);
    EXPECT_EQ(read_ini(file), 15);
  }
  ::close(master);
  lines = console();
  EXPECT_TRUE(has_line(lines, in15("  File appears to be old PPD file format.")));
  EXPECT_TRUE(has_prompt(lines));
}

TEST_F(ReaderErrors, ObsoleteWorkSpaceIsInformationOnly) {
  EXPECT_EQ(read_ini("Work Space Factor = 8\n"), 0);
  EXPECT_EQ(QORHSL.LUWSF, 6);
  EXPECT_EQ(console(), (std::vector<std::string>{
                           "", in15("+------------------ Information --------------------+"), "",
                           in15("  Parameter Work Space is an obsolete parameter"), "",
                           in15("  Use \"LU Factorization Work Space\" instead"), "",
                           in15("+---------------------------------------------------+")}));
}

}  // namespace
}  // namespace qor_test
