// Definitions of the blocks that a host reads and presets by position, with
// default visibility.  Zero at load; the title lines start blank.
#include "qor/blocks.h"

#include "common/blank_fill.h"

QOR_API constinit OPTJAC_block OPTJAC{};
QOR_API constinit QORFLTR_block QORFLTR{};
QOR_API constinit QORSCREEN_block QORSCREEN{};
QOR_API constinit QOR_QOROB1_block QOR_QOROB1{};
QOR_API constinit QOREXE_block QOREXE{};
QOR_API constinit OPTBSM_block OPTBSM{};
QOR_API constinit OPTPBS_block OPTPBS{};
QOR_API constinit OPTLBL_block OPTLBL =
    qor::blk::blank_block<OPTLBL_block, &OPTLBL_block::PPDTTL>();
QOR_API constinit QORHSL_block QORHSL{};
QOR_API constinit QORPM3_block QORPM3{};
QOR_API constinit OPTP13_block OPTP13{};
QOR_API constinit QORPTR_block QORPTR{};
QOR_API constinit QORPRT_block QORPRT{};
