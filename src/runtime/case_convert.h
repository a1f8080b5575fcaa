// The case conversion shared by QOR_UPPER and QOR_LOWER: letters outside
// quoted text change case, quoted text (and the quotes) is copied unchanged.
//
// A single quote opens a quoted stretch and the next one closes it; every
// conversion starts outside quotes.  The result takes the first len(res)
// characters of str; positions beyond the end of str are blank.
#ifndef QOR_RUNTIME_CASE_CONVERT_H
#define QOR_RUNTIME_CASE_CONVERT_H

#include <algorithm>
#include <cstdint>

#include "platform/ftext.h"

namespace qor {

// Copy str into res, adding delta to the codes from..to outside quotes.
// Works in place too (res and str at the same address).
inline void convert_case(Text res, CText str, char from, char to, int delta) {
  const int64_t n = std::min(res.len(), str.len());
  bool quoted = false;
  for (int64_t i = 1; i <= n; ++i) {
    char c = str(i);
    if (c == '\'')
      quoted = !quoted;
    else if (!quoted && c >= from && c <= to)
      c = static_cast<char>(c + delta);
    res.at(i) = c;
  }
  res.from(n + 1).blank();
}

}  // namespace qor

#endif
