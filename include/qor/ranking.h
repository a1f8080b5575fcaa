/* QOR: ranking of values by size for the diagnostic reports.
 *
 * QOR_SORT orders an index list so that the keys it points to fall from the
 * largest to the smallest (the keys do not move); QOR_SORTPOINT keeps the N
 * largest of a stream of offered values, with an identifier for each, in three
 * arrays that the caller owns.  A key that is not a number ranks below every
 * number.  IERR is always set to 0.
 */
#ifndef QOR_RANKING_H
#define QOR_RANKING_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* IND(1..N) permuted so that KEY(IND(1)) >= KEY(IND(2)) >= ... >= KEY(IND(N)). */
QOR_API void QOR_SORT(const int64_t* N, int64_t* IND, const double* KEY, int64_t* IERR) QOR_NOEXCEPT;

/* Offer value number K (1 starts a new list) with identifier ID and value VAL
 * to the top-N list IDS(N), IPTR(N), VALS(N); IPTR(1) is the slot of the
 * largest value once the list is full. */
QOR_API void QOR_SORTPOINT(const int64_t* K, const int64_t* ID, const double* VAL, const int64_t* N,
                           int64_t* IDS, int64_t* IPTR, double* VALS, int64_t* IERR) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
