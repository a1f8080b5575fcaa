// settings_reference: writes the settings reference docs/settings.md on
// standard output, from the keyword table of the settings files
// (src/settings/keyword_table.h) and the tables of the host's parameter
// arrays (src/host/host_parameter_table.h):
//
//   build/plain/tests/docs/settings_reference > docs/settings.md
//
// The test settings_reference_is_current compares its output with the
// committed file, so the reference changes with the rows and only with them.
// The rows are checked on the way: every keyword has a written form whose
// words begin with the prefixes the reader compares and a meaning, and every
// IPARM and RPARM element either sets the word of a keyword or has a text of
// its own.  A row that fails a check ends the program with status 1 and a
// line on standard error.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_parameter_table.h"
#include "host/host_parameters.h"
#include "settings/keyword_table.h"
#include "settings/settings_keywords.h"

namespace {

using qor::settings::Handler;
using qor::settings::Keyword;
using qor::settings::Qualified;
using qor::settings::Range;
using qor::settings::StartKind;
using qor::settings::ValueKind;
using qor::settings::WordCode;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "settings_reference: %s\n", what.c_str());
  std::exit(1);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::vector<std::string> words_of(std::string_view s) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : s) {
    if (c == ' ') {
      if (!cur.empty()) w.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

// A number as a reader of the reference writes it: integers plainly, reals
// in the shortest form ("1e-6", "0.1", "1e20").
std::string number(double v) {
  if (std::isinf(v)) return v > 0 ? "infinity" : "-infinity";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%g", v);
  std::string s = buf;
  const size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e), ex = s.substr(e + 1);
  const bool neg = ex[0] == '-';
  if (ex[0] == '+' || ex[0] == '-') ex.erase(0, 1);
  while (ex.size() > 1 && ex[0] == '0') ex.erase(0, 1);
  return mant + "e" + (neg ? "-" : "") + ex;
}

std::string integer(int64_t v) { return std::to_string(v); }

// The written form with the compared letters in capitals: "MAXimum
// ITERations".  The title's words must begin with the prefixes.
std::string written_form(const Keyword& k) {
  std::vector<std::string> w = words_of(k.title);
  const qor::settings::Pattern& p = k.match[0];
  for (int i = 0; i < 4; ++i) {
    if (p.word[i] == nullptr) continue;
    const std::string_view prefix = p.word[i];
    if (static_cast<size_t>(i) >= w.size() || w[i].size() < prefix.size())
      fail("keyword " + std::to_string(k.no) + ": \"" + std::string(k.title) +
           "\" has no word " + std::to_string(i + 1) + " beginning with " + std::string(prefix));
    for (size_t c = 0; c < prefix.size(); ++c) {
      if (upper(w[i][c]) != prefix[c])
        fail("keyword " + std::to_string(k.no) + ": word " + std::to_string(i + 1) + " of \"" +
             std::string(k.title) + "\" does not begin with " + std::string(prefix));
      w[i][c] = prefix[c];
    }
  }
  std::string out;
  for (const std::string& s : w) out += (out.empty() ? "" : " ") + s;
  return out;
}

std::string prefixes(const qor::settings::Pattern& p) {
  std::string out;
  for (const char* w : p.word)
    if (w != nullptr) out += (out.empty() ? "" : " ") + std::string(w);
  return out;
}

// "Y…, ON…: 1; else 0" for a word list.
std::string word_list(const Keyword& k) {
  std::string out;
  for (size_t i = 0; i < k.words.size(); ++i) {
    const WordCode& w = k.words[i];
    const bool same_as_next = i + 1 < k.words.size() && k.words[i + 1].code == w.code;
    out += std::string("`") + w.prefix + "`…";
    out += same_as_next ? ", " : " " + number(w.code) + "; ";
  }
  out += k.else_error ? "anything else is an error" : "anything else " + number(k.else_code);
  return out;
}

std::string value_text(const Keyword& k) {
  std::string v;
  switch (k.handler) {
    case Handler::SolutionMode:
      return "the whole value: `OFFLINE` 0, `OFFLINE:B` 0 and Read Case Input File 1, `ONLINE` "
             "1, `ONLINE:B` 2, `ONLINE:C` 3 (also with `OFF-LINE`, `ON-LINE`), `UPDA`… 0 and "
             "Read MVU File 1; sets slots Q3, Q24 and Q25; anything else is an error";
    case Handler::ObsoleteWorkSpace: return "not read";
    case Handler::InactiveModels:
    case Handler::ActiveModels:
      return "`*` (every unit) or a comma list of unit names, plant names and ranges `A.B`";
    case Handler::None: break;
  }
  switch (k.kind) {
    case ValueKind::None: v = "any, not read"; break;
    case ValueKind::Int: v = "integer"; break;
    case ValueKind::IntAbs: v = "integer, its absolute value taken"; break;
    case ValueKind::IntNonNeg: v = "integer, a negative value taken as 0"; break;
    case ValueKind::Real: v = "real (E or D exponent), finite"; break;
    case ValueKind::Words: v = word_list(k); break;
    case ValueKind::Text: v = "text, as written (left-trimmed)"; break;
  }
  if (k.third_blank) v += "; only with no third key word";
  if (k.range == Range::NotNegative) v += "; a negative value is reset to the default";
  if (k.range == Range::Positive) v += "; a value not above 0 is reset to the default";
  return v;
}

std::string start_text(const Keyword& k) {
  const Keyword* from = &k;
  if (k.start.kind == StartKind::None) {
    const void* w = k.target.word();
    from = w != nullptr ? qor::settings::option_row(w) : nullptr;
    if (from == nullptr) return "";
  }
  switch (from->start.kind) {
    case StartKind::Setdef:
    case StartKind::Reader: return number(from->start.value);
    case StartKind::LoadZero: return "0";
    case StartKind::None: return "";
  }
  return "";
}

std::string slot_text(const Keyword& k) {
  if (k.slot >= 0) return std::string(k.target.is_real() ? "D" : "Q") + std::to_string(k.slot);
  switch (k.qualified) {
    case Qualified::PerCase: return "per case (Q19)";
    case Qualified::Ignore: return "none; a qualified line is ignored";
    case Qualified::CheckOnly: return "none; a qualified line is only checked";
    case Qualified::Slot:
    case Qualified::SetWord: break;
  }
  return "none";
}

// ---- the host's elements ------------------------------------------------------------

std::string int_range(int64_t lo, int64_t hi) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  if (lo == kMin && hi == kMax) return "any";
  if (hi == kMax) return lo == 1 ? "> 0" : "≥ " + integer(lo);
  return integer(lo) + ".." + integer(hi);
}

std::string iparm_text(const qor::host::IntRow& r) {
  using qor::host::IntRule;
  if (r.rule == IntRule::NoRow)
    return "IPARM(" + integer(r.element) + ") any, read with the one before";
  std::string s = "IPARM(" + integer(r.element) + ") " + int_range(r.lo, r.hi);
  if (r.rule == IntRule::CreepCount) s += ", with Creep Mode on";
  if (r.rule == IntRule::Logical) s += " (1 true, 0 false)";
  if (r.element == 13 || r.element == 14) s += "; ≥ 2 also sizes the workspaces";
  if (r.element == 11 || r.element == 25) s += "; also the sizing copy";
  return s;
}

std::string rparm_text(const qor::host::RealRow& r) {
  std::string s = "RPARM(" + integer(r.element) + ") ";
  if (std::isinf(r.hi))
    s += (r.above_lo ? "> " : "≥ ") + number(r.lo);
  else
    s += number(r.lo) + " to " + number(r.hi);
  if (r.needs_creep) s += ", with Creep Mode on";
  return s;
}

const void* iparm_word(const qor::host::IntRow& r) {
  return r.real != nullptr ? static_cast<const void*>(r.real) : static_cast<const void*>(r.word);
}

std::string host_text(const Keyword& k) {
  const void* w = k.target.word();
  if (w == nullptr) return "";
  std::string out;
  for (const auto& r : qor::host::kIparmRows)
    if (iparm_word(r) == w) out += (out.empty() ? "" : "; ") + iparm_text(r);
  for (const auto& r : qor::host::kRparmRows)
    if (r.word == w) out += (out.empty() ? "" : "; ") + rparm_text(r);
  return out;
}

bool keyword_sets(const void* w) {
  if (w == nullptr) return false;
  for (const Keyword& k : qor::settings::kKeywordTable)
    if (k.target.word() == w) return true;
  return false;
}

void print(const std::string& s);
std::string cell(std::string s);

// The rows of one parameter array that set no keyword's word, each with its
// own text; a row that shares a keyword's word has none.
template <class Rows, class WordOf, class TextOf>
void host_only_rows(const char* array, const Rows& rows, WordOf word_of, TextOf text_of) {
  for (const auto& r : rows) {
    const bool shared = keyword_sets(word_of(r));
    const std::string element = std::string(array) + "(" + integer(r.element) + ")";
    if (shared == !r.name.empty())
      fail(element + (shared ? " shares a keyword's word and has a text"
                             : " has neither keyword nor text"));
    if (shared) continue;
    const std::string text = text_of(r);
    print("| `" + std::string(array) + "`(" + integer(r.element) + ") | " +
          cell(text.substr(text.find(')') + 2)) + " | " + cell(std::string(r.name)) + " |\n");
  }
}

// A cell of a Markdown table: "|" written as an entity.
std::string cell(std::string s) {
  std::string out;
  for (char c : s) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

void print(const std::string& s) { std::fputs(s.c_str(), stdout); }

const char* const kIntroduction = R"(# Settings reference

Every keyword of the settings file `qor.ini` and of the keyword problem-parameter file
(`<problem>.ppd`, PPD Version 2), with its value, default, per-case slot, the element of the host's
parameter arrays that sets the same option, and what it does; then the elements of `IPARM` and
`RPARM` that no keyword sets.  This file is made from the library's keyword table
(`src/settings/keyword_table.h`) and the tables of the host's parameter arrays
(`src/host/host_parameter_table.h`) by `tests/docs/settings_reference.cpp`, and a test fails when
the two differ: change the rows, then run
`build/plain/tests/docs/settings_reference > docs/settings.md`.

## Where settings come from

Later sources win, at every fresh start of a solve: the defaults (`QOR_ZVKINIT`), `qor.ini` of
the current directory read at initialisation, the problem-parameter file read by `PPDFIL` (its
keyword form through the option set of the solution case), the host's `IPARM` and `RPARM`
elements that lie in their accepted ranges, and `qor.ini` read again.  The consistency checks then
correct contradicting values (creep off sets Creep Iterations to 0 and Creep Step Size to 1; Trust
Mode off sets Fixed Trust Iterations to 0 and Trust Region Size to 1; Eliminate Small Nonzeros
ties the Nonzero Drop Tolerance and sets LU Factorization Speed to 1).  A value stays until a
source gives it again.  The solution case is always the host's.

## How a line is read

A keyword line holds one to five key words, an optional case qualifier in parentheses (`(REC)`,
`(OPT)`, `(PAR)`, `(SIM)`: the first three letters count), the sign `=`, the value and an
optional comment after `!`; a line whose first visible character is `!` is a comment, and a line
is at most 80 columns.  Letters are compared in upper case (text between apostrophes keeps its
case).  A keyword agrees with a line when each of its key words begins with the letters shown in
capitals below: `MAXimum ITERations` agrees with `Max Iter = 80`; the keywords are tried in the
order of their numbers and the first that agrees takes the line.  A line without a qualifier
sets the option and, where the option has a slot, that slot in all four case columns; a line with
a qualifier sets only the slot of its case (and is read after every line without one, so it wins
for its case), or, for an option without a slot, the option itself.  Slots Dk (reals) and Qk
(integers) are the places of the per-case store that `PPDFIL` maps into the active options for
the solution case.

A value that is not of its kind (a number without digits, a real that is not finite, a word that
a checked list does not hold), an unknown keyword and a bad qualifier each write an ERROR box to
the console and are counted; their advice "Action : Check the QOR manual for valid keywords."
(or "... for valid keyword data.") points here.  `SET name = value` defines the user symbol `%name%`
(`SET name IN system = value` only on that operating system).  The older positional form of the
problem-parameter file (PPD Version 1) holds a fixed sequence of 33 fields, one per line, for a
subset of the same options.

## Keywords

)";

const char* const kConvergence = R"(
## Convergence Criteria Scaling

A solve is converged when its objective measure |g'd| / max(|f|, 1) (g the objective gradient, d
the step, f the objective) is at most the Objective Convergence Tolerance and its residual measure
at most the Residual Convergence Tolerance, after at least Minimum Iterations.  Convergence
Criteria Scaling chooses the residual measure:

- 1 (the default, "scaled"): max over the equations of |multiplier × residual| / max(|f|, 1), the
  residuals weighted by their multipliers and measured against the objective;
- 2 ("unscaled", a value `No`): the largest violation of an equation or a bound, unscaled.

With Solution Check on (the default) the two measures are not enough: the point itself must be a
solution, whatever the measure chosen above.

- Feasibility: every equation residual divided by the largest magnitude in its row of the Jacobian
  in host units (at least 1), and every bound violation in its variable's units, at most the
  Residual Convergence Tolerance.  The multiplier-weighted measure of 1 is an additional test; it
  says little where the multipliers are small (a square system has no objective, an objective in
  small units has small multipliers).
- Stationarity, with degrees of freedom: the largest magnitude of the gradient of the Lagrangian,
  with the multipliers of the last QP, over the variables that are not held on a bound, and of
  the multipliers of the wrong sign of the bounds that hold the others (the objective falls off
  them), relative to max(s, largest magnitude of the objective gradient), at most the square root
  of the Objective Convergence Tolerance.  s is 1, or, for an objective whose gradient at the start point is below
  1 in every component (an objective in small units), that largest start gradient, but at least
  the square root of the Objective Convergence Tolerance.  Both gradients are taken in the scaled
  variables of the solver (each variable divided by |its start value| + 1), so a component is the
  change of the objective for a relative change of its variable.  Near a solution the objective
  then lies about the Objective Convergence Tolerance above its optimum (relative to
  max(1, |optimum|)).
- A convergence on derivatives older than the point (Jacobian Calculation Frequency above 1, a
  warm start, units whose Jacobian rows were kept approximate) is only provisional: the solve
  takes new derivatives of every unit and tests again.

A solve that cannot meet these tests goes on; at Maximum Iterations it ends with the iteration
limit, and its box lists each measure against its tolerance.  Three iterations in a row whose
step does not move the point end it with the step-control failure and a box that says so.  The
solver report prints the feasibility and stationarity next to the two measures.
)";

}  // namespace

int main() {
  print(kIntroduction);
  print("| No. | Keyword | Value | Default | Slot | Host parameter | Meaning |\n");
  print("|---|---|---|---|---|---|---|\n");
  for (const Keyword& k : qor::settings::kKeywordTable) {
    if (k.title.empty() || k.meaning.empty())
      fail("keyword " + std::to_string(k.no) + " has no written form or no meaning");
    std::string form = "`" + written_form(k) + "`";
    if (k.match[1].word[0] != nullptr) form += ", or `" + prefixes(k.match[1]) + "`";
    print("| " + std::to_string(k.no) + " | " + cell(form) + " | " + cell(value_text(k)) + " | " +
          cell(start_text(k)) + " | " + cell(slot_text(k)) + " | " + cell(host_text(k)) + " | " +
          cell(std::string(k.meaning)) + " |\n");
  }
  print("\n## Host parameters without a keyword\n\n");
  print("An element of `IPARM` at or above 99999999, or of `RPARM` at or above 1e34 or not a "
        "number, writes an error text and is ignored; any other element outside its accepted "
        "range is ignored without a word.  A host that wants every option as the settings give "
        "it passes -1 in every element but `IPARM`(22), whose range holds -1: 2 there.  The "
        "elements that set the option of a keyword are named in the table above; these set "
        "options of their own (the filter parameters have no default: they stay 0 until the "
        "host gives them).\n\n");
  print("| Element | Accepted | Sets |\n|---|---|---|\n");
  host_only_rows("IPARM", qor::host::kIparmRows, iparm_word, iparm_text);
  host_only_rows("RPARM", qor::host::kRparmRows,
                 [](const qor::host::RealRow& r) { return static_cast<const void*>(r.word); },
                 rparm_text);
  print(kConvergence);
  return 0;
}
