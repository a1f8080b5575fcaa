// The keyword-file reader: the two passes and case qualifiers, the status it
// returns, the first read's copy into the case columns, line numbers in its
// messages, the end-of-read step, and the line interface QOR_KEYWORD.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/settings_files.h"
#include "settings/case_slots.h"
#include "settings/reader_fixture.h"
#include "settings/settings_state.h"
#include "support/named_pipe.h"

namespace qor_test {
namespace {

using Reader = ReaderTest;
namespace dslot = qor::settings::dslot;
namespace qslot = qor::settings::qslot;

int64_t q(int64_t c, int64_t k) { return OPTCAS.CASIPA[c][k]; }
double d(int64_t c, int64_t k) { return OPTCAS.CASRPA[c][k]; }

TEST_F(Reader, QualifiedLineWinsWhereverItStands) {
  struct Case {
    const char* file;
    int64_t maxit;            // the active word
    int64_t col[4];           // slot MAXIT of the case columns
  } cases[] = {
      {"Maximum Iterations (OPT) = 30\nMaximum Iterations = 20\n", 20, {20, 30, 20, 20}},
      {"Maximum Iterations = 20\nMaximum Iterations (OPT) = 30\n", 20, {20, 30, 20, 20}},
      {"Maximum Iterations (SIM) = 7\nMaximum Iterations (REC) = 8\n", 50, {8, 50, 50, 7}},
      {"Maximum Iterations (PARAMETER) = 9\n", 50, {50, 50, 9, 50}},
      {"MAXI ITER = 30\n", 30, {30, 30, 30, 30}},
      {"Maximum Iterations Of The Run = 30\n", 30, {30, 30, 30, 30}},
      {"Maximum Iterations = 5\nMaximum Iterations = 6\n", 6, {6, 6, 6, 6}},
      {"Maximum Iterations () = 11\n", 11, {11, 11, 11, 11}},
      {"maximum iterations = 12  ! comment\n", 12, {12, 12, 12, 12}},
  };
  for (const Case& c : cases) {
    QOR_SETDEF();
    OPTCAS = OPTCAS_block{};
    qor::settings::reset_settings_state();
    EXPECT_EQ(read_ini(c.file), 0) << c.file;
    EXPECT_EQ(ierr_, 0) << c.file;
    EXPECT_EQ(QORPM3.MAXIT, c.maxit) << c.file;
    for (int64_t col = 0; col < 4; ++col)
      EXPECT_EQ(q(col, qslot::MAXIT), c.col[col]) << c.file << col;
  }
  EXPECT_TRUE(console().empty());
}

TEST_F(Reader, QualifiedRealAndProcessWideWords) {
  read_ini(
      "Residual Convergence Tolerance (REC) = 1.5D-4\n"
      "Infinite Bound (OPT) = 1e10\n"
      "Residual Convergence Tolerance = 2e-7\n"
      "Infinite Bound = 1e15\n");
  EXPECT_EQ(OPTCNV.ACCRES, 2e-7);
  EXPECT_DOUBLE_EQ(d(0, dslot::ACCRES), 1.5e-4);
  for (int64_t c = 1; c < 4; ++c) EXPECT_EQ(d(c, dslot::ACCRES), 2e-7);
  EXPECT_EQ(QORBIG.BIGBND, 1e10);  // no slot: the qualified line sets the word in pass 2
}

TEST_F(Reader, FirstReadFillsEveryColumn) {
  QORPM3.MAXIT = 77;
  OPTCNV.ACCRES = 3e-3;
  OPTCAS.CASIPA[1][qslot::Q2_NO_WORD] = 5;  // left alone
  EXPECT_EQ(read(2, "missing"), 0);
  EXPECT_EQ(ierr_, 0);
  for (int64_t c = 0; c < 4; ++c) {
    EXPECT_EQ(q(c, qslot::MAXIT), 77);
    EXPECT_EQ(q(c, qslot::IPRINT), -1);
    EXPECT_EQ(q(c, qslot::MODE), 0);
    EXPECT_EQ(d(c, dslot::ACCRES), 3e-3);
  }
  EXPECT_EQ(q(1, qslot::Q2_NO_WORD), 5);
  // Later reads leave the columns to the files.
  QORPM3.MAXIT = 12;
  read(2, "missing");
  EXPECT_EQ(q(3, qslot::MAXIT), 77);
}

// A named pipe in the place of the settings file or of a keyword
// problem-parameter file is a missing file: read at once, no box.
TEST_F(Reader, NamedPipeIsAMissingFile) {
  qor::test::NamedPipe ini(dir() + "qor.ini"), ppd(dir() + "prob.ppd");
  EXPECT_EQ(read(2), 0);
  EXPECT_EQ(ierr_, 0);
  EXPECT_EQ(read(1, "prob"), 0);
  EXPECT_EQ(ierr_, -1);
  EXPECT_EQ(console(), std::vector<std::string>{});
}

TEST_F(Reader, StatusOfTheRead) {
  // A missing settings file is no failure, a missing problem-parameter file is.
  ierr_ = 0;
  EXPECT_EQ(read(2, "missing"), 0);
  EXPECT_EQ(ierr_, 0);
  EXPECT_EQ(read(1, "missing"), 0);
  EXPECT_EQ(ierr_, -1);
  // Errors inside a file leave no trace in the status: it is the close status.
  EXPECT_EQ(read_ini("Bogus Keyword = 1\nSolution Case = xyz\n"), 2);
  EXPECT_EQ(ierr_, 0);
  console();
  // Under the executive a missing file is read as an empty one: the sizing
  // copies are taken over the case columns again.
  QOREXE.LEXEC = -1;
  for (auto& col : OPTCAS.CASIPA) col[qslot::NU1] = 4, col[qslot::NU2] = 6;
  OPTCAS.CASIPA[2][qslot::NU1] = 40;
  OPTCAS.CASIPA[3][qslot::NU2] = 60;
  QORPM3.MP = QORPM3.KM = 0;
  EXPECT_EQ(read(1, "missing"), 0);
  EXPECT_EQ(ierr_, 0);
  EXPECT_EQ(QORPM3.MP, 40);
  EXPECT_EQ(QORPM3.KM, 60);
}

TEST_F(Reader, SizingCopiesCoverTheActiveCounts) {
  read(2, "missing");  // the first read's copy is behind us
  // The host may have set larger active counts than any column holds.
  for (auto& col : OPTCAS.CASIPA) col[qslot::NU1] = 4, col[qslot::NU2] = 6;
  QORPM3.NU1 = 25;
  QORPM3.NU2 = 3;
  read_ini("QP Hessian Updates (OPT) = 9\n");
  EXPECT_EQ(QORPM3.MP, 25);
  EXPECT_EQ(QORPM3.KM, 9);
}

TEST_F(Reader, HessianUpdatesRaiseTheSizingCopies) {
  read_ini("SQP Hessian Updates = 10\nSQP Hessian Updates (SIM) = 40\n"
           "QP Hessian Updates (OPT) = 50\n");
  EXPECT_EQ(QORPM3.NU1, 10);
  EXPECT_EQ(QORPM3.MP, 40);
  EXPECT_EQ(q(3, qslot::NU1), 40);
  EXPECT_EQ(q(1, qslot::NU2), 50);
  EXPECT_EQ(QORPM3.KM, 50);
}

TEST_F(Reader, PpdFoundUnderEitherCase) {
  put_file("Maximum Iterations = 33\n", "plant.PPD");
  read(1, "plant");
  EXPECT_EQ(ierr_, 0);
  EXPECT_EQ(QORPM3.MAXIT, 33);
  put_file("Maximum Iterations = 34\n", "other.ppd");
  read(1, "other");
  EXPECT_EQ(QORPM3.MAXIT, 34);
}

TEST_F(Reader, ReadOptionsOfTheEntry) {
  const std::string d = dir();
  char titles[5][80];
  std::memset(titles, ' ', sizeof titles);
  put_file("Maximum Iterations = 21\n");
  put_file("Maximum Iterations = 22\n", "plant.ppd");
  struct Case {
    int64_t iopt;
    const char* name;
    int64_t ierr;   // after the call, from 3
    int64_t maxit;
  } cases[] = {{2, "qor", 0, 21}, {1, "plant", 0, 22}, {1, "none", -1, 22}, {2, "none", 0, 22}};
  for (const Case& c : cases) {
    int64_t ierr = 3;
    QOR_INIFIL(d.data(), c.name, &titles[0][0], nullptr, &c.iopt, &ierr, tlen(d),
               tlen(c.name), 80);
    EXPECT_EQ(ierr, c.ierr) << c.iopt << c.name;
    EXPECT_EQ(QORPM3.MAXIT, c.maxit) << c.iopt << c.name;
  }
  EXPECT_TRUE(console().empty());

  // Any other option is refused with a box.
  const int64_t iopt = 5;
  int64_t ierr = 3;
  QOR_INIFIL(d.data(), "qor", &titles[0][0], nullptr, &iopt, &ierr, tlen(d), 3, 80);
  EXPECT_EQ(ierr, 4);
  EXPECT_EQ(console(),
            (std::vector<std::string>{
                "", in15("+---------------------- ERROR ----------------------+"), "",
                in15("  Invalid read option specified in QOR_INIFIL."),
                in15("  Valid options are 0=WRITE, 1=READ PPD, 2=READ INI."), "",
                in15("+---------------------------------------------------+")}));
}

TEST_F(Reader, LineNumbersInBothPasses) {
  EXPECT_EQ(read_ini("! settings\n"
                     "\n"
                     "Maximum Iterations (XYZ) = 3\n"
                     "   Solution Case = 'Optimize!'  ! the case\n"
                     "Solution Case (SIM) = Nonsense\n"
                     "Bogus Word = 1\n"),
            3);
  EXPECT_EQ(QORPM3.MAXIT, 50);
  EXPECT_EQ(QORCAS.ICASE, 1);  // "!" inside apostrophes is no comment
  std::vector<std::string> want =
      error_box("  Invalid keywords identified on line ", 6, "BOGUS WORD = 1",
                {{"  Action : Check the QOR manual for valid keywords."}});
  const auto paren = error_box("  Invalid parenthesis data identified on line ", 3,
                               "MAXIMUM ITERATIONS (XYZ) = 3",
                               {{"  Action : Check the QOR manual for valid keyword data."}});
  const auto data = error_box("  Invalid data identified on line ", 5,
                              "SOLUTION CASE (SIM) = NONSENSE",
                              {{"  Action : Check the QOR manual for valid keyword data."}});
  want.insert(want.end(), paren.begin(), paren.end());
  want.insert(want.end(), data.begin(), data.end());
  EXPECT_EQ(console(), want);
}

TEST_F(Reader, LineSearchIterationsAtTheEndOfTheRead) {
  struct Case {
    const char* file;
    int64_t jstep[4];  // slot JSTEP of the case columns
  } cases[] = {
      {"Line Search Method (OPT) = Aggressive\n", {0, 10, 0, 0}},
      {"Line Search Method = Aggressive\nAggressive Line Search Iterations = -7\n", {7, 7, 7, 7}},
      {"Line Search Method = Conservative\nConservative Line Search Iterations = 4\n",
       {-4, -4, -4, -4}},
      {"Line Search Method (SIM) = Conservative\nConservative Line Search Iterations (SIM) = 3\n"
       "Aggressive Line Search Iterations (REC) = 2\nLine Search Method (REC) = AG\n",
       {2, 0, 0, -3}},
      {"Line Search Method = Normal\n", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    qor::settings::reset_settings_state();
    read(2, "missing");
    for (auto& col : OPTCAS.CASIPA) col[qslot::JSTEP] = 0;
    read_ini(c.file);
    for (int64_t col = 0; col < 4; ++col)
      EXPECT_EQ(q(col, qslot::JSTEP), c.jstep[col]) << c.file << col;
    EXPECT_EQ(OPTCRP.JSTEP, 0) << c.file;  // the active word waits for the case map
  }
  // The arrays persist: a later file without line-search lines still acts.
  for (auto& col : OPTCAS.CASIPA) col[qslot::JSTEP] = 99;
  read_ini("Maximum Iterations = 3\n");
  for (int64_t col = 0; col < 4; ++col) EXPECT_EQ(q(col, qslot::JSTEP), 99) << col;  // normal
  qor::settings::settings_state().line_search.lsmeth[2] = 1;
  read_ini("Maximum Iterations = 3\n");
  EXPECT_EQ(q(2, qslot::JSTEP), 10);
}

TEST_F(Reader, OtherPassSkipsListContinuations) {
  units({"A", "B", "C", "D"});
  EXPECT_EQ(read_ini("Inactive Models = A,\n"
                     "  ! a comment inside the list\n"
                     "  B,\n"
                     "  C\n"
                     "SET LONG = x,\n"
                     "  y\n"
                     "Maximum Iterations (OPT) = 4\n"),
            0);
  EXPECT_TRUE(console().empty());
  EXPECT_EQ(std::string(QORMDA.MODACT, 4), std::string("***\0", 4));
  EXPECT_EQ(symbol_value("LONG"), "X,Y");
  EXPECT_EQ(q(1, qslot::MAXIT), 4);
  // A qualified list line is read in pass 2 and passed over in pass 1.
  EXPECT_EQ(read_ini("Active Models (OPT) = A,\n"
                     "  D\n"
                     "Maximum Iterations = 8\n"),
            0);
  EXPECT_TRUE(console().empty());
  EXPECT_EQ(std::string(QORMDA.MODACT, 4), std::string(" ** ", 4));
  EXPECT_EQ(QORPM3.MAXIT, 8);
}

TEST_F(Reader, KeywordLineInterface) {
  put_file("\n! comment\n  Search Mode (opt) = 'Advanced'  ! c\nno equals sign here\n");
  KeywordLines k(75, 3, 6);
  const std::string path = dir() + "qor.ini";
  ASSERT_EQ(qor::io::open(k.lun, {.name = path, .status = qor::io::Status::Old}), 0);
  k.next();
  EXPECT_EQ(k.leof, 0);
  EXPECT_EQ(k.keywords(), "SEARCHMODE        ");
  EXPECT_EQ(std::string(k.buf, 31), "SEARCH MODE (OPT) = 'Advanced' ");
  EXPECT_EQ(k.nline, 3);
  EXPECT_EQ((std::vector<int64_t>{k.ivs, k.ive, k.iqs, k.iqe, k.ifs, k.ife, k.ilend}),
            (std::vector<int64_t>{22, 29, 14, 16, 1, 32, 32}));
  k.next();  // rejected by the field parser: counted, blank key words
  EXPECT_EQ(k.leof, 0);
  EXPECT_EQ(k.nerr, 1);
  EXPECT_EQ(k.nline, 4);
  EXPECT_EQ(k.keywords(), std::string(18, ' '));
  k.next();
  EXPECT_EQ(k.leof, -1);
  EXPECT_EQ(k.nline, 4);
  qor::io::close(k.lun);
}

}  // namespace
}  // namespace qor_test
