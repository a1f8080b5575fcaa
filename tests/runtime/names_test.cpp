// Directory and file names: XTRACT, QOR_EXTRACT, QOR_FILENAME, QOR_OPSYS,
// QOR_ELEMENT.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files_fixture.h"

namespace {

using qor_test::fixed;
using qor_test::len;
using qor_test::rtrim;

class Names : public qor_test::FilesTest {};

// Box lines as report() returns them, with no trailing blanks. The %PATH% line is a placeholder
// that box_of fills in; it stands at the frame's indent, two columns left of the message text.
const std::vector<std::string> kRefusedBox = {
    "               |------------------ ERROR --------------------|",
    "",
    "                 ERROR SEPARATING DIRECTORY FROM PROBLEM NAME",
    "                  INCOMPATIBLE DIRECTORY DELIMITER IN STRING:",
    "",
    "               %PATH%",
    "",
    "               |---------------------------------------------|",
};

const std::vector<std::string> kUntranslatedBox = {
    "               |------------------ ERROR --------------------|",
    "",
    "                 ERROR ATTEMPTING TO TRANSLATE STRING",
    "",
    "               %PATH%",
    "                  TO FIND A DIRECTORY",
    "",
    "               |---------------------------------------------|",
};

// A box with its path line (the line holding %PATH%) filled in.
std::vector<std::string> box_of(std::vector<std::string> box, const std::string& path) {
  // The box is taken by value, so the shared constants keep their placeholder for the next case.
  for (std::string& l : box)
    if (l == "               %PATH%") l = "               " + path;
  return box;
}

TEST_F(Names, XtractFindsTheEndOfTheDirectory) {
  define("W", "C:\\Work\\");
  struct Case {
    std::string in;
    size_t n;  // length of PATH
    std::string out;
    int64_t ipos, ierr;  // IERR preset to 5
  };
  const std::vector<Case> cases = {
      {"C:\\Work\\PLANT", 20, "C:\\Work\\PLANT", 8, 0},
      {"PLANT", 20, "PLANT", 0, 5},  // no delimiter: IERR as set
      {"", 20, "", 0, 5},
      {"C:\\Work\\", 20, "C:\\Work\\", 8, 0},  // the whole path is a directory
      {"   C:\\Work\\", 20, "C:\\Work\\", 8, 0},
      {"  a\\b", 20, "a\\b", 2, 0},  // leading blanks dropped
      {"Work/PLANT", 20, "Work/PLANT", 5, 0},
      {"/home/u/plant", 20, "/home/u/plant", 8, 0},
      {"a\\b/c", 20, "a\\b/c", 4, 0},
      {"%W%PLANT", 20, "C:\\Work\\PLANT", 8, 0},
      {"%W%PLANT", 13, "C:\\Work\\PLANT", 8, 0},  // fits exactly
      {"%W%", 3, "%W%", 3, 0},  // a directory as a whole comes back as given
      {"  %W%", 20, "%W%", 3, 0},
      {"%X%\\a", 20, "%X%\\a", 4, 0},  // unknown symbol kept
  };
  for (const Case& c : cases) {
    std::string path = fixed(c.in, c.n);
    // The preset -7 is no possible position, so a 0 in the result was really stored by the call.
    int64_t ipos = -7, ierr = 5;
    XTRACT(path.data(), &ipos, &ierr, len(path));
    EXPECT_EQ(path, fixed(c.out, c.n)) << c.in;
    EXPECT_EQ(ipos, c.ipos) << c.in;
    EXPECT_EQ(ierr, c.ierr) << c.in;
  }
  // None of these cases may write a message, not even the unknown symbol or the path without a
  // delimiter.
  EXPECT_TRUE(report().empty());
}

// A colon passes in C:\Work\PLANT, where a backslash follows it, but is refused in C:PLANT and
// a\b:c, where none does. A refusal sets IPOS to 0 and IERR to -1, leaves the path as it was and
// reports one box.
TEST_F(Names, XtractRefusesForeignDelimiters) {
  for (const std::string in : {"C:PLANT", "DISK:[DIR]PLANT", "a\\b:c"}) {
    std::string path = fixed(in, 30);
    int64_t ipos = 9, ierr = 0;
    XTRACT(path.data(), &ipos, &ierr, len(path));
    EXPECT_EQ(ipos, 0) << in;
    EXPECT_EQ(ierr, -1) << in;
    EXPECT_EQ(rtrim(path), in);
    EXPECT_EQ(report(), box_of(kRefusedBox, in)) << in;
    // The report is emptied for each case, otherwise the next comparison would see two boxes.
    reset_channels();
  }
  EXPECT_TRUE(console().empty());
}

// The substituted path has 8 + 5 = 13 characters and PATH holds 10. A cut path could name some
// other file, so the original text stays and the call fails.
TEST_F(Names, XtractNeverCutsTheSubstitutedPath) {
  define("W", "C:\\Work\\");
  std::string path = fixed("%W%PLANT", 10);  // C:\Work\PLANT needs 13
  int64_t ipos = 9, ierr = 0;
  XTRACT(path.data(), &ipos, &ierr, len(path));
  EXPECT_EQ(path, fixed("%W%PLANT", 10));
  EXPECT_EQ(ipos, 0);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(report(), box_of(kUntranslatedBox, "%W%PLANT"));
}

TEST_F(Names, XtractReportsAFailedSubstitution) {
  define("L", std::string(9000, 'x'));
  // The text itself has 9 characters and fits PATH; its three symbols would grow it to 27000.
  std::string path = fixed("%L%%L%%L%", 20);  // longer than any working text
  int64_t ipos = 9, ierr = 0;
  XTRACT(path.data(), &ipos, &ierr, len(path));
  EXPECT_EQ(path, fixed("%L%%L%%L%", 20));
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(ipos, 0);
  const std::vector<std::string> out = report();
  // The substitution's own box makes up the first 10 lines and starts with a blank, hence its
  // frame at index 1. The translation box adds 8 more. The assertion also protects the indexing
  // below.
  ASSERT_EQ(out.size(), 18u);  // the substitution's box, then the translation box
  EXPECT_EQ(out[1], "     +------------------------ ERROR ------------------------+");
  EXPECT_EQ(std::vector<std::string>(out.begin() + 10, out.end()),
            box_of(kUntranslatedBox, "%L%%L%%L%"));
}

// DIR keeps the closing delimiter, so DIR and NAME joined give PATH again. PATH itself comes back
// with its symbols replaced, as the %W% case shows.
TEST_F(Names, ExtractSplitsThePath) {
  define("W", "C:\\Work\\");
  struct Case {
    std::string in, path, dir, name;
  };
  const std::vector<Case> cases = {
      {"C:\\Work\\PLANT", "C:\\Work\\PLANT", "C:\\Work\\", "PLANT"},
      {"PLANT", "PLANT", "", "PLANT"},
      {"%W%plant.ppd", "C:\\Work\\plant.ppd", "C:\\Work\\", "plant.ppd"},
      {"/tmp/", "/tmp/", "/tmp/", ""},
  };
  for (const Case& c : cases) {
    // The fill of number signs shows that DIR and NAME are blanked to their full length, also when
    // the part is empty.
    std::string path = fixed(c.in, 30), dir(12, '#'), name(12, '#');
    int64_t ierr = 0;
    QOR_EXTRACT(path.data(), dir.data(), name.data(), &ierr, len(path), len(dir), len(name));
    EXPECT_EQ(rtrim(path), c.path) << c.in;
    EXPECT_EQ(dir, fixed(c.dir, 12)) << c.in;
    EXPECT_EQ(name, fixed(c.name, 12)) << c.in;
    EXPECT_EQ(ierr, 0) << c.in;
  }
}

TEST_F(Names, FileNames) {
  // The directory is 70 characters long, which puts the three names on either side of a limit of
  // 80: 70 + 9 = 79 and 70 + 10 = 80 pass, 70 + 11 = 81 does not.
  const std::string d70 = std::string(69, 'd') + "\\";
  struct Case {
    std::string dir, name, ext;
    size_t n;
    std::string fname;
  };
  // Two limits apply. The 81 characters are refused although FNAME has room for 120, and
  // C:\PLANT.ppd with 12 is refused for an FNAME of 10. A refusal leaves FNAME blank. Outer blanks
  // of the parts are dropped, but the inner one of "a b" stays.
  const std::vector<Case> cases = {
      {"C:\\Work\\", "PLANT", "ppd", 80, "C:\\Work\\PLANT.ppd"},
      {" ", "qor", "ini", 80, "qor.ini"},
      {"C:\\Work\\", "PLANT", " ", 80, "C:\\Work\\PLANT"},
      {"  /tmp/  ", "  a b  ", "dat  ", 80, "/tmp/a b.dat"},
      {"/tmp/", "a", " dat", 80, "/tmp/a"},  // EXT(1) blank: no extension
      {"", "", "", 80, ""},
      {d70, "PLANT", "ppd", 80, d70 + "PLANT.ppd"},  // 79 characters
      {d70, "PLANTS", "ppd", 80, d70 + "PLANTS.ppd"},  // 80
      {d70, "PLANTSX", "ppd", 120, ""},              // 81: refused, not cut
      {"C:\\", "PLANT", "ppd", 10, ""},              // longer than FNAME
      {"C:\\", "PLANT", "p", 10, "C:\\PLANT.p"},
  };
  for (const Case& c : cases) {
    std::string fname(c.n, '#');
    QOR_FILENAME(c.dir.data(), c.name.data(), c.ext.data(), fname.data(), len(c.dir), len(c.name),
                 len(c.ext), len(fname));
    EXPECT_EQ(fname, fixed(c.fname, c.n)) << c.dir << c.name;
  }
}

TEST_F(Names, OperatingSystemCodes) {
  struct Case {
    std::string name;
    int64_t code;
  };
  // Case and leading blanks do not matter, but the rest has to match as a whole: WNTX, UNI and W
  // NT are unknown. A blank name gives 0, which keeps it apart from the -1 of an unknown one.
  const std::vector<Case> cases = {
      {"wnt", 7},  {"  WNT", 7}, {"UNIX", 2}, {"vms", 1},   {"DOS", 3},  {"os2", 4},
      {"CMS", 5},  {"MVS", 6},   {"", 0},     {"    ", 0}, {"LINUX", -1}, {"XYZ", -1},
      {"WNTX", -1}, {"W NT", -1}, {"UNI", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(QOR_OPSYS(c.name.data(), len(c.name)), c.code) << c.name;
}

TEST_F(Names, ElementsSplitAndJoin) {
  struct Case {
    std::string mode, whole, part1, part2;
    size_t n;  // length of WHOLE
    std::string whole_out, part1_out, part2_out;
    int64_t ierr;  // preset 7
  };
  // Splitting works at the first separator and turns the parts into capitals, so a,b,c gives A and
  // B,C while WHOLE stays as it was. Joining trims the parts and keeps their case. IERR is stored
  // on failure only, so the preset 7 survives a success. A join of A and B needs 3 characters and
  // is refused when WHOLE has 2.
  const std::vector<Case> cases = {
      {"S", "heatx, hx1", "#", "#", 12, "heatx, hx1", "HEATX", "HX1", 7},
      {"s", "heatx", "#", "keep", 12, "heatx", "HEATX", "keep", 7},  // PART2 untouched
      {"S", "  a,b,c", "#", "#", 12, "  a,b,c", "A", "B,C", 7},
      {"S", "x,", "#", "#", 12, "x,", "X", "", 7},
      {"J", "zz", "A", "B", 2, "zz", "A", "B", -1},  // does not fit: unchanged
      {"J", "zz", " a ", " b", 5, "a,b", " a ", " b", 7},
      {" j", "zzz", "a", "b", 3, "a,b", "a", "b", 7},
      {"J", "zzzz", "", "b", 4, ",b", "", "b", 7},
      {"X", "heatx", "p", "q", 12, "heatx", "p", "q", -1},
      {"", "heatx", "p", "q", 12, "heatx", "p", "q", -1},
  };
  for (const Case& c : cases) {
    // PART2 starts with a known text because a WHOLE without a separator must leave it alone.
    std::string whole = fixed(c.whole, c.n), p1 = fixed(c.part1, 8), p2 = fixed(c.part2, 8);
    const std::string sep = ",";
    int64_t ierr = 7;
    QOR_ELEMENT(whole.data(), p1.data(), p2.data(), sep.data(), c.mode.data(), &ierr, len(whole),
                len(p1), len(p2), len(sep), len(c.mode));
    EXPECT_EQ(whole, fixed(c.whole_out, c.n)) << c.mode << c.whole;
    EXPECT_EQ(p1, fixed(c.part1_out, 8)) << c.mode << c.whole;
    EXPECT_EQ(p2, fixed(c.part2_out, 8)) << c.mode << c.whole;
    EXPECT_EQ(ierr, c.ierr) << c.mode << c.whole;
  }
}

}  // namespace
