/* QOR: the header a host program includes.
 *
 * It declares the exported routines and data blocks of the library; each
 * group lives in a header of its own under qor/.  See qor/qor_api.h for the
 * calling convention.
 */
#ifndef QOR_H
#define QOR_H

#include "qor/qor_api.h"
#include "qor/blocks.h"
#include "qor/strings.h"
#include "qor/symbols.h"
#include "qor/messages.h"
#include "qor/ranking.h"
#include "qor/vectors.h"
#include "qor/settings.h"
#include "qor/settings_files.h"
#include "qor/ppd.h"
#include "qor/files.h"
#include "qor/console.h"
#include "qor/parse.h"
#include "qor/hostutil.h"
#include "qor/sparse.h"
#include "qor/linalg.h"
#include "qor/basis.h"
#include "qor/basis_solve.h"
#include "qor/linalg_dep.h"
#include "qor/condesc.h"
#include "qor/vartype.h"
#include "qor/problem_setup.h"
#include "qor/uom.h"
#include "qor/host.h"
#include "qor/solve.h"
#include "qor/host_routines.h"
#include "qor/direct_calls.h"
#include "qor/online.h"
#include "qor/qp.h"
#include "qor/qp_working_set.h"
#include "qor/nonlinearity.h"
#include "qor/quasi_newton.h"
#include "qor/convergence.h"
#include "qor/qp_setup.h"
#include "qor/qp_diag.h"
#include "qor/infeasible_qp.h"
#include "qor/qp_step.h"
#include "qor/reports.h"
#include "qor/step_control.h"
#include "qor/active_set.h"
#include "qor/sqp.h"
#include "qor/line_search.h"
#include "qor/filter.h"

#endif
