// Whole template reports against a fake host holding one unit with the
// variable FEED (value 12.25, lower bound 0.5): a report format file with
// an include and an output file, written record for record; a template
// full of mistakes, each with its box and its count; and a hostile
// template that reaches for the library's own files and overruns every
// limit of a line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "platform/units.h"
#include "qor/blocks.h"
#include "qor/reports.h"
#include "reports/fake_host.h"
#include "reports/reports_state.h"
#include "runtime/clock.h"
#include "runtime/message_fixture.h"

namespace {

using Lines = std::vector<std::string>;

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class TemplateReport : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    saved_ = Saved{QORIOU, QORCMP, QORCAS, QORFVR};
    QORCMP.MXCM = 12;
    int64_t* lun[] = {&QORIOU.LUN1, &QORIOU.LUN2, &QORIOU.LUN3, &QORIOU.LUN4, &QORIOU.LUN5,
                      &QORIOU.LUN6, &QORIOU.LUN7, &QORIOU.LUN8, &QORIOU.LUN9};
    for (int k = 0; k < 9; ++k) *lun[k] = 81 + k;
    pool_ = QORLUF;
    old_cwd_ = std::filesystem::current_path();
    std::string templ = (std::filesystem::temp_directory_path() / "qorgoldXXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    cwd_ = templ;
    std::filesystem::current_path(cwd_);
    qor::clock::set_fixed_now(2024, 3, 5, 14, 3, 27, 0);
    qor::reports::reset_state();
    scope_ = std::make_unique<reports_test::FakeHostScope>(host_);
    one_unit();
  }
  void TearDown() override {
    scope_.reset();
    qor::reports::reset_state();
    std::filesystem::current_path(old_cwd_);
    std::error_code ec;
    std::filesystem::remove_all(cwd_, ec);
    QORIOU = saved_.iou;
    QORCMP = saved_.cmp;
    QORCAS = saved_.cas;
    QORFVR = saved_.fvr;
    MessageChannels::TearDown();
  }

  // The unit UNIT1 holding FEED, its value and lower bound in the host's
  // real workspace.
  void one_unit() {
    host_.names = {"FEED"};
    QORMDL.NMOD = QORMDL.NORD = 1;
    std::memset(QORMDL.UNAME[0], ' ', sizeof QORMDL.UNAME[0]);
    std::memcpy(QORMDL.UNAME[0], "UNIT1", 5);
    QORMDL.MDUNIT[0] = 1;
    QORMDL.MDVOFF[0] = 0;
    QORUTB.IVPTR[0] = 1;
    QORUTB.IVPTR[1] = 2;
    QORPTR = QORPTR_block{};
    QORPTR.LXVAL = 1;
    QORPTR.LXLB = 11;
    QORPTR.LXUB = 21;
    QORFIX.NODOF = 0;
    QORSBD.NSLK = 0;
    QOR_QOROB1.IOBSNS = 1;
    QORINF.JSTAT = 5;
    QORFVR.MVDV = 2;
    host_.rw[1] = 12.25;
    host_.rw[11] = 0.5;
    host_.rw[21] = 100.0;
  }

  static void file(const std::string& name, const Lines& lines) {
    std::ofstream out(name, std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
  }
  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static int64_t run(const std::string& name) {
    int64_t stage = 5;
    QOR_PLTRPT(name.data(), &stage, static_cast<int64_t>(name.size()));
    return stage;
  }
  Lines trimmed_records(int64_t unit) const {
    Lines out;
    for (const std::string& r : records(unit)) out.push_back(rtrim(r));
    return out;
  }
  bool pool_returned() const {
    return std::equal(std::begin(QORLUF.LUNUSE), std::end(QORLUF.LUNUSE),
                      std::begin(pool_.LUNUSE));
  }
  // The lines of one of the runner's ERROR boxes.
  static Lines box(const Lines& text) {
    Lines out = {"", "     +---------------------- ERROR ---------------------+", ""};
    for (const std::string& t : text) out.push_back("     " + t);
    out.push_back("");
    out.push_back("     +--------------------------------------------------+");
    return out;
  }
  static bool contains(const Lines& all, const Lines& part) {
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
  }

  reports_test::FakeHost host_;
  std::unique_ptr<reports_test::FakeHostScope> scope_;
  std::filesystem::path cwd_, old_cwd_;
  QORLUF_block pool_{};

 private:
  struct Saved {
    QORIOU_block iou;
    QORCMP_block cmp;
    QORCAS_block cas;
    QORFVR_block fvr;
  } saved_{};
};

TEST_F(TemplateReport, DISABLED_MainTemplateWithAnIncludeAndAnOutputFile) {
  file("PLANT.FMT", {"! demo", "TEXT 'Plant report'", "SKIP 1",
                     "FORMAT CCCCCC 0000.00 0.000D+00", "WRITE FEED, FEED, FEED.LB",
                     "INCLUDE SUB", "OPEN = out1", "DELI = ,", "ENCL = \"",
                     "WRITE FEED, FEED, FEED.LB", "CLOSE", "TEXT done"});
  file("SUB.FMT", {"TEXT from sub"});
  EXPECT_EQ(run("PLANT"), 5);
  EXPECT_EQ(records(kRpt),
            (Lines{" Plant report", "", " FEED     12.25 5.000E-01", " from sub", "\" done\""}));
  EXPECT_EQ(contents("out1.UPT"), "\"FEED   \",  12.25,5.000E-01\n");
  EXPECT_TRUE(records(kStd).empty());
  EXPECT_TRUE(records(kOut).empty());
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateReport, DISABLED_MistakesAreBoxedAndCounted) {
  file("PLANT.FMT", {"TEXT start", "WRITE FEED", "FORMA x", "INCLUDE MISSING",
                     "FORMAT CCCCCC 0000.00", "WRITE NOSUCH, NOSUCH", "TEXT end"});
  // Counted: the WRITE before FORMAT, the missing include, the unknown
  // variable.  The unrecognized command is shown but not counted.
  EXPECT_EQ(run("PLANT"), 5 + 3);
  const Lines std_lines = trimmed_records(kStd);
  EXPECT_TRUE(contains(std_lines, box({"  WRITE command \"", "WRITE FEED",
                                       "\" on line      2",
                                       "  Precedes FORMAT command - WRITE command ignored"})));
  EXPECT_TRUE(contains(std_lines, box({"  Unrecognized command \"FORMA x\" specified",
                                       "  on line     3 of file PLANT.fmt"})));
  EXPECT_TRUE(contains(std_lines, box({"  Opening \"MISSING\" report format file."})));
  EXPECT_TRUE(contains(std_lines, box({"  Unrecognized variable \"NOSUCH\" specified",
                                       "  on line     6 of file PLANT.fmt"})));
  EXPECT_EQ(trimmed_records(kOut), std_lines);
  // The model report gets the two boxes of its channel and the lines.
  const Lines rpt = trimmed_records(kRpt);
  ASSERT_FALSE(rpt.empty());
  EXPECT_EQ(rpt.front(), " start");
  EXPECT_EQ(rpt.back(), " end");
  EXPECT_TRUE(contains(rpt, box({"  Unrecognized command \"FORMA x\" specified",
                                 "  on line     3 of file PLANT.fmt"})));
  EXPECT_TRUE(contains(rpt, box({"  Unrecognized variable \"NOSUCH\" specified",
                                 "  on line     6 of file PLANT.fmt"})));
  EXPECT_FALSE(contains(rpt, box({"  Opening \"MISSING\" report format file."})));
  // The unresolved reference fills its record with asterisks.
  EXPECT_TRUE(std::find(rpt.begin(), rpt.end(), " NOSUCH  ********") != rpt.end());
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateReport, DISABLED_HostileTemplateDoesNoDamage) {
  file("qor.ini", {"Print Frequency = 1"});
  std::string picture = "FORMAT";
  std::string names = "WRITE ";
  for (int k = 1; k <= 25; ++k) {
    picture += " 0";
    names += std::string(k > 1 ? "," : "") + "FEED";
  }
  const std::string long_text = "TEXT " + std::string(195, 'x');
  file("PLANT.FMT", {"OPEN = qor.ini", "TEXT never"});
  file("EVIL.FMT", {"INCLUDE EVIL", picture, names, long_text, "APPEND = qor.ini", "TEXT never"});
  file("PLANT.FMT", {"INCLUDE EVIL", "OPEN = qor.ini", "TEXT never either"});
  // Counted: the self-include, the list of more names than a line has
  // fields for, and the two opens of qor.ini.
  EXPECT_EQ(run("PLANT"), 5 + 4);
  EXPECT_EQ(contents("qor.ini"), "Print Frequency = 1\n");
  const Lines rpt = records(kRpt);
  ASSERT_EQ(rpt.size(), 2u);
  // Twenty fields of two columns each (the number and its delimiter column),
  // the twenty-first and later ignored; the values do not fit and are
  // asterisks.
  EXPECT_EQ(rtrim(rpt[0]).size(), 40u);
  EXPECT_EQ(rpt[1], " " + std::string(127, 'x'));
  const Lines std_lines = trimmed_records(kStd);
  EXPECT_TRUE(contains(std_lines, box({"  Opening \"EVIL\" report format file."})));
  EXPECT_TRUE(contains(std_lines, box({"  Opening \"qor\" report format file."})));
  EXPECT_TRUE(pool_returned());
}

}  // namespace
