// Run-time tables: month and operating-system names, named constants, the
// problem path, the user-symbol table and the sources of the character
// symbols.
#ifndef QOR_COMMON_BLK_TABLES_H
#define QOR_COMMON_BLK_TABLES_H

#include <cstdint>

// Month abbreviations "JAN" .. "DEC".
struct QORMON_block {
  char CMONTH[12][3];
};
extern "C" QORMON_block QORMON;

// Operating-system names, codes 1 to 7.
struct QOROSN_block {
  char OSNAME[7][4];
};
extern "C" QOROSN_block QOROSN;

// Named constants, set once per process.
struct QORCON_block {
  double EPS20;
  double EPS10;
  double BIG6;
  double ZERO;
  double ONE;
};
extern "C" QORCON_block QORCON;

// The problem path and the position of its first blank (callers use
// LPRBNM-1 as its length).
struct QORNAM_block {
  char PRBNAM[255];
  int64_t LPRBNM;
};
extern "C" QORNAM_block QORNAM;

// User symbols defined by SET lines.  The value of symbol i is SYMVAL from
// ISYMND(i-1)+1 (from 1 for the first) to ISYMND(i).
namespace qor {
inline constexpr int64_t kMaxSymbols = 500;
inline constexpr int64_t kSymNameLen = 40;
inline constexpr int64_t kSymValLen = 20000;
}  // namespace qor

struct QORSYM_block {
  int64_t NSYM;
  int64_t ISYMND[qor::kMaxSymbols];
  char SYMNAM[qor::kMaxSymbols][qor::kSymNameLen];
  char SYMVAL[qor::kSymValLen];
};
extern "C" QORSYM_block QORSYM;

// Name of the KWL initialisation file.
struct QORKWL_block {
  char KWL[80];
};
extern "C" QORKWL_block QORKWL;

// Default model name; never written, so always blank.
struct QORMDF_block {
  char MDEF[32];
};
extern "C" QORMDF_block QORMDF;

// Plant or problem name of the run.
struct QORPLT_block {
  char PLTA[40];
};
extern "C" QORPLT_block QORPLT;

// The unit being evaluated: its type, model file, index and name.
struct QORCUR_block {
  char MTYP[8];
  char MDFL[80];
  int64_t MNDX;
  char CMDL[32];
};
extern "C" QORCUR_block QORCUR;

// External-mode switch (logical); no routine of the library sets it.
struct QOREXT_block {
  int64_t EXTMOD;
};
extern "C" QOREXT_block QOREXT;

#endif
