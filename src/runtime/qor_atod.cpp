// QOR_ATOD: a real number from text.
//
// Blanks (code 32 only) in front of the number are skipped, an optional sign
// is taken and then the text as far as it has the form of a number (digits,
// a point and digits, an exponent letter E or D with an optional sign and
// digits); what follows is ignored and a text without digits gives +0.0.
//
// The reader builds a mantissa m, a scale f and an exponent e and returns
// ((s*m)/f) * 10**(t*e) in that order, so its results are reproducible bit for
// bit.  Digit runs too long for the numbers that hold them saturate: the
// exponent at kMaxExponent, and fraction digits stop counting once m or f
// reach kFractionLimit (by then a further digit moves the value by less than
// 1e-300).  No text gives a NaN; a value beyond the range of a double is
// infinite.
#pragma GCC optimize("fp-contract=off")  // m = 10*m + d rounds twice, as written

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/ftext.h"
#include "qor/strings.h"
#include "runtime/number_cursor.h"

namespace {

constexpr int64_t kMaxExponent = 999999999;  // far beyond any finite power of ten
constexpr double kFractionLimit = 1e300;

}  // namespace

extern "C" QOR_API double QOR_ATOD(const char* STR, int64_t STR_len) noexcept {
  using qor::number::is_digit;
  using qor::number::value_of;
  qor::number::Cursor r{qor::CText(STR, STR_len)};
  double s = 1.0, m = 0.0, f = 1.0;
  int64_t e = 0, t = 1;
  if (!r.skip_blanks()) return 0.0;
  if (r.c() == '+' || r.c() == '-') {
    if (r.last()) return 0.0;
    if (r.c() == '-') s = -1.0;
    ++r.i;
  }
  bool any_digit = false;
  for (; r.more() && is_digit(r.c()); ++r.i) {
    m = 10.0 * m + value_of(r.c());
    any_digit = true;
  }
  if (r.more() && r.c() == '.' && !r.last()) {
    for (++r.i; r.more() && is_digit(r.c()); ++r.i) {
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
    for (; r.more() && is_digit(r.c()); ++r.i) e = std::min(kMaxExponent, 10 * e + value_of(r.c()));
  }
  if (!any_digit) return 0.0;
  const double v = (s * m) / f;
  // 0 * 10**big and inf * 10**-big would be NaN; the value is already decided.
  if (v == 0.0 || std::isinf(v)) return v;
  return v * std::pow(10.0, static_cast<double>(t * e));
}
