// Sizing and partition of the host's three workspaces (IW, RW, CW), shared
// by the sizing entry QOR_ZVKSIZ and every fresh start of the solve entry.
#ifndef QOR_HOST_WORKSPACE_SIZING_H
#define QOR_HOST_WORKSPACE_SIZING_H

#include <cstdint>

namespace qor::host {

// The figures of one partition besides the words it writes to QORPTR and
// OPTP13.
struct WorkspaceSizes {
  int64_t idh = 0;           // dimension of the reduced space
  int64_t ncon1 = 0;         // multipliers: M + 2N + 2
  int64_t la = 0;            // length of the factorisation arrays (OPTP13)
  int64_t ia = 0;            // length of the update storage (OPTP13)
  int64_t lirn = 0;          // row-index length of the factorisation
  int64_t lw = 0;            // real work array of the SQP driver
  int64_t liw = 0;           // integer work array of the SQP driver
  int64_t factor_work = -1;  // the length handed to SP48_SETFACTORWORK, -1 when not called
};

// Size and partition the workspaces for N variables, M equations and NZ
// Jacobian entries from the settings as they stand (LICN, MP, KM, LA05FC,
// NTOGL).  `own_factor_storage` is the answer of USESPEXE: when it is set,
// SP48_SETFACTORWORK receives LA and the factors need no room in the
// workspaces.  Fills every position and length word of QORPTR and both
// words of OPTP13; the words of a host's own layout are left alone.
//
// A negative size or count counts as 0, IDH is at least 1 and the
// update-storage factor at least 1, so every block length is at least 0,
// the positions never decrease and each returned length is at least 1;
// figures beyond the 64-bit range are held at its largest value.
WorkspaceSizes size_workspaces(int64_t n, int64_t m, int64_t nz, bool own_factor_storage) noexcept;

}  // namespace qor::host

#endif
