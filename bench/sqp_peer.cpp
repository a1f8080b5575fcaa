// IPOPT on a test problem (see sqp_peer.h).
//
// The peer's "exact" Hessian of the Lagrangian is formed by central
// differences of the exact gradient and Jacobian over groups of columns.
// Its pattern (lower triangle) is the pairs of columns in each Jacobian row,
// the pairs of the objective's Hessian (probed, tests/sqp/objective_structure.h)
// and the diagonal. Columns are perturbed together when no Jacobian row and
// no row of the objective's Hessian holds two of them, so each changed
// Jacobian entry (i, k) belongs to the one perturbed column j of row i and
// gives d2 c_i / dx_j dx_k, and each changed gradient entry k to the one
// perturbed column j of the objective's row k; a pair is counted from its
// larger index's side only, so each unordered pair enters once. A column in
// every Jacobian row (the column's reflux) thus shares no group but costs
// one group alone, where groups by rows of the Hessian would need as many
// groups as columns. Its time counts as function time.
#include "sqp_peer.h"

#include <IpIpoptApplication.hpp>
#include <IpSolveStatistics.hpp>
#include <IpTNLP.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sqp/objective_structure.h"

namespace qor_bench {

namespace {

using qor_test::TestProblem;
size_t z(int64_t i) { return static_cast<size_t>(i); }

struct HessianPattern {
  std::vector<int64_t> row, col;             // lower triangle, 0-based
  std::vector<std::vector<int64_t>> groups;  // columns per group
  // Per Jacobian entry a of row i, per entry b of the same row (in row
  // order): the Hessian entry of (col_b, col_a) when col_b >= col_a, else -1.
  std::vector<int64_t> pair_start, pair_entry;
  // Per column j: the rows k >= j of the objective's Hessian in column j
  // (j among them) and the Hessian entry of each (k, j).
  std::vector<std::vector<int64_t>> objective_rows, objective_entry;

  explicit HessianPattern(const TestProblem& p) {
    // The objective's pattern, made symmetric.
    std::vector<std::vector<int64_t>> obj = qor_test::objective_hessian_rows(p);
    for (int64_t j = 0; j < p.n; ++j)
      for (int64_t k : std::vector<int64_t>(obj[z(j)]))
        if (k != j) obj[z(k)].push_back(j);
    for (auto& r : obj) {
      std::sort(r.begin(), r.end());
      r.erase(std::unique(r.begin(), r.end()), r.end());
    }
    // Entries by column: the rows (>= the column) of its lower part, sorted.
    std::vector<std::vector<int64_t>> lower(z(p.n));
    for (int64_t j = 0; j < p.n; ++j) {
      lower[z(j)].push_back(j);
      for (int64_t k : obj[z(j)])
        if (k >= j) lower[z(j)].push_back(k);
    }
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
    auto entry = [&](int64_t r, int64_t c) {
      const auto& l = lower[z(c)];
      return first[z(c)] + (std::lower_bound(l.begin(), l.end(), r) - l.begin());
    };
    objective_rows.resize(z(p.n));
    objective_entry.resize(z(p.n));
    for (int64_t j = 0; j < p.n; ++j)
      for (int64_t k : obj[z(j)])
        if (k >= j) {
          objective_rows[z(j)].push_back(k);
          objective_entry[z(j)].push_back(entry(k, j));
        }
    pair_start.assign(1, 0);
    for (int64_t i = 0; i < p.m; ++i)
      for (int64_t a = p.jac_start[z(i)]; a < p.jac_start[z(i + 1)]; ++a) {
        for (int64_t b = p.jac_start[z(i)]; b < p.jac_start[z(i + 1)]; ++b) {
          const int64_t ca = p.jac_col[z(a)], cb = p.jac_col[z(b)];
          pair_entry.push_back(cb >= ca ? entry(cb, ca) : -1);
        }
        pair_start.push_back(static_cast<int64_t>(pair_entry.size()));
      }
    // The rows that may hold no two columns of a group: those of the
    // Jacobian and those of the objective's Hessian with more than one entry.
    std::vector<std::vector<int64_t>> rows;
    for (int64_t i = 0; i < p.m; ++i)
      rows.emplace_back(p.jac_col.begin() + p.jac_start[z(i)],
                        p.jac_col.begin() + p.jac_start[z(i + 1)]);
    for (int64_t k = 0; k < p.n; ++k)
      if (obj[z(k)].size() > 1) rows.push_back(obj[z(k)]);
    // Greedy colouring of the columns.
    std::vector<std::vector<int64_t>> rows_of(z(p.n));
    for (size_t i = 0; i < rows.size(); ++i)
      for (int64_t j : rows[i]) rows_of[z(j)].push_back(static_cast<int64_t>(i));
    std::vector<int64_t> colour(z(p.n), -1), seen;
    for (int64_t j = 0; j < p.n; ++j) {
      seen.clear();
      for (int64_t i : rows_of[z(j)])
        for (int64_t k : rows[z(i)])
          if (colour[z(k)] >= 0) seen.push_back(colour[z(k)]);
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
  std::vector<double> x, lambda, z_lower, z_upper;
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
                         const Ipopt::Number* zl, const Ipopt::Number* zu, Ipopt::Index m,
                         const Ipopt::Number*, const Ipopt::Number* lam, Ipopt::Number obj,
                         const Ipopt::IpoptData*, Ipopt::IpoptCalculatedQuantities*) override {
    x.assign(xv, xv + n);
    // The peer's Lagrangian is f + lambda'c - zl'(x - xl) + zu'(x - xu).
    lambda.resize(z(m));
    for (Ipopt::Index i = 0; i < m; ++i) lambda[z(i)] = -lam[i];
    z_lower.assign(zl, zl + n);
    z_upper.assign(zu, zu + n);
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
        const auto& rows = hp.objective_rows[z(j)];
        for (size_t t = 0; t < rows.size(); ++t) {
          const int64_t k = rows[t];
          v[hp.objective_entry[z(j)][t]] += sigma * (gp_[z(k)] - gm_[z(k)]) / (2 * step_[z(j)]);
        }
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

}  // namespace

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
  r.reported_ok = st == Ipopt::Solve_Succeeded || st == Ipopt::Solved_To_Acceptable_Level;
  r.status = r.reported_ok ? "ok" : "status " + std::to_string(static_cast<int>(st));
  if (Ipopt::SmartPtr<Ipopt::SolveStatistics> stats = app->Statistics(); Ipopt::IsValid(stats))
    r.iterations = stats->IterationCount();
  r.residuals = nlp->residuals;
  r.jacobians = nlp->jacobians;
  r.hessians = nlp->hessians;
  if (!nlp->x.empty()) {
    r.point = true;
    const double none = 0;  // the multipliers of a problem without equations
    r.figures = qor_test::measure_point(p, nlp->x.data(),
                                        nlp->lambda.empty() ? &none : nlp->lambda.data(),
                                        nlp->z_lower.data(), nlp->z_upper.data());
    r.lambda = nlp->lambda;
  }
  return r;
}

}  // namespace qor_bench
