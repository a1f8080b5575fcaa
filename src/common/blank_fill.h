// Compile-time blank filling of block text members.  The blocks are built by
// constexpr makers so that their texts are blank before any code runs
// (constant initialisation, no constructor).
#ifndef QOR_COMMON_BLANK_FILL_H
#define QOR_COMMON_BLANK_FILL_H

#include <cstddef>

namespace qor::blk {

template <std::size_t N>
constexpr void blank(char (&a)[N]) noexcept {
  for (char& c : a) c = ' ';
}

template <std::size_t M, std::size_t N>
constexpr void blank(char (&a)[M][N]) noexcept {
  for (auto& row : a) blank(row);
}

// A block zero everywhere except the text members named, which are blank:
//   constinit QORKWL_block QORKWL = blank_block<QORKWL_block, &QORKWL_block::KWL>();
template <class Block, auto... Texts>
constexpr Block blank_block() noexcept {
  Block b{};
  (blank(b.*Texts), ...);
  return b;
}

// Copy a literal into a text member and pad it with blanks.
template <std::size_t N>
constexpr void put(char (&a)[N], const char* s) noexcept {
  std::size_t i = 0;
  for (; i < N && s[i] != '\0'; ++i) a[i] = s[i];
  for (; i < N; ++i) a[i] = ' ';
}

}  // namespace qor::blk

#endif
