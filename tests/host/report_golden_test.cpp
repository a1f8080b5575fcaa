// The solver report and the active-bounds report of whole solves through
// the solve entry, compared line for line with the files under
// tests/data/reports: a small optimisation (the paraboloid on a line) and
// a square simulation.  The run-time clock is fixed at one moment, so the
// date and time of the run are those of that moment and every measured time
// (the LU and search-direction seconds, the timing statistics) is zero: the
// files are compared byte for byte, trailing blanks included.
//
// To refresh the files after a deliberate change of a report, run the test
// program with QOR_REFRESH_GOLDEN=1 in its environment; it then writes the
// reports over the files instead of comparing them.  Read every changed
// line before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/solve_fixture.h"
#include "platform/units.h"
#include "runtime/clock.h"

namespace {

using qor_test::SolveArgs;
using qor_test::SolveTest;
using Lines = std::vector<std::string>;

std::string golden_path(const std::string& leaf) {
  return std::string(QOR_SOURCE_DIR) + "/tests/data/reports/" + leaf;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Descriptions in the host's fixed-length texts: `width` characters each.
std::string texts(const std::vector<std::string>& items, size_t width) {
  std::string out;
  for (const std::string& t : items) {
    std::string field = t.substr(0, width);
    field.resize(width, ' ');
    out += field;
  }
  return out;
}

Lines file_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Lines out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class ReportGoldenTest : public SolveTest {
 protected:
  void SetUp() override {
    SolveTest::SetUp();
    qor::clock::set_fixed_now(2024, 3, 5, 14, 3, 27, 0);
  }

  // Solve `a`, then compare both reports with their golden files.
  void check(SolveArgs& a, const std::string& stem) {
    a.size_workspaces();
    a.solve();
    qor::io::flush(QORUNT.OUT);
    qor::io::flush(QORUNT.ACT);
    compare("testp.qzslv", stem + ".qzslv");
    compare("testp.qzact", stem + ".qzact");
  }

  void compare(const std::string& produced, const std::string& golden) {
    const Lines got = file_lines(produced);
    ASSERT_FALSE(got.empty()) << produced;
    if (std::getenv("QOR_REFRESH_GOLDEN") != nullptr) {
      std::ofstream(golden_path(golden), std::ios::binary) << file_bytes(produced);
      return;
    }
    const Lines want = file_lines(golden_path(golden));
    ASSERT_FALSE(want.empty()) << golden;
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
      const std::string g = i < got.size() ? got[i] : "<no line>";
      const std::string w = i < want.size() ? want[i] : "<no line>";
      EXPECT_EQ(g, w) << golden << " line " << i + 1;
    }
    EXPECT_TRUE(file_bytes(produced) == file_bytes(golden_path(golden))) << golden;
  }
};

TEST_F(ReportGoldenTest, OptimizationOfTheParaboloidOnALine) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  // The second equation's description is longer than the 40 columns the
  // tables show of it.
  a.xdesc = texts({"FLOW A", "FLOW B", "COST"}, 30);
  a.edesc = texts({"FLOW BALANCE", "COST CURVE OF THE TWO FLOWS ABOUT THE ORIGIN PLUS"}, 65);
  check(a, "paraboloid_optimize");
  EXPECT_EQ(a.info, 0);
}

// A positive print frequency adds the variable and residual tables and the
// filter parameters to the reports.
TEST_F(ReportGoldenTest, OptimizationPrintedAtEveryIteration) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  a.iparm[17 - 1] = 1;
  a.xdesc = texts({"FLOW A", "FLOW B", "COST"}, 30);
  a.edesc = texts({"FLOW BALANCE", "COST CURVE"}, 65);
  check(a, "paraboloid_printed");
  EXPECT_EQ(a.info, 0);
}

TEST_F(ReportGoldenTest, SimulationOfASquareLinearPair) {
  SolveArgs a(qor_test::SquareLinearPair());
  a.xdesc = texts({"FEED", "PRODUCT"}, 30);
  a.edesc = texts({"TOTAL", "DIFFERENCE"}, 65);
  check(a, "square_simulate");
  EXPECT_EQ(a.info, 0);
}

}  // namespace
