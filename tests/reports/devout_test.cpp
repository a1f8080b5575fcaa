// The output set-up: where the problem name comes from (the host, qor.dsp,
// neither), the console and report-file banners, the report files outside
// and under the executive, and what happens when one cannot be opened.
// Every case runs in a fresh current directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "platform/units.h"
#include "qor/blocks.h"
#include "qor/reports.h"
#include "reports/report_driver_fixture.h"
#include "support/named_pipe.h"

namespace reports_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// ---- the banners, 80 columns --------------------------------------------------------------
std::string frame(int64_t first = 1) { return std::string(first - 1, ' ') + std::string(81 - first, '*'); }
// A framed row with `text` from `column` (the frame from column `first`).
std::string row(int64_t column = 0, const std::string& text = "", int64_t first = 1) {
  // Columns count from 1 while the string counts from 0, so column 29 writes at index 28. The
  // default column 0 works with empty text alone, because the replacement is then skipped. The row
  // stays 80 characters wide as long as the text ends by column 80; text running further would
  // lengthen it.
  std::string r(80, ' ');
  r[first - 1] = '*';
  r[79] = '*';
  if (!text.empty()) r.replace(column - 1, text.size(), text);
  return r;
}
// The date goes to index 64, which is columns 65 to 72, wherever the notice itself starts. The 37
// characters of the notice end at column 50 from column 14, so the two do not overlap.
std::string notice(int64_t column, bool dated, int64_t first = 1) {
  std::string r = row(column, "Numerical software of the QOR project", first);
  if (dated) r.replace(64, 8, "Jun 2000");
  return r;
}
const std::string kSystem = "QOR OPTIMIZATION SYSTEM";
const std::string kSolutionTitle =
    "O P T I M I Z A T I O N   P R O B L E M   S O L U T I O N   R E P O R T";
const std::string kActiveTitle = "O P T I M I Z A T I O N   A C T I V E   B O U N D S   R E P O R T";

// The title column is a parameter because the titles differ in length and each is roughly centred:
// the 71 characters of the solution title start at column 6, the 65 of the active bounds title at
// column 9.
Lines long_banner(int64_t title_column, const std::string& title) {
  return {frame(),
          row(),
          row(),
          row(29, kSystem),
          row(),
          row(title_column, title),
          row(),
          notice(14, true),
          row(35, "Version 3.50 -0"),
          row(35, "Build   1438"),
          row(),
          frame()};
}

Lines client_banner() {
  auto cells = [](const std::string& a, const std::string& b) {
    // Both halves are padded to 39, which gives rows of 78 columns, not the 80 of the framed
    // banner. The subtraction is unsigned, so a cell text longer than 39 characters would wrap
    // round and make the string constructor throw.
    return a + std::string(39 - a.size(), ' ') + b + std::string(39 - b.size(), ' ');
  };
  return {std::string(78, ' '),
          cells("     QOR sparse nonlinear optimization", "library for plant models"),
          cells("     Solution by sequential quadratic", "programming on a sparse basis"),
          cells("     Reverse-communication interface", "for host programs"),
          std::string(78, ' '),
          std::string(78, ' ')};
}

// The frame starts at column 2 here and column 1 stays blank. The version line lacks the "-0" of
// the report files, and the build line sits one column further right than theirs.
Lines console_banner() {
  return {"",
          "",
          frame(2),
          row(0, "", 2),
          row(0, "", 2),
          row(29, kSystem, 2),
          row(0, "", 2),
          row(8, "O P T I M I Z A T I O N   P R O B L E M   S O L V E R   S Y S T E M", 2),
          row(0, "", 2),
          notice(14, true, 2),
          row(35, "Version 3.50", 2),
          row(36, "Build   1438", 2),
          row(0, "", 2),
          frame(2)};
}

Lines joined(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The lines of a file (records of the report units keep their 80 columns).
Lines file_lines(const fs::path& p) {
  // The report units may still be open with buffered records, so they are flushed before a second
  // stream reads the file. A file that does not exist gives an empty list, not an error.
  qor::io::flush_all();
  std::ifstream in(p);
  Lines out;
  for (std::string s; std::getline(in, s);) out.push_back(s);
  return out;
}
Lines trimmed(Lines l) {
  // For an all-blank line the search returns npos, and npos + 1 wraps to 0, so the whole line is
  // erased. Console text is compared in this form; report files are compared with their trailing
  // blanks.
  for (std::string& s : l) s.erase(s.find_last_not_of(' ') + 1);
  return l;
}

// Gives each case a private current directory and a known start: no executive module, no model
// report, blank PLTA. Cases set pname_ and lpname_, directly or through devout(), call DEVOUT,
// then read back the blocks, the files and the console.
class OutputSetUp : public ReportTest {
 protected:
  static constexpr int64_t kMcd = 67;

  void SetUp() override {
    // The base set-up runs first, so the two blocks saved next hold the state it leaves. TearDown
    // goes the other way round and puts them back before the base class cleans up.
    ReportTest::SetUp();
    saved_plt_ = QORPLT;
    saved_ext_ = QOREXT;
    std::memset(QORPLT.PLTA, ' ', sizeof QORPLT.PLTA);
    QOREXT.EXTMOD = 0;
    QORUNT.MCD = kMcd;
    OPTRPF.RPTFILE = 0;
    old_cwd_ = fs::current_path();
    // Test name and process number together keep cases that run at the same time in separate
    // processes apart. A directory left by an earlier process with the same number is removed
    // before use.
    cwd_ = fs::temp_directory_path() /
           ("qor_devout_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    fs::remove_all(cwd_);
    fs::create_directories(cwd_);
    fs::current_path(cwd_);
  }
  void TearDown() override {
    // The order matters: the units let go of their files, then the process leaves the directory,
    // and then the directory is deleted. The error code overload keeps a failed deletion from
    // throwing out of TearDown.
    for (int64_t u : {QORUNT.OUT, QORUNT.ACT, QORIOU.RPT}) qor::io::close(u);
    fs::current_path(old_cwd_);
    std::error_code ec;
    fs::remove_all(cwd_, ec);
    QORPLT = saved_plt_;
    QOREXT = saved_ext_;
    ReportTest::TearDown();
  }

  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // DEVOUT looks for it.
  void problem_name_file(const std::string& text) { std::ofstream(cwd_ / "qor.dsp") << text; }

  // DEVOUT(IPROG, INAME, PNAME in a 255-character buffer, LPNAME, IPFREQ, SHRDIR).
  void devout(int64_t iprog, int64_t iname, const std::string& name, int64_t ipfreq,
              const std::string& shrdir = "", size_t pname_len = 255) {
    // The name is padded with blanks to the buffer length, or cut if it is longer. lpname_ is not
    // set here, so DEVOUT receives whatever the member holds at the time.
    pname_ = name;
    pname_.resize(pname_len, ' ');
    QOR_DEVOUT_CALL(iprog, iname, ipfreq, shrdir);
  }
  // Passes pname_ and lpname_ as they stand, and DEVOUT may change both. Cases with INAME 2 call
  // this directly after filling the two members. The lengths of the two texts follow as the last
  // arguments.
  void QOR_DEVOUT_CALL(int64_t iprog, int64_t iname, int64_t ipfreq, const std::string& shrdir) {
    DEVOUT(&iprog, &iname, pname_.data(), &lpname_, &ipfreq, shrdir.data(),
           static_cast<int64_t>(pname_.size()), static_cast<int64_t>(shrdir.size()));
  }

  static std::string path() { return qor::ctext_of(QORNAM.PRBNAM).trimmed().str(); }
  // What reached the console: the console unit outside the executive, the
  // host's history under it.
  Lines console() const {
    if (QOREXE.LEXEC == 0) return lines(kStd);
    Lines out;
    std::string s;
    // Lines are cut at each line end and their trailing blanks removed. Text after the last line
    // end is left out of the result. The blank put back in column 1 lets the same expected texts
    // serve both modes.
    for (char ch : history_) {
      if (ch == '\n') {
        s.erase(s.find_last_not_of(' ') + 1);
        out.push_back(s.empty() ? s : " " + s);  // the history drops column 1
        s.clear();
      } else {
        s += ch;
      }
    }
    return out;
  }
  // Whether a box holding `text` reached the console.
  bool console_has(const std::string& text) const {
    // The search goes line by line, so a text that a box breaks over two rows is not found.
    for (const std::string& s : console())
      if (s.find(text) != std::string::npos) return true;
    return false;
  }

  // The files named by the open-failure boxes on the console.
  std::vector<std::string> refused_files() const {
    // A long name is spread over several rows of its box. The rows after the heading are joined,
    // each without its 8 leading columns, until a row starting with "What" ends the name. Taking
    // the smaller of 8 and the row length keeps substr from throwing on a short row.
    std::vector<std::string> names;
    const Lines c = console();
    for (size_t i = 0; i < c.size(); ++i) {
      if (c[i] != "        The report file could not be opened:") continue;
      std::string name;
      for (size_t k = i + 1; k < c.size() && c[k].rfind("        What", 0) != 0; ++k)
        name += c[k].substr(std::min<size_t>(8, c[k].size()));
      names.push_back(name);
    }
    return names;
  }

  fs::path cwd_;
  std::string pname_;
  // No case expects -1 back, so a check on a length such as 7 also shows that DEVOUT stored it.
  int64_t lpname_ = -1;

 private:
  QORPLT_block saved_plt_{};
  QOREXT_block saved_ext_{};
  fs::path old_cwd_;
};

TEST_F(OutputSetUp, OutsideTheExecutiveTheNameFileNamesTheProblemAndTheReports) {
  // The first line is the problem name, the second the base name of the files. Both lengths come
  // back as one more than the characters: 16 + 1 = 17 for the path and 6 + 1 = 7 for plant1.
  problem_name_file("c:\\plants\\plant1\nplant1\n");
  devout(0, 1, "", 1);
  EXPECT_EQ(path(), "C:\\PLANTS\\PLANT1");
  EXPECT_EQ(QORNAM.LPRBNM, 17);
  EXPECT_EQ(lpname_, 7);
  EXPECT_EQ(file_lines(cwd_ / "plant1.out"),
            joined({long_banner(6, kSolutionTitle), client_banner()}));
  EXPECT_EQ(file_lines(cwd_ / "plant1.act"),
            joined({long_banner(9, kActiveTitle), client_banner()}));
  EXPECT_FALSE(fs::exists(cwd_ / "plant1.rpt"));
  EXPECT_EQ(console(), trimmed(joined({console_banner(),
                                       {"", std::string(25, ' ') + "Problem name is C:\\PLANTS\\PLANT1"}})));
  // The units the fixture had connected were closed first: nothing reached their files.
  EXPECT_EQ(records(kOut), Lines{});
  EXPECT_EQ(records(kAct), Lines{});
}

TEST_F(OutputSetUp, ModelReportFileWhenItIsAskedFor) {
  // The base name is in capitals here and the file is still expected in lower case.
  problem_name_file("PLANT1\nPLANT1\n");
  OPTRPF.RPTFILE = 1;
  devout(0, 1, "", 1);
  EXPECT_EQ(file_lines(cwd_ / "plant1.rpt"),
            joined({long_banner(29, "M O D E L   R E P O R T"), client_banner()}));
  EXPECT_TRUE(qor::io::is_open(QORIOU.RPT));
}

TEST_F(OutputSetUp, UnderTheExecutiveTheHostNameAndTheSharedDirectory) {
  QOREXE.LEXEC = 1;
  fs::create_directories(cwd_ / "shr");
  // SHRDIR as a blank-padded host buffer with a NUL.
  devout(0, 1, " plant1 ", 1, (cwd_ / "shr").string() + std::string(1, '\0') + "   ");
  EXPECT_EQ(path(), "PLANT1");
  EXPECT_EQ(QORNAM.LPRBNM, 7);
  EXPECT_EQ(lpname_, 7);
  EXPECT_EQ(std::string(QORPLT.PLTA, 8), " plant1 ");
  const Lines solver = {frame(), row(), row(29, "QOR OPTIMIZATION SOLVER"), row(),
                        row(6, kSolutionTitle), row(), notice(21, false), row(), frame()};
  const Lines active = {frame(), row(), row(), row(29, "QOR OPTIMIZATION SOLVER"), row(),
                        row(9, kActiveTitle), row(), notice(21, false), row(), frame()};
  EXPECT_EQ(file_lines(cwd_ / "shr" / "plant1.qzslv"), solver);
  EXPECT_EQ(file_lines(cwd_ / "shr" / "plant1.qzact"), active);
  // No console banner under the executive; the name is taken without asking.
  EXPECT_EQ(console(), Lines{""});
  // The units the fixture had connected were closed first.
  EXPECT_EQ(records(kOut), Lines{});
  EXPECT_EQ(records(kAct), Lines{});
}

TEST_F(OutputSetUp, UnderTheExecutiveANameWithoutABlankUsesItsWholeLength) {
  QOREXE.LEXEC = 1;
  // The buffer is exactly 6 characters long, so there is no blank to mark the end of the name. The
  // length must still come back as 6 + 1 = 7.
  devout(0, 1, "PLANT1", 1, cwd_.string(), 6);
  EXPECT_EQ(path(), "PLANT1");
  EXPECT_EQ(QORNAM.LPRBNM, 7);
  EXPECT_EQ(lpname_, 7);
  EXPECT_TRUE(fs::exists(cwd_ / "plant1.qzslv"));
  EXPECT_TRUE(fs::exists(cwd_ / "plant1.qzact"));
}

TEST_F(OutputSetUp, UnderTheExecutiveABlankHostNameIsRefusedWithoutAPrompt) {
  QOREXE.LEXEC = 1;
  devout(0, 1, "   ", 1, cwd_.string());
  EXPECT_EQ(path(), "");
  // An empty name has length 0, which is returned as 0 + 1.
  EXPECT_EQ(lpname_, 1);
  EXPECT_TRUE(console_has("ERROR"));
  EXPECT_TRUE(console_has("The host passed a blank problem name and no"));
  EXPECT_TRUE(fs::is_empty(cwd_));
}

TEST_F(OutputSetUp, UnderTheExecutiveABlankHostNameIsTakenFromTheNameFile) {
  QOREXE.LEXEC = 1;
  // The two lines differ on purpose. lpname_ follows the base name, 5 + 1 = 6, where the problem
  // name would give 7, and the report files are named after base2.
  problem_name_file("plant2\nbase2\n");
  devout(0, 1, "", 1, cwd_.string());
  EXPECT_EQ(path(), "PLANT2");
  EXPECT_EQ(lpname_, 6);
  EXPECT_TRUE(fs::exists(cwd_ / "base2.qzslv"));
  EXPECT_FALSE(console_has("ERROR"));
  EXPECT_TRUE(console_has(std::string(25, ' ') + "Problem name is PLANT2"));
}

TEST_F(OutputSetUp, UnderTheExecutiveADefaultNameNeverBringsAPrompt) {
  QOREXE.LEXEC = 1;
  const QORMDF_block saved = QORMDF;
  std::memset(QORMDF.MDEF, ' ', sizeof QORMDF.MDEF);
  std::memcpy(QORMDF.MDEF, "DEFAULT", 7);
  // Should a prompt appear after all, it would read WRONG from this file and the problem name
  // would show it, where an unconnected input could leave the case waiting.
  std::ofstream(cwd_ / "answers") << "WRONG\n";
  qor::io::OpenSpec spec;
  spec.name = "answers";
  spec.status = qor::io::Status::Old;
  ASSERT_EQ(qor::io::open(qor::io::kInputUnit, spec), 0);
  devout(0, 1, "plant1", 1, cwd_.string());
  qor::io::close(qor::io::kInputUnit);
  QORMDF = saved;
  EXPECT_EQ(path(), "PLANT1");
  EXPECT_FALSE(console_has("Enter the model or plant name"));
}

// A named pipe in the place of qor.dsp names nothing, as a missing file:
// the host's blank name is refused at once.
TEST_F(OutputSetUp, ANamedPipeForTheNameFileNamesNothing) {
  QOREXE.LEXEC = 1;
  // Opening a pipe for reading normally waits for a writer, and there is none here, so an ordinary
  // open of qor.dsp would hang the case.
  qor::test::NamedPipe pipe((cwd_ / "qor.dsp").string());
  devout(0, 1, "   ", 1, cwd_.string());
  EXPECT_EQ(path(), "");
  EXPECT_TRUE(console_has("The host passed a blank problem name and no"));
}

TEST_F(OutputSetUp, ANameFileOfOneLineNamesNothing) {
  QOREXE.LEXEC = 1;
  // The second line is missing, so OTHER is dropped as a whole and the host's name stands. The
  // console message that reports a name taken from the file must not appear either.
  problem_name_file("OTHER\n");
  devout(0, 1, "plant1", 1, cwd_.string());
  EXPECT_EQ(path(), "PLANT1");
  EXPECT_FALSE(console_has("Problem name is"));
  EXPECT_TRUE(fs::exists(cwd_ / "plant1.qzslv"));
}

TEST_F(OutputSetUp, AReportFileThatCannotBeOpenedIsNamedAndItsChannelDropped) {
  QOREXE.LEXEC = 1;
  const std::string dir = (cwd_ / "missing").string();
  devout(0, 1, "plant1", 1, dir);
  // The directory does not exist, so both opens fail. The boxes show the names with a backslash
  // between directory and file.
  EXPECT_EQ(refused_files(), (Lines{dir + "\\plant1.qzslv", dir + "\\plant1.qzact"}));
  EXPECT_TRUE(console_has(" WARNING "));
  EXPECT_FALSE(qor::io::is_open(kOut));
  EXPECT_FALSE(qor::io::is_open(kAct));
  // What the run sends there goes nowhere: no file appears under any name.
  p->call();
  EXPECT_EQ(std::distance(fs::directory_iterator(cwd_), fs::directory_iterator()), 0);
}

TEST_F(OutputSetUp, OutsideTheExecutiveAFailedOpenLeavesTheOtherReport) {
  problem_name_file("PLANT1\nPLANT1\n");
  fs::create_directories(cwd_ / "plant1.out");  // a directory where the file should be
  devout(0, 1, "", 1);
  EXPECT_EQ(refused_files(), Lines{"plant1.out"});
  EXPECT_FALSE(qor::io::is_open(kOut));
  EXPECT_EQ(file_lines(cwd_ / "plant1.act"),
            joined({long_banner(9, kActiveTitle), client_banner()}));
}

TEST_F(OutputSetUp, ABaseNameWithoutRoomForItsExtensionIsRefused) {
  // The base has 78 characters, so lpname_ is 79, and with a four-character extension the name
  // needs 82. The box must show it in full, and no file under a shortened name may appear.
  const std::string base(78, 'A');
  pname_ = base + " ";
  pname_.resize(255, ' ');
  lpname_ = 79;
  QOR_DEVOUT_CALL(0, 2, 1, "");
  EXPECT_EQ(refused_files(), (Lines{std::string(78, 'a') + ".out", std::string(78, 'a') + ".act"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(cwd_), fs::directory_iterator()), 0);
}

TEST_F(OutputSetUp, SilentSetUpOpensNoReportFile) {
  problem_name_file("PLANT1\nPLANT1\n");
  // Print frequency 0 suppresses the report files and the console banner, but the name is still
  // established and announced.
  devout(0, 1, "", 0);
  EXPECT_EQ(path(), "PLANT1");
  EXPECT_FALSE(fs::exists(cwd_ / "plant1.out"));
  EXPECT_FALSE(fs::exists(cwd_ / "plant1.act"));
  EXPECT_EQ(console(), (Lines{"", std::string(25, ' ') + "Problem name is PLANT1"}));
  EXPECT_TRUE(buffer_is_free());
}

TEST_F(OutputSetUp, KeptNameBuildsTheFilesFromWhatIsPassed) {
  // With INAME 2 the stored problem name stays as it is, and the files take their base from pname_
  // and lpname_: 4 characters, passed as 5.
  set_path("KEPT");
  pname_ = "BASE";
  pname_.resize(255, ' ');
  lpname_ = 5;
  QOR_DEVOUT_CALL(0, 2, 1, "");
  EXPECT_EQ(path(), "KEPT");
  EXPECT_TRUE(fs::exists(cwd_ / "base.out"));
  EXPECT_TRUE(fs::exists(cwd_ / "base.act"));
  EXPECT_EQ(console(), Lines{});  // no banner without a name to establish
}

TEST_F(OutputSetUp, AnEmptyBaseNameOpensNoFile) {
  size_t boxes = 0;
  // The length passed is one more than the characters, so 1 stands for an empty name, while 0 and
  // -3 would mean a negative length. All three must end in the same refusal.
  for (int64_t lpname : {1, 0, -3}) {
    SCOPED_TRACE(lpname);
    pname_ = std::string(255, ' ');
    lpname_ = lpname;
    QOR_DEVOUT_CALL(0, 2, 1, "");
    const Lines refused = refused_files();
    // The console keeps the boxes of earlier passes, so the expected total grows to 2, 4 and 6,
    // and the two newest are compared below. The assertion also guards the step back from the end
    // of the list.
    ASSERT_EQ(refused.size(), boxes += 2);
    EXPECT_EQ(Lines(refused.end() - 2, refused.end()), (Lines{".out", ".act"}));
    EXPECT_FALSE(qor::io::is_open(kOut));
    EXPECT_EQ(std::distance(fs::directory_iterator(cwd_), fs::directory_iterator()), 0);
  }
}

TEST_F(OutputSetUp, OutsideTheExecutiveTheConsoleIsAskedUntilANameComes) {
  std::ofstream(cwd_ / "answers") << "\n  plant9\n";
  qor::io::OpenSpec spec;
  spec.name = "answers";
  spec.status = qor::io::Status::Old;
  ASSERT_EQ(qor::io::open(qor::io::kInputUnit, spec), 0);
  devout(0, 1, "", 1);
  qor::io::close(qor::io::kInputUnit);
  EXPECT_EQ(path(), "PLANT9");
  EXPECT_EQ(lpname_, 7);
  EXPECT_TRUE(fs::exists(cwd_ / "plant9.out"));
  // The banners, then an empty line before each prompt; the empty answer
  // (the default is blank) is refused and asked again.
  const std::string prompt = std::string(19, ' ') + "Enter the model or plant name [ ] : ";
  // The first prompt loses its closing blank because its line was ended and trimmed. The second
  // stays open, so it keeps the blank and carries the marker for a missing line end. The client
  // banner reaches the console here, unlike when the name file supplies the name.
  EXPECT_EQ(console(),
            joined({trimmed(console_banner()), trimmed(client_banner()),
                    {"", prompt.substr(0, prompt.size() - 1),
                     "          Invalid model/plant name.  Re-enter name.", "",
                     prompt + "<no line end>"}}));
}

TEST_F(OutputSetUp, OutsideTheExecutiveTheEndOfInputStopsTheProcess) {
  std::ofstream(cwd_ / "answers") << "";
  const auto stopped = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
  // The statement runs in a child process, so stopping it does not end the test program, and the
  // input unit is connected there, not in the parent. Reaching _Exit(0) would give status 0, which
  // the predicate refuses, as it does an end by a signal.
  EXPECT_EXIT(
      {
        qor::io::OpenSpec spec;
        spec.name = "answers";
        spec.status = qor::io::Status::Old;
        qor::io::open(qor::io::kInputUnit, spec);
        devout(0, 1, "", 1);
        std::_Exit(0);  // not reached: the prompt stops the process
      },
      stopped, "");
  // The message ends the prompt line the operator never answered.
  const Lines c = console();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.back(), std::string(19, ' ') +
                          "Enter the model or plant name [ ] :  End of input.  Program exit.");
  // A stop that came too late could have created a report file with an empty base name.
  EXPECT_FALSE(fs::exists(cwd_ / ".out"));
}

TEST_F(OutputSetUp, SparsityDetectionHasItsOwnBannerAndNoFiles) {
  set_path("KEPT");
  lpname_ = 5;
  pname_ = "BASE";
  pname_.resize(255, ' ');
  // IPROG 1 brings a banner even though INAME 2 keeps the name, which with IPROG 0 prints nothing.
  // It has the 14 rows of the solver banner, with the title at index 7 and the version at index
  // 10, here with the "-0". No report file is opened despite print frequency 1.
  QOR_DEVOUT_CALL(1, 2, 1, "");
  const Lines c = console();
  ASSERT_EQ(c.size(), 14u);
  EXPECT_EQ(c[7], row(12, "M O D E L   S P A R S I T Y   D E T E C T I O N   S Y S T E M", 2));
  EXPECT_EQ(c[10], row(35, "Version 3.50 -0", 2));
  EXPECT_EQ(std::distance(fs::directory_iterator(cwd_), fs::directory_iterator()), 0);
}

}  // namespace
}  // namespace reports_test
