// QOR_SETSPC: the initial non-basic list IZ of the SQP from the letters.
//
// First the variables whose first letter the case fixes, in order; then,
// only while fewer than N-M are listed, every variable whose second letter
// the case declares free (this pass does not stop at N-M, and a variable
// that matches both passes is listed twice):
//
//   case                    first pass    second pass
//   RECONCILE, PARAMETER    N, O          B, P
//   OPTIMIZE, SIMULATE      N, P          B, O
//
// Entries are negated solver positions.  A count other than N-M, or a second
// pass that would run past N entries, gives the mismatch box and IERR -1.
#include <cstdint>
#include <string_view>

#include "host/problem_checks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/views.h"
#include "qor/problem_setup.h"

namespace {

using qor::host::Letters;
using qor::host::one_of;

struct Passes {
  std::string_view first;   // first letters of the first pass
  std::string_view second;  // second letters of the second pass
};

// A number that names no case lists nothing.
Passes passes_of(int64_t icase) {
  switch (icase) {
    case qor::host::kReconcile:
    case qor::host::kParameter: return {"NO", "BP"};
    case qor::host::kOptimize:
    case qor::host::kSimulate: return {"NP", "BO"};
    default: return {"", ""};
  }
}

// The list and its length; false when the second pass ran out of room.
bool build_list(int64_t n, int64_t dof, const Letters& letters, const Passes& passes,
                qor::Vec<int64_t> iz, int64_t& count) {
  count = 0;
  for (int64_t i = 1; i <= n; ++i)
    if (one_of(letters.first(i), passes.first)) iz(++count) = -i;
  if (count >= dof) return true;
  for (int64_t i = 1; i <= n; ++i) {
    if (!one_of(letters.second(i), passes.second)) continue;
    if (count >= n) return false;
    iz(++count) = -i;
  }
  return true;
}

void mismatch_box(int64_t icase, int64_t count, int64_t dof) {
  qor::msg::Box box = qor::host::setup_error_box();
  qor::fmt::Line(box.line()).a("  QOR_SETSPC before a ").a(qor::host::case_name(icase)).a(" case.");
  box.blank();
  box.text("  The number of variables specified for this ");
  qor::fmt::Line(box.line()).a("  problem (").i(count, 8).a(") is not equal to the degrees of ");
  qor::fmt::Line(box.line()).a("  freedom (").i(dof, 8).a(").");
  box.blank();
  box.text("  Action : Make sure the total number of RECON & DEC");
  box.text("  declarations (for the RECONCILE case) or OPTIM & DEC");
  box.text("  declarations (for the OPTIMIZE  case) in the SPEC");
  box.text("  field of the MVD data is equal to N-M-NFIX");
  box.text("  where NFIX is the number of variables ");
  box.text("  fixed for this CASE.");
  box.send("STD,OUT");
}

}  // namespace

extern "C" QOR_API void QOR_SETSPC(const int64_t* N, const int64_t* M,
                                   const char* PRBTYP, const char* SPCTYP,  // letters by host number
                                   int64_t* IZ,  // out (N): the non-basic list, first N-M used
                                   const int64_t* ICASE,
                                   int64_t* IERR,  // out: -1 on failure, else as passed
                                   const int64_t* IVUSR,  // (N) host numbers
                                   int64_t PRBTYP_len, int64_t SPCTYP_len) noexcept {
  qor::guard(
      "QOR_SETSPC",
      [&] {
        const int64_t n = *N, dof = *N - *M;
        const Letters letters(PRBTYP, PRBTYP_len, SPCTYP, SPCTYP_len, IVUSR);
        int64_t count = 0;
        const bool room = build_list(n, dof, letters, passes_of(*ICASE), qor::Vec<int64_t>(IZ), count);
        if (room && count == dof) return;
        *IERR = -1;
        mismatch_box(*ICASE, count, dof);
      },
      [&] { qor::host::fail_check(IERR); });
}
