// State of the running solve shared between the solver stages, the reports
// and the host interface.
#ifndef QOR_COMMON_BLK_SOLVER_H
#define QOR_COMMON_BLK_SOLVER_H

#include <cstdint>

// The run words offered to the host as the integer symbols BASE, MODE, ITER,
// CASE and STAT.
struct QORHST_block {
  int64_t BASE;    // 1 while the objective is evaluated at its base point
  int64_t MODSYM;  // Solution Mode taken at a fresh start
  int64_t ITRSYM;  // SQP iteration count
  int64_t CASE;    // solution case taken at a fresh start
  int64_t STAT;    // status of the SQP driver at its regular exits
};
extern "C" QORHST_block QORHST;

// Report stage and evaluation status (integer symbol INFO): 3 before the
// first iteration, 4 at each iteration report, 5 at the final report;
// negative when the host's model routine asks for an abort.  Further
// members added with the routines that own them.
struct QORINF_block {
  int64_t JSTAT;
};
extern "C" QORINF_block QORINF;

// Run timers in seconds.
struct QORTIM_block {
  double TSTART;  // clock at the start of the run
  double TFUNC;   // residual and objective evaluations
  double TJAC;    // Jacobian evaluations
  double TQPTOT;  // QP steps
};
extern "C" QORTIM_block QORTIM;

// Sections of the SQP work arrays and the iteration state.
struct QORSQW_block {
  int64_t NCON;    // constraints: equations and bound entries
  int64_t LHDIAG;  // positions in the real work array
  int64_t LRHOY;
  int64_t LRHOB;
  int64_t LYMAT;
  int64_t LBSMAT;
  int64_t LQPW;
  int64_t ITER;    // iteration number
  int64_t NPAIR;   // pairs in the quasi-Newton store
};
extern "C" QORSQW_block QORSQW;

struct QORSQL_block {
  int64_t LGLOLD;
  int64_t LGLNEW;
  int64_t LBD;
  int64_t LD;
  int64_t LYDIF;
  int64_t LXBEST;
  int64_t LRESBST;
  int64_t LIACTP;  // position in the integer work array
  int64_t LXSCAL;
};
extern "C" QORSQL_block QORSQL;

// Lengths and position of the QP work areas.
struct QORQPZ_block {
  int64_t NQPW;   // length of the real QP area
  int64_t LQPIW;  // position of the integer QP area
  int64_t NQPIW;  // length of the integer QP area
};
extern "C" QORQPZ_block QORQPZ;

// Residual measure, evaluation counters, the carried active count and the
// feasibility and stationarity of the last tested point;
// members added with the routines that own them.
struct QORCTR_block {
  double RESM;     // residual measure of the last convergence test
  int64_t NFEVAL;  // residual-only requests
  int64_t NJEVAL;  // Jacobian requests
  int64_t NACTP;   // active constraints carried to the next iteration
  double FEASM;    // feasibility of the point of the last convergence test
  double STATM;    // its stationarity (0 without degrees of freedom)
};
extern "C" QORCTR_block QORCTR;

// State of the QP step kept between iterations; members added with the
// routines that own them.
struct QORQPW_block {
  int64_t NWS0;    // size of the QP working set
  int64_t MTX2SV;  // Unstructured LU Factorizations taken at iteration 0
};
extern "C" QORQPW_block QORQPW;

// Measures kept by the convergence test between its calls.
struct QORCNV_block {
  double OBJMEA;
  double RESMEA;
};
extern "C" QORCNV_block QORCNV;

#endif
