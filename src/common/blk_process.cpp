// Definitions of the process-wide settings blocks: zero at load, the unit
// activity string blank (every unit active).
#include "common/blk_process.h"

#include "common/blank_fill.h"

constinit QORHES_block QORHES{};
constinit QORLSA_block QORLSA{};
constinit QORFVR_block QORFVR{};
constinit QORDBG_block QORDBG{};
constinit QORBIG_block QORBIG{};
constinit QORNLT_block QORNLT{};
constinit QOROPX_block QOROPX{};
constinit QORMDA_block QORMDA =
    qor::blk::blank_block<QORMDA_block, &QORMDA_block::MODACT>();
