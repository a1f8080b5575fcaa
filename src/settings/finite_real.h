// The one test a real read from a settings file must pass before it is
// taken: both forms of the problem-parameter file and qor.ini refuse a value
// that is not finite (NaN, an infinity, an exponent beyond the range of a
// double such as 9D+999) as invalid data, and the option keeps its value.
// A value that underflows to 0 is finite and is taken; where an option must
// be positive, the option checks (QOR_PARCHK) correct it.
#ifndef QOR_SETTINGS_FINITE_REAL_H
#define QOR_SETTINGS_FINITE_REAL_H

#include <cmath>

namespace qor::settings {

inline bool finite_real(double v) { return std::isfinite(v); }

}  // namespace qor::settings

#endif
