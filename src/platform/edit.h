// Fortran-style edit descriptors as typed helpers: numbers and texts written
// as fields of a fixed width at columns of a line, and numbers read from
// fixed fields.  Messages and reports compose their lines with these; no
// format text is ever interpreted.
//
// Output fields (w the width, d the decimals, k the scale factor kP, e the
// exponent digits of Ew.dEe; e = 0 means "not given"):
//   I(v, w)         Iw     right-aligned, a minus sign counts toward w;
//   I(v, w, m)      Iw.m   at least m digits (leading zeros); Iw.0 of 0 is
//                          all blanks; m > w gives asterisks; w = 0 gives
//                          the minimal width (I0)
//   F(v, w, d)      Fw.d   the 0 before the point is dropped when the field
//                          is tight (F3.2 of 0.5 is ".50"; kept when d = 0)
//   E(v, w, d, k, e)       kPEw.dEe: k <= 0 gives 0.ddd with -k zeros after
//                          the point, k > 0 gives k digits before it
//                          (1PE12.5 of 123.4567 is " 1.23457E+02"); -d < k
//                          < d + 2, else asterisks.  The exponent is the
//                          letter, a sign and two digits, or for a magnitude
//                          above 99 a sign and three digits without the
//                          letter; with e > 0 the letter, a sign and e digits.
//                          The 0 of "0." is dropped when the field is tight.
//   D(v, w, d, k, e)       the same with the letter D
//   G(v, w, d, k, e)       Gw.d: a value whose magnitude rounded to d
//                          significant digits lies in [0.1, 10^d), and zero,
//                          are written in fixed form with d significant digits
//                          (zero with d - 1 decimals) in the first w - n
//                          columns followed by n blanks (n = 4, or e + 2);
//                          any other value as kPEw.dEe.  The scale factor acts
//                          on the exponent form only.  d < 1 gives asterisks.
//                          The range limits 10^r - 0.5 x 10^(r-d) are taken
//                          as computed in binary, as gfortran does: a value on
//                          such a limit goes up (G12.5 of 99.9995 is
//                          "  100.00    ", not "  99.999    ").
//   A(s, w)         Aw     w < len(s): the leftmost w characters; w > len(s):
//                          right-aligned after blanks
// Rules common to the numbers:
//   - A value that does not fit its field is w asterisks.
//   - Rounding is to nearest on the exact binary value, a tie to even, as
//     the C library's conversions do (F5.2 of 0.125 is " 0.12").
//   - The sign follows the sign bit: -0.0, and a negative value that rounds
//     to zero, keep their minus sign (F10.2 of -0.001 is "     -0.00").
//   - NaN (of either sign), +Inf and -Inf are written "NaN", "Inf", "-Inf"
//     right-aligned in the field (asterisks when it is narrower than the
//     word).
//   - A width below 0 gives an empty field (and I0 the minimal one); a field
//     never reaches beyond the line it is written on.
//
// Free-form (list-directed) output, one layout fixed for the whole library:
//   - the record starts with one blank;
//   - every numeric item after the first is preceded by one blank, and a
//     text item that follows a numeric item is preceded by one blank; texts
//     that follow texts are joined without a blank;
//   - an integer is I20;
//   - a real with 17 significant digits in 25 columns: when its magnitude
//     rounded to 17 digits lies in [0.1, 1e17), or it is zero, in fixed form
//     in 20 columns followed by 5 blanks ("  1.0000000000000000     "), else
//     in exponent form with one digit before the point, 16 after it, the
//     letter E, a sign and three digits ("  1.0000000000000000E+100");
//     NaN and Inf by the rule above in the 25 columns;
//   - there is no wrapping: what goes beyond the line is dropped.
//
// Numeric input from a fixed field (the field text is the w columns):
//   - blanks anywhere are ignored; an all-blank field reads as zero;
//   - read_I: an optional sign and the digits, nothing else; a value outside
//     the 64-bit range is an overflow;
//   - read_F (also the rule for E, D and G input): an optional sign, digits
//     with at most one point, an optional exponent (a letter E, D or Q in
//     either case followed by an optional sign and digits, or a sign and
//     digits alone: "1.5+02" is 150); without a point the last d digits are
//     decimals ("1234" under F10.3 is 1.234); "Inf", "Infinity" and "NaN" in
//     either case, optionally signed, are read as such; a magnitude beyond
//     the range reads as Inf, one below it as zero.  A sign or a point with
//     no digits reads as zero.  Any other character (a comma too), a second
//     point, or an exponent without a digit before and after it is an error;
//   - on an error the value is left unchanged.
#ifndef QOR_PLATFORM_EDIT_H
#define QOR_PLATFORM_EDIT_H

#include <concepts>
#include <cstdint>
#include <string>

#include "platform/ftext.h"
#include "platform/views.h"

namespace qor::fmt {

// ---- Fields as texts (for composing and for tests) -------------------------
std::string I(int64_t v, int w, int m = -1);
std::string F(double v, int w, int d);
std::string E(double v, int w, int d, int scale = 0, int e = 0);
std::string D(double v, int w, int d, int scale = 0, int e = 0);
std::string G(double v, int w, int d, int scale = 0, int e = 0);
std::string A(CText s, int w);

// ---- A record under construction --------------------------------------------
// Writes fields at the current column (1-based) of a line and moves the
// column past them.  Characters beyond the line's length are dropped; the
// column itself may run past the end.  No heap use except for fields wider
// than a few hundred columns.
struct KeepContents {};
inline constexpr KeepContents keep_contents{};

class Line {
 public:
  Line() = default;
  // A new record: the line is blank-filled and the column is 1.
  explicit Line(const Text& t) : p_(t.data()), n_(t.len()) { t.blank(); }
  // Writing over a line that keeps what it holds.
  Line(const Text& t, KeepContents) : p_(t.data()), n_(t.len()) {}

  Text text() const { return Text(p_, n_); }
  int64_t col() const { return col_; }

  // Positioning: nX (= TRn), Tc, TLn (never before column 1).
  Line& x(int64_t n);
  Line& t(int64_t c);
  Line& tl(int64_t n);
  Line& tr(int64_t n) { return x(n); }

  Line& a(CText s);           // A
  Line& aw(CText s, int w);   // Aw
  Line& i(int64_t v, int w, int m = -1);
  Line& f(double v, int w, int d);
  Line& e(double v, int w, int d, int scale = 0, int ed = 0);
  Line& d(double v, int w, int d, int scale = 0, int ed = 0);
  Line& g(double v, int w, int d, int scale = 0, int ed = 0);

  // Free-form items (layout above).
  Line& list(CText s);
  Line& list(double v);
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Line& list(T v) { return list_int(static_cast<int64_t>(v)); }

 private:
  void put(const char* s, int64_t n);
  Line& list_int(int64_t v);
  void list_sep(bool numeric);

  char* p_ = nullptr;  // the line, held as its address and length
  int64_t n_ = 0;
  int64_t col_ = 1;
  enum : unsigned char { kNone, kText, kNumber } list_last_ = kNone;
};

// ---- Record-by-record writing into an array of lines --------------------------
// As a formatted write into a character array: record r is element r, each
// record begins blank-filled when it is started, next() ("/") starts the
// following element.  Past the last element the records are dropped, and
// overflowed() tells so.  Elements not reached are left as they are.
class Records {
 public:
  // Elements first..n of the array; element first is started at once.
  Records(TextArray lines, int64_t n, int64_t first = 1);

  Line& line() { return line_; }
  Line& next();
  // Position of the last element started (first - 1 when none was).
  int64_t last() const { return last_; }
  bool overflowed() const { return cur_ > n_; }

 private:
  void start();
  TextArray lines_;
  int64_t n_;
  int64_t cur_;
  int64_t last_;
  Line line_;
};

// ---- Numeric input ----------------------------------------------------------
enum class ReadStatus { ok = 0, bad = 1, overflow = 2 };

ReadStatus read_I(CText field, int64_t& v);
ReadStatus read_F(CText field, int d, double& v);

}  // namespace qor::fmt

#endif
