// What the basis solves (LINSYS), the column replacement (UPDTLU) and the
// permutation of results (COLSRT) share: the permutation itself, the
// magnitude of a signed basis position and the ERROR boxes of the two
// solver routines.
#ifndef QOR_LINALG_BASIS_SHARED_H
#define QOR_LINALG_BASIS_SHARED_H

#include <cstdint>
#include <string_view>

#include "runtime/message.h"

namespace qor::basis {

// INFO48(1) of a solve that ran out of memory, as the sparse layer gives it.
inline constexpr int64_t kSolveOutOfMemory = -5;

// |v|, and 0 (never a valid position) for the most negative value.
int64_t magnitude(int64_t v) noexcept;

// The body of COLSRT: x(i) := x(|icol(i)|) for i = 1..n.  false: the
// magnitudes are not a permutation of 1..n; the message has been sent and x
// is unchanged.
bool permute_by_columns(int64_t n, int64_t* iperm, const int64_t* icol, double* x) noexcept;

// The opening of an ERROR box of a solver routine: the frame, "  Error
// return from [QOR] solver subroutine <routine>" and the context line.
msg::Box error_box(std::string_view routine, std::string_view context);
// An empty line and "           INFO(1) = " with the value in 6 columns.
void info_line(msg::Box& box, int64_t info);
// An empty line and the label followed by G in 10 columns, 3 decimals,
// exponent letter D.
void real_line(msg::Box& box, std::string_view label, double g);
// An empty line and "  Action : Pick a different set of OPTIM variables".
void optim_action(msg::Box& box);

}  // namespace qor::basis

#endif
