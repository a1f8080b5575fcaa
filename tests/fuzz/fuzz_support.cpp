// The shared part of the fuzz harnesses: the private directory, the reset of
// the library state between inputs, the unit checks and the fault report.
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/data_blocks.h"
#include "linalg/linalg_state.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/blocks.h"
#include "qor/settings.h"
#include "qor/settings_files.h"
#include "qor/symbols.h"
#include "runtime/runtime_state.h"
#include "settings/settings_state.h"

namespace qor_fuzz {
namespace {

// Units of the console and report channels while a harness runs.
constexpr int64_t kStd = 61, kOut = 62, kAct = 63, kRpt = 64;
// The number of scratch units check_units_released asks QORLUN for at once: more than the pool can
// give would fail each check, fewer could let a held unit go unnoticed.
constexpr int64_t kPoolSize = 9;

void remove_work_dir() {
  std::error_code ec;
  std::filesystem::remove_all(work_dir(), ec);
}

// Standard input at its end, so that a prompt never waits; the channels on
// /dev/null.  Once per process.
void connect_process() {
  static bool done = false;
  if (done) return;
  // Set before the work, which is safe because a channel that fails to open aborts the process, so
  // a half-done setup is never met again.
  done = true;
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd >= 0) {
    ::dup2(null_fd, 0);
    ::close(null_fd);
  }
  for (int64_t u : {kStd, kOut, kAct, kRpt})
    require(qor::io::open(u, {.name = "/dev/null"}) == 0, "cannot open a channel on /dev/null");
}

}  // namespace

const std::string& work_dir() {
  // Never destroyed: the exit handler that removes the directory needs it.
  static const std::string* const dir = [] {
    // The process id in the name keeps harnesses that run side by side out of each other's files.
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("qor_fuzz_" + std::to_string(::getpid()));
    std::error_code ec;
    // A directory left by an earlier process with the same id goes first. Its error is overwritten
    // by the next call, so only a failed creation is fatal.
    std::filesystem::remove_all(p, ec);
    std::filesystem::create_directories(p, ec);
    require(!ec, "cannot make the private directory " + p.string());
    return new std::string(p.string() + "/");
  }();
  // As a static initialiser this registers the handler once, after dir is set, so the handler's
  // own call to work_dir finds the path ready.
  static const bool removed_at_exit = std::atexit(remove_work_dir) == 0;
  (void)removed_at_exit;
  return *dir;
}

bool inputs_are_pipes() {
  static const bool pipes = [] {
    const char* kind = std::getenv("QF_KIND");
    return kind != nullptr && std::strcmp(kind, "fifo") == 0;
  }();
  return pipes;
}

void put_input(const std::string& leaf, const uint8_t* data, size_t size) {
  if (inputs_are_pipes()) {
    const std::string p = work_dir() + leaf;
    std::error_code ec;
    // mkfifo fails on a name that exists, and the pipe of the previous input is still there.
    std::filesystem::remove(p, ec);
    require(::mkfifo(p.c_str(), 0600) == 0, "cannot make the named pipe " + leaf);
    return;
  }
  // Truncation keeps the tail of a longer earlier input from following a shorter one.
  std::ofstream out(work_dir() + leaf, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  require(out.good(), "cannot write the input file " + leaf);
}

void reset_library() {
  connect_process();
  QOR_SETDEF();
  OPTCAS = OPTCAS_block{};
  std::memset(&QORSYM, 0, sizeof QORSYM);
  // Text fields are padded with blanks, not zero bytes, so they are refilled after the block is
  // zeroed; NSYM stays 0, an empty table.
  std::memset(QORSYM.SYMNAM, ' ', sizeof QORSYM.SYMNAM);
  std::memset(QORSYM.SYMVAL, ' ', sizeof QORSYM.SYMVAL);
  std::memset(OPTLBL.PPDTTL, ' ', sizeof OPTLBL.PPDTTL);
  std::memset(QORMDA.MODACT, 0, sizeof QORMDA.MODACT);
  QOREXE.LEXEC = 0;
  QOREXT.EXTMOD = 0;
  qor::settings::reset_settings_state();
  qor::runtime::reset_state();
  qor::linalg::reset_state();
  // Assigned last, so the channels point at the units connect_process opened whatever the resets
  // above put there.
  QORUNT.STD = kStd;
  QORUNT.OUT = kOut;
  QORUNT.ACT = kAct;
  QORIOU.RPT = kRpt;
}

int64_t read_settings_file() {
  const std::string& dir = work_dir();
  const qor::CText name = qor::lit("qor");
  const int64_t iopt = 2;
  int64_t ierr = 0;
  QOR_INIFIL(dir.data(), name.data(), nullptr, nullptr, &iopt, &ierr,
             static_cast<int64_t>(dir.size()), name.len(), 0);
  return ierr;
}

void name_problem(const std::string& leaf) {
  const std::string p = work_dir() + leaf;
  // Strictly less, so at least one blank follows the path and LPRBNM, one past its length, stays
  // within the field: a path of 20 characters gives 21.
  require(p.size() < sizeof QORNAM.PRBNAM, "problem path too long: " + p);
  std::memset(QORNAM.PRBNAM, ' ', sizeof QORNAM.PRBNAM);
  std::memcpy(QORNAM.PRBNAM, p.data(), p.size());
  QORNAM.LPRBNM = static_cast<int64_t>(p.size()) + 1;
}

void check_units_released(const char* reader) {
  require(!qor::io::is_open(QORUNT.MCD), std::string(reader) + " left the shared file unit open");
  int64_t taken[kPoolSize] = {};
  bool all = true;
  // All units are held together before one is given back; taking and freeing them in turn could
  // get the same free unit each time. With one unit of nine still held, the last request yields 0.
  for (int64_t& u : taken) {
    QORLUN("G", &u, 1);
    all = all && u != 0;
  }
  for (int64_t& u : taken)
    if (u != 0) QORLUN("F", &u, 1);
  require(all, std::string(reader) + " kept a scratch unit of the pool");
}

namespace {

template <class... B>
void bytes_of(std::string& s, const B&... blocks) {
  (s.append(reinterpret_cast<const char*>(&blocks), sizeof blocks), ...);
}

}  // namespace

void option_state(std::string& bytes) {
  bytes.clear();
  // A block missing from this list can differ between two reads without the comparison noticing.
  bytes_of(bytes, OPTMOD, OPTQPC, OPTSCL, OPTCNV, OPTSRM, OPTRPF, OPTCRP, OPTAPX, OPTRDF, OPTACT,
           OPTADV, OPTDRP, QORQPP, QORCAS, QORPM3, QORHSL, QOR_QOROB1, QORSCREEN, QORPRT, OPTCAS,
           QOROPX, QORLUW, OPTLBL, QORSYM, QORMDA, QORFVR, QORDBG, QORBIG, QORNLT, QORLSA, QORHES,
           QORMDL, OPTPBS, qor::settings::settings_state().line_search);
}

void check_symbol_table(const char* reader) {
  const std::string who(reader);
  // Checked first because the count bounds the loop's index into ISYMND.
  require(QORSYM.NSYM >= 0 && QORSYM.NSYM <= qor::kMaxSymbols, who + ": symbol count out of range");
  int64_t end = 0;
  for (int64_t k = 0; k < QORSYM.NSYM; ++k) {
    // Values lie end to end in one store, each starting where the one before stops: ends 3, 3, 8
    // mean lengths 3, 0 and 5, so equal ends are valid.
    require(QORSYM.ISYMND[k] >= end && QORSYM.ISYMND[k] <= qor::kSymValLen,
            who + ": symbol value end out of order or beyond the store");
    end = QORSYM.ISYMND[k];
  }
}

std::vector<double> Triplets::times(const std::vector<double>& x, bool trans) const {
  std::vector<double> y(static_cast<size_t>(n), 0.0);
  for (int64_t e = 0; e < ne; ++e) {
    const int64_t i = trans ? col[e] : row[e], j = trans ? row[e] : col[e];
    // Repeated triplets add up. Indices are not checked and must lie in 1..n: the triplet (2, 3,
    // 5.0) adds 5 x[2] to y[1], or with trans 5 x[1] to y[2].
    y[i - 1] += val[e] * x[j - 1];
  }
  return y;
}

double Triplets::norm() const {
  std::vector<double> r(static_cast<size_t>(n), 0.0), c(static_cast<size_t>(n), 0.0);
  for (int64_t e = 0; e < ne; ++e) {
    r[row[e] - 1] += std::fabs(val[e]);
    c[col[e] - 1] += std::fabs(val[e]);
  }
  // Taking the larger of both sums lets one scale serve the plain and the transposed residual:
  // rows (1, -2) and (0, 3) have row sums 3 and 3, column sums 1 and 5, so the norm is 5.
  return std::max(max_abs(r), max_abs(c));
}

double max_abs(const std::vector<double>& v) {
  double m = 0.0;
  // A NaN is passed over, since std::max keeps its first argument when the comparison is false;
  // finiteness needs a test of its own, as the solution entries get in the sparse harness.
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

std::array<double, 10> option_reals() {
  return {OPTCNV.ACCRES, OPTCNV.ACCOBJ, QORPM3.EPS,   OPTQPC.SYSTOL, OPTCNV.MU,
          QORQPP.PSIGRD, OPTCNV.RADIUS, OPTCRP.STEP0, OPTDRP.XPRM,   OPTAPX.RATTOL};
}

void check_reals_finite(const char* reader) {
  for (double x : option_reals())
    require(std::isfinite(x), std::string(reader) + " left a real option not finite");
}

void fault(const std::string& what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
  std::fflush(stderr);
  // abort skips the exit handlers, so the private directory stays behind with the input that broke
  // the rule.
  std::abort();
}

}  // namespace qor_fuzz
