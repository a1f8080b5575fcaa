// QOR_INT: the named integer symbols.
//
// Each of the 57 symbols is a four-character cell bound either to an integer
// word of a shared block, read as it stands at the call, or to a rule
// evaluated at the call (SPAR, EXE, ERR, RPT).  A name matches a symbol when,
// after its leading blanks are dropped and its letters upper-cased, it
// begins with the symbol: OUTPUT reads OUT and iter reads ITER.  A
// three-letter symbol is compared on three characters, a four-letter one on
// four, and PBS on four with its blank, so PBS X reads PBS but PBSX nothing.
// No symbol begins with another, so at most one matches.  No match: -1.
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/blocks.h"
#include "qor/hostutil.h"
#include "qor/strings.h"
#include "qor/symbols.h"

namespace {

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

constexpr Symbol kSymbols[] = {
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

constexpr int64_t kWorkLen = 80;

int64_t exe() { return qor::is_true(QOREXE.LEXEC) ? 1 : 0; }

int64_t evaluate(const Symbol& s) {
  switch (s.rule) {
    case Rule::Word: return *s.word;
    case Rule::Spar: return OPTPBS.PBS == 0 ? 1 : 0;
    case Rule::Exe: return exe();
    case Rule::Err: return exe() == 0 ? QORUNT.OUT : QANT_FLES.IUERR;
    case Rule::Rpt: return exe() == 0 ? QORIOU.RPT : QANT_FLES.IURPT;
  }
  return -1;
}

}  // namespace

extern "C" QOR_API int64_t QOR_INT(const char* NAME,  // in: symbol name, any length
                                   int64_t NAME_len) noexcept {
  // Left-trimmed, then upper-cased, in an 80-character working text.
  qor::FixedText<kWorkLen> trimmed, work;
  QOR_LTRIM(trimmed.c, kWorkLen, NAME, NAME_len < 0 ? 0 : NAME_len);
  QOR_UPPER(work.c, kWorkLen, trimmed.c, kWorkLen);

  for (const Symbol& s : kSymbols)
    if (qor::text_eq(work.sub(1, s.n), qor::CText(s.cell, s.n))) return evaluate(s);
  return -1;
}
