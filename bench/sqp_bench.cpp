// Benchmark of whole solves: ours against the interior-point peer IPOPT
// (exact Hessian and its limited-memory mode, sqp_peer.h) on the small
// problems (the classical test problems of tests/sqp/hs_problems.h and the
// model problems of tests/sqp/model_problems.h) and the scalable problems
// of sqp_problems.h from 10^2 to 10^5 variables.
//
// Our solves go, as a host's do, through the solve entry QOR_ZVKINT with
// the default settings (tests/host/entry_problem.h: SIMULATE for a square
// system, OPTIMIZE otherwise), or, with --driver, through QORSQP with the
// tight settings of the driver's test host (tests/sqp/sqp_host.h). For the
// square problems a plain Newton iteration with one KLU factorisation per
// iteration gives the floor of that work.
//
// Per solve: the status, iterations, evaluations (residuals and Jacobians;
// for the peer also Hessians), the solver time (wall time minus the time
// spent in the problem's functions and in our host's set-up and answers),
// the whole wall time, the peak memory of the solve (each runs in a child
// process, in a fresh working directory of its own), and the figures of the
// returned point computed here from the problem alone: the row-scaled
// residual, the bound violation, the objective against the reference
// (IPOPT exact), the stationarity with the solver's multipliers, and the
// check they give. A table with a legend and the summary follow the Google
// Benchmark lines: per set, per family and in all, the false successes, the
// solved counts and, over the problems both ours and IPOPT-LM solve, the
// ratios of our iterations and solver time over the peer's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <klu.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/data_blocks.h"
#include "host/entry_problem.h"
#include "host/solve_args.h"
#include "qor/blocks.h"
#include "qor/host.h"
#include "qor/settings.h"
#include "sqp/hs_problems.h"
#include "sqp/model_problems.h"
#include "sqp/sqp_host.h"
#include "sqp/sqp_state.h"
#include "bench_machine.h"
#include "sqp_peer.h"
#include "sqp_problems.h"
#include "sqp_result.h"

namespace {

using qor_bench::Clock;
using qor_bench::Result;
using qor_bench::seconds_since;
using qor_test::TestProblem;

size_t z(int64_t i) { return static_cast<size_t>(i); }

// ---------------------------------------------------------------- options
// Which solvers run (--solvers=ours,ipopt,lm,newton; all by default): a
// profile of one of them sees that solver alone.
struct Options {
  bool ours = true, ipopt = true, lm = true, newton = true;
  bool driver = false;            // --driver: ours through QORSQP and the driver's test host
  std::vector<std::string> ini;   // --ini=LINE: lines of the child's qor.ini
  int64_t trace = -1;             // --trace=K: our messages to standard output at print level K
  bool fast_lu = false;           // --fast-lu: ours with LU Factorization Speed = Fast
  bool keep_dirs = false;         // --keep-dirs: leave the children's working directories
  double limit_s = 600;           // --limit=S: a solve still running after S s is killed
};
Options& options() {
  static Options o;
  return o;
}

// The settings file of our solve through the entry: the --ini lines and
// those that --fast-lu and --trace stand for.
std::string ini_text() {
  const Options& o = options();
  std::string s;
  for (const std::string& line : o.ini) s += line + "\n";
  if (o.fast_lu) s += "LU Factorization Speed = Fast\n";
  if (o.trace >= 0) s += "Print Frequency = " + std::to_string(o.trace) + "\n";
  return s;
}

// ---------------------------------------------------------------- isolation
// Each solve runs in a child process of its own, so that its peak resident
// memory is its own: the peak of the child (wait4) over the resident size
// of the parent when the child starts. The child works in a fresh
// temporary directory that holds its qor.ini, its report files and its
// console (standard output, unless --trace), removed after it ends unless
// --keep-dirs or the child crashed. The result comes back through a pipe.
// A child still running after --limit seconds of wall time is killed (the
// peer's own limit of processor time is checked between its iterations
// only, and one factorisation of a large problem can outlast it).
int64_t resident_kb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return std::atoll(line.c_str() + 6);
  return -1;
}

bool write_all(int fd, const void* data, size_t len) {
  const char* p = static_cast<const char*>(data);
  while (len > 0) {
    const ssize_t k = write(fd, p, len);
    if (k <= 0) return false;
    p += k;
    len -= static_cast<size_t>(k);
  }
  return true;
}
// Reads len bytes, waiting until `deadline` at most; false at the deadline,
// the end of the pipe or an error.
bool read_all(int fd, void* data, size_t len, Clock::time_point deadline) {
  char* p = static_cast<char*>(data);
  while (len > 0) {
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    struct pollfd pfd {fd, POLLIN, 0};
    if (left <= 0 || poll(&pfd, 1, static_cast<int>(std::min(left * 1e3 + 1, 6e4))) < 0) return false;
    if (pfd.revents == 0) continue;
    const ssize_t k = read(fd, p, len);
    if (k <= 0) return false;
    p += k;
    len -= static_cast<size_t>(k);
  }
  return true;
}

// The figures of a result as they cross the pipe (the multipliers follow).
struct Wire {
  int64_t iterations, residuals, jacobians, hessians, nlambda, reported_ok, point;
  double solver_s, total_s;
  qor_test::PointMeasures figures;
  char status[48];
};

// A fresh working directory with the settings file; empty on failure.
std::string make_work_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sqp_bench.XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return {};
  std::ofstream(dir + "/qor.ini") << ini_text();
  return dir;
}

// Standard output to the file `console` of the working directory.
void console_to_file() {
  const int fd = open("console", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  dup2(fd, STDOUT_FILENO);
  close(fd);
}

Result isolated(const std::function<Result()>& solve) {
  std::fflush(stdout);
  Result r;
  const std::string dir = make_work_dir();
  if (dir.empty()) {
    r.status = "no work dir";
    return r;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    std::filesystem::remove_all(dir);
    r.status = "no pipe";
    return r;
  }
  const int64_t base = resident_kb();
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    std::filesystem::remove_all(dir);
    r.status = "no fork";
    return r;
  }
  if (pid == 0) {
    close(fds[0]);
    const bool in_dir = chdir(dir.c_str()) == 0;
    if (in_dir && options().trace < 0) console_to_file();
    const Result c = in_dir ? solve() : Result{};
    Wire fx{c.iterations, c.residuals, c.jacobians, c.hessians,
            static_cast<int64_t>(c.lambda.size()), c.reported_ok ? 1 : 0, c.point ? 1 : 0,
            c.solver_s, c.total_s, c.figures, {}};
    std::snprintf(fx.status, sizeof fx.status, "%s", c.status.c_str());
    const bool ok = c.ran && write_all(fds[1], &fx, sizeof fx) &&
                    write_all(fds[1], c.lambda.data(), c.lambda.size() * sizeof(double));
    close(fds[1]);
    std::fflush(stdout);  // _exit leaves the buffers of the child unwritten
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  const auto started = Clock::now();
  const auto deadline =
      started + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(options().limit_s));
  Wire fx{};
  bool ok = read_all(fds[0], &fx, sizeof fx, deadline);
  if (ok) {
    r.lambda.resize(z(fx.nlambda));
    ok = read_all(fds[0], r.lambda.data(), r.lambda.size() * sizeof(double), deadline);
  }
  const bool late = !ok && Clock::now() >= deadline;
  if (late) kill(pid, SIGKILL);
  close(fds[0]);
  int wstatus = 0;
  struct rusage usage {};
  wait4(pid, &wstatus, 0, &usage);
  if (late) {
    std::filesystem::remove_all(dir);
    r.status = "killed";
    std::fprintf(stderr, "a solve ran for more than %g s and was killed\n", options().limit_s);
    return r;
  }
  if (!ok) {
    r.status = WIFSIGNALED(wstatus) ? "signal " + std::to_string(WTERMSIG(wstatus)) : "crashed";
    std::fprintf(stderr, "a solve ended without a result; its working directory: %s\n",
                 dir.c_str());
    return r;
  }
  if (options().keep_dirs) std::fprintf(stderr, "working directory kept: %s\n", dir.c_str());
  else std::filesystem::remove_all(dir);
  r.ran = true;
  r.status = fx.status;
  r.reported_ok = fx.reported_ok != 0;
  r.point = fx.point != 0;
  r.iterations = fx.iterations;
  r.residuals = fx.residuals;
  r.jacobians = fx.jacobians;
  r.hessians = fx.hessians;
  r.solver_s = fx.solver_s;
  r.total_s = fx.total_s;
  r.figures = fx.figures;
  r.peak_mb = static_cast<double>(std::max<int64_t>(usage.ru_maxrss - base, 0)) / 1024.0;
  return r;
}

// ---------------------------------------------------------------- ours
// Through the solve entry, as a host with the default settings calls it
// (README, "Using the library from a host program"): QOR_ZVKINIT reads the
// qor.ini of the working directory; then QOR_ZVKSIZ, PPDFIL, QOR_ZVKSIZ
// with neutral parameters and the request loop. The host's set-up (its
// arrays, its choice of the decisions) and its answers count in the whole
// time only.
Result solve_entry(const TestProblem& p) {
  Result r;
  QOR_ZVKINIT();
  const auto t0 = Clock::now();
  qor_test::SolveArgs a(qor_test::entry_problem(p), "BENCH");
  double host_s = seconds_since(t0);
  a.size_workspaces();
  a.start();
  constexpr int64_t kCallCap = 10000000;
  int64_t calls = 0;
  for (; calls < kCallCap; ++calls) {
    a.call();
    if (a.info != 1) break;
    const auto ta = Clock::now();
    a.answer();
    host_s += seconds_since(ta);
  }
  r.total_s = seconds_since(t0);
  r.solver_s = r.total_s - host_s;
  QOR_TIDY();
  r.ran = true;
  r.status = calls == kCallCap ? "call cap" : "INFO " + std::to_string(a.info);
  r.reported_ok = a.info == 0;
  r.iterations = QORSQW.ITER;
  r.residuals = std::count(a.requests.begin(), a.requests.end(), 1);
  r.jacobians = std::count(a.requests.begin(), a.requests.end(), 9);
  const qor_test::EntryMultipliers lam = qor_test::final_multipliers(a);
  r.point = true;
  const double none = 0;  // the multipliers of a problem without equations
  r.figures = qor_test::measure_point(p, a.x.data(),
                                      lam.equations.empty() ? &none : lam.equations.data(),
                                      lam.lower.data(), lam.upper.data());
  r.lambda = lam.equations;
  return r;
}

// The solver's message channels on units nobody opened: their lines are
// discarded, so the benchmark's output is its own.
void quiet_channels() {
  QORUNT.STD = 61;
  QORUNT.OUT = 62;
  QORUNT.ACT = 63;
  QORIOU.RPT = 64;
}

// The settings of a solve through the driver: those of the driver's test
// host, an iteration limit of 200; square problems run without degrees of
// freedom.
void driver_settings(const TestProblem& p) {
  QOR_SETDEF();
  quiet_channels();
  qor_test::driver_words();
  qor_test::host_run_settings();
  QORPM3.MAXIT = 200;
  if (options().fast_lu) OPTQPC.LUSPED = 2;  // LU Factorization Speed = Fast
  QORPM3.IPRINT = -1;
  if (options().trace >= 0) {
    QORUNT.STD = QORUNT.OUT = 73;  // the console unit
    QORPM3.IPRINT = options().trace;
  }
  QORFIX.NODOF = p.n == p.m ? 1 : 0;
  // A host that knows the diagonal of its objective's Hessian runs in the
  // search mode that starts the quasi-Newton matrix from it (ADVANCED).
  if (p.hessian_diagonal) OPTSRM.ISTEP = 2;
  qor::sqp::reset_state();
}

// The start diagonal of the quasi-Newton matrix as a host with the
// objective's Hessian diagonal answers it (search mode 2): the Search
// Parameter everywhere, then |h_j| XSCALE_j^2, at least 1e-6, for each
// objective variable (all of them here).  At the -30 request X is scaled.
void start_diagonal(const TestProblem& p, qor_test::SqpHost& h, bool scaled) {
  std::vector<double> xh(z(p.n)), d(z(p.n));
  for (int64_t j = 1; j <= p.n; ++j)
    xh[z(j - 1)] = scaled ? h.x[z(j - 1)] * h.xscale(j) : h.x[z(j - 1)];
  p.hessian_diagonal(xh.data(), d.data());
  double* hdiag = h.w.data() + 8 * (p.n + 1);
  for (int64_t j = 1; j <= p.n; ++j) {
    const double s = h.xscale(j);
    hdiag[j - 1] = std::max(std::abs(d[z(j - 1)]) * s * s, 1e-6);
  }
}

Result solve_driver(const TestProblem& p) {
  Result r;
  driver_settings(p);
  // The host's set-up (its arrays and its choice of the first basis)
  // counts in the whole time only.
  const auto t0 = Clock::now();
  qor_test::SqpHost h(p);
  if (p.hessian_diagonal) {
    start_diagonal(p, h, false);
    h.on_request = [&p, &h](int64_t request) {
      if (request == -30) start_diagonal(p, h, true);
    };
  }
  double answers = seconds_since(t0);
  h.iflag = 1;
  h.info = 0;
  for (int64_t k = 0; k < 1000000; ++k) {
    h.call();
    const auto ta = Clock::now();
    const bool more = h.answer();
    answers += seconds_since(ta);
    if (!more) break;
  }
  r.total_s = seconds_since(t0);
  r.solver_s = r.total_s - answers;
  r.ran = true;
  r.reported_ok = h.info == 1 && h.iflag == 0;
  r.status = r.reported_ok ? "ok" : "INFO " + std::to_string(h.info);
  r.iterations = QORSQW.ITER;
  r.residuals = h.residual_evaluations;
  r.jacobians = h.jacobian_evaluations;
  const qor_test::EntryMultipliers lam = qor_test::split_multipliers(h.alam.data(), p.m, p.n);
  r.point = true;
  const double none = 0;
  r.figures = qor_test::measure_point(p, h.x.data(),
                                      lam.equations.empty() ? &none : lam.equations.data(),
                                      lam.lower.data(), lam.upper.data());
  r.lambda = lam.equations;
  return r;
}

Result solve_ours(const TestProblem& p) {
  return options().driver ? solve_driver(p) : solve_entry(p);
}

// ---------------------------------------------------------------- the floor
// Newton's method on a square system: one KLU factorisation of the
// Jacobian per iteration (the symbolic analysis once), until the largest
// residual is at most 1e-10.
Result solve_newton(const TestProblem& p) {
  Result r;
  const auto t0 = Clock::now();
  double functions = 0;
  const int64_t n = p.n, nz = p.nnz();
  // The Jacobian by columns: where each row-compressed entry goes.
  std::vector<int64_t> cp(z(n + 1), 0), ci(z(nz)), where(z(nz));
  for (int64_t k = 0; k < nz; ++k) ++cp[z(p.jac_col[z(k)] + 1)];
  for (int64_t j = 0; j < n; ++j) cp[z(j + 1)] += cp[z(j)];
  std::vector<int64_t> next(cp.begin(), cp.end() - 1);
  for (int64_t i = 0; i < n; ++i)
    for (int64_t k = p.jac_start[z(i)]; k < p.jac_start[z(i + 1)]; ++k) {
      const int64_t q = next[z(p.jac_col[z(k)])]++;
      ci[z(q)] = i;
      where[z(k)] = q;
    }
  std::vector<double> x = p.x0, c(z(n)), v(z(nz)), cv(z(nz));
  klu_l_common common;
  klu_l_defaults(&common);
  klu_l_symbolic* sym = klu_l_analyze(n, cp.data(), ci.data(), &common);
  r.status = sym == nullptr ? "analysis failed" : "iteration limit";
  for (int64_t it = 0; sym != nullptr && it <= 100; ++it) {
    auto tf = Clock::now();
    p.residuals(x.data(), c.data());
    ++r.residuals;
    functions += seconds_since(tf);
    double big = 0;
    for (double ci_ : c) big = std::max(big, std::abs(ci_));
    if (big <= 1e-10) {
      r.status = "ok";
      r.reported_ok = true;
      break;
    }
    if (it == 100) break;
    tf = Clock::now();
    p.jacobian(x.data(), v.data());
    ++r.jacobians;
    functions += seconds_since(tf);
    for (int64_t k = 0; k < nz; ++k) cv[z(where[z(k)])] = v[z(k)];
    klu_l_numeric* num = klu_l_factor(cp.data(), ci.data(), cv.data(), sym, &common);
    if (num == nullptr) {
      r.status = "singular";
      break;
    }
    klu_l_solve(sym, num, n, 1, c.data(), &common);
    klu_l_free_numeric(&num, &common);
    for (int64_t j = 0; j < n; ++j) x[z(j)] -= c[z(j)];
    ++r.iterations;
  }
  if (sym != nullptr) klu_l_free_symbolic(&sym, &common);
  r.total_s = seconds_since(t0);
  r.solver_s = r.total_s - functions;
  r.ran = true;
  r.point = true;
  r.figures = qor_test::measure_point(p, x.data(), nullptr);
  return r;
}

// ---------------------------------------------------------------- cases
struct Case {
  std::string set;   // "small" or "large"
  std::string name;  // the benchmark's name: family/size or family/problem
  std::function<TestProblem()> make;
  TestProblem p;
  Result ours, exact, lbfgs, newton;
  double wall_s = 0;  // the whole case: the problem made and every solver run
};

std::vector<Case>& cases() {
  static std::vector<Case> list;
  return list;
}

// Takes the options of sqp_bench out of the arguments; false for one it
// cannot read.
bool take_options(int& argc, char** argv) {
  const std::string solvers = "--solvers=", trace = "--trace=", ini = "--ini=",
                    limit = "--limit=";
  auto starts = [](const std::string& arg, const std::string& flag) {
    return arg.compare(0, flag.size(), flag) == 0;
  };
  Options& o = options();
  int kept = 1;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fast-lu") {
      o.fast_lu = true;
    } else if (arg == "--driver") {
      o.driver = true;
    } else if (arg == "--keep-dirs") {
      o.keep_dirs = true;
    } else if (starts(arg, trace)) {
      o.trace = std::atoll(arg.c_str() + trace.size());
    } else if (starts(arg, limit)) {
      o.limit_s = std::atof(arg.c_str() + limit.size());
    } else if (starts(arg, ini)) {
      o.ini.push_back(arg.substr(ini.size()));
    } else if (starts(arg, solvers)) {
      o.ours = o.ipopt = o.lm = o.newton = false;
      size_t at = solvers.size();
      while (at <= arg.size()) {
        const size_t end = std::min(arg.find(',', at), arg.size());
        const std::string name = arg.substr(at, end - at);
        if (name == "ours") o.ours = true;
        else if (name == "ipopt") o.ipopt = true;
        else if (name == "lm") o.lm = true;
        else if (name == "newton") o.newton = true;
        else ok = false;
        at = end + 1;
      }
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return ok;
}

void bench_case(benchmark::State& state, Case* c) {
  for (auto _ : state) {
    const auto t0 = Clock::now();
    c->p = c->make();
    const TestProblem& p = c->p;
    const Options& run = options();
    if (run.ours) c->ours = isolated([&p] { return solve_ours(p); });
    if (run.lm) c->lbfgs = isolated([&p] { return qor_bench::solve_peer(p, false); });
    if (run.ipopt) c->exact = isolated([&p] { return qor_bench::solve_peer(p, true); });
    if (run.newton && p.n == p.m) c->newton = isolated([&p] { return solve_newton(p); });
    c->wall_s = seconds_since(t0);
    state.SetIterationTime(std::max(c->ours.solver_s, 1e-9));
  }
  state.counters["iter"] = static_cast<double>(c->ours.iterations);
  state.counters["resid"] = static_cast<double>(c->ours.residuals);
  state.counters["jac"] = static_cast<double>(c->ours.jacobians);
}

// ---------------------------------------------------------------- checks
constexpr double kTol = 1e-6;

// The objective a solve is judged against: IPOPT exact's where its point is
// feasible, else the problem's known optimum, else none.
struct Reference {
  bool known = false;
  double f = 0;
  const char* source = "none";
};

bool feasible(const Result& r) {
  return r.point && r.figures.residual <= kTol && r.figures.bounds <= kTol;
}

Reference reference(const Case& c) {
  if (c.p.n == c.p.m) return {true, 0.0, "square"};
  if (feasible(c.exact)) return {true, c.exact.figures.f, "IPOPT exact"};
  if (std::isfinite(c.p.f_opt)) return {true, c.p.f_opt, "known optimum"};
  return {};
}

double objective_error(const Result& r, const Reference& ref) {
  return (r.figures.f - ref.f) / std::max(1.0, std::abs(ref.f));
}

// ok, or why not: infeasible, the objective off, no reference; - without a point.
std::string check(const Case& c, const Result& r, const Reference& ref) {
  if (!r.ran || !r.point) return "-";
  if (!feasible(r)) return "infeas";
  if (c.p.n == c.p.m) return "ok";
  if (!ref.known) return "no ref";
  return objective_error(r, ref) <= kTol ? "ok" : "f off";
}

// ---------------------------------------------------------------- output
double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

// Largest difference of the equation multipliers over the largest of the peer's.
double multiplier_difference(const Result& a, const Result& b) {
  if (a.lambda.size() != b.lambda.size() || a.lambda.empty()) return -1;
  double d = 0, big = 1;
  for (size_t i = 0; i < a.lambda.size(); ++i) {
    d = std::max(d, std::abs(a.lambda[i] - b.lambda[i]));
    big = std::max(big, std::abs(b.lambda[i]));
  }
  return d / big;
}

// A figure in 9 columns, "-" where it does not apply (NaN).
std::string figure(double v) {
  char buf[32];
  if (std::isnan(v)) return "        -";
  std::snprintf(buf, sizeof buf, "%9.1e", v);
  return buf;
}

void print_row(const char* who, const Case& c, const Result& r, const Reference& ref) {
  if (!r.ran) {
    std::printf("  %-10s %s\n", who, r.status.c_str());
    return;
  }
  const bool square = c.p.n == c.p.m;
  const double ferr = r.point && !square && ref.known ? objective_error(r, ref) : NAN;
  std::printf("  %-10s %-10s %5lld %6lld %6lld %6lld %10.1f %10.1f %8.1f %15.8g %s %s %s %s %-6s\n",
              who, r.status.c_str(), static_cast<long long>(r.iterations),
              static_cast<long long>(r.residuals), static_cast<long long>(r.jacobians),
              static_cast<long long>(r.hessians), r.solver_s * 1e3, r.total_s * 1e3, r.peak_mb,
              r.figures.f, figure(r.figures.residual).c_str(), figure(r.figures.bounds).c_str(),
              figure(ferr).c_str(), figure(square ? NAN : r.figures.stationarity).c_str(),
              check(c, r, ref).c_str());
}

void print_ratios(const char* who, const Result& ours, const Result& peer) {
  if (!ours.ran || !peer.ran) return;
  std::printf("  ours/%-5s %10s %5.2f %6.2f %6.2f %6s %10.2f %10.2f %8.2f\n", who, "",
              ratio(static_cast<double>(ours.iterations), static_cast<double>(peer.iterations)),
              ratio(static_cast<double>(ours.residuals), static_cast<double>(peer.residuals)),
              ratio(static_cast<double>(ours.jacobians), static_cast<double>(peer.jacobians)), "",
              ratio(ours.solver_s, peer.solver_s), ratio(ours.total_s, peer.total_s),
              ratio(ours.peak_mb, peer.peak_mb));
}

const char* our_name() { return options().driver ? "QORSQP" : "QOR"; }

// A solver ran or was tried (a crash, a killed solve).
bool tried(const Result& r) { return r.ran || !r.status.empty(); }

bool ran_any(const Case& c) {
  return tried(c.ours) || tried(c.exact) || tried(c.lbfgs) || tried(c.newton);
}

void print_table() {
  std::printf("\n  %-10s %-10s %5s %6s %6s %6s %10s %10s %8s %15s %9s %9s %9s %9s %-6s\n",
              "solver", "status", "iter", "resid", "jac", "hess", "solver ms", "total ms",
              "peak MB", "f", "rs-resid", "bound", "f err", "kkt", "check");
  for (const Case& c : cases()) {
    if (!ran_any(c)) continue;
    const Reference ref = reference(c);
    std::printf("%s (%s set, %.1f s): n %lld, m %lld, reference %s", c.p.name.c_str(),
                c.set.c_str(), c.wall_s, static_cast<long long>(c.p.n),
                static_cast<long long>(c.p.m), ref.source);
    if (ref.known && c.p.n != c.p.m) std::printf(" f = %.10g", ref.f);
    std::printf("\n");
    if (options().ours) print_row(our_name(), c, c.ours, ref);
    if (options().ipopt) print_row("IPOPT", c, c.exact, ref);
    if (options().lm) print_row("IPOPT-LM", c, c.lbfgs, ref);
    if (tried(c.newton)) print_row("Newton-KLU", c, c.newton, ref);
    print_ratios("IPOPT", c.ours, c.exact);
    print_ratios("LM", c.ours, c.lbfgs);
    if (c.newton.ran) print_ratios("floor", c.ours, c.newton);
    std::printf("  multipliers: ours vs IPOPT %.1e, IPOPT-LM vs IPOPT %.1e\n",
                multiplier_difference(c.ours, c.exact), multiplier_difference(c.lbfgs, c.exact));
  }
}

// The family of a case: its name up to the first '/'.
std::string family(const Case& c) { return c.name.substr(0, c.name.find('/')); }

double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 == 1 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

// One line of the summary over the cases `in` selects: our false successes
// (reported solved, check failing) by name; the solved counts (check ok)
// of each solver over the problems it was tried on; and over the problems
// both ours and IPOPT-LM solve, the median and the largest ratio of our
// iterations over the peer's (at least one each) and the median ratio of
// the solver times; the wall time of the cases.
void print_summary_line(const std::string& label, const std::function<bool(const Case&)>& in) {
  int problems = 0, false_successes = 0;
  int solved[3] = {0, 0, 0}, ran[3] = {0, 0, 0};
  std::string names, worst;
  std::vector<double> iter_ratio, time_ratio;
  double wall = 0;
  for (const Case& c : cases()) {
    if (!ran_any(c) || !in(c)) continue;
    ++problems;
    wall += c.wall_s;
    const Reference ref = reference(c);
    const Result* rs[3] = {&c.ours, &c.exact, &c.lbfgs};
    for (int s = 0; s < 3; ++s) {
      if (!tried(*rs[s])) continue;
      ++ran[s];
      if (check(c, *rs[s], ref) == "ok") ++solved[s];
    }
    if (c.ours.ran && c.ours.reported_ok && check(c, c.ours, ref) != "ok") {
      ++false_successes;
      names += " " + c.p.name;
    }
    if (check(c, c.ours, ref) == "ok" && check(c, c.lbfgs, ref) == "ok") {
      const double r = static_cast<double>(std::max<int64_t>(c.ours.iterations, 1)) /
                       static_cast<double>(std::max<int64_t>(c.lbfgs.iterations, 1));
      if (iter_ratio.empty() || r > *std::max_element(iter_ratio.begin(), iter_ratio.end()))
        worst = c.p.name;
      iter_ratio.push_back(r);
      if (c.lbfgs.solver_s > 0) time_ratio.push_back(c.ours.solver_s / c.lbfgs.solver_s);
    }
  }
  if (problems == 0) return;
  std::printf("  %-14s %3d problems, %6.0f s: false successes %d; solved: %s %d/%d, IPOPT exact "
              "%d/%d, IPOPT-LM %d/%d",
              label.c_str(), problems, wall, false_successes, our_name(), solved[0], ran[0],
              solved[1], ran[1], solved[2], ran[2]);
  if (!iter_ratio.empty())
    std::printf("; both solve %zu: iter/LM median %.2f, largest %.2f (%s), time/LM median %.2f",
                iter_ratio.size(), median(iter_ratio),
                *std::max_element(iter_ratio.begin(), iter_ratio.end()), worst.c_str(),
                median(time_ratio));
  std::printf("\n");
  if (!names.empty()) std::printf("             false successes:%s\n", names.c_str());
}

// Per set, per family and in all.
void print_summary() {
  std::printf("\nSummary (check ok = solved; a false success is ours reporting success with a "
              "failing check; the ratios over the problems both ours and IPOPT-LM solve; targets: "
              "iter/LM median at most 1 and largest at most 2, time/LM median at most 0.5):\n");
  for (const std::string set : {"small", "large"})
    print_summary_line(set + " set", [set](const Case& c) { return c.set == set; });
  std::vector<std::string> families;
  for (const Case& c : cases())
    if (ran_any(c) && std::find(families.begin(), families.end(), family(c)) == families.end())
      families.push_back(family(c));
  for (const std::string& f : families)
    print_summary_line(f, [f](const Case& c) { return family(c) == f; });
  print_summary_line("all", [](const Case&) { return true; });
}

void print_legend(const double load[3], int cores) {
  if (options().driver)
    std::printf(
        "\nQORSQP our SQP driver through the driver's test host (limited-memory quasi-Newton,\n"
        "10 pairs, tolerances 1e-10, unscaled convergence, 200 iterations; started from the\n"
        "objective's Hessian diagonal where the problem has one, search mode ADVANCED; none on\n"
        "a square system; LU Factorization Speed %s).\n",
        options().fast_lu ? "Fast" : "Normal");
  else
    std::printf(
        "\nQOR our library through the solve entry QOR_ZVKINT (SIMULATE for a square system,\n"
        "OPTIMIZE otherwise), every setting at its default%s\n",
        ini_text().empty() ? " (the child's qor.ini is empty)."
                           : " but for the lines of the child's qor.ini:");
  const std::string ini = options().driver ? "" : ini_text();
  for (size_t at = 0; at < ini.size();) {
    const size_t end = ini.find('\n', at);
    std::printf("    %s\n", ini.substr(at, end - at).c_str());
    at = end + 1;
  }
  std::printf(
      "IPOPT the peer with its Hessian by differences of the exact first derivatives; IPOPT-LM\n"
      "the peer's limited-memory mode (history 10); Newton-KLU the floor of a square system.\n"
      "status our INFO (QORSQP: ok or INFO) or the peer's (ok or its return status); iter\n"
      "iterations; resid, jac, hess evaluations; solver ms the wall time minus the time in the\n"
      "problem's functions and in our host's set-up and answers; total ms the whole wall time;\n"
      "peak MB the peak resident memory of the solve over the memory of the problem. At the\n"
      "returned point, computed here: f the objective; rs-resid max_i |c_i| / max(1, max_j\n"
      "|J_ij|); bound the largest bound violation; f err (f - f_ref) / max(1, |f_ref|) against\n"
      "the reference of the problem's line; kkt max_j |dL/dx_j - (lower_j - upper_j)| with the\n"
      "solver's multipliers of the equations and the bounds (ours: the bounds' shadow prices), a\n"
      "bound multiplier of the wrong sign counting as its size, over max(1, max |df/dx_j|) (the\n"
      "floor has none: over the variables not on a bound); check ok when rs-resid and\n"
      "bound are at most 1e-6 and f err at most 1e-6 (square systems: feasibility only), else\n"
      "infeas, f off or no ref. ours/X: ratios of the figures above. multipliers: the largest\n"
      "difference of the equation multipliers over max(1, largest of IPOPT's), in the sign of\n"
      "L = f - lambda'c (-1: none to compare).\n"
      "One solve per case, wall clock, single-threaded; load average at the start %.2f %.2f\n"
      "%.2f on %d cores.\n",
      load[0], load[1], load[2], cores);
}

void add(const std::string& set, const std::string& name, std::function<TestProblem()> make) {
  cases().push_back({set, name, std::move(make), {}, {}, {}, {}, {}});
}

}  // namespace

int main(int argc, char** argv) {
  const qor_bench::Machine machine = qor_bench::machine_at_start();
  // The small set: the classical test problems and the model problems.
  for (const TestProblem& p : qor_test::hs_problems())
    add("small", "hs/" + p.name, [name = p.name] { return qor_test::hs_problem(name); });
  add("small", "model/Cubic", qor_test::cubic_system);
  add("small", "model/CubicScaled", qor_test::cubic_system_large_units);
  add("small", "model/Valves", qor_test::valve_network);
  add("small", "model/Chained/1000", [] { return qor_test::chained_valley(1000); });
  add("small", "model/Control2D/2048", [] { return qor_test::elliptic_control(32); });
  add("small", "model/Blend", qor_test::blend);
  // The large set: about 10^3, 10^4 and 10^5 variables in the Bratu, control
  // and column families; the reconciliation from 10^2 to 3 x 10^4 streams,
  // the flowsheet from 5 to 2,000 tanks, the boundary control up to 1,000
  // controls (6.3 x 10^4 variables), without and with bounds on its states.
  for (int64_t k : {32, 100, 316})
    add("large", "bratu/" + std::to_string(k * k), [k] { return qor_bench::bratu_2d(k); });
  for (int64_t t : {334, 3334, 33334})
    add("large", "control/" + std::to_string(3 * t), [t] { return qor_bench::optimal_control(t); });
  for (int64_t s : {500, 5000, 50000})
    add("large", "column/" + std::to_string(2 * s + 5), [s] { return qor_bench::tray_column(s); });
  for (int64_t k : {25, 75, 250, 750, 2500, 7500})
    add("large", "reconcile/" + std::to_string(4 * k + 1),
        [k] { return qor_bench::reconciliation(k); });
  for (int64_t t : {5, 20, 100, 500, 2000})
    add("large", "recycle/" + std::to_string(t), [t] { return qor_bench::recycle_flowsheet(t); });
  for (const bool state : {false, true})
    for (int64_t k : {31, 99, 249})
      add("large", (state ? "boundary-state/" : "boundary/") + std::to_string(k * k + 4 * k + 4),
          [k, state] { return qor_bench::boundary_control(k, state); });
  for (Case& c : cases())
    benchmark::RegisterBenchmark(c.name.c_str(), bench_case, &c)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
  if (!take_options(argc, argv)) {
    std::fprintf(stderr, "--solvers= takes a list of ours, ipopt, lm, newton\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_table();
  print_summary();
  print_legend(machine.load, machine.cores);
  qor_bench::print_run_time(machine);
  benchmark::Shutdown();
  return 0;
}
