// ATTRIBUTE and WRITE of the template report, run through QOR_PLTRPT on a
// small PLANT.FMT in a fresh current directory, with a fake attribute
// getter over a few variables (and, in the last test, the library's getter
// over a fake host):
//   FEED    VAL 12.25, LB 0.5, UB 100, DES "FEED FLOW", ACT "Upper", BND "T"
//   NEG     VAL -0.5
//   DASH    its unit is not available (-2)
//   NOSWT   no soft-bound weight (-5)
//   ZERO    result 0 with no error and nothing in the answer
// any other name is not found (-1, IERR 3).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/blank_fill.h"
#include "common/data_blocks.h"
#include "qor/blocks.h"
#include "qor/reports.h"
#include "reports/fake_host.h"
#include "reports/reports_state.h"
#include "reports/template_fixture.h"
#include "runtime/clock.h"

namespace {

using reports_test::Lines;

struct FakeVar {
  std::map<std::string, double> numbers;
  std::map<std::string, std::string> texts;
};

struct FakeGetter {
  std::map<std::string, FakeVar> vars;
  std::vector<int64_t> iattr_in;  // IATTR as each call passed it
  std::vector<std::string> refs;  // VREF as each call passed it (trimmed)
};
FakeGetter* g_getter = nullptr;

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

int64_t fake_getattr(char* vref, int64_t* iattr, char* asfx, double* avalue, char* atext,
                     int64_t* aint, int64_t* ierr, int64_t vref_len, int64_t asfx_len,
                     int64_t atext_len) noexcept {
  FakeGetter& g = *g_getter;
  std::string ref(vref, static_cast<size_t>(vref_len));
  g.iattr_in.push_back(*iattr);
  g.refs.push_back(trimmed(ref));
  std::memset(asfx, ' ', static_cast<size_t>(asfx_len));
  std::memset(atext, ' ', static_cast<size_t>(atext_len));
  *avalue = 0;
  *aint = 9999;
  *ierr = 0;
  const size_t dot = ref.find('.');
  std::string sfx;
  if (dot != std::string::npos) {
    sfx = trimmed(ref.substr(dot + 1, 3));
    for (char& c : sfx) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::memcpy(asfx, sfx.data(), std::min<size_t>(sfx.size(), 3));
    std::memset(vref + dot, ' ', static_cast<size_t>(vref_len) - dot);
  }
  const std::string name = trimmed(ref.substr(0, dot));
  if (name == "DASH") {
    *ierr = 4;
    return -2;
  }
  if (name == "NOSWT") return -5;
  if (name == "ZERO") return 0;
  const auto v = g.vars.find(name);
  if (v == g.vars.end()) {
    *ierr = 3;
    return -1;
  }
  if (const auto n = v->second.numbers.find(sfx); n != v->second.numbers.end()) *avalue = n->second;
  if (const auto t = v->second.texts.find(sfx); t != v->second.texts.end())
    std::memcpy(atext, t->second.data(), t->second.size());
  return 1;
}

// One template and the records it leaves on the model report.
struct Case {
  const char* what;
  std::string text;
  std::vector<std::string> written;
};

class TemplateWrite : public reports_test::TemplateFixture {
 protected:
  void SetUp() override {
    TemplateFixture::SetUp();
    saved_ = Saved{QORCAS, QORFVR, QORHST, QORMON};
    static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int k = 0; k < 12; ++k) qor::blk::put(QORMON.CMONTH[k], kMonths[k]);
    QORCAS.ICASE = 1;
    QORFVR.MVDV = 2;
    QORHST.STAT = 1;
    qor::clock::set_fixed_now(2024, 3, 5, 14, 3, 27, 0);

    getter_.vars["FEED"] = FakeVar{
        {{"VAL", 12.25}, {"LB", 0.5}, {"UB", 100.0}},
        {{"DES", "FEED FLOW"}, {"ACT", "Upper"}, {"BND", "T"}, {"NAM", "FEED"}}};
    getter_.vars["NEG"] = FakeVar{{{"VAL", -0.5}}, {}};
    g_getter = &getter_;
    qor::reports::state().stages.getattr = fake_getattr;
  }

  void TearDown() override {
    g_getter = nullptr;
    QORCAS = saved_.cas;
    QORFVR = saved_.fvr;
    QORHST = saved_.hst;
    QORMON = saved_.mon;
    TemplateFixture::TearDown();
  }

  // Run `text` as the report format file of problem PLANT at the final
  // report; the stage word afterwards (5 plus the errors counted).
  int64_t run_text(const std::string& text) {
    std::ofstream("PLANT.FMT", std::ios::binary) << text;
    return run("PLANT");
  }
  Lines report() { return records(kRpt); }
  Lines console() { return trimmed_records(kStd); }

  // Each case in a fresh set-up: its stage word is 5, its records as given.
  void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      TearDown();
      SetUp();
      EXPECT_EQ(run_text(c.text), 5) << c.what;
      EXPECT_EQ(report(), c.written) << c.what;
    }
  }

  FakeGetter getter_;

 private:
  struct Saved {
    QORCAS_block cas;
    QORFVR_block fvr;
    QORHST_block hst;
    QORMON_block mon;
  };
  Saved saved_{};
};

// The three fields of the model report's usual line: a name, a fixed
// number and a D-exponent number.
const std::string kNameFixedD = "FORMAT CCCCCC 0000.00 0.000D+00\n";


// ---- which entry fills which field ----------------------------------------------------------

TEST_F(TemplateWrite, BareNamesTakeOneEntryPerAttributeAndNameFieldsTheBareName) {
  const std::vector<Case> cases = {
      {"a name field takes the bare name, a number field the value",
       kNameFixedD + "WRITE FEED, FEED, FEED.LB\n",
       {" FEED     12.25 5.000E-01"}},
      {"one bare name fills every attribute of the list",
       "ATTRIBUTE = VAL, LB, UB\nFORMAT 0000.00 0000.00 0000.00\nWRITE FEED\n",
       {"   12.25    0.50  100.00"}},
      {"the list goes on on the next line",
       "ATTRIBUTE = VAL,\n  ub\nFORMAT 0000.00 0000.00\nWRITE FEED\n",
       {"   12.25  100.00"}},
      {"a continued WRITE list",
       kNameFixedD + "WRITE FEED,\n  FEED, FEED.LB\n",
       {" FEED     12.25 5.000E-01"}},
      {"an empty attribute list: a bare name fills nothing, the line stays unwritten",
       "ATTRIBUTE =\nFORMAT 0000.00 0000.00\nWRITE FEED\n",
       {}},
      {"an empty attribute list: a name with its own attribute still works",
       "ATTRIBUTE =\nFORMAT 0000.00 0000.00\nWRITE FEED.LB, FEED.UB\n",
       {"    0.50  100.00"}},
      {"lower-case references and the suffix taken on three characters",
       "FORMAT 0000.00 0000.00\nwrite feed.lb, feed.value\n",
       {"    0.50   12.25"}},
      {"two entries for three fields leave the third blank",
       "FORMAT 0000.00 0000.00 0000.00\nWRITE FEED.LB, FEED\n",
       {"    0.50   12.25"}},
      {"a template variable is not expanded",
       "ATTRIBUTE = VAL, LB\nFORMAT AAAAAAAAAAAA 0000.00\nWRITE &TIME, FEED.UB\n",
       {" 14:03:27      100.00"}},
      {"a WRITE whose fields all stay blank writes no line",
       "FORMAT AAAAAA AAAAAA\nWRITE ZERO.DES, FEED.POB\n",
       {}},
  };
  run_cases(cases);
  // The suffix alone chooses the attribute: no code is passed in.
  for (int64_t iattr : getter_.iattr_in) EXPECT_EQ(iattr, 0);
}

// More entries than fields: the extra entries are ignored and traced, and
// the last field keeps its delimiter since it is not the last entry.
TEST_F(TemplateWrite, EntriesBeyondTheFieldsAreIgnored) {
  EXPECT_EQ(run_text("DELI = ,\nFORMAT 0000.00 0000.00 0000.00\n"
                "WRITE FEED.LB, FEED.UB, FEED.VAL, FEED.LB\n"),
            5);
  EXPECT_EQ(report(), (std::vector<std::string>{"    0.50, 100.00,  12.25,"}));
  EXPECT_EQ(getter_.refs, (std::vector<std::string>{"FEED.LB", "FEED.UB", "FEED.VAL"}));
}

// Expansion stops at 20 entries: nineteen fields and eight names times three
// attributes; only the entry after the last field is traced beyond them.
TEST_F(TemplateWrite, ExpansionStopsAtTwentyEntries) {
  std::string picture = "FORMAT";
  for (int k = 0; k < 19; ++k) picture += " 00";
  EXPECT_EQ(run_text("TRAC\nATTRIBUTE = VAL, LB, UB\n" + picture +
                "\nWRITE A1, A2, A3, A4, A5, A6, A7, FEED\n"),
            5 + 19);  // A1.. are not found
  const std::vector<std::string> lines = report();
  std::vector<std::string> traced;
  for (const std::string& l : lines)
    if (l.rfind(">> STRING", 0) == 0) traced.push_back(l);
  ASSERT_EQ(traced.size(), 20u);
  EXPECT_EQ(traced[18], ">> STRING \"A7.VAL\"");
  EXPECT_EQ(traced[19], ">> STRING \"A7.LB\"");
  std::string beyond = ">> PLTRPT (200): FIELD NO    20 FTYPE     0  NO_FFIELD    19 FFMT ";
  beyond += std::string(32, ' ');
  EXPECT_NE(std::find(lines.begin(), lines.end(), beyond), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), ">> GSTART   0 GEND   1"), lines.end());
}

// ---- template variables and texts ---------------------------------------------------------

TEST_F(TemplateWrite, TemplateVariablesAndTextsAreCutToTheirFields) {
  struct Row {
    const char* picture;
    const char* ref;
    int64_t stat, icase;
    const char* written;
  };
  const Row rows[] = {
      {"AAAAAAAAAA", "&STATUS", 1, 1, "    Solved"},
      {"AAAAAAAAAA", "&STATUS", 0, 1, "    Failed"},
      {"AAAAAAAAAA", "&status", 1, 1, "    Solved"},
      {"AAAAAAAAAA", "&CASE", 1, 1, "  Optimize"},
      {"AAAAAAAAAA", "&CASE", 1, 0, " Reconcile"},
      {"AAAAAAAAAA", "&CASE", 1, 3, "  Simulate"},
      {"AAAAAAAAAA", "&CASE", 1, 7, " ?CASE?"},
      {"AAAAAAAAAAA", "&DATE", 1, 1, "  5-MAR-2024"},
      {"AAAAAAAA", "&DATE", 1, 1, "  5-MAR-*"},
      {"AAAAAAAA", "&TIME", 1, 1, " 14:03:27"},
      {"AAAAAAAAA", "FEED.DES", 1, 1, " FEED FLOW"},
      {"AAAAAAAA", "FEED.DES", 1, 1, " FEED FL*"},
      {"AAAAAAAA", "FEED.ACT", 1, 1, " Upper"},
      {"AAAAAAAA", "FEED.NAM", 1, 1, " FEED"},
      {"AAAAAAAA", "FEED.BND", 1, 1, " Soft"},
      {"CCCCCC", "&DATE", 1, 1, " &DATE"},
      {"CCC", "FEED", 1, 1, " FEE"},
  };
  for (const Row& r : rows) {
    TearDown();
    SetUp();
    QORHST.STAT = r.stat;
    QORCAS.ICASE = r.icase;
    EXPECT_EQ(run_text(std::string("FORMAT ") + r.picture + "\nWRITE " + r.ref + "\n"), 5)
        << r.picture << " " << r.ref;
    EXPECT_EQ(report(), (std::vector<std::string>{r.written})) << r.picture << " " << r.ref;
  }
}

TEST_F(TemplateWrite, BoundTypeFollowsTheMvdVersion) {
  struct Row {
    int64_t mvdv;
    const char* letter;
    const char* written;
  };
  const Row rows[] = {{2, "S", " Hard"}, {2, "R", " Relax"}, {2, "L", " L"},
                      {1, "L", " Low"},  {1, "T", " Fst"},   {1, "X", " X"}};
  for (const Row& r : rows) {
    TearDown();
    SetUp();
    QORFVR.MVDV = r.mvdv;
    getter_.vars["FEED"].texts["BND"] = r.letter;
    run_text("FORMAT AAAAAA\nWRITE FEED.BND\n");
    EXPECT_EQ(report(), (std::vector<std::string>{r.written})) << r.mvdv << r.letter;
  }
}

// Each field starts from nothing: a lookup that finds no value leaves its
// field blank, whatever the field before it held.
TEST_F(TemplateWrite, NothingCarriesOverFromTheFieldBefore) {
  run_text("FORMAT AAAAAAAAAA AAAAAAAAAA\nWRITE FEED.DES, ZERO.DES\n");
  EXPECT_EQ(report(), (std::vector<std::string>{" FEED FLOW"}));
}

// ---- numbers -------------------------------------------------------------------------------------

// One field and two entries, so the field carries the delimiter: where it
// goes shows what the field's record holds.
TEST_F(TemplateWrite, NumbersUseTheFieldFormatOrTheDefaultAndAsterisksWhenTooNarrow) {
  struct Row {
    const char* picture;
    const char* ref;
    const char* written;
  };
  const Row rows[] = {
      {"0000.00", "FEED", "   12.25,"},                // fixed: its own F7.2
      {"000.0", "FEED", "  12.2,"},                  // a tie rounds to even
      {"0.000D+00", "FEED.LB", " 5.000E-01,"},         // D picture: its own, letter E
      {"0.000D+00", "NEG", " *********,"},             // a negative value too wide
      {"000.0000E+00", "FEED", "   1.2250D+01,"},      // E picture of 12: 1P,D12.4
      {"000000000000", "FEED", "   1.2250D+01,"},      // integer picture of 12
      {"0.00000G+00", "FEED", " ***********,"},        // general picture of 11: too narrow
      {"00000", "FEED", " *****,"},                    // integer picture of 5
      {"0.0000E+00", "FEED", " **********,"},          // E picture of 10
      {"AAAAAAAAAAAA", "FEED.UB", "   1.0000D+02,"},   // a number in a text field
      {"AAAA", "FEED.UB", " ****,"},
      {"0", "FEED", " *,"},
  };
  for (const Row& r : rows) {
    TearDown();
    SetUp();
    run_text(std::string("DELI = ,\nFORMAT ") + r.picture + "\nWRITE " + r.ref + ", " + r.ref + "\n");
    EXPECT_EQ(report(), (std::vector<std::string>{r.written})) << r.picture << " " << r.ref;
  }
}

// ---- getter results ------------------------------------------------------------------------------

TEST_F(TemplateWrite, UnavailableAndMissingValuesFillTheirRecords) {
  struct Row {
    const char* picture;
    const char* ref;
    int64_t istat;
    const char* written;
  };
  const Row rows[] = {
      {"0000.00", "DASH", 5, " --------"},           // the delimiter column too
      {"AAAA", "DASH.DES", 5, " -----"},
      {"0000.00", "NOSWT.SWT", 5, "   * N/A"},      // before the delimiter column
      {"00000", "NOSWT.SWT", 5, " * N/A"},
      {"0000", "NOSWT.SWT", 5, " *"},               // too narrow for "* N/A"
      {"0000.00", "NOPE", 6, " ********"},          // not found: counted, all asterisks
      {"CCCC AAAA", "NOPE, NOPE.DES", 6, " NOPE,*****"},
  };
  for (const Row& r : rows) {
    TearDown();
    SetUp();
    EXPECT_EQ(run_text(std::string("DELI = ,\nFORMAT ") + r.picture + "\nWRITE " + r.ref + "\n"),
              r.istat)
        << r.picture << " " << r.ref;
    std::vector<std::string> lines = report();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), r.written) << r.picture << " " << r.ref;
  }
}

// ---- delimiter and enclosure -----------------------------------------------------------------

TEST_F(TemplateWrite, DelimiterAndEnclosureShapeTheLine) {
  const std::vector<Case> cases = {
      {"enclosure and delimiter",
       "ENCL = \"\nDELI = ,\n" + kNameFixedD + "WRITE FEED, FEED, FEED.LB\n",
       {"\"FEED   \",  12.25,5.000E-01"}},
      {"the delimiter right after the name, none after the last entry",
       "DELI = ,\n" + kNameFixedD + "WRITE FEED, FEED, FEED.LB\n",
       {" FEED,    12.25,5.000E-01"}},
      {"enclosure without a delimiter",
       "ENCL = \"\n" + kNameFixedD + "WRITE FEED, FEED, FEED.LB\n",
       {"\"FEED   \"   12.25 5.000E-01"}},
      {"a text field enclosed, its cut text marked",
       "ENCL = '\nDELI = ;\nFORMAT AAAAAAAA 0000.00\nWRITE FEED.DES, FEED\n",
       {"'FEED FL* ';  12.25"}},
      {"a number in a text field is enclosed too",
       "ENCL = \"\nDELI = ,\nFORMAT AAAAAAAAAAAA CCCC\nWRITE FEED.UB, FEED\n",
       {"\"  1.0000D+02 \",\"FEED \""}},
  };
  run_cases(cases);
}

// ---- the trace -------------------------------------------------------------------------------

TEST_F(TemplateWrite, TraceShowsEachEntryBeforeTheLine) {
  run_text("TRAC\n" + kNameFixedD + "WRITE FEED, FEED\n");
  const std::vector<std::string> expected = {
      "TRAC",
      "",
      ">> PLTRPT (200): FIELD NO     1 FTYPE     1  NO_FFIELD     3 FFMT (A)" +
          std::string(29, ' '),
      ">> GSTART   2 GEND   8",
      ">> STRING \"FEED\"",
      "",
      ">> PLTRPT (200): FIELD NO     2 FTYPE     3  NO_FFIELD     3 FFMT (F 7. 2,A1)" +
          std::string(21, ' '),
      ">> GSTART   9 GEND  16",
      ">> STRING \"FEED.VAL\"",
      " FEED     12.25",
  };
  EXPECT_EQ(report(), expected);
}

// ---- boxes -------------------------------------------------------------------------------------

// The text lines of the ERROR boxes on the console, in order.
std::vector<std::string> box_texts(const std::vector<std::string>& lines) {
  std::vector<std::string> texts;
  bool inside = false;
  for (const std::string& l : lines) {
    if (l.rfind("     +", 0) == 0) {
      inside = l.find("ERROR") != std::string::npos;
      continue;
    }
    if (inside && !l.empty()) texts.push_back(l.substr(std::min<size_t>(5, l.size())));
  }
  return texts;
}

TEST_F(TemplateWrite, EachErrorWritesItsBoxAndIsCounted) {
  struct Row {
    const char* what;
    std::string text;
    std::vector<std::string> box;
    bool on_report;  // the box goes to the model report too
  };
  const std::vector<Row> rows = {
      {"ATTRIBUTE without an equals sign",
       "TEXT x\nATTRIBUTE VAL\n",
       {"  ATTRIBUTE command \"ATTRIBUTE VAL\" on line      2",
        "  No \"=\" specified - cannot parse"},
       false},
      {"WRITE before FORMAT",
       "WRITE FEED\n",
       {"  WRITE command \"", "WRITE FEED", "\" on line      1",
        "  Precedes FORMAT command - WRITE command ignored"},
       false},
      {"WRITE after a picture without fields",
       "FORMAT xyz\nWRITE FEED\n",
       {"  WRITE command \"", "WRITE FEED", "\" on line      2",
        "  Precedes FORMAT command - WRITE command ignored"},
       false},
      {"an unrecognized attribute",
       "FORMAT 0000.00\nWRITE FEED.IUC\n",
       {"  Unrecognized attribute \"FEED.IUC\" specified", "  on line     2 of file PLANT.fmt"},
       true},
      {"an unknown suffix, after a continued list",
       "FORMAT 0000.00 0000.00\nWRITE FEED,\n  FEED.XYZ\n",
       {"  Unrecognized attribute \"FEED.XYZ\" specified", "  on line     3 of file PLANT.fmt"},
       true},
      {"an unresolved variable",
       "FORMAT 0000.00\nWRITE NOPE\n",
       {"  Unrecognized variable \"NOPE.VAL\" specified", "  on line     2 of file PLANT.fmt"},
       true},
  };
  for (const Row& r : rows) {
    TearDown();
    SetUp();
    EXPECT_EQ(run_text(r.text), 6) << r.what;
    EXPECT_EQ(box_texts(console()), r.box) << r.what;
    const std::vector<std::string> rpt = report();
    const bool boxed = std::any_of(rpt.begin(), rpt.end(), [&](const std::string& l) {
      return l.find(r.box.front()) != std::string::npos;
    });
    EXPECT_EQ(boxed, r.on_report) << r.what;
  }
}

// A list that cannot be read: its own box, then the WRITE's, one error
// counted by WRITE; the names read before the fault are still written.
TEST_F(TemplateWrite, ListErrorIsReportedWithTheLineOfTheWrite) {
  const int64_t istat = run_text("FORMAT 0000.00 0000.00\nWRITE FEED.LB, 'FEED\n");
  EXPECT_EQ(istat, 6);
  const std::vector<std::string> texts = box_texts(console());
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "  Reading format file \"PLANT\"");
  EXPECT_EQ(texts.back(), "  Error processing write statement on line      2");
  EXPECT_EQ(report(), (std::vector<std::string>{"    0.50"}));
}

// An ATTRIBUTE list that cannot be read counts each error of the read.
TEST_F(TemplateWrite, AttributeListErrorsAreCounted) {
  EXPECT_EQ(run_text("ATTRIBUTE = VAL, 'LB\nFORMAT 0000.00 0000.00\nWRITE FEED\n"), 6);
  EXPECT_EQ(report(), (std::vector<std::string>{"   12.25"}));
}

// ---- through the library's getter ------------------------------------------------------------

// A host of one unit PLANT holding FEED (12.25, lower bound 0.5) and TEMP;
// its layout holds values and lower bounds only.
TEST_F(TemplateWrite, ValuesComeThroughTheLibrarysGetter) {
  reports_test::FakeHost host;
  const reports_test::FakeHostScope scope(host);
  reports_test::one_unit(host, "PLANT", {"FEED", "TEMP"});
  host.rw[1] = 12.25;
  host.rw[11] = 0.5;
  qor::reports::reset_state();  // the library's getter

  EXPECT_EQ(run_text("FORMAT CCCCCC 0000.00 0.000D+00 0000.00\n"
                     "WRITE FEED, FEED, FEED.LB, FEED.UB\n"
                     "FORMAT 0000.00\n"
                     "WRITE NOPE\n"
                     "WRITE FEED.IUC\n"),
            7);
  const Lines rpt = report();
  // No upper bounds in the host's layout: dashes.
  ASSERT_FALSE(rpt.empty());
  EXPECT_EQ(rpt.front(), " FEED     12.25 5.000E-01 --------");
  EXPECT_TRUE(holds(rpt, " ********"));
  const Lines std_lines = console();
  EXPECT_TRUE(contains(std_lines, box({"  Unrecognized variable \"NOPE.VAL\" specified",
                                       "  on line     4 of file PLANT.fmt"})));
  EXPECT_TRUE(contains(std_lines, box({"  Unrecognized attribute \"FEED.IUC\" specified",
                                       "  on line     5 of file PLANT.fmt"})));
}

}  // namespace
