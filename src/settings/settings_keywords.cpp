// The settings keyword table: solver options, LU/QP/active-set options and
// the model, file, debug and unit-list keywords, as one list in the order in
// which the reader tries them.  SET lines are no row: a line that no row
// takes and whose first key word begins with SET defines a user symbol.
//
// Each prefix is the part of a keyword's word that is compared: "MAX",
// "ITER" stand for MAXimum ITERations.
#include "settings/settings_keywords.h"

#include <cstring>

#include "common/blocks.h"

namespace qor::settings {

namespace {

using VK = ValueKind;

constexpr Pattern P(const char* a, const char* b = nullptr, const char* c = nullptr,
                    const char* d = nullptr) {
  return Pattern{{a, b, c, d}};
}
constexpr Target I(int64_t* p) {
  Target t;
  t.i = p;
  return t;
}
constexpr Target R(double* p) {
  Target t;
  t.r = p;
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

// Yes or no: 1 for a value beginning with Y or ON, else 0.
constexpr WordCode kYes[] = {{"Y", 1}, {"ON", 1}};
constexpr Keyword yes(int no, Pattern p, Target t, int slot = -1) {
  return list(no, p, kYes, 0, t, slot);
}

constexpr WordCode kApproxJacobian[] = {{"Y", 0.01}, {"ON", 0.01}};
constexpr WordCode kLogicalYes[] = {{"Y", -1}, {"ON", -1}};
constexpr WordCode kYOnly[] = {{"Y", 1}};
constexpr WordCode kAnalysisStrategy[] = {{"A", 2}, {"N", 0}};
constexpr WordCode kFactorSpeed[] = {{"FAST", 2}, {"Y", 2}};
constexpr WordCode kDumpMatrix[] = {{"Y", 1}, {"ASCI", 1}, {"BIN", 2}};
constexpr WordCode kSolutionCase[] = {{"REC", 0}, {"OPT", 1}, {"PAR", 2}, {"SIM", 3}};
constexpr WordCode kCloseInitial[] = {{"Y", 11}, {"ON", 11}, {"ALL", 11}, {"R", 0}, {"O", 1}};
constexpr WordCode kFactorData[] = {{"U", 1}, {"S", 0}};
constexpr WordCode kQpDiagnostics[] = {{"Y", 2}, {"ON", 2}, {"FU", 3}, {"BR", 1}};
constexpr WordCode kSearchMode[] = {{"AG", 0}, {"AD", 2}, {"SC", 3}};
constexpr WordCode kTrustMode[] = {{"FIX", 1}, {"YES", 1}, {"ON", 1}, {"PRO", 2}};
constexpr WordCode kAdvancedMethod[] = {{"ANY", 1}, {"ITE", 2}, {"OBJ", 3}, {"RES", 4}, {"ALL", 5}};
constexpr WordCode kLineSearchMethod[] = {{"CO", -1}, {"AG", 1}};
constexpr WordCode kFileType[] = {{"ASC", 0}, {"BIN", 1}};
constexpr WordCode kElementSupport[] = {{"MO", 1}, {"CO", 2}};
constexpr WordCode kInitialActiveSet[] = {{"Y", 1}, {"ON", 1}, {"AUTO", 2}};
constexpr WordCode kDependency[] = {{"NO", 0}, {"OUT", 1}};
constexpr WordCode kInfeasibility[] = {{"NO", 0}, {"FULL", 2}};

constexpr Keyword kTable[] = {
    num(1, P("MAX", "ITER"), VK::Int, I(&QORPM3.MAXIT), 0),
    num(2, P("MIN", "ITER"), VK::Int, I(&QORPM3.MINIT), 27),
    num(3, P("QP", "ITER", "PAR"), VK::Real, R(&OPTQPC.QPITPA), 12),
    num(4, P("LU", "ANAL", "THRE", "PARA"), VK::Real, R(&QORPRT.LUATHR), 13),
    list(5, P("LU", "ANAL", "STRA"), kAnalysisStrategy, 1, I(&QORPRT.LUSTRA), 28),
    list(6, P("LU", "FACT", "SPEE"), kFactorSpeed, 1, I(&OPTQPC.LUSPED), 29),
    num(7, P("MIN", "VARI", "VALU"), VK::Real, R(&QOROPX.VARMIN)),
    num(8, P("MAX", "VARI", "VALU"), VK::Real, R(&QOROPX.VARMAX)),
    list(9, P("DUMP", "MATR"), kDumpMatrix, 0, I(&QORPRT.LUDUMP), 26),
    num(10, P("SING", "HAND", "LEVE"), VK::Int, I(&QORPRT.LUSING)),
    num(11, P("PRIN", "FREQ"), VK::Int, I(&QORPM3.IPRINT), 1),
    special(12, P("WORK", "SPAC"), Handler::ObsoleteWorkSpace),
    num(13, P("ACTI", "SET", "WORK"), VK::Int, I(&QORPM3.LA05FC)),
    num(14, P("RESI", "CONV", "TOL"), VK::Real, R(&OPTCNV.ACCRES), 0),
    num(15, P("OBJ", "CONV", "TOL"), VK::Real, R(&OPTCNV.ACCOBJ), 1),
    num(16, P("NUM", "DER", "PERT"), VK::Real, R(&QORPM3.EPS), 2),
    list(17, P("APPR", "JACO"), kApproxJacobian, 0.0, R(&OPTAPX.RATTOL), 3),
    num(18, P("JACO", "APPR", "TOLE"), VK::Real, R(&OPTAPX.RATTOL), 3),
    special(19, P("SOLU", "MODE"), Handler::SolutionMode, Qualified::Slot),
    num(20, P("JACO", "CALC", "FREQ"), VK::Int, I(&OPTMOD.NJAC), 4),
    checked(21, P("SOLU", "CASE"), kSolutionCase, I(&QORCAS.ICASE)).with(Qualified::CheckOnly),
    num(22, P("UNST", "LU", "FACT"), VK::Int, I(&QORQPP.MATRIX2), 5),
    num(23, P("RIGO", "CONS", "UPDA"), VK::Int, I(&OPTQPC.MATRIX1)).with(Qualified::Ignore),
    list(24, P("CLOS", "INIT", "EQUA"), kCloseInitial, -1, I(&QOROPX.CLSINI)),
    num(25, P("INIT", "FLOW", "CYCL"), VK::Int, I(&QOROPX.FLOCYC)),
    yes(26, P("SAVE", "MVD", "DATA"), I(&QORCAS.JSAVE), 7).or_match(P("SAVE", "MVD", "FILE")),
    yes(27, P("SAVE", "JDF", "FILE"), I(&QORCAS.JACSAV), 8),
    list(28, P("LU", "FACT", "DATA"), kFactorData, 2, I(&OPTQPC.ISAVE), 9),
    num(29, P("SQP", "HESS", "UPDA"), VK::Int, I(&QORPM3.NU1), 10).with(Sizing::MP),
    num(30, P("PPD", "VERS"), VK::Int, I(&QORFVR.IPPDV)),
    num(31, P("MVD", "VERS"), VK::Int, I(&QORFVR.MVDV)),
    yes(32, P("SQP", "MODE", "INIT"), I(&QOROPX.SQPINI)),
    yes(33, P("STEP", "BOUN"), I(&QOROPX.STPBND)),
    yes(34, P("CHEC", "FLOA", "POIN", "ERRO"), I(&QORDBG.FPCK)),
    num(35, P("NUM", "DER", "OFF"), VK::Real, R(&QOROPX.DEROFF)),
    num(36, P("RELA", "BOUN", "TOL"), VK::Real, R(&QORBIG.RELAX)),
    num(37, P("SMAL", "X", "VALU"), VK::Real, R(&QOROPX.SMALLX)),
    num(38, P("QP", "HESS", "UPDA"), VK::Int, I(&QORPM3.NU2), 11).with(Sizing::KM),
    num(39, P("QP", "CONV", "TOLE"), VK::Real, R(&OPTQPC.SYSTOL), 4),
    num(40, P("INFI", "BOUN"), VK::Real, R(&QORBIG.BIGBND)),
    num(41, P("INIT", "LINE", "SEAR", "WEIG"), VK::Real, R(&OPTCNV.MU), 5),
    num(42, P("LINE", "SEAR", "ALGO"), VK::IntNonNeg, I(&QORLSA.LSALG)),
    num(43, P("NLR", "NOIS", "TOLE"), VK::Real, R(&QORNLT.NLRNSE)),
    num(44, P("MODE", "NLR", "PRIN", "TOLE"), VK::Real, R(&QORNLT.NLRPRT)),
    num(45, P("QP", "SLAC", "VARI", "GRAD"), VK::Real, R(&QORQPP.PSIGRD), 6),
    num(46, P("TRUS", "REGI", "RADI"), VK::Real, R(&OPTCNV.RADIUS), 7),
    yes(47, P("QP", "PRIN", "SWIT"), I(&QORQPP.JPRINT), 12),
    yes(48, P("LU", "STAT", "PRIN"), I(&QORPRT.LUPRT)),
    list(49, P("LU", "BLOC", "TRIA"), kLogicalYes, 0, I(&QOROPX.LUBTF)),
    list(50, P("QP", "PRIN", "DIAG"), kQpDiagnostics, 0, I(&OPTQPC.LPRINT), 13),
    yes(51, P("VARI", "SCAL"), I(&OPTSCL.ISCFLG), 14),
    num(52, P("ANAL", "DERI", "WORK", "SPAC"), VK::Int, I(&QOROPX.ADWORK)),
    list(53, P("CONV", "CRIT", "SCAL"), kYes, 2, I(&OPTCNV.ICONV), 15),
    list(54, P("SEAR", "MODE"), kSearchMode, 1, I(&OPTSRM.ISTEP), 16),
    yes(55, P("OPEN", "REPO", "FILE"), I(&OPTRPF.RPTFILE), 17),
    yes(56, P("ELIM", "SMAL", "NONZ"), I(&OPTAPX.IELIM), 22),
    num(57, P("NONZ", "DROP", "TOLE"), VK::Real, R(&OPTDRP.XPRM), 8),
    num(58, P("LU", "DECO", "DENS", "SWIT"), VK::Real, R(&QORHSL.DNSSW)),
    num(59, P("LU", "BLAS", "CONT", "LEVE"), VK::Int, I(&QORHSL.BLASLV)),
    num(60, P("LU", "MINI", "BLOC", "SIZE"), VK::Int, I(&QORHSL.MINBLK)),
    num(61, P("LU", "PIVO", "COLU", "SEAR"), VK::Int, I(&QORHSL.PIVCOL)),
    num(62, P("LU", "PIVO", "THRE"), VK::Real, R(&QORHSL.PIVTHR)),
    num(63, P("LU", "PIVO", "ZERO"), VK::Real, R(&QORHSL.PIVZER)),
    num(64, P("SEAR", "PARA"), VK::Real, R(&QORHES.HESVAL)),
    num(65, P("LU", "FACT", "WORK", "SPAC"), VK::Int, I(&QORHSL.LUWSF))
        .or_match(P("LU", "WORK", "SPAC", "FACT")),
    num(66, P("SPAR", "DETE", "ZERO", "TOLE"), VK::Real, R(&QOROPX.SDZTOL)),
    num(67, P("SPAR", "DETE", "PERT", "SIZE"), VK::Real, R(&QOROPX.SDPERT)),
    num(68, P("SPAR", "DETE", "AVER", "NONZ"), VK::Int, I(&QOROPX.SDAVNZ)),
    num(69, P("CREE", "ITER"), VK::Int, I(&OPTCRP.CITR), 18),
    num(70, P("CREE", "STEP", "SIZE"), VK::Real, R(&OPTCRP.STEP0), 9),
    yes(71, P("CREE", "MODE"), I(&OPTCRP.ICREEP), 21),
    num(72, P("FIX", "TRUS", "ITER"), VK::Int, I(&QORHSL.NTRFIX), 30),
    num(73, P("RAM", "TRUS", "ITER"), VK::Int, I(&QORHSL.NTRRMP), 38),
    num(74, P("TRUS", "REGI", "SIZE"), VK::Real, R(&QORHSL.TRSIZE), 14),
    list(75, P("TRUS", "MODE"), kTrustMode, 0, I(&QORHSL.ITRMOD), 31),
    list(76, P("ADVA", "CONV", "METH"), kAdvancedMethod, 0, I(&OPTADV.IADVCM), 39),
    num(77, P("ADVA", "CONV", "ITER"), VK::Int, I(&OPTADV.ADVITR), 40),
    num(78, P("ADVA", "CONV", "OBJE", "TOLE"), VK::Real, R(&OPTADV.ADVOBJ), 16),
    num(79, P("ADVA", "CONV", "RESI", "TOLE"), VK::Real, R(&OPTADV.ADVRES), 17),
    yes(80, P("GENE", "OBJE", "FUNC", "INCL"), I(&QOROPX.GENOBJ)),
    num(81, P("AGGR", "LINE", "SEAR", "ITER"), VK::IntAbs, I(&line_search.aggitr[0]))
        .with(Qualified::PerCase),
    num(82, P("CONS", "LINE", "SEAR", "ITER"), VK::IntAbs, I(&line_search.conitr[0]))
        .with(Qualified::PerCase),
    list(83, P("LINE", "SEAR", "METH"), kLineSearchMethod, 0, I(&line_search.lsmeth[0]))
        .with(Qualified::PerCase),
    num(84, P("KWL", "INIT", "FILE"), VK::Text, Target{nullptr, nullptr, QORKWL.KWL, 80}),
    num(85, P("APPR", "FACT"), VK::None, Target{}),
    num(86, P("LU", "UPDA", "GROW", "TOLE"), VK::Real, R(&OPTAPX.UPDGRW), 10),
    num(87, P("LU", "UPDA", "SECA", "TOLE"), VK::Real, R(&OPTAPX.UPDSEC), 11),
    yes(88, P("VBRQ", "APPR", "FACT", "MESS"), I(&OPTAPX.IAFMSG), 20),
    checked(89, P("QOR", "FILE", "TYPE"), kFileType, I(&QOROPX.MVFT)),
    list(90, P("JACO", "ELEM", "SUPP"), kElementSupport, 0, I(&OPTSCL.DER), 23),
    list(91, P("ANAL", "DERI"), kYOnly, 0, I(&OPTSCL.DER), 23).third_word_blank(),
    num(92, P("CONN", "TOGG", "SIZE"), VK::Int, I(&QORMDA.NTOGL)),
    special(93, P("INAC", "MODE"), Handler::InactiveModels),
    special(94, P("ACTI", "MODE"), Handler::ActiveModels),
    num(95, P("QOR", "DEBU"), VK::Int, I(&QORDBG.DQOR)),
    num(96, P("X", "ZVK", "DEBU"), VK::Int, I(&QORDBG.DZVK)),
    num(97, P("X", "DFN", "DEBU"), VK::Int, I(&QORDBG.DDFN)),
    num(98, P("X", "SQP", "DEBU"), VK::Int, I(&QORDBG.DSQP)),
    num(99, P("X", "QP", "DEBU"), VK::Int, I(&QORDBG.DQP)),
    num(100, P("X", "KWL", "DEBU"), VK::Int, I(&QORDBG.DKWL)),
    num(101, P("X", "LS", "DEBU"), VK::Int, I(&QORDBG.DLS)),
    num(102, P("X", "FLAS", "DEBU"), VK::Int, I(&QORDBG.DFLA)),
    num(103, P("X", "PROP", "DEBU"), VK::Int, I(&QORDBG.DPCL)),
    num(104, P("X", "THER", "DEBU"), VK::Int, I(&QORDBG.DTHR)),
    yes(105, P("READ", "CASE", "INPU", "FILE"), I(&OPTRDF.IRDCAS), 24),
    yes(106, P("READ", "MVU", "FILE"), I(&OPTRDF.IRDMVU), 25),
    yes(107, P("SAVE", "SET", "FILE"), I(&OPTACT.ISVSET), 32),
    list(108, P("INIT", "ACTI", "SET"), kInitialActiveSet, 0, I(&OPTACT.ISETF), 33),
    yes(109, P("REPO", "INIT", "ACTI", "SET"), I(&OPTACT.IOPSET), 34),
    yes(110, P("MICR", "HAND"), I(&OPTACT.IMIFH), 35),
    num(111, P("MICR", "TOLE"), VK::Real, R(&OPTACT.TOLMIF), 15),
    num(112, P("MICR", "ATTE"), VK::Int, I(&OPTACT.MIFATT), 36),
    list(113, P("DEPE", "DIAG"), kDependency, 2, I(&OPTACT.IDEPDG), 37),
    list(114, P("INFE", "REPO", "LEVE"), kInfeasibility, 1, I(&OPTACT.INFRPL), 41),
};

// The key word begins with the prefix.
bool begins_with(const char (&word)[kKeyWordLen], const char* prefix) {
  const size_t n = std::strlen(prefix);
  return n <= static_cast<size_t>(kKeyWordLen) && std::memcmp(word, prefix, n) == 0;
}

bool agrees(const Pattern& p, const char (&keyw)[kKeyWords][kKeyWordLen]) {
  if (p.word[0] == nullptr) return false;  // an unused second pattern
  for (int i = 0; i < 4; ++i)
    if (p.word[i] != nullptr && !begins_with(keyw[i], p.word[i])) return false;
  return true;
}

bool is_blank(const char (&word)[kKeyWordLen]) {
  for (char c : word)
    if (c != ' ') return false;
  return true;
}

}  // namespace

std::span<const Keyword> keyword_table() { return kTable; }

const Keyword* find_keyword(const char (&keyw)[kKeyWords][kKeyWordLen]) {
  for (const Keyword& k : kTable) {
    if (!agrees(k.match[0], keyw) && !agrees(k.match[1], keyw)) continue;
    if (k.third_blank && !is_blank(keyw[2])) continue;
    return &k;
  }
  return nullptr;
}

}  // namespace qor::settings
