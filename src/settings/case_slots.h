// The slots of the per-case option store OPTCAS and the active option word
// that each one feeds.  Real slot Dk and integer slot Qk of case c are
// OPTCAS.CASRPA[c][k] and OPTCAS.CASIPA[c][k]; the column of case ICASE is
// c = ICASE (column ICASE+1 counted from 1).
//
// Every slot has a name, the name of the word it feeds (dslot::XPRM is D8,
// qslot::LUDUMP is Q26); code and tests index the store by these names only.
// This is the one slot map of the library: the settings reader fills the
// case columns through it and the case map copies a column back through it.
#ifndef QOR_SETTINGS_CASE_SLOTS_H
#define QOR_SETTINGS_CASE_SLOTS_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/data_blocks.h"

namespace qor::settings {

// Real slots D0..D17.
namespace dslot {
enum : int8_t {
  ACCRES, ACCOBJ, EPS, RATTOL, SYSTOL, MU, PSIGRD, RADIUS, XPRM,
  STEP0, UPDGRW, UPDSEC, QPITPA, LUATHR, TRSIZE, TOLMIF, ADVOBJ, ADVRES,
};
}  // namespace dslot

// Integer slots Q0..Q41; Q2 and Q6 feed no word.
namespace qslot {
enum : int8_t {
  MAXIT, IPRINT, Q2_NO_WORD, MODE, NJAC, MATRIX2, Q6_NO_WORD, JSAVE, JACSAV, ISAVE,
  NU1, NU2, JPRINT, LPRINT, ISCFLG, ICONV, ISTEP, RPTFILE, CITR, JSTEP,
  IAFMSG, ICREEP, IELIM, DER, IRDCAS, IRDMVU, LUDUMP, MINIT, LUSTRA, LUSPED,
  NTRFIX, ITRMOD, ISVSET, ISETF, IOPSET, IMIFH, MIFATT, IDEPDG, NTRRMP, IADVCM,
  ADVITR, INFRPL,
};
}  // namespace qslot

static_assert(dslot::ADVRES + 1 == kRealSlots && qslot::INFRPL + 1 == kIntSlots);

// A real slot feeds its word; D8 also feeds the drop tolerance of the
// factorisation controls (`also`), which only the case map writes.
struct RealSlot {
  double* word;
  double* also;
};

namespace slot_map_detail {

struct RealEntry {
  int8_t slot;
  double* word;
  double* also = nullptr;
};
struct IntEntry {
  int8_t slot;
  int64_t* word;
};

inline constexpr RealEntry kReal[] = {
    {dslot::ACCRES, &OPTCNV.ACCRES}, {dslot::ACCOBJ, &OPTCNV.ACCOBJ},
    {dslot::EPS, &QORPM3.EPS},       {dslot::RATTOL, &OPTAPX.RATTOL},
    {dslot::SYSTOL, &OPTQPC.SYSTOL}, {dslot::MU, &OPTCNV.MU},
    {dslot::PSIGRD, &QORQPP.PSIGRD}, {dslot::RADIUS, &OPTCNV.RADIUS},
    {dslot::XPRM, &OPTDRP.XPRM, &QORHSL.DRPTOL},
    {dslot::STEP0, &OPTCRP.STEP0},   {dslot::UPDGRW, &OPTAPX.UPDGRW},
    {dslot::UPDSEC, &OPTAPX.UPDSEC}, {dslot::QPITPA, &OPTQPC.QPITPA},
    {dslot::LUATHR, &QORPRT.LUATHR}, {dslot::TRSIZE, &QORHSL.TRSIZE},
    {dslot::TOLMIF, &OPTACT.TOLMIF}, {dslot::ADVOBJ, &OPTADV.ADVOBJ},
    {dslot::ADVRES, &OPTADV.ADVRES},
};

inline constexpr IntEntry kInt[] = {
    {qslot::MAXIT, &QORPM3.MAXIT},     {qslot::IPRINT, &QORPM3.IPRINT},
    {qslot::Q2_NO_WORD, nullptr},      {qslot::MODE, &OPTMOD.MODE},
    {qslot::NJAC, &OPTMOD.NJAC},       {qslot::MATRIX2, &QORQPP.MATRIX2},
    {qslot::Q6_NO_WORD, nullptr},      {qslot::JSAVE, &QORCAS.JSAVE},
    {qslot::JACSAV, &QORCAS.JACSAV},   {qslot::ISAVE, &OPTQPC.ISAVE},
    {qslot::NU1, &QORPM3.NU1},         {qslot::NU2, &QORPM3.NU2},
    {qslot::JPRINT, &QORQPP.JPRINT},   {qslot::LPRINT, &OPTQPC.LPRINT},
    {qslot::ISCFLG, &OPTSCL.ISCFLG},   {qslot::ICONV, &OPTCNV.ICONV},
    {qslot::ISTEP, &OPTSRM.ISTEP},     {qslot::RPTFILE, &OPTRPF.RPTFILE},
    {qslot::CITR, &OPTCRP.CITR},       {qslot::JSTEP, &OPTCRP.JSTEP},
    {qslot::IAFMSG, &OPTAPX.IAFMSG},   {qslot::ICREEP, &OPTCRP.ICREEP},
    {qslot::IELIM, &OPTAPX.IELIM},     {qslot::DER, &OPTSCL.DER},
    {qslot::IRDCAS, &OPTRDF.IRDCAS},   {qslot::IRDMVU, &OPTRDF.IRDMVU},
    {qslot::LUDUMP, &QORPRT.LUDUMP},   {qslot::MINIT, &QORPM3.MINIT},
    {qslot::LUSTRA, &QORPRT.LUSTRA},   {qslot::LUSPED, &OPTQPC.LUSPED},
    {qslot::NTRFIX, &QORHSL.NTRFIX},   {qslot::ITRMOD, &QORHSL.ITRMOD},
    {qslot::ISVSET, &OPTACT.ISVSET},   {qslot::ISETF, &OPTACT.ISETF},
    {qslot::IOPSET, &OPTACT.IOPSET},   {qslot::IMIFH, &OPTACT.IMIFH},
    {qslot::MIFATT, &OPTACT.MIFATT},   {qslot::IDEPDG, &OPTACT.IDEPDG},
    {qslot::NTRRMP, &QORHSL.NTRRMP},   {qslot::IADVCM, &OPTADV.IADVCM},
    {qslot::ADVITR, &OPTADV.ADVITR},   {qslot::INFRPL, &OPTACT.INFRPL},
};

// Each list names every slot once, in slot order.
template <class Entry, std::size_t N>
constexpr bool in_slot_order(const Entry (&list)[N], int64_t slots) {
  if (static_cast<int64_t>(N) != slots) return false;
  for (std::size_t k = 0; k < N; ++k)
    if (list[k].slot != static_cast<int64_t>(k)) return false;
  return true;
}
static_assert(in_slot_order(kReal, kRealSlots) && in_slot_order(kInt, kIntSlots));

constexpr std::array<RealSlot, kRealSlots> real_map() {
  std::array<RealSlot, kRealSlots> m{};
  for (const RealEntry& e : kReal) m[e.slot] = {e.word, e.also};
  return m;
}
constexpr std::array<int64_t*, kIntSlots> int_map() {
  std::array<int64_t*, kIntSlots> m{};
  for (const IntEntry& e : kInt) m[e.slot] = e.word;
  return m;
}

}  // namespace slot_map_detail

// The word of every slot, indexed by slot.
inline constexpr std::array<RealSlot, kRealSlots> kRealSlotMap = slot_map_detail::real_map();
inline constexpr std::array<int64_t*, kIntSlots> kIntSlotMap = slot_map_detail::int_map();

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
