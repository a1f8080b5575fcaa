// The state the linear-algebra layer keeps between calls, in one place: the
// values the basis factorisation LUAFTS keeps from one call to the next.
// Everything else of the layer lives in the caller's arrays and in the
// declared blocks of src/common (LSOLVD, QORPRT, QORLUW, QPCNTS).
//
// The state has constant initialisation and a trivial destructor, so it is
// valid for the whole process.  reset_state() takes it back to how the
// process starts (tests).
#ifndef QOR_LINALG_LINALG_STATE_H
#define QOR_LINALG_LINALG_STATE_H

#include <cstdint>

namespace qor::linalg {

struct LinalgState {
  // LUAFTS.
  struct Factorisation {
    int64_t job = 0;            // job word handed to the factorisation
    int64_t nrank = 0;          // numerical rank of a rank-deficient factorisation
    int64_t workspace_fig = 0;  // the figure of the last work-space box
    char cc = ' ';              // control character of the warning lines
    char speed[6] = {' ', ' ', ' ', ' ', ' ', ' '};  // speed text of the statistics
  } factorisation;
};

LinalgState& state() noexcept;

// Back to the state at the start of the process.
void reset_state() noexcept;

}  // namespace qor::linalg

#endif
