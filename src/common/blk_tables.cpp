// Definitions of the run-time tables.  Numbers are zero at load; every text
// starts blank, so a character symbol read before anything sets it returns
// blanks rather than NUL bytes.
#include "common/blk_tables.h"

#include "common/blank_fill.h"

using qor::blk::blank_block;

constinit QORMON_block QORMON = blank_block<QORMON_block, &QORMON_block::CMONTH>();
constinit QOROSN_block QOROSN = blank_block<QOROSN_block, &QOROSN_block::OSNAME>();
constinit QORCON_block QORCON{};
constinit QORNAM_block QORNAM = blank_block<QORNAM_block, &QORNAM_block::PRBNAM>();
constinit QORSYM_block QORSYM =
    blank_block<QORSYM_block, &QORSYM_block::SYMNAM, &QORSYM_block::SYMVAL>();
constinit QORKWL_block QORKWL = blank_block<QORKWL_block, &QORKWL_block::KWL>();
constinit QORMDF_block QORMDF = blank_block<QORMDF_block, &QORMDF_block::MDEF>();
constinit QORPLT_block QORPLT = blank_block<QORPLT_block, &QORPLT_block::PLTA>();
constinit QORCUR_block QORCUR =
    blank_block<QORCUR_block, &QORCUR_block::MTYP, &QORCUR_block::MDFL, &QORCUR_block::CMDL>();
constinit QOREXT_block QOREXT{};
