// QOR_SETDEF: give every setting, unit number, platform code, name table and
// named constant its start value, in one pass, without reading anything.
//
// Words whose start value is the zero of load time are not in the tables and
// keep whatever a source has put there since: the Read MVU/Case switches,
// the sizing copies MP and KM, IOBDSC, the drop tolerances XPRM and DRPTOL,
// LU Block Triangularization, the unit activity string, the convergence
// measures, the filter parameters and the library-owned words of QORPRT.  The
// per-case store, the title lines, the user symbols, the executive flag and
// the two host blocks filled at initialisation are not touched either.
#include "qor/settings.h"

#include "common/blank_fill.h"
#include "common/blocks.h"

namespace {

struct IntDefault {
  int64_t* word;
  int64_t value;
};
struct RealDefault {
  double* word;
  double value;
};

constexpr IntDefault kIntDefaults[] = {
    // Active option words of the current case.
    {&OPTMOD.MODE, 0},
    {&OPTMOD.NJAC, 1},
    {&OPTQPC.LPRINT, 0},
    {&OPTQPC.ISAVE, 2},
    {&OPTQPC.MATRIX1, 20},
    {&OPTQPC.LUSPED, 1},
    {&OPTSCL.ISCFLG, 1},
    {&OPTSCL.DER, 1},
    {&OPTCNV.ICONV, 1},
    {&OPTSRM.ISTEP, 1},
    {&OPTRPF.RPTFILE, 1},
    {&OPTCRP.ICREEP, 0},
    {&OPTCRP.JSTEP, 0},
    {&OPTCRP.CITR, 10},
    {&OPTAPX.IAFMSG, 0},
    {&OPTAPX.IELIM, 0},
    {&OPTACT.ISETF, 0},
    {&OPTACT.ISVSET, 0},
    {&OPTACT.IOPSET, 0},
    {&OPTACT.IMIFH, 0},
    {&OPTACT.MIFATT, 5},
    {&OPTACT.IDEPDG, 2},
    {&OPTACT.INFRPL, 1},
    {&OPTADV.IADVCM, 0},
    {&OPTADV.ADVITR, 100},
    {&QORQPP.JPRINT, 0},
    {&QORQPP.MATRIX2, 1000},
    {&QORCAS.ICASE, 1},
    {&QORCAS.JSAVE, 1},
    {&QORCAS.JACSAV, 0},
    // Iteration and print settings.
    {&QORPM3.NU1, 10},
    {&QORPM3.NU2, 20},
    {&QORPM3.MINIT, 0},
    {&QORPM3.MAXIT, 50},
    {&QORPM3.IPRINT, -1},
    {&QORPM3.LA05FC, 2},
    // Factorisation controls and the trust region.
    {&QORHSL.BLASLV, 0},
    {&QORHSL.MINBLK, 1},
    {&QORHSL.PIVCOL, 15},
    {&QORHSL.LUWSF, 6},
    {&QORHSL.ITRMOD, 0},
    {&QORHSL.NTRFIX, 2},
    {&QORHSL.NTRRMP, 2},
    {&QORHSL.ICNT10, 1},
    {&QORHSL.ICNT11, 1},
    // Objective control.
    {&QOR_QOROB1.IOBSNS, 1},
    {&QOR_QOROB1.IOBUSR, 1},
    {&QOR_QOROB1.IOBVAR, 0},
    {&QOR_QOROB1.OBSNS0, 1},
    {&QOR_QOROB1.OBSNS1, 1},
    {&QOR_QOROB1.LSTACT, 0},
    // The settings' words of the sparse-matrix library block.
    {&QORPRT.LUPRT, 0},
    {&QORPRT.LUDUMP, 0},
    {&QORPRT.LUSTRA, 1},
    {&QORPRT.LUSING, 0},
    // Process-wide settings.
    {&QORLSA.LSALG, 3},
    {&QORFVR.MVDV, 3},
    {&QORFVR.IPPDV, 2},
    {&QORDBG.FPCK, 1},
    {&QORDBG.DDFN, 0},
    {&QORDBG.DQOR, 0},
    {&QORDBG.DZVK, 0},
    {&QORDBG.DSQP, 0},
    {&QORDBG.DLS, 0},
    {&QORDBG.DQP, 0},
    {&QORDBG.DKWL, 0},
    {&QORDBG.DFLA, 0},
    {&QORDBG.DTHR, 0},
    {&QORDBG.DPCL, 0},
    {&QORSCREEN.SCR, 1},
    {&QORMDA.NTOGL, -1},
    {&QOROPX.SQPINI, 1},
    {&QOROPX.CLSINI, -1},
    {&QOROPX.FLOCYC, 0},
    {&QOROPX.STPBND, 1},
    {&QOROPX.ADWORK, 500000},
    {&QOROPX.SDAVNZ, 100},
    {&QOROPX.GENOBJ, 0},
    {&QOROPX.MVFT, 0},
    // Run-time tables.
    {&QORUNT.OUT, 70},
    {&QORUNT.STD, 73},
    {&QORUNT.MCD, 72},
    {&QORUNT.ACT, 71},
    {&QORIOU.LUN1, 81},
    {&QORIOU.LUN2, 82},
    {&QORIOU.LUN3, 83},
    {&QORIOU.LUN4, 84},
    {&QORIOU.LUN5, 85},
    {&QORIOU.LUN6, 86},
    {&QORIOU.LUN7, 87},
    {&QORIOU.LUN8, 88},
    {&QORIOU.LUN9, 89},
    {&QORIOU.RPT, 80},
    {&QORIOU.PROP, 90},
    {&QORIOU.CFG, 91},
    {&QORIOU.KVL, 92},
    {&QORIOU.PCL, 93},
    {&QORCMP.ICMP, 12},
    {&QORCMP.IOPS, 7},
    {&QORCMP.MXCM, 13},
    {&QORLEN.LEDS, 40},
    {&QORLEN.LXDS, 30},
    {&QORLEN.LXNM, 43},
    {&QORMSW.VQL, 0},
    {&QORMSW.ZVE, 0},
    {&QORNAM.LPRBNM, 2},
};

constexpr RealDefault kRealDefaults[] = {
    {&OPTQPC.SYSTOL, 1e-10},
    {&OPTQPC.QPITPA, 10.0},
    {&OPTCNV.MU, 1e-6},
    {&OPTCNV.ACCRES, 1e-6},
    {&OPTCNV.ACCOBJ, 1e-6},
    {&OPTCNV.RADIUS, 1e20},
    {&OPTCRP.STEP0, 0.1},
    {&OPTAPX.RATTOL, 0.0},
    {&OPTAPX.UPDGRW, 0.0},
    {&OPTAPX.UPDSEC, 0.0},
    {&OPTACT.TOLMIF, 1e-12},
    {&OPTADV.ADVRES, 1e-6},
    {&OPTADV.ADVOBJ, 1e-6},
    {&QORQPP.PSIGRD, 1e15},
    {&QORPM3.EPS, 1e-6},
    {&QORPM3.RESV2, 1e-10},  // reserved word, read by no routine
    {&QORHSL.DNSSW, 0.7},
    {&QORHSL.PIVTHR, 0.1},
    {&QORHSL.PIVZER, 0.0},
    {&QORHSL.TRSIZE, 0.1},
    {&QORPRT.LUATHR, 2.0},
    {&QORHES.HESVAL, 1.0},
    {&QORBIG.BIGBND, 1e20},
    {&QORBIG.RELAX, 0.0},
    {&QORNLT.NLRNSE, 1e-8},
    {&QORNLT.NLRPRT, 0.01},
    {&QOROPX.VARMIN, 0.0},
    {&QOROPX.VARMAX, 1e37},
    {&QOROPX.DEROFF, 1.0},
    {&QOROPX.SMALLX, 1e-30},
    {&QOROPX.SDPERT, 0.1},
    {&QOROPX.SDZTOL, 1e-12},
    {&QORCON.EPS20, 1e-20},
    {&QORCON.EPS10, 1e-10},
    {&QORCON.BIG6, 1e6},
    {&QORCON.ZERO, 0.0},
    {&QORCON.ONE, 1.0},
};

constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char* kOsNames[7] = {"VMS ", "UNIX", "DOS ", "OS2 ", "CMS ", "MVS ", "WNT "};

}  // namespace

extern "C" QOR_API void QOR_SETDEF() noexcept {
  for (const IntDefault& d : kIntDefaults) *d.word = d.value;
  for (const RealDefault& d : kRealDefaults) *d.word = d.value;
  for (int i = 0; i < 12; ++i) qor::blk::put(QORMON.CMONTH[i], kMonths[i]);
  for (int i = 0; i < 7; ++i) qor::blk::put(QOROSN.OSNAME[i], kOsNames[i]);
  qor::blk::blank(QORNAM.PRBNAM);
}
