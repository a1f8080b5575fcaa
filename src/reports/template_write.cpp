// ATTRIBUTE and WRITE of a template: the attribute list, and the lines of
// model values placed into the fields of the FORMAT picture.
//
//   ATTRIBUTE = code {, code}   the attribute list (at most 20 codes; VAL at
//                               the start of a run; each ATTRIBUTE replaces it)
//   WRITE ref {, ref}           one line of the model report
//
// A list that ends with a comma goes on on the next template line.  WRITE
// turns every name without an attribute of its own into one entry per
// attribute of the list (a name field takes the bare name; "&" names, the
// template variables &DATE, &TIME, &CASE and &STATUS, are never expanded);
// entry I fills field I.  A value comes from the attribute getter: a number
// goes into its field with the field's own format when the field is fixed
// or of the D kind, else as 1P,D12.4; a text is cut to the field with a
// final "*".  The delimiter (DELI) follows every entry but the last, right
// after what the field shows; with an enclosure character (ENCL) each name
// and text field is written between two of them.  A line that stays blank
// is not written.
//
// The expanded list stops at 20 entries.  Each field starts from nothing:
// no kind and no text carried over from the field before it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/data_blocks.h"
#include "common/field_parse.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/console.h"
#include "qor/symbols.h"
#include "reports/template_format.h"
#include "reports/template_runner.h"
#include "runtime/message.h"
#include "runtime/string_ops.h"

namespace qor::tmpl {

namespace {

constexpr int64_t kMaxEntries = 20;    // names of a WRITE list, entries after expansion
constexpr int64_t kTextLen = 80;       // a text from the getter
constexpr int64_t kSuffixLen = 3;      // the attribute code the getter returns
constexpr int64_t kDateLen = 11;       // &DATE, " d-MON-yyyy"
constexpr int64_t kTimeLen = 8;        // &TIME, "hh:mm:ss"
constexpr int64_t kAssembledLen = 2 * kRecordLen;  // a line with its enclosures
constexpr int64_t kListFirstCol = 6;   // the WRITE list starts after "WRITE"

// The lists are read into arrays of FixedText: one text after the other.
static_assert(sizeof(FixedText<kAttrLen>) == kAttrLen);
static_assert(sizeof(FixedText<kNameLen>) == kNameLen);

// Read the comma list of the current line, first element in columns
// first..last, into names(1..kMaxEntries); continuation lines come from
// the current template file and are counted in its line number.
int64_t read_list(RunState& run, int64_t first, int64_t last, TextArray names, int64_t& nerr) {
  Level& lv = run.cur();
  parse::ListCursor c{lv.unit, run.line.view(), run.lend, lv.lineno, first, last};
  const int64_t n = parse::read_names(c, names, kMaxEntries, nerr);
  lv.lineno = c.nline;
  run.lend = c.lend;
  return n;
}

// ---- the boxes -------------------------------------------------------------------------------

void no_equals_box(const RunState& run) {
  msg::Box b = box(msg::kError);
  fmt::Line(b.line())
      .a("  ATTRIBUTE command \"")
      .a(run.line.cview().trimmed())
      .a("\" on line ")
      .i(run.cur().lineno, 6);
  b.text("  No \"=\" specified - cannot parse ");
  b.send("STD,OUT");
}

void precedes_format_box(const RunState& run) {
  msg::Box b = box(msg::kError);
  b.text("  WRITE command \"");
  b.text(run.line.cview().trimmed());
  fmt::Line(b.line()).a("\" on line ").i(run.cur().lineno, 6);
  b.text("  Precedes FORMAT command - WRITE command ignored ");
  b.send("STD,OUT");
}

void list_error_box(const RunState& run, int64_t lineno) {
  msg::Box b = box(msg::kError);
  fmt::Line(b.line()).a("  Reading format file \"").a(run.cur().name.cview().trimmed()).a("\"");
  fmt::Line(b.line()).a("  Error processing write statement on line ").i(lineno, 6);
  b.send("STD,OUT");
}

// "Unrecognized attribute" or "Unrecognized variable", with the entry as
// the WRITE list gave it.
void unrecognized_box(const RunState& run, std::string_view what, CText entry) {
  msg::Box b = box(msg::kError);
  fmt::Line(b.line()).a("  Unrecognized ").a(what).a(" \"").a(entry.trimmed()).a("\" specified");
  where_line(b, run);
  b.send("STD,OUT,RPT");
}

// ---- one WRITE ------------------------------------------------------------------------------

// The entries of one WRITE, after expansion; entry I belongs to field I.
struct Entries {
  std::array<FixedText<kNameLen>, kMaxEntries> ref{};  // STRING
  int64_t count = 0;                                   // NNAMES
};

FieldKind kind_of_field(const RunState& run, int64_t k) {
  return run.fields.fields[static_cast<size_t>(k - 1)].kind;
}

// Expand the names read: a name without "." fills one entry per attribute
// of the list when its field is not a name field; a name field takes the
// bare name, and an "&" name is one entry.  At most kMaxEntries entries.
void expand(const RunState& run, const Entries& names, Entries& out) {
  out.count = 0;
  for (int64_t n = 1; n <= names.count && out.count < kMaxEntries; ++n) {
    const CText name = names.ref[static_cast<size_t>(n - 1)].cview();
    const bool own = qindex(name, lit(".")) > 0;
    const bool variable = name.ch(1) == '&';
    const int64_t extra =
        static_cast<int64_t>(kind_of_field(run, out.count + 1)) > 1 && !own ? run.nattr - 1 : 0;
    for (int64_t j = 1; j <= extra + 1 && out.count < kMaxEntries; ++j) {
      const int64_t k = ++out.count;
      FixedText<kNameLen>& entry = out.ref[static_cast<size_t>(k - 1)];
      if (!own && !variable && kind_of_field(run, k) != FieldKind::name) {
        entry = CText(name.trimmed().str() + "." +
                      run.attlst[static_cast<size_t>(j - 1)].cview().trimmed().str());
      } else {
        entry = name;
        if (variable) break;
      }
    }
  }
}

// What one entry found: a number, a text, a record the lookup filled itself
// (dashes, "* N/A"), a reference the getter could not resolve, or nothing.
struct Value {
  enum class Kind { nothing, number, text, filled, unresolved } kind = Kind::nothing;
  double number = 0.0;
  FixedText<kTextLen> text;
};

// The texts of the template variables, taken once per WRITE.
struct Moment {
  FixedText<kDateLen> date;
  FixedText<kTimeLen> time;
};

bool starts(CText s, std::string_view w) {
  return s.sub(1, static_cast<int64_t>(w.size())).sv() == w;
}

// &DATE, &TIME, &CASE or &STATUS: its text; false for any other name.
bool template_variable(CText ref, const Moment& now, Value& v) {
  static constexpr std::string_view kCases[] = {"Reconcile", " Optimize", "Parameter",
                                                " Simulate"};
  if (starts(ref, "&DATE")) {
    v.text = now.date.cview();
  } else if (starts(ref, "&TIME")) {
    v.text = now.time.cview();
  } else if (starts(ref, "&CASE")) {
    const int64_t icase = QORCAS.ICASE;
    v.text = icase >= 0 && icase <= 3 ? CText(kCases[icase]) : CText("?CASE?");
  } else if (starts(ref, "&STATUS")) {
    v.text = QOR_INT("STAT", 4) == 1 ? CText("   Solved") : CText("   Failed");
  } else {
    return false;
  }
  v.kind = Value::Kind::text;
  return true;
}

// The bound-type letter as WRITE shows it, by the MVD version.
CText bound_type(char c) {
  if (QORFVR.MVDV < 2) {
    switch (c) {
      case 'N': return "No";
      case 'L': return "Low";
      case 'U': return "Up";
      case 'D': return "Dbl";
      case 'S': return "Stp";
      case 'F': return "Fbl";
      case 'T': return "Fst";
      default: break;
    }
  } else {
    switch (c) {
      case 'S': return "Hard";
      case 'T': return "Soft";
      case 'R': return "Relax";
      default: break;
    }
  }
  return {};
}

bool one_of(std::string_view code, std::initializer_list<std::string_view> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The getter's answer for `ref`; an attribute code WRITE does not show is
// counted, with its box, and leaves nothing.
void look_up(RunState& run, CText ref, Text record, Value& v) {
  FixedText<kNameLen> vref(ref);
  FixedText<kSuffixLen> asfx;
  FixedText<kTextLen> atext;
  int64_t iattr = 0;  // the suffix alone chooses the attribute
  double avalue = 0.0;
  int64_t aint = 0;
  int64_t ierr = 0;
  const int64_t result = run.getattr(vref.c, &iattr, asfx.c, &avalue, atext.c, &aint, &ierr,
                                     kNameLen, kSuffixLen, kTextLen);
  const int64_t r = record.len();
  if (result == -2) {  // not available
    record.fill('-');
    v.kind = Value::Kind::filled;
    return;
  }
  if (result == -5) {  // no soft-bound weight
    if (r - 1 < 5)
      record = lit("*");
    else
      record.sub(r - 5, r - 1) = lit("* N/A");
    v.kind = Value::Kind::filled;
    return;
  }
  if (result < 1) {
    if (ierr != 0) v.kind = Value::Kind::unresolved;
    return;
  }

  const std::string code(asfx.cview().trimmed().sv());
  if (one_of(code, {"VAL", "LB", "UB", "SB", "CHG", "INI", "SHP", "SWT"})) {
    v.kind = Value::Kind::number;
    v.number = avalue;
  } else if (one_of(code, {"ACT", "PRB", "POB", "SPC", "SPE", "DES", "NAM"})) {
    if (code == "NAM" && atext.ch(65) == '*') atext.at(65) = ' ';
    v.kind = Value::Kind::text;
    ltrim(v.text.view(), atext.cview());
  } else if (code == "BND") {
    v.kind = Value::Kind::text;
    const char c = atext.ch(1);
    const CText shown = bound_type(c);
    v.text = shown.empty() ? CText(&c, 1) : shown;
  } else {
    run.count();
    unrecognized_box(run, "attribute", ref);
  }
}

// Place what entry I found into its record; true when a delimiter was
// written after it.
bool place(RunState& run, const Field& f, CText ref, const Moment& now, Text record,
           char delim) {
  if (f.kind == FieldKind::name) {
    put_text(record, ref, delim, false);
    return true;
  }
  Value v;
  if (!template_variable(ref, now, v)) look_up(run, ref, record, v);
  switch (v.kind) {
    case Value::Kind::text:
      if (strlenb(v.text.cview()) == 0) return false;
      put_text(record, v.text.cview(), delim);
      return true;
    case Value::Kind::number:
      // Getter numbers are of the D kind: a fixed or D field shows them with
      // its own format, any other field as 1P,D12.4.
      put_number(record,
                 f.kind == FieldKind::fixed || f.kind == FieldKind::d_exponent
                     ? f.edit
                     : default_edit(FieldKind::d_exponent),
                 v.number, delim);
      return true;
    case Value::Kind::unresolved:
      run.count();
      unrecognized_box(run, "variable", ref);
      record.fill('*');
      return false;
    default:
      return false;
  }
}

// The trace of entry I (also of the first entry beyond the last field).
void trace_entry(const RunState& run, int64_t i, const Field& f, int64_t gstart, int64_t gend,
                 CText ref) {
  FixedText<kRecordLen> t;
  put_line(run, CText());
  fmt::Line a(t.view());
  a.a(">> PLTRPT (200): FIELD NO ")
      .i(i, 5)
      .a(" FTYPE ")
      .i(static_cast<int64_t>(f.kind), 5)
      .a("  NO_FFIELD ")
      .i(run.fields.count, 5)
      .a(" FFMT ")
      .a(f.ffmt.cview());
  put_line(run, t.cview().sub(1, a.col() - 1));
  fmt::Line b(t.view());
  b.a(">> GSTART ").i(gstart, 3).a(" GEND ").i(gend, 3);
  put_line(run, t.cview().sub(1, b.col() - 1));
  fmt::Line c(t.view());
  c.a(">> STRING \"").a(ref.trimmed()).a("\"");
  put_line(run, t.cview().sub(1, c.col() - 1));
}

// Columns of the record of field k: the field and one column for its
// delimiter, within the line.
int64_t record_start(const Field& f) { return f.start; }
int64_t record_end(const Field& f) { return std::min(f.end + 1, kRecordLen); }

// The line with its enclosures: each name and text field as ENCLCH, its
// record (its delimiter blanked), ENCLCH and DELICH but after the last
// entry; each number field as its record stands.
std::string enclosed(const RunState& run, CText line, const Entries& entries,
                     const std::array<int64_t, kMaxEntries>& delim_col, int64_t placed) {
  std::string out;
  for (int64_t i = 1; i <= placed; ++i) {
    const Field& f = run.fields(i);
    const int64_t gs = record_start(f);
    std::string rec = line.sub(gs, record_end(f)).str();
    if (f.kind == FieldKind::name || f.kind == FieldKind::text) {
      const int64_t col = delim_col[static_cast<size_t>(i - 1)];
      if (col >= gs && line.ch(col) == run.delich) rec[static_cast<size_t>(col - gs)] = ' ';
      out += run.enclch;
      out += rec;
      out += run.enclch;
      if (i < entries.count) out += run.delich;
    } else {
      out += rec;
    }
  }
  if (out.size() > static_cast<size_t>(kAssembledLen)) out.resize(kAssembledLen);
  return out;
}

}  // namespace

void attribute_command(RunState& run) {
  const int64_t ieq = qindex(run.line.cview().sub(1, run.lend), lit("="));
  if (ieq == 0) {
    run.count();
    no_equals_box(run);
  }
  for (FixedText<kAttrLen>& a : run.attlst) a.view().blank();
  upper(run.line.view(), run.line.cview());
  const int64_t j1 = ieq + 1;
  const int64_t ic = qindex(run.line.cview().sub(1, run.lend), lit(","));
  const int64_t j2 = j1 < ic ? ic - 1 : run.lend;
  int64_t nerr = 0;
  run.nattr = read_list(run, j1, j2, TextArray(run.attlst[0].c, kAttrLen), nerr);
  for (int64_t k = 0; k < nerr; ++k) run.count();
}

void write_command(RunState& run) {
  if (run.fields.count == 0) {
    run.count();
    precedes_format_box(run);
    return;
  }

  // The names of the list.
  const Text rest = run.line.view().from(kListFirstCol);
  upper(rest, rest);
  const int64_t ic = qindex(run.line.cview().sub(1, run.lend), lit(","));
  const int64_t j2 = ic > kListFirstCol ? ic - 1 : run.lend;
  const int64_t lineno = run.cur().lineno;
  Entries names;
  int64_t nerr = 0;
  names.count = read_list(run, kListFirstCol, j2, TextArray(names.ref[0].c, kNameLen), nerr);
  if (nerr > 0) {
    run.count();
    list_error_box(run, lineno);
  }
  Entries entries;
  expand(run, names, entries);

  Moment now;
  SYSDAT2K(now.date.c, kDateLen);
  SYSTIM(now.time.c, kTimeLen);

  // Each entry into the record of its field.
  FixedText<kRecordLen> line;
  std::array<int64_t, kMaxEntries> delim_col{};  // column of each entry's delimiter (0: none)
  int64_t placed = 0;
  for (int64_t i = 1; i <= entries.count; ++i) {
    const Field& f = run.fields.fields[static_cast<size_t>(i - 1)];
    const CText ref = entries.ref[static_cast<size_t>(i - 1)].cview();
    const int64_t gs = record_start(f), ge = record_end(f);
    const char delim = i == entries.count ? ' ' : run.delich;
    if (run.trace) trace_entry(run, i, f, gs, ge, ref);
    if (i > run.fields.count) break;
    placed = i;
    const Text record = line.view().sub(gs, ge);
    if (place(run, f, ref, now, record, delim) && delim != ' ')
      delim_col[static_cast<size_t>(i - 1)] = gs - 1 + record.trimmed_len();
  }

  const std::string out = run.enclch == ' '
                              ? line.str()
                              : enclosed(run, line.cview(), entries, delim_col, placed);
  const int64_t n = strlenb(CText(out));
  if (n > 0) put_line(run, CText(out).sub(1, n));
}

}  // namespace qor::tmpl
