// The parameter arrays IPARM and RPARM of a host that leaves every option
// as the settings give it (qor.ini, the problem-parameter file or the
// default).
#ifndef QOR_TESTS_HOST_NEUTRAL_PARAMETERS_H
#define QOR_TESTS_HOST_NEUTRAL_PARAMETERS_H

#include <array>
#include <cstdint>

#include "host/host_parameters.h"

namespace qor_test {

using Iparm = std::array<int64_t, qor::host::kIparmLen>;
using Rparm = std::array<double, qor::host::kRparmLen>;

// Every RPARM range excludes -1, and so does every IPARM range except those
// of element 17 (any print frequency; -1 is the default) and element 22
// (whose range -1..1 holds -1, so 2 stands there).
inline Iparm neutral_iparm() {
  Iparm p;
  p.fill(-1);
  p[22 - 1] = 2;
  return p;
}
inline Rparm neutral_rparm() {
  Rparm r;
  r.fill(-1.0);
  return r;
}

}  // namespace qor_test

#endif
