/* QOR: the data blocks that a host reads and presets by position.
 *
 * Each block is one global of the block's name.  Members stand in their
 * declared order; integers are int64_t, reals double, a logical an int64_t
 * holding -1 or 0, texts blank-padded characters without terminator.  Every
 * member is an 8-byte word or a text whose length is a multiple of 8, so the
 * natural layout is the packed one; the sizes and offsets are checked below.
 * All blocks are zero at load, except that their texts start blank.
 */
#ifndef QOR_BLOCKS_H
#define QOR_BLOCKS_H

#include <stddef.h>

#include "qor_api.h"

/* Largest number of units (models) of a problem; unit tables hold QOR_NU+1
 * entries, the last for the objective pseudo-unit. */
#define QOR_NU 6500

QOR_EXTERN_C_BEGIN

/* Per-unit nonlinearity ratio and Jacobian mode (1 compute, 0 approximate,
 * -1 skip); entry NMOD+1 belongs to the objective. */
typedef struct {
  double RATIO[QOR_NU + 1];
  int64_t JACMOD[QOR_NU + 1];
} OPTJAC_block;
QOR_API extern OPTJAC_block OPTJAC;

/* Filter parameters of the line search; no default, set from the host's
 * parameters or by the host itself. */
typedef struct {
  double GAMMAT;
  double GAMMAF;
  double DELTA;
  double STHETA;
  double SPHI;
  double ETAPHI;
  double MAXVLN;
  double MINVLN;
  int64_t LFILTR;
} QORFLTR_block;
QOR_API extern QORFLTR_block QORFLTR;

/* Convergence measures kept by the SQP and the screen switch. */
typedef struct {
  double SCROBJ;
  double SCRRES;
  int64_t SCR;
} QORSCREEN_block;
QOR_API extern QORSCREEN_block QORSCREEN;

/* Objective control of the direct-call routines and the listing filter. */
typedef struct {
  int64_t IOBSNS; /* objective sense: 0 maximise, other minimise */
  int64_t IOBUSR; /* 1 the user objective routines, other the variable IOBVAR */
  int64_t IOBVAR;
  int64_t IOBDSC;
  int64_t OBSNS0; /* sense kept for RECONCILE and PARAMETER */
  int64_t OBSNS1; /* sense kept for OPTIMIZE and SIMULATE */
  int64_t LSTACT; /* 0 every variable, 1 only those at or beyond a bound, other none */
} QOR_QOROB1_block;
QOR_API extern QOR_QOROB1_block QOR_QOROB1;

/* Executive flag (logical): the library runs under the host's executive. */
typedef struct {
  int64_t LEXEC;
} QOREXE_block;
QOR_API extern QOREXE_block QOREXE;

/* Two words kept for the host (60 and 75890689 after initialisation); no
 * routine of the library reads them. */
typedef struct {
  int64_t WORD[2];
} OPTBSM_block;
QOR_API extern OPTBSM_block OPTBSM;

/* The PBS word: 1 from initialisation and from each fresh start. */
typedef struct {
  int64_t PBS;
} OPTPBS_block;
QOR_API extern OPTPBS_block OPTPBS;

/* The five title lines of the problem-parameter file. */
typedef struct {
  char PPDTTL[5][80];
} OPTLBL_block;
QOR_API extern OPTLBL_block OPTLBL;

/* Controls of the sparse factorisation and the trust region. */
typedef struct {
  double DRPTOL;
  double DNSSW;
  double PIVTHR;
  double PIVZER;
  double TRSIZE;
  int64_t BLASLV;
  int64_t MINBLK;
  int64_t PIVCOL;
  int64_t LUWSF;
  int64_t ITRMOD;
  int64_t NTRFIX;
  int64_t NTRRMP;
  int64_t ICNT10;
  int64_t ICNT11;
} QORHSL_block;
QOR_API extern QORHSL_block QORHSL;

/* Iteration, print and update-count settings.  The second word is reserved:
 * it is set to 1e-10 and read by no routine of the library. */
typedef struct {
  double EPS;
  double RESV2;
  int64_t NU1;
  int64_t NU2;
  int64_t MP;
  int64_t KM;
  int64_t MINIT;
  int64_t MAXIT;
  int64_t IPRINT;
  int64_t LA05FC;
} QORPM3_block;
QOR_API extern QORPM3_block QORPM3;

/* LU lengths: LA of the factorisation arrays, IA of the basis-update storage. */
typedef struct {
  int64_t LA;
  int64_t IA;
} OPTP13_block;
QOR_API extern OPTP13_block OPTP13;

/* Positions of the partition of the host's workspaces RW, IW and CW and the
 * required lengths.  LXVAL, LXLB, LXUB, LCDS, LXDESC, LXNAME belong to a
 * host's own layout; the RESVnn words are reserved. */
typedef struct {
  int64_t LXVAL;  /*  1 */
  int64_t LXBASE; /*  2 */
  int64_t LXLAST;
  int64_t LSTEPB;
  int64_t LBL;
  int64_t LBU;    /*  6 */
  int64_t LXLB;   /*  7 */
  int64_t LXUB;
  int64_t RESV09;
  int64_t RESV10;
  int64_t LALAM;  /* 11 */
  int64_t RESV12;
  int64_t LWSQP;  /* 13 */
  int64_t RESV14;
  int64_t LIZ;    /* 15 */
  int64_t LILB;
  int64_t LIUB;
  int64_t RESV18;
  int64_t RESV19;
  int64_t RESV20;
  int64_t RESV21;
  int64_t LIRES1; /* 22 */
  int64_t LIRES2;
  int64_t LIRES3;
  int64_t LICONN;
  int64_t LIRES4;
  int64_t LIWSQP; /* 27 */
  int64_t LCDS;   /* 28 */
  int64_t LXDESC;
  int64_t LXNAME;
  int64_t LBTYP;  /* 31 */
  int64_t LPRB;   /* 32 */
  int64_t LPOB;
  int64_t LOOB;
  int64_t LCRES1;
  int64_t LPRT;
  int64_t LSPC;
  int64_t LCRES2;
  int64_t LCRES3;
  int64_t LCRES4; /* 40 */
  int64_t LBFLG;  /* 41 */
  int64_t LFIXF;
  int64_t LBLORG; /* 43 */
  int64_t LBUORG;
  int64_t MINLRW; /* 45 */
  int64_t MINLIW;
  int64_t MINLCW;
  int64_t RESV48; /* 48 */
} QORPTR_block;
QOR_API extern QORPTR_block QORPTR;

/* Data block of the sparse-matrix layer: LU print, dump, strategy,
 * workspace and singularity words.  Word 6 is not used by the library. */
typedef struct {
  int64_t LUPRT;  /* LU statistics print: 1 print */
  int64_t LUDUMP; /* matrix dump: 0 none, 1 text dump, 2 binary dump */
  int64_t LUSTRA; /* LU analysis strategy 0..2 */
  int64_t LUWUSE; /* workspace of the last full factorisation */
  double LUATHR;  /* LU analysis threshold parameter */
  int64_t WORD6;
  int64_t LUSING; /* singularity handling level */
  int64_t LUSNGF; /* rank-deficiency flag of the last factorisation (logical) */
} QORPRT_block;
QOR_API extern QORPRT_block QORPRT;

QOR_EXTERN_C_END

/* The host sees each block by position: check sizes and offsets. */
#ifdef __cplusplus
#define QOR_BLOCK_ASSERT(c, m) static_assert(c, m)
#else
#define QOR_BLOCK_ASSERT(c, m) _Static_assert(c, m)
#endif

#define QOR_WORD_AT(T, m, w) QOR_BLOCK_ASSERT(offsetof(T, m) == 8 * ((w) - 1), #T " word " #m)

QOR_BLOCK_ASSERT(sizeof(OPTJAC_block) == 16 * (QOR_NU + 1), "OPTJAC size");
QOR_BLOCK_ASSERT(offsetof(OPTJAC_block, JACMOD) == 8 * (QOR_NU + 1), "OPTJAC JACMOD");

QOR_BLOCK_ASSERT(sizeof(QORFLTR_block) == 9 * 8, "QORFLTR size");
QOR_WORD_AT(QORFLTR_block, GAMMAT, 1);
QOR_WORD_AT(QORFLTR_block, GAMMAF, 2);
QOR_WORD_AT(QORFLTR_block, DELTA, 3);
QOR_WORD_AT(QORFLTR_block, STHETA, 4);
QOR_WORD_AT(QORFLTR_block, SPHI, 5);
QOR_WORD_AT(QORFLTR_block, ETAPHI, 6);
QOR_WORD_AT(QORFLTR_block, MAXVLN, 7);
QOR_WORD_AT(QORFLTR_block, MINVLN, 8);
QOR_WORD_AT(QORFLTR_block, LFILTR, 9);

QOR_BLOCK_ASSERT(sizeof(QORSCREEN_block) == 3 * 8, "QORSCREEN size");
QOR_WORD_AT(QORSCREEN_block, SCROBJ, 1);
QOR_WORD_AT(QORSCREEN_block, SCRRES, 2);
QOR_WORD_AT(QORSCREEN_block, SCR, 3);

QOR_BLOCK_ASSERT(sizeof(QOR_QOROB1_block) == 7 * 8, "QOR_QOROB1 size");
QOR_WORD_AT(QOR_QOROB1_block, IOBSNS, 1);
QOR_WORD_AT(QOR_QOROB1_block, IOBUSR, 2);
QOR_WORD_AT(QOR_QOROB1_block, IOBVAR, 3);
QOR_WORD_AT(QOR_QOROB1_block, IOBDSC, 4);
QOR_WORD_AT(QOR_QOROB1_block, OBSNS0, 5);
QOR_WORD_AT(QOR_QOROB1_block, OBSNS1, 6);
QOR_WORD_AT(QOR_QOROB1_block, LSTACT, 7);

QOR_BLOCK_ASSERT(sizeof(QOREXE_block) == 8, "QOREXE size");
QOR_BLOCK_ASSERT(sizeof(OPTBSM_block) == 2 * 8, "OPTBSM size");
QOR_BLOCK_ASSERT(sizeof(OPTPBS_block) == 8, "OPTPBS size");
QOR_BLOCK_ASSERT(sizeof(OPTLBL_block) == 5 * 80, "OPTLBL size");

QOR_BLOCK_ASSERT(sizeof(QORHSL_block) == 14 * 8, "QORHSL size");
QOR_WORD_AT(QORHSL_block, DRPTOL, 1);
QOR_WORD_AT(QORHSL_block, DNSSW, 2);
QOR_WORD_AT(QORHSL_block, PIVTHR, 3);
QOR_WORD_AT(QORHSL_block, PIVZER, 4);
QOR_WORD_AT(QORHSL_block, TRSIZE, 5);
QOR_WORD_AT(QORHSL_block, BLASLV, 6);
QOR_WORD_AT(QORHSL_block, MINBLK, 7);
QOR_WORD_AT(QORHSL_block, PIVCOL, 8);
QOR_WORD_AT(QORHSL_block, LUWSF, 9);
QOR_WORD_AT(QORHSL_block, ITRMOD, 10);
QOR_WORD_AT(QORHSL_block, NTRFIX, 11);
QOR_WORD_AT(QORHSL_block, NTRRMP, 12);
QOR_WORD_AT(QORHSL_block, ICNT10, 13);
QOR_WORD_AT(QORHSL_block, ICNT11, 14);

QOR_BLOCK_ASSERT(sizeof(QORPM3_block) == 10 * 8, "QORPM3 size");
QOR_WORD_AT(QORPM3_block, EPS, 1);
QOR_WORD_AT(QORPM3_block, RESV2, 2);
QOR_WORD_AT(QORPM3_block, NU1, 3);
QOR_WORD_AT(QORPM3_block, NU2, 4);
QOR_WORD_AT(QORPM3_block, MP, 5);
QOR_WORD_AT(QORPM3_block, KM, 6);
QOR_WORD_AT(QORPM3_block, MINIT, 7);
QOR_WORD_AT(QORPM3_block, MAXIT, 8);
QOR_WORD_AT(QORPM3_block, IPRINT, 9);
QOR_WORD_AT(QORPM3_block, LA05FC, 10);

QOR_BLOCK_ASSERT(sizeof(OPTP13_block) == 2 * 8, "OPTP13 size");
QOR_WORD_AT(OPTP13_block, LA, 1);
QOR_WORD_AT(OPTP13_block, IA, 2);

QOR_BLOCK_ASSERT(sizeof(QORPTR_block) == 48 * 8, "QORPTR size");
QOR_WORD_AT(QORPTR_block, LXVAL, 1);
QOR_WORD_AT(QORPTR_block, LXBASE, 2);
QOR_WORD_AT(QORPTR_block, LBU, 6);
QOR_WORD_AT(QORPTR_block, LXLB, 7);
QOR_WORD_AT(QORPTR_block, LALAM, 11);
QOR_WORD_AT(QORPTR_block, LWSQP, 13);
QOR_WORD_AT(QORPTR_block, LIZ, 15);
QOR_WORD_AT(QORPTR_block, LIRES1, 22);
QOR_WORD_AT(QORPTR_block, LIWSQP, 27);
QOR_WORD_AT(QORPTR_block, LCDS, 28);
QOR_WORD_AT(QORPTR_block, LBTYP, 31);
QOR_WORD_AT(QORPTR_block, LPRB, 32);
QOR_WORD_AT(QORPTR_block, LCRES4, 40);
QOR_WORD_AT(QORPTR_block, LBFLG, 41);
QOR_WORD_AT(QORPTR_block, LBLORG, 43);
QOR_WORD_AT(QORPTR_block, MINLRW, 45);
QOR_WORD_AT(QORPTR_block, MINLCW, 47);
QOR_WORD_AT(QORPTR_block, RESV48, 48);

QOR_BLOCK_ASSERT(sizeof(QORPRT_block) == 8 * 8, "QORPRT size");
QOR_WORD_AT(QORPRT_block, LUPRT, 1);
QOR_WORD_AT(QORPRT_block, LUDUMP, 2);
QOR_WORD_AT(QORPRT_block, LUSTRA, 3);
QOR_WORD_AT(QORPRT_block, LUWUSE, 4);
QOR_WORD_AT(QORPRT_block, LUATHR, 5);
QOR_WORD_AT(QORPRT_block, LUSING, 7);
QOR_WORD_AT(QORPRT_block, LUSNGF, 8);

#undef QOR_WORD_AT
#undef QOR_BLOCK_ASSERT

#endif
