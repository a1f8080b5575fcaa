// QOR_PPDMAP: which words a case column reaches, the objective sense per
// case, and the cases outside the store.
#include <gtest/gtest.h>

#include <cstring>

#include "common/data_blocks.h"
#include "ppd_fixture.h"
#include "settings/case_slots.h"
#include "qor/ppd.h"

namespace {

namespace dslot = qor::settings::dslot;
namespace qslot = qor::settings::qslot;

class PpdMap : public qor_test::SettingsTest {
 protected:
  // Distinct values in every column, so that a word shows the column it came from.
  static void fill_columns() {
    for (int64_t c = 0; c < qor::kCases; ++c) {
      OPTCAS.CASIPA[c][qslot::MAXIT] = 10 + c;
      OPTCAS.CASIPA[c][qslot::LUDUMP] = c;
      OPTCAS.CASIPA[c][qslot::LUSTRA] = c;
      OPTCAS.CASIPA[c][qslot::Q2_NO_WORD] = 99;
      OPTCAS.CASIPA[c][qslot::Q6_NO_WORD] = 99;
      OPTCAS.CASRPA[c][dslot::XPRM] = (c + 1) * 1e-3;  // XPRM and DRPTOL
      OPTCAS.CASRPA[c][dslot::LUATHR] = c + 1.5;
    }
    QOR_QOROB1.OBSNS0 = 0;
    QOR_QOROB1.OBSNS1 = 1;
  }
};

TEST_F(PpdMap, ColumnReachesItsWords) {
  for (int64_t c = 0; c < qor::kCases; ++c) {
    SCOPED_TRACE(c);
    fill_columns();
    OPTQPC.MATRIX1 = 33;
    QORPM3.LA05FC = 44;
    QORHSL.DNSSW = 0.55;
    QORHES.HESVAL = 6.5;
    QOR_QOROB1.IOBSNS = 7;
    QOR_PPDMAP(&c);
    EXPECT_EQ(QORCAS.ICASE, c);
    EXPECT_EQ(QORPM3.MAXIT, 10 + c);
    EXPECT_EQ(QORPRT.LUDUMP, c);
    EXPECT_EQ(QORPRT.LUSTRA, c);
    EXPECT_EQ(OPTDRP.XPRM, (c + 1) * 1e-3);
    EXPECT_EQ(QORHSL.DRPTOL, (c + 1) * 1e-3);
    EXPECT_EQ(QORPRT.LUATHR, c + 1.5);
    EXPECT_EQ(QOR_QOROB1.IOBSNS, c % 2 == 0 ? 0 : 1);  // RECONCILE, PARAMETER: OBSNS0
    EXPECT_EQ(OPTQPC.MATRIX1, 33);
    EXPECT_EQ(QORPM3.LA05FC, 44);
    EXPECT_EQ(QORHSL.DNSSW, 0.55);
    EXPECT_EQ(QORHES.HESVAL, 6.5);
  }
}

TEST_F(PpdMap, CaseOutsideTheStoreChangesNothing) {
  fill_columns();
  for (int64_t c : {int64_t{-1}, int64_t{4}, int64_t{1000}}) {
    SCOPED_TRACE(c);
    QORCAS.ICASE = 1;
    QORPM3.MAXIT = 50;
    QOR_QOROB1.IOBSNS = 7;
    QOR_PPDMAP(&c);
    EXPECT_EQ(QORCAS.ICASE, 1);
    EXPECT_EQ(QORPM3.MAXIT, 50);
    EXPECT_EQ(QOR_QOROB1.IOBSNS, 7);
  }
}

}  // namespace
