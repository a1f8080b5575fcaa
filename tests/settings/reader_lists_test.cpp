// The keyword-file reader's list lines: SET lines into the user-symbol table
// (definition, replacement, limits, substitution, failures that must leave
// the table as it was) and the Active and Inactive Models unit lists.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/files.h"
#include "settings/reader_fixture.h"

namespace qor_test {
namespace {

using ReaderLists = ReaderTest;

// Positions count from 1 and both ends are included, so modact(1, 5) returns MODACT[0] to
// MODACT[4]. The bytes come back as they stand: a zero byte and a blank compare as different.
std::string modact(int64_t from, int64_t to) {
  return std::string(QORMDA.MODACT + from - 1, static_cast<size_t>(to - from + 1));
}

// Append a symbol to the table directly.
void define(const std::string& name, const std::string& value) {
  // The caller keeps the name within 40 characters and leaves room in both the table and the value
  // buffer; nothing is checked or folded to upper case here.
  const int64_t n = QORSYM.NSYM;
  // ISYMND holds the offset just past each value, so a new value starts where the last one ends,
  // and the first starts at 0.
  const int64_t start = n == 0 ? 0 : QORSYM.ISYMND[n - 1];
  std::memset(QORSYM.SYMNAM[n], ' ', 40);
  std::memcpy(QORSYM.SYMNAM[n], name.data(), name.size());
  std::memcpy(QORSYM.SYMVAL + start, value.data(), value.size());
  QORSYM.ISYMND[n] = start + static_cast<int64_t>(value.size());
  QORSYM.NSYM = n + 1;
}

// Unquoted text is folded to upper case while quoted text keeps its case. A redefined symbol moves
// to the end of the table: TMP, OTHER, TMP leaves OTHER, TMP. A reference to a symbol not yet
// defined stays as written, as in %Q%Z.
TEST_F(ReaderLists, SetLinesDefineSymbols) {
  struct Case {
    const char* file;
    std::vector<std::pair<std::string, std::string>> table;  // names and values in order
  } cases[] = {
      {"SET TMP = 'C:\\Temp'\n", {{"TMP", "C:\\Temp"}}},
      {"SET TMP = 'C:\\Temp'\nSET OTHER = o\nSET TMP = 'D:\\New'\n",
       {{"OTHER", "O"}, {"TMP", "D:\\New"}}},
      {"SET X=1\n", {{"X=1", "1"}}},
      {"SET A = 'dir/'\nSET B = %A%x\n", {{"A", "dir/"}, {"B", "dir/X"}}},
      {"SET P = 'p1'\nSET P = %P%;x\n", {{"P", "p1;X"}}},  // the value defined before
      {"SET Q = %Q%z\n", {{"Q", "%Q%Z"}}},
      {"SET E = ''\nSET F = f\n", {{"E", ""}, {"F", "F"}}},
      {"SET L = a, 'B',\n  ! comment\n  c\n", {{"L", "A,B,C"}}},
      {"SET X IN UNIX = A\nSET Y IN WNT = B\nSET Z IN = C\n", {{"Y", "B"}, {"Z", "C"}}},
  };
  for (const Case& c : cases) {
    // Symbols outlast a read, so without this the counts of earlier cases would add up. Names and
    // values are blank-filled after the zeroing because the checks below expect blanks, not zero
    // bytes, in the unused parts.
    std::memset(&QORSYM, 0, sizeof QORSYM);
    std::memset(QORSYM.SYMNAM, ' ', sizeof QORSYM.SYMNAM);
    std::memset(QORSYM.SYMVAL, ' ', sizeof QORSYM.SYMVAL);
    // The count is 0 even for the line meant for another system (IN UNIX): it is passed over, not
    // reported.
    EXPECT_EQ(read_ini(c.file), 0) << c.file;
    ASSERT_EQ(QORSYM.NSYM, static_cast<int64_t>(c.table.size())) << c.file;
    std::string values;
    for (size_t k = 0; k < c.table.size(); ++k) {
      EXPECT_EQ(symbol_name(static_cast<int64_t>(k) + 1), c.table[k].first) << c.file;
      EXPECT_EQ(symbol_value(c.table[k].first), c.table[k].second) << c.file;
      values += c.table[k].second;
    }
    // The values stand one after the other; the rest of the buffer is blank.
    EXPECT_EQ(std::string(QORSYM.SYMVAL, values.size() + 5), values + "     ") << c.file;
    // The slot after the last name must be blank, so that a replaced symbol leaves no stale copy
    // behind. In the TMP, OTHER, TMP case that is the third slot.
    EXPECT_EQ(std::string(QORSYM.SYMNAM[c.table.size()], 40), std::string(40, ' ')) << c.file;
  }
  // console() returns the records since its last call, so this one check covers the reads of all
  // the cases.
  EXPECT_TRUE(console().empty());
}

TEST_F(ReaderLists, SymbolRedirectsAFileName) {
  // The value is quoted so that the directory keeps its case.
  read_ini("SET DATA = '" + dir() + "'\n");
  const int64_t unit = 76, lfn = 0, iunf = 0;
  // A start value other than 0 shows that the 0 checked below was set by the call.
  int64_t ierr = -5;
  // Written in lower case to show that a reference finds DATA whatever its case.
  const std::string name = "%data%made.txt";
  // The last three arguments are the lengths of the name, "NEW" and "WRITE".
  OPNFIL(&unit, name.data(), &lfn, "NEW", &iunf, "WRITE", &ierr, tlen(name), 3, 5);
  EXPECT_EQ(ierr, 0);
  qor::io::close(unit);
  EXPECT_TRUE(std::filesystem::exists(path("made.txt")));
}

TEST_F(ReaderLists, SymbolTableLimits) {
  // One-character values make the count of symbols the limit that is reached, not the space for
  // their values.
  for (int k = 1; k <= 500; ++k) define("S" + std::to_string(k), "v");
  EXPECT_EQ(read_ini("SET EXTRA = 1\n"), 0);  // refused, but not counted
  EXPECT_EQ(QORSYM.NSYM, 500);
  EXPECT_EQ(symbol_value("EXTRA"), "<none>");
  EXPECT_EQ(console(),
            (std::vector<std::string>{
                "", in15("+---------------------- ERROR ----------------------+"), "",
                in15("  Error setting qor symbol \"EXTRA\"."), "",
                in15("  Maximum number of QOR symbols (     500) exceeded."), "",
                in15("+---------------------------------------------------+")}));
}

TEST_F(ReaderLists, FailedSetLineLeavesTheTableAsItWas) {
  struct Case {
    const char* name;
    std::string file;
    bool overflow_box;
  } cases[] = {
      {"overflow", "SET MORE = 'abcdefghijklmnop'\n", true},
      {"overflow with a continuation", "SET MORE = ab,\n cdefghijklmnopqr\n", true},
      {"unbalanced quote", "SET MORE = a, 'b\n", false},
      {"end of file in the list", "SET MORE = a,\n", false},
  };
  for (const Case& c : cases) {
    std::memset(&QORSYM, 0, sizeof QORSYM);
    std::memset(QORSYM.SYMNAM, ' ', sizeof QORSYM.SYMNAM);
    std::memset(QORSYM.SYMVAL, ' ', sizeof QORSYM.SYMVAL);
    // This leaves too little room for the 16 letters of the first case, or for the 19 characters
    // of "AB,CDEFGHIJKLMNOPQR" in the second. The other two cases fail on their syntax, with no
    // overflow box.
    define("BIG", std::string(19990, 'b'));
    auto before = std::make_unique<QORSYM_block>(QORSYM);
    EXPECT_GE(read_ini(c.file), 1) << c.name;
    // The whole block is compared, so a partly written name or value beyond NSYM fails the test
    // too.
    EXPECT_EQ(std::memcmp(before.get(), &QORSYM, sizeof QORSYM), 0) << c.name;
    const std::vector<std::string> lines = console();
    // Comparing with the flag also checks that the box is absent in the syntax cases.
    EXPECT_EQ(has_line(lines, in15("  Symbol data buffer overflowed reading file \"" + dir() +
                                   "qor.ini\"")),
              c.overflow_box)
        << c.name;
    if (c.overflow_box) {
      // The message shows the name padded to 12 characters.
      EXPECT_TRUE(has_line(lines, in15("  User QOR symbol \"MORE        \" is ignored.")));
    }
  }
}

TEST_F(ReaderLists, SetNameWithoutEndIsInvalid) {
  // "SET A=" and 74 letters fill the 80 columns. An equals sign without blanks belongs to the
  // name, as in the X=1 case above, so the name runs to the end of the record.
  const std::string line = "SET A=" + std::string(74, 'x');  // no blank after the name
  EXPECT_EQ(read_ini(line + "\n"), 1);
  std::string field = line;
  for (char& c : field) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(console(), error_box("  Invalid data identified on line ", 1, field,
                                 {{"  Invalid QOR symbol specified"}}));
  EXPECT_EQ(QORSYM.NSYM, 0);
}

// Inactive writes '*' and Active writes a blank, at the unit's position in the table. A range
// includes both ends: MIXER.B covers positions 2 to 4.
TEST_F(ReaderLists, UnitListsMarkUnits) {
  struct Case {
    const char* file;
    std::string before;  // MODACT(1..5) before the read
    std::string after;
  } cases[] = {
      {"Inactive Models = FEED\n", "     ", "*    "},
      {"Inactive Models = feed\n", "     ", "*    "},
      {"Inactive Models = A.A\n", "     ", "  *  "},
      {"Active Models = A.A\n", "*****", "** **"},
      {"Inactive Models = FEED..A\n", "     ", "***  "},
      {"Inactive Models = MIXER.B\n", "     ", " *** "},
      {"Active Models = MIXER.B\n", "*****", "*   *"},
      {"Inactive Models = B.FEED\n", "     ", "     "},   // reversed range: dropped
      {"Inactive Models = NOPE.B\n", "     ", "     "},   // unknown first unit: dropped
      {"Inactive Models = A.NOPE\n", "     ", "     "},
      {"Inactive Models = A, B,\n! comment\n\n C\n", "     ", "  ** "},  // blank line ends it
      {"Inactive Models = A, B,\n! comment\n C\n", "     ", "  ***"},
      {"Inactive Models (OPT) = C\n", "     ", "    *"},  // a qualifier changes nothing
  };
  units({"FEED", "MIXER", "A", "B", "C"});
  for (const Case& c : cases) {
    // Marks persist between reads, so each case sets its own starting string.
    std::memcpy(QORMDA.MODACT, c.before.data(), 5);
    read_ini(c.file);
    EXPECT_EQ(modact(1, 5), c.after) << c.file;
  }
}

TEST_F(ReaderLists, StarMarksEveryUnit) {
  // No units are defined in this test: the star fills all 6500 positions, not just those of known
  // units.
  read_ini("Inactive Models = *\n");
  EXPECT_EQ(modact(1, 6500), std::string(6500, '*'));
  read_ini("Active Models = *\n");
  EXPECT_EQ(modact(1, 6500), std::string(6500, ' '));
}

TEST_F(ReaderLists, PlantsMarkTheirUnits) {
  units({"U1", "U2", "U3", "U4", "U5", "U6"});
  // Set after units(), which puts NPLANT back to 0.
  QORMDL.NPLANT = 2;
  std::memset(QORMDL.PLTNAM, ' ', sizeof QORMDL.PLTNAM);
  std::memcpy(QORMDL.PLTNAM[0], "P1", 2);
  std::memcpy(QORMDL.PLTNAM[1], "P2", 2);
  // P1 covers units 3 to 5, both included, which gives the "  *** " expected below.
  QORMDL.PLTFST[0] = 3, QORMDL.PLTLST[0] = 5;
  QORMDL.PLTFST[1] = 0, QORMDL.PLTLST[1] = 9000;  // outside the activity string: skipped
  // The fixture leaves zero bytes here, which would not compare equal to the blanks expected
  // below.
  std::memset(QORMDA.MODACT, ' ', 6);
  EXPECT_EQ(read_ini("Inactive Models = p1, P2\n"), 0);
  EXPECT_EQ(modact(1, 6), "  *** ");
  EXPECT_TRUE(console().empty());
}

// A bad name does not undo the list: FEED, read before NOPE, stays marked. The box quotes the
// field that holds the keyword, and pads the unit name to 32 characters.
TEST_F(ReaderLists, UnknownUnitAndEmptyList) {
  units({"FEED"});
  EXPECT_EQ(read_ini("Inactive Models = FEED, NOPE\n"), 1);
  EXPECT_EQ(QORMDA.MODACT[0], '*');
  EXPECT_EQ(console(),
            error_box("  Invalid data identified on line ", 1, "INACTIVE MODELS = FEED",
                      {{"  Model name \"NOPE" + std::string(28, ' ') + "\" NOT found."},
                       {"  Action : Check the QOR manual for valid keyword data."}}));
  // Under PBS 10 an unknown unit is passed over silently.
  OPTPBS.PBS = 10;
  EXPECT_EQ(read_ini("Inactive Models = NOPE\n"), 0);
  EXPECT_TRUE(console().empty());
  // Back to a value under which list errors are reported; the fixture restores the block at the
  // end.
  OPTPBS.PBS = 1;
  // A quoted empty string gives a list of 0 models, below the minimum of 1, and counts as one bad
  // line.
  EXPECT_EQ(read_ini("Active Models = ''\n"), 1);
  EXPECT_EQ(console(),
            error_box("  Invalid data identified on line ", 1, "ACTIVE MODELS = ''",
                      {{"  Number of models must be between 1 and   6500",
                        "  Number of models =      0"},
                       {"  Action : Check the QOR manual for valid keyword data."}}));
}

}  // namespace
}  // namespace qor_test
