// The host's parameter arrays: IPARM, 42 integers, and RPARM, 22 reals,
// passed to every call of the solve entry and applied at each fresh start.
#ifndef QOR_HOST_HOST_PARAMETERS_H
#define QOR_HOST_HOST_PARAMETERS_H

#include <cstdint>

namespace qor::host {

inline constexpr int64_t kIparmLen = 42;
inline constexpr int64_t kRparmLen = 22;

// Elements at or above these limits (and an RPARM element that is not a
// number) are invalid: they write the parameter error text on STD.
inline constexpr int64_t kIparmLimit = 99999999;
inline constexpr double kRparmLimit = 1e34;

// The two factors the workspace sizing needs before the full pass:
// IPARM(13) >= 2 sets LUWSF, IPARM(14) >= 2 sets LA05FC.
void apply_sizing_factors(const int64_t* iparm /* (42) */) noexcept;

// The full pass, IPARM(1..42) then RPARM(1..22) in index order: each element
// in its accepted range replaces its option word, any other value leaves the
// word alone; an invalid element writes its error text.
void apply_host_parameters(const int64_t* iparm /* (42) */,
                           const double* rparm /* (22) */) noexcept;

}  // namespace qor::host

#endif
