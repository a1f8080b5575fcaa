// The settings keyword table: solver options, LU/QP/active-set options and
// the model, file, debug and unit-list keywords, as one list in the order in
// which the reader tries them.  SET lines are no row: a line that no row
// takes and whose first key word begins with SET defines a user symbol.
//
// Each prefix is the part of a keyword's word that is compared: "MAX",
// "ITER" stand for MAXimum ITERations.
//
// Each row is the one record of its option: besides how a line sets the
// word, it states the word's start value (.starts: QOR_SETDEF gives it;
// .starts_at_load_zero: the zero of load time stands; .reader_starts: the
// reader's per-case array) and the range QOR_PARCHK holds it to (.held_to).
// A word that two rows set takes its start value from one of them.
// QOR_SETDEF, QOR_PARCHK and the settings state take their values from
// these rows (option_row finds the row of a word).
#ifndef QOR_SETTINGS_KEYWORD_TABLE_H
#define QOR_SETTINGS_KEYWORD_TABLE_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/data_blocks.h"
#include "settings/case_slots.h"
#include "settings/settings_keywords.h"
#include "settings/settings_state.h"

namespace qor::settings {

namespace rows {

using VK = ValueKind;

constexpr Pattern P(const char* a, const char* b = nullptr, const char* c = nullptr,
                    const char* d = nullptr) {
  return Pattern{{a, b, c, d}};
}
constexpr Target I(int64_t* p) {
  Target t;
  t.kind = Target::Kind::Int;
  t.i = p;
  return t;
}
constexpr Target R(double* p) {
  Target t;
  t.kind = Target::Kind::Real;
  t.r = p;
  return t;
}
template <std::size_t N>
constexpr Target T(char (&text)[N]) {
  Target t;
  t.kind = Target::Kind::Text;
  t.t = text;
  t.tlen = static_cast<int64_t>(N);
  return t;
}
constexpr Target per_case(int64_t (LineSearchArrays::*array)[kCases]) {
  Target t;
  t.kind = Target::Kind::PerCase;
  t.per_case = array;
  return t;
}

// A numeric or text row; with a slot a qualified line sets the slot.
constexpr Keyword num(int no, Pattern p, VK kind, Target t, int slot = -1) {
  Keyword k;
  k.no = static_cast<int16_t>(no);
  k.match[0] = p;
  k.kind = kind;
  k.target = t;
  k.slot = static_cast<int8_t>(slot);
  k.qualified = slot >= 0 ? Qualified::Slot : Qualified::SetWord;
  return k;
}
// A word-list row: the first listed prefix that begins the value wins.
constexpr Keyword list(int no, Pattern p, std::span<const WordCode> words, double else_code,
                       Target t, int slot = -1) {
  Keyword k = num(no, p, VK::Words, t, slot);
  k.words = words;
  k.else_code = else_code;
  return k;
}
// A word-list row on which any other text is an error.
constexpr Keyword checked(int no, Pattern p, std::span<const WordCode> words, Target t) {
  Keyword k = list(no, p, words, 0.0, t);
  k.else_error = true;
  return k;
}
constexpr Keyword special(int no, Pattern p, Handler h, Qualified q = Qualified::SetWord) {
  Keyword k = num(no, p, VK::None, Target{});
  k.handler = h;
  k.qualified = q;
  return k;
}
// A row whose handler sets its word and slot (and more) itself.
constexpr Keyword handled(int no, Pattern p, Handler h, Target t, int slot) {
  Keyword k = num(no, p, VK::None, t, slot);
  k.handler = h;
  return k;
}

// Yes or no: 1 for a value beginning with Y or ON, else 0.
inline constexpr WordCode kYes[] = {{"Y", 1}, {"ON", 1}};
constexpr Keyword yes(int no, Pattern p, Target t, int slot = -1) {
  return list(no, p, kYes, 0, t, slot);
}

inline constexpr WordCode kApproxJacobian[] = {{"Y", 0.01}, {"ON", 0.01}};
inline constexpr WordCode kLogicalYes[] = {{"Y", -1}, {"ON", -1}};
inline constexpr WordCode kYOnly[] = {{"Y", 1}};
inline constexpr WordCode kAnalysisStrategy[] = {{"A", 2}, {"N", 0}};
inline constexpr WordCode kFactorSpeed[] = {{"FAST", 2}, {"Y", 2}};
inline constexpr WordCode kDumpMatrix[] = {{"Y", 1}, {"ASCI", 1}, {"BIN", 2}};
inline constexpr WordCode kSolutionCase[] = {{"REC", 0}, {"OPT", 1}, {"PAR", 2}, {"SIM", 3}};
inline constexpr WordCode kCloseInitial[] = {{"Y", 11}, {"ON", 11}, {"ALL", 11},
                                            {"R", 0},  {"O", 1}};
inline constexpr WordCode kFactorData[] = {{"U", 1}, {"S", 0}};
inline constexpr WordCode kQpDiagnostics[] = {{"Y", 2}, {"ON", 2}, {"FU", 3}, {"BR", 1}};
inline constexpr WordCode kSearchMode[] = {{"AG", 0}, {"AD", 2}, {"SC", 3}};
inline constexpr WordCode kTrustMode[] = {{"FIX", 1}, {"YES", 1}, {"ON", 1}, {"PRO", 2}};
inline constexpr WordCode kAdvancedMethod[] = {{"ANY", 1}, {"ITE", 2}, {"OBJ", 3},
                                              {"RES", 4}, {"ALL", 5}};
inline constexpr WordCode kLineSearchMethod[] = {{"CO", -1}, {"AG", 1}};
inline constexpr WordCode kFileType[] = {{"ASC", 0}, {"BIN", 1}};
inline constexpr WordCode kElementSupport[] = {{"MO", 1}, {"CO", 2}};
inline constexpr WordCode kInitialActiveSet[] = {{"Y", 1}, {"ON", 1}, {"AUTO", 2}};
inline constexpr WordCode kDependency[] = {{"NO", 0}, {"OUT", 1}};
inline constexpr WordCode kInfeasibility[] = {{"NO", 0}, {"FULL", 2}};

// The rows in the order of the tests.
inline constexpr Keyword kRows[] = {
    num(1, P("MAX", "ITER"), VK::Int, I(&QORPM3.MAXIT), qslot::MAXIT)
        .starts(50).held_to(Range::NotNegative, "Maximum Iterations"),
    num(2, P("MIN", "ITER"), VK::Int, I(&QORPM3.MINIT), qslot::MINIT).starts(0),
    num(3, P("QP", "ITER", "PAR"), VK::Real, R(&OPTQPC.QPITPA), dslot::QPITPA).starts(10.0),
    num(4, P("LU", "ANAL", "THRE", "PARA"), VK::Real, R(&QORPRT.LUATHR), dslot::LUATHR).starts(2.0),
    list(5, P("LU", "ANAL", "STRA"), kAnalysisStrategy, 1, I(&QORPRT.LUSTRA), qslot::LUSTRA)
        .starts(1),
    list(6, P("LU", "FACT", "SPEE"), kFactorSpeed, 1, I(&OPTQPC.LUSPED), qslot::LUSPED).starts(1),
    num(7, P("MIN", "VARI", "VALU"), VK::Real, R(&QOROPX.VARMIN)).starts(0.0),
    num(8, P("MAX", "VARI", "VALU"), VK::Real, R(&QOROPX.VARMAX)).starts(1e37),
    list(9, P("DUMP", "MATR"), kDumpMatrix, 0, I(&QORPRT.LUDUMP), qslot::LUDUMP).starts(0),
    num(10, P("SING", "HAND", "LEVE"), VK::Int, I(&QORPRT.LUSING)).starts(0),
    num(11, P("PRIN", "FREQ"), VK::Int, I(&QORPM3.IPRINT), qslot::IPRINT).starts(-1),
    special(12, P("WORK", "SPAC"), Handler::ObsoleteWorkSpace),
    num(13, P("ACTI", "SET", "WORK"), VK::Int, I(&QORPM3.LA05FC)).starts(2),
    num(14, P("RESI", "CONV", "TOL"), VK::Real, R(&OPTCNV.ACCRES), dslot::ACCRES).starts(1e-6),
    num(15, P("OBJ", "CONV", "TOL"), VK::Real, R(&OPTCNV.ACCOBJ), dslot::ACCOBJ).starts(1e-6),
    num(16, P("NUM", "DER", "PERT"), VK::Real, R(&QORPM3.EPS), dslot::EPS)
        .starts(1e-6).held_to(Range::Positive, "Numerical Derivative Perturbation"),
    list(17, P("APPR", "JACO"), kApproxJacobian, 0.0, R(&OPTAPX.RATTOL), dslot::RATTOL),
    num(18, P("JACO", "APPR", "TOLE"), VK::Real, R(&OPTAPX.RATTOL), dslot::RATTOL).starts(0.0),
    handled(19, P("SOLU", "MODE"), Handler::SolutionMode, I(&OPTMOD.MODE), qslot::MODE).starts(0),
    num(20, P("JACO", "CALC", "FREQ"), VK::Int, I(&OPTMOD.NJAC), qslot::NJAC).starts(1),
    checked(21, P("SOLU", "CASE"), kSolutionCase, I(&QORCAS.ICASE)).with(Qualified::CheckOnly)
        .starts(1),
    num(22, P("UNST", "LU", "FACT"), VK::Int, I(&QORQPP.MATRIX2), qslot::MATRIX2).starts(1000),
    num(23, P("RIGO", "CONS", "UPDA"), VK::Int, I(&OPTQPC.MATRIX1)).with(Qualified::Ignore)
        .starts(20),
    list(24, P("CLOS", "INIT", "EQUA"), kCloseInitial, -1, I(&QOROPX.CLSINI)).starts(-1),
    num(25, P("INIT", "FLOW", "CYCL"), VK::Int, I(&QOROPX.FLOCYC)).starts(0),
    yes(26, P("SAVE", "MVD", "DATA"), I(&QORCAS.JSAVE), qslot::JSAVE)
        .or_match(P("SAVE", "MVD", "FILE"))
        .starts(1),
    yes(27, P("SAVE", "JDF", "FILE"), I(&QORCAS.JACSAV), qslot::JACSAV).starts(0),
    list(28, P("LU", "FACT", "DATA"), kFactorData, 2, I(&OPTQPC.ISAVE), qslot::ISAVE).starts(2),
    num(29, P("SQP", "HESS", "UPDA"), VK::Int, I(&QORPM3.NU1), qslot::NU1).with(Sizing::MP)
        .starts(10),
    num(30, P("PPD", "VERS"), VK::Int, I(&QORFVR.IPPDV)).starts(2),
    num(31, P("MVD", "VERS"), VK::Int, I(&QORFVR.MVDV)).starts(3),
    yes(32, P("SQP", "MODE", "INIT"), I(&QOROPX.SQPINI)).starts(1),
    yes(33, P("STEP", "BOUN"), I(&QOROPX.STPBND)).starts(1),
    yes(34, P("CHEC", "FLOA", "POIN", "ERRO"), I(&QORDBG.FPCK)).starts(1),
    num(35, P("NUM", "DER", "OFF"), VK::Real, R(&QOROPX.DEROFF)).starts(1.0),
    num(36, P("RELA", "BOUN", "TOL"), VK::Real, R(&QORBIG.RELAX)).starts(0.0),
    num(37, P("SMAL", "X", "VALU"), VK::Real, R(&QOROPX.SMALLX)).starts(1e-30),
    num(38, P("QP", "HESS", "UPDA"), VK::Int, I(&QORPM3.NU2), qslot::NU2).with(Sizing::KM)
        .starts(20),
    num(39, P("QP", "CONV", "TOLE"), VK::Real, R(&OPTQPC.SYSTOL), dslot::SYSTOL).starts(1e-10),
    num(40, P("INFI", "BOUN"), VK::Real, R(&QORBIG.BIGBND)).starts(1e20),
    num(41, P("INIT", "LINE", "SEAR", "WEIG"), VK::Real, R(&OPTCNV.MU), dslot::MU).starts(1e-6),
    num(42, P("LINE", "SEAR", "ALGO"), VK::IntNonNeg, I(&QORLSA.LSALG)).starts(3),
    num(43, P("NLR", "NOIS", "TOLE"), VK::Real, R(&QORNLT.NLRNSE)).starts(1e-8),
    num(44, P("MODE", "NLR", "PRIN", "TOLE"), VK::Real, R(&QORNLT.NLRPRT)).starts(0.01),
    num(45, P("QP", "SLAC", "VARI", "GRAD"), VK::Real, R(&QORQPP.PSIGRD), dslot::PSIGRD)
        .starts(1e15),
    num(46, P("TRUS", "REGI", "RADI"), VK::Real, R(&OPTCNV.RADIUS), dslot::RADIUS)
        .starts(1e20).held_to(Range::Positive, "Trust Region Radius"),
    yes(47, P("QP", "PRIN", "SWIT"), I(&QORQPP.JPRINT), qslot::JPRINT).starts(0),
    yes(48, P("LU", "STAT", "PRIN"), I(&QORPRT.LUPRT)).starts(0),
    list(49, P("LU", "BLOC", "TRIA"), kLogicalYes, 0, I(&QOROPX.LUBTF)).starts_at_load_zero(),
    list(50, P("QP", "PRIN", "DIAG"), kQpDiagnostics, 0, I(&OPTQPC.LPRINT), qslot::LPRINT)
        .starts(0),
    yes(51, P("VARI", "SCAL"), I(&OPTSCL.ISCFLG), qslot::ISCFLG).starts(1),
    num(52, P("ANAL", "DERI", "WORK", "SPAC"), VK::Int, I(&QOROPX.ADWORK)).starts(500000),
    list(53, P("CONV", "CRIT", "SCAL"), kYes, 2, I(&OPTCNV.ICONV), qslot::ICONV).starts(1),
    list(54, P("SEAR", "MODE"), kSearchMode, 1, I(&OPTSRM.ISTEP), qslot::ISTEP).starts(1),
    yes(55, P("OPEN", "REPO", "FILE"), I(&OPTRPF.RPTFILE), qslot::RPTFILE).starts(1),
    yes(56, P("ELIM", "SMAL", "NONZ"), I(&OPTAPX.IELIM), qslot::IELIM).starts(0),
    num(57, P("NONZ", "DROP", "TOLE"), VK::Real, R(&OPTDRP.XPRM), dslot::XPRM)
        .starts_at_load_zero().held_to(Range::NotNegative, "Nonzero Drop Tolerance"),
    num(58, P("LU", "DECO", "DENS", "SWIT"), VK::Real, R(&QORHSL.DNSSW)).starts(0.7),
    num(59, P("LU", "BLAS", "CONT", "LEVE"), VK::Int, I(&QORHSL.BLASLV)).starts(0),
    num(60, P("LU", "MINI", "BLOC", "SIZE"), VK::Int, I(&QORHSL.MINBLK)).starts(1),
    num(61, P("LU", "PIVO", "COLU", "SEAR"), VK::Int, I(&QORHSL.PIVCOL)).starts(15),
    num(62, P("LU", "PIVO", "THRE"), VK::Real, R(&QORHSL.PIVTHR)).starts(0.1),
    num(63, P("LU", "PIVO", "ZERO"), VK::Real, R(&QORHSL.PIVZER)).starts(1e-13),
    num(64, P("SEAR", "PARA"), VK::Real, R(&QORHES.HESVAL)).starts(1.0),
    num(65, P("LU", "FACT", "WORK", "SPAC"), VK::Int, I(&QORHSL.LUWSF))
        .or_match(P("LU", "WORK", "SPAC", "FACT")).starts(6),
    num(66, P("SPAR", "DETE", "ZERO", "TOLE"), VK::Real, R(&QOROPX.SDZTOL)).starts(1e-12),
    num(67, P("SPAR", "DETE", "PERT", "SIZE"), VK::Real, R(&QOROPX.SDPERT)).starts(0.1),
    num(68, P("SPAR", "DETE", "AVER", "NONZ"), VK::Int, I(&QOROPX.SDAVNZ)).starts(100),
    num(69, P("CREE", "ITER"), VK::Int, I(&OPTCRP.CITR), qslot::CITR).starts(10),
    num(70, P("CREE", "STEP", "SIZE"), VK::Real, R(&OPTCRP.STEP0), dslot::STEP0)
        .starts(0.1).held_to(Range::Positive, "Creep Step Size"),
    yes(71, P("CREE", "MODE"), I(&OPTCRP.ICREEP), qslot::ICREEP).starts(0),
    num(72, P("FIX", "TRUS", "ITER"), VK::Int, I(&QORHSL.NTRFIX), qslot::NTRFIX).starts(2),
    num(73, P("RAM", "TRUS", "ITER"), VK::Int, I(&QORHSL.NTRRMP), qslot::NTRRMP).starts(2),
    num(74, P("TRUS", "REGI", "SIZE"), VK::Real, R(&QORHSL.TRSIZE), dslot::TRSIZE)
        .starts(0.1).held_to(Range::Positive, "Trust Region Size"),
    list(75, P("TRUS", "MODE"), kTrustMode, 0, I(&QORHSL.ITRMOD), qslot::ITRMOD).starts(0),
    list(76, P("ADVA", "CONV", "METH"), kAdvancedMethod, 0, I(&OPTADV.IADVCM), qslot::IADVCM)
        .starts(0),
    num(77, P("ADVA", "CONV", "ITER"), VK::Int, I(&OPTADV.ADVITR), qslot::ADVITR).starts(100),
    num(78, P("ADVA", "CONV", "OBJE", "TOLE"), VK::Real, R(&OPTADV.ADVOBJ), dslot::ADVOBJ)
        .starts(1e-6),
    num(79, P("ADVA", "CONV", "RESI", "TOLE"), VK::Real, R(&OPTADV.ADVRES), dslot::ADVRES)
        .starts(1e-6),
    yes(80, P("GENE", "OBJE", "FUNC", "INCL"), I(&QOROPX.GENOBJ)).starts(0),
    num(81, P("AGGR", "LINE", "SEAR", "ITER"), VK::IntAbs, per_case(&LineSearchArrays::aggitr))
        .with(Qualified::PerCase).reader_starts(10),
    num(82, P("CONS", "LINE", "SEAR", "ITER"), VK::IntAbs, per_case(&LineSearchArrays::conitr))
        .with(Qualified::PerCase).reader_starts(10),
    list(83, P("LINE", "SEAR", "METH"), kLineSearchMethod, 0, per_case(&LineSearchArrays::lsmeth))
        .with(Qualified::PerCase).reader_starts(0),
    num(84, P("KWL", "INIT", "FILE"), VK::Text, T(QORKWL.KWL)),
    num(85, P("APPR", "FACT"), VK::None, Target{}),
    num(86, P("LU", "UPDA", "GROW", "TOLE"), VK::Real, R(&OPTAPX.UPDGRW), dslot::UPDGRW)
        .starts(0.0),
    num(87, P("LU", "UPDA", "SECA", "TOLE"), VK::Real, R(&OPTAPX.UPDSEC), dslot::UPDSEC)
        .starts(0.0),
    yes(88, P("VBRQ", "APPR", "FACT", "MESS"), I(&OPTAPX.IAFMSG), qslot::IAFMSG).starts(0),
    checked(89, P("QOR", "FILE", "TYPE"), kFileType, I(&QOROPX.MVFT)).starts(0),
    list(90, P("JACO", "ELEM", "SUPP"), kElementSupport, 0, I(&OPTSCL.DER), qslot::DER).starts(1),
    list(91, P("ANAL", "DERI"), kYOnly, 0, I(&OPTSCL.DER), qslot::DER).third_word_blank(),
    num(92, P("CONN", "TOGG", "SIZE"), VK::Int, I(&QORMDA.NTOGL)).starts(-1),
    special(93, P("INAC", "MODE"), Handler::InactiveModels),
    special(94, P("ACTI", "MODE"), Handler::ActiveModels),
    num(95, P("QOR", "DEBU"), VK::Int, I(&QORDBG.DQOR)).starts(0),
    num(96, P("X", "ZVK", "DEBU"), VK::Int, I(&QORDBG.DZVK)).starts(0),
    num(97, P("X", "DFN", "DEBU"), VK::Int, I(&QORDBG.DDFN)).starts(0),
    num(98, P("X", "SQP", "DEBU"), VK::Int, I(&QORDBG.DSQP)).starts(0),
    num(99, P("X", "QP", "DEBU"), VK::Int, I(&QORDBG.DQP)).starts(0),
    num(100, P("X", "KWL", "DEBU"), VK::Int, I(&QORDBG.DKWL)).starts(0),
    num(101, P("X", "LS", "DEBU"), VK::Int, I(&QORDBG.DLS)).starts(0),
    num(102, P("X", "FLAS", "DEBU"), VK::Int, I(&QORDBG.DFLA)).starts(0),
    num(103, P("X", "PROP", "DEBU"), VK::Int, I(&QORDBG.DPCL)).starts(0),
    num(104, P("X", "THER", "DEBU"), VK::Int, I(&QORDBG.DTHR)).starts(0),
    yes(105, P("READ", "CASE", "INPU", "FILE"), I(&OPTRDF.IRDCAS), qslot::IRDCAS)
        .starts_at_load_zero(),
    yes(106, P("READ", "MVU", "FILE"), I(&OPTRDF.IRDMVU), qslot::IRDMVU).starts_at_load_zero(),
    yes(107, P("SAVE", "SET", "FILE"), I(&OPTACT.ISVSET), qslot::ISVSET).starts(0),
    list(108, P("INIT", "ACTI", "SET"), kInitialActiveSet, 0, I(&OPTACT.ISETF), qslot::ISETF)
        .starts(0),
    yes(109, P("REPO", "INIT", "ACTI", "SET"), I(&OPTACT.IOPSET), qslot::IOPSET).starts(0),
    yes(110, P("MICR", "HAND"), I(&OPTACT.IMIFH), qslot::IMIFH).starts(0),
    num(111, P("MICR", "TOLE"), VK::Real, R(&OPTACT.TOLMIF), dslot::TOLMIF).starts(1e-12),
    num(112, P("MICR", "ATTE"), VK::Int, I(&OPTACT.MIFATT), qslot::MIFATT).starts(5),
    list(113, P("DEPE", "DIAG"), kDependency, 2, I(&OPTACT.IDEPDG), qslot::IDEPDG).starts(2),
    list(114, P("INFE", "REPO", "LEVE"), kInfeasibility, 1, I(&OPTACT.INFRPL), qslot::INFRPL)
        .starts(1),
    yes(115, P("SOLU", "CHEC"), I(&OPTCNV.ISOLCK)).starts(1),
};

}  // namespace rows

inline constexpr std::span<const Keyword> kKeywordTable = rows::kRows;

}  // namespace qor::settings

#endif
