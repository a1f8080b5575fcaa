// Definitions of the active option blocks and the per-case store (zero at
// load; the defaults and the settings sources fill them).
#include "common/blk_options.h"

constinit OPTMOD_block OPTMOD{};
constinit OPTQPC_block OPTQPC{};
constinit OPTSCL_block OPTSCL{};
constinit OPTCNV_block OPTCNV{};
constinit OPTSRM_block OPTSRM{};
constinit OPTRPF_block OPTRPF{};
constinit OPTCRP_block OPTCRP{};
constinit OPTAPX_block OPTAPX{};
constinit OPTRDF_block OPTRDF{};
constinit OPTACT_block OPTACT{};
constinit OPTADV_block OPTADV{};
constinit OPTDRP_block OPTDRP{};
constinit QORQPP_block QORQPP{};
constinit QORCAS_block QORCAS{};
constinit OPTCAS_block OPTCAS{};
