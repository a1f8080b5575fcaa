// The scans for the first and the last visible character (a code above 32)
// of a text, which QOR_STRLEN and QOR_STRLENB measure.  Blocks of 16
// characters are tested eight at a time in a 64-bit word, so a blank message
// line costs a few word operations rather than one comparison per column.
#ifndef QOR_RUNTIME_VISIBLE_SCAN_H
#define QOR_RUNTIME_VISIBLE_SCAN_H

#include <cstdint>
#include <cstring>

namespace qor::runtime {

inline constexpr int64_t kScanBlock = 16;

// Whether one of the eight codes of w is above 32: a code of 128 or more
// has its high bit; below 128, adding 95 carries into the high bit exactly
// from 33 on, and never into the next code.
constexpr bool word_has_visible(uint64_t w) {
  constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL, add = 0x5f5f5f5f5f5f5f5fULL;
  constexpr uint64_t high = 0x8080808080808080ULL;
  return ((w | ((w & low7) + add)) & high) != 0;
}

// Whether p[0..kScanBlock-1] holds a code above 32.
inline bool block_has_visible(const unsigned char* p) {
  uint64_t a = 0, b = 0;
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, p + sizeof a, sizeof b);
  return word_has_visible(a) || word_has_visible(b);
}

// 0-based index of the first code above 32 in p[0..n-1]; n when none.
inline int64_t first_visible(const char* text, int64_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int64_t i = 0;
  while (i + kScanBlock <= n && !block_has_visible(p + i)) i += kScanBlock;
  while (i < n && p[i] <= 32) ++i;
  return i;
}

// 0-based index of the last code above 32 in p[0..n-1]; -1 when none.
inline int64_t last_visible(const char* text, int64_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int64_t end = n;  // p[end..n-1] are blank
  while (end >= kScanBlock && !block_has_visible(p + end - kScanBlock)) end -= kScanBlock;
  while (end > 0 && p[end - 1] <= 32) --end;
  return end - 1;
}

}  // namespace qor::runtime

#endif
