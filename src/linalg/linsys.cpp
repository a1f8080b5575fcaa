// LINSYS: solves with the current QP basis B, whose transpose is B0^T E (B0
// the factorised basis, E the LA05-type update factors).
//
//   mode 2 (QP search direction)   B x = b:    E^T z = b (in place in RHS),
//                                              then B0 x = z; x by variable
//   modes 1 (reduced gradient) and 3 (revision of the independent bases)
//                                  B^T x = b:  B0^T y = b, then E x = y
//                                              (only when NRIG > 0 or QPMODE
//                                              is 4: E is still the identity
//                                              otherwise), then x mapped from
//                                              basis positions to working-set
//                                              order by |ICOL| with its signs
//
// A failure of either solve stops the call with its ERROR box on STD and
// OUT; the caller sees it in INFO48(1) (not 0) or in G (negative; G becomes
// -7 when the update factors' held storage was given up, la05.h).  Out of
// memory that no solve has reported gives INFO48(1) -5, as from the solve
// itself, and the boundary guard's line on unit 20.  Any other mode does
// nothing.  The shared ERROR box helpers of the solver
// routines live here too.
#include <cstdint>
#include <string>
#include <string_view>

#include "linalg/basis_shared.h"
#include "linalg/la05.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/views.h"
#include "qor/basis_solve.h"
#include "qor/linalg.h"
#include "qor/sparse.h"
#include "runtime/message.h"

namespace qor::basis {

msg::Box error_box(std::string_view routine, std::string_view context) {
  msg::Box box(msg::kError, {.width = 53, .indent = 15, .text_indent = 0});
  box.text("  Error return from [QOR] solver subroutine " + std::string(routine));
  box.text(CText(context));
  return box;
}

void info_line(msg::Box& box, int64_t info) {
  box.blank();
  fmt::Line(box.line()).a("           INFO(1) = ").i(info, 6);
}

void real_line(msg::Box& box, std::string_view label, double g) {
  box.blank();
  fmt::Line(box.line()).a(CText(label)).d(g, 10, 3);
}

void optim_action(msg::Box& box) {
  box.blank();
  box.text("  Action : Pick a different set of OPTIM variables");
}

}  // namespace qor::basis

namespace {

using qor::basis::error_box;

// The texts of one mode: the context lines of its two failures and whether
// its factorisation failure advises a check of the model.
struct ModeTexts {
  std::string_view cdi_failure;
  std::string_view update_failure;
  bool check_model;
};
constexpr ModeTexts kModes[3] = {
    {"  in the calculation of the reduced gradient",
     "  in calling LSOLVB for reduced gradient calculations", true},
    {"  in the calculation of QP search direction",
     "  in calling LSOLVB for QP search direction calculations", true},
    {"  in revising the independent bases",
     "  in calling LSOLVB for revising the independent bases", false},
};

void factor_failure(const ModeTexts& t, int64_t info) {
  qor::msg::Box box = error_box("LINSYS", t.cdi_failure);
  qor::basis::info_line(box, info);
  if (t.check_model) {
    box.blank();
    box.text("  Action : Check for consistency in the variable");
    box.text("           specifications/model equations.  Also");
    box.text("           check the equation formulation for");
    box.text("           validity in this region.");
  } else {
    qor::basis::optim_action(box);
  }
  box.send("STD,OUT");
}

void update_failure(const ModeTexts& t, double g) {
  qor::msg::Box box = error_box("LINSYS", t.update_failure);
  qor::basis::real_line(box, "            ERROR = ", g);
  qor::basis::optim_action(box);
  box.send("STD,OUT");
}

// The call: the solves of the mode and the mapping of the result.
void solve(const int64_t* NQP, const int64_t* LA, const int64_t* IRN, const int64_t* KEEP,
           const double* A48, double* RHS, int64_t* IW48, double* W48, const double* CNTL,
           const int64_t* ICNTL, const int64_t* JOBC, double* ERR48, int64_t* INFO48,
           const int64_t* LMODE, double* XSOL, const int64_t* IA, const int64_t* IND,
           int64_t* IP, const double* A05, const int64_t* IW05, double* W05, double* G,
           const int64_t* NRIG, const int64_t* QPMODE, const int64_t* ICOL, int64_t* IPERM) {
  const int64_t mode = *LMODE;
  if (mode < 1 || mode > 3) return;
  const ModeTexts& texts = kModes[mode - 1];
  const int64_t yes = qor::logical(true), no = qor::logical(false);
  auto update_solve = [&](double* v, const int64_t* trans) {
    // Factors whose held storage was given up are lost, as after a failure.
    if (qor::la05::held_where(A05, IND, *IA) == qor::la05::Where::lost) *G = qor::la05::kNoRoom;
    LSOLVB(A05, IND, IA, NQP, IP, IW05, W05, G, v, trans);
    if (*G < 0.0) {
      update_failure(texts, *G);
      return false;
    }
    return true;
  };
  auto factor_solve = [&](const int64_t* trans, const double* b) {
    MA48CDI(NQP, NQP, trans, JOBC, LA, A48, IRN, KEEP, CNTL, ICNTL, b, XSOL, ERR48, W48, IW48,
            INFO48);
    if (INFO48[0] != 0) {
      factor_failure(texts, INFO48[0]);
      return false;
    }
    return true;
  };

  if (mode == 2) {
    if (!update_solve(RHS, &yes)) return;
    factor_solve(&no, RHS);
    return;
  }
  if (!factor_solve(&yes, RHS)) return;
  if ((*NRIG > 0 || *QPMODE == 4) && !update_solve(XSOL, &no)) return;
  const int64_t n = *NQP;
  // A bad ICOL leaves XSOL in basis order: COLSRT's message is out, and
  // LINSYS has no status word of its own.
  static_cast<void>(qor::basis::permute_by_columns(n, IPERM, ICOL, XSOL));
  const qor::Vec<const int64_t> col(ICOL);
  const qor::Vec<double> x(XSOL);
  for (int64_t i = 1; i <= n; ++i)
    if (col(i) < 0) x(i) = -x(i);
}

}  // namespace

extern "C" QOR_API void LINSYS(const int64_t* NQP, const int64_t* LA, const void* /*UNUSED3*/,
                               const int64_t* IRN, const int64_t* KEEP, const double* A48,
                               double* RHS,  // (NQP) in; overwritten in mode 2
                               int64_t* IW48, double* W48, const double* CNTL,
                               const int64_t* ICNTL, const int64_t* JOBC, double* ERR48,
                               int64_t* INFO48,  // out: INFO48(1) 0 unless the solve failed
                               const int64_t* LMODE,
                               double* XSOL,  // (NQP) out
                               const int64_t* IA, const int64_t* IND,
                               int64_t* IP,  // in, restored
                               const double* A05, const int64_t* IW05, double* W05,
                               double* G,  // status of the update factors (-7 if lost)
                               const int64_t* NRIG, const int64_t* QPMODE,
                               const int64_t* ICOL,  // (NQP) signed basis positions
                               int64_t* IPERM) noexcept {
  qor::guard(
      "LINSYS",
      [&] {
        solve(NQP, LA, IRN, KEEP, A48, RHS, IW48, W48, CNTL, ICNTL, JOBC, ERR48, INFO48, LMODE,
              XSOL, IA, IND, IP, A05, IW05, W05, G, NRIG, QPMODE, ICOL, IPERM);
      },
      [&] {
        if (INFO48[0] == 0 && !(*G < 0.0)) INFO48[0] = qor::basis::kSolveOutOfMemory;
        qor::msg::clear();
      });
}
