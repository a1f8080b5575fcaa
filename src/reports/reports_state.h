// The state the reports layer keeps between calls, in one place: the words
// the solution report takes at its iteration-0 call and uses at every later
// call of the solve, and the routines the report stages call.
//
// The stage routines are the library's own unless a test puts recording
// versions in their place; reset_state() puts the library's back.
//
// The state has constant initialisation and a trivial destructor, so it is
// valid for the whole process.  reset_state() takes it back to how the
// process starts (tests).
#ifndef QOR_REPORTS_REPORTS_STATE_H
#define QOR_REPORTS_REPORTS_STATE_H

#include <cstdint>

#include "qor/direct_calls.h"
#include "qor/reports.h"

namespace qor::reports {

// The routines the end of a report hands over to: the template report, the
// host's objective and unit reports, and the closing statistics; and the
// attribute getter of the template report.
struct StageCalls {
  void (*pltrpt)(const char* name, int64_t* istat, int64_t name_len) noexcept = QOR_PLTRPT;
  void (*calcf)(const int64_t* n, const double* x, double* fobj, int64_t* icall) noexcept =
      CALCF;
  void (*calcr)(const int64_t* n, const int64_t* m, const int64_t* nconn, const double* x,
                double* f, const int64_t* iconn, const int64_t* nlb, const int64_t* nub,
                const int64_t* ilb, const int64_t* iub, const double* bl, const double* bu,
                int64_t* icall) noexcept = CALCR;
  void (*matsts)() noexcept = MATSTS;
  // The attribute getter the template report's WRITE lines call.
  int64_t (*getattr)(char* vref, int64_t* iattr, char* asfx, double* avalue, char* atext,
                     int64_t* aint, int64_t* ierr, int64_t vref_len, int64_t asfx_len,
                     int64_t atext_len) noexcept = QOR_GETATTR;
};

struct ReportsState {
  // QORRPT: taken at the iteration-0 call of a solve.
  struct Driver {
    int64_t exe = 0;     // 1 under the executive
    double fbase = 0.0;  // objective shown at iteration 0
  } driver;
  StageCalls stages;
};

ReportsState& state() noexcept;

// Back to the state at the start of the process.
void reset_state() noexcept;

}  // namespace qor::reports

#endif
