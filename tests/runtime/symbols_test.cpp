// Named integer symbols, the scratch-unit pool and the floating-point hook.
// The blocks are zero at load, so every test sets the words it reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/blocks.h"
#include "qor/hostutil.h"
#include "qor/symbols.h"

namespace {

// Looks up integer symbols by name through QOR_INT and draws and returns scratch units through
// QORLUN, checking both against words the tests place in shared global blocks. The base fixture
// copies those blocks before a test and writes them back after it, so values set by one test do
// not reach the next. The pool fixture builds on it, gives the nine slots known unit numbers and
// hands the units back at the end, because the in-use flags in QORLUF are not among the saved
// blocks. Names travel with an explicit length, as the routines take no terminator into account.
int64_t sym(const std::string& name) { return QOR_INT(name.data(), static_cast<int64_t>(name.size())); }

// Saves every block the symbols read and puts it back afterwards.
class Symbols : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is positional and must follow the member order of Saved. A block added here also
    // needs a member there and an assignment in TearDown.
    saved_ = Saved{QORUNT, QORIOU, QORCMP, QORLEN, QORMSW, QORSWT, QORHST, QORINF, QORCUR.MNDX, QORSPR,
                   OPTPBS, QOREXE, QORSCREEN, OPTSCL, QOROPX, QORDBG, OPTCRP, QORFVR, QANT_FLES};
  }
  void TearDown() override {
    QORUNT = saved_.unt, QORIOU = saved_.iou, QORCMP = saved_.cmp, QORLEN = saved_.len;
    QORMSW = saved_.msw, QORSWT = saved_.swt, QORHST = saved_.hst, QORINF = saved_.inf;
    QORCUR.MNDX = saved_.mndx, QORSPR = saved_.spr, OPTPBS = saved_.pbs, QOREXE = saved_.exe;
    QORSCREEN = saved_.screen, OPTSCL = saved_.scl, QOROPX = saved_.opx, QORDBG = saved_.dbg;
    OPTCRP = saved_.crp, QORFVR = saved_.fvr, QANT_FLES = saved_.fles;
  }
  static void set_units() {
    // The values all differ, so a wrong answer shows which word was read instead.
    QORUNT.OUT = 70, QORUNT.STD = 73, QORUNT.MCD = 72, QORUNT.ACT = 71;
    QORIOU.RPT = 80;
  }

 private:
  struct Saved {
    QORUNT_block unt;
    QORIOU_block iou;
    QORCMP_block cmp;
    QORLEN_block len;
    QORMSW_block msw;
    QORSWT_block swt;
    QORHST_block hst;
    QORINF_block inf;
    // Only this word of QORCUR is kept; a test that changes other words of that block has to
    // restore them itself.
    int64_t mndx;
    QORSPR_block spr;
    OPTPBS_block pbs;
    QOREXE_block exe;
    QORSCREEN_block screen;
    OPTSCL_block scl;
    QOROPX_block opx;
    QORDBG_block dbg;
    OPTCRP_block crp;
    QORFVR_block fvr;
    QANT_FLES_block fles;
  } saved_{};
};

}  // namespace

// Most names here match as a prefix, so "STDOUT" finds STD, while PBS also needs a blank or the
// end after it: " PBS X" gives 1 but "PBSX" gives -1. The answer for an unknown name is -1.
TEST_F(Symbols, NamesMatchFromTheirStart) {
  set_units();
  QORHST.ITRSYM = 5;
  OPTPBS.PBS = 1;
  struct Case {
    std::string name;
    int64_t expect;
  };
  const std::vector<Case> cases = {
      {"STD", 73},
      {"std", 73},
      {" STD", 73},
      {"\tStd", 73},  // every code up to 32 is a leading blank
      {"STDOUT", 73},
      {"std'x", 73},
      {std::string(100, ' ') + "STD", 73},  // trimmed before the cut to 80
      {"STD" + std::string(100, 'X'), 73},
      {"OUTPUT", 70},
      {"out", 70},
      {"iter", 5},
      {"Iter count", 5},
      {"ST", -1},
      {"S TD", -1},
      {"", -1},
      {"      ", -1},
      {"XYZ", -1},
      {"'std'", -1},  // quoted text keeps its case
      {"PBS", 1},
      {"pbs", 1},
      {" PBS X", 1},
      {"PBSX", -1},
      {"PBS\tX", -1},
      {"PB", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(sym(c.name), c.expect) << '"' << c.name << '"';
}

// The length decides how much is read, whatever text follows; zero and negative lengths act as an
// empty name.
TEST_F(Symbols, TheHiddenLengthBoundsTheName) {
  set_units();
  EXPECT_EQ(QOR_INT("STDX", 2), -1);  // "ST"
  EXPECT_EQ(QOR_INT("OUTX", 3), 70);
  EXPECT_EQ(QOR_INT("STD", 0), -1);
  EXPECT_EQ(QOR_INT("STD", -4), -1);
}

TEST_F(Symbols, EachWordSymbolReadsItsOwnWord) {
  struct Case {
    const char* name;
    int64_t* word;
  };
  const std::vector<Case> cases = {
      {"BASE", &QORHST.BASE},    {"MODE", &QORHST.MODSYM}, {"ITER", &QORHST.ITRSYM},
      {"CASE", &QORHST.CASE},    {"STAT", &QORHST.STAT},   {"INFO", &QORINF.JSTAT},
      {"MNDX", &QORCUR.MNDX},    {"NPLT", &QORSPR.NPLT},   {"PBS", &OPTPBS.PBS},
      {"SCR", &QORSCREEN.SCR},   {"VQL", &QORMSW.VQL},     {"ZVE", &QORMSW.ZVE},
      {"DER", &OPTSCL.DER},      {"MVFT", &QOROPX.MVFT},   {"FPCK", &QORDBG.FPCK},
      {"CITR", &OPTCRP.CITR},    {"MVDV", &QORFVR.MVDV},   {"SIL", &QORSWT.SIL},
      {"PBLD", &QORSWT.PBLD},    {"NOCL", &QORSWT.NOCL},   {"OUT", &QORUNT.OUT},
      {"STD", &QORUNT.STD},      {"MCD", &QORUNT.MCD},     {"ACT", &QORUNT.ACT},
      {"PROP", &QORIOU.PROP},    {"CFG", &QORIOU.CFG},     {"KVL", &QORIOU.KVL},
      {"PCL", &QORIOU.PCL},      {"LUN1", &QORIOU.LUN1},   {"LUN2", &QORIOU.LUN2},
      {"LUN3", &QORIOU.LUN3},    {"LUN4", &QORIOU.LUN4},   {"LUN5", &QORIOU.LUN5},
      {"LUN6", &QORIOU.LUN6},    {"LUN7", &QORIOU.LUN7},   {"LUN8", &QORIOU.LUN8},
      {"LUN9", &QORIOU.LUN9},    {"ICMP", &QORCMP.ICMP},   {"IOPS", &QORCMP.IOPS},
      {"MXCM", &QORCMP.MXCM},    {"LEDS", &QORLEN.LEDS},   {"LXDS", &QORLEN.LXDS},
      {"LXNM", &QORLEN.LXNM},    {"DQOR", &QORDBG.DQOR},   {"DZVK", &QORDBG.DZVK},
      {"DDFN", &QORDBG.DDFN},    {"DSQP", &QORDBG.DSQP},   {"DQP", &QORDBG.DQP},
      {"DLS", &QORDBG.DLS},      {"DKWL", &QORDBG.DKWL},   {"DFLA", &QORDBG.DFLA},
      {"DPCL", &QORDBG.DPCL},    {"DTHR", &QORDBG.DTHR},
  };
  // With all words at zero and one set at a time, a symbol that reads a neighbour's word returns 0
  // instead of the expected 1001, 1002 and so on.
  for (const Case& c : cases) *c.word = 0;
  for (const Case& c : cases) EXPECT_EQ(sym(c.name), 0) << c.name << " before it is set";
  int64_t v = 1000;
  for (const Case& c : cases) {
    *c.word = ++v;
    std::string lower(c.name);
    // Setting this bit lowers the letters and leaves digits alone, since they already carry it:
    // "LUN1" becomes "lun1".
    for (char& ch : lower) ch = static_cast<char>(ch | 0x20);
    EXPECT_EQ(sym(c.name), v) << c.name;
    EXPECT_EQ(sym(lower), v) << lower;
    *c.word = 0;
  }
}

// An odd LEXEC takes ERR and RPT from IUERR and IURPT, an even one from QORUNT.OUT and QORIOU.RPT;
// thus 3 gives 45 and 46, but -2 gives 70 and 80. SPAR is 1 only for the row where PBS is zero, so
// 5 and -1 both give 0.
TEST_F(Symbols, RulesAreEvaluatedAtTheCall) {
  set_units();
  struct Case {
    int64_t lexec, pbs, fles13, fles14;
    int64_t exe, spar, err, rpt;
  };
  const std::vector<Case> cases = {
      {0, 0, 20, 73, 0, 1, 70, 80},    // before initialisation
      {-1, 1, 20, 73, 1, 0, 20, 73},   // after it: the host's units
      {1, 1, 45, 46, 1, 0, 45, 46},
      {2, 0, 45, 46, 0, 1, 70, 80},    // the executive flag is tested on its lowest bit
      {3, 5, 45, 46, 1, 0, 45, 46},
      {-2, -1, 45, 46, 0, 0, 70, 80},
  };
  for (const Case& c : cases) {
    QOREXE.LEXEC = c.lexec;
    OPTPBS.PBS = c.pbs;
    QANT_FLES.IUERR = c.fles13;
    QANT_FLES.IURPT = c.fles14;
    EXPECT_EQ(sym("EXE"), c.exe) << "LEXEC " << c.lexec;
    EXPECT_EQ(sym("SPAR"), c.spar) << "PBS " << c.pbs;
    EXPECT_EQ(sym("ERR"), c.err) << "LEXEC " << c.lexec;
    EXPECT_EQ(sym("RPT"), c.rpt) << "LEXEC " << c.lexec;
  }
}

TEST_F(Symbols, WordsAreReadAsTheyStand) {
  EXPECT_EQ(sym("ITER"), 0);
  QORHST.ITRSYM = 3;
  EXPECT_EQ(sym("ITER"), 3);
  QORHST.ITRSYM = 4;
  EXPECT_EQ(sym("ITER"), 4);
  QORUNT.OUT = 70;
  // ERR follows OUT only while LEXEC is even. This test leaves that flag at its load value, which
  // TearDown preserves across the others.
  EXPECT_EQ(sym("ERR"), 70);
  QORUNT.OUT = 170;
  EXPECT_EQ(sym("ERR"), 170);
}

// ------------------------------------------------------------ the pool

namespace {

// Member pointers let loops reach the nine separate words by index; entry 0 is LUN1.
int64_t QORIOU_block::*const kLun[9] = {&QORIOU_block::LUN1, &QORIOU_block::LUN2, &QORIOU_block::LUN3,
                                        &QORIOU_block::LUN4, &QORIOU_block::LUN5, &QORIOU_block::LUN6,
                                        &QORIOU_block::LUN7, &QORIOU_block::LUN8, &QORIOU_block::LUN9};

class ScratchUnits : public Symbols {
 protected:
  void SetUp() override {
    // The blocks must be saved before the loop overwrites the LUN words, or the restore would
    // bring back 81 to 89.
    Symbols::SetUp();
    for (int i = 0; i < 9; ++i) QORIOU.*kLun[i] = 81 + i;
  }
  void TearDown() override {
    // Units go back before the blocks are restored, because QORLUN recognises a unit by the number
    // its LUN word holds at that moment.
    free_all();
    Symbols::TearDown();
  }
  // Return every unit of the pool by its own route.
  static void free_all() {
    for (int i = 0; i < 9; ++i) {
      // A test may have renumbered the slot, so its number is set again first. Returning a unit
      // that is already free does no harm, and a fresh variable is needed each time because the
      // call zeroes it.
      QORIOU.*kLun[i] = 81 + i;
      int64_t u = 81 + i;
      QORLUN("F", &u, 1);
    }
  }
};

// Both numbers concern one variable: its value before the call and what the call leaves there. "G"
// overwrites it, "F" zeroes it on a match, and otherwise it stays unchanged.
struct Step {
  const char* mode;
  int64_t in;
  int64_t out;
};

// The steps share the pool's state, so each expectation depends on the steps before it.
void run(const std::vector<Step>& steps, const char* what) {
  int n = 0;
  for (const Step& s : steps) {
    int64_t unit = s.in;
    QORLUN(s.mode, &unit, static_cast<int64_t>(std::string(s.mode).size()));
    EXPECT_EQ(unit, s.out) << what << ", step " << ++n << " (" << s.mode << ", " << s.in << ")";
  }
}

}  // namespace

// A request takes the lowest free slot. With all nine taken, the tenth turns its 77 into 0.
TEST_F(ScratchUnits, Sequences) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"ten requests",
       {{"G", 5, 81}, {"G", 0, 82}, {"G", 0, 83}, {"G", 0, 84}, {"G", 0, 85},
        {"G", 0, 86}, {"G", 0, 87}, {"G", 0, 88}, {"G", 0, 89}, {"G", 77, 0}}},
      {"the lowest free slot first", {{"G", 0, 81}, {"G", 0, 82}, {"F", 81, 0}, {"G", 0, 81}, {"G", 0, 83}}},
      {"a slot in the middle", {{"G", 0, 81}, {"G", 0, 82}, {"G", 0, 83}, {"F", 82, 0}, {"G", 0, 82}}},
      {"a unit outside the pool", {{"G", 0, 81}, {"F", 20, 20}, {"F", 0, 0}, {"F", -81, -81}, {"G", 0, 82}}},
      {"a free unit returned", {{"F", 85, 0}, {"G", 0, 81}}},
      {"lower case does nothing", {{"g", 55, 55}, {"G", 0, 81}, {"f", 81, 81}, {"G", 0, 82}}},
      {"other modes do nothing", {{"X", 55, 55}, {"", 56, 56}, {" G", 57, 57}, {"G", 0, 81}}},
      {"only the first character counts", {{"Get", 0, 81}, {"Free", 81, 0}, {"GF", 0, 81}}},
  };
  for (const Case& c : cases) {
    // Flags outlive a case, and the expected numbers assume that it starts with a free pool.
    free_all();
    run(c.steps, c.what);
  }
}

// Slot numbers start at 1 and the array at 0: after 81 is returned, entry 0 is clear and entry 1,
// for unit 82, still holds -1.
TEST_F(ScratchUnits, InUseFlagsAreMinusOneOrZero) {
  run({{"G", 0, 81}, {"G", 0, 82}, {"F", 81, 0}}, "flags");
  EXPECT_EQ(QORLUF.LUNUSE[0], 0);
  EXPECT_EQ(QORLUF.LUNUSE[1], -1);
  for (int i = 2; i < 9; ++i) EXPECT_EQ(QORLUF.LUNUSE[i], 0) << "slot " << i + 1;
}

TEST_F(ScratchUnits, UnitNumbersAreAskedForAtEveryCall) {
  run({{"G", 0, 81}}, "before the change");
  // The in-use flag stays with the slot, not the number. Returning 81 now matches nothing and
  // leaves it as it was, while 181 frees slot 1 and is handed out next.
  QORIOU.LUN1 = 181;
  run({{"F", 81, 81}, {"F", 181, 0}, {"G", 0, 181}}, "after the change");
}
