// The type letters of a variable (PRBTYP, SPCTYP) and their texts, both directions, with the two
// messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/vartype.h"
#include "runtime/message_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// The base class is set up first and torn down last, and the whole QORFVR block is saved and put
// back in between, so a test may overwrite the global MVDV without changing what later tests see.
class Prbspc : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    saved_ = QORFVR;
  }
  void TearDown() override {
    QORFVR = saved_;
    MessageChannels::TearDown();
  }
  QORFVR_block saved_{};
};

TEST_F(Prbspc, LettersToText) {
  struct Case {
    // Chooses the wording for the same letters: 'O','O' gives "Optim  " at MVDV 3 but "Opt: O " at
    // MVDV 1.
    int64_t mvdv;
    char prb, spc;
    const char* expect;  // TEXT of 7 characters, preset to "#######"
  };
  const Case cases[] = {
      {2, 'N', ' ', "Const  "}, {3, 'N', 'N', "Const  "}, {3, 'P', ' ', "Param  "},
      {3, 'O', 'B', " Meas  "}, {3, 'B', 'O', " Calc  "}, {3, 'P', 'P', "Recon  "},
      {3, 'O', 'O', "Optim  "}, {3, 'B', 'B', "  Dec  "}, {1, 'N', ' ', "Nei:   "},
      {1, 'O', 'O', "Opt: O "}, {1, 'B', ' ', "Bth:   "}, {1, 'P', 'P', "Par: P "},
      // MVDV outside 1..3: unchanged, no message.
      {0, 'N', ' ', "#######"}, {4, 'B', 'B', "#######"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.prb) + c.spc + " MVDV " + std::to_string(c.mvdv));
    QORFVR.MVDV = c.mvdv;
    // The preset makes an untouched text visible: with MVDV 0 or 4 all seven '#' must survive,
    // while a written text replaces them down to its trailing blanks.
    std::string text(7, '#');
    char prb = c.prb, spc = c.spc;
    const int64_t idir = -1, index = 3;
    // The closing 7, 1, 1 are the lengths of the three character arguments. The routine receives
    // bare pointers, so the 7 has to match the size of the text.
    QOR_PRBSPC(text.data(), &prb, &spc, &idir, &index, 7, 1, 1);
    EXPECT_EQ(text, c.expect);
  }
  EXPECT_TRUE(records(kStd).empty());
}

TEST_F(Prbspc, UndefinedLettersGiveTheWriteErrorLine) {
  QORFVR.MVDV = 3;
  std::string text(5, '#');
  char prb = 'X', spc = ' ';
  // IDIR 0 takes the same direction as -1 in the test above, letters to text.
  const int64_t idir = 0, index = 42;
  QOR_PRBSPC(text.data(), &prb, &spc, &idir, &index, 5, 1, 1);
  EXPECT_EQ(text, "#####");
  const Lines line = {pad(" MVD Data Write Error: Index-   42   Undefined SPECIFICATION Type")};
  EXPECT_EQ(records(kStd), line);
  EXPECT_EQ(records(kOut), line);
}

TEST_F(Prbspc, TextToLetters) {
  struct Case {
    const char* text;
    std::string letters;  // PRB and SPC, preset to "##"
  };
  // Case and surrounding blanks do not matter, and the short words and the colon form are read in
  // one loop without changing MVDV. The way back can lose a letter: 'O','B' is written as " Meas
  // ", but "meas" returns 'O' and a blank.
  const Case cases[] = {
      {"  calc", "B "},   {"Const", "N "},  {"meas", "O "},  {"Param", "P "},
      {"Optim", "OO"},    {"recon", "PP"},  {"Dec", "BB"},   {"Bth: B ", "BB"},
      {"Nei:   ", "N "},  {" o : p ", "OP"}, {"Par:   ", "P "},
      // Long form whose letters match nothing: unchanged, no message.
      {"Q  : Z ", "##"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    char prb = '#', spc = '#';
    const int64_t idir = 1, index = 7;
    QOR_PRBSPC(text.data(), &prb, &spc, &idir, &index, static_cast<int64_t>(text.size()), 1, 1);
    EXPECT_EQ(std::string() + prb + spc, c.letters);
    // In this direction the text is input and must come back unchanged.
    EXPECT_EQ(text, c.text);
  }
  EXPECT_TRUE(records(kStd).empty());
}

// A text that is no known word and has no colon form is reported on both units and leaves the
// letters alone, unlike "Q  : Z " above, which is passed over silently.
TEST_F(Prbspc, IllegalTextGivesTheBox) {
  std::string text = "Xyz";
  char prb = '#', spc = '#';
  const int64_t idir = 1, index = 12;
  QOR_PRBSPC(text.data(), &prb, &spc, &idir, &index, 3, 1, 1);
  EXPECT_EQ(prb, '#');
  EXPECT_EQ(spc, '#');
  const std::string b(15, ' ');
  Lines expect;
  for (const char* s : {"", "+---------------------- ERROR ----------------------+", "",
                        "  Variable with index number    12",
                        "  has a specification type of \"Xyz\"", "  which is illegal.", "",
                        "  Action: Check QOR manual for value of specification", "          type. ",
                        "", "+---------------------------------------------------+"})
    expect.push_back(pad(*s ? b + s : ""));
  EXPECT_EQ(records(kStd), expect);
  EXPECT_EQ(records(kOut), expect);
}

}  // namespace
