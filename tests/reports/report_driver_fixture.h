// Test fixture of the solution report and the statistics: every channel on
// a file of its own (MessageChannels), the blocks the report reads saved and
// restored, a fixed moment for the clock, recording versions of the stage
// routines, and a small problem (three variables, one equation, one lower
// and one upper bound entry per variable) to report on.
#ifndef QOR_TESTS_REPORTS_REPORT_DRIVER_FIXTURE_H
#define QOR_TESTS_REPORTS_REPORT_DRIVER_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/blocks.h"
#include "qor/reports.h"
#include "reports/reports_state.h"
#include "runtime/clock.h"
#include "runtime/message_fixture.h"

namespace reports_test {

// What the recording stage routines saw, in call order: "PLTRPT(3)",
// "CALCF(3)", "CALCR(3)", "MATSTS".
struct StageLog {
  std::vector<std::string> calls;
  std::string path;              // the problem path the template report got
  int64_t calcf_abort_at = 0;    // CALCF returns -1 at this stage (0: never)
  double first_multiplier = 0;   // ALAM(1) as CALCF saw it
  const double* alam = nullptr;  // the multipliers of the call
};
StageLog& stage_log();

class ReportTest : public qor_test::MessageChannels {
 public:
  ReportTest();
  ~ReportTest() override;

 protected:
  void SetUp() override;
  void TearDown() override;

  // The problem: N 3, M 1, NLB = NUB = 3 with identity bound lists, NCON 7.
  struct Problem {
    int64_t n = 3, m = 1, ncon = 7, nconn = 0, nlb = 3, nub = 3;
    std::vector<int64_t> ilb{1, 2, 3}, iub{1, 2, 3};
    std::vector<double> x{0.0, 350.25, 2.5};
    double fobj = 12.5;
    std::vector<double> resid = std::vector<double>(7, 0.0);
    std::vector<int64_t> iconn{0, 0};
    std::vector<double> alam{0.5, -1.0, 2.0, 0.25, -3.5, 1.5, 7.0, 8.0, 9.0};
    int64_t nactp = 1;
    std::vector<int64_t> iactp{1, 0, 0, 0};
    double objm = 3.25e-7, resm = 1.5e-8;
    int64_t itbest = 0, iter = 0, nxtrpt = -1, nfeval = 4, njeval = 2, info = 0;
    int64_t iprint = 1;
    std::vector<double> bl{0.0, -1e20, 1.0}, bu{100.0, 1e20, 1e20};
    int64_t maxit = 50;
    double accres = 1e-6, accobj = 1e-6, eps = 1e-6;
    std::string bndtyp = "DND";
    std::vector<double> xscale{1.0, 1.0, 1.0};
    std::string xdesc = pad30("FEED FLOW") + pad30("TEMP") + pad30("PRESS");
    std::string edesc = std::string("MASS BALANCE") + std::string(65 - 12, ' ');
    double tlu = 1.23e-2, tqp = 4.5e-3, merit = 10.5, objusr = 11.0, merbas = 0, merlst = 0;
    std::string prbtyp = "BNB", spctyp = "BNB";
    std::vector<double> xlb{0.0, -1e20, 1.0}, xub{100.0, 1e20, 1e20};
    std::vector<double> stepb{5.0, 5.0, 5.0};
    std::vector<double> xbase{0.0, 350.25, 2.5}, xlast{0.0, 350.25, 2.5};
    std::vector<int64_t> ivusr{1, 2, 3}, ieusr{1};
    std::string modact = " ";
    std::vector<double> uomfac{1.0, 1.0, 1.0, 1.0};
    std::vector<int64_t> iuom{0, 0, 0, 0}, iuomt{0, 0, 0};

    static std::string pad30(const std::string& s) { return s + std::string(30 - s.size(), ' '); }
    void call();
  };

  // The unit table: names and activity letters ("*" inactive).
  static void set_units(const std::vector<std::string>& names);
  static void set_path(const std::string& path);

  // The records of a unit without their trailing blanks.
  std::vector<std::string> lines(int64_t unit) const;
  // Whether `want` stands as consecutive lines on the unit.
  bool has_block(int64_t unit, const std::vector<std::string>& want) const;
  bool has(int64_t unit, const std::string& line) const;
  // The lines of a unit, one to a line, for a failure message.
  std::string dump(int64_t unit) const;

  std::unique_ptr<Problem> p = std::make_unique<Problem>();

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace reports_test

#endif
