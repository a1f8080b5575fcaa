// The reading position shared by the number readers QOR_ATOI and QOR_ATOD:
// a cursor over a text that skips the blanks (code 32 only) in front of a
// number and looks at one character at a time.
#ifndef QOR_RUNTIME_NUMBER_CURSOR_H
#define QOR_RUNTIME_NUMBER_CURSOR_H

#include <cstdint>

#include "platform/ftext.h"

namespace qor::number {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline int value_of(char c) { return c - '0'; }

// A cursor over a text: the position of the next character to read.
struct Cursor {
  CText s;
  int64_t i = 1;
  bool more() const { return i <= s.len(); }
  bool last() const { return i == s.len(); }
  char c() const { return s(i); }
  // Skip blanks; false when nothing but blanks is left.
  bool skip_blanks() {
    while (more() && is_space(c())) ++i;
    return more();
  }
};

}  // namespace qor::number

#endif
