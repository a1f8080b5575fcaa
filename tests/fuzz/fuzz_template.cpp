// Fuzz harness of the report templates: the input is prob.FMT, run by
// QOR_PLTRPT at the final report from a fresh private directory (the
// current directory while it runs), its includes and output files named
// there.  An input that names a path with a directory is passed over, so
// that a template never reads or writes outside the private directory.
// Besides running clean under the sanitizers (and ending: a replay that
// does not is killed by its test's time limit), a run gives every unit
// back, counts its errors on the stage word (which only grows) and writes
// a model report bounded by what its lines can ask for.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/data_blocks.h"
#include "fuzz/fuzz_support.h"
#include "platform/units.h"
#include "qor/reports.h"
#include "reports/reports_state.h"

namespace {

// The model report goes to a file of the private directory, so that its
// size can be checked.  No file of the process may grow beyond
// kFileLimit: a run that would write without end fails its writes there
// instead of filling the disk, and the check below reports it.
constexpr int64_t kReportUnit = 65;
constexpr std::uintmax_t kFileLimit = std::uintmax_t{64} << 20;
// What one template line can write at the most: a SKIP's empty lines or a
// line of fields; 1 MiB a line is far above both.
constexpr std::uintmax_t kBytesPerLine = std::uintmax_t{1} << 20;

void limit_file_size() {
  static bool done = false;
  if (done) return;
  done = true;
  std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead
  rlimit r{};
  if (::getrlimit(RLIMIT_FSIZE, &r) != 0) return;
  if (r.rlim_cur == RLIM_INFINITY || r.rlim_cur > kFileLimit) {
    r.rlim_cur = kFileLimit;
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  limit_file_size();
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  if (in.find('/') != std::string_view::npos || in.find('\\') != std::string_view::npos)
    return 0;
  qor_fuzz::reset_library();
  qor::reports::reset_state();
  const std::string& dir = qor_fuzz::work_dir();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    std::filesystem::remove_all(e.path(), ec);
  qor_fuzz::put_input("prob.FMT", data, size);
  const std::string report = dir + "report.rpt";
  qor::io::OpenSpec spec;
  spec.name = report;
  qor_fuzz::require(qor::io::open(kReportUnit, spec) == 0, "cannot open the model report");
  QORIOU.RPT = kReportUnit;

  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const std::string name = dir + "prob";
  int64_t stage = 5;
  QOR_PLTRPT(name.data(), &stage, static_cast<int64_t>(name.size()));
  std::filesystem::current_path(was);

  qor::io::close(kReportUnit);
  qor_fuzz::check_units_released("QOR_PLTRPT");
  qor_fuzz::require(stage >= 5, "QOR_PLTRPT lowered the stage word");
  std::uintmax_t lines = 1;
  for (char c : in) lines += c == '\n';
  const std::uintmax_t bytes = std::filesystem::file_size(report, ec);
  qor_fuzz::require(bytes < kFileLimit && bytes <= lines * kBytesPerLine,
                    "a template wrote more than its lines can ask for");
  return 0;
}
