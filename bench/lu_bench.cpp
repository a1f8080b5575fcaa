// Sparse LU benchmark: the library's MA48ADI/BDI/CDI against KLU on
// generated plant-like matrices of 10^3 to 10^6 rows (the grid to 2*10^5,
// the control basis to 10^5).  For each matrix:
// analyse+factorise, fast refactorisation with new values in the same
// pattern, one plain and one transposed solve (of the same right-hand
// side at every call), the normal factorisation
// with the analysis kept (new values, pivots chosen again), and the fill (entries of L
// and U, diagonal once, blocks off the diagonal not counted).  After the
// Google Benchmark runs a table with the ratios ours/KLU is printed, the
// residuals of both codes and a legend under it.  The second value set
// differs from the first by up to 1% per entry.
//
// Colour: --benchmark_color=auto (the default) colours the runs only when
// standard output is a terminal; yes/true/1 and no/false/0 force it.
#include <benchmark/benchmark.h>
#include <klu.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "qor/sparse.h"

namespace {

struct Matrix {
  std::string name;
  int64_t n = 0;
  std::vector<int64_t> row, col;  // 1-based triplets, no duplicates
  std::vector<double> val, val2;  // two value sets with the same pattern
};

class Builder {
 public:
  explicit Builder(int64_t n, uint64_t seed) : g_(seed) { m_.n = n; }
  void add(int64_t i, int64_t j, double v) {
    if (i < 1 || j < 1 || i > m_.n || j > m_.n) return;
    if (!seen_.insert((i - 1) * m_.n + (j - 1)).second) return;
    m_.row.push_back(i);
    m_.col.push_back(j);
    m_.val.push_back(v);
  }
  double u(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g_); }
  int64_t pick(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(g_); }
  Matrix done(std::string name) {
    m_.name = std::move(name);
    m_.val2 = m_.val;
    for (auto& v : m_.val2) v *= u(0.99, 1.01);  // as between two SQP iterations
    return std::move(m_);
  }

 private:
  std::mt19937_64 g_;
  Matrix m_;
  std::set<int64_t> seen_;
};

// A column of trays: units of k equations, each a dense k by k block,
// coupled to the tray above and the tray below.
Matrix tray_column(int64_t units, int64_t k) {
  Builder b(units * k, 1);
  for (int64_t t = 0; t < units; ++t) {
    int64_t o = t * k;
    for (int64_t i = 1; i <= k; ++i) {
      for (int64_t j = 1; j <= k; ++j) b.add(o + i, o + j, i == j ? 4.0 + b.u(0, 1) : b.u(-1, 1));
      if (t + 1 < units) b.add(o + i, o + k + b.pick(1, k), b.u(-0.5, 0.5));
      if (t > 0) b.add(o + i, o - k + b.pick(1, k), b.u(-0.5, 0.5));
    }
  }
  return b.done("trays " + std::to_string(units * k));
}

// A flowsheet: a chain of units of k equations feeding forward, with a
// recycle stream from the last unit of each loop back to its first, loops
// of `loop` units, and short feed-forward branches.
Matrix flowsheet(int64_t units, int64_t k, int64_t loop) {
  Builder b(units * k, 2);
  for (int64_t t = 0; t < units; ++t) {
    int64_t o = t * k;
    for (int64_t i = 1; i <= k; ++i) {
      b.add(o + i, o + i, 3.0 + b.u(0, 1));
      for (int64_t s = 0; s < 3; ++s) b.add(o + i, o + b.pick(1, k), b.u(-1, 1));
      if (t > 0 && i <= 3) b.add(o + i, o - k + b.pick(1, k), b.u(-1, 1));  // feed from upstream
    }
    if (t % loop == loop - 1 && t % (2 * loop) == loop - 1) {
      // recycle: the first unit of this loop reads the last unit's outlet
      int64_t first = (t - loop + 1) * k;
      for (int64_t i = 1; i <= 2; ++i) b.add(first + i, o + b.pick(1, k), b.u(-1, 1));
    }
  }
  return b.done("flowsheet " + std::to_string(units * k));
}

// Unsymmetric convection-diffusion on an m by m grid (5-point stencil).
Matrix grid(int64_t m) {
  Builder b(m * m, 3);
  auto id = [&](int64_t x, int64_t y) { return y * m + x + 1; };
  for (int64_t y = 0; y < m; ++y)
    for (int64_t x = 0; x < m; ++x) {
      int64_t i = id(x, y);
      b.add(i, i, 4.0);
      if (x > 0) b.add(i, id(x - 1, y), -1.3);
      if (x + 1 < m) b.add(i, id(x + 1, y), -0.7);
      if (y > 0) b.add(i, id(x, y - 1), -1.1);
      if (y + 1 < m) b.add(i, id(x, y + 1), -0.9);
    }
  return b.done("grid " + std::to_string(m * m));
}

// The basis of a state-constrained boundary-control QP: a k by k grid
// 5-point Laplacian (diagonal 1, neighbours about -1/4) whose neighbours
// outside the grid are control columns, four sides of k.  The basis holds
// every state and control column; a band of states one grid row in from
// the edge y = k (half the edge wide) sits on its bounds, and as many
// controls of that edge, the stretch three cells further along,
// are free; the unit rows of the band and of the other controls fix the
// rest.  In the large block the equations around the band are matched
// away from their own states, along the edge to the free controls.
Matrix boundary_control(int64_t k) {
  const int64_t ns = k * k, n = ns + 4 * k;
  struct Entry {
    int64_t col, row;
    double val;
  };
  std::vector<Entry> e;
  auto state = [&](int64_t x, int64_t y) { return y * k + x + 1; };
  // Controls: side s in 0..3 (y = -1, y = k, x = -1, x = k), position t.
  auto control = [&](int64_t s, int64_t t) { return ns + s * k + t + 1; };
  for (int64_t y = 0; y < k; ++y)
    for (int64_t x = 0; x < k; ++x) {
      const int64_t i = state(x, y);
      const double w = 0.25 * (1.0 + 0.01 * (double(x) / k - 0.5));  // a little convection
      e.push_back({i, i, 1.0});
      e.push_back({x > 0 ? state(x - 1, y) : control(2, y), i, -w});
      e.push_back({x + 1 < k ? state(x + 1, y) : control(3, y), i, -(0.5 - w)});
      e.push_back({y > 0 ? state(x, y - 1) : control(0, x), i, -0.25});
      e.push_back({y + 1 < k ? state(x, y + 1) : control(1, x), i, -0.25});
    }
  const int64_t lo = k / 4, hi = lo + k / 2, shift = 3;
  int64_t unit = ns;
  for (int64_t x = lo; x < hi; ++x) e.push_back({state(x, k - 2), ++unit, 1.0});
  for (int64_t s = 0; s < 4; ++s)
    for (int64_t t = 0; t < k; ++t)
      if (s != 1 || t < lo + shift || t >= hi + shift) e.push_back({control(s, t), ++unit, 1.0});
  // By columns, as the QP builds its basis.
  std::sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) {
    return a.col != b.col ? a.col < b.col : a.row < b.row;
  });
  Builder b(n, 5);
  for (const Entry& t : e) b.add(t.row, t.col, t.val);
  return b.done("bctrl " + std::to_string(n));
}

// Random sparse matrix with a full diagonal.
Matrix random_sparse(int64_t n, double per_row) {
  Builder b(n, 4);
  for (int64_t i = 1; i <= n; ++i) b.add(i, i, 2.0 + b.u(0, 1));
  for (int64_t t = 0; t < static_cast<int64_t>(per_row * n); ++t)
    b.add(b.pick(1, n), b.pick(1, n), b.u(-1, 1));
  return b.done("random " + std::to_string(n));
}

// The library's arrays for one matrix.
struct Ours {
  int64_t n, ne, la;
  std::vector<double> a, w, cntl = std::vector<double>(10), rinfo = std::vector<double>(10);
  std::vector<int64_t> irn, jcn, keep, iw, icntl = std::vector<int64_t>(20);
  int64_t info[20];
  explicit Ours(const Matrix& m) : n(m.n), ne(static_cast<int64_t>(m.row.size())) {
    MA48ID(cntl.data(), icntl.data());
    cntl[0] = 0.7;   // the solver's settings
    icntl[3] = 15;
    la = 3 * ne + 3 * (n + 1);
    // LA grown until the factors lie in the caller's arrays (INFO(17) 0),
    // as a host sized from the statistics has them.
    for (int round = 0; round < 3; ++round) {
      alloc(m);
      analyse();
      if (factor(m.val, 1) != -3 && info[16] == 0) break;
      la = info[3] + info[3] / 10;
    }
  }
  void alloc(const Matrix& m) {
    a.assign(la, 0.0);
    irn.assign(la, 0);
    jcn.assign(la, 0);
    keep.assign(10 * n + 7, 0);
    iw.assign(9 * n, 0);
    w.assign(4 * n, 0.0);
    std::copy(m.row.begin(), m.row.end(), irn.begin());
    std::copy(m.col.begin(), m.col.end(), jcn.begin());
  }
  int64_t analyse() {
    int64_t one = 1;
    MA48ADI(&n, &n, &ne, &one, &la, a.data(), irn.data(), jcn.data(), keep.data(), cntl.data(),
            icntl.data(), iw.data(), info, rinfo.data());
    return info[0];
  }
  int64_t factor(const std::vector<double>& v, int64_t job) {
    std::copy(v.begin(), v.end(), a.begin());
    MA48BDI(&n, &n, &ne, &job, &la, a.data(), irn.data(), jcn.data(), keep.data(), cntl.data(),
            icntl.data(), w.data(), iw.data(), info, rinfo.data());
    last_job = job;
    return info[0];
  }
  void solve(const std::vector<double>& b, std::vector<double>& x, bool trans) {
    int64_t t = trans ? -1 : 0, one = 1;
    double err[3];
    MA48CDI(&n, &n, &t, &one, &la, a.data(), irn.data(), keep.data(), cntl.data(), icntl.data(),
            b.data(), x.data(), err, w.data(), iw.data(), info);
  }
  int64_t last_job = 1;
};

// KLU's arrays (compressed columns) for one matrix.
struct Klu {
  int64_t n;
  std::vector<int64_t> ap, ai, where;  // where[e]: position of triplet e
  std::vector<double> ax;
  klu_l_common common;
  klu_l_symbolic* sym = nullptr;
  klu_l_numeric* num = nullptr;
  explicit Klu(const Matrix& m) : n(m.n) {
    const int64_t ne = static_cast<int64_t>(m.row.size());
    ap.assign(n + 1, 0);
    for (int64_t e = 0; e < ne; ++e) ++ap[m.col[e]];
    for (int64_t j = 0; j < n; ++j) ap[j + 1] += ap[j];
    std::vector<int64_t> next(ap.begin(), ap.end() - 1);
    ai.resize(ne);
    ax.resize(ne);
    where.resize(ne);
    for (int64_t e = 0; e < ne; ++e) {
      int64_t p = next[m.col[e] - 1]++;
      ai[p] = m.row[e] - 1;
      where[e] = p;
    }
    klu_l_defaults(&common);
    set(m.val);
  }
  ~Klu() { release(); }
  void release() {
    if (num) klu_l_free_numeric(&num, &common);
    if (sym) klu_l_free_symbolic(&sym, &common);
  }
  void set(const std::vector<double>& v) {
    for (size_t e = 0; e < v.size(); ++e) ax[where[e]] = v[e];
  }
  void factor(const std::vector<double>& v) {
    release();
    set(v);
    sym = klu_l_analyze(n, ap.data(), ai.data(), &common);
    num = klu_l_factor(ap.data(), ai.data(), ax.data(), sym, &common);
  }
  void refactor(const std::vector<double>& v) {
    set(v);
    klu_l_refactor(ap.data(), ai.data(), ax.data(), sym, num, &common);
  }
  // A new numeric factorisation on the kept symbolic analysis.
  void refactor_normal(const std::vector<double>& v) {
    if (num) klu_l_free_numeric(&num, &common);
    set(v);
    num = klu_l_factor(ap.data(), ai.data(), ax.data(), sym, &common);
  }
  void solve(std::vector<double>& x, bool trans) {
    if (trans)
      klu_l_tsolve(sym, num, n, 1, x.data(), &common);
    else
      klu_l_solve(sym, num, n, 1, x.data(), &common);
  }
  int64_t fill() const { return num ? num->lnz + num->unz - n : 0; }
};

std::vector<Matrix>& matrices() {
  static std::vector<Matrix> list;
  return list;
}

// What the table shows beside the times: the fill and the residual of one
// solve after the factorisation, of each code.
struct Quality {
  int64_t ours = 0, klu = 0;
  double ours_resid = -1.0, klu_resid = -1.0;  // negative: not measured
};
std::map<std::string, Quality> fills;

double residual(const Matrix& m, const std::vector<double>& x, const std::vector<double>& b,
                bool trans, const std::vector<double>& v) {
  std::vector<double> r(b);
  for (size_t e = 0; e < m.row.size(); ++e) {
    int64_t i = m.row[e] - 1, j = m.col[e] - 1;
    if (trans) std::swap(i, j);
    r[i] -= v[e] * x[j];
  }
  double rm = 0, xm = 0;
  for (double t : r) rm = std::max(rm, std::fabs(t));
  for (double t : x) xm = std::max(xm, std::fabs(t));
  return rm / std::max(xm, 1e-300);
}

void bench_ours(benchmark::State& st, const Matrix* m, int phase) {
  Ours o(*m);
  if (o.info[0] != 0) {
    st.SkipWithError("factorisation failed");
    return;
  }
  fills[m->name].ours = o.info[15];
  const std::vector<double> b(m->n, 1.0);
  std::vector<double> x(m->n);
  int flip = 0;
  // The first fast factorisation after a normal one records where each
  // triplet's value goes; the ones a host makes after it are timed.
  if (phase == 1) o.factor(m->val, 2);
  for (auto _ : st) {
    switch (phase) {
      case 0:
        o.analyse();
        o.factor(m->val, 1);
        break;
      case 1:
        o.factor((flip ^= 1) ? m->val2 : m->val, 2);
        if (o.last_job != 2) st.SkipWithError("fast path gave way");
        break;
      case 2:
        // Each solve starts from the same right-hand side, in place after
        // the same copy as KLU's (see bench_klu).
        x = b;
        o.solve(x, x, false);
        x = b;
        o.solve(x, x, true);
        break;
      default:
        o.factor((flip ^= 1) ? m->val2 : m->val, 1);
        break;
    }
    benchmark::ClobberMemory();
  }
  if (phase == 0) {
    std::vector<double> bb(m->n, 1.0), xx(m->n);
    o.solve(bb, xx, false);
    fills[m->name].ours_resid = residual(*m, xx, bb, false, m->val);
  }
}

void bench_klu(benchmark::State& st, const Matrix* m, int phase) {
  Klu k(*m);
  k.factor(m->val);
  if (!k.num) {
    st.SkipWithError("klu failed");
    return;
  }
  fills[m->name].klu = k.fill();
  const std::vector<double> b(m->n, 1.0);
  std::vector<double> x(m->n);
  int flip = 0;
  for (auto _ : st) {
    switch (phase) {
      case 0: k.factor(m->val); break;
      case 1: k.refactor((flip ^= 1) ? m->val2 : m->val); break;
      case 2:
        // KLU solves in place: each solve copies the same right-hand side
        // first.  Fed back call after call, a solution decays to subnormal
        // numbers and then to zero (or grows to infinity), and the time
        // measured would be that arithmetic's, not the solve's.
        x = b;
        k.solve(x, false);
        x = b;
        k.solve(x, true);
        break;
      default: k.refactor_normal((flip ^= 1) ? m->val2 : m->val); break;
    }
    benchmark::ClobberMemory();
  }
  if (phase == 0) {
    std::vector<double> x1(m->n, 1.0);  // the right-hand side, overwritten by the solution
    k.solve(x1, false);
    fills[m->name].klu_resid = residual(*m, x1, std::vector<double>(m->n, 1.0), false, m->val);
  }
}

// The least of the repetitions' times: noise on a shared machine only ever
// adds time, so the least is the steadiest estimate of each code's own.
double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Keeps the times per benchmark name for the ratio table: with
// --benchmark_repetitions the least of the repetitions, else the one run.
// No run carries a counter of its own, so the console shows one header for
// all runs.
class Collect : public benchmark::ConsoleReporter {
 public:
  explicit Collect(OutputOptions options) : ConsoleReporter(options) {}
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      const bool least = r.run_type == Run::RT_Aggregate && r.aggregate_name == "min";
      if (r.run_type == Run::RT_Aggregate && !least) continue;
      seconds[r.run_name.str()] =
          r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

const char* const kPhase[] = {"factor", "refactor", "solve", "renormal"};
constexpr int kPhases = 4;

// Whether the runs are coloured: --benchmark_color as Google Benchmark reads
// it (auto, the default: only on a terminal).
bool colour_wanted(int argc, char** argv) {
  std::string value = "auto";
  constexpr const char* kFlag = "--benchmark_color=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) == 0) value = argv[i] + std::strlen(kFlag);
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (value == "auto") {
    const char* term = std::getenv("TERM");
    return ::isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' &&
           std::strcmp(term, "dumb") != 0;
  }
  return !(value == "no" || value == "false" || value == "off" || value == "0" || value == "n" ||
           value == "f");
}

// "1.15e-14", or "-" when not measured.
std::string sci(double v) {
  if (v < 0) return "-";
  char b[32];
  std::snprintf(b, sizeof b, "%.2e", v);
  return b;
}

void print_table(const std::vector<Matrix>& list, const Collect& rep) {
  std::printf(
      "\n%-18s %7s | %9s %9s %6s | %9s %9s %6s | %9s %9s %6s | %9s %9s %6s | %9s %9s %6s | %9s "
      "%9s\n",
      "matrix", "n", "fact ms", "klu", "ratio", "refac ms", "klu", "ratio", "solve ms", "klu",
      "ratio", "renorm ms", "klu", "ratio", "fill", "klu", "ratio", "resid", "klu");
  for (const auto& m : list) {
    if (!fills.count(m.name)) continue;  // filtered out
    std::printf("%-18s %7ld |", m.name.c_str(), static_cast<long>(m.n));
    for (int ph = 0; ph < kPhases; ++ph) {
      std::string base = m.name + "/" + kPhase[ph] + "/";
      auto o = rep.seconds.find(base + "ours"), k = rep.seconds.find(base + "klu");
      if (o == rep.seconds.end() || k == rep.seconds.end()) {
        std::printf(" %9s %9s %6s |", "-", "-", "-");
        continue;
      }
      std::printf(" %9.3f %9.3f %6.2f |", o->second * 1e3, k->second * 1e3, o->second / k->second);
    }
    const Quality& f = fills[m.name];
    std::printf(" %9ld %9ld %6.2f | %9s %9s\n", static_cast<long>(f.ours),
                static_cast<long>(f.klu),
                f.klu ? static_cast<double>(f.ours) / static_cast<double>(f.klu) : 0.0,
                sci(f.ours_resid).c_str(), sci(f.klu_resid).c_str());
  }
}

void print_legend(const double load[3], int cores) {
  std::printf(
      "\n"
      "ratio  ours / KLU: below 1 ours is faster (or, for the fill, sparser).\n"
      "fact   analyse + factorise; refac: fast refactorisation, same pattern, new values;\n"
      "       solve: one plain plus one transposed solve; renorm: normal factorisation\n"
      "       with the analysis kept, new values (KLU: klu_l_factor on its symbolic\n"
      "       analysis).  Times in ms per call.\n"
      "fill   entries of L and U (diagonal once, blocks off the diagonal not counted).\n"
      "resid  max |b - A x| / max |x| of one solve after the factorisation.\n"
      "Each time is one run per case (as many calls as fill --benchmark_min_time), or\n"
      "the least of --benchmark_repetitions runs in random order across the cases,\n"
      "single-threaded; load average at the start %.2f %.2f %.2f on %d cores.\n",
      load[0], load[1], load[2], cores);
}

}  // namespace

int main(int argc, char** argv) {
  const qor_bench::Machine machine = qor_bench::machine_at_start();
  auto& list = matrices();
  list.push_back(tray_column(125, 8));
  list.push_back(tray_column(1250, 8));
  list.push_back(tray_column(12500, 8));
  list.push_back(tray_column(25000, 8));
  list.push_back(tray_column(125000, 8));
  list.push_back(flowsheet(100, 10, 5));
  list.push_back(flowsheet(1000, 10, 5));
  list.push_back(flowsheet(10000, 10, 5));
  list.push_back(flowsheet(20000, 10, 5));
  list.push_back(flowsheet(100000, 10, 5));
  list.push_back(grid(32));
  list.push_back(grid(100));
  list.push_back(grid(316));
  list.push_back(grid(448));  // 10^6 unknowns take each code half a minute per factorisation
  list.push_back(boundary_control(100));
  // 10^5 rows: at 2*10^5 the fast path gives way to the normal one on the
  // second value set (a pivot of the band's matched chain), and 10^6
  // would be a grid of 10^6 again.
  list.push_back(boundary_control(316));
  // The random family: with two entries per row off the diagonal the fill
  // of both codes grows like n^2 (a random graph has no small separators),
  // so that density stops at 10^4 rows; the larger sizes have one.
  list.push_back(random_sparse(1000, 2.0));
  list.push_back(random_sparse(10000, 2.0));
  list.push_back(random_sparse(100000, 1.0));
  list.push_back(random_sparse(200000, 1.0));
  list.push_back(random_sparse(1000000, 1.0));
  for (const auto& m : list)
    for (int ph = 0; ph < kPhases; ++ph) {
      benchmark::RegisterBenchmark((m.name + "/" + kPhase[ph] + "/ours").c_str(), bench_ours, &m, ph)
          ->Unit(benchmark::kMillisecond)
          ->ComputeStatistics("min", least);
      benchmark::RegisterBenchmark((m.name + "/" + kPhase[ph] + "/klu").c_str(), bench_klu, &m, ph)
          ->Unit(benchmark::kMillisecond)
          ->ComputeStatistics("min", least);
    }
  // Repetitions run in random order across all cases unless the command
  // line says otherwise, so that a slow spell of the machine falls on both
  // codes alike rather than on one case.
  constexpr const char* kInterleave = "--benchmark_enable_random_interleaving";
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = std::string(kInterleave) + "=true";
  if (std::none_of(args.begin(), args.end(),
                   [&](const char* a) { return std::strncmp(a, kInterleave, std::strlen(kInterleave)) == 0; }))
    args.push_back(interleave.data());
  int nargs = static_cast<int>(args.size());
  args.push_back(nullptr);
  const bool colour = colour_wanted(argc, argv);
  benchmark::Initialize(&nargs, args.data());
  Collect rep(colour ? benchmark::ConsoleReporter::OO_ColorTabular
                     : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&rep);
  print_table(list, rep);
  print_legend(machine.load, machine.cores);
  qor_bench::print_run_time(machine);
  benchmark::Shutdown();
  return 0;
}
