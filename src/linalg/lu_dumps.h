// The matrix dumps of the basis: the assembled triplets written at each
// analysis, as text (<MCUR>.MTX) or unformatted (<MCUR>.MBX), in the
// current directory.
#ifndef QOR_LINALG_LU_DUMPS_H
#define QOR_LINALG_LU_DUMPS_H

#include <cstdint>

namespace qor::linalg {

// kind 1: the text dump, 2: the unformatted dump, anything else: nothing.
// The header carries nqp, m and ne; then one entry per triplet e = 1..ne:
// column JCN(e), row IRN(e), value A(e).  A file that cannot be opened
// gives a one-line message on STD,OUT and no dump; a write that fails
// removes the partial file and says so the same way.
void write_matrix_dump(int64_t kind, int64_t nqp, int64_t m, int64_t ne, const int64_t* jcn,
                       const int64_t* irn, const double* a);

}  // namespace qor::linalg

#endif
