// The choice of the free variables by elimination (see free_variables.h).
#include "sqp/free_variables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace qor_test {

namespace {
size_t z(int64_t i) { return static_cast<size_t>(i); }
}  // namespace

// Elimination with column pivoting on the Jacobian at x, row by row: the
// largest entry of the reduced row among the columns not yet basic is its
// pivot, and that column is eliminated from the later rows. Rows are kept
// sparse, sorted by column, without the basic columns (whose values no
// longer decide a pivot), so a banded Jacobian of 10^5 rows stays cheap.
std::vector<int64_t> free_variables(const TestProblem& p, const std::vector<double>& x) {
  const int64_t n = p.n, m = p.m;
  if (n <= m) return {};
  if (static_cast<int64_t>(p.decisions.size()) == n - m) return p.decisions;
  using Row = std::vector<std::pair<int64_t, double>>;
  std::vector<double> v(z(std::max<int64_t>(p.nnz(), 1)));
  if (m > 0) p.jacobian(x.data(), v.data());
  std::vector<Row> a(z(m));
  std::vector<std::vector<int64_t>> rows_of(z(n));  // rows holding column j
  for (int64_t i = 0; i < m; ++i) {
    for (int64_t k = p.jac_start[z(i)]; k < p.jac_start[z(i + 1)]; ++k)
      a[z(i)].emplace_back(p.jac_col[z(k)], v[z(k)]);
    std::stable_sort(a[z(i)].begin(), a[z(i)].end(),
                     [](const auto& l, const auto& r) { return l.first < r.first; });
    // A column repeated in a row takes its last value.
    Row merged;
    for (const auto& e : a[z(i)]) {
      if (!merged.empty() && merged.back().first == e.first) merged.back().second = e.second;
      else merged.push_back(e);
    }
    a[z(i)] = std::move(merged);
    for (const auto& e : a[z(i)]) rows_of[z(e.first)].push_back(i);
  }
  std::vector<bool> basic(z(n), false);
  Row sum;
  for (int64_t i = 0; i < m; ++i) {
    Row& pivot_row = a[z(i)];
    int64_t jp = -1;
    double big = 0, piv = 0;
    for (const auto& [j, aij] : pivot_row)
      if (std::abs(aij) > big) big = std::abs(aij), jp = j, piv = aij;
    if (jp < 0) continue;
    basic[z(jp)] = true;
    for (int64_t r : rows_of[z(jp)]) {
      if (r <= i) continue;
      Row& row = a[z(r)];
      const auto hit = std::lower_bound(row.begin(), row.end(), jp,
                                        [](const auto& e, int64_t j) { return e.first < j; });
      if (hit == row.end() || hit->first != jp) continue;
      const double f = hit->second / piv;
      // row := row - f * pivot_row over the columns not basic.
      sum.clear();
      auto q = row.begin();
      for (const auto& [j, aij] : pivot_row) {
        for (; q != row.end() && q->first < j; ++q)
          if (!basic[z(q->first)]) sum.push_back(*q);
        if (basic[z(j)]) {
          if (q != row.end() && q->first == j) ++q;
          continue;
        }
        if (q != row.end() && q->first == j) {
          sum.emplace_back(j, q->second - f * aij);
          ++q;
        } else {
          sum.emplace_back(j, 0.0 - f * aij);
          rows_of[z(j)].push_back(r);
        }
      }
      for (; q != row.end(); ++q)
        if (!basic[z(q->first)]) sum.push_back(*q);
      row.swap(sum);
    }
    Row().swap(pivot_row);
  }
  std::vector<int64_t> free;
  for (int64_t j = 0; j < n && static_cast<int64_t>(free.size()) < n - m; ++j)
    if (!basic[z(j)]) free.push_back(j);
  return free;
}

}  // namespace qor_test
