// QOR_BNDIDX: the lower and the upper bound entry of a variable.
//
// IL is the first i with ILB(i) = J, IU the first i with IUB(i) = J; 0 where
// the variable has no such entry.
#include <cstdint>

#include "platform/views.h"
#include "qor/problem_setup.h"

namespace {

int64_t first_entry(int64_t n, qor::Vec<const int64_t> list, int64_t j) {
  for (int64_t i = 1; i <= n; ++i)
    if (list(i) == j) return i;
  return 0;
}

}  // namespace

extern "C" QOR_API void QOR_BNDIDX(const int64_t* NLB, const int64_t* NUB,
                                   const int64_t* ILB, const int64_t* IUB,  // variable of each entry
                                   const int64_t* J,  // the variable
                                   int64_t* IL, int64_t* IU) noexcept {  // out: its entries, or 0
  *IL = first_entry(*NLB, qor::Vec<const int64_t>(ILB), *J);
  *IU = first_entry(*NUB, qor::Vec<const int64_t>(IUB), *J);
}
