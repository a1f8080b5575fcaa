/* QOR: LA05-type sparse LU factors of a square matrix E of order NQP, kept in
 * the caller's arrays and updated one column at a time.
 *
 *   A05(IA)      values of the row file and the multipliers of the lower part
 *   IND(IA,2)    column 2: column numbers of the row file; column 1: row
 *                numbers of the column file; at the top both rows of each
 *                multiplier
 *   IP(NQP,2)    row starts (column 1) and column starts (column 2)
 *   IW05(NQP,k)  entry counts of rows (1) and columns (2), the rows (3) and
 *                columns (4) of the pivot sequence; LSOLVA needs k = 8
 *   W05(NQP)     work vector
 * Between calls the library keeps a few words of its own that belong to the
 * factors last made or updated (the drop tolerance, the unit of its
 * messages, the lengths of the lower part and of U, the compression count,
 * the ends of the two files); a host neither reads nor sets them.
 *
 * G is the status of the factors: not negative on success (the largest
 * magnitude met), -1 to -5 and -7 from LSOLVA, -6 (singular) and -7 (storage
 * too small) from LSOLVC.  A negative G handed back in makes LSOLVB and
 * LSOLVC refuse.
 */
#ifndef QOR_LINALG_H
#define QOR_LINALG_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Factorise the matrix of the NE05 entries A05(k) at (IND(k,1), IND(k,2)),
 * given in any order, with Markowitz pivoting and the threshold UPIV
 * (clamped to 2.3e-16 .. 1 in the caller's variable). */
QOR_API void LSOLVA(double* A05, int64_t* IND, const int64_t* NE05, const int64_t* IA,
                    const int64_t* NQP, int64_t* IP, int64_t* IW05, double* W05, double* G,
                    double* UPIV) QOR_NOEXCEPT;

/* Solve E x = RHS, or E^T x = RHS when LTRANS is true (logical), in place.
 * The plain solve leaves in W05 the right-hand side with the lower part
 * applied (what LSOLVC expects). */
QOR_API void LSOLVB(const double* A05, const int64_t* IND, const int64_t* IA, const int64_t* NQP,
                    int64_t* IP, const int64_t* IW05, double* W05, const double* G, double* RHS,
                    const int64_t* LTRANS) QOR_NOEXCEPT;

/* Replace column MCOL of E by the column whose plain-solve image is in W05
 * (as LSOLVB left it); UPIV is the threshold of the row interchanges. */
QOR_API void LSOLVC(double* A05, int64_t* IND, const int64_t* IA, const int64_t* NQP, int64_t* IP,
                    int64_t* IW05, double* W05, double* G, const double* UPIV,
                    const int64_t* MCOL) QOR_NOEXCEPT;

/* Compress the row file (LROWS true: A05, IND(.,2), IP(.,1), IW05(.,1)) or the
 * column file (LROWS false: IND(.,1), IP(.,2), IW05(.,2); A05 untouched).
 * IA is not used. */
QOR_API void LSOLVE(double* A05, int64_t* INDX, int64_t* IPS, const int64_t* NQP, int64_t* IWC,
                    const int64_t* IA, const int64_t* LROWS) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
