// The settings keyword table through the reader: for every keyword a line
// and the word and per-case slot it must set, unqualified and with a case
// qualifier; the word lists with their codes; Solution Mode's three words;
// the text keyword; and a check that every row of the table is reachable.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/files.h"
#include "settings/reader_fixture.h"
#include "settings/case_slots.h"
#include "settings/settings_keywords.h"
#include "settings/settings_state.h"

namespace qor_test {
namespace {

using ReaderTable = ReaderTest;
namespace dslot = qor::settings::dslot;
namespace qslot = qor::settings::qslot;

// The reader's line-search arrays (the settings layer's state).
qor::settings::LineSearchArrays& line_search = qor::settings::settings_state().line_search;

// Marks an integer word before the line is read; a word that still holds it afterwards was not
// written. As the want of a row it means the line must leave the word alone, as with "Work Space =
// 8", which is accepted but sets nothing. A new row must not use it as a real setting, or a
// failure to write would pass.
constexpr int64_t kIntMark = -12345;
// The same mark for real words. It ends in .5, which binary holds exactly, so it can be compared
// with EXPECT_EQ without rounding.
constexpr double kRealMark = 12345.5;

// What a line with the qualifier (OPT) does.
enum class Q {
  // Column 2 is index 1 of the per-case store. The active word must keep its mark, as must the
  // slots of the other three columns.
  Slot,   // only slot of column 2 (OPTIMIZE)
  // The setting has no per-case copy, so the qualifier makes no difference to the result.
  Word,   // the word, as an unqualified line
  // The line still reads without error, but the word keeps its mark. "Solution Case = SIM" sets
  // ICASE to 3, while the same line with (OPT) leaves it untouched.
  None,   // nothing
  // The setting has no slot in OPTCAS; its word is itself an array with an element for each case.
  // (OPT) writes the element at index 1 and the other three keep their marks.
  Case    // element 2 of the per-case array
};

// One line of settings text with its expected effect. At most one of iw and rw is set, and that
// choice also decides whether slot counts in the integer or the real per-case store. Rows with
// both null are skipped by the two value tests but still count in the reachability test.
struct Row {
  const char* line;
  // For a Q::Case row this points to element 0 of an array that is read and written at indexes 0
  // to 3, so it must have at least four elements.
  int64_t* iw;  // the word set (integer), or
  double* rw;   // the word set (real); neither: nothing to look at
  // Held as double for integer words too; the integers used here are small enough to convert
  // exactly. kIntMark stands for "unchanged" and is turned into the mark of the row's own type by
  // the tests.
  double want;  // value after an unqualified line
  // Index within a column of CASIPA when iw is set, of CASRPA when rw is set. A Q::Slot row must
  // have one, because slot() uses it as an index without checking for -1.
  int slot;     // per-case slot, -1 none
  Q qualified;
};

// A keyword with a word list has a row for each word tried, often with an unlisted one to fix the
// fallback: "Search Mode = Foo" gives 1, the same as Normal. Yes and On are not interchangeable:
// "Dump Matrix = Yes" gives 1 but "Dump Matrix = On" gives 0. Numbers can be adjusted as well:
// line search algorithm -3 becomes 0, -7 aggressive iterations become 7, and the exponent form
// 1D30 reads as 1e30. A new table entry needs a row here, or EveryRowIsReachable fails.
const Row kRows[] = {
    {"Maximum Iterations = 31", &QORPM3.MAXIT, nullptr, 31, qslot::MAXIT, Q::Slot},
    {"Minimum Iterations = 4", &QORPM3.MINIT, nullptr, 4, qslot::MINIT, Q::Slot},
    {"QP Iteration Parameter = 0.25", nullptr, &OPTQPC.QPITPA, 0.25, dslot::QPITPA, Q::Slot},
    {"LU Analysis Threshold Parameter = 3.5", nullptr, &QORPRT.LUATHR, 3.5, dslot::LUATHR, Q::Slot},
    {"LU Analysis Strategy = Always", &QORPRT.LUSTRA, nullptr, 2, qslot::LUSTRA, Q::Slot},
    {"LU Analysis Strategy = Never", &QORPRT.LUSTRA, nullptr, 0, qslot::LUSTRA, Q::Slot},
    {"LU Analysis Strategy = X", &QORPRT.LUSTRA, nullptr, 1, qslot::LUSTRA, Q::Slot},
    {"LU Factorization Speed = Fast", &OPTQPC.LUSPED, nullptr, 2, qslot::LUSPED, Q::Slot},
    {"LU Factorization Speed = Yes", &OPTQPC.LUSPED, nullptr, 2, qslot::LUSPED, Q::Slot},
    {"LU Factorization Speed = Normal", &OPTQPC.LUSPED, nullptr, 1, qslot::LUSPED, Q::Slot},
    {"Minimum Variable Value = -1e5", nullptr, &QOROPX.VARMIN, -1e5, -1, Q::Word},
    {"Maximum Variable Value = 1D30", nullptr, &QOROPX.VARMAX, 1e30, -1, Q::Word},
    {"Dump Matrix = Ascii", &QORPRT.LUDUMP, nullptr, 1, qslot::LUDUMP, Q::Slot},
    {"Dump Matrix = Yes", &QORPRT.LUDUMP, nullptr, 1, qslot::LUDUMP, Q::Slot},
    {"Dump Matrix = Binary", &QORPRT.LUDUMP, nullptr, 2, qslot::LUDUMP, Q::Slot},
    {"Dump Matrix = On", &QORPRT.LUDUMP, nullptr, 0, qslot::LUDUMP, Q::Slot},
    {"Singularity Handling Level = 2", &QORPRT.LUSING, nullptr, 2, -1, Q::Word},
    {"Print Frequency = 5", &QORPM3.IPRINT, nullptr, 5, qslot::IPRINT, Q::Slot},
    {"Work Space = 8", &QORHSL.LUWSF, nullptr, kIntMark, -1, Q::None},
    {"Active Set Workspace = 7", &QORPM3.LA05FC, nullptr, 7, -1, Q::Word},
    {"Residual Convergence Tolerance = 2e-7", nullptr, &OPTCNV.ACCRES,
     2e-7, dslot::ACCRES, Q::Slot},
    {"Objective Convergence Tolerance = 3e-7", nullptr, &OPTCNV.ACCOBJ,
     3e-7, dslot::ACCOBJ, Q::Slot},
    {"Numerical Derivative Perturbation = 1e-5", nullptr, &QORPM3.EPS, 1e-5, dslot::EPS, Q::Slot},
    {"Approximate Jacobian = Yes", nullptr, &OPTAPX.RATTOL, 0.01, dslot::RATTOL, Q::Slot},
    {"Approximate Jacobian = No", nullptr, &OPTAPX.RATTOL, 0.0, dslot::RATTOL, Q::Slot},
    {"Jacobian Approximation Tolerance = 0.3", nullptr, &OPTAPX.RATTOL,
     0.3, dslot::RATTOL, Q::Slot},
    {"Solution Mode = On-Line", &OPTMOD.MODE, nullptr, 1, qslot::MODE, Q::Slot},
    {"Solution Mode = ONLINE:C", &OPTMOD.MODE, nullptr, 3, qslot::MODE, Q::Slot},
    {"Jacobian Calculation Frequency = 3", &OPTMOD.NJAC, nullptr, 3, qslot::NJAC, Q::Slot},
    {"Solution Case = Parameter", &QORCAS.ICASE, nullptr, 2, -1, Q::None},
    {"Solution Case = Optimise", &QORCAS.ICASE, nullptr, 1, -1, Q::None},
    {"Solution Case = Reconcile", &QORCAS.ICASE, nullptr, 0, -1, Q::None},
    {"Solution Case = SIM", &QORCAS.ICASE, nullptr, 3, -1, Q::None},
    {"Unstructured LU Factorizations = 17", &QORQPP.MATRIX2, nullptr, 17, qslot::MATRIX2, Q::Slot},
    {"Rigorous Constraint Updates = 5", &OPTQPC.MATRIX1, nullptr, 5, -1, Q::None},
    {"Close Initial Equations = All", &QOROPX.CLSINI, nullptr, 11, -1, Q::Word},
    {"Close Initial Equations = Yes", &QOROPX.CLSINI, nullptr, 11, -1, Q::Word},
    {"Close Initial Equations = On", &QOROPX.CLSINI, nullptr, 11, -1, Q::Word},
    {"Close Initial Equations = Rigorous", &QOROPX.CLSINI, nullptr, 0, -1, Q::Word},
    {"Close Initial Equations = Off", &QOROPX.CLSINI, nullptr, 1, -1, Q::Word},
    {"Close Initial Equations = None", &QOROPX.CLSINI, nullptr, -1, -1, Q::Word},
    {"Initial Flow Cycle = 3", &QOROPX.FLOCYC, nullptr, 3, -1, Q::Word},
    {"Save MVD Data = Yes", &QORCAS.JSAVE, nullptr, 1, qslot::JSAVE, Q::Slot},
    {"Save MVD File = No", &QORCAS.JSAVE, nullptr, 0, qslot::JSAVE, Q::Slot},
    {"Save JDF File = Yes", &QORCAS.JACSAV, nullptr, 1, qslot::JACSAV, Q::Slot},
    {"LU Factorization Data = Use", &OPTQPC.ISAVE, nullptr, 1, qslot::ISAVE, Q::Slot},
    {"LU Factorization Data = Save", &OPTQPC.ISAVE, nullptr, 0, qslot::ISAVE, Q::Slot},
    {"LU Factorization Data = X", &OPTQPC.ISAVE, nullptr, 2, qslot::ISAVE, Q::Slot},
    {"SQP Hessian Updates = 12", &QORPM3.NU1, nullptr, 12, qslot::NU1, Q::Slot},
    {"PPD Version = 1", &QORFVR.IPPDV, nullptr, 1, -1, Q::Word},
    {"MVD Version = 3", &QORFVR.MVDV, nullptr, 3, -1, Q::Word},
    {"SQP Model Initialization = Yes", &QOROPX.SQPINI, nullptr, 1, -1, Q::Word},
    {"Step Bounding = Yes", &QOROPX.STPBND, nullptr, 1, -1, Q::Word},
    {"Check Floating Point Errors = No", &QORDBG.FPCK, nullptr, 0, -1, Q::Word},
    {"Numerical Derivative Offset = 0.5", nullptr, &QOROPX.DEROFF, 0.5, -1, Q::Word},
    {"Relative Bound Tolerance = 1e-4", nullptr, &QORBIG.RELAX, 1e-4, -1, Q::Word},
    {"Small X Value = 1e-20", nullptr, &QOROPX.SMALLX, 1e-20, -1, Q::Word},
    {"QP Hessian Updates = 13", &QORPM3.NU2, nullptr, 13, qslot::NU2, Q::Slot},
    {"QP Convergence Tolerance = 1e-9", nullptr, &OPTQPC.SYSTOL, 1e-9, dslot::SYSTOL, Q::Slot},
    {"Infinite Bound = 1e15", nullptr, &QORBIG.BIGBND, 1e15, -1, Q::Word},
    {"Initial Line Search Weight = 0.7", nullptr, &OPTCNV.MU, 0.7, dslot::MU, Q::Slot},
    {"Line Search Algorithm = -3", &QORLSA.LSALG, nullptr, 0, -1, Q::Word},
    {"Line Search Algorithm = 2", &QORLSA.LSALG, nullptr, 2, -1, Q::Word},
    {"NLR Noise Tolerance = 0.2", nullptr, &QORNLT.NLRNSE, 0.2, -1, Q::Word},
    {"Line Search Step Limit = 2.5", nullptr, &QORLSA.STPLIM, 2.5, -1, Q::Word},
    {"Model NLR Print Tolerance = 0.03", nullptr, &QORNLT.NLRPRT, 0.03, -1, Q::Word},
    {"QP Slack Variable Gradient = 1e10", nullptr, &QORQPP.PSIGRD, 1e10, dslot::PSIGRD, Q::Slot},
    {"Trust Region Radius = 2.5", nullptr, &OPTCNV.RADIUS, 2.5, dslot::RADIUS, Q::Slot},
    {"QP Print Switch = On", &QORQPP.JPRINT, nullptr, 1, qslot::JPRINT, Q::Slot},
    {"LU Statistics Print = Yes", &QORPRT.LUPRT, nullptr, 1, -1, Q::Word},
    {"LU Block Triangularization = Yes", &QOROPX.LUBTF, nullptr, -1, -1, Q::Word},
    {"LU Block Triangularization = No", &QOROPX.LUBTF, nullptr, 0, -1, Q::Word},
    {"QP Print Diagnostics = Full", &OPTQPC.LPRINT, nullptr, 3, qslot::LPRINT, Q::Slot},
    {"QP Print Diagnostics = Brief", &OPTQPC.LPRINT, nullptr, 1, qslot::LPRINT, Q::Slot},
    {"QP Print Diagnostics = On", &OPTQPC.LPRINT, nullptr, 2, qslot::LPRINT, Q::Slot},
    {"QP Print Diagnostics = No", &OPTQPC.LPRINT, nullptr, 0, qslot::LPRINT, Q::Slot},
    {"Variable Scaling = No", &OPTSCL.ISCFLG, nullptr, 0, qslot::ISCFLG, Q::Slot},
    {"Analytic Derivatives Work Space = 7", &QOROPX.ADWORK, nullptr, 7, -1, Q::Word},
    {"Convergence Criteria Scaling = No", &OPTCNV.ICONV, nullptr, 2, qslot::ICONV, Q::Slot},
    {"Convergence Criteria Scaling = Yes", &OPTCNV.ICONV, nullptr, 1, qslot::ICONV, Q::Slot},
    {"Search Mode = Scaled", &OPTSRM.ISTEP, nullptr, 3, qslot::ISTEP, Q::Slot},
    {"Search Mode = Normal", &OPTSRM.ISTEP, nullptr, 1, qslot::ISTEP, Q::Slot},
    {"Search Mode = Foo", &OPTSRM.ISTEP, nullptr, 1, qslot::ISTEP, Q::Slot},
    {"Search Mode = Aggressive", &OPTSRM.ISTEP, nullptr, 0, qslot::ISTEP, Q::Slot},
    {"Search Mode = 'Advanced'", &OPTSRM.ISTEP, nullptr, 2, qslot::ISTEP, Q::Slot},
    {"Open Report File = No", &OPTRPF.RPTFILE, nullptr, 0, qslot::RPTFILE, Q::Slot},
    {"Eliminate Small Nonzeros = Yes", &OPTAPX.IELIM, nullptr, 1, qslot::IELIM, Q::Slot},
    {"Nonzero Drop Tolerance = 1e-12", nullptr, &OPTDRP.XPRM, 1e-12, dslot::XPRM, Q::Slot},
    {"LU Decomposition Density Switch = 0.4", nullptr, &QORHSL.DNSSW, 0.4, -1, Q::Word},
    {"LU BLAS Control Level = 2", &QORHSL.BLASLV, nullptr, 2, -1, Q::Word},
    {"LU Minimum Block Size = 9", &QORHSL.MINBLK, nullptr, 9, -1, Q::Word},
    {"LU Pivot Column Search = 4", &QORHSL.PIVCOL, nullptr, 4, -1, Q::Word},
    {"LU Pivot Threshold = 0.2", nullptr, &QORHSL.PIVTHR, 0.2, -1, Q::Word},
    {"LU Pivot Zero = 1e-14", nullptr, &QORHSL.PIVZER, 1e-14, -1, Q::Word},
    {"Search Parameter = 2.5", nullptr, &QORHES.HESVAL, 2.5, -1, Q::Word},
    {"LU Factorization Work Space = 8", &QORHSL.LUWSF, nullptr, 8, -1, Q::Word},
    {"LU Work Space Factor = 9", &QORHSL.LUWSF, nullptr, 9, -1, Q::Word},
    {"Sparse Determinant Zero Tolerance = 1e-9", nullptr, &QOROPX.SDZTOL, 1e-9, -1, Q::Word},
    {"Sparse Determinant Perturbation Size = 1e-3", nullptr, &QOROPX.SDPERT, 1e-3, -1, Q::Word},
    {"Sparse Determinant Average Nonzeros = 12", &QOROPX.SDAVNZ, nullptr, 12, -1, Q::Word},
    {"Creep Iterations = 4", &OPTCRP.CITR, nullptr, 4, qslot::CITR, Q::Slot},
    {"Creep Step Size = 0.3", nullptr, &OPTCRP.STEP0, 0.3, dslot::STEP0, Q::Slot},
    {"Creep Mode = Yes", &OPTCRP.ICREEP, nullptr, 1, qslot::ICREEP, Q::Slot},
    {"Fixed Trust Iterations = 6", &QORHSL.NTRFIX, nullptr, 6, qslot::NTRFIX, Q::Slot},
    {"Ramp Trust Iterations = 7", &QORHSL.NTRRMP, nullptr, 7, qslot::NTRRMP, Q::Slot},
    {"Trust Region Size = 0.4", nullptr, &QORHSL.TRSIZE, 0.4, dslot::TRSIZE, Q::Slot},
    {"Trust Mode = Progressive", &QORHSL.ITRMOD, nullptr, 2, qslot::ITRMOD, Q::Slot},
    {"Trust Mode = On", &QORHSL.ITRMOD, nullptr, 1, qslot::ITRMOD, Q::Slot},
    {"Trust Mode = Fixed", &QORHSL.ITRMOD, nullptr, 1, qslot::ITRMOD, Q::Slot},
    {"Trust Mode = Off", &QORHSL.ITRMOD, nullptr, 0, qslot::ITRMOD, Q::Slot},
    {"Advanced Convergence Method = Any", &OPTADV.IADVCM, nullptr, 1, qslot::IADVCM, Q::Slot},
    {"Advanced Convergence Method = Iterations", &OPTADV.IADVCM, nullptr,
     2, qslot::IADVCM, Q::Slot},
    {"Advanced Convergence Method = Objective", &OPTADV.IADVCM, nullptr, 3, qslot::IADVCM, Q::Slot},
    {"Advanced Convergence Method = Residual", &OPTADV.IADVCM, nullptr, 4, qslot::IADVCM, Q::Slot},
    {"Advanced Convergence Method = All", &OPTADV.IADVCM, nullptr, 5, qslot::IADVCM, Q::Slot},
    {"Advanced Convergence Method = Off", &OPTADV.IADVCM, nullptr, 0, qslot::IADVCM, Q::Slot},
    {"Advanced Convergence Iterations = 5", &OPTADV.ADVITR, nullptr, 5, qslot::ADVITR, Q::Slot},
    {"Advanced Convergence Objective Tolerance = 1e-3", nullptr, &OPTADV.ADVOBJ, 1e-3,
     dslot::ADVOBJ, Q::Slot},
    {"Advanced Convergence Residual Tolerance = 1e-4", nullptr, &OPTADV.ADVRES, 1e-4,
     dslot::ADVRES, Q::Slot},
    {"Generate Objective Function Include = Yes", &QOROPX.GENOBJ, nullptr, 1, -1, Q::Word},
    {"Aggressive Line Search Iterations = -7", &line_search.aggitr[0], nullptr, 7, -1, Q::Case},
    {"Conservative Line Search Iterations = 4", &line_search.conitr[0], nullptr, 4, -1, Q::Case},
    {"Line Search Method = Conservative", &line_search.lsmeth[0], nullptr, -1, -1, Q::Case},
    {"Line Search Method = Aggressive", &line_search.lsmeth[0], nullptr, 1, -1, Q::Case},
    {"Line Search Method = Normal", &line_search.lsmeth[0], nullptr, 0, -1, Q::Case},
    {"KWL Init File = x.kwl", nullptr, nullptr, 0, -1, Q::Word},
    {"Approximate Factorization = Yes", &QORQPP.MATRIX2, nullptr, kIntMark, -1, Q::None},
    {"LU Update Growth Tolerance = 100", nullptr, &OPTAPX.UPDGRW, 100, dslot::UPDGRW, Q::Slot},
    {"LU Update Secant Tolerance = 0.5", nullptr, &OPTAPX.UPDSEC, 0.5, dslot::UPDSEC, Q::Slot},
    {"VBRQ Approximate Factorization Messages = Yes", &OPTAPX.IAFMSG, nullptr,
     1, qslot::IAFMSG, Q::Slot},
    {"QOR File Type = Binary", &QOROPX.MVFT, nullptr, 1, -1, Q::Word},
    {"QOR File Type = Ascii", &QOROPX.MVFT, nullptr, 0, -1, Q::Word},
    {"Jacobian Element Support = Model", &OPTSCL.DER, nullptr, 1, qslot::DER, Q::Slot},
    {"Jacobian Element Support = Constant", &OPTSCL.DER, nullptr, 2, qslot::DER, Q::Slot},
    {"Jacobian Element Support = None", &OPTSCL.DER, nullptr, 0, qslot::DER, Q::Slot},
    {"Analytic Derivatives = Yes", &OPTSCL.DER, nullptr, 1, qslot::DER, Q::Slot},
    {"Analytic Derivatives = On", &OPTSCL.DER, nullptr, 0, qslot::DER, Q::Slot},
    {"Connection Toggle Size = 20", &QORMDA.NTOGL, nullptr, 20, -1, Q::Word},
    {"Inactive Models = *", nullptr, nullptr, 0, -1, Q::Word},
    {"Active Models = *", nullptr, nullptr, 0, -1, Q::Word},
    {"QOR Debug = 3", &QORDBG.DQOR, nullptr, 3, -1, Q::Word},
    {"X ZVK Debug = 4", &QORDBG.DZVK, nullptr, 4, -1, Q::Word},
    {"X DFN Debug = 5", &QORDBG.DDFN, nullptr, 5, -1, Q::Word},
    {"X SQP Debug = 6", &QORDBG.DSQP, nullptr, 6, -1, Q::Word},
    {"X QP Debug = 7", &QORDBG.DQP, nullptr, 7, -1, Q::Word},
    {"X KWL Debug = 8", &QORDBG.DKWL, nullptr, 8, -1, Q::Word},
    {"X LS Debug = 9", &QORDBG.DLS, nullptr, 9, -1, Q::Word},
    {"X Flash Debug = 10", &QORDBG.DFLA, nullptr, 10, -1, Q::Word},
    {"X Property Debug = 2", &QORDBG.DPCL, nullptr, 2, -1, Q::Word},
    {"X Thermo Debug = 11", &QORDBG.DTHR, nullptr, 11, -1, Q::Word},
    {"Read Case Input File = Yes", &OPTRDF.IRDCAS, nullptr, 1, qslot::IRDCAS, Q::Slot},
    {"Read MVU File = Yes", &OPTRDF.IRDMVU, nullptr, 1, qslot::IRDMVU, Q::Slot},
    {"Save SET File = Yes", &OPTACT.ISVSET, nullptr, 1, qslot::ISVSET, Q::Slot},
    {"Initial Active Set = Automatic", &OPTACT.ISETF, nullptr, 2, qslot::ISETF, Q::Slot},
    {"Initial Active Set = On", &OPTACT.ISETF, nullptr, 1, qslot::ISETF, Q::Slot},
    {"Initial Active Set = No", &OPTACT.ISETF, nullptr, 0, qslot::ISETF, Q::Slot},
    {"Report Initial Active Set = Yes", &OPTACT.IOPSET, nullptr, 1, qslot::IOPSET, Q::Slot},
    {"Microinfeasibility Handling = Yes", &OPTACT.IMIFH, nullptr, 1, qslot::IMIFH, Q::Slot},
    {"Microinfeasibility Tolerance = 1e-8", nullptr, &OPTACT.TOLMIF, 1e-8, dslot::TOLMIF, Q::Slot},
    {"Microinfeasibility Attempts = 3", &OPTACT.MIFATT, nullptr, 3, qslot::MIFATT, Q::Slot},
    {"Dependency Diagnostics = Output", &OPTACT.IDEPDG, nullptr, 1, qslot::IDEPDG, Q::Slot},
    {"Dependency Diagnostics = No", &OPTACT.IDEPDG, nullptr, 0, qslot::IDEPDG, Q::Slot},
    {"Dependency Diagnostics = Full", &OPTACT.IDEPDG, nullptr, 2, qslot::IDEPDG, Q::Slot},
    {"Infeasibility Report Level = No", &OPTACT.INFRPL, nullptr, 0, qslot::INFRPL, Q::Slot},
    {"Infeasibility Report Level = Full", &OPTACT.INFRPL, nullptr, 2, qslot::INFRPL, Q::Slot},
    {"Infeasibility Report Level = X", &OPTACT.INFRPL, nullptr, 1, qslot::INFRPL, Q::Slot},
    {"Solution Check = No", &OPTCNV.ISOLCK, nullptr, 0, -1, Q::Word},
    {"Solution Check = Yes", &OPTCNV.ISOLCK, nullptr, 1, -1, Q::Word},
    {"Objective Hessian Start = No", &QORHES.IOBHES, nullptr, 0, -1, Q::Word},
    {"Objective Hessian Start = Yes", &QORHES.IOBHES, nullptr, 1, -1, Q::Word},
    {"Hessian Store = Restart", &QORHES.IQNROL, nullptr, 0, -1, Q::Word},
    {"Hessian Store = Roll", &QORHES.IQNROL, nullptr, 1, -1, Q::Word},
    {"Hessian Store = X", &QORHES.IQNROL, nullptr, 1, -1, Q::Word},
    {"QP First Phase Limit = Degrees", &OPTQPC.IP1LIM, nullptr, 0, -1, Q::Word},
    {"QP First Phase Limit = Bounds", &OPTQPC.IP1LIM, nullptr, 1, -1, Q::Word},
    {"QP First Phase Limit = X", &OPTQPC.IP1LIM, nullptr, 1, -1, Q::Word},
    {"QP Curvature Test = Absolute", &OPTQPC.IQCURV, nullptr, 0, -1, Q::Word},
    {"QP Curvature Test = Objective", &OPTQPC.IQCURV, nullptr, 1, -1, Q::Word},
    {"QP Curvature Test = X", &OPTQPC.IQCURV, nullptr, 1, -1, Q::Word},
    {"Watchdog Reference = Any", &QORLSA.IWDREF, nullptr, 0, -1, Q::Word},
    {"Watchdog Reference = Best", &QORLSA.IWDREF, nullptr, 1, -1, Q::Word},
    {"Watchdog Reference = X", &QORLSA.IWDREF, nullptr, 1, -1, Q::Word},
    {"QP Small Step = End", &OPTQPC.IQDROP, nullptr, 0, -1, Q::Word},
    {"QP Small Step = Drop", &OPTQPC.IQDROP, nullptr, 1, -1, Q::Word},
    {"QP Small Step = Stationary", &OPTQPC.IQDROP, nullptr, 2, -1, Q::Word},
    {"QP Small Step = X", &OPTQPC.IQDROP, nullptr, 2, -1, Q::Word},
};

// The line with the qualifier (OPT) before its "=".
std::string qualified(const std::string& line) {
  // "Print Frequency = 5" becomes "Print Frequency (OPT) = 5". The line must contain "=": without
  // it eq is npos and the second substr throws std::out_of_range.
  const size_t eq = line.find('=');
  return line.substr(0, eq) + "(OPT) " + line.substr(eq);
}

// Drives the rows of kRows through the reader. Many rows share a word and a whole table runs
// inside one test body, so the fixture's own set-up is not enough: prepare() has to run again
// before each row, or the value left by the previous row could pass for the result of this one.
class TableRows : public ReaderTest {
 protected:
  // Defaults, the settings state as at the start, the first read done, and
  // marks in the word and its slots.
  void prepare(const Row& r) {
    // The order matters: the marks go in last, after the defaults, the reset and the first read,
    // so that none of these can overwrite a mark and be mistaken for an effect of the tested line.
    defaults();
    qor::settings::reset_settings_state();
    read(2, "missing");
    console();
    for (int64_t c = 0; c < 4; ++c) {
      // The four passes cover the four case columns. An ordinary word has no column, so it simply
      // gets the same mark four times.
      if (r.iw != nullptr) {
        *r.iw = kIntMark;
        // A per-case array needs the mark in all four elements; the assignment above reaches just
        // element 0.
        if (r.qualified == Q::Case) r.iw[c] = kIntMark;
        if (r.slot >= 0) OPTCAS.CASIPA[c][r.slot] = kIntMark;
      }
      if (r.rw != nullptr) {
        *r.rw = kRealMark;
        if (r.slot >= 0) OPTCAS.CASRPA[c][r.slot] = kRealMark;
      }
    }
  }
  // The word (element c for a per-case array) and slot of column c.
  static double word(const Row& r, int64_t c) {
    // The column matters for Q::Case rows alone; for other rows the same word comes back whatever
    // c is, which lets the tests loop over the columns without a special case. A row with neither
    // pointer must be skipped before this call, since rw is then dereferenced as null.
    if (r.iw != nullptr) return static_cast<double>(r.qualified == Q::Case ? r.iw[c] : *r.iw);
    return *r.rw;
  }
  // Call it only for a row whose slot is 0 or more. The type of the word picks the store, matching
  // the marks set in prepare().
  static double slot(const Row& r, int64_t c) {
    return r.iw != nullptr ? static_cast<double>(OPTCAS.CASIPA[c][r.slot])
                           : OPTCAS.CASRPA[c][r.slot];
  }
  // Both branches convert to double, so an integer mark comes back as -12345.0 and compares
  // directly with word() and slot().
  static double mark(const Row& r) { return r.iw != nullptr ? kIntMark : kRealMark; }
};

// An unqualified line must reach the active word and, where there is a slot, all four columns.
// "Print Frequency = 5" must leave 5 in IPRINT and 5 in its slot of each column. The checks are
// EXPECT, so one bad row is reported with its line and the remaining rows still run.
TEST_F(TableRows, UnqualifiedLineSetsWordAndEverySlot) {
  for (const Row& r : kRows) {
    // Rows such as "Inactive Models = *" name no word to look at, and word() would follow a null
    // pointer for them.
    if (r.iw == nullptr && r.rw == nullptr) continue;
    prepare(r);
    EXPECT_EQ(read_ini(std::string(r.line) + "\n"), 0) << r.line;
    // A want of kIntMark says that nothing may be written, so the expected value is whatever mark
    // prepare() put in. Other wants are compared exactly, which means that the reader must turn
    // "0.3" into the same double as the literal in the row.
    const double want = r.want == kIntMark ? mark(r) : r.want;
    for (int64_t c = 0; c < 4; ++c) {
      EXPECT_EQ(word(r, c), want) << r.line;
      // word() has already checked element c of the array, and a per-case array has no slot in the
      // store to look at.
      if (r.qualified == Q::Case) continue;
      if (r.slot >= 0) {
        EXPECT_EQ(slot(r, c), want) << r.line << " column " << c + 1;
      }
    }
  }
}

// The same rows with (OPT) added, and four possible outcomes by kind of setting. The marks show
// what was left alone: for "Print Frequency (OPT) = 5" the word stays -12345, the slot at index 1
// becomes 5, and the slots at indexes 0, 2 and 3 stay -12345.
TEST_F(TableRows, QualifiedLineSetsItsColumnOnly) {
  for (const Row& r : kRows) {
    if (r.iw == nullptr && r.rw == nullptr) continue;
    prepare(r);
    const std::string line = qualified(r.line);
    EXPECT_EQ(read_ini(line + "\n"), 0) << line;
    // Needed here as well for Q::None rows that want kIntMark, although that branch compares with
    // the mark directly.
    const double want = r.want == kIntMark ? mark(r) : r.want;
    for (int64_t c = 0; c < 4; ++c) {
      switch (r.qualified) {
        case Q::Slot:
          EXPECT_EQ(word(r, c), mark(r)) << line;
          // Index 1 is the column that (OPT) selects. Checking the other three against the mark
          // catches a line that spills into a neighbouring case.
          EXPECT_EQ(slot(r, c), c == 1 ? want : mark(r)) << line << " column " << c + 1;
          break;
        case Q::Word: EXPECT_EQ(word(r, c), want) << line; break;
        // Compares with the mark and not with want, because these rows may have a real want for
        // the unqualified form, such as 5 for "Rigorous Constraint Updates = 5".
        case Q::None: EXPECT_EQ(word(r, c), mark(r)) << line; break;
        case Q::Case: EXPECT_EQ(word(r, c), c == 1 ? want : mark(r)) << line; break;
      }
    }
  }
}

// The key words of a line as the reader takes them: the first four
// characters of each word before the qualifier or "=", upper case.
void key_words(const std::string& line, char (&keyw)[5][4]) {
  // Blanks everything first, so short words are padded to four characters and absent words are all
  // blank. The parameter is a reference to the array, so sizeof gives all 20 bytes and not the
  // size of a pointer. The entries have no terminating zero.
  std::memset(keyw, ' ', sizeof keyw);
  // With neither character in the line, find_first_of returns npos and the whole line is taken as
  // the key.
  const std::string key = line.substr(0, line.find_first_of("(="));
  size_t w = 0, i = 0;
  // "LU Pivot Zero = 1e-14" gives "LU  ", "PIVO", "ZERO" and two blank entries. A sixth word would
  // be ignored.
  while (w < 5) {
    while (i < key.size() && key[i] == ' ') ++i;
    // The blank before "=" belongs to the key, so after the last word the skip above runs to the
    // end of the string; without this test an empty word would be counted.
    if (i >= key.size()) break;
    // i runs to the end of the word while k limits what is stored, so the tail of a long word is
    // passed over and not taken as the next word. The cast to unsigned char is needed because
    // toupper is undefined for negative values other than EOF.
    for (size_t k = 0; i < key.size() && key[i] != ' '; ++i, ++k)
      if (k < 4) keyw[w][k] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[i])));
    ++w;
  }
}

// Compares two sets of entry numbers: those found by looking up the key words of the rows, and
// those in the keyword table. Rows that share an entry collapse into one number. An entry without
// a row, or one whose lookup ends at a different entry, shows up as a difference.
TEST_F(ReaderTable, EveryRowIsReachable) {
  std::set<int> reached;
  for (const Row& r : kRows) {
    char keyw[5][4];
    key_words(r.line, keyw);
    const qor::settings::Keyword* k = qor::settings::find_keyword(keyw);
    // ASSERT and not EXPECT, because the pointer is dereferenced just below.
    ASSERT_NE(k, nullptr) << r.line;
    reached.insert(k->no);
  }
  std::set<int> all;
  for (const qor::settings::Keyword& k : qor::settings::keyword_table()) all.insert(k.no);
  EXPECT_EQ(reached, all);
  // The set holds distinct integers, so 122 of them with lowest 1 and highest 122 leave no room
  // for a gap in the numbering.
  EXPECT_EQ(all.size(), 122u);  // entries 1..122; SET lines are no row
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 122);
}

// Solution Mode can change the two read switches along with MODE. Plain Offline clears both, while
// Off-Line:B sets the same mode 0 and leaves them on. A suffix has to match as a whole: ONLINE:B
// gives 2, but ONLINE:BX is no known word and leaves MODE at 3.
TEST_F(ReaderTable, SolutionModeSetsThreeWords) {
  struct Case {
    const char* line;
    int64_t mode, irdcas, irdmvu;  // from MODE 3, IRDCAS 1, IRDMVU 1 before the line
  } cases[] = {
      {"Solution Mode = Offline", 0, 0, 0},
      {"Solution Mode = Off-Line:B", 0, 1, 1},
      {"Solution Mode = On-Line", 1, 1, 1},
      {"Solution Mode = ONLINE:B", 2, 1, 1},
      {"Solution Mode = Update", 0, 1, 1},
      {"Solution Mode = Updating", 0, 1, 1},
      {"Solution Mode = ONLINE:X", 3, 1, 1},  // none of the words: nothing changes
      {"Solution Mode = ONLINE:BX", 3, 1, 1},
  };
  for (const Case& c : cases) {
    // Set again for each case, since the line before has changed these words. Starting from 3,
    // which no line in the list sets, makes an ignored line visible.
    OPTMOD.MODE = 3;
    OPTRDF.IRDCAS = 1;
    OPTRDF.IRDMVU = 1;
    read_ini(std::string(c.line) + "\n");
    EXPECT_EQ(OPTMOD.MODE, c.mode) << c.line;
    EXPECT_EQ(OPTRDF.IRDCAS, c.irdcas) << c.line;
    EXPECT_EQ(OPTRDF.IRDMVU, c.irdmvu) << c.line;
  }
  // Update keeps the Read Case Input File switch; a qualified line takes the
  // current value from the active word, not from the column.
  OPTMOD.MODE = 1;
  // The loop above starts with both switches at 1 and so cannot tell "set to 1" from "left alone".
  // From 0 the difference shows: Update leaves IRDCAS at 0 and turns IRDMVU to 1.
  OPTRDF.IRDCAS = 0;
  OPTRDF.IRDMVU = 0;
  read_ini("Solution Mode = Update\n");
  EXPECT_EQ(OPTRDF.IRDCAS, 0);
  EXPECT_EQ(OPTRDF.IRDMVU, 1);
  // The active word now holds 1 and the columns get 9 below, so the value that ends up in the
  // column tells which of the two it was taken from.
  OPTRDF.IRDCAS = 1;
  for (auto& col : OPTCAS.CASIPA) {
    col[qslot::MODE] = 9;
    col[qslot::IRDCAS] = 9;
    col[qslot::IRDMVU] = 9;
  }
  // (PAR) selects the column at index 2. Its IRDCAS slot must become 1, the active value, and not
  // stay at 9; the column at index 1 must keep its 9.
  read_ini("Solution Mode (PAR) = Update\n");
  EXPECT_EQ(OPTCAS.CASIPA[2][qslot::MODE], 0);
  EXPECT_EQ(OPTCAS.CASIPA[2][qslot::IRDCAS], 1);
  EXPECT_EQ(OPTCAS.CASIPA[2][qslot::IRDMVU], 1);
  EXPECT_EQ(OPTCAS.CASIPA[1][qslot::MODE], 9);
  // The 0 left by the unqualified Update line above.
  EXPECT_EQ(OPTMOD.MODE, 0);
}

// Uses pairs of keywords that write the same word, so that the order of the lines decides the
// result. In the first read Yes sets RATTOL to 0.01 and the next line replaces it with 0.3.
TEST_F(ReaderTable, LaterLineOfTheSamePassWins) {
  read_ini("Approximate Jacobian = Yes\nJacobian Approximation Tolerance = 0.3\n");
  EXPECT_EQ(OPTAPX.RATTOL, 0.3);
  // The same two keywords the other way round: now No comes last and its 0.0 stands. Together the
  // two reads show that position in the text counts, not a fixed precedence between the keywords.
  read_ini("Jacobian Approximation Tolerance = 0.3\nApproximate Jacobian = No\n");
  EXPECT_EQ(OPTAPX.RATTOL, 0.0);
  read_ini("Analytic Derivatives = Yes\nJacobian Element Support = Constant\n");
  EXPECT_EQ(OPTSCL.DER, 2);
}

// A quoted value keeps its letters as typed and an unquoted one is stored in upper case. In both
// forms the blanks before the value are dropped, and the text after "!" is not part of it.
TEST_F(ReaderTable, KwlInitFileKeepsItsCase) {
  read_ini("KWL Init File = 'My.Kwl'   ! the file\n");
  // Room for exactly the 20 characters asked for, without a terminating zero, which is why the
  // string below is built with an explicit length.
  char res[20];
  QOR_CHAR(res, 20, "KWL", 3);
  // Six characters of the name and 14 blanks: the result is padded to the requested length.
  EXPECT_EQ(std::string(res, 20), "My.Kwl              ");
  read_ini("KWL Init File =   Other.Kwl\n");
  // Reads the stored word itself and not through QOR_CHAR. The tenth character checks that a blank
  // follows the nine of the name.
  EXPECT_EQ(std::string(QORKWL.KWL, 10), "OTHER.KWL ");
}

}  // namespace
}  // namespace qor_test
