// QOR_SETDEF: the start values, the host's by-position view of them, a
// second call, and the slot map of the per-case store.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "common/data_blocks.h"
#include "qor/settings.h"
#include "settings/case_slots.h"

namespace {

namespace dslot = qor::settings::dslot;
namespace qslot = qor::settings::qslot;

// The length is passed in because the text words are fixed-length and blank-padded; building a
// string from the bare pointer would run on until some zero byte.
std::string text(const char* p, size_t n) { return std::string(p, n); }

// Reads a word of a block the way a host does that knows only its position. Words count from 1 and
// are 8 bytes long, so word 9 starts at byte 64. memcpy copies the bytes without treating the
// block as an array of another type.
int64_t iword(const void* block, int word) {
  int64_t v;
  std::memcpy(&v, static_cast<const unsigned char*>(block) + 8 * (word - 1), 8);
  return v;
}
// The same for a real word. Nothing checks the type: the caller must know that the position holds
// a double, or the bits of an integer come back as a meaningless number.
double rword(const void* block, int word) {
  double v;
  std::memcpy(&v, static_cast<const unsigned char*>(block) + 8 * (word - 1), 8);
  return v;
}

// Checks values through the named members, after one call. The tables hold pointers, so the words
// are read when the loop runs, and the name is there just to identify a failing row.
TEST(SetDef, StartValues) {
  QOR_SETDEF();
  struct IntCase { const char* what; const int64_t* word; int64_t want; } ints[] = {
      {"MAXIT", &QORPM3.MAXIT, 50},      {"IPRINT", &QORPM3.IPRINT, -1},
      {"ICASE", &QORCAS.ICASE, 1},       {"LSALG", &QORLSA.LSALG, 5},
      {"LUSTRA", &QORPRT.LUSTRA, 1},     {"LUWSF", &QORHSL.LUWSF, 6},
      {"PIVCOL", &QORHSL.PIVCOL, 15},    {"NTOGL", &QORMDA.NTOGL, -1},
      {"ADWORK", &QOROPX.ADWORK, 500000}, {"CITR", &OPTCRP.CITR, 10},
      {"MATRIX1", &OPTQPC.MATRIX1, 20},  {"MATRIX2", &QORQPP.MATRIX2, 1000},
      {"IDEPDG", &OPTACT.IDEPDG, 2},     {"CLSINI", &QOROPX.CLSINI, -1},
      {"FPCK", &QORDBG.FPCK, 1},         {"DPCL", &QORDBG.DPCL, 0},
      {"IPPDV", &QORFVR.IPPDV, 2},       {"SCR", &QORSCREEN.SCR, 1},
      {"OUT", &QORUNT.OUT, 70},          {"STD", &QORUNT.STD, 73},
      {"MCD", &QORUNT.MCD, 72},          {"ACT", &QORUNT.ACT, 71},
      {"LUN1", &QORIOU.LUN1, 81},        {"LUN5", &QORIOU.LUN5, 85},
      {"LUN9", &QORIOU.LUN9, 89},        {"RPT", &QORIOU.RPT, 80},
      {"PROP", &QORIOU.PROP, 90},        {"CFG", &QORIOU.CFG, 91},
      {"KVL", &QORIOU.KVL, 92},          {"PCL", &QORIOU.PCL, 93},
      {"ICMP", &QORCMP.ICMP, 12},        {"IOPS", &QORCMP.IOPS, 7},
      {"MXCM", &QORCMP.MXCM, 13},        {"LEDS", &QORLEN.LEDS, 40},
      {"LXDS", &QORLEN.LXDS, 30},        {"LXNM", &QORLEN.LXNM, 43},
      {"LPRBNM", &QORNAM.LPRBNM, 2},
  };
  for (const auto& c : ints) EXPECT_EQ(*c.word, c.want) << c.what;

  struct RealCase { const char* what; const double* word; double want; } reals[] = {
      {"XPRM", &OPTDRP.XPRM, 0.0},       {"DRPTOL", &QORHSL.DRPTOL, 0.0},
      {"LUATHR", &QORPRT.LUATHR, 2.0},   {"BIGBND", &QORBIG.BIGBND, 1e20},
      {"VARMAX", &QOROPX.VARMAX, 1e37},  {"SYSTOL", &OPTQPC.SYSTOL, 1e-10},
      {"PSIGRD", &QORQPP.PSIGRD, 1e15},  {"TOLMIF", &OPTACT.TOLMIF, 1e-12},
      {"DNSSW", &QORHSL.DNSSW, 0.7},     {"NLRPRT", &QORNLT.NLRPRT, 0.01},
      {"SMALLX", &QOROPX.SMALLX, 1e-30}, {"EPS20", &QORCON.EPS20, 1e-20},
      {"EPS10", &QORCON.EPS10, 1e-10},   {"BIG6", &QORCON.BIG6, 1e6},
      {"ZERO", &QORCON.ZERO, 0.0},       {"ONE", &QORCON.ONE, 1.0},
  };
  // An exact comparison is right here: the defaults are assigned constants and not results of
  // arithmetic.
  for (const auto& c : reals) EXPECT_EQ(*c.word, c.want) << c.what;

  // Reads the whole table as one run of characters, which also proves that the twelve names of
  // three letters lie next to each other with no terminators between them.
  EXPECT_EQ(text(&QORMON.CMONTH[0][0], sizeof QORMON.CMONTH),
            "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC");
  // Seven names of four characters each; the shorter ones are padded with a blank, so "VMS " is
  // followed directly by "UNIX".
  EXPECT_EQ(text(&QOROSN.OSNAME[0][0], sizeof QOROSN.OSNAME), "VMS UNIXDOS OS2 CMS MVS WNT ");
  EXPECT_EQ(text(QORNAM.PRBNAM, sizeof QORNAM.PRBNAM), std::string(255, ' '));
}

// A host reads the exported blocks by position.
TEST(SetDef, ExportedStartValuesByPosition) {
  // Guards the layout as well as the values: moving or inserting a member in one of these blocks
  // would shift what a host reads, even though the checks by member name would still pass.
  QOR_SETDEF();
  EXPECT_EQ(rword(&QORPM3, 1), 1e-6);
  EXPECT_EQ(rword(&QORPM3, 2), 1e-10);
  int64_t maxit;
  // Byte 56 is word 8, since 7 words of 8 bytes come before it.
  std::memcpy(&maxit, reinterpret_cast<const unsigned char*>(&QORPM3) + 56, 8);
  EXPECT_EQ(maxit, 50);
  EXPECT_EQ(iword(&QORPM3, 9), -1);
  EXPECT_EQ(iword(&QORPM3, 10), 2);

  // Index w - 6 holds the value for word w, so word 8 must be 15. The block mixes types: words 2
  // and 5 are read below as reals.
  const int64_t hsl_ints[] = {0, 1, 15, 6, 0, 2, 2, 1, 1};  // words 6..14
  for (int w = 6; w <= 14; ++w) EXPECT_EQ(iword(&QORHSL, w), hsl_ints[w - 6]) << "QORHSL word " << w;
  EXPECT_EQ(rword(&QORHSL, 2), 0.7);
  EXPECT_EQ(rword(&QORHSL, 5), 0.1);

  EXPECT_EQ(iword(&QOR_QOROB1, 1), 1);
  EXPECT_EQ(iword(&QOR_QOROB1, 7), 0);
  EXPECT_EQ(iword(&QORSCREEN, 3), 1);
  EXPECT_EQ(iword(&QORPRT, 3), 1);
  EXPECT_EQ(rword(&QORPRT, 5), 2.0);
}

// A second call restores every defaulted word and leaves the words without
// a start value, the per-case store, the titles and the user symbols alone.
TEST(SetDef, SecondCallRestoresDefaultsOnly) {
  // The first call gives a known start, whatever earlier tests left in the process-wide blocks.
  // The words are then spoiled in two groups, and the second call must repair the first group and
  // not touch the other.
  QOR_SETDEF();

  // Words that a second call must restore.
  QORPM3.MAXIT = 7;
  QORHSL.PIVCOL = 0;
  QORBIG.BIGBND = 5.0;
  QORUNT.STD = 6;
  QORNAM.LPRBNM = 5;
  std::memcpy(QORNAM.PRBNAM, "PLANT", 5);
  std::memcpy(QORMON.CMONTH[0], "XXX", 3);

  // Words that it must leave alone.
  struct Kept { const char* what; int64_t* word; int64_t marker; } kept[] = {
      {"IRDCAS", &OPTRDF.IRDCAS, 11}, {"IRDMVU", &OPTRDF.IRDMVU, 12}, {"MP", &QORPM3.MP, 13},
      {"KM", &QORPM3.KM, 14},         {"IOBDSC", &QOR_QOROB1.IOBDSC, 15},
      {"LUBTF", &QOROPX.LUBTF, -1},   {"LUWUSE", &QORPRT.LUWUSE, 16},
      {"LUSNGF", &QORPRT.LUSNGF, -1}, {"LFILTR", &QORFLTR.LFILTR, 1},
      {"LEXEC", &QOREXE.LEXEC, -1},   {"PBS", &OPTPBS.PBS, 1},
      {"OPTBSM 1", &OPTBSM.WORD[0], 60}, {"NSYM", &QORSYM.NSYM, 1},
      {"CASIPA MAXIT of case 3", &OPTCAS.CASIPA[3][qslot::MAXIT], 99},
  };
  for (auto& k : kept) *k.word = k.marker;
  // The table above takes integer words only, so the real and character words are marked one by
  // one here and checked one by one after the call.
  OPTDRP.XPRM = 1e-20;
  QORHSL.DRPTOL = 1e-20;
  QORSCREEN.SCROBJ = 3.0;
  QORFLTR.GAMMAT = 0.5;
  OPTCAS.CASRPA[0][dslot::XPRM] = 4.0;
  QORMDA.MODACT[0] = '*';
  std::memcpy(OPTLBL.PPDTTL[0], "TITLE", 5);
  std::memcpy(QORSYM.SYMNAM[0], "W", 1);

  QOR_SETDEF();

  EXPECT_EQ(QORPM3.MAXIT, 50);
  EXPECT_EQ(QORHSL.PIVCOL, 15);
  EXPECT_EQ(QORBIG.BIGBND, 1e20);
  EXPECT_EQ(QORUNT.STD, 73);
  EXPECT_EQ(QORNAM.LPRBNM, 2);
  EXPECT_EQ(text(QORNAM.PRBNAM, 5), "     ");
  EXPECT_EQ(text(QORMON.CMONTH[0], 3), "JAN");

  for (const auto& k : kept) EXPECT_EQ(*k.word, k.marker) << k.what;
  EXPECT_EQ(OPTDRP.XPRM, 1e-20);
  EXPECT_EQ(QORHSL.DRPTOL, 1e-20);
  EXPECT_EQ(QORSCREEN.SCROBJ, 3.0);
  EXPECT_EQ(QORFLTR.GAMMAT, 0.5);
  EXPECT_EQ(OPTCAS.CASRPA[0][dslot::XPRM], 4.0);
  EXPECT_EQ(QORMDA.MODACT[0], '*');
  EXPECT_EQ(text(OPTLBL.PPDTTL[0], 5), "TITLE");
  EXPECT_EQ(QORSYM.SYMNAM[0][0], 'W');

  // Leave the process-wide state as the other tests expect it.
  for (auto& k : kept) *k.word = 0;
  // Has to be done by hand, because QOR_SETDEF has just been shown to leave these words as they
  // are.
  OPTDRP.XPRM = QORHSL.DRPTOL = QORSCREEN.SCROBJ = QORFLTR.GAMMAT = 0.0;
  OPTCAS.CASRPA[0][dslot::XPRM] = 0.0;
  QORMDA.MODACT[0] = ' ';
  std::memset(OPTLBL.PPDTTL[0], ' ', 5);
  QORSYM.SYMNAM[0][0] = ' ';
}

// ---- Slot map of the per-case store ----------------------------------------

using qor::settings::kIntSlotMap;
using qor::settings::kRealSlotMap;
using qor::settings::load_column_into_active;
using qor::settings::store_active_in_column;

// One set collects the targets of both maps, so a word fed by two slots is caught even when one
// slot is real and the other integer.
TEST(CaseSlots, EverySlotFeedsItsOwnWord) {
  std::set<const void*> seen;
  for (const auto& s : kRealSlotMap) {
    ASSERT_NE(s.word, nullptr);
    // insert reports false in second when the address is already in the set, that is, when an
    // earlier slot feeds the same word.
    EXPECT_TRUE(seen.insert(s.word).second);
    // A real slot may feed a second word; when it does, that word must be unique too.
    if (s.also) {
      EXPECT_TRUE(seen.insert(s.also).second);
    }
  }
  int64_t unused = 0;
  for (int64_t k = 0; k < qor::kIntSlots; ++k) {
    if (kIntSlotMap[k] == nullptr) {
      ++unused;
      // Limits the empty entries to the two named slots. With the count of 2 checked after the
      // loop, both of them must be empty and no others.
      EXPECT_TRUE(k == qslot::Q2_NO_WORD || k == qslot::Q6_NO_WORD) << "Q" << k;
    } else {
      EXPECT_TRUE(seen.insert(kIntSlotMap[k]).second) << "Q" << k;
    }
  }
  EXPECT_EQ(unused, 2);
}

// After the defaults are copied into every column, mapping any case gives the
// defaults back; D8 feeds both drop tolerances.
TEST(CaseSlots, ColumnsRoundTripThroughTheActiveWords) {
  QOR_SETDEF();
  OPTCAS.CASIPA[1][qslot::Q2_NO_WORD] = 222;  // slots without a word: kept as they are
  OPTCAS.CASIPA[1][qslot::Q6_NO_WORD] = 666;
  // ASSERT, since the checks that follow make no sense if a column was not filled.
  for (int64_t c = 0; c < qor::kCases; ++c) ASSERT_TRUE(store_active_in_column(c));
  EXPECT_EQ(OPTCAS.CASIPA[1][qslot::Q2_NO_WORD], 222);
  EXPECT_EQ(OPTCAS.CASIPA[1][qslot::Q6_NO_WORD], 666);
  EXPECT_EQ(OPTCAS.CASIPA[3][qslot::MAXIT], 50);
  EXPECT_EQ(OPTCAS.CASIPA[0][qslot::LUSTRA], 1);
  EXPECT_EQ(OPTCAS.CASRPA[2][dslot::LUATHR], 2.0);
  EXPECT_EQ(OPTCAS.CASRPA[2][dslot::PSIGRD], 1e15);

  // Spoils active words whose defaults are now in the columns, so that the load has something to
  // put back.
  QORPM3.MAXIT = 3;
  QORPRT.LUDUMP = 2;
  OPTCNV.ACCRES = 0.5;
  QORHSL.DRPTOL = 0.25;
  // Changes one slot of one column. After the load both XPRM and DRPTOL must hold 1e-20, which
  // shows that DRPTOL lost its 0.25 to the shared slot and that the values come from the column.
  OPTCAS.CASRPA[2][dslot::XPRM] = 1e-20;
  ASSERT_TRUE(load_column_into_active(2));
  EXPECT_EQ(QORPM3.MAXIT, 50);
  EXPECT_EQ(QORPRT.LUDUMP, 0);
  EXPECT_EQ(OPTCNV.ACCRES, 1e-6);
  EXPECT_EQ(OPTDRP.XPRM, 1e-20);
  EXPECT_EQ(QORHSL.DRPTOL, 1e-20);

  // QOR_SETDEF restores neither the drop tolerances nor the per-case store, so both are cleared
  // here for the tests that follow.
  OPTDRP.XPRM = QORHSL.DRPTOL = 0.0;
  std::memset(&OPTCAS, 0, sizeof OPTCAS);
}

TEST(CaseSlots, ColumnOutsideTheFourCasesChangesNothing) {
  QOR_SETDEF();
  // The nearest indexes on either side of the valid range 0 to 3.
  for (int64_t c : {int64_t{-1}, int64_t{4}}) {
    // 9 differs from the default 50, so a load that went ahead in spite of the bad index would
    // probably show in MAXIT.
    QORPM3.MAXIT = 9;
    EXPECT_FALSE(load_column_into_active(c));
    EXPECT_FALSE(store_active_in_column(c));
    EXPECT_EQ(QORPM3.MAXIT, 9);
  }
  QORPM3.MAXIT = 50;
}

}  // namespace
