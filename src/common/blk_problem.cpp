// Definitions of the problem blocks: zero at load, every text blank.
#include "common/blk_problem.h"

#include "common/blank_fill.h"

using qor::blk::blank_block;

constinit QORSPR_block QORSPR{};
constinit QORNEQ_block QORNEQ{};
constinit QORFIX_block QORFIX{};
constinit QORSBD_block QORSBD{};
constinit QORUTB_block QORUTB{};
constinit QORMDL_block QORMDL =
    blank_block<QORMDL_block, &QORMDL_block::UNAME, &QORMDL_block::PLTNAM>();
constinit QORUFL_block QORUFL =
    blank_block<QORUFL_block, &QORUFL_block::UTYP, &QORUFL_block::UFIL>();
constinit QORFOB_block QORFOB{};
constinit QORMVB_block QORMVB{};
constinit QORMVT_block QORMVT = blank_block<QORMVT_block, &QORMVT_block::MVT>();
