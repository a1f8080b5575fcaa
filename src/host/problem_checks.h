// What the checks of a problem's set-up share: the variable type letters of
// a solver variable read at its host number, the names of the solution
// cases, and the error boxes (15 blanks before a 53-character frame titled
// ERROR, each text line carrying its own two leading blanks, the first line
// naming the layer).
#ifndef QOR_HOST_PROBLEM_CHECKS_H
#define QOR_HOST_PROBLEM_CHECKS_H

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/ftext.h"
#include "platform/views.h"
#include "runtime/message.h"

namespace qor::host {

// The letters PRBTYP and SPCTYP of solver variable i, at host number IVUSR(i).
class Letters {
 public:
  Letters(const char* prbtyp, int64_t prbtyp_len, const char* spctyp, int64_t spctyp_len,
          const int64_t* ivusr)
      : prb_(prbtyp, prbtyp_len), spc_(spctyp, spctyp_len), ivusr_(ivusr) {}
  char first(int64_t i) const { return prb_(ivusr_(i)).ch(1); }
  char second(int64_t i) const { return spc_(ivusr_(i)).ch(1); }

 private:
  CTextArray prb_, spc_;
  Vec<const int64_t> ivusr_;
};

// Whether c is one of the letters of `set` (never true for a NUL).
inline bool one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Solution cases.
inline constexpr int64_t kReconcile = 0, kOptimize = 1, kParameter = 2, kSimulate = 3;

// Whether letters first/second make a variable a degree of freedom of case
// `icase` that no letter fixes: P/P in RECONCILE and PARAMETER, O/O in
// OPTIMIZE and SIMULATE, B/B in every case (the variables a zero step bound
// fixes, QOR_CHKNDF).
bool case_freedom(int64_t icase, char first, char second);

// The 9-character name of a case in messages ("RECONCILE", " OPTIMIZE",
// "PARAMETER", " SIMULATE"); blanks for a number that names no case.
CText case_name(int64_t icase);

// An error box opened with "  Error detected while in [QOR] system routine ".
msg::Box setup_error_box();

// The box for more variables to be fixed than there are degrees of freedom:
// "  <routine>.  The number of variables to be fixed for", the count and N-M
// in `width` columns, then the routine's action lines and the three lines
// both routines end their action with.
void fixed_count_box(CText routine, int64_t nfix, int64_t dof, int width,
                     std::initializer_list<const char*> action);

// What a check that ran out of memory leaves: IERR -1, and the lines of the
// box it was composing freed unsent, so that they reach no later message.
inline void fail_check(int64_t* ierr) noexcept {
  *ierr = -1;
  msg::clear();
}

}  // namespace qor::host

#endif
