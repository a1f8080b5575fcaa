// A host for whole solves by the SQP driver: it owns the problem arrays and
// the work arrays of one TestProblem, calls QORSQP and answers its requests
// directly (residuals, Jacobian, objective value and gradient, the start
// diagonal of the quasi-Newton Hessian), and records the stream of
// requests.  One lower and one upper bound entry per variable; the
// variables whose unit rows complete the first basis are the problem's
// decisions or, where it names none, those chosen by elimination on the
// Jacobian at the start point (free_variables.h), which the host moves
// onto its bounds first.
#ifndef QOR_TESTS_SQP_SQP_HOST_H
#define QOR_TESTS_SQP_SQP_HOST_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sqp/sqp_arrays.h"
#include "sqp/hs_problems.h"

namespace qor_test {

// The arrays and the call are those of the driver's test problem, sized
// and filled for the TestProblem.
// The settings of a run through the host interface, over the defaults:
// Creep Mode off (the consistency check then clears the creep iterations
// and the creep step), stores of 10 pairs, the LU lengths sized by the
// host, and tight tolerances with the unscaled residual measure.
void host_run_settings();

// A problem in two variables with bounds -10 and 10 and the equations
// whose Jacobian rows hold the columns `rows` (0-based).
TestProblem two_variable(std::string name, std::vector<double> x0,
                         std::function<double(const double*)> f,
                         std::function<void(const double*, double*)> g,
                         std::function<void(const double*, double*)> c,
                         std::function<void(const double*, double*)> jac,
                         std::vector<std::vector<int64_t>> rows);

class SqpHost : public SqpProblem {
 public:
  explicit SqpHost(const TestProblem& p);

  // Answers the request in IFLAG (-10, -15, -20, -25, -30) and sets the
  // resume code; false when IFLAG asks for nothing.
  bool answer();
  // From a fresh start (IFLAG 1, INFO 0) to the end of the solve, at most
  // `max_calls` calls.
  void solve(int64_t max_calls = 100000);

  // Called after every answered request with its code (tests inspect or
  // change the state there).
  std::function<void(int64_t request)> on_request;

  // Results in host units.
  double objective() const { return p_.objective(x.data()); }
  double max_violation() const;  // largest |c_i| and bound violation at x

  const TestProblem& problem() const { return p_; }

  // The requests in order (the IFLAG of every return that asked for one),
  // and the counts of evaluations.
  std::vector<int64_t> requests;
  int64_t residual_evaluations = 0, jacobian_evaluations = 0, diagonal_requests = 0;

 private:
  void residuals();
  void derivatives();
  void start_diagonal();
  void choose_free_variables();

  TestProblem p_;
};

}  // namespace qor_test

#endif
