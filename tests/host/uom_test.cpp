// Unit-of-measure conversion of values for display, through a scripted
// service: offsets and factors, the difference value, a value from another
// unit than the base one, and answers of the service that cannot be used.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/uom_service.h"
#include "qor/uom.h"

namespace {

using qor_test::uom::code;

// kKelvin gets no entry in SetUp, so the service would answer factor 1 and offset 0 for it, which
// makes it the base unit here.
constexpr int64_t kTemperature = 7, kCelsius = 3, kKelvin = 1, kOther = 2;

// Starts each test with two scripted units and a call count of 0. The answers are global to the
// process, so they are cleared again afterwards.
class Uom : public ::testing::Test {
 protected:
  void SetUp() override {
    qor_test::uom::clear();
    // base = value * f + o
    qor_test::uom::set(kTemperature, kCelsius, 0.5, 10.0, "DEG C");
    qor_test::uom::set(kTemperature, kOther, 2.0, 1.0, "OTHER");
  }
  void TearDown() override { qor_test::uom::clear(); }

  // Passes the four values by separate pointers and returns the four outputs. They start at -99,
  // so an output the routine leaves unwritten shows up in the comparison.
  static std::vector<double> xscvql(const std::vector<double>& v, double fac, int64_t iuom,
                                    int64_t isw, int64_t iuomt) {
    std::vector<double> o(4, -99.0);
    QOR_XSCVQL(&v[0], &v[1], &v[2], &v[3], &o[0], &o[1], &o[2], &o[3], &fac, &iuom, &isw, &iuomt);
    return o;
  }
};

TEST_F(Uom, FourValuesForDisplay) {
  struct Case {
    const char* what;
    double fac;
    int64_t iuom, isw, iuomt;
    std::vector<double> out;  // of the values 30, 30, 30, 30
  };
  // The first three values take offset and factor, the fourth is a difference and takes the factor
  // only. From the base unit 30 gives (30 - 10) / 0.5 = 40, and the difference 30 / 0.5 = 60. From
  // kOther the base value is 30 * 2 + 1 = 61, so (61 - 10) / 0.5 = 102, and the difference is 30 *
  // 2 / 0.5 = 120. With fac 2 the value is 60 before the unit conversion, giving 100 and 120.
  const Case cases[] = {
      {"positive code from the base unit", 1, code(kTemperature, kCelsius), 1, kKelvin,
       {40, 40, 40, 60}},
      {"negative code: no offset anywhere", 1, code(kTemperature, kCelsius, false), 1, kKelvin,
       {60, 60, 60, 60}},
      {"from another unit, through the base unit", 1, code(kTemperature, kCelsius), 1, kOther,
       {102, 102, 102, 120}},
      {"from another unit, no offsets", 1, code(kTemperature, kCelsius, false), 1, kOther,
       {120, 120, 120, 120}},
      {"the factor first", 2, code(kTemperature, kCelsius), 1, kKelvin, {100, 100, 100, 120}},
      {"quantity 0: the factor only", 2, code(0, kCelsius), 1, kKelvin, {60, 60, 60, 60}},
      {"code 0: the factor only", 2, 0, 1, kKelvin, {60, 60, 60, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(xscvql({30, 30, 30, 30}, c.fac, c.iuom, c.isw, c.iuomt), c.out);
  }
}

TEST_F(Uom, SwitchedOffTheValuesAreCopiedBitForBit) {
  // Compared as bits because a NaN is unequal to itself and -0.0 equals 0.0, so a plain comparison
  // would fail on the first and miss a lost sign on the second.
  const double nan = std::bit_cast<double>(uint64_t{0x7ff8000000001234});
  const std::vector<double> v = {-0.0, nan, 1e300, -7.25};
  for (int64_t isw : {0, 2, -1}) {
    // The factor 0 would wipe out the values if it were applied while the switch is off.
    const std::vector<double> o = xscvql(v, 0.0, code(kTemperature, kCelsius), isw, kKelvin);
    for (size_t k = 0; k < 4; ++k)
      EXPECT_EQ(std::bit_cast<uint64_t>(o[k]), std::bit_cast<uint64_t>(v[k])) << isw << " " << k;
  }
  EXPECT_EQ(qor_test::uom::calls(), 0);
}

TEST_F(Uom, OutputsMayBeTheInputs) {
  double v1 = 30, v2 = 30, v3 = 30, v4 = 30;
  const double fac = 1;
  const int64_t iuom = code(kTemperature, kCelsius), isw = 1, iuomt = kKelvin;
  QOR_XSCVQL(&v1, &v2, &v3, &v4, &v1, &v2, &v3, &v4, &fac, &iuom, &isw, &iuomt);
  EXPECT_EQ(std::vector<double>({v1, v2, v3, v4}), std::vector<double>({40, 40, 40, 60}));

  // One variable serves as input and output here as well: (30 - 10) / 0.5 = 40.
  double v = 30;
  char labels[32];
  const int64_t from = kKelvin;
  QOR_CONVERT(&iuom, &v, &v, labels, &from, 32);
  EXPECT_EQ(v, 40);
}

TEST_F(Uom, LabelsComeFromTheServiceOrAreBlank) {
  struct Case {
    int64_t icode;
    std::string labels;
  };
  for (const Case& c : {Case{code(kTemperature, kCelsius), "DEG C"}, Case{0, ""},
                        Case{code(0, kCelsius), ""}}) {
    // Filled with a visible character so that any position not overwritten with a blank fails the
    // comparison.
    std::string labels(32, '#');
    const double vin = 30;
    double vout = 0;
    const int64_t from = kKelvin;
    QOR_CONVERT(&c.icode, &vin, &vout, labels.data(), &from, 32);
    std::string expect = c.labels;
    expect.resize(32, ' ');
    EXPECT_EQ(labels, expect) << c.icode;
  }
}

TEST_F(Uom, AnAnswerThatCannotBeUndoneConvertsNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double factor, offset;  // the service's answer for the display unit
    int64_t from;
  };
  // In the last row the source unit still has a usable answer, yet 30 must not come out as the
  // half-converted base value 61.
  const Case cases[] = {
      {"factor 0", 0, 10, kKelvin},
      {"factor NaN", nan, 10, kKelvin},
      {"factor infinite", inf, 10, kKelvin},
      {"offset NaN", 0.5, nan, kKelvin},
      {"factor 0, from another unit", 0, 10, kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor_test::uom::set(kTemperature, kCelsius, c.factor, c.offset, "");
    EXPECT_EQ(xscvql({30, -5, 0, 30}, 1, code(kTemperature, kCelsius), 1, c.from),
              (std::vector<double>{30, -5, 0, 30}));
  }
  // The same for the unit the value comes from.
  qor_test::uom::set(kTemperature, kCelsius, 0.5, 10.0, "");
  // Now the display unit is usable and the source unit is not. Skipping only the bad step would
  // give (30 - 10) / 0.5 = 40 instead of 30.
  qor_test::uom::set(kTemperature, kOther, 0, 1, "");
  EXPECT_EQ(xscvql({30, -5, 0, 30}, 1, code(kTemperature, kCelsius), 1, kOther),
            (std::vector<double>{30, -5, 0, 30}));
}

}  // namespace
