// Shared data blocks: the state at load (texts blank, the message buffer
// cleared, numbers zero) and the by-position view that a host has of the
// exported blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/data_blocks.h"

namespace {

// A text member as a span of characters.
struct TextMember {
  const char* name;
  const char* p;
  size_t n;
};

#define QOR_TEXT(m) TextMember{#m, reinterpret_cast<const char*>(&(m)), sizeof(m)}

std::vector<TextMember> text_members() {
  return {
      QOR_TEXT(OPTLBL.PPDTTL),   QOR_TEXT(QORNAM.PRBNAM), QOR_TEXT(QORPLT.PLTA),
      QOR_TEXT(QORKWL.KWL),      QOR_TEXT(QORMDF.MDEF),   QOR_TEXT(QORCUR.MTYP),
      QOR_TEXT(QORCUR.MDFL),     QOR_TEXT(QORCUR.CMDL),   QOR_TEXT(QORSYM.SYMNAM),
      QOR_TEXT(QORSYM.SYMVAL),   QOR_TEXT(QORMON.CMONTH), QOR_TEXT(QOROSN.OSNAME),
      QOR_TEXT(QORMDA.MODACT),   QOR_TEXT(QORMDL.UNAME),  QOR_TEXT(QORMDL.PLTNAM),
      QOR_TEXT(QORUFL.UTYP),     QOR_TEXT(QORUFL.UFIL),   QOR_TEXT(QORMVT.MVT),
      QOR_TEXT(QORVER.VERMON),   QOR_TEXT(QORVER.VERLET),
  };
}

bool all_blank(const TextMember& t) {
  for (size_t i = 0; i < t.n; ++i)
    if (t.p[i] != ' ') return false;
  return true;
}

bool buffer_cleared() {
  for (const auto& line : QORLIN.LINE) {
    if (line[0] != '\b') return false;
    for (int64_t i = 1; i < qor::kMsgWidth; ++i)
      if (line[i] != ' ') return false;
  }
  return true;
}

// The state at load, taken during static initialisation, before any test
// (or any other test file of this program) changes a block.
struct LoadState {
  bool cleared = buffer_cleared();
  std::vector<std::string> non_blank;
  int64_t lprbnm = QORNAM.LPRBNM;
  int64_t maxit = QORPM3.MAXIT;
  int64_t out = QORUNT.OUT;
  double bigbnd = QORBIG.BIGBND;
  int64_t luhtxt_nonzero = 0;
  LoadState() {
    for (const auto& t : text_members())
      if (!all_blank(t)) non_blank.push_back(t.name);
    for (char c : QORLUH.FIELD) luhtxt_nonzero += (c != '\0');
  }
};
const LoadState at_load;

TEST(BlocksAtLoad, MessageBufferStartsCleared) { EXPECT_TRUE(at_load.cleared); }

TEST(BlocksAtLoad, TextMembersStartBlank) {
  EXPECT_TRUE(at_load.non_blank.empty()) << "not blank: " << ::testing::PrintToString(at_load.non_blank);
}

TEST(BlocksAtLoad, NumbersStartZero) {
  EXPECT_EQ(at_load.lprbnm, 0);
  EXPECT_EQ(at_load.maxit, 0);
  EXPECT_EQ(at_load.out, 0);
  EXPECT_EQ(at_load.bigbnd, 0.0);
  // The LU data file carries this field as zero bytes.
  EXPECT_EQ(at_load.luhtxt_nonzero, 0);
}

// ---- The host's view by position -------------------------------------------

void put_word(void* block, int word, int64_t v) {
  std::memcpy(static_cast<unsigned char*>(block) + 8 * (word - 1), &v, 8);
}
void put_word(void* block, int word, double v) {
  std::memcpy(static_cast<unsigned char*>(block) + 8 * (word - 1), &v, 8);
}

// A host presets a block by word position; the library sees the value in the
// member that the position names.
TEST(ExportedBlocks, HostPresetsByWordPosition) {
  struct IntCase { const char* what; void* block; int word; const int64_t* member; };
  const IntCase ints[] = {
      {"QORPM3 MAXIT", &QORPM3, 8, &QORPM3.MAXIT},
      {"QORPM3 NU1", &QORPM3, 3, &QORPM3.NU1},
      {"QORPM3 LA05FC", &QORPM3, 10, &QORPM3.LA05FC},
      {"QORHSL BLASLV", &QORHSL, 6, &QORHSL.BLASLV},
      {"QORHSL ICNT11", &QORHSL, 14, &QORHSL.ICNT11},
      {"QOR_QOROB1 IOBSNS", &QOR_QOROB1, 1, &QOR_QOROB1.IOBSNS},
      {"QOR_QOROB1 LSTACT", &QOR_QOROB1, 7, &QOR_QOROB1.LSTACT},
      {"QORSCREEN SCR", &QORSCREEN, 3, &QORSCREEN.SCR},
      {"QORFLTR LFILTR", &QORFLTR, 9, &QORFLTR.LFILTR},
      {"QOREXE LEXEC", &QOREXE, 1, &QOREXE.LEXEC},
      {"OPTPBS PBS", &OPTPBS, 1, &OPTPBS.PBS},
      {"OPTBSM word 2", &OPTBSM, 2, &OPTBSM.WORD[1]},
      {"OPTP13 IA", &OPTP13, 2, &OPTP13.IA},
      {"QORPTR LWSQP", &QORPTR, 13, &QORPTR.LWSQP},
      {"QORPTR LIWSQP", &QORPTR, 27, &QORPTR.LIWSQP},
      {"QORPTR LBTYP", &QORPTR, 31, &QORPTR.LBTYP},
      {"QORPTR LBUORG", &QORPTR, 44, &QORPTR.LBUORG},
      {"QORPTR MINLCW", &QORPTR, 47, &QORPTR.MINLCW},
      {"OPTJAC JACMOD(1)", &OPTJAC, qor::NU + 2, &OPTJAC.JACMOD[0]},
      {"QORPRT LUSTRA", &QORPRT, 3, &QORPRT.LUSTRA},
      {"QORPRT LUSNGF", &QORPRT, 8, &QORPRT.LUSNGF},
  };
  int64_t marker = 9001;
  for (const auto& c : ints) {
    put_word(c.block, c.word, marker);
    EXPECT_EQ(*c.member, marker) << c.what;
    ++marker;
  }

  struct RealCase { const char* what; void* block; int word; const double* member; };
  const RealCase reals[] = {
      {"QORPM3 EPS", &QORPM3, 1, &QORPM3.EPS},
      {"QORPM3 reserved", &QORPM3, 2, &QORPM3.RESV2},
      {"QORHSL TRSIZE", &QORHSL, 5, &QORHSL.TRSIZE},
      {"QORSCREEN SCRRES", &QORSCREEN, 2, &QORSCREEN.SCRRES},
      {"QORFLTR MINVLN", &QORFLTR, 8, &QORFLTR.MINVLN},
      {"OPTJAC RATIO(NU+1)", &OPTJAC, qor::NU + 1, &OPTJAC.RATIO[qor::NU]},
      {"QORPRT LUATHR", &QORPRT, 5, &QORPRT.LUATHR},
  };
  double value = 0.25;
  for (const auto& c : reals) {
    put_word(c.block, c.word, value);
    EXPECT_EQ(*c.member, value) << c.what;
    value += 1.0;
  }
}

}  // namespace
