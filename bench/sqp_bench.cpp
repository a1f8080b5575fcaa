// Benchmark of whole solves: the SQP driver QORSQP against the interior-point
// peer IPOPT (exact Hessian and its limited-memory mode) on the scalable
// problems of sqp_problems.h at about 10^3, 10^4 and 10^5 variables.  Our
// solves go through the host of the driver's tests (tests/sqp/sqp_host.h),
// which answers QORSQP's requests directly; the peer's through a TNLP over
// the same problem.  For the square problem (Bratu) a plain Newton
// iteration with one KLU factorisation per iteration gives the floor of
// that work.
//
// Per solve: the status, iterations, evaluations (residuals and Jacobians;
// for the peer also Hessians), the solver time (wall time minus the time
// spent in the problem's functions and in our host's set-up), the whole
// wall time, the peak memory of the solve (each runs in a child process),
// the objective and the largest violation of an equation or a bound
// computed here; and the ratios ours / peer.
// A table with a legend follows the Google Benchmark lines.
//
// The peer's "exact" Hessian of the Lagrangian is formed by central
// differences of the exact gradient and Jacobian over groups of columns
// that share no Jacobian row (its pattern is taken from the pairs of
// columns in each Jacobian row plus the diagonal: the objectives here are
// separable); its time counts as function time.
#include <IpIpoptApplication.hpp>
#include <IpSolveStatistics.hpp>
#include <IpTNLP.hpp>
#include <benchmark/benchmark.h>
#include <klu.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/data_blocks.h"
#include "qor/blocks.h"
#include "qor/settings.h"
#include "sqp/sqp_host.h"
#include "sqp/sqp_state.h"
#include "bench_machine.h"
#include "sqp_problems.h"

namespace {

using qor_test::TestProblem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}
size_t z(int64_t i) { return static_cast<size_t>(i); }

// ---------------------------------------------------------------- results
struct Result {
  bool ran = false;
  std::string status;  // "ok" or why not
  int64_t iterations = 0, residuals = 0, jacobians = 0, hessians = 0;
  double solver_s = 0, total_s = 0, peak_mb = 0, f = 0, violation = 0;
  std::vector<double> lambda;  // equation multipliers, in the sign of L = f - lambda'c
};

double max_violation(const TestProblem& p, const double* x) {
  std::vector<double> c(z(std::max<int64_t>(p.m, 1)), 0.0);
  if (p.m > 0) p.residuals(x, c.data());
  double v = 0;
  for (int64_t i = 0; i < p.m; ++i) v = std::max(v, std::abs(c[z(i)]));
  for (int64_t j = 0; j < p.n; ++j) {
    if (p.lower[z(j)] > -qor_test::kInfBound) v = std::max(v, p.lower[z(j)] - x[j]);
    if (p.upper[z(j)] < qor_test::kInfBound) v = std::max(v, x[j] - p.upper[z(j)]);
  }
  return v;
}

// ---------------------------------------------------------------- memory
// Each solve runs in a child process of its own, so that its peak resident
// memory is its own: the peak of the child (wait4) over the resident size
// of the parent when the child starts.  The result comes back through a pipe.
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
bool read_all(int fd, void* data, size_t len) {
  char* p = static_cast<char*>(data);
  while (len > 0) {
    const ssize_t k = read(fd, p, len);
    if (k <= 0) return false;
    p += k;
    len -= static_cast<size_t>(k);
  }
  return true;
}

// The figures of a result as they cross the pipe (the multipliers follow).
struct Wire {
  int64_t iterations, residuals, jacobians, hessians, nlambda;
  double solver_s, total_s, f, violation;
  char status[48];
};

Result isolated(const std::function<Result()>& solve) {
  std::fflush(stdout);
  int fds[2];
  Result r;
  if (pipe(fds) != 0) {
    r.status = "no pipe";
    return r;
  }
  const int64_t base = resident_kb();
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    r.status = "no fork";
    return r;
  }
  if (pid == 0) {
    close(fds[0]);
    const Result c = solve();
    Wire fx{c.iterations, c.residuals, c.jacobians, c.hessians,
         static_cast<int64_t>(c.lambda.size()), c.solver_s, c.total_s, c.f, c.violation, {}};
    std::snprintf(fx.status, sizeof fx.status, "%s", c.status.c_str());
    const bool ok = c.ran && write_all(fds[1], &fx, sizeof fx) &&
                    write_all(fds[1], c.lambda.data(), c.lambda.size() * sizeof(double));
    close(fds[1]);
    std::fflush(stdout);  // _exit leaves the buffers of the child unwritten
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  Wire fx{};
  bool ok = read_all(fds[0], &fx, sizeof fx);
  if (ok) {
    r.lambda.resize(z(fx.nlambda));
    ok = read_all(fds[0], r.lambda.data(), r.lambda.size() * sizeof(double));
  }
  close(fds[0]);
  int wstatus = 0;
  struct rusage usage {};
  wait4(pid, &wstatus, 0, &usage);
  if (!ok) {
    r.status = "crashed";
    return r;
  }
  r.ran = true;
  r.status = fx.status;
  r.iterations = fx.iterations;
  r.residuals = fx.residuals;
  r.jacobians = fx.jacobians;
  r.hessians = fx.hessians;
  r.solver_s = fx.solver_s;
  r.total_s = fx.total_s;
  r.f = fx.f;
  r.violation = fx.violation;
  r.peak_mb = static_cast<double>(std::max<int64_t>(usage.ru_maxrss - base, 0)) / 1024.0;
  return r;
}

// Which solvers run (--solvers=ours,ipopt,lm,newton; all by default): a
// profile of one of them sees that solver alone.
struct Solvers {
  bool ours = true, ipopt = true, lm = true, newton = true;
  int64_t trace = -1;   // --trace=K: our messages to standard output at print level K
  bool fast_lu = false;  // --fast-lu: ours with LU Factorization Speed = Fast
};
Solvers& solvers() {
  static Solvers s;
  return s;
}

// ---------------------------------------------------------------- ours
// The solver's message channels on units nobody opened: their lines are
// discarded, so the benchmark's output is its own.
void quiet_channels() {
  QORUNT.STD = 61;
  QORUNT.OUT = 62;
  QORUNT.ACT = 63;
  QORIOU.RPT = 64;
}

// The settings of a whole solve: those of the driver's test host, an
// iteration limit of 200; square problems run without degrees of freedom.
void ours_settings(const qor_bench::BenchProblem& p) {
  QOR_SETDEF();
  quiet_channels();
  qor_test::driver_words();
  qor_test::host_run_settings();
  QORPM3.MAXIT = 200;
  if (solvers().fast_lu) OPTQPC.LUSPED = 2;  // LU Factorization Speed = Fast
  QORPM3.IPRINT = -1;
  if (solvers().trace >= 0) {
    QORUNT.STD = QORUNT.OUT = 73;  // the console unit
    QORPM3.IPRINT = solvers().trace;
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
void start_diagonal(const qor_bench::BenchProblem& p, qor_test::SqpHost& h, bool scaled) {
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

Result solve_ours(const qor_bench::BenchProblem& p) {
  Result r;
  ours_settings(p);
  // The host's set-up (its arrays and its choice of the first basis)
  // counts in the whole time only.
  const auto t0 = Clock::now();
  qor_test::SqpHost h(p);
  // A host that names its decision variables starts from their unit rows.
  if (static_cast<int64_t>(p.decisions.size()) == p.n - p.m && !p.decisions.empty()) {
    h.iz.clear();
    for (int64_t j : p.decisions) h.iz.push_back(p.m + j + 1);
  }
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
  r.status = h.info == 1 && h.iflag == 0 ? "ok" : "INFO " + std::to_string(h.info);
  r.iterations = QORSQW.ITER;
  r.residuals = h.residual_evaluations;
  r.jacobians = h.jacobian_evaluations;
  r.f = h.objective();
  r.violation = h.max_violation();
  r.lambda.assign(h.alam.begin(), h.alam.begin() + p.m);
  return r;
}

// ---------------------------------------------------------------- the peer
// The Hessian of the Lagrangian by differences of the Jacobian and the
// gradient.  Its pattern (lower triangle) is the pairs of columns of each
// Jacobian row plus the diagonal (the objectives are separable).  Columns
// are perturbed together when no Jacobian row holds two of them, so each
// changed Jacobian entry (i, k) belongs to the one perturbed column j of
// row i and gives d2 c_i / dx_j dx_k; the pair is counted from its larger
// column's side only, so each unordered pair of a row enters once.  A
// column in every row (the column's reflux) thus shares no group but costs
// one group alone, where groups by rows of the Hessian would need as many
// groups as columns.
struct HessianPattern {
  std::vector<int64_t> row, col;             // lower triangle, 0-based
  std::vector<std::vector<int64_t>> groups;  // columns per group
  std::vector<int64_t> diagonal;             // entry of (j, j)
  // Per Jacobian entry a of row i, per entry b of the same row (in row
  // order): the Hessian entry of (col_b, col_a) when col_b >= col_a, else -1.
  std::vector<int64_t> pair_start, pair_entry;

  explicit HessianPattern(const TestProblem& p) {
    // Entries by column: the rows (>= the column) of its lower part, sorted.
    std::vector<std::vector<int64_t>> lower(z(p.n));
    for (int64_t j = 0; j < p.n; ++j) lower[z(j)].push_back(j);
    for (int64_t i = 0; i < p.m; ++i)
      for (int64_t a = p.jac_start[z(i)]; a < p.jac_start[z(i + 1)]; ++a)
        for (int64_t b = p.jac_start[z(i)]; b < p.jac_start[z(i + 1)]; ++b)
          if (p.jac_col[z(b)] >= p.jac_col[z(a)])
            lower[z(p.jac_col[z(a)])].push_back(p.jac_col[z(b)]);
    std::vector<int64_t> first(z(p.n) + 1, 0);
    for (int64_t j = 0; j < p.n; ++j) {
      auto& l = lower[z(j)];
      std::sort(l.begin(), l.end());
      l.erase(std::unique(l.begin(), l.end()), l.end());
      first[z(j) + 1] = first[z(j)] + static_cast<int64_t>(l.size());
      for (int64_t r : l) {
        row.push_back(r);
        col.push_back(j);
      }
    }
    diagonal.resize(z(p.n));
    for (int64_t j = 0; j < p.n; ++j) diagonal[z(j)] = first[z(j)];  // r == j comes first
    auto entry = [&](int64_t r, int64_t c) {
      const auto& l = lower[z(c)];
      return first[z(c)] + (std::lower_bound(l.begin(), l.end(), r) - l.begin());
    };
    pair_start.assign(1, 0);
    for (int64_t i = 0; i < p.m; ++i)
      for (int64_t a = p.jac_start[z(i)]; a < p.jac_start[z(i + 1)]; ++a) {
        for (int64_t b = p.jac_start[z(i)]; b < p.jac_start[z(i + 1)]; ++b) {
          const int64_t ca = p.jac_col[z(a)], cb = p.jac_col[z(b)];
          pair_entry.push_back(cb >= ca ? entry(cb, ca) : -1);
        }
        pair_start.push_back(static_cast<int64_t>(pair_entry.size()));
      }
    // Greedy colouring of the columns: no two of a group in one Jacobian row.
    std::vector<std::vector<int64_t>> rows_of(z(p.n));
    for (int64_t i = 0; i < p.m; ++i)
      for (int64_t a = p.jac_start[z(i)]; a < p.jac_start[z(i + 1)]; ++a)
        rows_of[z(p.jac_col[z(a)])].push_back(i);
    std::vector<int64_t> colour(z(p.n), -1), seen;
    for (int64_t j = 0; j < p.n; ++j) {
      seen.clear();
      for (int64_t i : rows_of[z(j)])
        for (int64_t a = p.jac_start[z(i)]; a < p.jac_start[z(i + 1)]; ++a)
          if (colour[z(p.jac_col[z(a)])] >= 0) seen.push_back(colour[z(p.jac_col[z(a)])]);
      std::sort(seen.begin(), seen.end());
      int64_t c = 0;
      for (int64_t s : seen)
        if (s == c) ++c;
        else if (s > c) break;
      colour[z(j)] = c;
      if (z(c) >= groups.size()) groups.resize(z(c + 1));
      groups[z(c)].push_back(j);
    }
  }
};

class PeerNlp : public Ipopt::TNLP {
 public:
  PeerNlp(const TestProblem& p, bool exact) : p_(p), exact_(exact) {
    if (exact_) pattern_ = std::make_unique<HessianPattern>(p);
  }

  int64_t residuals = 0, jacobians = 0, hessians = 0;
  double function_s = 0;
  std::vector<double> x, lambda;
  double f = 0;

  bool get_nlp_info(Ipopt::Index& n, Ipopt::Index& m, Ipopt::Index& nnz_jac,
                    Ipopt::Index& nnz_h, IndexStyleEnum& style) override {
    n = static_cast<Ipopt::Index>(p_.n);
    m = static_cast<Ipopt::Index>(p_.m);
    nnz_jac = static_cast<Ipopt::Index>(p_.nnz());
    nnz_h = exact_ ? static_cast<Ipopt::Index>(pattern_->row.size()) : 0;
    style = C_STYLE;
    return true;
  }
  bool get_bounds_info(Ipopt::Index n, Ipopt::Number* xl, Ipopt::Number* xu, Ipopt::Index m,
                       Ipopt::Number* gl, Ipopt::Number* gu) override {
    for (Ipopt::Index j = 0; j < n; ++j) {
      xl[j] = p_.lower[z(j)] <= -qor_test::kInfBound ? -2e19 : p_.lower[z(j)];
      xu[j] = p_.upper[z(j)] >= qor_test::kInfBound ? 2e19 : p_.upper[z(j)];
    }
    for (Ipopt::Index i = 0; i < m; ++i) gl[i] = gu[i] = 0;
    return true;
  }
  bool get_starting_point(Ipopt::Index n, bool, Ipopt::Number* x0, bool, Ipopt::Number*,
                          Ipopt::Number*, Ipopt::Index, bool, Ipopt::Number*) override {
    for (Ipopt::Index j = 0; j < n; ++j) x0[j] = p_.x0[z(j)];
    return true;
  }
  bool eval_f(Ipopt::Index, const Ipopt::Number* xv, bool, Ipopt::Number& obj) override {
    const auto t0 = Clock::now();
    obj = p_.objective(xv);
    function_s += seconds_since(t0);
    return true;
  }
  bool eval_grad_f(Ipopt::Index, const Ipopt::Number* xv, bool, Ipopt::Number* g) override {
    const auto t0 = Clock::now();
    p_.gradient(xv, g);
    function_s += seconds_since(t0);
    return true;
  }
  bool eval_g(Ipopt::Index, const Ipopt::Number* xv, bool, Ipopt::Index,
              Ipopt::Number* c) override {
    const auto t0 = Clock::now();
    ++residuals;
    p_.residuals(xv, c);
    function_s += seconds_since(t0);
    return true;
  }
  bool eval_jac_g(Ipopt::Index, const Ipopt::Number* xv, bool, Ipopt::Index m, Ipopt::Index,
                  Ipopt::Index* irow, Ipopt::Index* jcol, Ipopt::Number* v) override {
    const auto t0 = Clock::now();
    if (v == nullptr) {
      for (Ipopt::Index i = 0; i < m; ++i)
        for (int64_t k = p_.jac_start[z(i)]; k < p_.jac_start[z(i + 1)]; ++k) {
          irow[k] = i;
          jcol[k] = static_cast<Ipopt::Index>(p_.jac_col[z(k)]);
        }
    } else {
      ++jacobians;
      p_.jacobian(xv, v);
    }
    function_s += seconds_since(t0);
    return true;
  }
  bool eval_h(Ipopt::Index n, const Ipopt::Number* xv, bool, Ipopt::Number sigma, Ipopt::Index,
              const Ipopt::Number* lam, bool, Ipopt::Index, Ipopt::Index* irow,
              Ipopt::Index* jcol, Ipopt::Number* v) override {
    if (!exact_) return false;
    const auto t0 = Clock::now();
    if (v == nullptr) {
      for (size_t e = 0; e < pattern_->row.size(); ++e) {
        irow[e] = static_cast<Ipopt::Index>(pattern_->row[e]);
        jcol[e] = static_cast<Ipopt::Index>(pattern_->col[e]);
      }
    } else {
      ++hessians;
      differenced_hessian(n, xv, sigma, lam, v);
    }
    function_s += seconds_since(t0);
    return true;
  }
  void finalize_solution(Ipopt::SolverReturn, Ipopt::Index n, const Ipopt::Number* xv,
                         const Ipopt::Number*, const Ipopt::Number*, Ipopt::Index m,
                         const Ipopt::Number*, const Ipopt::Number* lam, Ipopt::Number obj,
                         const Ipopt::IpoptData*, Ipopt::IpoptCalculatedQuantities*) override {
    x.assign(xv, xv + n);
    // The peer's Lagrangian is f + lambda'c.
    lambda.resize(z(m));
    for (Ipopt::Index i = 0; i < m; ++i) lambda[z(i)] = -lam[i];
    f = obj;
  }

 private:
  // sigma d2f + sum lambda_i d2c_i at xv by central differences over the groups.
  void differenced_hessian(Ipopt::Index n, const double* xv, double sigma, const double* lam,
                           double* v) {
    const HessianPattern& hp = *pattern_;
    const size_t nz = z(std::max<int64_t>(p_.nnz(), 1));
    std::fill(v, v + hp.row.size(), 0.0);
    xs_.assign(xv, xv + n);
    gp_.resize(z(n));
    gm_.resize(z(n));
    jp_.resize(nz);
    jm_.resize(nz);
    step_.assign(z(n), 0.0);
    in_group_.assign(z(n), 0);
    for (const auto& group : hp.groups) {
      for (int64_t j : group) {
        step_[z(j)] = 1e-5 * std::max(1.0, std::abs(xv[j]));
        in_group_[z(j)] = 1;
        xs_[z(j)] = xv[j] + step_[z(j)];
      }
      p_.gradient(xs_.data(), gp_.data());
      p_.jacobian(xs_.data(), jp_.data());
      for (int64_t j : group) xs_[z(j)] = xv[j] - step_[z(j)];
      p_.gradient(xs_.data(), gm_.data());
      p_.jacobian(xs_.data(), jm_.data());
      for (int64_t j : group) {
        xs_[z(j)] = xv[j];
        v[hp.diagonal[z(j)]] += sigma * (gp_[z(j)] - gm_[z(j)]) / (2 * step_[z(j)]);
      }
      int64_t q = 0;
      for (int64_t i = 0; i < p_.m; ++i) {
        const int64_t first = p_.jac_start[z(i)], last = p_.jac_start[z(i + 1)];
        for (int64_t a = first; a < last; ++a, ++q) {
          const int64_t j = p_.jac_col[z(a)];
          if (!in_group_[z(j)]) continue;
          // Column j is the one perturbed column of row i in this group.
          for (int64_t b = first; b < last; ++b) {
            const int64_t e = hp.pair_entry[z(hp.pair_start[z(q)] + (b - first))];
            if (e >= 0) v[e] += lam[i] * (jp_[z(b)] - jm_[z(b)]) / (2 * step_[z(j)]);
          }
        }
      }
      for (int64_t j : group) in_group_[z(j)] = 0;
    }
  }

  const TestProblem& p_;
  bool exact_;
  std::unique_ptr<HessianPattern> pattern_;
  std::vector<double> xs_, gp_, gm_, step_, jp_, jm_;
  std::vector<char> in_group_;
};

Result solve_peer(const TestProblem& p, bool exact) {
  Result r;
  const auto t0 = Clock::now();
  Ipopt::SmartPtr<PeerNlp> nlp = new PeerNlp(p, exact);
  Ipopt::SmartPtr<Ipopt::IpoptApplication> app = IpoptApplicationFactory();
  app->Options()->SetNumericValue("tol", 1e-8);
  app->Options()->SetNumericValue("constr_viol_tol", 1e-8);
  app->Options()->SetIntegerValue("max_iter", 3000);
  app->Options()->SetNumericValue("max_cpu_time", 120.0);
  app->Options()->SetIntegerValue("print_level", 0);
  app->Options()->SetStringValue("sb", "yes");
  if (!exact) {
    app->Options()->SetStringValue("hessian_approximation", "limited-memory");
    app->Options()->SetIntegerValue("limited_memory_max_history", 10);
  }
  if (app->Initialize() != Ipopt::Solve_Succeeded) {
    r.status = "no start";
    return r;
  }
  const Ipopt::ApplicationReturnStatus st = app->OptimizeTNLP(nlp);
  r.total_s = seconds_since(t0);
  r.solver_s = r.total_s - nlp->function_s;
  r.ran = true;
  r.status = st == Ipopt::Solve_Succeeded || st == Ipopt::Solved_To_Acceptable_Level
                 ? "ok"
                 : "status " + std::to_string(static_cast<int>(st));
  if (Ipopt::SmartPtr<Ipopt::SolveStatistics> stats = app->Statistics(); Ipopt::IsValid(stats))
    r.iterations = stats->IterationCount();
  r.residuals = nlp->residuals;
  r.jacobians = nlp->jacobians;
  r.hessians = nlp->hessians;
  if (!nlp->x.empty()) {
    r.f = nlp->f;
    r.violation = max_violation(p, nlp->x.data());
    r.lambda = nlp->lambda;
  }
  return r;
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
  r.violation = max_violation(p, x.data());
  return r;
}

// ---------------------------------------------------------------- cases
struct Case {
  std::string family;
  int64_t n;  // variables of the problem make() builds
  std::function<qor_bench::BenchProblem()> make;
  qor_bench::BenchProblem p;
  Result ours, exact, lbfgs, newton;
};

std::vector<Case>& cases() {
  static std::vector<Case> list;
  return list;
}

// Takes --solvers=..., --trace=K and --fast-lu out of the arguments; false
// for a solver name it does not know.
bool take_solvers(int& argc, char** argv) {
  const std::string flag = "--solvers=", trace = "--trace=";
  int kept = 1;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fast-lu") {
      solvers().fast_lu = true;
      continue;
    }
    if (arg.compare(0, trace.size(), trace) == 0) {
      solvers().trace = std::atoll(arg.c_str() + trace.size());
      continue;
    }
    if (arg.compare(0, flag.size(), flag) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    Solvers s{false, false, false, false, solvers().trace, solvers().fast_lu};
    size_t at = flag.size();
    while (at <= arg.size()) {
      const size_t end = std::min(arg.find(',', at), arg.size());
      const std::string name = arg.substr(at, end - at);
      if (name == "ours") s.ours = true;
      else if (name == "ipopt") s.ipopt = true;
      else if (name == "lm") s.lm = true;
      else if (name == "newton") s.newton = true;
      else ok = false;
      at = end + 1;
    }
    solvers() = s;
  }
  argc = kept;
  argv[argc] = nullptr;
  return ok;
}

void bench_case(benchmark::State& state, Case* c) {
  for (auto _ : state) {
    c->p = c->make();
    const qor_bench::BenchProblem& p = c->p;
    const Solvers& run = solvers();
    if (run.ours) c->ours = isolated([&p] { return solve_ours(p); });
    if (run.lm) c->lbfgs = isolated([&p] { return solve_peer(p, false); });
    if (run.ipopt) c->exact = isolated([&p] { return solve_peer(p, true); });
    if (run.newton && p.n == p.m) c->newton = isolated([&p] { return solve_newton(p); });
    state.SetIterationTime(std::max(c->ours.solver_s, 1e-9));
  }
  state.counters["iter"] = static_cast<double>(c->ours.iterations);
  state.counters["resid"] = static_cast<double>(c->ours.residuals);
  state.counters["jac"] = static_cast<double>(c->ours.jacobians);
}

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

void print_row(const char* who, const Result& r) {
  if (!r.ran) {
    std::printf("  %-10s %s\n", who, r.status.c_str());
    return;
  }
  std::printf("  %-10s %-10s %5lld %6lld %6lld %6lld %10.1f %10.1f %8.1f %15.8g %9.1e\n", who,
              r.status.c_str(), static_cast<long long>(r.iterations),
              static_cast<long long>(r.residuals), static_cast<long long>(r.jacobians),
              static_cast<long long>(r.hessians), r.solver_s * 1e3, r.total_s * 1e3, r.peak_mb,
              r.f, r.violation);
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

void print_table() {
  std::printf("\n  %-10s %-10s %5s %6s %6s %6s %10s %10s %8s %15s %9s\n", "solver", "status",
              "iter", "resid", "jac", "hess", "solver ms", "total ms", "peak MB", "f",
              "violation");
  for (const Case& c : cases()) {
    if (!c.ours.ran && !c.exact.ran && !c.lbfgs.ran && !c.newton.ran) continue;
    std::printf("%s: n %lld, m %lld\n", c.p.name.c_str(), static_cast<long long>(c.p.n),
                static_cast<long long>(c.p.m));
    if (solvers().ours) print_row("QORSQP", c.ours);
    if (solvers().ipopt) print_row("IPOPT", c.exact);
    if (solvers().lm) print_row("IPOPT-LM", c.lbfgs);
    if (c.newton.ran) print_row("Newton-KLU", c.newton);
    print_ratios("IPOPT", c.ours, c.exact);
    print_ratios("LM", c.ours, c.lbfgs);
    if (c.newton.ran) print_ratios("floor", c.ours, c.newton);
    std::printf("  multipliers: ours vs IPOPT %.1e, IPOPT-LM vs IPOPT %.1e\n",
                multiplier_difference(c.ours, c.exact), multiplier_difference(c.lbfgs, c.exact));
  }
}

void print_legend(const double load[3], int cores) {
  std::printf(
      "\nQORSQP our SQP driver (limited-memory quasi-Newton, 10 pairs, started from the\n"
      "objective's Hessian diagonal where the problem has one, search mode ADVANCED; none on\n"
      "a square system; LU Factorization Speed %s); IPOPT the peer with its Hessian by\n"
      "differences of the exact first derivatives; IPOPT-LM the peer's limited-memory mode\n"
      "(history 10); Newton-KLU the floor of a square system: Newton's method, one KLU\n"
      "factorisation per iteration. status ok, or our INFO or\n"
      "the peer's return status; iter iterations; resid, jac, hess evaluations of the\n"
      "residuals (ours: with the objective), the Jacobian (ours: with the gradient) and the\n"
      "Hessian; solver ms the wall time minus the time in the problem's functions (the\n"
      "differenced Hessian counts as function time) and in our host's set-up (its arrays and\n"
      "its choice of the first basis); total ms the whole wall time; peak MB the\n"
      "peak resident memory of the solve (in a process of its own, over the memory of the\n"
      "problem); f the objective and violation the\n"
      "largest violation of an equation or a bound at the returned point, computed here.\n"
      "ours/X: the ratios of the figures above (below 1 ours is smaller). multipliers: the\n"
      "largest difference of the equation multipliers over max(1, largest of the peer's), in\n"
      "the sign of L = f - lambda'c (-1: none to compare).\n"
      "One solve per case, wall clock, single-threaded; load average at the start %.2f %.2f\n"
      "%.2f on %d cores.\n",
      solvers().fast_lu ? "Fast" : "Normal", load[0], load[1], load[2], cores);
}

}  // namespace

int main(int argc, char** argv) {
  const qor_bench::Machine machine = qor_bench::machine_at_start();
  // About 10^3, 10^4 and 10^5 variables in each family.
  auto& list = cases();
  for (int64_t k : {32, 100, 316})
    list.push_back({"bratu", k * k, [k] { return qor_bench::bratu_2d(k); }, {}, {}, {}, {}, {}});
  for (int64_t t : {334, 3334, 33334})
    list.push_back(
        {"control", 3 * t, [t] { return qor_bench::optimal_control(t); }, {}, {}, {}, {}, {}});
  for (int64_t s : {500, 5000, 50000})
    list.push_back(
        {"column", 2 * s + 5, [s] { return qor_bench::tray_column(s); }, {}, {}, {}, {}, {}});
  for (int64_t k : {167, 1667, 16667})
    list.push_back(
        {"reconcile", 6 * k + 2, [k] { return qor_bench::reconciliation(k); }, {}, {}, {}, {}, {}});
  for (Case& c : list) {
    const std::string name = c.family + "/" + std::to_string(c.n);
    benchmark::RegisterBenchmark(name.c_str(), bench_case, &c)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
  }
  if (!take_solvers(argc, argv)) {
    std::fprintf(stderr, "--solvers= takes a list of ours, ipopt, lm, newton\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_table();
  print_legend(machine.load, machine.cores);
  qor_bench::print_run_time(machine);
  benchmark::Shutdown();
  return 0;
}
