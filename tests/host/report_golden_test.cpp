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
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/host_state.h"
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

// Each solve with the print frequency it runs at (the host's -1 leaves the
// default, which prints every iteration without the variable and residual
// tables) and the descriptions of its variables and equations.
TEST_F(ReportGoldenTest, ReportsOfWholeSolves) {
  struct Case {
    const char* stem;
    qor_test::HostProblem (*problem)();
    int64_t print_frequency;
    std::vector<std::string> xdesc, edesc;
  };
  const Case cases[] = {
      // The second description is longer than the 40 columns shown of it.
      {"paraboloid_optimize", qor_test::ParaboloidOnALine, -1, {"FLOW A", "FLOW B", "COST"},
       {"FLOW BALANCE", "COST CURVE OF THE TWO FLOWS ABOUT THE ORIGIN PLUS"}},
      // A positive frequency adds the variable and residual tables.
      {"paraboloid_printed", qor_test::ParaboloidOnALine, 1, {"FLOW A", "FLOW B", "COST"},
       {"FLOW BALANCE", "COST CURVE"}},
      {"square_simulate", qor_test::SquareLinearPair, -1, {"FEED", "PRODUCT"},
       {"TOTAL", "DIFFERENCE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    qor::host::reset_host_state();
    SolveArgs a(c.problem());
    a.iparm[17 - 1] = c.print_frequency;
    a.xdesc = texts(c.xdesc, 30);
    a.edesc = texts(c.edesc, 65);
    check(a, c.stem);
    EXPECT_EQ(a.info, 0);
  }
}

}  // namespace
