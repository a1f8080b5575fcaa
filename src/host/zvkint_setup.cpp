// The fresh start of the solve entry: the sizes and the unit tables into
// the library's blocks, the workspaces sized and checked, the output of
// the solve set up, the host's parameters and the settings file applied,
// the variables of the solution case fixed, the bound lists set up, the
// scale factors and the diagonal start matrix of the quasi-Newton Hessian,
// and the copies of the host's arrays the SQP driver needs one variable
// longer.  Steps in the order they run; each failure ends the solve with
// INFO -9 after its box.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/data_blocks.h"
#include "host/host_parameters.h"
#include "host/problem_checks.h"
#include "host/workspace_sizing.h"
#include "host/zvkint.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "qor/console.h"
#include "qor/files.h"
#include "qor/online.h"
#include "qor/ppd.h"
#include "qor/problem_setup.h"
#include "qor/reports.h"
#include "qor/settings_files.h"
#include "qor/sparse.h"
#include "qor/sqp.h"
#include "reports/attribute_getter.h"
#include "runtime/message.h"
#include "runtime/string_ops.h"
#include "runtime/symbol_value.h"

namespace qor::host::zvkint {

namespace {

constexpr double kNoStepBound = 2e20;
constexpr int64_t kPrintSwitch = 17;  // IPARM element handed to the output set-up

SolveState& solve() { return host_state().solve; }

// ---- sizes and workspaces -------------------------------------------------------

void copy_sizes(const Args& a, SolveState& s) {
  s.in_progress = true;
  s.substep = 0;
  OPTPBS.PBS = 1;
  QORHST.ITRSYM = 0;
  // A status an earlier solve left must not be read as this solve's.
  QORHST.STAT = 0;
  QORINF.JSTAT = 0;
  QORTIM.TFUNC = QORTIM.TJAC = QORTIM.TQPTOT = 0;
  s.n = *a.N;
  s.m = *a.M;
  s.nz = *a.NZ;
  s.nobj = *a.NOBJ;
  s.nlb = s.nub = s.n;
  s.nconn = 0;
  s.sqp_status = 0;
  s.istart = 0;
  s.nmoved = 0;
  QORSPR.NPLT = s.n;
  QORNEQ.M = s.m;
  QORSPR.NZ = s.nz;
  QORSPR.NNZ = s.nz + s.m;
  // Fewer than one unit goes on without unit tables, as none.
  const int64_t nmod = std::max<int64_t>(*a.NMOD, 0);
  QORMDL.NMOD = QORMDL.NORD = nmod;
  QORHST.CASE = *a.ICASE;
  QORSPR.DENS = 100.0 * static_cast<double>(s.nz) /
                (static_cast<double>(s.n) * static_cast<double>(s.m));
  for (int64_t k = 0; k < nmod; ++k) OPTJAC.RATIO[k] = 1.0;
  QORCAS.ICASE = *a.ICASE;
}

// PRBNAM := the first 255 characters of the path, blank-padded.
void set_problem_path(const Args& a, FixedText<kPathLen>& copy) {
  const Text path = text_of(QORNAM.PRBNAM);
  path = CText(a.DIRNAM, a.DIRNAM_len).sub(1, kPathLen);
  QORNAM.LPRBNM = qor::strlen(path) + 1;
  copy.view() = path;
}

void keep_positions(SolveState& s) {
  const QORPTR_block& p = QORPTR;
  s.lxbase = p.LXBASE, s.lxlast = p.LXLAST, s.lstepb = p.LSTEPB, s.lbl = p.LBL, s.lbu = p.LBU;
  s.lblorg = p.LBLORG, s.lbuorg = p.LBUORG, s.lalam = p.LALAM, s.lwsqp = p.LWSQP;
  s.liz = p.LIZ, s.lilb = p.LILB, s.liub = p.LIUB, s.lires3 = p.LIRES3, s.liconn = p.LICONN;
  s.liwsqp = p.LIWSQP, s.lbtyp = p.LBTYP, s.lbflg = p.LBFLG, s.lfixf = p.LFIXF;
  s.lxscale = s.lwsqp;
  s.lhdiag = s.lwsqp + 8 * (s.n + 1);
}

void shortage_line(msg::Box& box, CText name, int64_t have, int64_t need) {
  fmt::Line(box.line()).a(name).i(have, 10).a(" must be at least ").i(need, 10);
}

// Size and partition the workspaces; false after the box when one is short.
bool size_and_check(const Args& a, SolveState& s) {
  const bool own_factor_storage = USESPEXE() == 1;
  apply_sizing_factors(a.IPARM);
  const WorkspaceSizes w = size_workspaces(s.n, s.m, s.nz, own_factor_storage);
  s.idh = w.idh;
  s.lw = w.lw;
  s.liw = w.liw;
  keep_positions(s);
  if (*a.LRW >= QORPTR.MINLRW && *a.LIW >= QORPTR.MINLIW && *a.LCW >= QORPTR.MINLCW) return true;
  msg::Box box = error_box();
  box.text("  Error return due to insufficient dimensioning for ");
  box.text("  the problem :                            ");
  box.blank();
  shortage_line(box, "        LRW = ", *a.LRW, QORPTR.MINLRW);
  shortage_line(box, "        LIW = ", *a.LIW, QORPTR.MINLIW);
  shortage_line(box, "        LCW = ", *a.LCW, QORPTR.MINLCW);
  box.send("STD,OUT");
  return false;
}

// ---- output and the problem name ----------------------------------------------

void set_up_output(const Args& a, FixedText<kPathLen>& copy) {
  QORHST.MODSYM = OPTMOD.MODE;
  OPTRPF.RPTFILE = 0;
  const int64_t program = 0, with_name = 1;
  int64_t first_blank = 0;
  DEVOUT(&program, &with_name, copy.c, &first_blank, &a.IPARM[kPrintSwitch - 1], a.SHRDIR,
         copy.size(), a.SHRDIR_len);
}

// Split the path into directory and name; false after the box.
bool split_problem_path(int64_t& position, SolveState& s) {
  s.setup_status = 0;
  const int64_t len = std::max<int64_t>(QORNAM.LPRBNM - 1, 0);
  position = 0;
  XTRACT(QORNAM.PRBNAM, &position, &s.setup_status, len);
  if (s.setup_status >= 0) return true;
  msg::Box box = error_box();
  box.text("  Error parsing model or plant name from directory. ");
  box.text("  The input string is  : ");
  box.blank();
  box.text(CText(QORNAM.PRBNAM, len));
  box.send("STD");
  return false;
}

void set_titles() {
  for (auto& line : OPTLBL.PPDTTL) std::memset(line, ' ', sizeof line);
  auto starred = [](char* line, bool whole) {
    if (whole) std::memset(line, '*', sizeof OPTLBL.PPDTTL[0]);
    line[0] = line[sizeof OPTLBL.PPDTTL[0] - 1] = '*';
  };
  starred(OPTLBL.PPDTTL[0], true);
  starred(OPTLBL.PPDTTL[1], false);
  starred(OPTLBL.PPDTTL[2], false);
  text_of(OPTLBL.PPDTTL[2]).sub(30, 59) = ctext_of(QORNAM.PRBNAM).sub(1, 30);
  starred(OPTLBL.PPDTTL[3], false);
  starred(OPTLBL.PPDTTL[4], true);
}

// ---- unit tables ----------------------------------------------------------------

void unit_tables(const Args& a, int64_t position) {
  const int64_t nmod = *a.NMOD;
  const CTextArray uname(a.UNAME, kUnameLen);
  if (nmod >= 2) {
    const Vec<const int64_t> nvaru(a.NVARU), nequ(a.NEQU), ivptr(a.IVPTR), ieptr(a.IEPTR),
        ijptr(a.IJPTR);
    for (int64_t k = 1; k <= nmod + 1; ++k) {
      const size_t i = static_cast<size_t>(k - 1);
      QORUTB.NVARU[i] = nvaru(k), QORUTB.NEQU[i] = nequ(k), QORUTB.IVPTR[i] = ivptr(k);
      QORUTB.IEPTR[i] = ieptr(k), QORUTB.IJPTR[i] = ijptr(k);
      text_of(QORMDL.UNAME[i]) = uname(k);
    }
    for (int64_t k = 1; k <= nmod; ++k) {
      const size_t i = static_cast<size_t>(k - 1);
      QORMDA.MODACT[i] = nvaru(k) < 1 && nequ(k) < 1 ? '*' : ' ';
      QORMDL.MODIDX[i] = QORMDL.MDUNIT[i] = k;
      QORMDL.MDVOFF[i] = 0;
      OPTJAC.JACMOD[i] = 1;
    }
  } else if (nmod == 1) {
    const int64_t n = *a.N, m = *a.M, nz = *a.NZ;
    QORUTB.IVPTR[0] = 1, QORUTB.IVPTR[1] = n + 1;
    QORUTB.IEPTR[0] = 1, QORUTB.IEPTR[1] = m + 1;
    QORUTB.IJPTR[0] = 1, QORUTB.IJPTR[1] = nz + 1;
    QORUTB.NVARU[0] = n, QORUTB.NEQU[0] = m;
    text_of(QORMDL.UNAME[0]) = uname(1);
    solve().uhndl[0] = QORSPR.IHNDL;
    text_of(QORUFL.UFIL[0]) = position < 1 ? CText(" ") : ctext_of(QORNAM.PRBNAM).sub(1, position);
    QORMDA.MODACT[0] = ' ';
    QORMDL.MODIDX[0] = QORMDL.MDUNIT[0] = 1;
    QORMDL.MDVOFF[0] = 0;
    OPTJAC.JACMOD[0] = 1;
    QORMDL.MODIDX[1] = 2;
  } else {
    FixedText<64> line;
    fmt::Line(line).list("Error number of units specified is less than one");
    io::write_record(io::kLastResortUnit, line.cview().trimmed());
  }
}

// ---- bound lists and statistics ---------------------------------------------------

void bound_lists(const Args& a, const SolveState& s) {
  const Vec<int64_t> ilb(a.IW + s.lilb - 1), iub(a.IW + s.liub - 1);
  const Vec<double> xbase(a.RW + s.lxbase - 1), xlast(a.RW + s.lxlast - 1),
      stepb(a.RW + s.lstepb - 1), bl(a.RW + s.lbl - 1), bu(a.RW + s.lbu - 1);
  const Vec<const double> x(a.X), xlb(a.XLB), xub(a.XUB);
  for (int64_t i = 1; i <= s.n + 1; ++i) ilb(i) = iub(i) = i;
  for (int64_t i = 1; i <= s.n; ++i) {
    xbase(i) = xlast(i) = x(i);
    stepb(i) = kNoStepBound;
  }
  for (int64_t i = 1; i <= s.nlb; ++i) bl(i) = xlb(i);
  for (int64_t i = 1; i <= s.nub; ++i) bu(i) = xub(i);
  std::memset(a.CW + s.lbtyp - 1, 'S', static_cast<size_t>(s.n));
}

void row_statistics(const Args& a, const SolveState& s) {
  const Vec<const int64_t> jrow(a.JROW);
  QORSPR.MINVR = s.n;
  QORSPR.MAXVR = 1;
  for (int64_t i = 1; i <= s.m; ++i) {
    const int64_t len = jrow(i + 1) - jrow(i);
    QORSPR.MINVR = std::min(QORSPR.MINVR, len);
    QORSPR.MAXVR = std::max(QORSPR.MAXVR, len);
  }
}

// ---- parameters and settings ---------------------------------------------------

void parameters_and_settings(const Args& a, SolveState& s) {
  apply_host_parameters(a.IPARM, a.RPARM);
  s.setup_status = 0;
  const int64_t settings_file = 2;
  const CText dir = lit(" "), name = lit("qor");
  QOR_INIFIL(dir.data(), name.data(), OPTLBL.PPDTTL[0], &OPTP13.LA, &settings_file,
             &s.setup_status, dir.len(), name.len(), sizeof OPTLBL.PPDTTL[0]);
  const int64_t at_start = logical(true);
  QOR_PARCHK(&at_start);
  if (QORHST.CASE != *a.ICASE || QORCAS.ICASE != *a.ICASE) {
    QORHST.CASE = QORCAS.ICASE = *a.ICASE;
    fmt::Line(msg::buffer_line(1)).a(" *** WARNING: Attempt to Modify Solution Case Ignored ***");
    msg::send("OUT");
  }
}

// ---- the variables of the case and the bounds --------------------------------------

struct Sections {
  char *bndtyp, *fixflg;
  int64_t *iz, *ilb, *iub;
  double *bl, *bu, *stepb;
};

Sections sections(const Args& a, const SolveState& s) {
  return {a.CW + s.lbtyp - 1,   a.CW + s.lfixf - 1, a.IW + s.liz - 1,  a.IW + s.lilb - 1,
          a.IW + s.liub - 1,    a.RW + s.lbl - 1,   a.RW + s.lbu - 1,  a.RW + s.lstepb - 1};
}

void search_mode_notice() {
  msg::Box box(CText(msg::kInformation),
               {.width = 53, .indent = 15, .text_indent = 0, .title_left = 18});
  box.text("  Aggressive and Scaled search modes are not allowed");
  box.text("  if there are no degrees of freedom or no objective");
  box.blank();
  box.text("  Search mode set to Normal ");
  box.blank();
  box.send("OUT");
}

// Warm start only from the scale factors of a solve of this problem's sizes
// that ended solved in this process, all of them finite and positive.
void check_warm_start(const Args& a, const SolveState& s) {
  if (*a.IWARM == 0) return;
  bool usable = s.solved && s.solved_n == s.n && s.solved_m == s.m && s.solved_nz == s.nz &&
                s.solved_lwsqp == s.lwsqp;
  const Vec<const double> xscale(a.RW + s.lxscale - 1);
  for (int64_t j = 1; usable && j <= s.n; ++j)
    usable = std::isfinite(xscale(j)) && xscale(j) > 0;
  if (usable) return;
  *a.IWARM = 0;
  fmt::Line(msg::buffer_line(1))
      .a(" *** NOTE: Warm Start Ignored - no solved problem of these sizes to start from");
  msg::send("OUT");
}

// Search modes AGGRESSIVE and SCALED need degrees of freedom and an
// objective.
void normal_search_without_freedom(const Args& a) {
  if ((QORFIX.NODOF == 1 || *a.NOBJ == 0) && (OPTSRM.ISTEP == 0 || OPTSRM.ISTEP == 3)) {
    OPTSRM.ISTEP = 1;
    search_mode_notice();
  }
}

// A degree of freedom whose bounds are equal can move no more than one with
// a zero step bound, which its case fixes: once the start is on those
// bounds, it is fixed in the case too (counted in NFIX, never free in a
// QP).  A variable the letters fix keeps the set-up it has.
void fix_equal_bounds(const Args& a, const Sections& c) {
  if (QORFIX.NODOF == 1) return;
  const Letters letters(a.PRBTYP, 1, a.SPCTYP, 1, a.IVUSR);
  const Vec<const double> x(a.X), bl(c.bl), bu(c.bu);
  TextArray fixflg(c.fixflg, 1);
  const double finite = 0.9 * QORBIG.BIGBND;
  for (int64_t j = 1; j <= *a.N; ++j) {
    if (fixflg(j).ch(1) == '*' || !(bl(j) == bu(j)) || !(std::fabs(bl(j)) < finite) ||
        x(j) != bl(j) || !case_freedom(*a.ICASE, letters.first(j), letters.second(j)))
      continue;
    fixflg(j) = "*";
    ++QORFIX.NFIX;
  }
  QORFIX.NODOF = *a.N - *a.M - QORFIX.NFIX == 0 ? 1 : 0;
}

// Steps from the degrees of freedom to the bound set-up; false when one
// failed (its box written).
bool case_and_bounds(const Args& a, SolveState& s) {
  const Sections c = sections(a, s);
  s.setup_status = 0;
  QOR_CHKNDF(a.N, a.M, c.bndtyp, a.PRBTYP, a.SPCTYP, c.stepb, c.fixflg, a.ICASE,
             &s.setup_status, a.IVUSR, 1, 1, 1, 1);
  if (s.setup_status < 0) return false;
  normal_search_without_freedom(a);
  check_warm_start(a, s);
  QOR_CHKBND(&s.nlb, &s.nub, c.bndtyp, a.PRBTYP, a.SPCTYP, c.ilb, c.iub, a.X, c.bl, c.bu,
             a.XDESC, c.fixflg, &QORFIX.NODOF, a.IWARM, a.IVUSR, &s.nmoved, 1, 1, 1, kXdescLen,
             1);
  const int64_t nodof = QORFIX.NODOF;
  fix_equal_bounds(a, c);
  if (QORFIX.NODOF != nodof) normal_search_without_freedom(a);
  QOR_RLXBND(&s.nlb, &s.nub, c.ilb, c.iub, c.bl, c.bu, c.fixflg, 1);
  const CText error = lit("ERROR  ");
  const int64_t mode = OPTMOD.MODE;
  QOR_SETSPC(a.N, a.M, a.PRBTYP, a.SPCTYP, c.iz, a.ICASE, &s.setup_status, a.IVUSR, 1, 1);
  if (s.setup_status < 0) {
    const int64_t code = 2;
    QORMSG(a.ICASE, &mode, error.data(), &code, &s.setup_status, &s.istart, error.len());
    s.sqp_status = 0;
    return false;
  }
  QOR_SETBND(a.N, a.M, &s.nlb, &s.nub, c.ilb, c.iub, a.X, c.bl, c.bu, c.iz, c.fixflg, &s.istart,
             &s.setup_status, 1);
  if (s.setup_status < 0) {
    const int64_t code = 3;
    QORMSG(a.ICASE, &mode, error.data(), &code, &s.setup_status, &s.istart, error.len());
    s.sqp_status = 0;
    return false;
  }
  return true;
}

// ---- copies for the driver --------------------------------------------------------

// The host's arrays at host numbers, with room for the QP's slack variable
// at number N+1 (the driver writes its description there).
void driver_copies(const Args& a, SolveState& s) {
  const size_t n = static_cast<size_t>(s.n);
  s.ivusr.assign(a.IVUSR, a.IVUSR + n);
  s.ivusr.push_back(s.n + 1);
  auto copy = [n](std::vector<char>& v, const char* p, size_t len) {
    v.assign(p, p + n * len);
    v.resize((n + 1) * len, ' ');
  };
  copy(s.prbtyp, a.PRBTYP, 1);
  copy(s.spctyp, a.SPCTYP, 1);
  copy(s.xdesc, a.XDESC, kXdescLen);
  copy(s.xname, a.XNAME, kXnameLen);
  s.gobj.assign(n + 1, 0.0);
}


}  // namespace

// ---- the diagonal start matrix -------------------------------------------------------

double hessian_start(int64_t search_mode, double hesval) noexcept {
  switch (search_mode) {
    case 0: return 1e-6;
    case 1: return 1.0;
    case 2: return hesval;
    case 3: return std::max(1e-6 * hesval, 1e-9);
    default: return 1.0;
  }
}

namespace {

void hessian_listing_header() {
  fmt::Line(msg::buffer_line(2)).t(2).a("Hessian Initialization at Iteration ").i(QORHST.ITRSYM, 4);
  fmt::Line(msg::buffer_line(4)).t(2).a("Variable Name").t(47).a("Value");
  fmt::Line(msg::buffer_line(5))
      .t(2).a("----------------------------------------").x(1).a("---------------");
  msg::send("OUT");
}

void hessian_listing_line(CText name, double value) {
  fmt::Line(msg::buffer_line(1)).t(2).a(name.sub(1, 40)).t(43).d(value, 15, 7, 1);
  msg::send("OUT");
}

}  // namespace

void build_hdiag(const Args& a, SolveState& s) {
  const int64_t mode = OPTSRM.ISTEP;
  const double start = hessian_start(mode, QORHES.HESVAL);
  const Vec<double> hdiag(a.RW + s.lhdiag - 1);
  // The QP's slack variable, at N+1, takes the start value too.
  for (int64_t i = 1; i <= s.n + 1; ++i) hdiag(i) = start;
  const bool uses_objective = mode == 2 || mode == 3;
  const bool positive_entries = QORHES.IOBHES == 1;
  if (!uses_objective && !positive_entries) return;
  const Vec<const double> hobj(a.HOBJ), xscale(a.RW + s.lxscale - 1);
  const Vec<const int64_t> iobj(a.IOBJ), ivusr(a.IVUSR);
  const CTextArray xname(a.XNAME, kXnameLen);
  const bool listing = uses_objective && QORPRT.LUPRT == 1 && s.nobj > 0;
  if (listing) hessian_listing_header();
  for (int64_t i = 1; i <= s.nobj; ++i) {
    const int64_t j = iobj(i);
    if (listing) hessian_listing_line(xname(ivusr(j)), std::abs(hobj(j)));
    const double h = hobj(j);
    // With Objective Hessian Start a curvature the host knows is used in
    // every search mode; an entry without one (0, not a number, or
    // negative outside the modes that take its magnitude) keeps the start
    // value instead of a floor that would leave its variable all but free.
    const bool known = std::isfinite(h) && (uses_objective ? h != 0.0 : h > 0.0);
    if (positive_entries && !known) continue;
    hdiag(j) = std::max(std::abs(h) * xscale(j) * xscale(j), 1e-6);
  }
}

bool fresh_start(const Args& a) {
  SolveState& s = solve();
  qor::reports::forget_resolved_units();
  copy_sizes(a, s);
  FixedText<kPathLen> path;
  set_problem_path(a, path);
  if (!size_and_check(a, s)) {
    end_solve(a, kInputError);
    return false;
  }
  set_up_output(a, path);
  int64_t position = 0;
  if (!split_problem_path(position, s)) {
    end_solve(a, kInputError);
    return false;
  }
  text_of(QORMDL.UNAME[0]) =
      ctext_of(QORNAM.PRBNAM).sub(position + 1, QORNAM.LPRBNM - 1);
  set_titles();
  QORCMP.ICMP = symbol_value("ICMP");
  unit_tables(a, position);
  QOR_CLOCK(&QORTIM.TSTART);
  bound_lists(a, s);
  row_statistics(a, s);
  parameters_and_settings(a, s);
  if (!case_and_bounds(a, s)) {
    end_solve(a, kInputError);
    return false;
  }
  driver_copies(a, s);
  if (*a.IWARM == 0) {
    const int64_t compute = 1;
    SCALE(a.N, a.X, a.RW + s.lxscale - 1, &compute);
    a.RW[s.lxscale - 1 + s.n] = 1.0;  // the QP's slack variable is not scaled
  }
  scale_gradient(a, s);
  build_hdiag(a, s);
  s.iflag = 1;
  return true;
}

}  // namespace qor::host::zvkint
