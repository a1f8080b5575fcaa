// Definition of the version record: zero at load, texts blank.
#include "common/ibuild.h"

#include "common/blank_fill.h"

constinit QORVER_block QORVER =
    qor::blk::blank_block<QORVER_block, &QORVER_block::VERMON, &QORVER_block::VERLET>();
