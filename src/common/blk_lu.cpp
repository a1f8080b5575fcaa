// Definitions of the internal sparse linear algebra blocks (zero at load).
#include "common/blk_lu.h"

constinit QORLUW_block QORLUW{};
constinit LSOLVD_block LSOLVD{};
constinit QPCNTS_block QPCNTS{};
constinit QORLUH_block QORLUH{};
