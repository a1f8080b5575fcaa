// Definitions of the problem blocks: zero at load, every text blank.
#include "common/blk_problem.h"

#include "common/blank_fill.h"

namespace {

using qor::blk::blank;

constexpr QORMDL_block make_mdl() {
  QORMDL_block b{};
  blank(b.UNAME);
  blank(b.PLTNAM);
  return b;
}
constexpr QORUFL_block make_ufl() {
  QORUFL_block b{};
  blank(b.UTYP);
  blank(b.UFIL);
  return b;
}
constexpr QORMVT_block make_mvt() {
  QORMVT_block b{};
  blank(b.MVT);
  return b;
}

}  // namespace

constinit QORSPR_block QORSPR{};
constinit QORNEQ_block QORNEQ{};
constinit QORFIX_block QORFIX{};
constinit QORSBD_block QORSBD{};
constinit QORUTB_block QORUTB{};
constinit QORMDL_block QORMDL = make_mdl();
constinit QORUFL_block QORUFL = make_ufl();
constinit QORFOB_block QORFOB{};
constinit QORMVB_block QORMVB{};
constinit QORMVT_block QORMVT = make_mvt();
