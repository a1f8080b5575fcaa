// Every shared data block of the library: the exported blocks of the public
// header and the internal blocks, one header per group.
#ifndef QOR_COMMON_DATA_BLOCKS_H
#define QOR_COMMON_DATA_BLOCKS_H

#include "qor/blocks.h"
#include "common/qorpar.h"
#include "common/qorsiz.h"
#include "common/ibuild.h"
#include "common/blk_messages.h"
#include "common/blk_units.h"
#include "common/blk_options.h"
#include "common/blk_process.h"
#include "common/blk_tables.h"
#include "common/blk_lu.h"
#include "common/blk_solver.h"
#include "common/blk_problem.h"

#endif
