// QOR_CHKNDF: the variables that the solution case fixes, their count NFIX,
// and the square-problem flag NODOF.
//
// A variable is fixed by its first letter, by its second letter, or, being a
// degree of freedom of the case (P/P in RECONCILE and PARAMETER, O/O in
// OPTIMIZE and SIMULATE, B/B in every case), by a zero step bound on a bound
// type S or T:
//
//   case         first letter   second letter   zero step bound
//   RECONCILE    N, O           -               P/P, B/B
//   OPTIMIZE     N, P           -               O/O, B/B
//   PARAMETER    N, O           P, B            P/P, B/B
//   SIMULATE     N, P           O, B            O/O, B/B
//
// Then every variable whose first letter is not B and whose bound type is
// N, L or U gets a box of its own, and a count above N-M gets the count box;
// each sets IERR to -1.  NODOF is set unless the count is at fault.
//
// case_freedom (problem_checks.h) tells the degrees of freedom of a case that
// no letter fixes; the solve entry fixes those whose bounds are equal.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/data_blocks.h"
#include "host/problem_checks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/problem_setup.h"

namespace {

using qor::host::Letters;
using qor::host::one_of;

constexpr double kZeroStep = 1e-10;  // a step bound of at most this counts as zero

struct CaseRule {
  std::string_view first;   // first letters that fix
  std::string_view second;  // second letters that fix
  char free_pair;           // X/X, a degree of freedom besides B/B
};
constexpr CaseRule kRules[] = {
    {"NO", "", 'P'},    // RECONCILE
    {"NP", "", 'O'},    // OPTIMIZE
    {"NO", "PB", 'P'},  // PARAMETER
    {"NP", "OB", 'O'},  // SIMULATE
};

// The rule of a case; a number that names no case fixes by the B/B rule alone.
CaseRule rule_of(int64_t icase) {
  if (icase < qor::host::kReconcile || icase > qor::host::kSimulate) return {"", "", 'B'};
  return kRules[icase];
}

bool fixed_by_letter(const CaseRule& rule, char first, char second) {
  return one_of(first, rule.first) || one_of(second, rule.second);
}
bool freedom_pair(const CaseRule& rule, char first, char second) {
  return first == second && (first == rule.free_pair || first == 'B');
}

bool is_fixed(const CaseRule& rule, char first, char second, char bound_type, double step) {
  if (fixed_by_letter(rule, first, second)) return true;
  const bool zero_step = (bound_type == 'S' || bound_type == 'T') && std::fabs(step) <= kZeroStep;
  return zero_step && freedom_pair(rule, first, second);
}

}  // namespace

bool qor::host::case_freedom(int64_t icase, char first, char second) {
  const CaseRule rule = rule_of(icase);
  return !fixed_by_letter(rule, first, second) && freedom_pair(rule, first, second);
}

namespace {

// Mark the fixed variables and count them.
int64_t mark_fixed(int64_t n, const Letters& letters, qor::CTextArray bndtyp,
                   qor::Vec<const double> stepb, qor::TextArray fixflg, int64_t icase) {
  const CaseRule rule = rule_of(icase);
  int64_t nfix = 0;
  for (int64_t i = 1; i <= n; ++i) {
    const bool fixed =
        is_fixed(rule, letters.first(i), letters.second(i), bndtyp(i).ch(1), stepb(i));
    fixflg(i) = fixed ? "*" : " ";
    if (fixed) ++nfix;
  }
  return nfix;
}

void bound_type_box(int64_t i) {
  qor::msg::Box box = qor::host::setup_error_box();
  box.text("  CHKNDF.  Bound type is inconsistent with PRB flag");
  qor::fmt::Line(box.line()).a("  for variable X(").i(i, 6).a(")");
  box.text("  Bound type should be DOUBLE.").blank();
  box.text("  Action : Check on-line interface routines for ");
  box.text("  illegal switches of problem flags.");
  box.send("STD,OUT");
}

// A box for each variable that only a B first letter allows to lack a bound.
bool check_bound_types(int64_t n, const Letters& letters, qor::CTextArray bndtyp) {
  bool ok = true;
  for (int64_t i = 1; i <= n; ++i) {
    if (letters.first(i) == 'B' || !one_of(bndtyp(i).ch(1), "NLU")) continue;
    bound_type_box(i);
    ok = false;
  }
  return ok;
}

void count_box(int64_t nfix, int64_t dof) {
  qor::host::fixed_count_box("CHKNDF", nfix, dof, 5,
                             {"  Action : Make sure the total number of CONST and",
                              "  and MEAS (for the parameter/reconcile case) or CONST",
                              "  and PARAM (for the simulate/optimize case) variables"});
}

}  // namespace

extern "C" QOR_API void QOR_CHKNDF(const int64_t* N, const int64_t* M,
                                   const char* BNDTYP,  // (N) bound type letters
                                   const char* PRBTYP, const char* SPCTYP,  // letters by host number
                                   const double* STEPB,  // (N) step bounds
                                   char* FIXFLG,         // out (N): "*" fixed in the case
                                   const int64_t* ICASE,
                                   int64_t* IERR,  // out: -1 on an error, else as passed
                                   const int64_t* IVUSR,  // (N) host numbers
                                   int64_t BNDTYP_len, int64_t PRBTYP_len, int64_t SPCTYP_len,
                                   int64_t FIXFLG_len) noexcept {
  qor::guard(
      "QOR_CHKNDF",
      [&] {
        const int64_t n = *N, dof = *N - *M;
        const Letters letters(PRBTYP, PRBTYP_len, SPCTYP, SPCTYP_len, IVUSR);
        const qor::CTextArray bndtyp(BNDTYP, BNDTYP_len);
        QORFIX.NFIX = mark_fixed(n, letters, bndtyp, qor::Vec<const double>(STEPB),
                                 qor::TextArray(FIXFLG, FIXFLG_len), *ICASE);
        if (!check_bound_types(n, letters, bndtyp)) *IERR = -1;
        if (QORFIX.NFIX > dof) {
          count_box(QORFIX.NFIX, dof);
          *IERR = -1;
          return;
        }
        QORFIX.NODOF = (dof - QORFIX.NFIX == 0) ? 1 : 0;
      },
      [&] { qor::host::fail_check(IERR); });
}
