// The platform layer's one reset: everything the layer keeps between calls
// is back to how the process starts, whatever service kept it.
#include "platform/platform_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/host_services.h"
#include "platform/units.h"
#include "platform/zvanalyzeqn.h"
#include "qor/hostutil.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Apart from the name, the spec keeps its defaults; status 0 is the one result taken as success.
bool open_on(int64_t unit, const fs::path& p) {
  const std::string name = p.string();
  qor::io::OpenSpec spec;
  spec.name = name;
  return qor::io::open(unit, spec) == 0;
}

TEST(PlatformState, ResetTakesEveryServiceBackToTheStart) {
  // The process id keeps two runs at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("qor_state_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_TRUE(open_on(17, dir / "file"));
  // Moves the console to a file, so the reset has a connection to undo there as well.
  ASSERT_TRUE(open_on(qor::io::kConsoleUnit, dir / "console"));
  // Leaves a record without its line end. The reset has to close the unit properly for the file to
  // read "open record\n".
  qor::io::write_partial(17, "open record");
  std::string sink;
  qor::host::set_history_capture(&sink);
  qor::host::push_interrupt_code(3);
  ASSERT_TRUE(qor::host::install_interrupt_handler());
  ASSERT_TRUE(qor::host::set_uom_entry(4, 2, 2.0, 1.0, "TWICE"));
  qor::host::set_complete_pivot_limit(3);
  qor::host::set_fill_budget(5);
  const int64_t words = 10;
  // The block is deliberately not returned; emptying the pool is left to the reset.
  ASSERT_GE(ZVK_IMALLOC(&words), 0);

  qor::platform::reset_state();

  const int64_t qty = 4, unit = 2;
  double factor = 0.0, offset = 0.0;
  char label[32];
  ZVKUOM_INQ_INFO_4A4(&qty, &unit, &factor, &offset, label);
  // The capture begins after the reset, so it holds just the text written by the next call.
  testing::internal::CaptureStdout();
  ZVKHIS_WRITE("x", 1);  // to the console again, not to the sink
  qor::io::flush(qor::io::kConsoleUnit);
  const std::string console = testing::internal::GetCapturedStdout();
  struct Check {
    const char* what;
    bool ok;
  };
  // The initialisers run in order, and some change state: the poll takes a code, and the two
  // setters return the value they replace, which is how the limits are read.
  const Check checks[] = {
      {"file unit closed", !qor::io::is_open(17)},
      {"its open record ended", slurp(dir / "file") == "open record\n"},
      {"console back on stdout", qor::io::path_of_unit(qor::io::kConsoleUnit).empty()},
      {"history to the console", sink.empty() && console == "x"},
      {"no scripted interrupt", ZVKSIGNAL_CTRLC_PRESSED_F() == 0},
      {"unit-of-measure table empty", factor == 1.0 && offset == 0.0},
      {"pivot limit restored",
       qor::host::set_complete_pivot_limit(-1) == qor::host::kCompletePivotLimit},
      {"fill budget restored", qor::host::set_fill_budget(0) == 0},
      {"pool empty", qor::host::plex_words_in_use() == 0 && QANT_PLEX.BASE == nullptr &&
                         QANT_PLEX.NWORDS == 0},
  };
  // EXPECT instead of ASSERT lets one run name every service that was not reset.
  for (const Check& c : checks) EXPECT_TRUE(c.ok) << c.what;
  fs::remove_all(dir);
}

}  // namespace
