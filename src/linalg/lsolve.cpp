// LSOLVE: compression of the row file or the column file of the LA05-type
// factors.  The entries of every row (column) are packed to the front of the
// file in their order; starts and counts follow, LROW (LCOL) becomes the new
// end and NCP counts one compression more.  Factors the layer holds
// (la05.h) are compressed there; whose held storage was given up, not at all.
#include "linalg/la05.h"
#include "qor/linalg.h"

extern "C" QOR_API void LSOLVE(double* A05,           // in/out: values (row file only)
                               int64_t* INDX,         // in/out: the file's index column
                               int64_t* IPS,          // in/out: starts (NQP)
                               const int64_t* NQP,
                               int64_t* IWC,          // in/out: counts (NQP)
                               const int64_t* IA,     // not used
                               const int64_t* LROWS)  // in: true for the row file
    noexcept {
  (void)IA;
  const bool rows = qor::is_true(*LROWS);
  double* values = A05;
  int64_t* index = INDX;
  if (qor::la05::held_file(values, index, rows) == qor::la05::Where::lost) return;
  qor::la05::compress_file(rows ? values : nullptr, index, IPS, *NQP, IWC,
                           rows ? LSOLVD.LROW : LSOLVD.LCOL);
}
