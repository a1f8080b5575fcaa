// ZVANALYZEQN_ROWS_COLS: our own dependency analysis of a rank-deficient
// sparse matrix given as triplets, for the report on singular bases.
//
// Column mode (ROWS false) finds the columns that depend on the others, row
// mode (ROWS true) the rows, by one sparse Gaussian elimination (the row
// mode eliminates the transpose):
//
//   1. The matrix is rebuilt from the triplets (duplicates summed, entries
//      outside the matrix skipped).  The triplet copy inside the factors
//      (A48, IRN, JCN, KEEP) is not read, so the analysis does not depend on
//      the factorisation's storage.
//   2. Pivots are taken until NRANK of them have been taken or no entry
//      above the zero tolerance is left: the columns never pivoted are the
//      deficient ones.  When fewer than NRANK pivots pass the zero
//      tolerance, the elimination goes on down to the factorisation's own
//      zero level (kFactorRelZero), so that it never finds a dependency the
//      factorisation did not: NCOLS - NRANK are deficient unless even that
//      level leaves fewer pivots.  Up to kCompletePivotLimit rows and
//      columns the pivot is the largest entry left (complete pivoting);
//      above it, among the kSearchColumns columns of fewest entries, the
//      entry of least Markowitz cost (r-1)(c-1) among those of at least
//      kThreshold times their column's largest.  Storage is the entries and their fill, nothing of
//      size rows x columns.  The fill is bounded: when the entries stored
//      (input and fill) pass the fill budget, the elimination stops and the
//      analysis reports no result (NGROUPS -1), instead of taking all the
//      memory there is on a matrix whose factors are nearly dense.
//   3. Each deficient column c has a null vector z with z(c) = 1 and z = 0 at
//      the other deficient columns, found by back substitution through the
//      pivot rows.  Its support, the columns whose coefficient exceeds
//      kSupportTol times the largest, is the set that depends on each other.
//   4. Overlapping supports are merged (union-find): each merged set is one
//      group, so the groups are disjoint and can be fewer than the deficient
//      columns.  Groups are ordered by their smallest member, members
//      ascending.
//
// Results (n is the count of the analysed kind, columns or rows):
//   NGROUPS (-1: stopped at the fill budget, or out of memory; then START(1) = 1,
//   IARR is 0 and the list in IWORK is not written);
//   MEMBER(START(g)..START(g+1)-1) for g = 1..NGROUPS, START(1..NGROUPS+1);
//   IARR(1..n): the group of each column (row), 0 when in none;
//   IWORK(2n+1..2n+D): the D deficient columns (rows), ascending.
// RWORK, IOPT and the first 2n words of IWORK are not used.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

#include "platform/boundary.h"
#include "platform/platform_state.h"
#include "platform/views.h"
#include "platform/zvanalyzeqn.h"
#include "qor/hostutil.h"

namespace {

constexpr double kRelZero = 1e-10;    // entries up to this times the largest count as zero
// The sparse LU's zero level (there times a column's largest input entry).
constexpr double kFactorRelZero = 1e-14;
constexpr double kSupportTol = 1e-9;  // coefficients below this share of the largest are round-off
constexpr double kThreshold = 0.1;    // Markowitz pivots: share of the column's largest entry
constexpr int64_t kSearchColumns = 4;  // Markowitz pivots: columns searched per step

qor::host::AnalysisControls& controls() { return qor::platform::state().analysis; }

// The entries the elimination may store for an input of nnz entries.
int64_t fill_budget(int64_t nnz) {
  if (controls().fill_budget > 0) return controls().fill_budget;
  constexpr int64_t f = qor::host::kFillBudgetFactor;
  if (nnz <= qor::host::kFillBudgetMin / f) return qor::host::kFillBudgetMin;
  return nnz > INT64_MAX / f ? INT64_MAX : nnz * f;
}

struct Entry {
  int64_t col;
  double v;
};

// One pivot step: the pivot column and value and the rest of the pivot row
// (the row of U without its diagonal).
struct PivotRow {
  int64_t col;
  double piv;
  std::vector<Entry> rest;
};

enum class State : unsigned char { Active, Pivoted, Deficient };

class Elimination {
 public:
  Elimination(int64_t nr, int64_t nc)
      : nr_(nr), nc_(nc), rows_(nr + 1), cols_(nc + 1), count_(nc + 1, 0),
        state_(nc + 1, State::Active), done_(nr + 1, 0), pos_(nc + 1, -1) {}

  void add(int64_t i, int64_t j, double v) { rows_[i].push_back({j, v}); }
  // Sum duplicates and set up the column lists; returns the largest magnitude.
  double finish_input();
  // At most `limit` pivots; magnitudes up to `zero_tol` count as zero, and
  // when fewer than `limit` pass it, up to `floor_tol` for the rest.
  // false: stopped when the stored entries passed `budget` (nothing of the
  // elimination may be used then).
  bool run(int64_t limit, double zero_tol, double floor_tol, bool complete, int64_t budget);
  int64_t stored() const { return stored_; }
  // The columns never pivoted, ascending.
  std::vector<int64_t> deficient() const;
  // The support of the null vector of deficient column c (c included).
  void support(int64_t c, std::vector<int64_t>& out);

 private:
  int64_t find(int64_t i, int64_t j) const {
    const std::vector<Entry>& r = rows_[i];
    for (size_t k = 0; k < r.size(); ++k)
      if (r[k].col == j) return static_cast<int64_t>(k);
    return -1;
  }
  void change_count(int64_t j, int64_t delta);
  bool choose_complete(int64_t& p, int64_t& q) const;
  bool choose_markowitz(int64_t& p, int64_t& q);
  bool pivot(int64_t p, int64_t q);

  int64_t nr_, nc_;
  std::vector<std::vector<Entry>> rows_;    // active rows (the pivot rows move to pivots_)
  std::vector<std::vector<int64_t>> cols_;  // rows holding an entry of each column (done rows stay)
  std::vector<int64_t> count_;              // entries of each column in rows not yet pivoted
  std::vector<State> state_;
  std::vector<unsigned char> done_;         // row pivoted
  std::vector<int64_t> pos_;                // scatter map, -1 between uses
  std::set<std::pair<int64_t, int64_t>> active_;  // (count, column), Markowitz rule only
  std::vector<PivotRow> pivots_;
  std::vector<double> z_;
  bool complete_ = true;
  double tol_ = 0.0;
  int64_t stored_ = 0;  // entries held: the input summed, then every fill added
  int64_t budget_ = INT64_MAX;
};

double Elimination::finish_input() {
  double amax = 0.0;
  for (int64_t i = 1; i <= nr_; ++i) {
    std::vector<Entry>& r = rows_[i];
    size_t k = 0;
    for (size_t e = 0; e < r.size(); ++e) {
      const int64_t j = r[e].col;
      if (pos_[j] >= 0) {
        r[static_cast<size_t>(pos_[j])].v += r[e].v;
      } else {
        pos_[j] = static_cast<int64_t>(k);
        r[k++] = r[e];
      }
    }
    r.resize(k);
    for (const Entry& e : r) {
      pos_[e.col] = -1;
      cols_[e.col].push_back(i);
      ++count_[e.col];
      ++stored_;
      amax = std::max(amax, std::fabs(e.v));
    }
  }
  return amax;
}

void Elimination::change_count(int64_t j, int64_t delta) {
  const bool tracked = !complete_ && state_[j] == State::Active;
  if (tracked) active_.erase({count_[j], j});
  count_[j] += delta;
  if (tracked) active_.insert({count_[j], j});
}

// The largest entry left in an active column; ties go to the smaller row,
// then the smaller column.
bool Elimination::choose_complete(int64_t& p, int64_t& q) const {
  double best = tol_;
  bool found = false;
  for (int64_t i = 1; i <= nr_; ++i) {
    if (done_[i]) continue;
    for (const Entry& e : rows_[i]) {
      if (state_[e.col] != State::Active) continue;
      const double a = std::fabs(e.v);
      if (a > best || (found && a == best && i == p && e.col < q)) {
        best = a;
        p = i;
        q = e.col;
        found = true;
      }
    }
  }
  return found;
}

// Among the kSearchColumns columns of fewest entries, the entry of least
// Markowitz cost (r - 1)(c - 1) of those of at least kThreshold times the
// largest of their column (then the larger entry, then the smaller row and
// column).  A column with nothing above the zero tolerance is deficient and
// leaves the search.
bool Elimination::choose_markowitz(int64_t& p, int64_t& q) {
  int64_t best_cost = -1;
  double best_a = 0.0;
  int64_t searched = 0;
  for (auto it = active_.begin(); it != active_.end() && searched < kSearchColumns;) {
    const int64_t j = it->second, c = it->first;
    double cmax = 0.0;
    for (int64_t i : cols_[j]) {
      if (done_[i]) continue;
      const int64_t k = find(i, j);
      if (k >= 0) cmax = std::max(cmax, std::fabs(rows_[i][static_cast<size_t>(k)].v));
    }
    if (!(cmax > tol_)) {
      state_[j] = State::Deficient;
      it = active_.erase(it);
      continue;
    }
    ++searched;
    for (int64_t i : cols_[j]) {
      if (done_[i]) continue;
      const int64_t k = find(i, j);
      if (k < 0) continue;
      const double a = std::fabs(rows_[i][static_cast<size_t>(k)].v);
      if (!(a >= kThreshold * cmax)) continue;
      const int64_t cost = (static_cast<int64_t>(rows_[i].size()) - 1) * (c - 1);
      const bool better = best_cost < 0 || cost < best_cost ||
                          (cost == best_cost &&
                           (a > best_a || (a == best_a && (i < p || (i == p && j < q)))));
      if (better) {
        best_cost = cost;
        best_a = a;
        p = i;
        q = j;
      }
    }
    if (best_cost == 0) break;  // no fill: nothing better can be found
    ++it;
  }
  return best_cost >= 0;
}

// false: the fill passed the budget (the step is left half done).
bool Elimination::pivot(int64_t p, int64_t q) {
  std::vector<Entry>& prow = rows_[p];
  const int64_t kq = find(p, q);
  PivotRow u{q, prow[static_cast<size_t>(kq)].v, {}};
  u.rest.reserve(prow.size() - 1);
  for (size_t k = 0; k < prow.size(); ++k)
    if (static_cast<int64_t>(k) != kq) u.rest.push_back(prow[k]);
  if (!complete_) active_.erase({count_[q], q});
  state_[q] = State::Pivoted;
  done_[p] = 1;
  for (const Entry& e : prow) change_count(e.col, -1);
  std::vector<Entry>().swap(prow);

  // Eliminate column q from the rows left; fill joins the column lists.
  for (int64_t i : cols_[q]) {
    if (done_[i]) continue;
    const int64_t ki = find(i, q);
    if (ki < 0) continue;
    std::vector<Entry>& r = rows_[i];
    const double l = r[static_cast<size_t>(ki)].v / u.piv;
    r[static_cast<size_t>(ki)] = r.back();
    r.pop_back();
    for (size_t k = 0; k < r.size(); ++k) pos_[r[k].col] = static_cast<int64_t>(k);
    for (const Entry& e : u.rest) {
      if (pos_[e.col] >= 0) {
        r[static_cast<size_t>(pos_[e.col])].v -= l * e.v;
      } else {
        pos_[e.col] = static_cast<int64_t>(r.size());
        r.push_back({e.col, -l * e.v});
        cols_[e.col].push_back(i);
        change_count(e.col, 1);
        ++stored_;
      }
    }
    for (const Entry& e : r) pos_[e.col] = -1;
    if (stored_ > budget_) return false;
  }
  std::vector<int64_t>().swap(cols_[q]);
  pivots_.push_back(std::move(u));
  return true;
}

bool Elimination::run(int64_t limit, double zero_tol, double floor_tol, bool complete,
                      int64_t budget) {
  complete_ = complete;
  budget_ = budget;
  for (const double tol : {zero_tol, floor_tol}) {
    tol_ = tol;
    // Columns found empty at a higher tolerance take part again.
    for (int64_t j = 1; j <= nc_; ++j) {
      if (state_[j] == State::Deficient) state_[j] = State::Active;
      if (!complete_ && state_[j] == State::Active) active_.insert({count_[j], j});
    }
    while (static_cast<int64_t>(pivots_.size()) < limit) {
      int64_t p = 0, q = 0;
      if (!(complete_ ? choose_complete(p, q) : choose_markowitz(p, q))) break;
      if (!pivot(p, q)) {
        active_.clear();
        return false;
      }
    }
    if (static_cast<int64_t>(pivots_.size()) >= limit || !(floor_tol < zero_tol)) break;
  }
  for (int64_t j = 1; j <= nc_; ++j)
    if (state_[j] == State::Active) state_[j] = State::Deficient;
  active_.clear();
  return true;
}

std::vector<int64_t> Elimination::deficient() const {
  std::vector<int64_t> d;
  for (int64_t j = 1; j <= nc_; ++j)
    if (state_[j] == State::Deficient) d.push_back(j);
  return d;
}

void Elimination::support(int64_t c, std::vector<int64_t>& out) {
  z_.assign(static_cast<size_t>(nc_ + 1), 0.0);
  z_[c] = 1.0;
  for (auto k = pivots_.rbegin(); k != pivots_.rend(); ++k) {
    double s = 0.0;
    for (const Entry& e : k->rest) s += e.v * z_[e.col];
    z_[k->col] = -s / k->piv;
  }
  double zmax = 0.0;
  for (int64_t j = 1; j <= nc_; ++j)
    if (std::isfinite(z_[j])) zmax = std::max(zmax, std::fabs(z_[j]));
  out.clear();
  for (int64_t j = 1; j <= nc_; ++j)
    if (j == c || std::fabs(z_[j]) > kSupportTol * zmax) out.push_back(j);
}

int64_t find_root(std::vector<int64_t>& parent, int64_t j) {
  while (parent[j] != j) {
    parent[j] = parent[parent[j]];
    j = parent[j];
  }
  return j;
}

}  // namespace

namespace qor::host {

int64_t set_complete_pivot_limit(int64_t limit) {
  const int64_t old = controls().complete_limit;
  controls().complete_limit = limit < 0 ? kCompletePivotLimit : limit;
  return old;
}

int64_t set_fill_budget(int64_t entries) {
  const int64_t old = controls().fill_budget;
  controls().fill_budget = entries > 0 ? entries : 0;
  return old;
}

}  // namespace qor::host

extern "C" QOR_API void ZVANALYZEQN_ROWS_COLS(
    const int64_t* NROWS, const int64_t* NCOLS,
    const int64_t* NE,     // number of triplets
    const int64_t* NRANK,  // rank found by the factorisation
    const int64_t* /*LA*/, const double* /*A48*/, const int64_t* /*IRN*/,
    const int64_t* /*JCN*/, const int64_t* /*KEEP*/,
    const double* VAL, const int64_t* IROW, const int64_t* ICOL,  // (NE) the triplets
    int64_t* NGROUPS,  // out
    int64_t* MEMBER,   // out (n) members of the groups
    int64_t* START,    // out (n+1) group starts
    int64_t* IARR,     // out (n) group of each column (row)
    const int64_t* /*IOPT*/, double* /*RWORK*/,
    int64_t* IWORK,       // (4n) out: entries 2n+1.. the deficient columns (rows)
    const double* CNTL,   // CNTL(4) > 0: the smallest pivot accepted
    const int64_t* /*ICNTL*/,
    const int64_t* ROWS) noexcept {  // logical: analyse the rows
  const int64_t nr = std::max<int64_t>(*NROWS, 0), nc = std::max<int64_t>(*NCOLS, 0);
  const bool rows = qor::is_true(*ROWS);
  const int64_t n = rows ? nr : nc;  // the kind analysed: columns of the eliminated matrix
  const int64_t m = rows ? nc : nr;
  const qor::Vec<const double> val(VAL), cntl(CNTL);
  const qor::Vec<const int64_t> irow(IROW), icol(ICOL);
  const qor::Vec<int64_t> member(MEMBER), start(START), iarr(IARR), iwork(IWORK);
  *NGROUPS = 0;
  if (n < 1) {
    start(1) = 1;
    return;
  }
  // No result at all, as when the fill budget is passed.
  const auto no_result = [&] {
    start(1) = 1;
    for (int64_t j = 1; j <= n; ++j) iarr(j) = 0;
    *NGROUPS = -1;
  };

  // The elimination holds the matrix and its fill, up to some hundreds of
  // megabytes: when the memory runs out first (or a size no store can hold
  // is asked for), the analysis gives no result and the guard's line on unit
  // 20 says why.
  qor::guard("ZVANALYZEQN_ROWS_COLS", [&] {
    Elimination el(m, n);
    for (int64_t e = 1; e <= *NE; ++e) {
      const int64_t i = irow(e), j = icol(e);
      if (i < 1 || i > nr || j < 1 || j > nc) continue;
      if (rows)
        el.add(j, i, val(e));
      else
        el.add(i, j, val(e));
    }
    const double amax = el.finish_input();
    double tol = kRelZero * amax, floor_tol = kFactorRelZero * amax;
    if (cntl && cntl(4) > tol) tol = cntl(4);
    if (cntl && cntl(4) > floor_tol) floor_tol = cntl(4);
    const int64_t limit = std::clamp<int64_t>(*NRANK, 0, std::min(m, n));
    const bool complete = std::max(m, n) <= controls().complete_limit;
    if (!el.run(limit, tol, floor_tol, complete, fill_budget(el.stored()))) {
      no_result();
      return;
    }

    // Supports of the deficient columns, merged.
    const std::vector<int64_t> def = el.deficient();
    std::vector<int64_t> parent(static_cast<size_t>(n + 1));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<unsigned char> in_group(static_cast<size_t>(n + 1), 0);
    std::vector<int64_t> sup;
    for (int64_t c : def) {
      el.support(c, sup);
      for (int64_t j : sup) {
        in_group[j] = 1;
        parent[find_root(parent, j)] = find_root(parent, c);
      }
    }

    // Number the groups by their smallest member, then lay out the members.
    std::vector<int64_t> group_of_root(static_cast<size_t>(n + 1), 0), size;
    int64_t groups = 0;
    for (int64_t j = 1; j <= n; ++j) {
      iarr(j) = 0;
      if (!in_group[j]) continue;
      int64_t& g = group_of_root[find_root(parent, j)];
      if (g == 0) {
        g = ++groups;
        size.push_back(0);
      }
      iarr(j) = g;
      ++size[g - 1];
    }
    start(1) = 1;
    for (int64_t g = 1; g <= groups; ++g) start(g + 1) = start(g) + size[g - 1];
    std::vector<int64_t> next(static_cast<size_t>(groups + 1));
    for (int64_t g = 1; g <= groups; ++g) next[g] = start(g);
    for (int64_t j = 1; j <= n; ++j)
      if (iarr(j) > 0) member(next[iarr(j)]++) = j;
    *NGROUPS = groups;
    for (size_t k = 0; k < def.size(); ++k) iwork(2 * n + 1 + static_cast<int64_t>(k)) = def[k];
  }, no_result);
}
