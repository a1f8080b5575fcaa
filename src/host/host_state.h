// The values the host interface keeps between calls, in one struct with one
// reset.  Everything else that lasts between calls lives in the data blocks
// of src/common.
#ifndef QOR_HOST_HOST_STATE_H
#define QOR_HOST_HOST_STATE_H

#include <cstdint>
#include <vector>

#include "common/qorpar.h"

namespace qor::host {

// What the direct-call routines keep from one call to the next: the
// executive flag each fetched at its last initialisation call (0 until
// then), and the work words CALCR hands to the host's unit routine, which
// keep whatever the host leaves in them.
struct DirectCallState {
  int64_t calcr_exe = 0;
  int64_t calcf_exe = 0;
  int64_t objshl_exe = 0;
  int64_t unit_work[6] = {};
};

// What the solve entry QOR_ZVKINT keeps from one call of a solve to the
// next: where the solve stands, the copies of the sizes and the section
// positions of the workspaces it hands to the SQP driver, and the host's
// arrays that the driver indexes one place beyond the host's N (the QP's
// slack variable), held as copies with that room.
struct SolveState {
  bool in_progress = false;  // a request is pending or the driver runs
  int64_t iflag = 0;         // request code exchanged with the SQP driver
  int64_t sqp_status = 0;    // its INFO argument
  int64_t substep = 0;       // requests of the current driver request handed out so far
  int64_t n = 0, m = 0, nz = 0, nobj = 0, nlb = 0, nub = 0, nconn = 0;
  int64_t idh = 0, lw = 0, liw = 0;
  // Positions in RW, IW and CW (the partition of the last fresh start).
  int64_t lxbase = 0, lxlast = 0, lstepb = 0, lbl = 0, lbu = 0, lblorg = 0, lbuorg = 0;
  int64_t lalam = 0, lwsqp = 0, lxscale = 0, lhdiag = 0;
  int64_t liz = 0, lilb = 0, liub = 0, lires3 = 0, liconn = 0, liwsqp = 0;
  int64_t lbtyp = 0, lbflg = 0, lfixf = 0;
  int64_t nmoved = 0;          // initial values QOR_CHKBND moved
  int64_t setup_status = 0;    // error word of the set-up routines
  int64_t istart = 0;          // start word of QOR_SETBND and QORMSG
  double residual_stamp = 0;   // clock when residuals were last asked for
  double jacobian_stamp = 0;   // clock when a Jacobian was last asked for
  double alpha = 0;            // the real word the driver keeps here
  int64_t uhndl[NU] = {};      // unit handles
  // The last solve that ended solved: its sizes and the position of its
  // scale factors, which a warm start needs unchanged.
  bool solved = false;
  int64_t solved_n = 0, solved_m = 0, solved_nz = 0, solved_lwsqp = 0;
  // Copies with room for N+1 variables at host numbers 1..N+1.
  std::vector<int64_t> ivusr;
  std::vector<double> gobj;
  std::vector<char> prbtyp, spctyp, xdesc, xname;
};

struct HostState {
  bool initialised = false;  // QOR_ZVKINIT has run in this process
  DirectCallState direct;
  SolveState solve;
};

// The one instance, in its state at load until a routine changes it.
HostState& host_state() noexcept;

// Put every value back to its state at load, as in a fresh process (tests).
void reset_host_state() noexcept;

}  // namespace qor::host

#endif
