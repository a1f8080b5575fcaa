// The run-time layer's one reset: every value a routine keeps from its first
// call is looked up again after it, and the fixed moment of the tests is
// gone.
#include "runtime/runtime_state.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "common/blank_fill.h"
#include "common/data_blocks.h"
#include "qor/console.h"
#include "qor/symbols.h"
#include "runtime/clock.h"

namespace {

class RuntimeState : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Saved{QORCMP, QORIOU, QORLUF, QORMON};
    static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int i = 0; i < 12; ++i) qor::blk::put(QORMON.CMONTH[i], kMonths[i]);
    int64_t* const lun[9] = {&QORIOU.LUN1, &QORIOU.LUN2, &QORIOU.LUN3, &QORIOU.LUN4, &QORIOU.LUN5,
                             &QORIOU.LUN6, &QORIOU.LUN7, &QORIOU.LUN8, &QORIOU.LUN9};
    for (int i = 0; i < 9; ++i) *lun[i] = 81 + i;
    qor::runtime::reset_state();
  }
  void TearDown() override {
    qor::runtime::reset_state();
    QORCMP = saved_.cmp;
    QORIOU = saved_.iou;
    QORLUF = saved_.luf;
    QORMON = saved_.mon;
  }
  static int64_t get_unit() {
    int64_t unit = -1;
    QORLUN("G", &unit, 1);
    return unit;
  }
  static double clock() {
    double t = -1.0;
    QOR_CLOCK(&t);
    return t;
  }
  static void all_units_taken() {
    for (int64_t& f : QORLUF.LUNUSE) f = -1;
  }

 private:
  struct Saved {
    QORCMP_block cmp;
    QORIOU_block iou;
    QORLUF_block luf;
    QORMON_block mon;
  };
  Saved saved_{};
};

TEST_F(RuntimeState, TheScratchPoolIsClearedAtTheFirstCallAfterAReset) {
  all_units_taken();
  EXPECT_EQ(get_unit(), 81);  // the first call clears the flags
  all_units_taken();
  EXPECT_EQ(get_unit(), 0);  // later calls do not
  qor::runtime::reset_state();
  EXPECT_EQ(get_unit(), 81);
}

TEST_F(RuntimeState, TheClockReadsThePlatformAgainAfterAReset) {
  QORCMP.ICMP = 12;
  qor::clock::set_fixed_now(1989, 12, 22, 1, 0, 0, 0);
  EXPECT_EQ(clock(), 3600.0);
  QORCMP.ICMP = 4;  // the time of day still counts: the code of the first call is kept
  EXPECT_EQ(clock(), 864000.0 + 3600.0);
  qor::runtime::reset_state();
  qor::clock::set_fixed_now(1989, 12, 22, 1, 0, 0, 0);
  EXPECT_EQ(clock(), 864000.0);  // platform 4 now: no clock
}

TEST_F(RuntimeState, TheFixedMomentEndsWithAReset) {
  QORCMP.ICMP = 12;
  qor::clock::set_fixed_now(1989, 12, 22, 0, 0, 0, 0);
  EXPECT_EQ(clock(), 0.0);
  qor::runtime::reset_state();
  EXPECT_GT(clock(), 12428.0 * 86400.0);  // the system clock: past 1 January 2024
}

}  // namespace
