// The problem as the host interface sets it up at each fresh start: sizes,
// statistics, fixed variables, soft bounds and the unit tables.
#ifndef QOR_COMMON_BLK_PROBLEM_H
#define QOR_COMMON_BLK_PROBLEM_H

#include <cstddef>
#include <cstdint>

#include "common/qorpar.h"
#include "common/qorsiz.h"

// Problem statistics, set at each fresh start and printed by the final
// statistics; IHNDL is the unit handle of a single-unit problem.
struct QORSPR_block {
  int64_t NPLT;   // number of variables N
  int64_t NZ;     // Jacobian entries delivered
  int64_t NNZ;    // M + NZ
  int64_t MINVR;  // fewest entries in a Jacobian row
  int64_t MAXVR;  // most entries in a Jacobian row
  double DENS;    // density in percent, 100 NZ/(N M)
  int64_t IHNDL;
};
extern "C" QORSPR_block QORSPR;

// Number of equations of the current problem.
struct QORNEQ_block {
  int64_t M;
};
extern "C" QORNEQ_block QORNEQ;

// Fixed variables of the solution case and the no-degrees-of-freedom flag.
struct QORFIX_block {
  int64_t NFIX;
  int64_t NODOF;  // 1 when N - M - NFIX = 0
};
extern "C" QORFIX_block QORFIX;
static_assert(sizeof(QORFIX_block) == 2 * 8);
static_assert(offsetof(QORFIX_block, NODOF) == 8);

// Soft bounds: room for 1500 feasibility slacks and their count, which no
// routine of the library sets.  A count outside 0..min(1500, N/3) is read as
// 0: the slack unit is the last 3 NSLK variables of the problem.
struct QORSBD_block {
  double SBTGT[qor::kMaxSoftBounds];      // target of each soft bound
  double SBCOF[2 * qor::kMaxSoftBounds];  // coefficients: k positive slack, NSLK+k negative
  double SBWGT[qor::kMaxSoftBounds];      // weight of each soft bound
  int64_t ISLK[qor::kMaxSoftBounds];      // solver variable; positive = slack active
  int64_t NSLK;
};
extern "C" QORSBD_block QORSBD;
static_assert(offsetof(QORSBD_block, SBCOF) == 1500 * 8);
static_assert(offsetof(QORSBD_block, SBWGT) == 4500 * 8);
static_assert(offsetof(QORSBD_block, ISLK) == 6000 * 8);
static_assert(offsetof(QORSBD_block, NSLK) == 7500 * 8);
static_assert(sizeof(QORSBD_block) == 7501 * 8);

// Per-unit table: variable and equation counts and first positions; NMOD+1
// entries used.  Unit k owns equations IEPTR(k)..IEPTR(k+1)-1.
struct QORUTB_block {
  int64_t NVARU[qor::NU + 1];
  int64_t NEQU[qor::NU + 1];
  int64_t IVPTR[qor::NU + 1];
  int64_t IEPTR[qor::NU + 1];
  int64_t IJPTR[qor::NU + 1];
};
extern "C" QORUTB_block QORUTB;

// Unit table: count, evaluation order, offsets, unit numbers and names (entry
// NORD+1 names the objective pseudo-unit), and the plant table, which only a
// host fills.
struct QORMDL_block {
  int64_t NMOD;
  int64_t NORD;
  int64_t MODIDX[qor::NU + 1];
  int64_t MDVOFF[qor::NU + 1];
  int64_t MDUNIT[qor::NU + 1];
  char UNAME[qor::NU + 1][32];
  int64_t NPLANT;
  char PLTNAM[qor::kMaxPlants][32];
  int64_t PLTFST[qor::kMaxPlants];
  int64_t PLTLST[qor::kMaxPlants];
};
extern "C" QORMDL_block QORMDL;

// Per-unit strings: type and subtype separated by a comma, and model file.
struct QORUFL_block {
  char UTYP[qor::NU][80];
  char UFIL[qor::NU][80];
};
extern "C" QORUFL_block QORUFL;

// Last objective value of the direct-call objective routine.
struct QORFOB_block {
  double FVAL;
};
extern "C" QORFOB_block QORFOB;

// Record 1 of the binary model file: 384 integers (only the second is looked
// at) and the 1536 characters of its text part.
struct QORMVB_block {
  int64_t MVB[384];
};
extern "C" QORMVB_block QORMVB;

struct QORMVT_block {
  char MVT[1536];
};
extern "C" QORMVT_block QORMVT;

#endif
