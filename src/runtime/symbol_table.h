// The table of the named integer symbols that QOR_INT searches by name
// (qor_int.cpp tells the matching rule), and the reading of one entry: a
// word of a shared block as it stands now, or a rule evaluated now.  A
// caller inside the library that names a symbol in its code can resolve the
// entry while it is compiled and read the same value as QOR_INT without the
// search; a changed word is seen at the next read:
//
//   constexpr qor::SymbolId kStd = qor::symbol_id("STD");
//   const int64_t console = qor::symbol_value(kStd);
#ifndef QOR_RUNTIME_SYMBOL_TABLE_H
#define QOR_RUNTIME_SYMBOL_TABLE_H

#include <cstdint>
#include <string_view>

#include "common/data_blocks.h"
#include "platform/views.h"
#include "qor/blocks.h"
#include "qor/hostutil.h"

namespace qor::symbols {

enum class Rule { Word, Spar, Exe, Err, Rpt };

struct Symbol {
  const char* cell;     // four characters, a three-letter name padded with a blank
  int n;                // characters compared
  const int64_t* word;  // the bound word (Rule::Word)
  Rule rule;
};

constexpr Symbol word(const char* cell, const int64_t* w) {
  return Symbol{cell, cell[3] == ' ' ? 3 : 4, w, Rule::Word};
}
constexpr Symbol rule(const char* cell, Rule r) {
  return Symbol{cell, cell[3] == ' ' ? 3 : 4, nullptr, r};
}

inline constexpr Symbol kSymbols[] = {
    word("BASE", &QORHST.BASE),
    word("MODE", &QORHST.MODSYM),
    word("ITER", &QORHST.ITRSYM),
    word("CASE", &QORHST.CASE),
    word("STAT", &QORHST.STAT),
    word("INFO", &QORINF.JSTAT),
    word("MNDX", &QORCUR.MNDX),
    word("NPLT", &QORSPR.NPLT),
    Symbol{"PBS ", 4, &OPTPBS.PBS, Rule::Word},  // its blank is compared too
    rule("SPAR", Rule::Spar),
    rule("EXE ", Rule::Exe),
    word("SCR ", &QORSCREEN.SCR),
    word("VQL ", &QORMSW.VQL),
    word("ZVE ", &QORMSW.ZVE),
    word("DER ", &OPTSCL.DER),
    word("MVFT", &QOROPX.MVFT),
    word("FPCK", &QORDBG.FPCK),
    word("CITR", &OPTCRP.CITR),
    word("MVDV", &QORFVR.MVDV),
    word("SIL ", &QORSWT.SIL),
    word("PBLD", &QORSWT.PBLD),
    word("NOCL", &QORSWT.NOCL),
    word("OUT ", &QORUNT.OUT),
    word("STD ", &QORUNT.STD),
    word("MCD ", &QORUNT.MCD),
    word("ACT ", &QORUNT.ACT),
    rule("ERR ", Rule::Err),
    rule("RPT ", Rule::Rpt),
    word("PROP", &QORIOU.PROP),
    word("CFG ", &QORIOU.CFG),
    word("KVL ", &QORIOU.KVL),
    word("PCL ", &QORIOU.PCL),
    word("LUN1", &QORIOU.LUN1),
    word("LUN2", &QORIOU.LUN2),
    word("LUN3", &QORIOU.LUN3),
    word("LUN4", &QORIOU.LUN4),
    word("LUN5", &QORIOU.LUN5),
    word("LUN6", &QORIOU.LUN6),
    word("LUN7", &QORIOU.LUN7),
    word("LUN8", &QORIOU.LUN8),
    word("LUN9", &QORIOU.LUN9),
    word("ICMP", &QORCMP.ICMP),
    word("IOPS", &QORCMP.IOPS),
    word("MXCM", &QORCMP.MXCM),
    word("LEDS", &QORLEN.LEDS),
    word("LXDS", &QORLEN.LXDS),
    word("LXNM", &QORLEN.LXNM),
    word("DQOR", &QORDBG.DQOR),
    word("DZVK", &QORDBG.DZVK),
    word("DDFN", &QORDBG.DDFN),
    word("DSQP", &QORDBG.DSQP),
    word("DQP ", &QORDBG.DQP),
    word("DLS ", &QORDBG.DLS),
    word("DKWL", &QORDBG.DKWL),
    word("DFLA", &QORDBG.DFLA),
    word("DPCL", &QORDBG.DPCL),
    word("DTHR", &QORDBG.DTHR),
};
static_assert(sizeof kSymbols / sizeof kSymbols[0] == 57, "the symbol table holds 57 names");
inline constexpr int kSymbolCount = static_cast<int>(sizeof kSymbols / sizeof kSymbols[0]);

inline int64_t exe() { return qor::is_true(QOREXE.LEXEC) ? 1 : 0; }

inline int64_t evaluate(const Symbol& s) {
  switch (s.rule) {
    case Rule::Word: return *s.word;
    case Rule::Spar: return OPTPBS.PBS == 0 ? 1 : 0;
    case Rule::Exe: return exe();
    case Rule::Err: return exe() == 0 ? QORUNT.OUT : QANT_FLES.IUERR;
    case Rule::Rpt: return exe() == 0 ? QORIOU.RPT : QANT_FLES.IURPT;
  }
  return -1;
}

// The entry that a name written in the code reads, by QOR_INT's rule (its
// leading blanks skipped, its letters compared in upper case, the entry it
// begins with); -1 when none.  For names that are constants of the program.
constexpr int find(std::string_view name) {
  size_t b = 0;
  while (b < name.size() && static_cast<unsigned char>(name[b]) <= 32) ++b;
  for (int k = 0; k < kSymbolCount; ++k) {
    const Symbol& s = kSymbols[k];
    bool same = name.size() - b >= static_cast<size_t>(s.n);
    for (int i = 0; same && i < s.n; ++i) {
      char c = name[b + static_cast<size_t>(i)];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == s.cell[i];
    }
    if (same) return k;
  }
  return -1;
}

void no_symbol_of_that_name();  // never defined: symbol_id's compile-time error

}  // namespace qor::symbols

namespace qor {

// A symbol named in the code, resolved while compiling.
struct SymbolId {
  int index;
};

consteval SymbolId symbol_id(std::string_view name) {
  const int k = symbols::find(name);
  if (k < 0) symbols::no_symbol_of_that_name();
  return SymbolId{k};
}

// What QOR_INT gives now for the name `id` was resolved from.
inline int64_t symbol_value(SymbolId id) noexcept {
  return symbols::evaluate(symbols::kSymbols[id.index]);
}

}  // namespace qor

#endif
