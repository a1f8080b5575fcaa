// The refusals of the solve entry.  The checks of every call (more units
// than the unit tables hold, no variables, no equations) touch nothing but
// INFO, so a solve waiting for an answer stays waiting.  The checks of a
// fresh start refuse a problem whose arrays would send the solve out of
// their range: a negative count, a row start or column index outside the
// pattern, an objective variable outside 1..N or named twice, a host number
// outside its array, and a problem path that is blank or holds a blank
// (the report files are named after it).  So is a variable whose lower
// bound lies above its upper bound (no point is feasible: the set-up would
// move the start onto one bound and the solve run to its iteration limit)
// and a negative number of units.  At the first evaluation the values the
// host delivers at the start point are checked: a residual or a Jacobian
// value that is not a finite number ends the solve before any iteration,
// naming the equation and the variable (the QP would fail on it without
// saying where).  Every refusal writes its box to "STD,OUT" and gives INFO
// -9.
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/data_blocks.h"
#include "host/zvkint.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "runtime/message.h"

namespace qor::host::zvkint {

namespace {

const char* const kChannels = "STD,OUT";

void refuse_with(std::initializer_list<CText> lines, const Args& a) {
  msg::Box box = error_box();
  for (CText l : lines) box.text(l);
  box.send(kChannels);
  *a.INFO = kInputError;
}

void dimension_box(int64_t nmod, const Args& a) {
  msg::Box box = error_box();
  box.text("  Error return due to insufficient dimensioning for ");
  box.text("  the problem :                            ");
  box.blank();
  fmt::Line(box.line()).a("        NU = ").i(NU, 10).a(" must be at least ").i(nmod, 10);
  box.text("  KXQOR.DLL must be rebuilt with a new qorpar");
  box.send(kChannels);
  *a.INFO = kInputError;
}

// The box of one bad entry of an array: the reason, then
// "        NAME(index) = value".
bool bad_entry(const Args& a, CText reason, CText name, int64_t index, int64_t value) {
  msg::Box box = error_box();
  box.text("  Error return due to an invalid problem description:");
  box.text(reason);
  box.blank();
  fmt::Line(box.line()).a("        ").a(name).a("(").i(index, 10).a(") = ").i(value, 10);
  box.send(kChannels);
  *a.INFO = kInputError;
  return false;
}

// "        equation NNNNNN  <description>" and the same for a variable:
// the host number and the first 40 characters of the host's text.
void equation_line(msg::Box& box, int64_t host_number, CText edesc) {
  fmt::Line(box.line())
      .a("        equation ").i(host_number, 6).a("  ").a(edesc.sub(1, 40).trimmed());
}
void variable_line(msg::Box& box, int64_t host_number, CText xname) {
  fmt::Line(box.line())
      .a("        variable ").i(host_number, 6).a("  ").a(xname.sub(1, 40).trimmed());
}

bool bad_count(const Args& a, CText reason, CText name, int64_t value) {
  msg::Box box = error_box();
  box.text("  Error return due to an invalid problem description:");
  box.text(reason);
  box.blank();
  fmt::Line(box.line()).a("        ").a(name).a(" = ").i(value, 10);
  box.send(kChannels);
  *a.INFO = kInputError;
  return false;
}

bool check_pattern(const Args& a) {
  const int64_t m = *a.M, n = *a.N, nz = *a.NZ;
  const Vec<const int64_t> jrow(a.JROW), jcol(a.JCOL);
  if (jrow(1) != 1) return bad_entry(a, "  the first row must start at entry 1", "JROW", 1, jrow(1));
  for (int64_t i = 1; i <= m; ++i)
    if (jrow(i + 1) < jrow(i))
      return bad_entry(a, "  the row starts must not decrease", "JROW", i + 1, jrow(i + 1));
  if (jrow(m + 1) != nz + 1)
    return bad_entry(a, "  the row after the last must start at entry NZ+1", "JROW", m + 1,
                     jrow(m + 1));
  for (int64_t k = 1; k <= nz; ++k)
    if (jcol(k) < 1 || jcol(k) > n)
      return bad_entry(a, "  a column index must lie in 1..N", "JCOL", k, jcol(k));
  return true;
}

bool check_objective(const Args& a) {
  const int64_t n = *a.N, nobj = *a.NOBJ;
  if (nobj < 0) return bad_count(a, "  the number of objective variables is negative", "NOBJ", nobj);
  const Vec<const int64_t> iobj(a.IOBJ);
  std::vector<bool> named(static_cast<size_t>(n) + 1, false);
  for (int64_t i = 1; i <= nobj; ++i) {
    const int64_t j = iobj(i);
    if (j < 1 || j > n)
      return bad_entry(a, "  an objective variable must lie in 1..N", "IOBJ", i, j);
    if (named[static_cast<size_t>(j)])
      return bad_entry(a, "  an objective variable is named twice", "IOBJ", i, j);
    named[static_cast<size_t>(j)] = true;
  }
  return true;
}

// Host numbers index the host's texts of N variables and M equations.
bool check_host_numbers(const Args& a) {
  const Vec<const int64_t> ivusr(a.IVUSR), ieusr(a.IEUSR);
  for (int64_t j = 1; j <= *a.N; ++j)
    if (ivusr(j) < 1 || ivusr(j) > *a.N)
      return bad_entry(a, "  a host variable number must lie in 1..N", "IVUSR", j, ivusr(j));
  for (int64_t i = 1; i <= *a.M; ++i)
    if (ieusr(i) < 1 || ieusr(i) > *a.M)
      return bad_entry(a, "  a host equation number must lie in 1..M", "IEUSR", i, ieusr(i));
  return true;
}

// No feasible point: a lower bound above its upper bound.  The variable is
// named by its host number and name.
bool check_bounds(const Args& a) {
  const Vec<const double> xlb(a.XLB), xub(a.XUB);
  const Vec<const int64_t> ivusr(a.IVUSR);
  const CTextArray xname(a.XNAME, kXnameLen);
  for (int64_t j = 1; j <= *a.N; ++j) {
    if (!(xlb(j) > xub(j))) continue;
    msg::Box box = error_box();
    box.text("  Error return due to an invalid problem description:");
    box.text("  a lower bound exceeds its upper bound");
    box.blank();
    variable_line(box, ivusr(j), xname(ivusr(j)));
    fmt::Line(box.line()).a("        XLB(").i(j, 6).a(") = ").d(xlb(j), 14, 7, 1);
    fmt::Line(box.line()).a("        XUB(").i(j, 6).a(") = ").d(xub(j), 14, 7, 1);
    box.send(kChannels);
    *a.INFO = kInputError;
    return false;
  }
  return true;
}

// The path as the solve takes it: its first 255 characters from the first
// visible one.
bool check_path(const Args& a) {
  const CText path = CText(a.DIRNAM, a.DIRNAM_len).sub(1, kPathLen);
  int64_t first = 1;
  while (first <= path.len() && path.ch(first) == ' ') ++first;
  const CText name = path.from(first).trimmed();
  if (name.empty()) {
    refuse_with({"  Error return because the problem path DIRNAM is blank"}, a);
    return false;
  }
  for (int64_t i = 1; i <= name.len(); ++i)
    if (name.ch(i) == ' ') {
      msg::Box box = error_box();
      box.text("  Error return because the problem path DIRNAM holds");
      box.text("  a blank:");
      box.blank();
      box.text(name);
      box.send(kChannels);
      *a.INFO = kInputError;
      return false;
    }
  return true;
}

}  // namespace

bool entry_checks(const Args& a) {
  if (*a.NMOD > NU) {
    dimension_box(*a.NMOD, a);
    return false;
  }
  if (*a.N <= 0) {
    refuse_with({"  Error return because the problem has no variables"}, a);
    return false;
  }
  if (*a.M <= 0) {
    refuse_with({"  Error return because the problem has no equations"}, a);
    return false;
  }
  return true;
}

bool resume_checks(const Args& a, const SolveState& s) {
  if (*a.N == s.n && *a.M == s.m && *a.NZ == s.nz && *a.NOBJ == s.nobj) return true;
  msg::Box box = error_box();
  box.text("  Error return because the problem sizes changed");
  box.text("  while a solve was waiting for an answer :");
  box.blank();
  fmt::Line(box.line()).a("        N = ").i(*a.N, 10).a(" was ").i(s.n, 10);
  fmt::Line(box.line()).a("        M = ").i(*a.M, 10).a(" was ").i(s.m, 10);
  fmt::Line(box.line()).a("       NZ = ").i(*a.NZ, 10).a(" was ").i(s.nz, 10);
  fmt::Line(box.line()).a("     NOBJ = ").i(*a.NOBJ, 10).a(" was ").i(s.nobj, 10);
  box.send(kChannels);
  *a.INFO = kInputError;
  return false;
}

bool problem_checks(const Args& a) {
  if (*a.NZ < 0) return bad_count(a, "  the number of Jacobian entries is negative", "NZ", *a.NZ);
  if (*a.NMOD < 0) return bad_count(a, "  the number of units is negative", "NMOD", *a.NMOD);
  return check_path(a) && check_pattern(a) && check_objective(a) && check_host_numbers(a) &&
         check_bounds(a);
}

namespace {

void not_finite_box(const Args& a, CText what, int64_t equation, const int64_t* variable,
                    CText array, int64_t index, double value) {
  const CTextArray edesc(a.EDESC, kEdescLen), xname(a.XNAME, kXnameLen);
  const Vec<const int64_t> ieusr(a.IEUSR), ivusr(a.IVUSR);
  msg::Box box = error_box();
  fmt::Line(box.line()).a("  Error return because ").a(what).a(" is not a");
  box.text("  finite number at the start point:");
  box.blank();
  equation_line(box, ieusr(equation), edesc(ieusr(equation)));
  if (variable != nullptr) variable_line(box, ivusr(*variable), xname(ivusr(*variable)));
  fmt::Line(box.line()).a("        ").a(array).a("(").i(index, 6).a(") = ").d(value, 14, 7, 1);
  box.send(kChannels);
  *a.INFO = kInputError;
}

}  // namespace

bool start_residuals_finite(const Args& a) {
  const Vec<const double> resid(a.RESID);
  for (int64_t i = 1; i <= *a.M; ++i)
    if (!std::isfinite(resid(i))) {
      not_finite_box(a, "a residual", i, nullptr, "RESID", i, resid(i));
      return false;
    }
  return true;
}

bool start_jacobian_finite(const Args& a) {
  const Vec<const double> jac(a.JAC);
  const Vec<const int64_t> jrow(a.JROW), jcol(a.JCOL);
  for (int64_t i = 1; i <= *a.M; ++i)
    for (int64_t k = jrow(i); k < jrow(i + 1); ++k)
      if (!std::isfinite(jac(k))) {
        const int64_t j = jcol(k);
        not_finite_box(a, "a Jacobian value", i, &j, "JAC", k, jac(k));
        return false;
      }
  return true;
}

}  // namespace qor::host::zvkint
