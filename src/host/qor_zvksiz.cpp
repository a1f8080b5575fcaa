// QOR_ZVKSIZ: the workspace lengths a host allocates for a problem, and the
// problem path that the problem-parameter file is named after.
//
// The host calls it once to set the path, reads the problem-parameter file
// (PPDFIL, which fixes the LU work length), and calls it again for the
// lengths it allocates.  The path is the name argument from its first
// visible character, at most 255 characters of it, blank-padded: a name of
// any passed length is read within that length only.
#include <algorithm>
#include <cstdint>

#include "common/data_blocks.h"
#include "host/host_parameters.h"
#include "host/workspace_sizing.h"
#include "platform/ftext.h"
#include "qor/host.h"
#include "qor/sparse.h"
#include "runtime/string_ops.h"

namespace {

using qor::CText;

constexpr int64_t kPathLen = sizeof QORNAM.PRBNAM;

// The factorisation library learns the size: N+1 columns, N+NZ+1 entries.
void tell_problem_size(int64_t n, int64_t nz) {
  using Wide = __int128;
  auto narrow = [](Wide v) {
    return static_cast<int64_t>(std::clamp<Wide>(v, INT64_MIN, INT64_MAX));
  };
  const int64_t columns = narrow(Wide{n} + 1);
  const int64_t entries = narrow(Wide{n} + nz + 1);
  SP48_SET_PROBLEM_SIZE(&columns, &entries);
}

// PRBNAM := the path from its first visible character, blank-padded;
// LPRBNM := its visible length + 1.
void set_problem_path(CText name) {
  const qor::Text path = qor::text_of(QORNAM.PRBNAM);
  qor::ltrim(path, name.sub(1, kPathLen));
  QORNAM.LPRBNM = qor::strlen(path) + 1;
}

}  // namespace

extern "C" QOR_API void QOR_ZVKSIZ(const int64_t* N,   // in: variables
                                   const int64_t* M,   // in: equations
                                   const int64_t* NZ,  // in: Jacobian entries
                                   const int64_t* /*unused*/,
                                   const char* DIRNAM,    // in: problem path
                                   const int64_t* IPARM,  // in (42): host parameters
                                   int64_t* LIW,          // out: length of IW
                                   int64_t* LRW,          // out: length of RW
                                   int64_t* LCW,          // out: length of CW
                                   int64_t DIRNAM_len) noexcept {
  tell_problem_size(*N, *NZ);
  const bool own_factor_storage = USESPEXE() == 1;
  set_problem_path(CText(DIRNAM, DIRNAM_len));
  qor::host::apply_sizing_factors(IPARM);
  qor::host::size_workspaces(*N, *M, *NZ, own_factor_storage);
  *LIW = QORPTR.MINLIW;
  *LRW = QORPTR.MINLRW;
  *LCW = QORPTR.MINLCW;
}
