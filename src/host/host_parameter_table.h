// The host's parameter arrays as one table each: IPARM(1..42) and
// RPARM(1..22), row k for element k, with the accepted range of each element
// and the option word it sets.  host_parameters.cpp applies them; the
// settings reference (docs/settings.md) names, for each keyword, the
// element that sets the same word, and lists the elements no keyword
// shares with their own texts.
#ifndef QOR_HOST_HOST_PARAMETER_TABLE_H
#define QOR_HOST_HOST_PARAMETER_TABLE_H

#include <cstdint>
#include <limits>
#include <string_view>

#include "common/data_blocks.h"

namespace qor::host {

inline constexpr int64_t kNoMin = std::numeric_limits<int64_t>::min();
inline constexpr int64_t kNoMax = std::numeric_limits<int64_t>::max();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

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
  // What the element sets, for the settings reference, when no keyword
  // sets the same word (that row's text serves for the others).
  std::string_view name = {};
};

inline constexpr IntRow kIparmRows[] = {
    {1, IntRule::Word, 1, kNoMax, &QORPM3.MAXIT},
    {2, IntRule::Word, 0, 1, &OPTCRP.ICREEP},
    {3, IntRule::CreepCount, 0, kNoMax, &OPTCRP.CITR},
    {4, IntRule::Word, 0, kNoMax, &QORPM3.MINIT},
    {5, IntRule::Word, 0, 3, &OPTSRM.ISTEP},
    {6, IntRule::Word, 0, 4, &QORLSA.LSALG},
    {7, IntRule::Word, 1, 2, &OPTQPC.LUSPED},
    {8, IntRule::Word, 0, 1, &OPTAPX.IELIM},
    {9, IntRule::Word, 0, 1, &QORCAS.JACSAV},
    {10, IntRule::Word, 0, 1, &QORSCREEN.SCR, nullptr, nullptr,
     "screen switch (integer symbol SCR)"},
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
    {22, IntRule::LineSearch, -1, 1, &OPTCRP.JSTEP, nullptr, nullptr,
     "Line Search Iterations: its sign (-1 conservative, 1 aggressive, 0 normal) times "
     "the count of element 23, or 5 when that is 0"},
    {23, IntRule::NoRow, 0, 0, nullptr, nullptr, nullptr, "the count of element 22"},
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
    {40, IntRule::Word, 0, 1, &QORHSL.ICNT10, nullptr, nullptr,
     "control value ICNTL(10) of the factorisation"},
    {41, IntRule::Word, 0, 1, &QORHSL.ICNT11, nullptr, nullptr,
     "control value ICNTL(11) of the factorisation"},
    {42, IntRule::Word, 0, 1, &QORFLTR.LFILTR, nullptr, nullptr,
     "1 accepts line-search steps by the filter instead of the merit function"},
};

struct RealRow {
  int64_t element;
  double lo, hi;             // accepted range, inclusive
  bool above_lo = false;     // the value must exceed lo
  bool needs_creep = false;  // only while Creep Mode is 1
  double* word = nullptr;
  std::string_view name = {};  // as for IntRow
};

inline constexpr RealRow kRparmRows[] = {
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
    {15, 0, 1, false, false, &QORFLTR.GAMMAT, "filter margin on the constraint violation"},
    {16, 0, 1, false, false, &QORFLTR.GAMMAF, "filter margin on the objective"},
    {17, 1e-6, kInf, false, false, &QORFLTR.DELTA, "switching-condition factor"},
    {18, 1, kInf, false, false, &QORFLTR.STHETA,
     "switching-condition exponent on the violation"},
    {19, 1, kInf, false, false, &QORFLTR.SPHI,
     "switching-condition exponent on the objective decrease"},
    {20, 0, 0.5, false, false, &QORFLTR.ETAPHI,
     "Armijo factor of the objective decrease test"},
    {21, 1e-6, kInf, false, false, &QORFLTR.MAXVLN,
     "upper limit of the violation accepted by the filter"},
    {22, 1e-6, kInf, false, false, &QORFLTR.MINVLN,
     "violation below which the switching condition applies"},
};

}  // namespace qor::host

#endif
