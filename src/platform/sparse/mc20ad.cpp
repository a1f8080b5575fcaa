// MC20AD: groups the entries (A(k), INUM(k)) by their keys JNUM(k) - JDISP
// in 1..NC, groups in increasing key order and entries in their original
// order inside a group (a counting sort).  JPTR(j) is the first position of
// group j (for an empty group, the position where it would start); JNUM
// holds the keys in the new order.  Entries whose key is outside 1..NC
// follow the last group.  Out of memory (the sort takes a copy of the
// entries) leaves every array as it was, with the line on unit 20: the
// routine has no status word.
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/boundary.h"
#include "platform/views.h"
#include "qor/sparse.h"

namespace {

using qor::Vec;

// Everything is allocated before the first argument is written.
void group_by_keys(int64_t nc, int64_t na, int64_t disp, Vec<double> a, Vec<int64_t> inum,
                   Vec<int64_t> jptr, Vec<int64_t> jnum) {
  // Group nc+1 collects the keys out of range, and those whose difference
  // with the displacement does not fit a word.  No container can hold
  // groups up to the largest word (reported as out of memory).
  if (nc > std::numeric_limits<int64_t>::max() - 3) throw std::length_error("MC20AD: NC");
  auto group = [&](int64_t k) {
    int64_t g;
    const bool wrapped = __builtin_sub_overflow(jnum(k), disp, &g);
    return (!wrapped && g >= 1 && g <= nc) ? g : (nc < 0 ? 1 : nc + 1);
  };
  const int64_t ng = (nc < 0 ? 0 : nc) + 1;
  std::vector<int64_t> start(ng + 2, 0);
  std::vector<double> va(na > 0 ? na : 0);
  std::vector<int64_t> vi(va.size()), vk(va.size());
  for (int64_t k = 1; k <= na; ++k) ++start[group(k) + 1];
  start[1] = 1;
  for (int64_t g = 1; g <= ng; ++g) start[g + 1] += start[g];
  std::vector<int64_t> next(start);
  for (int64_t k = 1; k <= na; ++k) {
    int64_t at = next[group(k)]++ - 1;
    va[at] = a(k);
    vi[at] = inum(k);
    vk[at] = jnum(k);
  }
  for (int64_t k = 1; k <= na; ++k) {
    a(k) = va[k - 1];
    inum(k) = vi[k - 1];
    jnum(k) = vk[k - 1];
  }
  for (int64_t j = 1; j <= nc; ++j) jptr(j) = start[j];
}

}  // namespace

extern "C" QOR_API void MC20AD(const int64_t* NC, const int64_t* MAXA, double* A, int64_t* INUM,
                               int64_t* JPTR, int64_t* JNUM, const int64_t* JDISP) noexcept {
  const int64_t nc = *NC, na = *MAXA, disp = *JDISP;
  if (nc <= 0 && na <= 0) return;
  qor::guard(
      "MC20AD",
      [&] {
        group_by_keys(nc, na, disp, Vec<double>(A), Vec<int64_t>(INUM), Vec<int64_t>(JPTR),
                      Vec<int64_t>(JNUM));
      },
      [] {});
}
