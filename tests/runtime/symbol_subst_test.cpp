// User-symbol substitution (QOR_SYMBOL) and the character symbols (QOR_CHAR).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files_fixture.h"

namespace {

using qor_test::fixed;
using qor_test::len;
using qor_test::put;
using qor_test::rtrim;

class Subst : public qor_test::FilesTest {
 protected:
  // QOR_SYMBOL of `in` into `n` characters; nerr is raised as the routine raises it.
  static std::string subst(const std::string& in, size_t n, int64_t& nerr) {
    std::string out(n, '#');
    QOR_SYMBOL(in.data(), out.data(), &nerr, len(in), len(out));
    return out;
  }
  static std::string chr(const std::string& name, size_t n = 20) {
    std::string out(n, '#');
    QOR_CHAR(out.data(), len(out), name.data(), len(name));
    return out;
  }
  static void set_problem(const std::string& path) {
    put(QORNAM.PRBNAM, path);
    QORNAM.LPRBNM = len(path) + 1;
  }
};

TEST_F(Subst, ReferencesAreReplaced) {
  define("DATA", "C:\\Data\\");
  define("E", "");
  define("DIR", "first");
  define("DIR", "second");  // a redefinition stands last and wins
  define(std::string(40, 'N'), "forty");
  define(std::string(39, 'M'), "thirty-nine");
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"%DATA%plant.ppd", "C:\\Data\\plant.ppd"},
      {"%data%plant.ppd", "C:\\Data\\plant.ppd"},
      {"   %DATA%plant.ppd", "C:\\Data\\plant.ppd"},  // leading blanks dropped
      {"a%X%b", "a%X%b"},                            // unknown: as written
      {"a%X%b%DATA%", "a%X%bC:\\Data\\"},
      {"100%% %DATA%", "100%% %DATA%"},  // adjacent signs end the search
      {"'%DATA%'x", "'%DATA%'x"},        // quoted
      {"%DATA%%DATA%", "C:\\Data\\C:\\Data\\"},
      {"x%E%y", "xy"},  // an empty value
      {"%DIR%", "second"},
      {"%" + std::string(40, 'n') + "%", "forty"},
      {"%" + std::string(39, 'm') + "%", "thirty-nine"},
      {"%" + std::string(41, 'N') + "%", "%" + std::string(41, 'N') + "%"},
      {"% DATA%", "% DATA%"},  // the name is the text between the signs, blank included
      {"50%", "50%"},
      {"a%DATA", "a%DATA"},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    int64_t nerr = 0;
    EXPECT_EQ(subst(c.in, 80, nerr), fixed(c.out, 80)) << c.in;
    EXPECT_EQ(nerr, 0) << c.in;
  }
  EXPECT_TRUE(console().empty());
}

TEST_F(Subst, CopiesCutAtTheEndCountAnError) {
  define("V", "vv");
  struct Case {
    std::string in;
    size_t n;
    std::string out;
    int64_t nerr;
  };
  const std::vector<Case> cases = {
      {"abcdefg", 5, "abcde", 1},
      {"abc      ", 3, "abc", 0},    // trailing blanks are not lost text
      {"%X%abcdef", 4, "%X%a", 1},   // unknown reference and the tail
      {"abcdefgh%V%", 6, "abcdef", 1},  // text before a reference cut
      {"ab%V%", 4, "abvv", 0},       // the value ends on the last position
  };
  for (const Case& c : cases) {
    int64_t nerr = 0;
    EXPECT_EQ(subst(c.in, c.n, nerr), fixed(c.out, c.n)) << c.in;
    EXPECT_EQ(nerr, c.nerr) << c.in;
  }
}

TEST_F(Subst, ValuePastTheEndWritesTheOverflowBox) {
  define("DATA", "C:\\Data\\");
  const std::string head(73, 'x');
  int64_t nerr = 2;  // never reset
  EXPECT_EQ(subst(head + "%DATA%tail", 80, nerr), fixed(head, 80));
  EXPECT_EQ(nerr, 3);
  const std::vector<std::string> box = lines({
      "",
      "     +------------------------ ERROR ------------------------+",
      "",
      "      The substituted input string is longer than the length ",
      "      of the output string.   The input string is ",
      ("     :" + head + "%DATA%tail:").substr(0, 80),
      "      Output string length  :     80",
      "      Minimum string length :     81",
      "",
      "     +---------------------------------------------------+",
  });
  EXPECT_EQ(console(), box);
  EXPECT_EQ(report(), box);
}

TEST_F(Subst, TableOfFiveHundredSymbols) {
  for (int i = 1; i <= 500; ++i) define("S" + std::to_string(i), "v" + std::to_string(i));
  int64_t nerr = 0;
  EXPECT_EQ(rtrim(subst("%S1%,%S250%,%s500%", 40, nerr)), "v1,v250,v500");
  QORSYM.NSYM = 501;  // more than the table holds: only its 500 entries are read
  EXPECT_EQ(rtrim(subst("%S500%", 40, nerr)), "v500");
  QORSYM.NSYM = -3;
  EXPECT_EQ(rtrim(subst("%S1%", 40, nerr)), "%S1%");
  EXPECT_EQ(nerr, 0);
}

TEST_F(Subst, CharacterSymbols) {
  put(QORCUR.CMDL, "VENT$COOLER");
  put(QORCUR.MTYP, "HEATX");
  put(QORCUR.MDFL, "C:\\Models\\hx.mdl");
  put(QORKWL.KWL, "kwl.ini");
  put(QORPLT.PLTA, "PLANT1");
  set_problem("C:\\Work\\PLANT");
  struct Case {
    std::string name, value;
  };
  const std::vector<Case> cases = {
      {"MDL", "COOLER"},        {"mdl", "COOLER"},       {"  Mdl", "COOLER"},
      {"MTYP", "HEATX"},        {"QORD", ""},            {"MDIR", "C:\\Models\\"},
      {"MDFL", "C:\\Models\\hx.mdl"}, {"KWL", "kwl.ini"}, {"MDEF", ""},
      {"MCUR", "PLANT"},        {"MCURRENT", "PLANT"},   {"PDIR", "C:\\WORK\\"},
      {"CMDL", "VENT$COOLER"},  {"PLTA", "PLANT1"},      {"XYZ", "???"},
      {"MD", "???"},            {"", "???"},             {"MTY", "???"},
  };
  for (const Case& c : cases) EXPECT_EQ(chr(c.name), fixed(c.value, 20)) << c.name;
  EXPECT_EQ(chr("MCUR", 3), "PLA");
  EXPECT_EQ(chr("MDL", 0), "");
  EXPECT_TRUE(report().empty());
}

TEST_F(Subst, CharacterSymbolsOfThePaths) {
  define("W", "C:\\Work\\");
  struct Case {
    std::string cmdl, mdfl, problem;  // sources
    std::string mdl, mdir, mcur, pdir;
  };
  const std::vector<Case> cases = {
      {"COOLER", "hx.mdl", "PLANT", "COOLER", "", "PLANT", ""},
      {"A$B$C", "C:\\M\\", "c:\\work\\plant", "B$C", "C:\\M\\", "PLANT", "C:\\WORK\\"},
      {"", "%W%hx.mdl", "%W%PLANT", "", "C:\\Work\\", "PLANT", "C:\\WORK\\"},
      {"", "", "\\PLANT", "", "", "PLANT", ""},            // a directory of one character
      {"", "", "/home/u/Plant", "", "", "PLANT", "/HOME/U/"},  // "/" ends a directory too
      {"", "", "C:\\Work\\", "", "", "", "C:\\WORK\\"},     // the whole path is a directory
  };
  for (const Case& c : cases) {
    put(QORCUR.CMDL, c.cmdl);
    put(QORCUR.MDFL, c.mdfl);
    set_problem(c.problem);
    EXPECT_EQ(rtrim(chr("MDL", 40)), c.mdl) << c.cmdl;
    EXPECT_EQ(rtrim(chr("MDIR", 40)), c.mdir) << c.mdfl;
    EXPECT_EQ(rtrim(chr("MCUR", 40)), c.mcur) << c.problem;
    EXPECT_EQ(rtrim(chr("PDIR", 40)), c.pdir) << c.problem;
    // The shared texts keep their user symbols.
    EXPECT_EQ(std::string(QORCUR.MDFL, 80), fixed(c.mdfl, 80));
    EXPECT_EQ(std::string(QORNAM.PRBNAM, 255), fixed(c.problem, 255));
  }
  EXPECT_TRUE(report().empty());
}

TEST_F(Subst, CharacterSymbolsOfRefusedPaths) {
  put(QORCUR.MDFL, "C:hx.mdl");
  set_problem("C:PLANT");
  EXPECT_EQ(rtrim(chr("MDIR")), "???");
  EXPECT_EQ(rtrim(chr("MCUR")), "C:PLANT");  // split position 0: the whole path
  EXPECT_EQ(rtrim(chr("PDIR")), "");
  EXPECT_EQ(report().size(), 24u);  // one box of eight lines per request

  QORNAM.LPRBNM = 0;  // before the defaults: an empty problem path
  EXPECT_EQ(rtrim(chr("MCUR")), "");
  EXPECT_EQ(rtrim(chr("PDIR")), "");
}

TEST_F(Subst, NamePartOfTheProblemPathIsAtMost80Characters) {
  struct Case {
    std::string problem, mcur;
  };
  const std::vector<Case> cases = {
      {"C:\\W\\" + std::string(100, 'p'), std::string(80, 'P')},
      {std::string(90, 'q'), std::string(80, 'Q')},  // no directory: the whole path, cut
      {"C:\\W\\" + std::string(80, 'r'), std::string(80, 'R')},  // just fits
  };
  for (const Case& c : cases) {
    set_problem(c.problem);
    EXPECT_EQ(chr("MCUR", 120), fixed(c.mcur, 120)) << c.problem;
  }
}

}  // namespace
