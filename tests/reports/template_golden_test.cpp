// Whole template reports against a fake host holding one unit with the
// variable FEED (value 12.25, lower bound 0.5): a report format file with
// an include and an output file, written record for record; a template
// full of mistakes, each with its box and its count; and a hostile
// template that reaches for the library's own files and overruns every
// limit of a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "platform/units.h"
#include "qor/blocks.h"
#include "qor/reports.h"
#include "reports/fake_host.h"
#include "reports/reports_state.h"
#include "reports/template_fixture.h"
#include "runtime/clock.h"

namespace {

using reports_test::Lines;
using reports_test::rtrim;

class TemplateReport : public reports_test::TemplateFixture {
 protected:
  void SetUp() override {
    TemplateFixture::SetUp();
    saved_ = Saved{QORCAS, QORFVR};
    qor::clock::set_fixed_now(2024, 3, 5, 14, 3, 27, 0);
    scope_ = std::make_unique<reports_test::FakeHostScope>(host_);
    feed_unit();
  }
  void TearDown() override {
    scope_.reset();
    QORCAS = saved_.cas;
    QORFVR = saved_.fvr;
    TemplateFixture::TearDown();
  }

  // The unit UNIT1 holding FEED, its value and lower bound in the host's
  // real workspace.
  void feed_unit() {
    reports_test::one_unit(host_, "UNIT1", {"FEED"});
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

  reports_test::FakeHost host_;
  std::unique_ptr<reports_test::FakeHostScope> scope_;

 private:
  struct Saved {
    QORCAS_block cas;
    QORFVR_block fvr;
  } saved_{};
};

TEST_F(TemplateReport, MainTemplateWithAnIncludeAndAnOutputFile) {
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

TEST_F(TemplateReport, MistakesAreBoxedAndCounted) {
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
  EXPECT_TRUE(contains(std_lines, box({"  Unrecognized variable \"NOSUCH.VAL\" specified",
                                       "  on line     6 of file PLANT.fmt"})));
  EXPECT_EQ(trimmed_records(kOut), std_lines);
  // The model report gets the two boxes of its channel and the lines.
  const Lines rpt = trimmed_records(kRpt);
  ASSERT_FALSE(rpt.empty());
  EXPECT_EQ(rpt.front(), " start");
  EXPECT_EQ(rpt.back(), " end");
  EXPECT_TRUE(contains(rpt, box({"  Unrecognized command \"FORMA x\" specified",
                                 "  on line     3 of file PLANT.fmt"})));
  EXPECT_TRUE(contains(rpt, box({"  Unrecognized variable \"NOSUCH.VAL\" specified",
                                 "  on line     6 of file PLANT.fmt"})));
  EXPECT_FALSE(contains(rpt, box({"  Opening \"MISSING\" report format file."})));
  // The unresolved reference fills its record with asterisks.
  EXPECT_TRUE(std::find(rpt.begin(), rpt.end(), " NOSUCH ********") != rpt.end());
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateReport, ListContinuesOnALineWiderThanAKeywordFile) {
  file("PLANT.FMT", {"FORMAT CCCCCC 0000.00 0.000D+00", "WRITE FEED,",
                     std::string(85, ' ') + "FEED, FEED.LB", "TEXT after"});
  EXPECT_EQ(run("PLANT"), 5);
  EXPECT_EQ(records(kRpt), (Lines{" FEED     12.25 5.000E-01", " after"}));
}

TEST_F(TemplateReport, HostileTemplateDoesNoDamage) {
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
