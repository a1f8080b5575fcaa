// The state the linear-algebra layer keeps between calls, in one place: the
// values the basis factorisation LUAFTS keeps from one call to the next, and
// the storage of LA05-type factors that outgrew their caller's A05 and IND
// (la05.h, "Storage the layer holds").  Everything else of the layer lives
// in the caller's arrays and in the declared blocks of src/common (LSOLVD,
// QORPRT, QORLUW, QPCNTS).
//
// The state has constant initialisation and a trivial destructor, so it is
// valid for the whole process (the held storage is reached through plain
// pointers, given back by la05::release_all_held).  reset_state() takes it
// back to how the process starts (tests), the held storage given back.
#ifndef QOR_LINALG_LINALG_STATE_H
#define QOR_LINALG_LINALG_STATE_H

#include <cstdint>

namespace qor::linalg {

// A05 and IND of one set of LA05-type factors, held for the caller's arrays
// at owner_a and owner_ind of length owner_ia: `ia` positions, values in
// `a`, the two index columns in `ind` (IND(ia,2)).  `serial` is the number
// the caller's IND(1,2) carries; owner_a null: the place is free.
struct HeldUpdate {
  const double* owner_a = nullptr;
  const int64_t* owner_ind = nullptr;
  int64_t owner_ia = 0;
  int64_t serial = 0;
  double* a = nullptr;
  int64_t* ind = nullptr;
  int64_t ia = 0;
};

struct LinalgState {
  // LUAFTS.
  struct Factorisation {
    int64_t job = 0;            // job word handed to the factorisation
    int64_t nrank = 0;          // numerical rank of a rank-deficient factorisation
    int64_t workspace_fig = 0;  // the figure of the last work-space box
    char cc = ' ';              // control character of the warning lines
    char speed[6] = {' ', ' ', ' ', ' ', ' ', ' '};  // speed text of the statistics
  } factorisation;
  // The held storage of the LA05-type factors: its sets, the last number
  // given to one, and the limit of one set's positions (0: the default).
  struct UpdateStore {
    HeldUpdate sets[4];
    int64_t serial = 0;
    int64_t limit = 0;
  } update;
};

LinalgState& state() noexcept;

// Back to the state at the start of the process.
void reset_state() noexcept;

}  // namespace qor::linalg

#endif
