// Maximum transversals (depth-first augmenting paths with look-ahead, and
// the one that prefers each column's largest entry, by shortest augmenting
// paths) and Tarjan's strongly connected components for the block
// triangular form.
#include "platform/sparse/btf.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace qor::sparse {

int64_t max_transversal(int64_t n, Vec<const int64_t> icn, int64_t licn, Vec<const int64_t> ip,
                        Vec<const int64_t> lenr, Vec<int64_t> colrow, Vec<int64_t> cheap,
                        Vec<int64_t> visited, Vec<int64_t> stack, Vec<int64_t> cursor,
                        bool singletons_first) {
  if (n <= 0) return 0;
  // Row i's entries lie at positions row_begin(i) .. row_end(i)-1, clamped
  // to 1..licn.  IP(i) + LENR(i) is taken saturated and LICN + 1 capped, so
  // that words near the ends of the range clamp like any other.
  auto row_begin = [&](int64_t i) {
    int64_t b = ip(i);
    return b < 1 ? int64_t{1} : b;
  };
  const int64_t cap = licn < std::numeric_limits<int64_t>::max() ? licn + 1 : licn;
  auto row_end = [&](int64_t i) {
    int64_t len = lenr(i) < 0 ? 0 : lenr(i);
    int64_t e;
    if (__builtin_add_overflow(ip(i), len, &e)) e = std::numeric_limits<int64_t>::max();
    if (e > cap) e = cap;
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
  // One search from each root row: the rows of one entry first when asked,
  // then (or only) the others.
  auto single = [&](int64_t i) { return row_end(i) - row_begin(i) == 1; };
  int64_t matched = 0;
  for (int pass = singletons_first ? 0 : 1; pass <= 1; ++pass) {
    for (int64_t root = 1; root <= n; ++root) {
      if (singletons_first && (pass == 0) != single(root)) continue;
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
  }
  return matched;
}

int64_t largest_first_transversal(int64_t nb, const int64_t* ptr, const int64_t* col,
                                  const unsigned char* top, int64_t* colrow, int64_t* work,
                                  int64_t budget) {
  constexpr int64_t kNone = -1;
  if (nb <= 0) return 0;
  int64_t* const seen = work;      // column: the row whose search reached it last
  int64_t* const from = work + nb;  // column: the row it was reached from
  std::vector<int64_t> rowcol(nb, kNone), queue;
  for (int64_t j = 0; j < nb; ++j) {
    colrow[j] = kNone;
    seen[j] = kNone;
  }
  int64_t matched = 0;
  for (int64_t r = 0; r < nb; ++r)
    for (int64_t p = ptr[r]; p < ptr[r + 1]; ++p) {
      const int64_t j = col[p] - 1;
      if (top[p] && colrow[j] == kNone) {
        colrow[j] = r;
        rowcol[r] = j;
        ++matched;
        break;
      }
    }
  int64_t looked = 0;
  for (int64_t r0 = 0; r0 < nb; ++r0) {
    if (rowcol[r0] != kNone) continue;
    // Columns level by level from r0: a matched column leads on to its row,
    // the first free column ends the search.
    queue.clear();
    int64_t found = kNone;
    auto scan = [&](int64_t r) {
      looked += ptr[r + 1] - ptr[r];
      for (int64_t p = ptr[r]; p < ptr[r + 1]; ++p) {
        const int64_t j = col[p] - 1;
        if (seen[j] == r0) continue;
        seen[j] = r0;
        from[j] = r;
        if (colrow[j] == kNone) return j;
        queue.push_back(j);
      }
      return kNone;
    };
    found = scan(r0);
    for (size_t h = 0; found == kNone && h < queue.size(); ++h) {
      if (looked > budget) return -1;
      found = scan(colrow[queue[h]]);
    }
    if (looked > budget) return -1;
    if (found == kNone) continue;  // r0 stays unmatched: structurally singular
    // Along the path back to r0 each row takes the column that reached it.
    for (int64_t j = found;;) {
      const int64_t r = from[j], next = rowcol[r];
      colrow[j] = r;
      rowcol[r] = j;
      if (r == r0) break;
      j = next;
    }
    ++matched;
  }
  return matched;
}

namespace {

// Tarjan's strongly connected components of the graph of block_triangular,
// with indices of type I (32 bits when they fit, so that a node's record
// and an edge take half the memory the search walks at random).  Rows in
// order of completed components, with the start of each component.
template <class I>
void components(int64_t n, const std::vector<int64_t>& ptr, const int64_t* col,
                const int64_t* colrow, std::vector<int64_t>& comp_rows,
                std::vector<int64_t>& comp_start) {
  // Node i is row i; an entry (i, j) with column j matched to row r gives the
  // edge i -> r, listed in `to`.
  std::vector<I> to(ptr[n]);
  for (int64_t p = 0; p < ptr[n]; ++p) to[p] = static_cast<I>(colrow[col[p] - 1] - 1);
  // What the search keeps of a node: its index (-1 before the visit,
  // kDone once its component is complete, so that it no longer lowers
  // anyone's link), apart from its low link and its next and last edges,
  // which only the nodes on the search path need.  Each edge reads the
  // index of a node at random; alone, the indices take a quarter of the
  // memory (they stay in the cache longer).
  constexpr I kDone = std::numeric_limits<I>::max();
  struct Node {
    I low = 0, edge = 0, end = 0;
  };
  // The edges of each node are set in one pass ahead, so that a visit,
  // which comes at random, writes the one record it reads next.
  std::vector<I> index(n, I{-1});
  std::vector<Node> node(n);
  for (int64_t v = 0; v < n; ++v)
    node[v] = Node{0, static_cast<I>(ptr[v]), static_cast<I>(ptr[v + 1])};
  std::vector<I> tstack, cstack;
  tstack.reserve(n);
  cstack.reserve(n);
  I counter = 0;
  auto visit = [&](I v) {
    index[v] = counter;
    node[v].low = counter;
    ++counter;
    tstack.push_back(v);
    cstack.push_back(v);
  };
  for (int64_t s = 0; s < n; ++s) {
    if (index[s] >= 0) continue;
    visit(static_cast<I>(s));
    while (!cstack.empty()) {
      const I v = cstack.back();
      Node& nv = node[v];
      bool descended = false;
      while (nv.edge < nv.end) {
        const I w = to[nv.edge++];
        if (w == v) continue;
        const I iw = index[w];
        if (iw < 0) {
          visit(w);
          descended = true;
          break;
        }
        if (iw < nv.low) nv.low = iw;  // on the stack (a completed node has kDone)
      }
      if (descended) continue;
      cstack.pop_back();
      if (!cstack.empty()) {
        Node& nu = node[cstack.back()];
        if (nv.low < nu.low) nu.low = nv.low;
      }
      if (nv.low == index[v]) {
        comp_start.push_back(static_cast<int64_t>(comp_rows.size()));
        I w;
        do {
          w = tstack.back();
          tstack.pop_back();
          index[w] = kDone;
          comp_rows.push_back(w);
        } while (w != v);
      }
    }
  }
}

}  // namespace

void block_triangular(int64_t n, const std::vector<int64_t>& ptr, const int64_t* col,
                      const int64_t* colrow, std::vector<int64_t>& row_order,
                      std::vector<int64_t>& col_order, std::vector<int64_t>& blocks) {
  std::vector<int64_t> rowcol(n);  // inverts the matching
  for (int64_t j = 0; j < n; ++j) rowcol[colrow[j] - 1] = j;
  std::vector<int64_t> comp_rows;  // rows in order of completed components
  std::vector<int64_t> comp_start;
  comp_rows.reserve(n);
  if (n < INT32_MAX && ptr[n] < INT32_MAX)
    components<int32_t>(n, ptr, col, colrow, comp_rows, comp_start);
  else
    components<int64_t>(n, ptr, col, colrow, comp_rows, comp_start);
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
