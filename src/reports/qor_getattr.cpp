// QOR_GETATTR: one attribute of one variable for the template report.
//
// The reference reads [unit_]variable[.suffix].  The suffix (three
// characters after the first "." outside quotes) picks the attribute; the
// unit prefix ends at the first "_" within 32 columns and is retried at later
// underscores when no unit has that name; the host's name search finds the
// variable in the unit's range; the attribute is read from the host's
// workspaces at the positions of QORPTR.  Results: the variable's position in
// its unit (> 0), -1 (IERR 1 no name, 2 unit not found, 3 variable not
// found), -2 (IERR 4: the unit, or the attribute's workspace word, is not
// available) or -5 (no soft-bound weight).  Without a host that links its
// own name search and workspace readers every reference is "not found": the
// library's stopping versions are never called from here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/reports.h"
#include "qor/strings.h"
#include "qor/vartype.h"
#include "reports/attribute_getter.h"
#include "runtime/message.h"
#include "runtime/symbol_value.h"

namespace qor::reports {
namespace {

constexpr int64_t kTextLen = 80;
constexpr int64_t kNotFoundValue = 9999;
constexpr double kZeroMultiplier = 1e-30;

enum Result : int64_t { kFailed = -1, kUnavailable = -2, kNoWeight = -5 };
enum Ierr : int64_t { kOk = 0, kNoName = 1, kNoUnit = 2, kNoVariable = 3, kNotAvailable = 4 };

// Attribute codes, in the order of their suffixes.
enum Attr : int64_t {
  kVal = 1, kLb, kUb, kSb, kDes, kNam, kCds, kBnd, kPrb, kSpc, kPob,
  kOob, kPrt, kIlb, kIub, kIuc, kSpe, kChg, kIni, kSwt, kShp, kAct
};
constexpr const char* kSuffixes[] = {"VAL", "LB ", "UB ", "SB ", "DES", "NAM", "CDS", "BND",
                                     "PRB", "SPC", "POB", "OOB", "PRT", "ILB", "IUB", "IUC",
                                     "SPE", "CHG", "INI", "SWT", "SHP", "ACT"};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ---- the outputs of one call ------------------------------------------------------------------

struct Call {
  Text vref;
  int64_t* iattr;
  Text asfx;
  double* avalue;
  Text atext;
  int64_t* aint;
  int64_t* ierr;
  int64_t l = 0;       // visible end of the reference
  int64_t idx = 0;     // the host's index of the variable
  int64_t irel = 0;    // its position in its unit
};

// ---- messages ---------------------------------------------------------------------------------

msg::Box error_box() { return msg::Box(msg::kError, {.width = 52, .text_indent = 0}); }

CText variable_name(const GetterState& g) {
  return g.varnam.cview().sub(1, QOR_STRLENB(g.varnam.c, 65));
}

void quoted_variable_line(msg::Box& box, const GetterState& g) {
  fmt::Line(box.line()).a(lit("  Variable name \"")).a(variable_name(g)).a(lit("\"  "));
}

// The quoted variable, then the quoted unit (all its 32 characters) and `tail`.
void variable_and_unit_lines(msg::Box& box, const GetterState& g, CText tail) {
  quoted_variable_line(box, g);
  fmt::Line(box.line()).a(lit("  Model name \"")).a(g.modnam.cview()).a(tail);
}

void no_name_box() {
  msg::Box box = error_box();
  box.text(lit("  No variable name specified in a call to "));
  box.text(lit("  QOR subroutine QOR_GETATTR. "));
  box.send(lit("STD,OUT"));
}

void no_unit_box(const GetterState& g) {
  msg::Box box = error_box();
  variable_and_unit_lines(box, g, lit("\" NOT found in a call to        "));
  box.text(lit("  QOR subroutine QOR_GETATTR.   "));
  box.send(lit("STD,OUT"));
}

void no_variable_box(const GetterState& g, int64_t idx) {
  msg::Box box = error_box();
  fmt::Line(box.line()).a(lit("  IDX ")).i(idx, 6);
  quoted_variable_line(box, g);
  fmt::Line(box.line()).a(lit("  NOT found in model ")).a(g.modnam.cview()).a(lit("            "));
  box.text(lit("  in a call to QOR subroutine QOR_GETATTR.  "));
  box.send(lit("STD,OUT"));
}

void no_weight_box(const GetterState& g) {
  msg::Box box = error_box();
  variable_and_unit_lines(box, g, lit("\" Attempt to get Soft Bound Weight "));
  box.text(lit("  Variable index not found in mapping array ISF"));
  box.send(lit("STD,OUT"));
}

// ---- the host's workspaces ------------------------------------------------------------------

// RW(word + i): the real at position word + i - 1.
double real_at(const GetterState& g, int64_t word, int64_t i) {
  const int64_t pos = word + i - 1;
  double v = 0.0;
  g.host.winfo(&v, &pos, &pos);
  return v;
}

int64_t int_at(const GetterState& g, int64_t word, int64_t i) {
  const int64_t pos = word + i - 1;
  int64_t v = 0;
  g.host.iwinfo(&v, &pos, &pos);
  return v;
}

// The n characters of CW from position `from` into the start of `out`.
void text_at(const GetterState& g, int64_t from, int64_t n, Text out) {
  const int64_t to = from + n - 1;
  g.host.cwinfo(out.data(), &from, &to, n);
}

char letter_at(const GetterState& g, int64_t word, int64_t i) {
  char c = ' ';
  text_at(g, word + i - 1, 1, Text(&c, 1));
  return c;
}

// ---- the reference ----------------------------------------------------------------------------

// The suffix into ASFX and IATTR, the reference cut before its "."; false
// when no name is left.
bool split_suffix(Call& c) {
  const int64_t d = QOR_QINDEX(c.vref.data(), ".", c.l, 1);
  if (d == 0) return true;
  FixedText<3> sfx;
  const CText after = c.vref.c().sub(d + 1, std::min(c.l, d + 3));
  int64_t k = 1;
  while (k <= after.len() && after.ch(k) == ' ') ++k;
  for (int64_t j = 1; k <= after.len(); ++k, ++j) sfx.at(j) = upper(after.ch(k));
  c.asfx = sfx.cview();
  c.vref.sub(d, c.l).blank();
  c.l = d - 1;
  if (c.l < 1) return false;
  for (int64_t code = kVal; code <= kAct; ++code)
    if (sfx.cview().sv() == kSuffixes[code - 1]) *c.iattr = code;
  return true;
}

// K of the unit named `name` among UNAME(1..NORD), exactly, then upper-cased; 0: none.
int64_t unit_named(CText name) {
  const int64_t nord = std::clamp<int64_t>(QORMDL.NORD, 0, NU);
  for (int pass = 0; pass < 2; ++pass) {
    FixedText<32> key(name);
    if (pass == 1)
      for (int64_t j = 1; j <= 32; ++j) key.at(j) = upper(key.at(j));
    for (int64_t k = 1; k <= nord; ++k)
      if (text_eq(key.cview(), ctext_of(QORMDL.UNAME[k - 1]))) return k;
  }
  return 0;
}

bool has_dollar(const FixedText<32>& name) { return QOR_LINDEX(name.c, "$", 32, 1) > 0; }

// The search range of unit K; false when the unit is not available (its
// unit number is outside 1..NMOD).
bool take_unit(GetterState& g, int64_t k) {
  const int64_t unit = QORMDL.MDUNIT[k - 1];
  if (unit < 1 || unit > std::min<int64_t>(QORMDL.NMOD, NU)) return false;
  g.mode = 1;
  g.first = QORMDL.MDVOFF[k - 1] + QORUTB.IVPTR[unit - 1];
  g.count = QORUTB.IVPTR[unit] - QORUTB.IVPTR[unit - 1];
  g.prefix = (QORMDL.NORD > 1 || has_dollar(g.modnam)) ? QOR_STRLEN(g.modnam.c, 32) + 1 : 0;
  g.lastok = g.modnam.cview();
  g.offset = QORMDL.MDVOFF[k - 1];
  return true;
}

enum class Resolve { Found, NoUnit, Unavailable };

// Unit prefix and unit: MODNAM, VARNAM and the search range.
Resolve resolve_unit(GetterState& g, const Call& c, int64_t b) {
  for (int64_t from = b + 1;;) {
    int64_t cut = 0;
    for (int64_t col = from; col < c.l && col <= 32; ++col)
      if (c.vref.ch(col) == '_') {
        cut = col;
        break;
      }
    if (cut > 0) {
      g.modnam = c.vref.c().sub(b, cut - 1);
      g.varnam = c.vref.c().sub(cut + 1, c.l);
    } else {
      g.modnam = ctext_of(QORMDL.UNAME[0]);
      g.varnam = c.vref.c().sub(b, c.l);
    }
    if (text_eq(g.modnam.cview(), g.lastok.cview()) && g.lastok.cview().trimmed_len() > 0)
      return Resolve::Found;
    if (const int64_t k = unit_named(g.modnam.cview()); k > 0) {
      g.modnam = ctext_of(QORMDL.UNAME[k - 1]);
      return take_unit(g, k) ? Resolve::Found : Resolve::Unavailable;
    }
    if (cut == 0) return Resolve::NoUnit;
    from = cut + 1;
  }
}

// The single-unit set-up of the first reference after a fresh start.
void single_unit_setup(GetterState& g) {
  g.single_unit_done = true;
  if (symbol_value("SPAR") == 1) {
    g.mode = 0;
    g.first = 1;
  } else {
    g.mode = 1;
    g.first = QORUTB.IVPTR[0];
    g.count = QORUTB.IVPTR[1] - QORUTB.IVPTR[0];
  }
  g.prefix = has_dollar(g.modnam) ? QOR_STRLEN(g.modnam.c, 32) + 1 : 0;
}

int64_t search(const GetterState& g) {
  return g.host.vnsrch(&g.first, g.varnam.c, &g.count, &g.prefix, &g.mode, 65);
}

// VARNAM without a leading "<first unit>_"; false when it does not begin so
// or nothing would be left.
bool strip_first_unit(GetterState& g) {
  const CText unit = ctext_of(QORMDL.UNAME[0]).trimmed();
  const int64_t n = unit.len();
  const CText v = g.varnam.cview();
  if (n == 0 || v.ch(n + 1) != '_' || v.sub(1, n).sv() != unit.sv()) return false;
  if (v.from(n + 2).trimmed_len() == 0) return false;
  const FixedText<65> rest(v.from(n + 2));
  g.varnam = rest.cview();
  return true;
}

// ---- the attributes -------------------------------------------------------------------------

// The last unit K, from NORD down, with a positive unit number: one past its
// last variable is the end of the problem's variables.  0 when there is none.
int64_t total_variables() {
  for (int64_t k = std::clamp<int64_t>(QORMDL.NORD, 0, NU); k >= 1; --k) {
    const int64_t unit = QORMDL.MDUNIT[k - 1];
    if (unit >= 1 && unit <= std::min<int64_t>(QORMDL.NMOD, NU)) return QORUTB.IVPTR[unit] - 1;
  }
  return -1;
}

int64_t soft_bound_weight(const GetterState& g, Call& c) {
  if (letter_at(g, QORPTR.LBTYP, c.idx) != 'T') return kNoWeight;
  const int64_t nslk = std::clamp<int64_t>(QORSBD.NSLK, 0, kMaxSoftBounds);
  for (int64_t k = 1; k <= nslk; ++k)
    if (std::abs(QORSBD.ISLK[k - 1]) == c.irel) {
      *c.avalue = QORSBD.SBWGT[k - 1];
      return c.irel;
    }
  no_weight_box(g);
  return kNoWeight;
}

struct Multipliers {
  double lower, upper;
};

Multipliers multipliers(const GetterState& g, const Call& c, int64_t ntot) {
  const int64_t base = QORPTR.LALAM + QORNEQ.M;
  return {real_at(g, base, c.irel), real_at(g, base + ntot, c.irel)};
}

void shadow_price(const GetterState& g, Call& c, int64_t ntot) {
  const double s = real_at(g, QORPTR.LWSQP + QORSQL.LXSCAL - 1, c.irel);
  const Multipliers a = multipliers(g, c, ntot);
  const double a1 = a.lower / s, a2 = a.upper / s;
  double v = std::abs(a1) > std::abs(a2) ? a1 : a2;
  if (symbol_value("INFO") != 5 && QOR_QOROB1.IOBSNS == 0) v = -v;
  if (std::abs(a2) > kZeroMultiplier) v = -v;
  *c.avalue = v;
}

void active_bound(const GetterState& g, Call& c, int64_t ntot) {
  c.atext = lit(".....");
  if (QORFIX.NODOF != 0) return;
  const Multipliers a = multipliers(g, c, ntot);
  if (std::abs(a.lower) > kZeroMultiplier) c.atext = lit("Lower");
  if (std::abs(a.upper) > kZeroMultiplier) c.atext = lit("Upper");
}

// The words the attribute reads; a zero word is an attribute the host's
// layout does not hold.
bool words_set(std::initializer_list<int64_t> words) {
  for (int64_t w : words)
    if (w == 0) return false;
  return true;
}

// The attribute of IATTR; the result of the call.
int64_t attribute(const GetterState& g, Call& c) {
  const QORPTR_block& p = QORPTR;
  const int64_t idx = c.idx;
  auto letter = [&](int64_t word) {
    if (!words_set({word})) return false;
    c.atext.put(1, letter_at(g, word, idx));
    return true;
  };
  auto text = [&](int64_t word, int64_t n) {
    if (!words_set({word})) return false;
    text_at(g, word + n * (idx - 1), n, c.atext);
    return true;
  };
  auto real = [&](int64_t word, int64_t i) {
    if (!words_set({word})) return false;
    *c.avalue = real_at(g, word, i);
    return true;
  };
  auto integer = [&](int64_t word) {
    if (!words_set({word})) return false;
    *c.aint = int_at(g, word, idx);
    return true;
  };
  bool ok = true;
  switch (*c.iattr) {
    case kVal: ok = words_set({p.LXVAL}); break;
    case kLb: ok = real(p.LXLB, idx); break;
    case kUb: ok = real(p.LXUB, idx); break;
    case kSb: ok = real(p.LSTEPB, idx); break;
    case kDes: ok = text(p.LXDESC, 30); break;
    case kNam:
      ok = text(p.LXNAME, 65);
      if (ok) c.atext.sub(64, 65).blank();
      break;
    case kCds: ok = text(p.LCDS, 65); break;
    case kBnd: ok = letter(p.LBTYP); break;
    case kPrb: ok = letter(p.LPRB); break;
    case kSpc: ok = letter(p.LSPC); break;
    case kPob: ok = letter(p.LPOB); break;
    case kOob: ok = letter(p.LOOB); break;
    case kPrt: ok = letter(p.LPRT); break;
    case kIlb: ok = integer(p.LILB); break;
    case kIub: ok = integer(p.LIUB); break;
    case kIuc: *c.aint = idx; break;
    case kSpe:
      ok = words_set({p.LPRB, p.LSPC});
      if (ok) {
        char prb = letter_at(g, p.LPRB, idx), spc = letter_at(g, p.LSPC, idx);
        const int64_t to_text = 0;
        QOR_PRBSPC(c.atext.data(), &prb, &spc, &to_text, &idx, c.atext.len(), 1, 1);
      }
      break;
    case kChg:
      ok = words_set({p.LXVAL, p.LXBASE});
      if (ok) *c.avalue = real_at(g, p.LXVAL, c.irel) - real_at(g, p.LXBASE, idx);
      break;
    case kIni: ok = real(p.LXBASE, idx); break;
    case kSwt:
      if (!words_set({p.LBTYP})) return kUnavailable;
      return soft_bound_weight(g, c);
    case kShp:
    case kAct: {
      const int64_t ntot = total_variables();
      ok = ntot >= 0 && words_set({p.LALAM}) && (*c.iattr == kAct || words_set({p.LWSQP}));
      if (!ok) break;
      if (*c.iattr == kShp)
        shadow_price(g, c, ntot);
      else
        active_bound(g, c, ntot);
      break;
    }
    default: break;  // no attribute: the value alone
  }
  if (!ok) {
    *c.ierr = kNotAvailable;
    return kUnavailable;
  }
  return c.irel;
}

// ---- the steps --------------------------------------------------------------------------------

int64_t get_attribute(Call& c) {
  GetterState& g = getter_state();
  c.l = QOR_STRLENB(c.vref.data(), c.vref.len());  // a reference may lead with blanks
  if (c.l == 0 || !split_suffix(c)) {
    *c.ierr = kNoName;
    no_name_box();
    return kFailed;
  }
  int64_t b = 1;
  bool first_call = false;
  if (QORMDL.NORD == 1 && !g.single_unit_done) {
    g.modnam = ctext_of(QORMDL.UNAME[0]);
    g.varnam = c.vref.c().sub(1, c.l);
    single_unit_setup(g);
    first_call = true;
  }
  if (!first_call) {
    while (b < c.l && c.vref.ch(b) == ' ') ++b;
    switch (resolve_unit(g, c, b)) {
      case Resolve::Found: break;
      case Resolve::Unavailable: *c.ierr = kNotAvailable; return kUnavailable;
      case Resolve::NoUnit:
        *c.ierr = kNoUnit;
        no_unit_box(g);
        return kFailed;
    }
  }
  if (!host_readers_linked()) {
    *c.ierr = kNoVariable;
    no_variable_box(g, 0);
    return kFailed;
  }
  c.idx = search(g);
  if (c.idx <= 0 && QORMDL.NORD == 1 && b == 1 && strip_first_unit(g)) c.idx = search(g);
  if (c.idx <= 0) {
    *c.ierr = kNoVariable;
    no_variable_box(g, c.idx);
    return kFailed;
  }
  c.irel = c.idx - g.offset;
  if (QORPTR.LXVAL != 0) *c.avalue = real_at(g, QORPTR.LXVAL, c.irel);
  const int64_t result = attribute(g, c);
  const int64_t end = QOR_STRLENB(c.atext.data(), c.atext.len());
  c.atext.from(end + 1).blank();
  return result;
}

}  // namespace
}  // namespace qor::reports

extern "C" QOR_API int64_t QOR_GETATTR(char* VREF,            // in/out: the reference
                                       int64_t* IATTR,        // in/out: attribute code
                                       char* ASFX,            // out: the suffix (3)
                                       double* AVALUE,        // out
                                       char* ATEXT,           // out (80)
                                       int64_t* AINT,         // out
                                       int64_t* IERR,         // out
                                       int64_t VREF_len, int64_t ASFX_len,
                                       int64_t ATEXT_len) noexcept {
  using namespace qor::reports;
  *AVALUE = 0.0;
  *AINT = kNotFoundValue;
  *IERR = kOk;
  qor::Text asfx(ASFX, ASFX_len);
  asfx.blank();
  qor::FixedText<kTextLen> text;
  int64_t result = kFailed;
  Call c{qor::Text(VREF, VREF_len), IATTR, asfx, AVALUE, text.view(), AINT, IERR};
  qor::guard(
      "QOR_GETATTR", [&] { result = get_attribute(c); },
      [&] {
        qor::msg::clear();
        *IERR = kNoVariable;
        result = kFailed;
      });
  qor::Text(ATEXT, ATEXT_len) = text.cview();
  return result;
}
