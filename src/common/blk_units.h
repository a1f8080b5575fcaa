// Unit numbers, platform codes, length constants and switches read through
// the named integer symbols.  Set once per process by the defaults.
#ifndef QOR_COMMON_BLK_UNITS_H
#define QOR_COMMON_BLK_UNITS_H

#include <cstdint>

// Units of the solver report, the console, the short-lived files and the
// active-bounds report.
struct QORUNT_block {
  int64_t OUT;
  int64_t STD;
  int64_t MCD;
  int64_t ACT;
};
extern "C" QORUNT_block QORUNT;

// The scratch-unit pool, the model report unit and four reserved units.
struct QORIOU_block {
  int64_t LUN1;
  int64_t LUN2;
  int64_t LUN3;
  int64_t LUN4;
  int64_t LUN5;
  int64_t LUN6;
  int64_t LUN7;
  int64_t LUN8;
  int64_t LUN9;
  int64_t RPT;
  int64_t PROP;
  int64_t CFG;
  int64_t KVL;
  int64_t PCL;
};
extern "C" QORIOU_block QORIOU;

// Platform code, operating-system code (index into the operating-system
// names) and the highest valid platform code.
struct QORCMP_block {
  int64_t ICMP;
  int64_t IOPS;
  int64_t MXCM;
};
extern "C" QORCMP_block QORCMP;

// Length constants offered to the host.
struct QORLEN_block {
  int64_t LEDS;
  int64_t LXDS;
  int64_t LXNM;
};
extern "C" QORLEN_block QORLEN;

// Message-writer switches.
struct QORMSW_block {
  int64_t VQL;
  int64_t ZVE;
};
extern "C" QORMSW_block QORMSW;

// Host switches; no routine of the library sets them.
struct QORSWT_block {
  int64_t SIL;
  int64_t PBLD;
  int64_t NOCL;
};
extern "C" QORSWT_block QORSWT;

// In-use flags of the scratch-unit pool: -1 in use, 0 free.
struct QORLUF_block {
  int64_t LUNUSE[9];
};
extern "C" QORLUF_block QORLUF;

#endif
