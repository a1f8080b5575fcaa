// The fixture of the solve entry's tests (see solve_fixture.h).
#include "host/solve_fixture.h"

#include <fstream>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/host_state.h"
#include "linalg/linalg_state.h"
#include "platform/units.h"
#include "qor/blocks.h"
#include "qp/qp_state.h"
#include "settings/settings_state.h"
#include "sqp/sqp_state.h"

namespace qor_test {

// Gives each solver test a fresh start: module states are reset before and after it, and the
// defaults are loaded while the test's own output channels stay in place. The report reader relies
// on the directory entered during set-up.
void SolveTest::SetUp() {
  HostTest::SetUp();
  keep(QORHST, QORTIM, QORINF, QORFIX, QORSQW, QORSQL, QORQPZ, QORCTR, QORNEQ, QORUTB, QORUFL,
       QORSBD, OPTJAC, QORPLT, QORQPW, QORCNV, QOREXE);
  qor::settings::reset_settings_state();
  qor::sqp::reset_state();
  qor::qp::reset_state();
  qor::linalg::reset_state();
  enter_test_directory();
  // The defaults it sets send the channels to their usual units: the
  // test's own stay.
  const QORUNT_block units = QORUNT;
  // Both copies must precede the initialisation; of this block only RPT is put back.
  const QORIOU_block iou = QORIOU;
  QOR_ZVKINIT();
  QORUNT = units;
  QORIOU.RPT = iou.RPT;
}

std::vector<std::string> SolveTest::solver_report() const {
  // Buffered lines must reach the file before it is read.
  qor::io::flush(QORUNT.OUT);
  std::ifstream in("testp.qzslv", std::ios::binary);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) {
    // For an all-blank line the search gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    l.erase(l.find_last_not_of(' ') + 1);
    out.push_back(l);
  }
  return out;
}

void SolveTest::TearDown() {
  qor::sqp::reset_state();
  qor::qp::reset_state();
  qor::linalg::reset_state();
  qor::settings::reset_settings_state();
  HostTest::TearDown();
}

}  // namespace qor_test
