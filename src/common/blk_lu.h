// Blocks of the sparse linear algebra: the LU lengths, the state of the
// LA05-type update factors and the statistics of the last QP.  QORPRT, the
// data block of the sparse-matrix layer, is exported: see qor/blocks.h.
#ifndef QOR_COMMON_BLK_LU_H
#define QOR_COMMON_BLK_LU_H

#include <cstdint>

#include "qor/blocks.h"

// LU factorisation work length from the problem-parameter file, and the
// largest LENL+LENU of the update factors seen in the current QP.
struct QORLUW_block {
  int64_t LICN;
  int64_t LUMAX;
};
extern "C" QORLUW_block QORLUW;

// State of the LA05-type update factors.
struct LSOLVD_block {
  double SMLPIV;  // entries of magnitude at most SMLPIV are dropped
  int64_t LP;     // unit of the messages written directly on a unit
  int64_t LENL;   // operations in the lower part
  int64_t LENU;   // entries of U
  int64_t NCP;    // compressions since the last reset
  int64_t LROW;   // last position of the row file
  int64_t LCOL;   // last position of the column file
};
extern "C" LSOLVD_block LSOLVD;

// Statistics of the last QP.
struct QPCNTS_block {
  double QPOBJ;
  int64_t QPCONV;  // termination code
  int64_t NADD;
  int64_t NRIG;    // successful column replacements of the current QP
  int64_t NPERM;
  int64_t NDROP;
  int64_t MONIT;
  int64_t QPITER;
};
extern "C" QPCNTS_block QPCNTS;

// Text field stored in the LU data file; nothing sets it, so the file
// carries 16 zero bytes there.  It stays zero (not blank) for that reason.
struct QORLUH_block {
  char FIELD[16];
};
extern "C" QORLUH_block QORLUH;

#endif
