// LSOLVE: compression of the row file or the column file of the LA05-type
// factors.  The entries of every row (column) are packed to the front of the
// file in their order; starts and counts follow, LROW (LCOL) becomes the new
// end and NCP counts one compression more.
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
  qor::la05::compress_file(rows ? A05 : nullptr, INDX, IPS, *NQP, IWC,
                           rows ? LSOLVD.LROW : LSOLVD.LCOL);
}
