// The slots of the per-case option store OPTCAS and the active option word
// that each one feeds.  Real slot Dk and integer slot Qk of case c are
// OPTCAS.CASRPA[c][k] and OPTCAS.CASIPA[c][k]; the column of case ICASE is
// c = ICASE (column ICASE+1 counted from 1).
//
// This is the one slot map of the library: the settings reader fills the
// case columns through it and the case map copies a column back through it.
#ifndef QOR_SETTINGS_CASE_SLOTS_H
#define QOR_SETTINGS_CASE_SLOTS_H

#include <cstdint>

#include "common/blocks.h"

namespace qor::settings {

// A real slot feeds its word; D8 also feeds the drop tolerance of the
// factorisation controls (`also`), which only the case map writes.
struct RealSlot {
  double* word;
  double* also;
};

inline constexpr RealSlot kRealSlotMap[kRealSlots] = {
    {&OPTCNV.ACCRES, nullptr},  // D0
    {&OPTCNV.ACCOBJ, nullptr},  // D1
    {&QORPM3.EPS, nullptr},     // D2
    {&OPTAPX.RATTOL, nullptr},  // D3
    {&OPTQPC.SYSTOL, nullptr},  // D4
    {&OPTCNV.MU, nullptr},      // D5
    {&QORQPP.PSIGRD, nullptr},  // D6
    {&OPTCNV.RADIUS, nullptr},  // D7
    {&OPTDRP.XPRM, &QORHSL.DRPTOL},  // D8
    {&OPTCRP.STEP0, nullptr},   // D9
    {&OPTAPX.UPDGRW, nullptr},  // D10
    {&OPTAPX.UPDSEC, nullptr},  // D11
    {&OPTQPC.QPITPA, nullptr},  // D12
    {&QORPRT.LUATHR, nullptr},  // D13
    {&QORHSL.TRSIZE, nullptr},  // D14
    {&OPTACT.TOLMIF, nullptr},  // D15
    {&OPTADV.ADVOBJ, nullptr},  // D16
    {&OPTADV.ADVRES, nullptr},  // D17
};

// Integer slots; Q2 and Q6 feed no active word (null) and are never set.
inline constexpr int64_t* kIntSlotMap[kIntSlots] = {
    &QORPM3.MAXIT,    // Q0
    &QORPM3.IPRINT,   // Q1
    nullptr,          // Q2
    &OPTMOD.MODE,     // Q3
    &OPTMOD.NJAC,     // Q4
    &QORQPP.MATRIX2,  // Q5
    nullptr,          // Q6
    &QORCAS.JSAVE,    // Q7
    &QORCAS.JACSAV,   // Q8
    &OPTQPC.ISAVE,    // Q9
    &QORPM3.NU1,      // Q10
    &QORPM3.NU2,      // Q11
    &QORQPP.JPRINT,   // Q12
    &OPTQPC.LPRINT,   // Q13
    &OPTSCL.ISCFLG,   // Q14
    &OPTCNV.ICONV,    // Q15
    &OPTSRM.ISTEP,    // Q16
    &OPTRPF.RPTFILE,  // Q17
    &OPTCRP.CITR,     // Q18
    &OPTCRP.JSTEP,    // Q19
    &OPTAPX.IAFMSG,   // Q20
    &OPTCRP.ICREEP,   // Q21
    &OPTAPX.IELIM,    // Q22
    &OPTSCL.DER,      // Q23
    &OPTRDF.IRDCAS,   // Q24
    &OPTRDF.IRDMVU,   // Q25
    &QORPRT.LUDUMP,   // Q26
    &QORPM3.MINIT,    // Q27
    &QORPRT.LUSTRA,   // Q28
    &OPTQPC.LUSPED,   // Q29
    &QORHSL.NTRFIX,   // Q30
    &QORHSL.ITRMOD,   // Q31
    &OPTACT.ISVSET,   // Q32
    &OPTACT.ISETF,    // Q33
    &OPTACT.IOPSET,   // Q34
    &OPTACT.IMIFH,    // Q35
    &OPTACT.MIFATT,   // Q36
    &OPTACT.IDEPDG,   // Q37
    &QORHSL.NTRRMP,   // Q38
    &OPTADV.IADVCM,   // Q39
    &OPTADV.ADVITR,   // Q40
    &OPTACT.INFRPL,   // Q41
};

// Copy the active words into case column c (0..3); slots without a word
// keep what they hold.  Returns false, changing nothing, for c outside 0..3.
inline bool store_active_in_column(int64_t c) {
  if (c < 0 || c >= kCases) return false;
  for (int64_t k = 0; k < kRealSlots; ++k) OPTCAS.CASRPA[c][k] = *kRealSlotMap[k].word;
  for (int64_t k = 0; k < kIntSlots; ++k)
    if (kIntSlotMap[k] != nullptr) OPTCAS.CASIPA[c][k] = *kIntSlotMap[k];
  return true;
}

// Copy case column c (0..3) into the active words, the integer slots first,
// then the real slots (D8 into both of its words).  Returns false, changing
// nothing, for c outside 0..3.
inline bool load_column_into_active(int64_t c) {
  if (c < 0 || c >= kCases) return false;
  for (int64_t k = 0; k < kIntSlots; ++k)
    if (kIntSlotMap[k] != nullptr) *kIntSlotMap[k] = OPTCAS.CASIPA[c][k];
  for (int64_t k = 0; k < kRealSlots; ++k) {
    *kRealSlotMap[k].word = OPTCAS.CASRPA[c][k];
    if (kRealSlotMap[k].also != nullptr) *kRealSlotMap[k].also = OPTCAS.CASRPA[c][k];
  }
  return true;
}

}  // namespace qor::settings

#endif
