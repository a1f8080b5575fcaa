// Fortran-style edit descriptors: the field composers behind qor::fmt (I, F,
// E/D with a scale factor, G, A, free-form items) and the fixed-field number
// readers.  Each composer builds the body of a field (sign, digits, point,
// exponent) and then the field is written once, right-aligned, or as
// asterisks when the body does not fit.  Digits come from std::to_chars,
// which rounds the exact binary value and does not depend on the locale.
#include "platform/edit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qor::fmt {
namespace {

// A character buffer on the stack, on the heap only for very wide fields.
class Buf {
 public:
  static constexpr int64_t kStack = 400;
  explicit Buf(int64_t need) {
    if (need > kStack) {
      heap_.resize(static_cast<size_t>(need));
      p_ = heap_.data();
      cap_ = need;
    }
  }
  Buf(const Buf&) = delete;
  Buf& operator=(const Buf&) = delete;
  char* data() { return p_; }
  const char* data() const { return p_; }
  int64_t cap() const { return cap_; }

 private:
  char stack_[kStack];
  std::string heap_;
  char* p_ = stack_;
  int64_t cap_ = kStack;
};

// The body of one field and how it is laid out: w columns holding blanks,
// the body, then `trail` blanks; asterisks when it does not fit.
struct Field {
  explicit Field(int w_) : w(w_ < 0 ? 0 : w_), body(static_cast<int64_t>(w) + 64) {}
  int w;
  Buf body;
  int64_t len = 0;
  int64_t trail = 0;
  bool stars = false;

  void add(char c) {
    if (len < body.cap()) body.data()[len++] = c;
    else stars = true;
  }
  void add(const char* s, int64_t n) {
    for (int64_t k = 0; k < n; ++k) add(s[k]);
  }
  bool fits() const { return !stars && len + trail <= w; }
};

// Writes the field through put(column offset, character) for offsets 0..w-1.
template <class Put>
void emit(const Field& f, int64_t limit, Put put) {
  int64_t w = std::min<int64_t>(f.w, limit);
  if (!f.fits()) {
    for (int64_t k = 0; k < w; ++k) put(k, '*');
    return;
  }
  int64_t lead = f.w - f.len - f.trail;
  for (int64_t k = 0; k < w; ++k) {
    char c = ' ';
    if (k >= lead && k < lead + f.len) c = f.body.data()[k - lead];
    put(k, c);
  }
}

std::string to_string(const Field& f) {
  std::string s(static_cast<size_t>(f.w), ' ');
  emit(f, f.w, [&](int64_t k, char c) { s[static_cast<size_t>(k)] = c; });
  return s;
}

// "NaN", "Inf", "-Inf"; true when v is one of them.
bool special(Field& f, double v) {
  if (std::isnan(v)) {
    f.add("NaN", 3);
  } else if (std::isinf(v)) {
    if (v < 0) f.add('-');
    f.add("Inf", 3);
  } else {
    return false;
  }
  return true;
}

// The nsig leading significant digits of a > 0 (finite), rounded, and the
// decimal exponent x of the rounded value as d.ddd x 10^x.
struct Digits {
  explicit Digits(int nsig) : buf(static_cast<int64_t>(nsig) + 32) {}
  Buf buf;
  int n = 0;
  int x = 0;
};

bool sci_digits(double a, int nsig, Digits& g) {
  char* p = g.buf.data();
  auto r = std::to_chars(p, p + g.buf.cap(), a, std::chars_format::scientific, nsig - 1);
  if (r.ec != std::errc()) return false;
  // Form: d[.ddd]e(+|-)xx
  char* q = p;
  int n = 0;
  for (char* s = p; s < r.ptr && *s != 'e'; ++s)
    if (*s != '.') q[n++] = *s;
  const char* ex = static_cast<const char*>(std::memchr(p, 'e', static_cast<size_t>(r.ptr - p)));
  if (ex == nullptr) return false;
  int x = 0;
  std::from_chars(ex + (ex[1] == '+' ? 2 : 1), r.ptr, x);
  g.n = n;
  g.x = x;
  return true;
}

// Fw.d into f (f.w is the width the fit is judged against).
void compose_f(Field& f, double v, int d) {
  if (special(f, v)) return;
  if (d < 0 || static_cast<int64_t>(d) + 1 > f.w) {
    f.stars = true;
    return;
  }
  if (std::signbit(v)) f.add('-');
  int64_t start = f.len;
  char* p = f.body.data();
  auto r = std::to_chars(p + start, p + f.body.cap(), std::fabs(v), std::chars_format::fixed, d);
  if (r.ec != std::errc()) {
    f.stars = true;
    return;
  }
  f.len = r.ptr - p;
  if (d == 0) {
    f.add('.');
  } else if (p[start] == '0' && f.len > f.w) {
    // The zero before the point is optional: drop it when the field is tight.
    std::memmove(p + start, p + start + 1, static_cast<size_t>(f.len - start - 1));
    --f.len;
  }
}

// kPEw.dEe (letter E or D) into f.
void compose_e(Field& f, double v, int d, int k, int e, char letter) {
  if (special(f, v)) return;
  bool valid = d >= 0 && (k <= 0 ? k > -d : k < d + 2);
  int64_t exp_len = e > 0 ? static_cast<int64_t>(e) + 2 : 4;
  if (!valid || static_cast<int64_t>(d) + 1 + exp_len > f.w) {
    f.stars = true;
    return;
  }
  int nsig = k <= 0 ? d + k : d + 1;
  Digits g(nsig);
  int ee = 0;
  if (v == 0) {
    std::memset(g.buf.data(), '0', static_cast<size_t>(nsig));
  } else {
    if (!sci_digits(std::fabs(v), nsig, g)) {
      f.stars = true;
      return;
    }
    ee = g.x + 1 - k;
  }
  int aee = std::abs(ee);
  int need = aee >= 100 ? 3 : aee >= 10 ? 2 : 1;
  // Without Ee: letter, sign, two digits; above 99 the sign and three digits.
  bool with_letter = e > 0 || aee <= 99;
  int width = e > 0 ? e : (aee <= 99 ? 2 : 3);
  if (need > width) {
    f.stars = true;
    return;
  }
  bool neg = std::signbit(v);
  int64_t mant_len = k <= 0 ? 1 + static_cast<int64_t>(-k) + nsig : 1 + static_cast<int64_t>(nsig);
  int64_t total = (neg ? 1 : 0) + mant_len + exp_len;
  const char* md = g.buf.data();
  if (neg) f.add('-');
  if (k <= 0) {
    if (total + 1 <= f.w) f.add('0');  // the optional zero, when there is room
    f.add('.');
    for (int z = 0; z < -k; ++z) f.add('0');
    f.add(md, nsig);
  } else {
    f.add(md, k);
    f.add('.');
    f.add(md + k, nsig - k);
  }
  if (with_letter) f.add(letter);
  f.add(ee < 0 ? '-' : '+');
  for (int z = need; z < width; ++z) f.add('0');
  char dig[3];
  for (int q = need - 1, r = aee; q >= 0; --q, r /= 10) dig[q] = static_cast<char>('0' + r % 10);
  f.add(dig, need);
}

// 10^k as a double (exact for 0 <= k <= 22).
double ten_to(int k) { return std::pow(10.0, k); }

// Gw.dEe into f.  The range of the fixed form is decided as the run time the
// table of expected fields comes from decides it: the magnitude is compared
// with the limits 10^r - 0.5 x 10^(r-d) computed in binary, so a value lying
// on such a limit after conversion (99.9995 under G12.5) takes the upper
// range ("100.00").
void compose_g(Field& f, double v, int d, int k, int e) {
  if (special(f, v)) return;
  int n = e > 0 ? e + 2 : 4;
  if (d < 1 || static_cast<int64_t>(d) + 1 > f.w) {
    f.stars = true;
    return;
  }
  int decimals = d - 1;
  if (v != 0) {
    double a = std::fabs(v);
    Digits g(d);
    if (!sci_digits(a, d, g)) {
      f.stars = true;
      return;
    }
    auto limit = [d](int r) { return ten_to(r) - 0.5 * ten_to(r - d); };
    int r = g.x + 1;  // a lies in [limit(r-1), limit(r)) when the limits are exact
    while (r <= d && a >= limit(r)) ++r;
    while (r >= 0 && a < limit(r - 1)) --r;
    if (r < 0 || r > d) {
      compose_e(f, v, d, k, e, 'E');
      return;
    }
    decimals = d - r;
  }
  // Fixed form in w - n columns, then n blanks.
  int w = f.w;
  f.w = w - n;
  if (f.w < 0) f.w = 0;
  compose_f(f, v, decimals);
  if (f.len > f.w) f.stars = true;
  f.w = w;
  f.trail = n;
}

// Iw.m into f; minimal: I0, the field is as wide as its digits.
void compose_i(Field& f, int64_t v, int m, bool minimal) {
  uint64_t mag = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char dig[24];
  auto r = std::to_chars(dig, dig + sizeof dig, mag);
  int64_t nd = r.ptr - dig;
  if (m == 0 && v == 0) nd = 0;  // Iw.0 of zero: blanks only
  if (m > f.w && !minimal) {
    f.stars = true;
    return;
  }
  if (v < 0) f.add('-');
  for (int64_t z = nd; z < m; ++z) f.add('0');
  f.add(dig, nd);
  if (minimal) f.w = static_cast<int>(f.len);
}

void compose_a(Field& f, CText s) {
  int64_t n = std::min<int64_t>(s.len(), f.w);
  f.add(s.data(), n);
}

// The free-form real: 17 significant digits in 25 columns.
void compose_list_real(Field& f, double v) {
  constexpr int kSig = 17;
  if (special(f, v)) return;
  if (v != 0) {
    Digits g(kSig);
    if (!sci_digits(std::fabs(v), kSig, g)) {
      f.stars = true;
      return;
    }
    if (g.x < -1 || g.x > kSig - 1) {
      compose_e(f, v, kSig - 1, 1, 3, 'E');
      return;
    }
    int w = f.w;
    f.w = 20;
    compose_f(f, v, kSig - 1 - g.x);
    f.w = w;
  } else {
    f.w = 20;
    compose_f(f, v, kSig - 1);
    f.w = 25;
  }
  f.trail = 5;
}

}  // namespace

// ---- Fields as texts --------------------------------------------------------

std::string I(int64_t v, int w, int m) {
  Field f(w);
  compose_i(f, v, m, w == 0);
  return to_string(f);
}

std::string F(double v, int w, int d) {
  Field f(w);
  compose_f(f, v, d);
  return to_string(f);
}

std::string E(double v, int w, int d, int scale, int e) {
  Field f(w);
  compose_e(f, v, d, scale, e, 'E');
  return to_string(f);
}

std::string D(double v, int w, int d, int scale, int e) {
  Field f(w);
  compose_e(f, v, d, scale, e, 'D');
  return to_string(f);
}

std::string G(double v, int w, int d, int scale, int e) {
  Field f(w);
  compose_g(f, v, d, scale, e);
  return to_string(f);
}

std::string A(CText s, int w) {
  Field f(w);
  compose_a(f, s);
  return to_string(f);
}

// ---- Line ---------------------------------------------------------------------

namespace {
// Writes the field at the line's column, as much as the line holds, and
// moves the column past it.
Line& write_field(Line& ln, const Field& f) {
  Text t = ln.text();
  int64_t c = ln.col();
  int64_t room = t.len() - c + 1;
  if (room < 0) room = 0;
  emit(f, room, [&](int64_t k, char ch) { t.put(c + k, ch); });
  return ln.x(f.w);
}
}  // namespace

void Line::put(const char* s, int64_t n) {
  for (int64_t k = 0; k < n && col_ + k <= n_; ++k) p_[col_ + k - 1] = s[k];
  col_ += n;
}

Line& Line::x(int64_t n) {
  if (n > 0) col_ += n;
  return *this;
}

Line& Line::t(int64_t c) {
  col_ = c < 1 ? 1 : c;
  return *this;
}

Line& Line::tl(int64_t n) {
  if (n > 0) col_ = col_ - n < 1 ? 1 : col_ - n;
  return *this;
}

Line& Line::a(CText s) {
  put(s.data(), s.len());
  return *this;
}

Line& Line::aw(CText s, int w) {
  Field fl(w);
  compose_a(fl, s);
  return write_field(*this, fl);
}

Line& Line::i(int64_t v, int w, int m) {
  Field fl(w);
  compose_i(fl, v, m, w == 0);
  return write_field(*this, fl);
}

Line& Line::f(double v, int w, int d) {
  Field fl(w);
  compose_f(fl, v, d);
  return write_field(*this, fl);
}

Line& Line::e(double v, int w, int d, int scale, int ed) {
  Field fl(w);
  compose_e(fl, v, d, scale, ed, 'E');
  return write_field(*this, fl);
}

Line& Line::d(double v, int w, int d, int scale, int ed) {
  Field fl(w);
  compose_e(fl, v, d, scale, ed, 'D');
  return write_field(*this, fl);
}

Line& Line::g(double v, int w, int d, int scale, int ed) {
  Field fl(w);
  compose_g(fl, v, d, scale, ed);
  return write_field(*this, fl);
}

// The blank before a free-form item: at the start of the record, before a
// number, and between a number and a text; texts in a row are joined.
void Line::list_sep(bool numeric) {
  if (numeric || list_last_ != kText) put(" ", 1);
  list_last_ = numeric ? kNumber : kText;
}

Line& Line::list(CText s) {
  list_sep(false);
  return a(s);
}

Line& Line::list(double v) {
  list_sep(true);
  Field fl(25);
  compose_list_real(fl, v);
  return write_field(*this, fl);
}

Line& Line::list_int(int64_t v) {
  list_sep(true);
  return i(v, 20);
}

// ---- Records --------------------------------------------------------------------

Records::Records(TextArray lines, int64_t n, int64_t first)
    : lines_(lines), n_(n), cur_(first), last_(first - 1) {
  start();
}

void Records::start() {
  if (cur_ >= 1 && cur_ <= n_) {
    line_ = Line(lines_(cur_));
    last_ = cur_;
  } else {
    line_ = Line();
  }
}

Line& Records::next() {
  if (cur_ <= n_) ++cur_;
  start();
  return line_;
}

// ---- Numeric input -------------------------------------------------------------

namespace {

constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The field without its blanks, upper-cased, into out (which has room for it).
int64_t squeeze(CText field, char* out) {
  int64_t n = 0;
  for (int64_t k = 0; k < field.len(); ++k)
    if (field.data()[k] != ' ') out[n++] = upper(field.data()[k]);
  return n;
}

bool word_is(const char* s, int64_t n, const char* w) {
  return n == static_cast<int64_t>(std::strlen(w)) && std::memcmp(s, w, static_cast<size_t>(n)) == 0;
}

}  // namespace

ReadStatus read_I(CText field, int64_t& v) {
  bool neg = false;
  bool any = false;
  bool sign_seen = false;
  uint64_t mag = 0;
  const uint64_t limit_pos = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // The largest magnitude of an int64 (that of its minimum); a magnitude is
  // tested against it before each digit is added, so it never wraps.
  const uint64_t limit_mag = limit_pos + 1;
  bool over = false;
  for (int64_t k = 0; k < field.len(); ++k) {
    char c = field.data()[k];
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !sign_seen && !any) {
      sign_seen = true;
      neg = c == '-';
      continue;
    }
    if (!is_digit(c)) return ReadStatus::bad;
    any = true;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (!over && mag > (limit_mag - digit) / 10) over = true;
    if (!over) mag = mag * 10 + digit;
  }
  if (sign_seen && !any) return ReadStatus::bad;
  if (over || mag > limit_pos + (neg ? 1 : 0)) return ReadStatus::overflow;
  v = neg ? static_cast<int64_t>(uint64_t{0} - mag) : static_cast<int64_t>(mag);
  return ReadStatus::ok;
}

ReadStatus read_F(CText field, int d, double& v) {
  Buf buf(field.len() + 40);
  char* s = buf.data();
  int64_t n = squeeze(field, s);
  int64_t p = 0;
  bool neg = false;
  if (p < n && (s[p] == '+' || s[p] == '-')) neg = s[p++] == '-';

  // Inf and NaN.
  if (p < n && (s[p] == 'I' || s[p] == 'N')) {
    if (word_is(s + p, n - p, "INF") || word_is(s + p, n - p, "INFINITY")) {
      v = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
      return ReadStatus::ok;
    }
    if (word_is(s + p, n - p, "NAN")) {
      v = std::numeric_limits<double>::quiet_NaN();
      return ReadStatus::ok;
    }
    return ReadStatus::bad;
  }

  // Mantissa: the digits are gathered without the point, in place at the
  // front of the buffer (they never overtake the reading position).
  int64_t nd = 0;
  int64_t point = -1;  // digits before the point
  for (; p < n; ++p) {
    char c = s[p];
    if (is_digit(c)) {
      s[nd++] = c;
    } else if (c == '.') {
      if (point >= 0) return ReadStatus::bad;
      point = nd;
    } else {
      break;
    }
  }
  // Exponent.
  int64_t ex = 0;
  if (p < n) {
    // An exponent needs a digit before it ("E5" and "--5" are not numbers).
    if (nd == 0) return ReadStatus::bad;
    char c = s[p];
    if (c == 'E' || c == 'D' || c == 'Q') {
      ++p;
    } else if (c != '+' && c != '-') {
      return ReadStatus::bad;
    }
    bool eneg = false;
    if (p < n && (s[p] == '+' || s[p] == '-')) eneg = s[p++] == '-';
    if (p >= n) return ReadStatus::bad;
    for (; p < n; ++p) {
      if (!is_digit(s[p])) return ReadStatus::bad;
      if (ex < 100000) ex = ex * 10 + (s[p] - '0');
    }
    if (eneg) ex = -ex;
  }
  if (point < 0) point = nd - (d > 0 ? d : 0);
  // Value = 0.<digits> x 10^point x 10^ex = <digits> x 10^(point + ex - nd).
  if (nd == 0) {  // a sign or a point alone: zero, without its sign
    v = 0.0;
    return ReadStatus::ok;
  }
  int64_t scale = point + ex - nd;
  s[nd++] = 'e';
  auto r = std::to_chars(s + nd, s + buf.cap() - 1, scale);
  nd = r.ptr - s;
  s[nd] = '\0';
  // No decimal point is handed over, so the locale's decimal symbol plays no part.
  double a = std::strtod(s, nullptr);
  v = neg ? -a : a;
  return ReadStatus::ok;
}

}  // namespace qor::fmt
