// Definitions of the unit-number, platform and switch blocks (zero at load;
// the defaults set them once per process).
#include "common/blk_units.h"

constinit QORUNT_block QORUNT{};
constinit QORIOU_block QORIOU{};
constinit QORCMP_block QORCMP{};
constinit QORLEN_block QORLEN{};
constinit QORMSW_block QORMSW{};
constinit QORSWT_block QORSWT{};
constinit QORLUF_block QORLUF{};
