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
#include <string_view>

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
inline constexpr WordCode kHessianStore[] = {{"RES", 0}, {"ROL", 1}};
inline constexpr WordCode kFirstPhaseLimit[] = {{"DEG", 0}, {"BOU", 1}};
inline constexpr WordCode kCurvatureTest[] = {{"ABS", 0}, {"OBJ", 1}};
inline constexpr WordCode kSmallStep[] = {{"END", 0}, {"DRO", 1}, {"STA", 2}};
inline constexpr WordCode kWatchdogReference[] = {{"ANY", 0}, {"BES", 1}};

// The meaning of the words that the library stores and offers without
// reading them itself.
inline constexpr std::string_view kKept = "kept for the host: no routine of the library reads it";

// The rows in the order of the tests.
inline constexpr Keyword kRows[] = {
    num(1, P("MAX", "ITER"), VK::Int, I(&QORPM3.MAXIT), qslot::MAXIT)
        .starts(50).held_to(Range::NotNegative, "Maximum Iterations")
        .doc("Maximum Iterations", "the most SQP iterations of a solve"),
    num(2, P("MIN", "ITER"), VK::Int, I(&QORPM3.MINIT), qslot::MINIT).starts(0)
        .doc("Minimum Iterations",
             "the SQP iterations a solve makes at least before it may end converged"),
    num(3, P("QP", "ITER", "PAR"), VK::Real, R(&OPTQPC.QPITPA), dslot::QPITPA).starts(10.0)
        .doc("QP Iteration Parameter",
             "the iteration limit of one QP as a multiple of its degrees of freedom"),
    num(4, P("LU", "ANAL", "THRE", "PARA"), VK::Real, R(&QORPRT.LUATHR), dslot::LUATHR).starts(2.0)
        .doc("LU Analysis Threshold Parameter",
             "the factor of the workspace of the last full factorisation that the fast "
             "refactorisation may use before it gives way to a new analysis"),
    list(5, P("LU", "ANAL", "STRA"), kAnalysisStrategy, 1, I(&QORPRT.LUSTRA), qslot::LUSTRA)
        .starts(1)
        .doc("LU Analysis Strategy",
             "2 (Always) analyses the basis afresh at every QP; 0 and 1 keep the analysis "
             "while it serves"),
    list(6, P("LU", "FACT", "SPEE"), kFactorSpeed, 1, I(&OPTQPC.LUSPED), qslot::LUSPED).starts(1)
        .doc("LU Factorization Speed",
             "2 (Fast) takes the fast refactorisation path on a basis whose pattern was "
             "analysed; 1 the normal factorisation. Eliminate Small Nonzeros on sets it to 1"),
    num(7, P("MIN", "VARI", "VALU"), VK::Real, R(&QOROPX.VARMIN)).starts(0.0)
        .doc("Minimum Variable Value", kKept),
    num(8, P("MAX", "VARI", "VALU"), VK::Real, R(&QOROPX.VARMAX)).starts(1e37)
        .doc("Maximum Variable Value", kKept),
    list(9, P("DUMP", "MATR"), kDumpMatrix, 0, I(&QORPRT.LUDUMP), qslot::LUDUMP).starts(0)
        .doc("Dump Matrix",
             "1 writes each factorised basis as a text matrix dump (MTX), 2 as a binary one "
             "(MBX); 0 none"),
    num(10, P("SING", "HAND", "LEVE"), VK::Int, I(&QORPRT.LUSING)).starts(0)
        .doc("Singularity Handling Level",
             "how a singular basis is handled in the factorisation and the QP, 0 to 3"),
    num(11, P("PRIN", "FREQ"), VK::Int, I(&QORPM3.IPRINT), qslot::IPRINT).starts(-1)
        .doc("Print Frequency",
             "0 silences the message writer; otherwise the progress report every |n| "
             "iterations"),
    special(12, P("WORK", "SPAC"), Handler::ObsoleteWorkSpace)
        .doc("Work Space",
             "obsolete: an INFORMATION box names LU Factorization Work Space instead; "
             "nothing is set"),
    num(13, P("ACTI", "SET", "WORK"), VK::Int, I(&QORPM3.LA05FC)).starts(2)
        .doc("Active Set Workspace",
             "the factor of the storage of the update factors of the basis (LA05-type) in "
             "the workspaces"),
    num(14, P("RESI", "CONV", "TOL"), VK::Real, R(&OPTCNV.ACCRES), dslot::ACCRES).starts(1e-6)
        .doc("Residual Convergence Tolerance",
             "the largest residual measure at which a solve is converged (see Convergence "
             "Criteria Scaling)"),
    num(15, P("OBJ", "CONV", "TOL"), VK::Real, R(&OPTCNV.ACCOBJ), dslot::ACCOBJ).starts(1e-6)
        .doc("Objective Convergence Tolerance",
             "the largest objective measure |g'd| / max(|f|,1) at which a solve is converged"),
    num(16, P("NUM", "DER", "PERT"), VK::Real, R(&QORPM3.EPS), dslot::EPS)
        .starts(1e-6).held_to(Range::Positive, "Numerical Derivative Perturbation")
        .doc("Numerical Derivative Perturbation",
             "the derivative perturbation size the solver report shows (the direct-call "
             "objective routines take their step from their caller)"),
    list(17, P("APPR", "JACO"), kApproxJacobian, 0.0, R(&OPTAPX.RATTOL), dslot::RATTOL)
        .doc("Approximate Jacobian",
             "Yes sets the Jacobian Approximation Tolerance to 0.01, No to 0"),
    num(18, P("JACO", "APPR", "TOLE"), VK::Real, R(&OPTAPX.RATTOL), dslot::RATTOL).starts(0.0)
        .doc("Jacobian Approximation Tolerance",
             "a unit whose nonlinearity ratio lies within this tolerance of 1 gets Jacobian "
             "mode 0 (approximated)"),
    handled(19, P("SOLU", "MODE"), Handler::SolutionMode, I(&OPTMOD.MODE), qslot::MODE).starts(0)
        .doc("Solution Mode",
             "OFFLINE 0, ONLINE 1, ONLINE:B 2, ONLINE:C 3; OFFLINE:B also sets Read Case "
             "Input File, UPDATE Read MVU File"),
    num(20, P("JACO", "CALC", "FREQ"), VK::Int, I(&OPTMOD.NJAC), qslot::NJAC).starts(1)
        .doc("Jacobian Calculation Frequency",
             "a new Jacobian every n-th accepted step (at least 1 in a host's solve)"),
    checked(21, P("SOLU", "CASE"), kSolutionCase, I(&QORCAS.ICASE)).with(Qualified::CheckOnly)
        .starts(1)
        .doc("Solution Case",
             "the solution case: RECONCILE 0, OPTIMIZE 1, PARAMETER 2, SIMULATE 3; in a "
             "host's solve the host's case always wins"),
    num(22, P("UNST", "LU", "FACT"), VK::Int, I(&QORQPP.MATRIX2), qslot::MATRIX2).starts(1000)
        .doc("Unstructured LU Factorizations",
             "the SQP iteration from which the QP factorises its basis without its structure "
             "(QP mode 3 instead of 2); the checks raise it above Maximum Iterations when "
             "nonzeros are dropped"),
    num(23, P("RIGO", "CONS", "UPDA"), VK::Int, I(&OPTQPC.MATRIX1)).with(Qualified::Ignore)
        .starts(20)
        .doc("Rigorous Constraint Updates",
             "the column replacements of the basis before a new full factorisation"),
    list(24, P("CLOS", "INIT", "EQUA"), kCloseInitial, -1, I(&QOROPX.CLSINI)).starts(-1)
        .doc("Close Initial Equations", kKept),
    num(25, P("INIT", "FLOW", "CYCL"), VK::Int, I(&QOROPX.FLOCYC)).starts(0)
        .doc("Initial Flow Cycle", kKept),
    yes(26, P("SAVE", "MVD", "DATA"), I(&QORCAS.JSAVE), qslot::JSAVE)
        .or_match(P("SAVE", "MVD", "FILE"))
        .starts(1)
        .doc("Save MVD data", kKept),
    yes(27, P("SAVE", "JDF", "FILE"), I(&QORCAS.JACSAV), qslot::JACSAV).starts(0)
        .doc("Save JDF File", "1 writes the Jacobian data file at the end of a solve"),
    list(28, P("LU", "FACT", "DATA"), kFactorData, 2, I(&OPTQPC.ISAVE), qslot::ISAVE).starts(2)
        .doc("LU Factorization Data",
             "the LU data file: 1 (Use) starts from the pattern saved in it, 0 (Save) saves "
             "it, 2 neither"),
    num(29, P("SQP", "HESS", "UPDA"), VK::Int, I(&QORPM3.NU1), qslot::NU1).with(Sizing::MP)
        .starts(10)
        .doc("SQP Hessian Updates",
             "the quasi-Newton pairs the Hessian approximation keeps; the workspace sizing "
             "takes the largest of the four cases"),
    num(30, P("PPD", "VERS"), VK::Int, I(&QORFVR.IPPDV)).starts(2)
        .doc("PPD Version", "the form of the problem-parameter file: 1 positional, 2 keyword"),
    num(31, P("MVD", "VERS"), VK::Int, I(&QORFVR.MVDV)).starts(3)
        .doc("MVD Version",
             "the form in which the type letters are shown: 1 the long texts, 2 and 3 "
             "the short ones"),
    yes(32, P("SQP", "MODE", "INIT"), I(&QOROPX.SQPINI)).starts(1)
        .doc("SQP Model Initialization", kKept),
    yes(33, P("STEP", "BOUN"), I(&QOROPX.STPBND)).starts(1)
        .doc("Step Bounding", kKept),
    yes(34, P("CHEC", "FLOA", "POIN", "ERRO"), I(&QORDBG.FPCK)).starts(1)
        .doc("Check Floating Point Errors", "offered to the host as the integer symbol FPCK"),
    num(35, P("NUM", "DER", "OFF"), VK::Real, R(&QOROPX.DEROFF)).starts(1.0)
        .doc("Numerical Derivative Offset",
             "the offset d of the finite-difference step PERT x (|x| + d) of the direct-call "
             "objective routines"),
    num(36, P("RELA", "BOUN", "TOL"), VK::Real, R(&QORBIG.RELAX)).starts(0.0)
        .doc("Relative Bound Tolerance",
             "the widening of the bounds of variables of bound type R, relative to the value"),
    num(37, P("SMAL", "X", "VALU"), VK::Real, R(&QOROPX.SMALLX)).starts(1e-30)
        .doc("Small X Value", kKept),
    num(38, P("QP", "HESS", "UPDA"), VK::Int, I(&QORPM3.NU2), qslot::NU2).with(Sizing::KM)
        .starts(20)
        .doc("QP Hessian Updates",
             "the updates of the reduced Hessian a QP keeps; the workspace sizing takes the "
             "largest of the four cases"),
    num(39, P("QP", "CONV", "TOLE"), VK::Real, R(&OPTQPC.SYSTOL), dslot::SYSTOL).starts(1e-10)
        .doc("QP Convergence Tolerance", "the optimality tolerance of the QP"),
    num(40, P("INFI", "BOUN"), VK::Real, R(&QORBIG.BIGBND)).starts(1e20)
        .doc("Infinite Bound", "a bound beyond 0.9 times this value counts as no bound"),
    num(41, P("INIT", "LINE", "SEAR", "WEIG"), VK::Real, R(&OPTCNV.MU), dslot::MU).starts(1e-6)
        .doc("Initial Line Search Weight",
             "the start penalty weight of every constraint in the merit function"),
    num(42, P("LINE", "SEAR", "ALGO"), VK::IntNonNeg, I(&QORLSA.LSALG)).starts(5)
        .doc("Line Search Algorithm",
             "0 steps by the step control (nonlinearity ratios) instead of the line search; "
             "any other value the line search on the merit function, whose penalty factor "
             "(on the constraint terms weighted by their multipliers) is 1 after the first "
             "line search for 2 and 5, and the smallest factor giving descent, at most 1, for "
             "the others; in a problem without degrees of freedom 3, 4 and 5 weigh the "
             "violation alone (4 against the host's bounds)"),
    num(43, P("NLR", "NOIS", "TOLE"), VK::Real, R(&QORNLT.NLRNSE)).starts(1e-8)
        .doc("NLR Noise Tolerance",
             "the changes below which the nonlinearity ratio of a unit is noise"),
    num(44, P("MODE", "NLR", "PRIN", "TOLE"), VK::Real, R(&QORNLT.NLRPRT)).starts(0.01)
        .doc("Model NLR Print Tolerance",
             "the nonlinearity ratios the report lists are those beyond this value"),
    num(45, P("QP", "SLAC", "VARI", "GRAD"), VK::Real, R(&QORQPP.PSIGRD), dslot::PSIGRD)
        .starts(1e15)
        .doc("QP Slack Variable Gradient", "the weight of the elastic slack variable of the QP"),
    num(46, P("TRUS", "REGI", "RADI"), VK::Real, R(&OPTCNV.RADIUS), dslot::RADIUS)
        .starts(1e20).held_to(Range::Positive, "Trust Region Radius")
        .doc("Trust Region Radius",
             "the bound on each component of a QP step; a problem without degrees of freedom "
             "sets it to 1e20"),
    yes(47, P("QP", "PRIN", "SWIT"), I(&QORQPP.JPRINT), qslot::JPRINT).starts(0)
        .doc("QP Print Switch", "1 writes every QP subproblem to the solver report"),
    yes(48, P("LU", "STAT", "PRIN"), I(&QORPRT.LUPRT)).starts(0)
        .doc("LU Statistics Print",
             "1 writes the statistics of each factorisation to the solver report"),
    list(49, P("LU", "BLOC", "TRIA"), kLogicalYes, 0, I(&QOROPX.LUBTF)).starts_at_load_zero()
        .doc("LU Block Triangularization", kKept),
    list(50, P("QP", "PRIN", "DIAG"), kQpDiagnostics, 0, I(&OPTQPC.LPRINT), qslot::LPRINT)
        .starts(0)
        .doc("QP Print Diagnostics", "the QP's diagnostics: 0 none, 1 brief, 2 on, 3 full"),
    yes(51, P("VARI", "SCAL"), I(&OPTSCL.ISCFLG), qslot::ISCFLG).starts(1)
        .doc("Variable Scaling",
             "1 scales each variable by |x| + 1 at the start point, 0 leaves every scale "
             "factor 1"),
    num(52, P("ANAL", "DERI", "WORK", "SPAC"), VK::Int, I(&QOROPX.ADWORK)).starts(500000)
        .doc("Analytic Derivatives Work Space",
             kKept),
    list(53, P("CONV", "CRIT", "SCAL"), kYes, 2, I(&OPTCNV.ICONV), qslot::ICONV).starts(1)
        .doc("Convergence Criteria Scaling",
             "what the residual measure is: 1 scaled, 2 unscaled (see Convergence Criteria "
             "Scaling below)"),
    list(54, P("SEAR", "MODE"), kSearchMode, 1, I(&OPTSRM.ISTEP), qslot::ISTEP).starts(1)
        .doc("Search Mode", "0 AGGRESSIVE, 1 NORMAL, 2 ADVANCED, 3 SCALED: the start value of the "
            "quasi-Newton diagonal; AGGRESSIVE and SCALED become NORMAL without degrees of "
            "freedom or objective"),
    yes(55, P("OPEN", "REPO", "FILE"), I(&OPTRPF.RPTFILE), qslot::RPTFILE).starts(1)
        .doc("Open Report File", "1 opens the model report file (a host's solve never opens it)"),
    yes(56, P("ELIM", "SMAL", "NONZ"), I(&OPTAPX.IELIM), qslot::IELIM).starts(0)
        .doc("Eliminate Small Nonzeros",
             "1 drops Jacobian values below the Nonzero Drop Tolerance (at least 1e-20) in "
             "the factorisation; 0 sets the tolerance to 0"),
    num(57, P("NONZ", "DROP", "TOLE"), VK::Real, R(&OPTDRP.XPRM), dslot::XPRM)
        .starts_at_load_zero().held_to(Range::NotNegative, "Nonzero Drop Tolerance")
        .doc("Nonzero Drop Tolerance",
             "the magnitude below which the factorisation drops a value, with Eliminate "
             "Small Nonzeros on"),
    num(58, P("LU", "DECO", "DENS", "SWIT"), VK::Real, R(&QORHSL.DNSSW)).starts(0.7)
        .doc("LU Decomposition Density Switch",
             "the density at which the factorisation switches to dense processing"),
    num(59, P("LU", "BLAS", "CONT", "LEVE"), VK::Int, I(&QORHSL.BLASLV)).starts(0)
        .doc("LU BLAS Control Level", "the BLAS level the factorisation uses"),
    num(60, P("LU", "MINI", "BLOC", "SIZE"), VK::Int, I(&QORHSL.MINBLK)).starts(1)
        .doc("LU Minimum Block Size",
             "the smallest block of the block-triangular form the factorisation keeps"),
    num(61, P("LU", "PIVO", "COLU", "SEAR"), VK::Int, I(&QORHSL.PIVCOL)).starts(15)
        .doc("LU Pivot Column Search",
             "the columns searched for a pivot (0: the largest row count of the Jacobian)"),
    num(62, P("LU", "PIVO", "THRE"), VK::Real, R(&QORHSL.PIVTHR)).starts(0.1)
        .doc("LU Pivot Threshold", "the relative pivot threshold of the factorisation"),
    num(63, P("LU", "PIVO", "ZERO"), VK::Real, R(&QORHSL.PIVZER)).starts(1e-13)
        .doc("LU Pivot Zero",
             "the magnitude under which a pivot of the QP basis (its rows scaled to a largest "
             "entry near 1) counts as zero, so that a numerically singular basis is treated "
             "as singular (0: only an exact zero)"),
    num(64, P("SEAR", "PARA"), VK::Real, R(&QORHES.HESVAL)).starts(1.0)
        .doc("Search Parameter",
             "the start value of the quasi-Newton diagonal in search modes ADVANCED and "
             "SCALED"),
    num(65, P("LU", "FACT", "WORK", "SPAC"), VK::Int, I(&QORHSL.LUWSF))
        .or_match(P("LU", "WORK", "SPAC", "FACT")).starts(6)
        .doc("LU Factorization Work Space",
             "the factor of the LU work length: reading a problem-parameter file sets it to "
             "(5 N + NZ) times this factor (3 times when it is below 4, in the keyword form)"),
    num(66, P("SPAR", "DETE", "ZERO", "TOLE"), VK::Real, R(&QOROPX.SDZTOL)).starts(1e-12)
        .doc("Sparse Determinant Zero Tolerance",
             kKept),
    num(67, P("SPAR", "DETE", "PERT", "SIZE"), VK::Real, R(&QOROPX.SDPERT)).starts(0.1)
        .doc("Sparse Determinant Perturbation Size",
             kKept),
    num(68, P("SPAR", "DETE", "AVER", "NONZ"), VK::Int, I(&QOROPX.SDAVNZ)).starts(100)
        .doc("Sparse Determinant Average Nonzeros",
             kKept),
    num(69, P("CREE", "ITER"), VK::Int, I(&OPTCRP.CITR), qslot::CITR).starts(10)
        .doc("Creep Iterations", "the iterations of creep mode (0 while Creep Mode is off)"),
    num(70, P("CREE", "STEP", "SIZE"), VK::Real, R(&OPTCRP.STEP0), dslot::STEP0)
        .starts(0.1).held_to(Range::Positive, "Creep Step Size")
        .doc("Creep Step Size", "the step length of creep mode (1 while Creep Mode is off)"),
    yes(71, P("CREE", "MODE"), I(&OPTCRP.ICREEP), qslot::ICREEP).starts(0)
        .doc("Creep Mode", "1 starts the solve with short creep steps"),
    num(72, P("FIX", "TRUS", "ITER"), VK::Int, I(&QORHSL.NTRFIX), qslot::NTRFIX).starts(2)
        .doc("Fixed Trust Iterations",
             "the iterations with a fixed trust region (0 while Trust Mode is off)"),
    num(73, P("RAM", "TRUS", "ITER"), VK::Int, I(&QORHSL.NTRRMP), qslot::NTRRMP).starts(2)
        .doc("Ramp Trust Iterations", "the iterations over which the trust region is widened"),
    num(74, P("TRUS", "REGI", "SIZE"), VK::Real, R(&QORHSL.TRSIZE), dslot::TRSIZE)
        .starts(0.1).held_to(Range::Positive, "Trust Region Size")
        .doc("Trust Region Size",
             "the size of the trust region of the first iterations (1 while Trust Mode is "
             "off)"),
    list(75, P("TRUS", "MODE"), kTrustMode, 0, I(&QORHSL.ITRMOD), qslot::ITRMOD).starts(0)
        .doc("Trust Mode",
             "the trust region of the first iterations: 0 off, 1 fixed, 2 progressive"),
    list(76, P("ADVA", "CONV", "METH"), kAdvancedMethod, 0, I(&OPTADV.IADVCM), qslot::IADVCM)
        .starts(0)
        .doc("Advanced Convergence Method",
             "0 off; the advanced convergence test on 1 ANY, 2 ITERATIONS, 3 OBJECTIVE, 4 "
             "RESIDUALS, 5 ALL of its criteria"),
    num(77, P("ADVA", "CONV", "ITER"), VK::Int, I(&OPTADV.ADVITR), qslot::ADVITR).starts(100)
        .doc("Advanced Convergence Iterations",
             "the iterations criterion of the advanced convergence test"),
    num(78, P("ADVA", "CONV", "OBJE", "TOLE"), VK::Real, R(&OPTADV.ADVOBJ), dslot::ADVOBJ)
        .starts(1e-6)
        .doc("Advanced Convergence Objective Tolerance",
             "the objective tolerance of the advanced convergence test"),
    num(79, P("ADVA", "CONV", "RESI", "TOLE"), VK::Real, R(&OPTADV.ADVRES), dslot::ADVRES)
        .starts(1e-6)
        .doc("Advanced Convergence Residual Tolerance",
             "the residual tolerance of the advanced convergence test"),
    yes(80, P("GENE", "OBJE", "FUNC", "INCL"), I(&QOROPX.GENOBJ)).starts(0)
        .doc("Generate Objective Function Include",
             kKept),
    num(81, P("AGGR", "LINE", "SEAR", "ITER"), VK::IntAbs, per_case(&LineSearchArrays::aggitr))
        .with(Qualified::PerCase).reader_starts(10)
        .doc("Aggressive Line Search Iterations",
             "the count of the aggressive line search (Line Search Method Aggressive)"),
    num(82, P("CONS", "LINE", "SEAR", "ITER"), VK::IntAbs, per_case(&LineSearchArrays::conitr))
        .with(Qualified::PerCase).reader_starts(10)
        .doc("Conservative Line Search Iterations",
             "the count of the conservative line search (Line Search Method Conservative)"),
    list(83, P("LINE", "SEAR", "METH"), kLineSearchMethod, 0, per_case(&LineSearchArrays::lsmeth))
        .with(Qualified::PerCase).reader_starts(0)
        .doc("Line Search Method",
             "at the end of the read every case column whose method is Aggressive takes its "
             "aggressive count as Line Search Iterations, one whose method is Conservative "
             "minus its conservative count; Normal keeps it"),
    num(84, P("KWL", "INIT", "FILE"), VK::Text, T(QORKWL.KWL))
        .doc("KWL Init File", "offered to the host as the character symbol KWL"),
    num(85, P("APPR", "FACT"), VK::None, Target{})
        .doc("Approximate Factorization", "accepted and ignored"),
    num(86, P("LU", "UPDA", "GROW", "TOLE"), VK::Real, R(&OPTAPX.UPDGRW), dslot::UPDGRW)
        .starts(0.0)
        .doc("LU Update Growth Tolerance",
             "a positive value counts as approximate factorisation: Unstructured LU "
             "Factorizations becomes 1 at the start of a solve"),
    num(87, P("LU", "UPDA", "SECA", "TOLE"), VK::Real, R(&OPTAPX.UPDSEC), dslot::UPDSEC)
        .starts(0.0)
        .doc("LU Update Secant Tolerance", kKept),
    yes(88, P("VBRQ", "APPR", "FACT", "MESS"), I(&OPTAPX.IAFMSG), qslot::IAFMSG).starts(0)
        .doc("VBRQ Approximate Factorization Messages",
             kKept),
    checked(89, P("QOR", "FILE", "TYPE"), kFileType, I(&QOROPX.MVFT)).starts(0)
        .doc("QOR File Type",
             "the type of the model data files: 0 text, 1 binary (integer symbol MVFT); only "
             "qor.ini may change it"),
    list(90, P("JACO", "ELEM", "SUPP"), kElementSupport, 0, I(&OPTSCL.DER), qslot::DER).starts(1)
        .doc("Jacobian Element Support", "offered to the host as the integer symbol DER"),
    list(91, P("ANAL", "DERI"), kYOnly, 0, I(&OPTSCL.DER), qslot::DER).third_word_blank()
        .doc("Analytic Derivatives",
             "offered to the host as the integer symbol DER (the same word as Jacobian "
             "Element Support)"),
    num(92, P("CONN", "TOGG", "SIZE"), VK::Int, I(&QORMDA.NTOGL)).starts(-1)
        .doc("Connection Toggle Size",
             "the connection equations the workspace sizing allows for (none is used: a "
             "host's problem has no connection equations)"),
    special(93, P("INAC", "MODE"), Handler::InactiveModels)
        .doc("Inactive Models",
             "marks the units named (unit names, plant names, ranges, or * for all) inactive"),
    special(94, P("ACTI", "MODE"), Handler::ActiveModels)
        .doc("Active Models",
             "marks the units named (unit names, plant names, ranges, or * for all) active"),
    num(95, P("QOR", "DEBU"), VK::Int, I(&QORDBG.DQOR)).starts(0)
        .doc("QOR Debug", "a debug level offered to the host as the integer symbol DQOR"),
    num(96, P("X", "ZVK", "DEBU"), VK::Int, I(&QORDBG.DZVK)).starts(0)
        .doc("X ZVK Debug", "a debug level offered to the host as the integer symbol DZVK"),
    num(97, P("X", "DFN", "DEBU"), VK::Int, I(&QORDBG.DDFN)).starts(0)
        .doc("X DFN Debug", "a debug level offered to the host as the integer symbol DDFN"),
    num(98, P("X", "SQP", "DEBU"), VK::Int, I(&QORDBG.DSQP)).starts(0)
        .doc("X SQP Debug", "a debug level offered to the host as the integer symbol DSQP"),
    num(99, P("X", "QP", "DEBU"), VK::Int, I(&QORDBG.DQP)).starts(0)
        .doc("X QP Debug", "a debug level offered to the host as the integer symbol DQP"),
    num(100, P("X", "KWL", "DEBU"), VK::Int, I(&QORDBG.DKWL)).starts(0)
        .doc("X KWL Debug", "a debug level offered to the host as the integer symbol DKWL"),
    num(101, P("X", "LS", "DEBU"), VK::Int, I(&QORDBG.DLS)).starts(0)
        .doc("X LS Debug", "a debug level offered to the host as the integer symbol DLS"),
    num(102, P("X", "FLAS", "DEBU"), VK::Int, I(&QORDBG.DFLA)).starts(0)
        .doc("X Flash Debug", "a debug level offered to the host as the integer symbol DFLA"),
    num(103, P("X", "PROP", "DEBU"), VK::Int, I(&QORDBG.DPCL)).starts(0)
        .doc("X Property Debug", "a debug level offered to the host as the integer symbol DPCL"),
    num(104, P("X", "THER", "DEBU"), VK::Int, I(&QORDBG.DTHR)).starts(0)
        .doc("X Thermo Debug", "a debug level offered to the host as the integer symbol DTHR"),
    yes(105, P("READ", "CASE", "INPU", "FILE"), I(&OPTRDF.IRDCAS), qslot::IRDCAS)
        .starts_at_load_zero()
        .doc("Read Case Input File", kKept),
    yes(106, P("READ", "MVU", "FILE"), I(&OPTRDF.IRDMVU), qslot::IRDMVU).starts_at_load_zero()
        .doc("Read MVU File", kKept),
    yes(107, P("SAVE", "SET", "FILE"), I(&OPTACT.ISVSET), qslot::ISVSET).starts(0)
        .doc("Save SET File",
             "1 writes the final active set to the SET file at the end of a solve"),
    list(108, P("INIT", "ACTI", "SET"), kInitialActiveSet, 0, I(&OPTACT.ISETF), qslot::ISETF)
        .starts(0)
        .doc("Initial Active Set",
             "the first QP's active set: 0 the default start, 1 from the SET file, 2 "
             "automatic"),
    yes(109, P("REPO", "INIT", "ACTI", "SET"), I(&OPTACT.IOPSET), qslot::IOPSET).starts(0)
        .doc("Report Initial Active Set", "1 reports the initial active set of the QP"),
    yes(110, P("MICR", "HAND"), I(&OPTACT.IMIFH), qslot::IMIFH).starts(0)
        .doc("Microinfeasibility Handling", "1 relaxes micro-infeasibilities of an infeasible QP"),
    num(111, P("MICR", "TOLE"), VK::Real, R(&OPTACT.TOLMIF), dslot::TOLMIF).starts(1e-12)
        .doc("Microinfeasibility Tolerance", "the violations that count as micro-infeasibilities"),
    num(112, P("MICR", "ATTE"), VK::Int, I(&OPTACT.MIFATT), qslot::MIFATT).starts(5)
        .doc("Microinfeasibility Attempts", "the relaxations tried in one QP"),
    list(113, P("DEPE", "DIAG"), kDependency, 2, I(&OPTACT.IDEPDG), qslot::IDEPDG).starts(2)
        .doc("Dependency Diagnostics",
             "the report of dependent equations and variables of a singular basis: 0 none, 1 "
             "output, 2 full"),
    list(114, P("INFE", "REPO", "LEVE"), kInfeasibility, 1, I(&OPTACT.INFRPL), qslot::INFRPL)
        .starts(1)
        .doc("Infeasibility Report Level",
             "the report of an infeasible QP: 0 none, 1 normal, 2 full"),
    yes(115, P("SOLU", "CHEC"), I(&OPTCNV.ISOLCK)).starts(1)
        .doc("Solution Check",
             "YES: a solve ends converged only at a point whose every equation residual, "
             "over the largest entry of its Jacobian row (at least 1), and every bound "
             "violation are at most the Residual Convergence Tolerance and, with degrees of "
             "freedom, whose gradient of the Lagrangian off the active bounds, and whose "
             "active bounds' multipliers of the wrong sign, are at most the "
             "square root of the Objective Convergence Tolerance relative to the largest "
             "objective gradient, or to that of the start point where the objective's "
             "gradients are all below 1 (scaled variables); NO: the two convergence measures "
             "alone decide"),
    yes(116, P("OBJE", "HESS", "STAR"), I(&QORHES.IOBHES)).starts(1)
        .doc("Objective Hessian Start",
             "YES: the start matrix of the quasi-Newton Hessian takes the objective Hessian "
             "diagonal the host delivers, |h| XSCALE^2 (at least 1e-6), on every objective "
             "variable with a known curvature (h positive; in search modes ADVANCED and SCALED "
             "any h not 0), in every search mode; a variable without one keeps the mode's "
             "start value; NO: only ADVANCED and SCALED use the diagonal, h 0 giving 1e-6"),
    list(117, P("HESS", "STOR"), kHessianStore, 1, I(&QORHES.IQNROL)).starts(1)
        .doc("Hessian Store",
             "what a full store of quasi-Newton pairs (SQP Hessian Updates of them) does: "
             "ROLL drops its oldest pair and keeps the others, asking for a new start diagonal "
             "every SQP Hessian Updates pairs; RESTART empties it and asks for a new start "
             "diagonal"),
    list(118, P("QP", "FIRS", "PHAS", "LIMI"), kFirstPhaseLimit, 1, I(&OPTQPC.IP1LIM)).starts(1)
        .doc("QP First Phase Limit",
             "the iteration limit of a QP's first phase, while it seeks the linearised "
             "equations in full: BOUNDS adds to the limit of the QP Iteration Parameter one "
             "iteration for each finite bound of the QP's variables, for a first phase that "
             "has to move many bounds; DEGREES keeps the QP Iteration Parameter's limit alone"),
    list(119, P("QP", "CURV", "TEST"), kCurvatureTest, 1, I(&OPTQPC.IQCURV)).starts(1)
        .doc("QP Curvature Test",
             "when a QP's step is too small to go on: a step to the minimum along its "
             "direction whose curvature s'y is below 1e-10 ends the QP; OBJECTIVE measures "
             "the 1e-10 in the objective's units, times the largest objective gradient (scaled "
             "variables; that of the start point where it is larger) when that is below 1, for "
             "an objective in small units; ABSOLUTE takes 1e-10 as it is"),
    num(120, P("LINE", "SEAR", "STEP", "LIMI"), VK::Real, R(&QORLSA.STPLIM)).starts(1.0)
        .doc("Line Search Step Limit",
             "a line search's full step that moves some variable by more than this times the "
             "larger of 1 and the largest variable (scaled variables), and on which the merit "
             "rose or fell more than twice as fast as its first-order model, is cut to that "
             "length for the next trial: such a step has left the region where the "
             "linearisation and the quasi-Newton curvature hold (an objective that falls without "
             "bound off the feasible set); 0 or a negative value sets no limit"),
    list(121, P("WATC", "REFE"), kWatchdogReference, 1, I(&QORLSA.IWDREF)).starts(1)
        .doc("Watchdog Reference",
             "the point the line search's watchdog goes back to when the iterations it "
             "lets in (Line Search Iterations, a full step against the Maratos effect, a "
             "step accepted after the last trial) bring no decrease: BEST renews it only with "
             "a trial that passes the merit test and ends below the reference's merit (with "
             "the current weights), so that a run of such steps must end below the point it "
             "left; ANY renews it with every trial that passes the merit test from its own "
             "start"),
    list(122, P("QP", "SMAL", "STEP"), kSmallStep, 2, I(&OPTQPC.IQDROP)).starts(2)
        .doc("QP Small Step",
             "what the QP does after a step to the minimum along its direction whose curvature "
             "is below the QP Curvature Test: END ends the QP there; DROP first frees the "
             "active bound with the most negative multiplier (below minus the QP Convergence "
             "Tolerance) and goes on, and ends the QP only when no such bound is left, so that "
             "a QP whose steps in the free directions have become small still leaves no bound "
             "it should have freed; STATIONARY does what DROP does and, while the largest "
             "reduced gradient of the free directions is above what the solve's stationarity "
             "test asks (the square root of the Objective Convergence Tolerance times the "
             "test's divisor), takes such a step as any other and goes on, ending there only "
             "when the step's curvature is at the rounding of the gradients"),
};

}  // namespace rows

inline constexpr std::span<const Keyword> kKeywordTable = rows::kRows;

}  // namespace qor::settings

#endif
