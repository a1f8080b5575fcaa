// Maximum transversal (depth-first augmenting paths with look-ahead) and
// Tarjan's strongly connected components for the block triangular form.
#include "platform/sparse/btf.h"

namespace qor::sparse {

int64_t max_transversal(int64_t n, Vec<const int64_t> icn, int64_t licn, Vec<const int64_t> ip,
                        Vec<const int64_t> lenr, Vec<int64_t> colrow, Vec<int64_t> cheap,
                        Vec<int64_t> visited, Vec<int64_t> stack, Vec<int64_t> cursor) {
  if (n <= 0) return 0;
  // Row i's entries lie at positions row_begin(i) .. row_end(i)-1, clamped
  // to 1..licn.
  auto row_begin = [&](int64_t i) {
    int64_t b = ip(i);
    return b < 1 ? int64_t{1} : b;
  };
  auto row_end = [&](int64_t i) {
    int64_t len = lenr(i) < 0 ? 0 : lenr(i);
    int64_t e = ip(i) + len;
    if (e > licn + 1) e = licn + 1;
    return e < row_begin(i) ? row_begin(i) : e;
  };
  auto column = [&](int64_t p) {
    int64_t j = icn(p);
    return (j >= 1 && j <= n) ? j : int64_t{0};
  };
  for (int64_t i = 1; i <= n; ++i) {
    colrow(i) = 0;
    cheap(i) = row_begin(i);
    visited(i) = 0;
  }
  // Look-ahead: a free column in the rest of row r.  The cursor only moves
  // forward because a matched column stays matched.
  auto cheap_assign = [&](int64_t r) {
    int64_t e = row_end(r);
    for (int64_t p = cheap(r); p < e; ++p) {
      int64_t j = column(p);
      if (j != 0 && colrow(j) == 0) {
        colrow(j) = r;
        cheap(r) = p + 1;
        return true;
      }
    }
    cheap(r) = e;
    return false;
  };
  int64_t matched = 0;
  for (int64_t root = 1; root <= n; ++root) {
    if (cheap_assign(root)) {
      ++matched;
      continue;
    }
    int64_t depth = 1;
    stack(1) = root;
    cursor(root) = row_begin(root);
    bool found = false;
    while (depth > 0 && !found) {
      int64_t r = stack(depth);
      int64_t e = row_end(r);
      bool pushed = false;
      while (cursor(r) < e) {
        int64_t p = cursor(r)++;
        int64_t j = column(p);
        if (j == 0 || visited(j) == root) continue;
        visited(j) = root;
        int64_t r2 = colrow(j);
        if (r2 == 0 || cheap_assign(r2)) {
          // Augment: r2 took a free column (or j was free); shift the
          // columns along the path.
          colrow(j) = r;
          for (int64_t d = depth - 1; d >= 1; --d) {
            int64_t rd = stack(d);
            colrow(column(cursor(rd) - 1)) = rd;
          }
          found = true;
          break;
        }
        stack(++depth) = r2;
        cursor(r2) = row_begin(r2);
        pushed = true;
        break;
      }
      if (!found && !pushed) --depth;
    }
    if (found) ++matched;
  }
  return matched;
}

void block_triangular(int64_t n, const std::vector<int64_t>& ptr, const std::vector<int64_t>& col,
                      const std::vector<int64_t>& rowcol, std::vector<int64_t>& row_order,
                      std::vector<int64_t>& col_order, std::vector<int64_t>& blocks) {
  // Node i is row i; an entry (i, j) with column j matched to row r gives the
  // edge i -> r.  colrow inverts the matching.
  std::vector<int64_t> colrow(n);
  for (int64_t i = 0; i < n; ++i) colrow[rowcol[i]] = i;
  std::vector<int64_t> index(n, -1), low(n, 0), edge(n, 0), tstack, cstack;
  std::vector<char> on_stack(n, 0);
  std::vector<int64_t> comp_rows;  // rows in order of completed components
  std::vector<int64_t> comp_start;
  comp_rows.reserve(n);
  tstack.reserve(n);
  cstack.reserve(n);
  int64_t counter = 0;
  for (int64_t s = 0; s < n; ++s) {
    if (index[s] >= 0) continue;
    cstack.push_back(s);
    index[s] = low[s] = counter++;
    edge[s] = ptr[s];
    tstack.push_back(s);
    on_stack[s] = 1;
    while (!cstack.empty()) {
      int64_t v = cstack.back();
      bool descended = false;
      while (edge[v] < ptr[v + 1]) {
        int64_t w = colrow[col[edge[v]++]];
        if (w == v) continue;
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          edge[w] = ptr[w];
          tstack.push_back(w);
          on_stack[w] = 1;
          cstack.push_back(w);
          descended = true;
          break;
        }
        if (on_stack[w] && index[w] < low[v]) low[v] = index[w];
      }
      if (descended) continue;
      cstack.pop_back();
      if (!cstack.empty()) {
        int64_t u = cstack.back();
        if (low[v] < low[u]) low[u] = low[v];
      }
      if (low[v] == index[v]) {
        comp_start.push_back(static_cast<int64_t>(comp_rows.size()));
        int64_t w;
        do {
          w = tstack.back();
          tstack.pop_back();
          on_stack[w] = 0;
          comp_rows.push_back(w);
        } while (w != v);
      }
    }
  }
  // Components complete sinks first; the sinks go last in upper block
  // triangular order.
  int64_t nc = static_cast<int64_t>(comp_start.size());
  comp_start.push_back(n);
  row_order.clear();
  col_order.clear();
  blocks.clear();
  row_order.reserve(n);
  col_order.reserve(n);
  for (int64_t c = nc - 1; c >= 0; --c) {
    blocks.push_back(static_cast<int64_t>(row_order.size()));
    for (int64_t p = comp_start[c]; p < comp_start[c + 1]; ++p) {
      row_order.push_back(comp_rows[p]);
      col_order.push_back(rowcol[comp_rows[p]]);
    }
  }
  blocks.push_back(n);
}

}  // namespace qor::sparse
