// The two-pass reader of the keyword settings files: open, the passes over
// the lines, the dispatch of each line to its keyword row, the conversion and
// storing of values, and the end-of-read step (the sizing copies of the
// Hessian-update counts and the line-search slot of every case column).
#include "settings/settings_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/units.h"
#include "qor/console.h"
#include "qor/files.h"
#include "runtime/string_ops.h"
#include "runtime/symbol_value.h"
#include "settings/case_slots.h"
#include "settings/close_on_unwind.h"
#include "settings/finite_real.h"
#include "settings/settings_state.h"

namespace qor::settings {

namespace {

// ---- Values --------------------------------------------------------------------

struct Value {
  int64_t i = 0;
  double r = 0.0;
  CText text;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value holds a number: after an optional sign a digit, or (for a real)
// a point and a digit.
bool has_digits(CText v, bool real) {
  int64_t k = 1;
  if (v.ch(k) == '+' || v.ch(k) == '-') ++k;
  if (is_digit(v.ch(k))) return true;
  return real && v.ch(k) == '.' && is_digit(v.ch(k + 1));
}

bool begins_with(CText v, const char* prefix) {
  const CText p(prefix);
  return v.len() >= p.len() && v.sub(1, p.len()).sv() == p.sv();
}

// The value of the current line for row k; false when the value text is
// none of what the row accepts.
bool convert(const Keyword& k, const ReadContext& ctx, Value& out) {
  const CText v = ctx.value.cview();
  switch (k.kind) {
    case ValueKind::None:
      return true;
    case ValueKind::Int:
    case ValueKind::IntAbs:
    case ValueKind::IntNonNeg: {
      if (!has_digits(v, false)) return false;
      int64_t i = atoi(v);
      if (k.kind == ValueKind::IntAbs && i < 0)
        i = i == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -i;
      if (k.kind == ValueKind::IntNonNeg && i < 0) i = 0;
      out.i = i;
      return true;
    }
    case ValueKind::Real:
      if (!has_digits(v, true)) return false;
      out.r = atod(v);
      return finite_real(out.r);
    case ValueKind::Words: {
      double code = k.else_code;
      bool found = false;
      for (const WordCode& w : k.words)
        if (begins_with(v, w.prefix)) {
          code = w.code;
          found = true;
          break;
        }
      if (!found && k.else_error) return false;
      out.r = code;
      out.i = static_cast<int64_t>(code);
      return true;
    }
    case ValueKind::Text:
      out.text = ctx.line.buf.cview().sub(ctx.line.cols.ivs, ctx.line.cols.ive);
      return true;
  }
  return false;
}

// ---- Storing ---------------------------------------------------------------------

// Raise the sizing copy of a Hessian-update count: set by an unqualified
// line, raised to a larger value by a qualified one.
void raise_sizing(Sizing s, int64_t v, int64_t column) {
  int64_t* copy = s == Sizing::MP ? &QORPM3.MP : s == Sizing::KM ? &QORPM3.KM : nullptr;
  if (copy == nullptr) return;
  *copy = column < 0 ? v : std::max(*copy, v);
}

void store(const Keyword& k, const Value& v, int64_t column) {
  // Rows without a slot set their word whatever the qualifier.
  const int64_t col = k.qualified == Qualified::SetWord ? -1 : column;
  const Target& t = k.target;
  switch (t.kind) {
    case Target::Kind::None: return;
    case Target::Kind::Text: ltrim(Text(t.t, t.tlen), v.text); return;
    case Target::Kind::Real: put(t.r, k.slot, v.r, col); return;
    case Target::Kind::PerCase: {
      int64_t(&array)[kCases] = settings_state().line_search.*t.per_case;
      if (col < 0)
        std::fill(std::begin(array), std::end(array), v.i);
      else
        array[col] = v.i;
      return;
    }
    case Target::Kind::Int:
      put(t.i, k.slot, v.i, col);
      raise_sizing(k.sizing, v.i, col);
      return;
  }
}

void apply(const Keyword& k, ReadContext& ctx) {
  switch (k.handler) {
    case Handler::SolutionMode: solution_mode(ctx); return;
    case Handler::ObsoleteWorkSpace: obsolete_work_space(ctx); return;
    case Handler::InactiveModels: unit_list(ctx, true); return;
    case Handler::ActiveModels: unit_list(ctx, false); return;
    case Handler::None: break;
  }
  if (ctx.column >= 0 && k.qualified == Qualified::Ignore) return;
  Value v;
  if (!convert(k, ctx, v)) {
    invalid_data(ctx);
    return;
  }
  if (ctx.column >= 0 && k.qualified == Qualified::CheckOnly) return;
  store(k, v, ctx.column);
}

// ---- Boxes -------------------------------------------------------------------------

void invalid_keywords(ReadContext& ctx) {
  ++ctx.errors;
  msg::Box box = read_error_box(ctx, "  Invalid keywords identified on line ");
  box.text("  Action : Check the QOR manual for valid keywords.");
  box.send("STD");
}

void invalid_parenthesis(ReadContext& ctx) {
  ++ctx.errors;
  msg::Box box = read_error_box(ctx, "  Invalid parenthesis data identified on line ");
  box.text(kDataAction);
  box.send("STD");
}

// An old positional problem-parameter file read as keyword form.
void old_format_warning(const ReadContext& ctx) {
  msg::Box box(msg::kWarning, box_layout(20));
  fmt::Line(box.line()).a("  Error reading file \"").a(ctx.fname.cview().trimmed()).a("\".");
  box.blank();
  box.text("  File appears to be old PPD file format.");
  box.text("  Note: additional errors will follow. ");
  box.blank();
  box.text("  Action : 1.  Delete file with old PPD file format, or");
  box.text("           2.  Set \"PPD Version = 1\" in qor.ini.   ");
  box.send("STD");
}

// ---- Lines -------------------------------------------------------------------------

// out := in left-trimmed and upper-cased outside apostrophes.
void trim_upper(Text out, CText in) {
  FixedText<kLineLen> t;
  ltrim(t, in);
  upper(out, t.cview());
}

bool is_set_line(const KeywordLine& l) { return CText(l.keyw[0], 3).sv() == "SET"; }

// Case column of a qualifier by its first three characters, or -1.
int64_t case_column(CText qualifier) {
  constexpr std::string_view kCaseNames[kCases] = {"REC", "OPT", "PAR", "SIM"};
  for (int64_t c = 0; c < kCases; ++c)
    if (qualifier.sub(1, 3).sv() == kCaseNames[c]) return c;
  return -1;
}

// One line in pass 1 (unqualified lines) or 2 (qualified lines); sets
// `qualified` when the line has a qualifier.
void dispatch(ReadContext& ctx, int pass, bool& qualified) {
  const KeywordLine& l = ctx.line;
  const Keyword* k = find_keyword(l.keyw);
  const bool list_line = k != nullptr ? k->handler == Handler::InactiveModels ||
                                            k->handler == Handler::ActiveModels
                                      : is_set_line(l);
  ctx.field = l.buf.cview();
  ctx.field_line = ctx.nline;
  trim_upper(ctx.value, l.buf.cview().sub(l.cols.ivs, l.cols.ive));

  ctx.column = -1;
  if (l.cols.iqs != 0) {
    qualified = true;
    if (pass == 1) {
      if (list_line) skip_continuation(ctx);
      return;
    }
    FixedText<kLineLen> q;
    trim_upper(q, l.buf.cview().sub(l.cols.iqs, l.cols.iqe));
    ctx.column = case_column(q.cview());
    if (ctx.column < 0) {
      invalid_parenthesis(ctx);
      if (list_line) skip_continuation(ctx);
      return;
    }
  } else if (pass == 2) {
    if (list_line) skip_continuation(ctx);
    return;
  }

  if (k != nullptr) {
    apply(*k, ctx);
  } else if (is_set_line(l)) {
    set_symbol(ctx);
  } else {
    invalid_keywords(ctx);
    if (ctx.nline == 8 && CText(l.keyw[0], kKeyWordLen).sv() == "IPRI") {
      old_format_warning(ctx);
      // Only an operator at a terminal can answer; a host without a console
      // would wait for ever.
      if (::isatty(STDIN_FILENO) == 1) QOR_PAUSE();
    }
  }
}

// Every case column gets the active words (the defaults by then).
void fill_case_columns() {
  for (int64_t c = 0; c < kCases; ++c) store_active_in_column(c);
}

// The sizing copies cover every case column and the active counts; the
// line-search method of each column decides its Line Search Iterations.
void end_of_read() {
  int64_t mp = QORPM3.NU1, km = QORPM3.NU2;
  for (const auto& col : OPTCAS.CASIPA) {
    mp = std::max(mp, col[qslot::NU1]);
    km = std::max(km, col[qslot::NU2]);
  }
  QORPM3.MP = mp;
  QORPM3.KM = km;
  const LineSearchArrays& ls = settings_state().line_search;
  for (int64_t c = 0; c < kCases; ++c) {
    if (ls.lsmeth[c] > 0) OPTCAS.CASIPA[c][qslot::JSTEP] = ls.aggitr[c];
    if (ls.lsmeth[c] < 0) OPTCAS.CASIPA[c][qslot::JSTEP] = -ls.conitr[c];
  }
}

int64_t open_file(int64_t lun, CText dir, CText name, CText ext, ReadContext& ctx) {
  const CText opts = lit("STATUS=OLD, READONLY");
  int64_t st = 0;
  QOR_OPEN(&lun, dir.data(), name.data(), ext.data(), opts.data(), &st, dir.len(), name.len(),
           ext.len(), opts.len());
  QOR_FILENAME(dir.data(), name.data(), ext.data(), ctx.fname.c, dir.len(), name.len(),
               ext.len(), ctx.fname.size());
  return st;
}

}  // namespace

// ---- Shared with the handlers ---------------------------------------------------

msg::BoxLayout box_layout(int64_t title_left) {
  return {.width = 53, .indent = 15, .text_indent = 0, .title_left = title_left};
}

msg::Box read_error_box(const ReadContext& ctx, std::string_view kind) {
  msg::Box box(msg::kError, box_layout());
  fmt::Line(box.line()).a("  Error reading file \"").a(ctx.fname.cview().trimmed()).a("\".");
  box.blank();
  fmt::Line(box.line()).a(kind).i(ctx.field_line, 6);
  box.blank();
  const LineColumns& c = ctx.line.cols;
  const CText field = ctx.field.cview().sub(c.ifs, c.ife).trimmed();
  fmt::Line(box.line()).a("  in field \"").a(field).a("\"");
  box.blank();
  return box;
}

void invalid_data(ReadContext& ctx) {
  ++ctx.errors;
  msg::Box box = read_error_box(ctx, kInvalidDataLine);
  box.text(kDataAction);
  box.send("STD");
}

void skip_continuation(ReadContext& ctx) {
  CText data = ctx.line.buf.cview().sub(1, ctx.line.cols.ilend);
  while (strlenb(data) > 0 && data.ch(strlenb(data)) == ',') {
    FixedText<kLineLen> raw;
    do {
      if (io::read_record(ctx.lun, raw) != 0) return;
      ++ctx.nline;
      ltrim(ctx.line.buf, raw.cview());
    } while (ctx.line.buf.ch(1) == '!');
    const int64_t bang = qindex(ctx.line.buf, "!");
    data = ctx.line.buf.cview().sub(1, bang > 0 ? bang - 1 : kLineLen);
  }
}

int64_t read_keyword_file(CText dir, CText name, int64_t mode, int64_t& ierr) {
  const bool exe = symbol_value("EXE") != 0;
  SettingsState& state = settings_state();
  if (state.first_read) {
    fill_case_columns();
    state.first_read = false;
  }
  ReadContext ctx;
  ctx.lun = symbol_value("MCD");
  int64_t st = open_file(ctx.lun, dir, name, mode == 1 ? lit("ppd") : lit("ini"), ctx);
  if (st != 0 && mode == 1) st = open_file(ctx.lun, dir, name, lit("PPD"), ctx);
  if (st != 0 && !exe) {
    ierr = mode == 1 ? -1 : 0;
    return 0;
  }
  CloseOnUnwind close_on_unwind(ctx.lun);
  if (st == 0) {
    bool qualified = false;
    for (int pass = 1; pass <= 2; ++pass) {
      if (pass == 2) {
        if (!qualified) break;
        io::rewind(ctx.lun);
      }
      ctx.nline = 0;
      while (read_keyword_line(ctx.lun, kKeyWords, TextArray(&ctx.line.keyw[0][0], kKeyWordLen),
                               ctx.line.buf, ctx.line.cols, ctx.nline, ctx.errors))
        dispatch(ctx, pass, qualified);
    }
  }
  end_of_read();
  close_on_unwind.disarm();
  const CText keep = lit("STATUS=KEEP");
  QOR_CLOSE(&ctx.lun, keep.data(), &ierr, keep.len());
  return ctx.errors;
}

}  // namespace qor::settings
