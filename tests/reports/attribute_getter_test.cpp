// The attribute getter of the template report against a small fake host: a
// name table and real, integer and character workspaces, two units
// (FEED_UNIT: FLOW, TEMP; MIXER: FLOW, PRESS) or a single one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/blocks.h"
#include "qor/reports.h"
#include "reports/attribute_getter.h"
#include "reports/fake_host.h"
#include "runtime/message_fixture.h"

namespace {

using reports_test::FakeHost;
using reports_test::g_host;
using reports_test::trimmed;

// ---- one call -----------------------------------------------------------------------------------

struct Answer {
  int64_t result = 0, iattr = 0, aint = 0, ierr = 0;
  double value = 0;
  std::string asfx, text, vref;
};

Answer get(const std::string& ref, int64_t iattr = 0) {
  Answer a;
  char vref[64], asfx[3], atext[80];
  std::memset(vref, ' ', sizeof vref);
  std::memcpy(vref, ref.data(), std::min(ref.size(), sizeof vref));
  a.iattr = iattr;
  a.result = QOR_GETATTR(vref, &a.iattr, asfx, &a.value, atext, &a.aint, &a.ierr, 64, 3, 80);
  a.asfx = std::string(asfx, 3);
  a.text = trimmed(atext, 80);
  a.vref = trimmed(vref, 64);
  return a;
}

void set_name(char (&slot)[32], const std::string& s) {
  std::memset(slot, ' ', 32);
  std::memcpy(slot, s.data(), s.size());
}

// Positions of the fake layout.
constexpr int64_t kDesc = 1, kName = 121, kCds = 381, kBtyp = 641, kPrb = 651, kSpc = 661,
                  kPob = 671, kOob = 681, kPrt = 691;

class AttributeGetter : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    scope_ = std::make_unique<reports_test::FakeHostScope>(host_);
    two_units();
    layout();
  }
  void TearDown() override {
    scope_.reset();
    MessageChannels::TearDown();
  }

  // FEED_UNIT holds host variables 1 and 2, MIXER 3 and 4.
  void two_units() {
    host_.names = {"FLOW", "TEMP", "FLOW", "PRESS"};
    QORMDL.NMOD = QORMDL.NORD = 2;
    set_name(QORMDL.UNAME[0], "FEED_UNIT");
    set_name(QORMDL.UNAME[1], "MIXER");
    QORMDL.MDUNIT[0] = 1;
    QORMDL.MDUNIT[1] = 2;
    QORMDL.MDVOFF[0] = QORMDL.MDVOFF[1] = 0;
    QORUTB.IVPTR[0] = 1;
    QORUTB.IVPTR[1] = 3;
    QORUTB.IVPTR[2] = 5;
  }

  void layout() {
    QORPTR = QORPTR_block{};
    QORPTR.LXVAL = 1;
    QORPTR.LXLB = 11;
    QORPTR.LXUB = 21;
    QORPTR.LSTEPB = 31;
    QORPTR.LXBASE = 41;
    QORPTR.LALAM = 50;  // M 1: lower multipliers at 51.., upper at 55..
    QORPTR.LWSQP = 60;
    QORSQL.LXSCAL = 2;  // scale factors at 61..
    QORNEQ.M = 1;
    QORPTR.LILB = 1;
    QORPTR.LIUB = 11;
    QORPTR.LXDESC = kDesc;
    QORPTR.LXNAME = kName;
    QORPTR.LCDS = kCds;
    QORPTR.LBTYP = kBtyp;
    QORPTR.LPRB = kPrb;
    QORPTR.LSPC = kSpc;
    QORPTR.LPOB = kPob;
    QORPTR.LOOB = kOob;
    QORPTR.LPRT = kPrt;
    QORFIX.NODOF = 0;
    QORSBD.NSLK = 0;
    QOR_QOROB1.IOBSNS = 1;
    QORINF.JSTAT = 5;
    QORFVR.MVDV = 2;
    for (int64_t i = 1; i <= 4; ++i) {
      host_.rw[i] = 10.0 * i + 0.5;         // values
      host_.rw[10 + i] = -1.0 * i;          // lower bounds
      host_.rw[20 + i] = 100.0 * i;         // upper bounds
      host_.rw[30 + i] = 0.25 * i;          // step bounds
      host_.rw[40 + i] = 10.0 * i;          // initial values
      host_.rw[60 + i] = 2.0;               // scale factors
      host_.iw[i] = 7 * i;                  // lower-bound entries
      host_.iw[10 + i] = 70 * i;            // upper-bound entries
    }
    host_.text(kDesc + 30 * 3, "PRESSURE OF THE MIXER");
    host_.text(kName + 65 * 3, "MIXER_PRESS" + std::string(52, '.') + "XY");
    host_.text(kCds + 65 * 3, "CODE OF PRESS");
    host_.text(kBtyp, "DDDT");
    host_.text(kPrb, "NNNO");
    host_.text(kSpc, "NNNO");
    host_.text(kPob, "   P");
    host_.text(kOob, "   Q");
    host_.text(kPrt, "   R");
  }

  std::vector<std::string> std_lines() {
    qor::io::flush(kStd);
    std::vector<std::string> lines = records(kStd);
    for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
    return lines;
  }

  FakeHost host_;
  std::unique_ptr<reports_test::FakeHostScope> scope_;
};

// The box of the getter as a file shows it: frames from column 16.
std::vector<std::string> box(std::vector<std::string> lines) {
  std::vector<std::string> out = {"", std::string(15, ' ') +
                                           "+---------------------- ERROR ---------------------+",
                                  ""};
  for (auto& l : lines) out.push_back(std::string(15, ' ') + l);
  out.push_back("");
  out.push_back(std::string(15, ' ') + "+--------------------------------------------------+");
  return out;
}

// ---- every attribute ----------------------------------------------------------------------------

TEST_F(AttributeGetter, EveryAttributeCodeOfOneVariable) {
  QORSBD.NSLK = 2;
  QORSBD.ISLK[0] = 2;
  QORSBD.ISLK[1] = -4;  // an inactive slack still names its variable
  QORSBD.SBWGT[1] = 7.5;
  host_.rw[54] = 0.0;  // lower multiplier of MIXER PRESS
  host_.rw[58] = 3.0;  // upper multiplier
  struct Row {
    const char* suffix;
    int64_t code;
    double value;
    const char* text;
    int64_t aint;
  };
  const Row rows[] = {
      {"VAL", 1, 40.5, "", 9999},
      {"LB", 2, -4.0, "", 9999},
      {"UB", 3, 400.0, "", 9999},
      {"SB", 4, 1.0, "", 9999},
      {"DES", 5, 40.5, "PRESSURE OF THE MIXER", 9999},
      {"NAM", 6, 40.5, "MIXER_PRESS....................................................", 9999},
      {"CDS", 7, 40.5, "CODE OF PRESS", 9999},
      {"BND", 8, 40.5, "T", 9999},
      {"PRB", 9, 40.5, "O", 9999},
      {"SPC", 10, 40.5, "O", 9999},
      {"POB", 11, 40.5, "P", 9999},
      {"OOB", 12, 40.5, "Q", 9999},
      {"PRT", 13, 40.5, "R", 9999},
      {"ILB", 14, 40.5, "", 28},
      {"IUB", 15, 40.5, "", 280},
      {"IUC", 16, 40.5, "", 4},
      {"SPE", 17, 40.5, "Optim", 9999},
      {"CHG", 18, 0.5, "", 9999},
      {"INI", 19, 40.0, "", 9999},
      {"SWT", 20, 7.5, "", 9999},
      {"SHP", 21, -1.5, "", 9999},  // upper multiplier / scale, negated for an upper bound
      {"ACT", 22, 40.5, "Upper", 9999},
  };
  for (const Row& r : rows) {
    const std::string ref = std::string("MIXER_PRESS.") + r.suffix;
    const Answer a = get(ref);
    EXPECT_EQ(a.result, 4) << ref;
    EXPECT_EQ(a.ierr, 0) << ref;
    EXPECT_EQ(a.iattr, r.code) << ref;
    EXPECT_EQ(a.asfx, (std::string(r.suffix) + "  ").substr(0, 3)) << ref;
    EXPECT_DOUBLE_EQ(a.value, r.value) << ref;
    EXPECT_EQ(a.text, r.text) << ref;
    EXPECT_EQ(a.aint, r.aint) << ref;
    EXPECT_EQ(a.vref, "MIXER_PRESS") << ref;
  }
  EXPECT_TRUE(std_lines().empty());
}

TEST_F(AttributeGetter, SuffixForms) {
  struct Row {
    const char* ref;
    int64_t iattr_in, result, iattr, ierr;
    const char* asfx;
  };
  const Row rows[] = {
      {"MIXER_PRESS.val", 0, 4, 1, 0, "VAL"},
      {"MIXER_PRESS.value", 0, 4, 1, 0, "VAL"},  // three characters after the dot
      {"MIXER_PRESS. lb", 0, 4, 2, 0, "LB "},
      {"MIXER_PRESS.", 3, 4, 3, 0, "   "},       // no suffix: the code as passed
      {"MIXER_PRESS.XYZ", 0, 4, 0, 0, "XYZ"},    // unknown: value only
      {"MIXER_PRESS", 0, 4, 0, 0, "   "},
  };
  for (const Row& r : rows) {
    const Answer a = get(r.ref, r.iattr_in);
    EXPECT_EQ(a.result, r.result) << r.ref;
    EXPECT_EQ(a.iattr, r.iattr) << r.ref;
    EXPECT_EQ(a.ierr, r.ierr) << r.ref;
    EXPECT_EQ(a.asfx, r.asfx) << r.ref;
  }
  EXPECT_DOUBLE_EQ(get("MIXER_PRESS.xyz").value, 40.5);
}

TEST_F(AttributeGetter, NoNameGivesItsBox) {
  for (const char* ref : {".LB", ""}) {
    const Answer a = get(ref);
    EXPECT_EQ(a.result, -1) << ref;
    EXPECT_EQ(a.ierr, 1) << ref;
  }
  const auto one = box({"  No variable name specified in a call to",
                        "  QOR subroutine QOR_GETATTR."});
  std::vector<std::string> both = one;
  both.insert(both.end(), one.begin(), one.end());
  EXPECT_EQ(std_lines(), both);
  EXPECT_EQ(host_.searches, 0);
}

// ---- units --------------------------------------------------------------------------------------

TEST_F(AttributeGetter, UnitPrefixIsRetriedAtLaterUnderscores) {
  struct Row {
    const char* ref;
    int64_t result;
  };
  const Row rows[] = {
      {"FEED_UNIT_TEMP", 2},  // no unit FEED: FEED_UNIT with TEMP
      {"MIXER_FLOW", 3},
      {"mixer_FLOW", 3},      // the unit name compared upper-cased once more
      {"FLOW", 1},            // no prefix: the first unit
      {"  MIXER_PRESS", 4},   // leading blanks
  };
  for (const Row& r : rows) EXPECT_EQ(get(r.ref).result, r.result) << r.ref;
  EXPECT_TRUE(std_lines().empty());
}

TEST_F(AttributeGetter, AFirstUnderscoreBeyondColumn32IsPartOfTheName) {
  const std::string name = std::string(32, 'A') + "_B";
  host_.names[1] = name;
  set_name(QORMDL.UNAME[1], std::string(32, 'A'));
  const Answer a = get(name);
  EXPECT_EQ(a.result, 2);  // a variable of FEED_UNIT, not B of unit AAA...
}

TEST_F(AttributeGetter, VariableNotFoundGivesItsBox) {
  const Answer a = get("MIXER_TEMP");
  EXPECT_EQ(a.result, -1);
  EXPECT_EQ(a.ierr, 3);
  EXPECT_EQ(std_lines(), box({"  IDX      0", "  Variable name \"TEMP\"",
                              "  NOT found in model MIXER",
                              "  in a call to QOR subroutine QOR_GETATTR."}));
}

TEST_F(AttributeGetter, UnitNotFoundGivesItsBox) {
  QORMDL.NORD = 0;  // no unit at all: even the first unit is not found
  const Answer a = get("FLOW");
  EXPECT_EQ(a.result, -1);
  EXPECT_EQ(a.ierr, 2);
  const auto lines = std_lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[3], std::string(15, ' ') + "  Variable name \"FLOW\"");
  EXPECT_EQ(lines[4], (std::string(15, ' ') + "  Model name \"FEED_UNIT" + std::string(23, ' ') +
                       "\" NOT found in a call to")
                          .substr(0, 80));  // a report line holds 80 columns
}

TEST_F(AttributeGetter, AUnitWithoutAValidUnitNumberIsUnavailable) {
  for (int64_t unit : {-1, 0, 3}) {  // negative, zero, beyond NMOD
    QORMDL.MDUNIT[1] = unit;
    qor::reports::forget_resolved_units();
    const Answer a = get("MIXER_PRESS");
    EXPECT_EQ(a.result, -2) << unit;
    EXPECT_EQ(a.ierr, 4) << unit;
  }
  EXPECT_TRUE(std_lines().empty());
  EXPECT_EQ(host_.searches, 0);
}

TEST_F(AttributeGetter, AZeroPointerWordMeansTheAttributeIsUnavailable) {
  QORPTR.LXLB = 0;
  QORPTR.LXDESC = 0;
  QORPTR.LPOB = 0;
  for (const char* ref : {"MIXER_PRESS.LB", "MIXER_PRESS.DES", "MIXER_PRESS.POB"}) {
    const Answer a = get(ref);
    EXPECT_EQ(a.result, -2) << ref;
    EXPECT_EQ(a.ierr, 4) << ref;
    EXPECT_EQ(a.text, "") << ref;
  }
  QORPTR.LXVAL = 0;
  EXPECT_EQ(get("MIXER_PRESS.VAL").result, -2);
  const Answer ub = get("MIXER_PRESS.UB");  // the words that are set still answer
  EXPECT_EQ(ub.result, 4);
  EXPECT_DOUBLE_EQ(ub.value, 400.0);
  EXPECT_TRUE(std_lines().empty());
}

// ---- one unit -----------------------------------------------------------------------------------

class SingleUnit : public AttributeGetter {
 protected:
  void SetUp() override {
    AttributeGetter::SetUp();
    host_.names = {"X", "G", "UNIT1_Y"};
    QORMDL.NMOD = QORMDL.NORD = 1;
    set_name(QORMDL.UNAME[0], "UNIT1");
    QORMDL.MDUNIT[0] = 1;
    QORMDL.MDVOFF[0] = 0;
    QORUTB.IVPTR[0] = 1;
    QORUTB.IVPTR[1] = 4;
  }
};

TEST_F(SingleUnit, TheUnitPrefixIsOptional) {
  for (int pass = 0; pass < 2; ++pass) {  // the first reference and a later one
    EXPECT_EQ(get("UNIT1_X").result, 1) << pass;
    EXPECT_EQ(get("X").result, 1) << pass;
  }
}

TEST_F(SingleUnit, ANameIsStrippedOnlyOfTheUnitPrefix) {
  // "ABCDEFG" is not "UNIT1_" followed by G.
  for (int pass = 0; pass < 2; ++pass) {
    const Answer a = get("ABCDEFG");
    EXPECT_EQ(a.result, -1) << pass;
    EXPECT_EQ(a.ierr, 3) << pass;
  }
}

TEST_F(SingleUnit, TheSetUpIsMadeAfreshForEachProblem) {
  EXPECT_EQ(get("X").result, 1);
  // The next problem: the unit's variables are the host's 4 to 6.
  host_.names = {"", "", "", "X", "G", "Z"};
  QORUTB.IVPTR[0] = 4;
  QORUTB.IVPTR[1] = 7;
  qor::reports::forget_resolved_units();
  EXPECT_EQ(get("X").result, 4);
  EXPECT_EQ(get("Z").result, 6);
}

// ---- the caches ---------------------------------------------------------------------------------

TEST_F(AttributeGetter, AResolvedUnitIsForgottenAtAFreshStart) {
  EXPECT_EQ(get("MIXER_PRESS").result, 4);
  // The next problem has the same unit names; MIXER now holds 5 and 6.
  host_.names = {"FLOW", "TEMP", "", "", "FLOW", "PRESS"};
  QORUTB.IVPTR[1] = 5;
  QORUTB.IVPTR[2] = 7;
  host_.rw[6] = 60.5;
  qor::reports::forget_resolved_units();
  const Answer a = get("MIXER_PRESS");
  EXPECT_EQ(a.result, 6);
  EXPECT_DOUBLE_EQ(a.value, 60.5);
}

// ---- computed attributes ----------------------------------------------------------------------

TEST_F(AttributeGetter, SoftBoundWeight) {
  // TEMP is not a soft-bounded variable: no weight and no message.
  Answer a = get("FEED_UNIT_TEMP.SWT");
  EXPECT_EQ(a.result, -5);
  EXPECT_EQ(a.ierr, 0);
  EXPECT_TRUE(std_lines().empty());
  // PRESS is, but no soft bound is defined.
  a = get("MIXER_PRESS.SWT");
  EXPECT_EQ(a.result, -5);
  EXPECT_EQ(a.ierr, 0);
  const auto lines = std_lines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3], std::string(15, ' ') + "  Variable name \"PRESS\"");
  EXPECT_EQ(lines[4], (std::string(15, ' ') + "  Model name \"MIXER" + std::string(27, ' ') +
                       "\" Attempt to get Soft Bound Weight")
                          .substr(0, 80));
  EXPECT_EQ(lines[5], std::string(15, ' ') + "  Variable index not found in mapping array ISF");
  // Slots past the count are not soft bounds.
  QORSBD.ISLK[0] = 4;
  QORSBD.SBWGT[0] = 2.0;
  EXPECT_EQ(get("MIXER_PRESS.SWT").result, -5);
  QORSBD.NSLK = 1;
  a = get("MIXER_PRESS.SWT");
  EXPECT_EQ(a.result, 4);
  EXPECT_DOUBLE_EQ(a.value, 2.0);
}

TEST_F(AttributeGetter, ShadowPriceAndActiveBound) {
  struct Row {
    double lower, upper;  // multipliers of MIXER PRESS (scale 2)
    int64_t stage, iobsns;
    double shp;
    const char* act;
  };
  const Row rows[] = {
      {4.0, 1.0, 5, 1, -2.0, "Upper"},  // |A1| > |A2| picks A1; A2 nonzero negates
      {4.0, 0.0, 5, 1, 2.0, "Lower"},
      {1.0, 4.0, 5, 1, -2.0, "Upper"},
      {4.0, 0.0, 4, 0, -2.0, "Lower"},  // a maximisation before the final report
      {4.0, 0.0, 5, 0, 2.0, "Lower"},
      {4.0, 0.0, 4, 1, 2.0, "Lower"},
      {0.0, 0.0, 5, 1, 0.0, "....."},
  };
  for (const Row& r : rows) {
    host_.rw[54] = r.lower;
    host_.rw[58] = r.upper;
    QORINF.JSTAT = r.stage;
    QOR_QOROB1.IOBSNS = r.iobsns;
    const Answer shp = get("MIXER_PRESS.SHP");
    const Answer act = get("MIXER_PRESS.ACT");
    EXPECT_EQ(shp.result, 4);
    EXPECT_DOUBLE_EQ(shp.value, r.shp) << r.lower << " " << r.upper << " " << r.stage;
    EXPECT_EQ(act.text, r.act) << r.lower << " " << r.upper;
  }
  QORFIX.NODOF = 1;
  EXPECT_EQ(get("MIXER_PRESS.ACT").text, ".....");
}

// ---- without a host ---------------------------------------------------------------------------

// This program defines none of the host routines: the getter sees the
// library's stopping versions and answers "not found" instead of calling them.
TEST_F(AttributeGetter, WithoutTheHostsRoutinesAReferenceIsNotFound) {
  qor::reports::reset_getter_state();
  EXPECT_FALSE(qor::reports::host_readers_linked());
  const Answer a = get("MIXER_PRESS.VAL");
  EXPECT_EQ(a.result, -1);
  EXPECT_EQ(a.ierr, 3);
  EXPECT_EQ(a.value, 0.0);
  EXPECT_EQ(std_lines(), box({"  IDX      0", "  Variable name \"PRESS\"",
                              "  NOT found in model MIXER",
                              "  in a call to QOR subroutine QOR_GETATTR."}));
}

// ---- QOR_LINDEX ---------------------------------------------------------------------------------

TEST(Lindex, LastOccurrenceWithinTheVisibleLength) {
  struct Row {
    const char* txt;
    const char* pat;
    int64_t pos;
  };
  const Row rows[] = {
      {"A$B$C", "$", 4}, {"ABAB", "AB", 3}, {"AAAA", "AA", 3}, {"ABC", "X", 0},
      {"AB$   ", "$", 3}, {"  AB$", "$", 0},  // beyond the visible length of an unaligned text
      {"", "$", 0},       {"ABC", "", 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(QOR_LINDEX(r.txt, r.pat, static_cast<int64_t>(std::strlen(r.txt)),
                         static_cast<int64_t>(std::strlen(r.pat))),
              r.pos)
        << r.txt << " / " << r.pat;
}

}  // namespace
