// The closing statistics: the sparsity and sizing lines, the split of the
// elapsed time, its floor, and where each block goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/blocks.h"
#include "qor/console.h"
#include "qor/reports.h"
#include "reports/report_driver_fixture.h"

namespace reports_test {
namespace {

using Lines = std::vector<std::string>;

// Every expected figure follows by hand from the values set here. MATSTS reads them from global
// blocks, so a test changes the block first and calls MATSTS afterwards.
class Statistics : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // Clears the whole block first, so that a field not assigned below cannot carry a value over
    // from an earlier test.
    QORSPR = {};
    QORSPR.NPLT = 3;
    QORSPR.NZ = 2;
    QORSPR.NNZ = 3;
    QORSPR.MINVR = 1;
    QORSPR.MAXVR = 2;
    // Already a percentage: 66.666... is printed as 66.67.
    QORSPR.DENS = 200.0 / 3.0;
    QORPTR.MINLRW = 1200;
    QORPTR.MINLIW = 340;
    QORPTR.MINLCW = 56;
    timers(10.0, 2.0, 1.0, 5.0);
  }
  // The run started `elapsed` seconds before the fixed moment.
  static void timers(double elapsed, double tfunc, double tjac, double tqp) {
    double now = 0.0;
    QOR_CLOCK(&now);
    // The elapsed time is measured from TSTART, so the start is placed relative to the present
    // clock reading. A negative `elapsed` puts it in the future.
    QORTIM.TSTART = now - elapsed;
    QORTIM.TFUNC = tfunc;
    QORTIM.TJAC = tjac;
    QORTIM.TQPTOT = tqp;
  }
  // Each argument is the whole rest of its line, padding included, so the comparison covers column
  // positions as well as figures.
  static Lines timing(const std::string& model, const std::string& qp, const std::string& misc,
                      const std::string& total) {
    return {"",
            "",
            " Optimization Timing Statistics         Time      Percent",
            " ================================      ========   =======",
            "",
            " MODEL computations              " + model,
            " QOR computations                " + qp,
            " Miscellaneous                   " + misc,
            " --------------------------------     ---------    -------",
            " Total Optimization Time         " + total,
            ""};
  }
};

TEST_F(Statistics, SparsitySizingAndTiming) {
  MATSTS();
  const Lines sizing = {"", "", "", " Sparsity and Sizing Statistics",
                        " ===================================",
                        " Number of variables                 3",
                        " Number of model nonzeros            2",
                        " Number of problem nonzeros          3",
                        " Average no. nonzeros/row         2.00",
                        " Minimum variables in row            1",
                        " Maximum variables in row            2",
                        " Number of fcn calls/Jac             0",
                        " Density of matrix               66.67 %",
                        " Minimum length of LW             1200",
                        " Minimum length of LIW             340",
                        " Minimum length of LCW              56"};
  // MODEL is TFUNC + TJAC = 2 + 1 = 3 and QOR is TQPTOT = 5. What is left of the 10 seconds, 10 -
  // 3 - 5 = 2, is miscellaneous.
  const Lines time = timing("      3.00 secs    30.00 %", "      5.00 secs    50.00 %",
                            "      2.00 secs    20.00 %", "     10.00 secs   100.00 %");
  Lines out = sizing;
  out.insert(out.end(), time.begin(), time.end());
  EXPECT_EQ(lines(kOut), out);
  EXPECT_EQ(lines(kStd), time);
  EXPECT_EQ(lines(kRpt), Lines{});
  EXPECT_DOUBLE_EQ(QORTIM.TSTART, 10.0);  // the elapsed time replaces the start
}

TEST_F(Statistics, TimingAlsoGoesToTheModelReport) {
  OPTRPF.RPTFILE = 1;
  MATSTS();
  EXPECT_EQ(lines(kRpt), timing("      3.00 secs    30.00 %", "      5.00 secs    50.00 %",
                                "      2.00 secs    20.00 %", "     10.00 secs   100.00 %"));
}

// Miscellaneous is a plain remainder and may go negative: 10 - (7 + 1) - 5 = -3. An elapsed time
// of 0 is raised to 1e-4, which keeps the percentages defined; all of it is then miscellaneous,
// hence 100 % beside 0.00 secs. An elapsed time of -4 counts as 4.
TEST_F(Statistics, ShortRunsAndOverlappingTimers) {
  const struct {
    const char* what;
    double elapsed, tfunc, tjac, tqp;
    Lines std_lines;
    double tstart;
  } cases[] = {
      {"shorter than the floor", 0.0, 0.0, 0.0, 0.0,
       timing("      0.00 secs     0.00 %", "      0.00 secs     0.00 %",
              "      0.00 secs   100.00 %", "      0.00 secs   100.00 %"),
       1e-4},
      {"timers beyond the elapsed time", 10.0, 7.0, 1.0, 5.0,
       timing("      8.00 secs    80.00 %", "      5.00 secs    50.00 %",
              "     -3.00 secs   -30.00 %", "     10.00 secs   100.00 %"),
       10.0},
      {"a clock that went back", -4.0, 1.0, 0.0, 1.0,
       timing("      1.00 secs    25.00 %", "      1.00 secs    25.00 %",
              "      2.00 secs    50.00 %", "      4.00 secs   100.00 %"),
       4.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The output of earlier cases stays in the file, so only lines after this count belong to the
    // present case.
    const size_t from = lines(kStd).size();
    // Needed before each call, because MATSTS overwrites TSTART.
    timers(c.elapsed, c.tfunc, c.tjac, c.tqp);
    MATSTS();
    const Lines got = lines(kStd);
    EXPECT_EQ(Lines(got.begin() + static_cast<std::ptrdiff_t>(from), got.end()), c.std_lines);
    // A tolerance, since the value comes from subtracting two clock readings and carries their
    // rounding.
    EXPECT_NEAR(QORTIM.TSTART, c.tstart, 1e-9);
  }
}

TEST_F(Statistics, NoEquationsAverageTheModelNonzeros) {
  // NNZ - NZ is 0 here, yet the average must stay finite: it is NZ itself, 5.00. In the fixture
  // the difference is 1 and the average 2 / 1 = 2.00.
  QORSPR.NNZ = QORSPR.NZ = 5;
  MATSTS();
  EXPECT_TRUE(has(kOut, " Average no. nonzeros/row         5.00"));
}

}  // namespace
}  // namespace reports_test
