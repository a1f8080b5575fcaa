// The template report runner and its text and layout commands: templates
// written into a fresh current directory, QOR_PLTRPT run on them, and the
// records of the model report, the output files and the message channels
// read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "platform/units.h"
#include "qor/blocks.h"
#include "qor/reports.h"
#include "qor/symbols.h"
#include "reports/reports_state.h"
#include "reports/template_fixture.h"
#include "support/armed_call.h"
#include "support/named_pipe.h"

namespace {

using reports_test::Lines;
using reports_test::rtrim;

class TemplateRun : public reports_test::TemplateFixture {};

// ---- the call --------------------------------------------------------------------------------

TEST_F(TemplateRun, OnlyTheFinalReportActs) {
  file("PLANT.FMT", {"TEXT x"});
  for (int64_t stage : {3, 4}) {
    EXPECT_EQ(run("PLANT", stage), stage);
    EXPECT_TRUE(records(kRpt).empty());
    EXPECT_TRUE(pool_returned());
  }
  EXPECT_EQ(run("PLANT"), 5);
  EXPECT_EQ(records(kRpt), Lines{" x"});
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateRun, NoTemplateFileSaysNothing) {
  EXPECT_EQ(run("NOSUCH"), 5);
  EXPECT_TRUE(records(kRpt).empty());
  EXPECT_TRUE(records(kStd).empty());
  EXPECT_TRUE(records(kOut).empty());
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateRun, BlankNameWarnsOnConsoleAndSolverReport) {
  EXPECT_EQ(run("   "), 5);
  const Lines want = {"",
                      "     +-------------------- WARNING ---------------------+",
                      "",
                      "       No format file specified for QOR report generator",
                      "       QOR report cannot generated.",
                      "",
                      "     +--------------------------------------------------+"};
  EXPECT_EQ(trimmed_records(kStd), want);
  EXPECT_EQ(trimmed_records(kOut), want);
  EXPECT_TRUE(records(kRpt).empty());
}

TEST_F(TemplateRun, NamePartBeyondSixteenCharactersIsCut) {
  file("ABCDEFGHIJKLMNOP.FMT", {"TEXT cut"});
  EXPECT_EQ(run("ABCDEFGHIJKLMNOPQRS"), 5);
  EXPECT_EQ(records(kRpt), Lines{" cut"});
}

TEST_F(TemplateRun, TemplateInAnotherDirectoryIsFoundByItsWholePath) {
  // The path is longer than a template name is kept for messages.
  const std::string deep = (cwd_ / std::string(50, 'd')).string();
  std::filesystem::create_directories(deep);
  file(deep + "/PLANT.FMT", {"TEXT deep"});
  file("PLANT.FMT", {"TEXT shallow"});
  EXPECT_EQ(run(deep + "/PLANT"), 5);
  EXPECT_EQ(records(kRpt), Lines{" deep"});
}

// ---- lines and dispatch ------------------------------------------------------------------------

TEST_F(TemplateRun, CommandWords) {
  struct Case {
    std::string line;
    Lines report;  // what the model report gets
  };
  const Case cases[] = {
      {"   textile x", {"ile x"}},
      {"Text lower", {" lower"}},
      {"! TEXT comment", {}},
      {"TEXT 'a!b' ! comment", {" a!b"}},
      {"TEXT a ! comment", {" a"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove(file_of(kRpt));
    qor::io::close(kRpt);
    qor::io::OpenSpec spec;
    const std::string name = file_of(kRpt);
    spec.name = name;
    ASSERT_EQ(qor::io::open(kRpt, spec), 0);
    EXPECT_EQ(report_of({c.line}), c.report);
  }
}

TEST_F(TemplateRun, UnrecognizedCommandIsShownEverywhereAndNotCounted) {
  int64_t stage = 0;
  const Lines report = report_of({"TEXT one", "! skip", "FORMA x", "TEXT two"}, &stage);
  EXPECT_EQ(stage, 5);
  const Lines box = {"",
                     "     +---------------------- ERROR ---------------------+",
                     "",
                     "       Unrecognized command \"FORMA x\" specified",
                     "       on line     3 of file PLANT.fmt",
                     "",
                     "     +--------------------------------------------------+"};
  EXPECT_EQ(trimmed_records(kStd), box);
  EXPECT_EQ(trimmed_records(kOut), box);
  Lines want = {" one"};
  for (const std::string& l : box) want.push_back(l);
  want.push_back(" two");
  Lines got;
  for (const std::string& r : report) got.push_back(rtrim(r));
  EXPECT_EQ(got, want);
}

TEST_F(TemplateRun, LongLinesAreReadAsTheirFirst132Characters) {
  const std::string text(140, 'x');
  const Lines report = report_of({"TEXT " + text, "BOGUS " + std::string(200, 'y')});
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], " " + std::string(127, 'x'));
  // The box of the unrecognized line holds what fits its line.
  const Lines box = trimmed_records(kStd);
  ASSERT_GE(box.size(), 4u);
  EXPECT_EQ(box[3].substr(0, 30), "       Unrecognized command \"B");
}

// ---- TEXT, PAGE, SKIP, ECHO, TRAC, DELI, ENCL ------------------------------------------------

TEST_F(TemplateRun, TextLines) {
  struct Case {
    std::string line, record;
  };
  const Case cases[] = {
      {"TEXT", " "},
      {"TEXT 'Total'", " Total"},
      {"TEXT Total", " Total"},
      {"TEXT 'abc   '", " abc   "},
      {"TEXT abc   ", " abc"},
      {"TEXT 'a!b'", " a!b"},
      {"TEXT a!b", " a"},
      {"TEXT it's", " it's"},
      {"TEXT 'a'b'c'", " a'b'c"},
      {"TEXT ''", " "},
      {"TEXT '  lead' tail", "   lead tail"},
  };
  Lines tmpl, want;
  for (const Case& c : cases) {
    tmpl.push_back(c.line);
    want.push_back(c.record);
  }
  EXPECT_EQ(report_of(tmpl), want);
}

TEST_F(TemplateRun, EnclosureWrapsText) {
  EXPECT_EQ(report_of({"ENCL = \"", "TEXT abc", "ENCL", "TEXT abc"}),
            (Lines{"\" abc\"", " abc"}));
}

TEST_F(TemplateRun, DelimiterSettings) {
  // The delimiter shows as the enclosure of a TEXT line when set with ENCL:
  // the same rule sets both characters.
  struct Case {
    std::string line, record;
  };
  const Case cases[] = {
      {"ENCL = ,", ",t,"},
      {"ENCL = ;;", ";t;"},
      {"ENCL =", ";t;"},  // keeps the character before
      {"ENCL", "t"},
      {"ENCL = #", "#t#"},
      {"ENCL #", "t"},  // no "=": blank
  };
  Lines tmpl, want;
  for (const Case& c : cases) {
    tmpl.push_back(c.line);
    tmpl.push_back("TEXTt");
    want.push_back(c.record);
  }
  EXPECT_EQ(report_of(tmpl), want);
}

TEST_F(TemplateRun, SkipAndPage) {
  EXPECT_EQ(report_of({"SKIP 3", "TEXT a", "SKIP", "SKIP 0", "SKIP -2", "PAGE", "TEXT b"}),
            (Lines{"", "", "", " a", "\f", " b"}));
}

TEST_F(TemplateRun, LargestSkipStopsWhenNothingCanBeWritten) {
  // The model report unit is not connected: the first empty line already
  // cannot be written, and the run goes on.
  qor::io::close(kRpt);
  file("PLANT.FMT", {"SKIP 9999", "TEXT after"});
  EXPECT_EQ(run("PLANT"), 5);
}

// A SKIP count beyond the most empty lines one SKIP writes is refused,
// counted, with the template's box naming the count and the line; nothing
// is written for it and the run goes on.  The last case is the reproducer
// of a count that would have written 2^63-1 lines.
TEST_F(TemplateRun, SkipCountBeyondTheLimitIsRefused) {
  std::ifstream in(std::string(std::getenv("QOR_TEST_DATA")) +
                   "/hostile/template_skip_unbounded.FMT");
  Lines reproducer;
  for (std::string l; std::getline(in, l);) reproducer.push_back(l);
  ASSERT_EQ(reproducer.size(), 2u);
  struct Case {
    Lines tmpl;
    std::string count;  // "": accepted
    Lines report;
  };
  const Case cases[] = {
      {{"SKIP 9999"}, "", Lines(9999, "")},
      {{"TEXT a", "SKIP 10000", "TEXT b"}, "10000", {" a", " b"}},
      {{"TEXT a", " skip   12345678 ! many", "TEXT b"}, "12345678", {" a", " b"}},
      {reproducer, "99999999999999999999", {" never reached"}},
  };
  // What a unit received since `before` records.
  auto since = [](Lines all, size_t before) { return Lines(all.begin() + before, all.end()); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpl[0]);
    const size_t rpt0 = records(kRpt).size(), std0 = records(kStd).size(),
                 out0 = records(kOut).size();
    int64_t stage = 0;
    EXPECT_EQ(since(report_of(c.tmpl, &stage), rpt0), c.report);
    const Lines std_lines = since(trimmed_records(kStd), std0);
    if (c.count.empty()) {
      EXPECT_EQ(stage, 5);
      EXPECT_EQ(std_lines, Lines{});
      continue;
    }
    EXPECT_EQ(stage, 6);
    const int64_t line = c.tmpl[0].starts_with("TEXT") ? 2 : 1;
    EXPECT_EQ(std_lines, box({"  SKIP count \"" + c.count + "\" is too large",
                              "  on line     " + std::to_string(line) + " of file PLANT.fmt",
                              "  A SKIP writes at most 9999 empty lines."}));
    EXPECT_EQ(since(trimmed_records(kOut), out0), std_lines);
    EXPECT_TRUE(pool_returned());
  }
}

TEST_F(TemplateRun, EchoWritesEveryLineAsRead) {
  EXPECT_EQ(report_of({"ECHO ! on", "   TEXT x", "! note", "ECHO"}),
            (Lines{"ECHO ! on", "   TEXT x", " x", "! note", "ECHO", "ECHO"}));
}

TEST_F(TemplateRun, TraceLineIsWrittenWithItsComment) {
  EXPECT_EQ(report_of({"  TRAC ! fields"}), Lines{"TRAC ! fields"});
}

// ---- INCLUDE -----------------------------------------------------------------------------------

TEST_F(TemplateRun, FiveNestedIncludesAndTheSixthRefused) {
  file("PLANT.FMT", {"TEXT main", "INCLUDE L1", "TEXT back"});
  for (int k = 1; k <= 5; ++k)
    file("L" + std::to_string(k) + ".FMT",
         {"TEXT in " + std::to_string(k), "INCLUDE L" + std::to_string(k + 1),
          "TEXT out " + std::to_string(k)});
  file("L6.FMT", {"TEXT never"});
  EXPECT_EQ(run("PLANT"), 6);
  EXPECT_EQ(records(kRpt), (Lines{" main", " in 1", " in 2", " in 3", " in 4", " in 5",
                                  " out 5", " out 4", " out 3", " out 2", " out 1", " back"}));
  const Lines box = trimmed_records(kStd);
  EXPECT_TRUE(holds(box, "       Reading format file \"L5\" on line      2"));
  EXPECT_TRUE(holds(box, "       Too many nested includes.  Maximum =  5"));
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateRun, IncludeExtensions) {
  file("a.FMT", {"TEXT a.FMT"});
  file("b.x", {"TEXT b.x"});
  file("c.FMT", {"TEXT c.FMT"});
  file("sub/d.FMT", {});
  std::filesystem::create_directories("sub");
  file("sub/d.FMT", {"TEXT sub/d.FMT"});
  EXPECT_EQ(report_of({"INCLUDE a", "INCLUDE b.x", "INCLUDE c.", "INCLUDE sub/d"}),
            (Lines{" a.FMT", " b.x", " c.FMT", " sub/d.FMT"}));
}

TEST_F(TemplateRun, MissingIncludeIsCountedAndTheIncludingFileGoesOn) {
  int64_t stage = 0;
  EXPECT_EQ(report_of({"INCLUDE X", "TEXT after"}, &stage), Lines{" after"});
  EXPECT_EQ(stage, 6);
  EXPECT_TRUE(holds(trimmed_records(kStd), "       Opening \"X\" report format file."));
  EXPECT_TRUE(holds(trimmed_records(kOut), "       Opening \"X\" report format file."));
  EXPECT_TRUE(pool_returned());
}

// ---- OPEN, APPEND, CLOSE ---------------------------------------------------------------------

TEST_F(TemplateRun, OpenWritesTheOutputFileUntilClose) {
  EXPECT_EQ(report_of({"TEXT before", "OPEN = out1", "TEXT inside", "CLOSE", "TEXT after",
                       "CLOSE"}),
            (Lines{" before", " after"}));
  EXPECT_EQ(contents("out1.UPT"), " inside\n");
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateRun, OutputFileOutlivesItsIncludeAndIsClosedAtTheEnd) {
  file("SUB.FMT", {"OPEN = out", "TEXT inside"});
  EXPECT_EQ(report_of({"TEXT a", "INCLUDE SUB", "TEXT b"}), Lines{" a"});
  EXPECT_EQ(contents("out.UPT"), " inside\n b\n");
  EXPECT_FALSE(qor::io::is_open(81));
  EXPECT_FALSE(qor::io::is_open(82));
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateRun, OpenNamesAndExtensions) {
  std::filesystem::create_directories("d.x");
  report_of({"OPEN r.txt", "TEXT r", "OPEN = s", "TEXT s", "OPEN = d.x/t", "TEXT t"});
  EXPECT_EQ(contents("r.txt"), " r\n");  // the second OPEN closed the first file
  EXPECT_EQ(contents("s.UPT"), " s\n");
  // The extension begins at the first ".", even inside the directory.
  EXPECT_EQ(contents("d.x/t"), " t\n");
  EXPECT_TRUE(records(kRpt).empty());
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateRun, AppendAddsToAFileOrCreatesIt) {
  file("old.UPT", {"kept"});
  report_of({"APPEND = old", "TEXT more", "APPEND new", "TEXT first"});
  EXPECT_EQ(contents("old.UPT"), "kept\n more\n");
  EXPECT_EQ(contents("new.UPT"), " first\n");
}

TEST_F(TemplateRun, FailedOpenSkipsTheRestOfItsFile) {
  file("SUB.FMT", {"OPEN = nodir/x", "TEXT skipped"});
  int64_t stage = 0;
  EXPECT_EQ(report_of({"INCLUDE SUB", "TEXT main", "OPEN =", "TEXT skipped too"}, &stage),
            Lines{" main"});
  EXPECT_EQ(stage, 7);
  const Lines box = trimmed_records(kStd);
  EXPECT_TRUE(holds(box, "       Opening \"x\" report format file."));
  EXPECT_TRUE(holds(box, "       Opening \"\" report format file."));
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateRun, FailedCloseOfTheOutputFileIsCounted) {
  // The output file is the device that is always full: its records fail
  // when the file is closed.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::filesystem::create_symlink("/dev/full", "full.UPT");
  int64_t stage = 0;
  EXPECT_EQ(report_of({"OPEN = full", "TEXT x", "CLOSE", "TEXT after", "OPEN = full", "TEXT y"},
                      &stage),
            Lines{" after"});
  // The CLOSE and the end of the report.
  EXPECT_EQ(stage, 7);
  const Lines want = box({"  Closing \"full\" report format file."});
  const Lines got = trimmed_records(kStd);
  EXPECT_TRUE(contains(got, want));
  EXPECT_TRUE(contains(Lines(got.begin() + static_cast<std::ptrdiff_t>(want.size()), got.end()),
                       want));
  EXPECT_TRUE(pool_returned());
}

// A named pipe is no template: in the report format file's place there is
// no report, in an include's place the include cannot be opened (its box,
// counted) and the including file goes on.
TEST_F(TemplateRun, NamedPipeIsNoTemplate) {
  {
    qor::test::NamedPipe pipe("PLANT.FMT");
    EXPECT_EQ(run("PLANT"), 5);
    EXPECT_EQ(records(kRpt), Lines{});
    EXPECT_EQ(records(kStd), Lines{});
  }
  qor::test::NamedPipe pipe("SUB.FMT");
  int64_t stage = 0;
  EXPECT_EQ(report_of({"TEXT a", "INCLUDE SUB", "TEXT b"}, &stage), (Lines{" a", " b"}));
  EXPECT_EQ(stage, 6);
  EXPECT_EQ(trimmed_records(kStd), box({"  Opening \"SUB\" report format file."}));
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateRun, ReadErrorEndsThatFileCounted) {
  // Reading the memory of the process from address 0 fails.
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  std::filesystem::create_symlink("/proc/self/mem", "BAD.FMT");
  int64_t stage = 0;
  EXPECT_EQ(report_of({"TEXT a", "INCLUDE BAD", "TEXT b"}, &stage), (Lines{" a", " b"}));
  EXPECT_EQ(stage, 6);
  EXPECT_TRUE(contains(trimmed_records(kStd), box({"  Reading \"BAD\" report format file."})));
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateRun, EmptyPoolIsAFailedOpen) {
  file("SUB.FMT", {"TEXT sub"});
  file("PLANT.FMT", {"TEXT main", "INCLUDE SUB", "TEXT back"});
  // Every scratch unit but one in use: the report format file takes the
  // last, and the include finds none.
  std::vector<int64_t> taken;
  for (int k = 0; k < 8; ++k) {
    int64_t u = 0;
    QORLUN("G", &u, 1);
    ASSERT_NE(u, 0);
    taken.push_back(u);
  }
  EXPECT_EQ(run("PLANT"), 6);
  EXPECT_EQ(records(kRpt), (Lines{" main", " back"}));
  EXPECT_TRUE(holds(trimmed_records(kStd), "       Opening \"SUB\" report format file."));
  // None at all: the run ends at once, counted.
  int64_t last = 0;
  QORLUN("G", &last, 1);
  ASSERT_NE(last, 0);
  EXPECT_EQ(run("PLANT"), 6);
  EXPECT_EQ(records(kRpt), (Lines{" main", " back"}));
  EXPECT_TRUE(holds(trimmed_records(kStd), "       Opening \"PLANT\" report format file."));
  taken.push_back(last);
  for (int64_t u : taken) QORLUN("F", &u, 1);
  EXPECT_TRUE(pool_returned());
}

// ---- the files a template may not open -----------------------------------------------------

TEST_F(TemplateRun, LibraryFilesAreRefused) {
  file("qor.ini", {"Print Frequency = 1"});
  file("plant.ppd", {"ppd"});
  {
    // A data file the library read earlier in the process.
    qor::io::OpenSpec spec;
    spec.name = "plant.ppd";
    spec.status = qor::io::Status::Old;
    ASSERT_EQ(qor::io::open(70, spec), 0);
    qor::io::close(70);
  }
  // The model report itself, open on its unit.
  qor::io::close(kRpt);
  qor::io::OpenSpec spec;
  spec.name = "plant.rpt";
  ASSERT_EQ(qor::io::open(kRpt, spec), 0);

  file("SELF.FMT", {"TEXT self", "INCLUDE SELF", "TEXT self again"});
  file("B.FMT", {"APPEND = plant.ppd", "TEXT no"});
  file("C.FMT", {"OPEN = QOR.MSG", "TEXT no"});
  file("D.FMT", {"APPEND = plant.rpt", "TEXT no"});
  file("E.FMT", {"INCLUDE qor.ini", "TEXT e"});
  file("PLANT.FMT", {"INCLUDE SELF", "INCLUDE B", "INCLUDE C", "INCLUDE D", "INCLUDE E",
                     "OPEN = qor.ini", "TEXT no"});
  EXPECT_EQ(run("PLANT"), 5 + 6);
  qor::io::flush(kRpt);
  EXPECT_EQ(lines_of("plant.rpt"), (Lines{" self", " self again", " e"}));
  EXPECT_EQ(contents("qor.ini"), "Print Frequency = 1\n");
  EXPECT_EQ(contents("plant.ppd"), "ppd\n");
  EXPECT_FALSE(std::filesystem::exists("QOR.MSG"));
  const Lines box = trimmed_records(kStd);
  for (const char* name : {"SELF", "plant", "QOR", "qor.ini", "qor"})
    EXPECT_TRUE(holds(box, std::string("       Opening \"") + name + "\" report format file."))
        << name;
  EXPECT_TRUE(pool_returned());
}

TEST_F(TemplateRun, TemplateOutputFilesStayTheUsers) {
  // A file a template wrote at one report may be written again at the next.
  file("PLANT.FMT", {"OPEN = out1", "TEXT one"});
  EXPECT_EQ(run("PLANT"), 5);
  file("PLANT.FMT", {"OPEN = out1", "TEXT two"});
  EXPECT_EQ(run("PLANT"), 5);
  EXPECT_EQ(contents("out1.UPT"), " two\n");
}

// ---- a fresh start at every run ----------------------------------------------------------------

TEST_F(TemplateRun, EveryRunStartsAfresh) {
  file("PLANT.FMT", {"TEXT 1", "ECHO", "ENCL = \"", "TEXT 2", "OPEN = o"});
  EXPECT_EQ(run("PLANT"), 5);
  file("PLANT.FMT", {"TEXT 3"});
  EXPECT_EQ(run("PLANT"), 5);
  EXPECT_EQ(records(kRpt),
            (Lines{" 1", "ECHO", "ENCL = \"", "TEXT 2", "\" 2\"", "OPEN = o", " 3"}));
  EXPECT_TRUE(pool_returned());
}

// ---- out of memory ---------------------------------------------------------------------------

TEST_F(TemplateRun, OutOfMemoryEndsTheRunCountedWithEveryUnitGivenBack) {
  file("SUB.FMT", {"OPEN = out", "TEXT inside"});
  file("PLANT.FMT", {"TEXT a", "INCLUDE SUB", "TEXT b"});
  const std::string name = "PLANT";
  for (int64_t k = 1;; ++k) {
    SCOPED_TRACE(k);
    int64_t stage = 5;
    const qor::test::Armed r = qor::test::run_armed(
        k, [&] { QOR_PLTRPT(name.data(), &stage, static_cast<int64_t>(name.size())); });
    EXPECT_TRUE(pool_returned());
    EXPECT_FALSE(qor::io::is_open(81));
    if (!r.fired) {
      EXPECT_EQ(stage, 5);
      break;
    }
    // Memory ran out: the run stopped there, or a file could not be
    // opened, counted; or a routine that ran out answered all the same and
    // the report is whole.
    EXPECT_NE(r.unit20.find("out of memory"), std::string::npos) << r.unit20;
    if (stage == 5) {
      // The output file stays open when its include ends.
      EXPECT_EQ(records(kRpt), (Lines{" a"}));
      EXPECT_EQ(contents("out.UPT"), " inside\n b\n");
    }
    EXPECT_GE(stage, 5);
    qor::io::close(kRpt);
    std::filesystem::remove(file_of(kRpt));
    std::filesystem::remove("out.UPT");
    qor::io::OpenSpec spec;
    const std::string rpt = file_of(kRpt);
    spec.name = rpt;
    ASSERT_EQ(qor::io::open(kRpt, spec), 0);
  }
}

}  // namespace
