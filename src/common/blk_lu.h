// Blocks of the sparse linear algebra: the data block of the sparse-matrix
// library, the LU lengths, the state of the LA05-type update factors and
// the statistics of the last QP.
#ifndef QOR_COMMON_BLK_LU_H
#define QOR_COMMON_BLK_LU_H

#include <cstddef>
#include <cstdint>

#include "qor/qor_api.h"

// Data block of the sparse-matrix library (eight words; a host reads it by
// position).  Word 6 is not used by this library; it is kept as 8 bytes.
struct QORPRT_block {
  int64_t LUPRT;   // LU Statistics Print
  int64_t LUDUMP;  // Dump Matrix: 0 none, 1 text dump, 2 binary dump
  int64_t LUSTRA;  // LU Analysis Strategy 0..2
  int64_t LUWUSE;  // workspace of the last full factorisation
  double LUATHR;   // LU Analysis Threshold Parameter
  int64_t WORD6;
  int64_t LUSING;  // Singularity Handling Level
  int64_t LUSNGF;  // rank-deficiency flag of the last factorisation (logical)
};
extern "C" QOR_API QORPRT_block QORPRT;

static_assert(sizeof(QORPRT_block) == 8 * 8);
static_assert(offsetof(QORPRT_block, LUSTRA) == 2 * 8);
static_assert(offsetof(QORPRT_block, LUATHR) == 4 * 8);
static_assert(offsetof(QORPRT_block, LUSNGF) == 7 * 8);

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
