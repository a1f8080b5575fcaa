// QOR_ISDIGIT, QOR_ATOI, QOR_ATOD: decimal digits and numbers from text.
//
// The readers skip blanks (code 32 only) in front of the number, take an
// optional sign and then read as far as the text has the form of a number;
// what follows is ignored and a text without digits gives 0 (+0.0).
//
// QOR_ATOD builds a mantissa m, a scale f and an exponent e and returns
// ((s*m)/f) * 10**(t*e) in that order, so its results are reproducible bit for
// bit.  Digit runs too long for the numbers that hold them saturate: the
// integer at the int64 limits, the exponent at kMaxExponent, and fraction
// digits stop counting once m or f reach kFractionLimit (by then a further
// digit moves the value by less than 1e-300).  No text gives a NaN; a value
// beyond the range of a double is infinite.
#pragma GCC optimize("fp-contract=off")  // m = 10*m + d rounds twice, as written

#include <cmath>
#include <limits>

#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/strings.h"

namespace {

constexpr int64_t kMaxExponent = 999999999;  // far beyond any finite power of ten
constexpr double kFractionLimit = 1e300;

bool digit(char c) { return c >= '0' && c <= '9'; }
int value_of(char c) { return c - '0'; }

// A cursor over a text: the position of the next character to read.
struct Cursor {
  qor::CText s;
  int64_t i = 1;
  bool more() const { return i <= s.len(); }
  bool last() const { return i == s.len(); }
  char c() const { return s(i); }
  // Skip blanks; false when nothing but blanks is left.
  bool skip_blanks() {
    while (more() && qor::is_space(c())) ++i;
    return more();
  }
};

}  // namespace

extern "C" QOR_API int64_t QOR_ISDIGIT(const char* C,  // in: its first character is tested
                                       int64_t C_len) noexcept {
  const qor::CText c(C, C_len);
  return qor::logical(!c.empty() && digit(c(1)));
}

extern "C" QOR_API int64_t QOR_ATOI(const char* STR, int64_t STR_len) noexcept {
  Cursor r{qor::CText(STR, STR_len)};
  if (!r.skip_blanks()) return 0;
  bool negative = false;
  if (r.c() == '+' || r.c() == '-') {
    if (r.last()) return 0;
    negative = r.c() == '-';
    ++r.i;
  }
  // Accumulate towards the sign so that both limits are reachable exactly.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t v = 0;
  for (; r.more() && digit(r.c()); ++r.i) {
    const int d = value_of(r.c());
    if (negative)
      v = (v < (kMin + d) / 10) ? kMin : v * 10 - d;
    else
      v = (v > (kMax - d) / 10) ? kMax : v * 10 + d;
  }
  return v;
}

extern "C" QOR_API double QOR_ATOD(const char* STR, int64_t STR_len) noexcept {
  Cursor r{qor::CText(STR, STR_len)};
  double s = 1.0, m = 0.0, f = 1.0;
  int64_t e = 0, t = 1;
  if (!r.skip_blanks()) return 0.0;
  if (r.c() == '+' || r.c() == '-') {
    if (r.last()) return 0.0;
    if (r.c() == '-') s = -1.0;
    ++r.i;
  }
  bool any_digit = false;
  for (; r.more() && digit(r.c()); ++r.i) {
    m = 10.0 * m + value_of(r.c());
    any_digit = true;
  }
  if (r.more() && r.c() == '.' && !r.last()) {
    for (++r.i; r.more() && digit(r.c()); ++r.i) {
      any_digit = true;
      if (m >= kFractionLimit || f >= kFractionLimit) continue;
      m = 10.0 * m + value_of(r.c());
      f = 10.0 * f;
    }
  }
  const char x = r.c();
  if (r.more() && (x == 'E' || x == 'e' || x == 'D' || x == 'd') && !r.last()) {
    ++r.i;
    if (r.c() == '+' || r.c() == '-') {  // a sign in the last position ends the number
      if (r.c() == '-') t = -1;
      ++r.i;
    }
    for (; r.more() && digit(r.c()); ++r.i) e = std::min(kMaxExponent, 10 * e + value_of(r.c()));
  }
  if (!any_digit) return 0.0;
  const double v = (s * m) / f;
  // 0 * 10**big and inf * 10**-big would be NaN; the value is already decided.
  if (v == 0.0 || std::isinf(v)) return v;
  return v * std::pow(10.0, static_cast<double>(t * e));
}
