// Definitions of the run-time tables.  Numbers are zero at load; every text
// starts blank, so a character symbol read before anything sets it returns
// blanks rather than NUL bytes.
#include "common/blk_tables.h"

#include "common/blank_fill.h"

namespace {

using qor::blk::blank;

constexpr QORMON_block make_mon() {
  QORMON_block b{};
  blank(b.CMONTH);
  return b;
}
constexpr QOROSN_block make_osn() {
  QOROSN_block b{};
  blank(b.OSNAME);
  return b;
}
constexpr QORNAM_block make_nam() {
  QORNAM_block b{};
  blank(b.PRBNAM);
  return b;
}
constexpr QORSYM_block make_sym() {
  QORSYM_block b{};
  blank(b.SYMNAM);
  blank(b.SYMVAL);
  return b;
}
constexpr QORKWL_block make_kwl() {
  QORKWL_block b{};
  blank(b.KWL);
  return b;
}
constexpr QORMDF_block make_mdf() {
  QORMDF_block b{};
  blank(b.MDEF);
  return b;
}
constexpr QORPLT_block make_plt() {
  QORPLT_block b{};
  blank(b.PLTA);
  return b;
}
constexpr QORCUR_block make_cur() {
  QORCUR_block b{};
  blank(b.MTYP);
  blank(b.MDFL);
  blank(b.CMDL);
  return b;
}

}  // namespace

constinit QORMON_block QORMON = make_mon();
constinit QOROSN_block QOROSN = make_osn();
constinit QORCON_block QORCON{};
constinit QORNAM_block QORNAM = make_nam();
constinit QORSYM_block QORSYM = make_sym();
constinit QORKWL_block QORKWL = make_kwl();
constinit QORMDF_block QORMDF = make_mdf();
constinit QORPLT_block QORPLT = make_plt();
constinit QORCUR_block QORCUR = make_cur();
constinit QOREXT_block QOREXT{};
