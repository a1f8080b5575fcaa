// Fill-reducing order of a symmetric pattern: approximate minimum degree on
// a quotient graph.  Each eliminated node becomes an element (the clique of
// its remaining neighbours); elements it touches are absorbed, and the
// degree of each neighbour is bounded from above by its variable
// neighbours, the new element and the parts of its other elements outside
// the new one.  Nodes of very high degree are ordered last.
#include <algorithm>
#include <cmath>

#include "platform/sparse/lu_engine.h"

namespace qor::sparse {

std::vector<int64_t> min_degree_order(int64_t n, const std::vector<int64_t>& ptr,
                                      const int64_t* adj) {
  constexpr int64_t kNone = -1;
  enum : char { kVar = 0, kElement = 1, kGone = 2 };
  std::vector<int64_t> order;
  order.reserve(n);
  if (n <= 0) return order;

  // Nodes denser than this go last and are left out of the graph.
  const int64_t dense = std::max<int64_t>(16, static_cast<int64_t>(10.0 * std::sqrt(double(n))));
  std::vector<char> state(n, kVar);
  std::vector<int64_t> last;
  for (int64_t i = 0; i < n; ++i)
    if (ptr[i + 1] - ptr[i] > dense) {
      state[i] = kGone;
      last.push_back(i);
    }

  std::vector<std::vector<int64_t>> elems(n), vars(n);  // E_i, A_i; an element's list in vars
  std::vector<int64_t> deg(n, 0), head(n + 1, kNone), next(n, kNone), prev(n, kNone);
  auto link = [&](int64_t i) {
    int64_t d = deg[i];
    prev[i] = kNone;
    next[i] = head[d];
    if (head[d] != kNone) prev[head[d]] = i;
    head[d] = i;
  };
  auto unlink = [&](int64_t i) {
    if (prev[i] != kNone) next[prev[i]] = next[i]; else head[deg[i]] = next[i];
    if (next[i] != kNone) prev[next[i]] = prev[i];
  };
  int64_t live = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (state[i] != kVar) continue;
    ++live;
    auto& a = vars[i];
    for (int64_t p = ptr[i]; p < ptr[i + 1]; ++p)
      if (state[adj[p]] == kVar && adj[p] != i) a.push_back(adj[p]);
    deg[i] = static_cast<int64_t>(a.size());
    link(i);
  }

  std::vector<int64_t> mark(n, kNone), w(n, 0), lp;
  int64_t wflg = 1, mindeg = 0;
  for (int64_t done = 0; done < live; ++done) {
    while (head[mindeg] == kNone) ++mindeg;
    const int64_t p = head[mindeg];
    unlink(p);
    order.push_back(p);

    // The new element: p's variable neighbours and those of its elements,
    // which are absorbed.
    lp.clear();
    mark[p] = p;
    for (int64_t e : elems[p]) {
      if (state[e] != kElement) continue;
      for (int64_t v : vars[e])
        if (state[v] == kVar && mark[v] != p) {
          mark[v] = p;
          lp.push_back(v);
        }
      state[e] = kGone;
      std::vector<int64_t>().swap(vars[e]);
    }
    for (int64_t v : vars[p])
      if (state[v] == kVar && mark[v] != p) {
        mark[v] = p;
        lp.push_back(v);
      }
    std::vector<int64_t>().swap(elems[p]);
    state[p] = kElement;
    vars[p] = lp;
    const int64_t nlp = static_cast<int64_t>(lp.size());
    if (nlp == 0) continue;

    // |L_e \ L_p| for the other elements of p's neighbours, in w(e) - wflg.
    for (int64_t i : lp)
      for (int64_t e : elems[i]) {
        if (state[e] != kElement) continue;
        if (w[e] < wflg) w[e] = wflg + static_cast<int64_t>(vars[e].size());
        --w[e];
      }
    const int64_t remaining = live - done - 1;
    for (int64_t i : lp) {
      int64_t ext = 0;
      auto& ei = elems[i];
      size_t keep = 0;
      for (int64_t e : ei) {
        if (state[e] != kElement) continue;
        int64_t out = w[e] - wflg;
        if (out <= 0) {  // inside the new element: absorbed
          state[e] = kGone;
          std::vector<int64_t>().swap(vars[e]);
          continue;
        }
        ext += out;
        ei[keep++] = e;
      }
      ei.resize(keep);
      ei.push_back(p);
      auto& ai = vars[i];
      keep = 0;
      for (int64_t v : ai)
        if (state[v] == kVar && mark[v] != p) ai[keep++] = v;
      ai.resize(keep);
      ext += static_cast<int64_t>(keep);
      int64_t d = std::min({deg[i] + nlp - 1, ext + nlp - 1, remaining - 1});
      if (d < 0) d = 0;
      unlink(i);
      deg[i] = d;
      link(i);
      if (d < mindeg) mindeg = d;
    }
    wflg += n + 1;
  }
  for (int64_t i : last) order.push_back(i);
  return order;
}

}  // namespace qor::sparse
