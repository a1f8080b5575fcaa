// Clock, date and version: the Julian day numbers, QOR_CLOCK at fixed
// moments (the day count, the single-precision time of day, platforms
// without date or clock), the date and time texts and the version text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/blank_fill.h"
#include "common/data_blocks.h"
#include "qor/console.h"
#include "runtime/clock.h"
#include "runtime/runtime_state.h"

namespace {

struct Moment {
  int64_t y, mo, d, h, mi, s, hs;
};

class Clock : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_mon_ = QORMON;
    saved_cmp_ = QORCMP;
    static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int i = 0; i < 12; ++i) qor::blk::put(QORMON.CMONTH[i], kMonths[i]);
    platform(12);
  }
  void TearDown() override {
    qor::runtime::reset_state();
    QORMON = saved_mon_;
    QORCMP = saved_cmp_;
  }
  // A new platform code, read afresh by the routines that keep it; the
  // moment fixed so far stays.
  void platform(int64_t icmp) {
    QORCMP.ICMP = icmp;
    qor::runtime::reset_state();
    if (fixed_) at(moment_);
  }
  void at(const Moment& m) {
    moment_ = m;
    fixed_ = true;
    qor::clock::set_fixed_now(m.y, m.mo, m.d, m.h, m.mi, m.s, m.hs);
  }
  static double clock() {
    double t = -1.0;
    QOR_CLOCK(&t);
    return t;
  }
  static std::string sysdat2k() {
    char d[11];
    SYSDAT2K(d, sizeof d);
    return std::string(d, sizeof d);
  }
  static std::string sysdat() {
    char d[9];
    SYSDAT(d, sizeof d);
    return std::string(d, sizeof d);
  }
  static std::string systim(const std::string& before = "XXXXXXXX") {
    std::string t = before;
    SYSTIM(t.data(), static_cast<int64_t>(t.size()));
    return t;
  }

 private:
  QORMON_block saved_mon_{};
  QORCMP_block saved_cmp_{};
  Moment moment_{};
  bool fixed_ = false;
};

double julian(int64_t d, int64_t m, int64_t y) { return QOR_JULIAN(&d, &m, &y); }

TEST(Julian, DayNumbers) {
  struct Case {
    int64_t d, m, y;
    double jdn;
  } const cases[] = {
      {22, 12, 1989, 2447883.0},  // the epoch of the clock
      {1, 1, 1990, 2447893.0},
      {1, 1, 2000, 2451545.0},
      {28, 2, 2000, 2451603.0},
      {1, 3, 2000, 2451605.0},    // the leap day of 2000 counts
      {1, 3, 1900, 2415080.0},    // 1900 had none
      {28, 2, 1900, 2415079.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(julian(c.d, c.m, c.y), c.jdn) << c.d << "-" << c.m << "-" << c.y;
}

TEST_F(Clock, SecondsSinceTheEpochDay) {
  struct Case {
    Moment m;
    double t;
  } const cases[] = {
      {{1989, 12, 22, 0, 0, 0, 0}, 0.0},
      {{1989, 12, 23, 0, 0, 0, 0}, 86400.0},
      {{1989, 12, 22, 23, 59, 59, 99}, 86399.9921875},  // the float sum of 86399 and .99
      {{1989, 12, 22, 12, 0, 0, 1}, 43200.01171875},     // not 43200.01
      {{1990, 1, 1, 1, 2, 3, 0}, 864000.0 + 3723.0},
      {{2020, 3, 5, 9, 5, 7, 50}, (2458914.0 - 2447883.0) * 86400.0 + 32707.5},
  };
  for (const Case& c : cases) {
    at(c.m);
    EXPECT_EQ(clock(), c.t) << c.m.y << "-" << c.m.mo << "-" << c.m.d << " " << c.m.h << ":"
                            << c.m.mi << ":" << c.m.s << "." << c.m.hs;
  }
}

TEST_F(Clock, OneReadingServesDateAndTimeAcrossMidnight) {
  at({1999, 12, 31, 23, 59, 59, 99});
  const double before = clock();
  at({2000, 1, 1, 0, 0, 0, 0});
  const double after = clock();
  EXPECT_GT(after, before);
  EXPECT_LT(after - before, 0.02);
}

TEST_F(Clock, PlatformsWithoutDateOrClock) {
  at({2020, 3, 5, 9, 5, 7, 0});
  platform(4);  // no date service and no clock: the default date, 10 days past the epoch
  EXPECT_EQ(sysdat2k(), " 1-JAN-1990");
  EXPECT_EQ(clock(), 864000.0);
  EXPECT_EQ(systim(), "XXXXXXXX");  // left as it was

  platform(6);  // a date service but no clock
  EXPECT_EQ(sysdat2k(), " 5-MAR-2020");
  EXPECT_EQ(clock(), (2458914.0 - 2447883.0) * 86400.0);
  EXPECT_EQ(systim(), "XXXXXXXX");
}

TEST_F(Clock, KeepsThePlatformOfItsFirstCallForTheTimeOfDay) {
  at({1989, 12, 22, 1, 0, 0, 0});
  EXPECT_EQ(clock(), 3600.0);
  QORCMP.ICMP = 4;  // not looked at again
  EXPECT_EQ(clock(), 864000.0 + 3600.0);
}

TEST_F(Clock, TheSystemClockIsRead) {
  // 1 January 2024 is 12428 days past the epoch; nothing later is assumed.
  EXPECT_GT(clock(), 12428.0 * 86400.0);
  const std::string date = sysdat2k();
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[6], '-');
  EXPECT_GE(date.substr(7), "2024");
  EXPECT_EQ(systim()[2], ':');
}

TEST_F(Clock, DateAndTimeTexts) {
  struct Case {
    Moment m;
    const char* date11;
    const char* date9;
    const char* time8;
  } const cases[] = {
      {{2020, 3, 5, 9, 5, 7, 0}, " 5-MAR-2020", " 5-MAR-20", " 9:05:07"},
      {{1999, 12, 31, 23, 59, 59, 99}, "31-DEC-1999", "31-DEC-99", "23:59:59"},
      {{2000, 1, 1, 0, 0, 0, 0}, " 1-JAN-2000", " 1-JAN-00", " 0:00:00"},
      {{812, 6, 10, 12, 30, 0, 0}, "10-JUN-0812", "10-JUN-12", "12:30:00"},
  };
  for (const Case& c : cases) {
    at(c.m);
    EXPECT_EQ(sysdat2k(), c.date11);
    EXPECT_EQ(sysdat(), c.date9);
    EXPECT_EQ(systim(), c.time8);
  }
}

TEST_F(Clock, TextsAreCutOrPaddedToTheirArgument) {
  at({2020, 3, 5, 9, 5, 7, 0});
  char d[14];
  std::memset(d, 'X', sizeof d);
  SYSDAT2K(d, 13);
  EXPECT_EQ(std::string(d, sizeof d), " 5-MAR-2020  X");
  SYSDAT(d, 4);
  EXPECT_EQ(std::string(d, 5), " 5-MA");
  SYSTIM(d, 3);
  EXPECT_EQ(std::string(d, 4), " 9:M");
}

TEST(Version, TextAndRecord) {
  char text[17];
  std::memset(text, 'X', sizeof text);
  QOR_VERSION(text, 16);
  EXPECT_EQ(std::string(text, sizeof text), "3.50 -0         X");
  // The record is packed: its members are copied out before they are compared.
  const float num = QORVER.VERNUM;
  const int64_t year = QORVER.VERYR, level = QORVER.VERLVL, build = QORVER.VERBLD;
  EXPECT_EQ(num, 3.5f);
  EXPECT_EQ(year, 2000);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(std::string(QORVER.VERMON, 3), "Jun");
  EXPECT_EQ(QORVER.VERLET[0], ' ');
  EXPECT_EQ(build, 1438);

  char shorter[4];
  QOR_VERSION(shorter, sizeof shorter);
  EXPECT_EQ(std::string(shorter, sizeof shorter), "3.50");
  QOR_VERSION(shorter, 0);  // a length of 0 writes nothing
  EXPECT_EQ(std::string(shorter, sizeof shorter), "3.50");
}

}  // namespace
