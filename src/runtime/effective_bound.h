// The effective bound of a variable for the active-set start of the QP, one
// implementation for QOR_GETLOWER and QOR_GETUPPER.
#ifndef QOR_RUNTIME_EFFECTIVE_BOUND_H
#define QOR_RUNTIME_EFFECTIVE_BOUND_H

#include <cstdint>

namespace qor::runtime {

enum class BoundSide { Lower, Upper };

// What the two entries pass, by address as they received it.  The arrays
// are read at the solver position J.
struct BoundQuery {
  const int64_t* J;
  const char* BNDTYP;
  int64_t BNDTYP_len;
  const double* X;
  const double* HOST_BOUND;  // XLB or XUB
  const double* STEPB;
  const double* UOMFAC;
  const int64_t* IUOM;
  const int64_t* NSLK;
  const int64_t* ISW;
  const int64_t* IUOMT;
};

// FOUND := 1 when the variable has a bound on `side` that is finite in
// display units, else 0; BOUND := that bound in internal units (left as it
// is for a bound type without a bound on that side).
void effective_bound(BoundSide side, const BoundQuery& q, int64_t* FOUND, double* BOUND) noexcept;

// Whether bound type `type` has a bound on `side`.
bool has_bound(char type, BoundSide side);
// The bound on `side` in force for a variable of bound type `type` around
// the point x, from the host's bound and the step bound (the rule of
// effective_bound, in the variable's own units, without the finiteness
// test).  A type without a bound on that side gives the host bound.
double bound_in_force(BoundSide side, char type, double x, double host, double step,
                      bool soft_bounds);

}  // namespace qor::runtime

#endif
