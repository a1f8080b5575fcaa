// The host's parameter arrays IPARM and RPARM applied to the option words,
// one table row per element, and the two sizing factors taken before the
// workspaces are sized.
//
// An element counts only below its limit (99999999 for IPARM; 1e34, and a
// number, for RPARM); at or beyond it the element writes the three-line
// parameter error text on STD and is skipped.  A counting element outside
// its accepted range is ignored without a word.  The rows that depend on
// another element read the state as the pass has left it: the creep count
// (IPARM 3) and the creep step (RPARM 3) need Creep Mode on, and the line
// search iterations (IPARM 22) take their count from IPARM 23 as passed.
// An IPARM 23 at or above the limit counts as no count, and the product is
// computed without overflow.
#include "host/host_parameters.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "common/data_blocks.h"
#include "host/host_parameter_table.h"
#include "platform/edit.h"
#include "platform/views.h"
#include "runtime/message.h"

namespace qor::host {

namespace {

// Line Search Iterations without a count of its own: 5 steps.
constexpr int64_t kDefaultLineSearchCount = 5;

// Row k of each table describes element k.
template <class Row, size_t N>
consteval bool rows_in_order(const Row (&rows)[N], int64_t count) {
  if (static_cast<int64_t>(N) != count) return false;
  for (size_t k = 0; k < N; ++k)
    if (rows[k].element != static_cast<int64_t>(k) + 1) return false;
  return true;
}
static_assert(rows_in_order(kIparmRows, kIparmLen));
static_assert(rows_in_order(kRparmRows, kRparmLen));

bool creep_on() { return OPTCRP.ICREEP == 1; }

// The three lines of the parameter error text on STD, each after 5 blanks.
void parameter_error(std::string_view kind) {
  fmt::Line(msg::buffer_line(1))
      .t(6)
      .a("*** ERROR - Invalid QOR ")
      .a(kind)
      .a(" parameter value was");
  fmt::Line(msg::buffer_line(2)).t(6).a("            entered through the MORVEX kernel. Check");
  fmt::Line(msg::buffer_line(3)).t(6).a("            validity and resubmit the problem");
  msg::send("STD");
}

// Line Search Iterations from the sign (element 22, -1..1) and the count
// (element 23): a sign without a count gives 5 steps.  The product saturates
// instead of overflowing.
int64_t line_search_iterations(int64_t sign, int64_t count) {
  if (count >= kIparmLimit) count = 0;
  if (sign != 0 && count == 0) return sign * kDefaultLineSearchCount;
  int64_t product = 0;
  if (__builtin_mul_overflow(sign, count, &product))
    return (sign < 0) == (count < 0) ? kNoMax : kNoMin;
  return product;
}

void apply_integer(const IntRow& row, int64_t v, const Vec<const int64_t>& iparm) {
  if (v < row.lo || v > row.hi) return;
  switch (row.rule) {
    case IntRule::Word:
      *row.word = v;
      if (row.copy != nullptr) *row.copy = v;
      return;
    case IntRule::CreepCount:
      if (creep_on()) *row.word = v;
      return;
    case IntRule::LineSearch:
      *row.word = line_search_iterations(v, iparm(row.element + 1));
      return;
    case IntRule::NoRow:
      return;
    case IntRule::RealWord:
      *row.real = static_cast<double>(v);
      return;
    case IntRule::Logical:
      *row.word = logical(v == 1);
      return;
  }
}

void apply_real(const RealRow& row, double v) {
  const bool above = row.above_lo ? v > row.lo : v >= row.lo;
  if (!above || v > row.hi) return;
  if (row.needs_creep && !creep_on()) return;
  *row.word = v;
}

}  // namespace

void apply_sizing_factors(const int64_t* iparm) noexcept {
  const Vec<const int64_t> p(iparm);
  if (p(13) >= 2) QORHSL.LUWSF = p(13);
  if (p(14) >= 2) QORPM3.LA05FC = p(14);
}

void apply_host_parameters(const int64_t* iparm, const double* rparm) noexcept {
  const Vec<const int64_t> p(iparm);
  for (const IntRow& row : kIparmRows) {
    const int64_t v = p(row.element);
    if (v >= kIparmLimit) {
      parameter_error("integer");
      continue;
    }
    apply_integer(row, v, p);
  }
  const Vec<const double> r(rparm);
  for (const RealRow& row : kRparmRows) {
    const double v = r(row.element);
    if (!(v < kRparmLimit)) {  // NaN as well
      parameter_error("real");
      continue;
    }
    apply_real(row, v);
  }
}

}  // namespace qor::host
