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
#include "platform/edit.h"
#include "platform/views.h"
#include "runtime/message.h"

namespace qor::host {

namespace {

constexpr int64_t kNoMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kNoMax = std::numeric_limits<int64_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Line Search Iterations without a count of its own: 5 steps.
constexpr int64_t kDefaultLineSearchCount = 5;

enum class IntRule {
  Word,        // word := value (and its sizing copy, when there is one)
  CreepCount,  // Creep Iterations: only while Creep Mode is 1
  LineSearch,  // Line Search Iterations: element 22 times element 23
  NoRow,       // element 23: read only through element 22
  RealWord,    // QP Iteration Parameter, kept as a real
  Logical,     // LU Block Triangularization: 1 true, 0 false
};

struct IntRow {
  int64_t element;
  IntRule rule;
  int64_t lo, hi;  // accepted range, inclusive
  int64_t* word = nullptr;
  int64_t* copy = nullptr;  // sizing copy of the word (MP, KM)
  double* real = nullptr;
};

constexpr IntRow kIparmRows[] = {
    {1, IntRule::Word, 1, kNoMax, &QORPM3.MAXIT},
    {2, IntRule::Word, 0, 1, &OPTCRP.ICREEP},
    {3, IntRule::CreepCount, 0, kNoMax, &OPTCRP.CITR},
    {4, IntRule::Word, 0, kNoMax, &QORPM3.MINIT},
    {5, IntRule::Word, 0, 3, &OPTSRM.ISTEP},
    {6, IntRule::Word, 0, 4, &QORLSA.LSALG},
    {7, IntRule::Word, 1, 2, &OPTQPC.LUSPED},
    {8, IntRule::Word, 0, 1, &OPTAPX.IELIM},
    {9, IntRule::Word, 0, 1, &QORCAS.JACSAV},
    {10, IntRule::Word, 0, 1, &QORSCREEN.SCR},
    {11, IntRule::Word, 0, kNoMax, &QORPM3.NU1, &QORPM3.MP},
    {12, IntRule::Word, 0, kNoMax, &OPTQPC.MATRIX1},
    {13, IntRule::Word, 0, kNoMax, &QORHSL.LUWSF},
    {14, IntRule::Word, 0, kNoMax, &QORPM3.LA05FC},
    {15, IntRule::Word, 0, kNoMax, &QORHSL.PIVCOL},
    {16, IntRule::Word, 0, 1, &OPTSCL.ISCFLG},
    {17, IntRule::Word, kNoMin, kNoMax, &QORPM3.IPRINT},
    {18, IntRule::Word, 0, 1, &QORPRT.LUPRT},
    {19, IntRule::Word, 0, 1, &QORQPP.JPRINT},
    {20, IntRule::Word, 0, 5, &OPTADV.IADVCM},
    {21, IntRule::Word, 0, kNoMax, &OPTADV.ADVITR},
    {22, IntRule::LineSearch, -1, 1, &OPTCRP.JSTEP},
    {23, IntRule::NoRow, 0, 0},
    {24, IntRule::RealWord, 1, 10, nullptr, nullptr, &OPTQPC.QPITPA},
    {25, IntRule::Word, 0, kNoMax, &QORPM3.NU2, &QORPM3.KM},
    {26, IntRule::Word, 0, 1, &OPTACT.IMIFH},
    {27, IntRule::Word, 0, kNoMax, &OPTACT.MIFATT},
    {28, IntRule::Word, 0, 2, &QORPRT.LUSTRA},
    {29, IntRule::Logical, 0, 1, &QOROPX.LUBTF},
    {30, IntRule::Word, 1, kNoMax, &QORHSL.MINBLK},
    {31, IntRule::Word, 0, 3, &QORPRT.LUSING},
    {32, IntRule::Word, 0, 2, &OPTACT.IDEPDG},
    {33, IntRule::Word, 0, 1, &QORHSL.ITRMOD},
    {34, IntRule::Word, 0, kNoMax, &QORHSL.NTRFIX},
    {35, IntRule::Word, 0, kNoMax, &QORHSL.NTRRMP},
    {36, IntRule::Word, 0, 1, &OPTACT.ISVSET},
    {37, IntRule::Word, 0, 1, &OPTACT.ISETF},
    {38, IntRule::Word, 0, 1, &OPTACT.IOPSET},
    {39, IntRule::Word, 0, 2, &OPTACT.INFRPL},
    {40, IntRule::Word, 0, 1, &QORHSL.ICNT10},
    {41, IntRule::Word, 0, 1, &QORHSL.ICNT11},
    {42, IntRule::Word, 0, 1, &QORFLTR.LFILTR},
};

struct RealRow {
  int64_t element;
  double lo, hi;             // accepted range, inclusive
  bool above_lo = false;     // the value must exceed lo
  bool needs_creep = false;  // only while Creep Mode is 1
  double* word = nullptr;
};

constexpr RealRow kRparmRows[] = {
    {1, 0, kInf, false, false, &OPTCNV.ACCRES},
    {2, 0, kInf, false, false, &OPTCNV.ACCOBJ},
    {3, 0, kInf, true, true, &OPTCRP.STEP0},
    {4, 0, kInf, true, false, &OPTDRP.XPRM},
    {5, 1, kInf, false, false, &QORPRT.LUATHR},
    {6, 0, kInf, false, false, &OPTADV.ADVOBJ},
    {7, 0, kInf, false, false, &OPTADV.ADVRES},
    {8, 1e-9, 2, false, false, &QORHES.HESVAL},
    {9, 0, kInf, false, false, &OPTQPC.SYSTOL},
    {10, 0, kInf, false, false, &OPTACT.TOLMIF},
    {11, 0, 1, false, false, &QORHSL.DNSSW},
    {12, 0, 1, false, false, &QORHSL.PIVTHR},
    {13, 0, 1, false, false, &QORHSL.PIVZER},
    {14, 1e-6, 1, false, false, &QORHSL.TRSIZE},
    {15, 0, 1, false, false, &QORFLTR.GAMMAT},
    {16, 0, 1, false, false, &QORFLTR.GAMMAF},
    {17, 1e-6, kInf, false, false, &QORFLTR.DELTA},
    {18, 1, kInf, false, false, &QORFLTR.STHETA},
    {19, 1, kInf, false, false, &QORFLTR.SPHI},
    {20, 0, 0.5, false, false, &QORFLTR.ETAPHI},
    {21, 1e-6, kInf, false, false, &QORFLTR.MAXVLN},
    {22, 1e-6, kInf, false, false, &QORFLTR.MINVLN},
};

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
