// Definitions of the sparse linear algebra blocks (zero at load).  QORPRT
// keeps default visibility: a host reads it by position.
#include "common/blk_lu.h"

QOR_API constinit QORPRT_block QORPRT{};
constinit QORLUW_block QORLUW{};
constinit LSOLVD_block LSOLVD{};
constinit QPCNTS_block QPCNTS{};
constinit QORLUH_block QORLUH{};
