// Definitions of the solver state blocks (zero at load).
#include "common/blk_solver.h"

constinit QORHST_block QORHST{};
constinit QORINF_block QORINF{};
constinit QORTIM_block QORTIM{};
constinit QORSQW_block QORSQW{};
constinit QORSQL_block QORSQL{};
constinit QORQPZ_block QORQPZ{};
constinit QORCTR_block QORCTR{};
constinit QORQPW_block QORQPW{};
constinit QORCNV_block QORCNV{};
