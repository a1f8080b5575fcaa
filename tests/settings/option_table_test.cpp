// The keyword table as the one record of the options: the per-case slots in
// their documented places (the only test that names a slot by its number),
// each row's slot feeding the row's own word, each start value stated by one
// row, the start values that QOR_SETDEF gives and the ranges that QOR_PARCHK
// holds, each read from the rows.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "ppd_fixture.h"
#include "qor/ppd.h"
#include "qor/settings.h"
#include "settings/case_slots.h"
#include "settings/settings_keywords.h"

namespace {

using qor::settings::Keyword;
using qor::settings::keyword_table;
using qor::settings::Range;
using qor::settings::StartKind;
namespace dslot = qor::settings::dslot;
namespace qslot = qor::settings::qslot;

// The store's layout: real slot Dk and integer slot Qk, the word each feeds
// (null: none) and the name code and tests use for it.
TEST(OptionTable, SlotsInTheirDocumentedPlaces) {
  struct RealPlace {
    int k;
    int named;
    const double* word;
  } reals[] = {
      {0, dslot::ACCRES, &OPTCNV.ACCRES},  {1, dslot::ACCOBJ, &OPTCNV.ACCOBJ},
      {2, dslot::EPS, &QORPM3.EPS},        {3, dslot::RATTOL, &OPTAPX.RATTOL},
      {4, dslot::SYSTOL, &OPTQPC.SYSTOL},  {5, dslot::MU, &OPTCNV.MU},
      {6, dslot::PSIGRD, &QORQPP.PSIGRD},  {7, dslot::RADIUS, &OPTCNV.RADIUS},
      {8, dslot::XPRM, &OPTDRP.XPRM},      {9, dslot::STEP0, &OPTCRP.STEP0},
      {10, dslot::UPDGRW, &OPTAPX.UPDGRW}, {11, dslot::UPDSEC, &OPTAPX.UPDSEC},
      {12, dslot::QPITPA, &OPTQPC.QPITPA}, {13, dslot::LUATHR, &QORPRT.LUATHR},
      {14, dslot::TRSIZE, &QORHSL.TRSIZE}, {15, dslot::TOLMIF, &OPTACT.TOLMIF},
      {16, dslot::ADVOBJ, &OPTADV.ADVOBJ}, {17, dslot::ADVRES, &OPTADV.ADVRES},
  };
  struct IntPlace {
    int k;
    int named;
    const int64_t* word;
  } ints[] = {
      {0, qslot::MAXIT, &QORPM3.MAXIT},     {1, qslot::IPRINT, &QORPM3.IPRINT},
      {2, qslot::Q2_NO_WORD, nullptr},      {3, qslot::MODE, &OPTMOD.MODE},
      {4, qslot::NJAC, &OPTMOD.NJAC},       {5, qslot::MATRIX2, &QORQPP.MATRIX2},
      {6, qslot::Q6_NO_WORD, nullptr},      {7, qslot::JSAVE, &QORCAS.JSAVE},
      {8, qslot::JACSAV, &QORCAS.JACSAV},   {9, qslot::ISAVE, &OPTQPC.ISAVE},
      {10, qslot::NU1, &QORPM3.NU1},        {11, qslot::NU2, &QORPM3.NU2},
      {12, qslot::JPRINT, &QORQPP.JPRINT},  {13, qslot::LPRINT, &OPTQPC.LPRINT},
      {14, qslot::ISCFLG, &OPTSCL.ISCFLG},  {15, qslot::ICONV, &OPTCNV.ICONV},
      {16, qslot::ISTEP, &OPTSRM.ISTEP},    {17, qslot::RPTFILE, &OPTRPF.RPTFILE},
      {18, qslot::CITR, &OPTCRP.CITR},      {19, qslot::JSTEP, &OPTCRP.JSTEP},
      {20, qslot::IAFMSG, &OPTAPX.IAFMSG},  {21, qslot::ICREEP, &OPTCRP.ICREEP},
      {22, qslot::IELIM, &OPTAPX.IELIM},    {23, qslot::DER, &OPTSCL.DER},
      {24, qslot::IRDCAS, &OPTRDF.IRDCAS},  {25, qslot::IRDMVU, &OPTRDF.IRDMVU},
      {26, qslot::LUDUMP, &QORPRT.LUDUMP},  {27, qslot::MINIT, &QORPM3.MINIT},
      {28, qslot::LUSTRA, &QORPRT.LUSTRA},  {29, qslot::LUSPED, &OPTQPC.LUSPED},
      {30, qslot::NTRFIX, &QORHSL.NTRFIX},  {31, qslot::ITRMOD, &QORHSL.ITRMOD},
      {32, qslot::ISVSET, &OPTACT.ISVSET},  {33, qslot::ISETF, &OPTACT.ISETF},
      {34, qslot::IOPSET, &OPTACT.IOPSET},  {35, qslot::IMIFH, &OPTACT.IMIFH},
      {36, qslot::MIFATT, &OPTACT.MIFATT},  {37, qslot::IDEPDG, &OPTACT.IDEPDG},
      {38, qslot::NTRRMP, &QORHSL.NTRRMP},  {39, qslot::IADVCM, &OPTADV.IADVCM},
      {40, qslot::ADVITR, &OPTADV.ADVITR},  {41, qslot::INFRPL, &OPTACT.INFRPL},
  };
  ASSERT_EQ(std::size(reals), static_cast<size_t>(qor::kRealSlots));
  ASSERT_EQ(std::size(ints), static_cast<size_t>(qor::kIntSlots));
  for (const RealPlace& p : reals) {
    EXPECT_EQ(p.named, p.k) << "D" << p.k;
    EXPECT_EQ(qor::settings::kRealSlotMap[p.k].word, p.word) << "D" << p.k;
    EXPECT_EQ(qor::settings::kRealSlotMap[p.k].also, p.k == 8 ? &QORHSL.DRPTOL : nullptr);
  }
  for (const IntPlace& p : ints) {
    EXPECT_EQ(p.named, p.k) << "Q" << p.k;
    EXPECT_EQ(qor::settings::kIntSlotMap[p.k], p.word) << "Q" << p.k;
  }
}

std::string row_name(const Keyword& k) { return "row " + std::to_string(k.no); }

// A row with a slot sets the word the case map copies that slot into.
TEST(OptionTable, RowsFeedTheirOwnSlots) {
  int64_t slotted = 0;
  for (const Keyword& k : keyword_table()) {
    if (k.slot < 0) continue;
    if (k.target.is_real()) {
      EXPECT_EQ(qor::settings::kRealSlotMap[k.slot].word, k.target.r) << row_name(k);
    } else {
      EXPECT_EQ(qor::settings::kIntSlotMap[k.slot], k.target.i) << row_name(k);
    }
    ++slotted;
  }
  EXPECT_GT(slotted, 0);
}

// Of the rows that set one word, one states its start value.
TEST(OptionTable, EachStartValueStatedByOneRow) {
  for (const Keyword& k : keyword_table()) {
    const void* word = k.target.word();
    if (word == nullptr) continue;
    int64_t stating = 0;
    for (const Keyword& other : keyword_table())
      if (other.target.word() == word && other.start.kind != StartKind::None) ++stating;
    EXPECT_LE(stating, 1) << row_name(k);
    if (k.start.kind != StartKind::None) {
      EXPECT_EQ(qor::settings::option_row(word), &k) << row_name(k);
    }
  }
}

// The value a row's word holds, as a double.
double value_of(const Keyword& k) {
  return k.target.is_real() ? *k.target.r : static_cast<double>(*k.target.i);
}
void set_value(const Keyword& k, double v) {
  if (k.target.is_real())
    *k.target.r = v;
  else
    *k.target.i = static_cast<int64_t>(v);
}

class OptionRows : public qor_test::SettingsTest {};

// Every start value of a row is what QOR_SETDEF leaves in the word; a word
// that keeps the zero of load time is left alone.
TEST_F(OptionRows, SetdefGivesTheRowsStartValues) {
  constexpr double kMark = -777.0;
  for (const Keyword& k : keyword_table())
    if (k.start.kind == StartKind::Setdef || k.start.kind == StartKind::LoadZero)
      set_value(k, kMark);
  QOR_SETDEF();
  int64_t set = 0;
  for (const Keyword& k : keyword_table()) {
    if (k.start.kind == StartKind::Setdef) {
      EXPECT_EQ(value_of(k), k.start.value) << row_name(k);
      ++set;
    } else if (k.start.kind == StartKind::LoadZero) {
      EXPECT_EQ(value_of(k), kMark) << row_name(k);
      set_value(k, 0.0);
    }
  }
  EXPECT_GT(set, 0);
}

// A value outside a row's range is put back to the row's start value, one
// at the edge of the range stays.
TEST_F(OptionRows, ChecksHoldTheRangesOfTheRows) {
  const int64_t after_file = qor::logical(false);
  int64_t checked = 0;
  for (const Keyword& k : keyword_table()) {
    if (k.range == Range::Any) continue;
    SCOPED_TRACE(row_name(k));
    const double outside = k.range == Range::Positive ? 0.0 : -1.0;
    const double edge = k.range == Range::Positive ? 1e-300 : 0.0;
    for (double v : {outside, edge}) {
      defaults();
      OPTAPX.IELIM = 2;  // neither switch value: the drop tolerance is left to its range
      set_value(k, v);
      QOR_PARCHK(&after_file);
      EXPECT_EQ(value_of(k), v == outside ? k.start.value : v) << v;
      EXPECT_EQ(new_records(kOut).empty(), v != outside) << v;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
