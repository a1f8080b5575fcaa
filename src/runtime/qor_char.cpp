// QOR_CHAR: the named character symbols, the text counterpart of QOR_INT.
//
// The name is left-trimmed and upper-cased and its first three or four
// characters are compared with the symbols in table order; the first match
// decides, so MCURRENT reads MCUR.  The sources are the current-unit context
// QORCUR, the KWL file name, the default model name, the plant name and the
// problem path QORNAM.
//
// MDIR, MCUR and PDIR split a copy of the model file or of the problem path
// (its first LPRBNM-1 characters) after replacing its user symbols; the
// shared texts themselves are never rewritten, and the substituted copy is
// as long as it needs to be.  MCUR, the name part, is at most 80 characters.
// A name that is no symbol gives "???"; so does running out of memory.
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/ftext.h"
#include "runtime/file_layer.h"
#include "runtime/string_ops.h"

namespace {

using qor::CText;
using qor::PathSplit;
using qor::Text;

enum class Sym { Mdl, Mtyp, Qord, Mdir, Mdfl, Kwl, Mdef, Mcur, Pdir, Cmdl, Plta };

struct Entry {
  const char* name;
  int n;  // characters compared
  Sym sym;
};

constexpr Entry kTable[] = {
    {"MDL", 3, Sym::Mdl},   {"MTYP", 4, Sym::Mtyp}, {"QORD", 4, Sym::Qord}, {"MDIR", 4, Sym::Mdir},
    {"MDFL", 4, Sym::Mdfl}, {"KWL", 3, Sym::Kwl},   {"MDEF", 4, Sym::Mdef}, {"MCUR", 4, Sym::Mcur},
    {"PDIR", 4, Sym::Pdir}, {"CMDL", 4, Sym::Cmdl}, {"PLTA", 4, Sym::Plta},
};

constexpr int64_t kNameLen = 80;  // longest name part of the problem path (MCUR)

// The problem path up to its first blank.
CText problem_path() {
  const int64_t n = std::clamp<int64_t>(QORNAM.LPRBNM - 1, 0, sizeof QORNAM.PRBNAM);
  return CText(QORNAM.PRBNAM, n);
}

// s upper-cased, for the result.
std::string upper(CText s) {
  std::string u(static_cast<size_t>(s.len()), ' ');
  qor::upper(Text(u.data(), s.len()), s);
  return u;
}

std::string value_of(Sym sym) {
  const CText cmdl = qor::ctext_of(QORCUR.CMDL);
  switch (sym) {
    case Sym::Mdl: {
      for (int64_t i = 1; i <= cmdl.len(); ++i)
        if (cmdl.ch(i) == '$') return cmdl.from(i + 1).str();
      return cmdl.str();
    }
    case Sym::Mtyp: return qor::ctext_of(QORCUR.MTYP).str();
    case Sym::Qord: return std::string();  // the solver directory: none on this platform
    case Sym::Mdir: {
      const PathSplit s = qor::split_path(qor::ctext_of(QORCUR.MDFL));
      if (s.state == PathSplit::State::Untranslated || s.state == PathSplit::State::Refused)
        return "???";
      return CText(s.text).sub(1, s.ipos).str();
    }
    case Sym::Mdfl: return qor::ctext_of(QORCUR.MDFL).str();
    case Sym::Kwl: return qor::ctext_of(QORKWL.KWL).str();
    case Sym::Mdef: {
      const CText mdef = qor::ctext_of(QORMDF.MDEF);
      std::string t(static_cast<size_t>(mdef.len()), ' ');
      qor::ltrim(Text(t.data(), mdef.len()), mdef);
      return upper(CText(t));
    }
    case Sym::Mcur:
    case Sym::Pdir: {
      const PathSplit s = qor::split_path(problem_path());
      const int64_t ipos = s.state == PathSplit::State::Directory ? s.ipos : 0;
      const CText t(s.text);
      if (sym == Sym::Mcur) return upper(t.from(ipos + 1).sub(1, kNameLen));
      return ipos >= 2 ? upper(t.sub(1, ipos)) : std::string();
    }
    case Sym::Cmdl: return cmdl.str();
    case Sym::Plta: return qor::ctext_of(QORPLT.PLTA).str();
  }
  return std::string();
}

}  // namespace

extern "C" QOR_API void QOR_CHAR(char* RES, int64_t RES_len,  // out: the symbol's text
                                 const char* NAME,            // in: the symbol name
                                 int64_t NAME_len) noexcept {
  const Text res(RES, RES_len);
  qor::FixedText<4> key;
  {
    const CText name(NAME, NAME_len);
    const int64_t first = qor::nextc(name, 1);
    if (first > 0) qor::upper(key.view(), name.sub(first, first + 3));
  }
  for (const Entry& e : kTable) {
    if (qor::text_eq(key.cview().sub(1, e.n), CText(e.name))) {
      qor::guard("QOR_CHAR", [&] { res = CText(value_of(e.sym)); }, [&] { res = "???"; });
      return;
    }
  }
  res = "???";
}
