// Platform file primitives: OPNFIL, INQFIL, CLSFIL, QORFIL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/files_fixture.h"

namespace {

using qor_test::fixed;
using qor_test::len;
using qor_test::rtrim;

// Exercises the lower layer directly: OPNFIL opens, INQFIL answers, CLSFIL closes and QORFIL
// builds a lower-case file name with an extension. The wrappers pad names to a fixed width, pass
// lengths at the end and preset outputs with values no case expects. Outcomes are confirmed
// through qor::io and the file system. Tests that loop over cases on kUnit close it at the end of
// each round, since the next round opens the same unit.
class Primitives : public qor_test::FilesTest {
 protected:
  // The name is padded or cut to flen before the call, so a test of a name over 80 characters must
  // pass a larger flen or the wrapper itself would shorten it. The status goes in unpadded, with
  // its own length.
  static int64_t opnfil(int64_t unit, const std::string& name, const std::string& status,
                        int64_t iunf = 0, size_t flen = 80) {
    const std::string fname = fixed(name, flen);
    const std::string action = "WRITE";
    const int64_t lfn = 0;
    int64_t ierr = -9;
    OPNFIL(&unit, fname.data(), &lfn, status.data(), &iunf, action.data(), &ierr, len(fname),
           len(status), len(action));
    return ierr;
  }
  // IVAL is set to 99 first, so the 0 expected on errors proves that the routine stores a value
  // even when it fails.
  static int64_t inqfil(int64_t unit, const std::string& name, int64_t mode, int64_t& ival) {
    const std::string fname = fixed(name, 80);
    const int64_t lfn = 0;
    int64_t ierr = -9;
    ival = 99;
    INQFIL(&unit, fname.data(), &lfn, &ival, &mode, &ierr, len(fname));
    return ierr;
  }
  // Checks the code itself because every close in these tests should return 0, including closes of
  // units that are not open.
  static void clsfil(int64_t unit, const std::string& status) {
    int64_t ierr = -9;
    CLSFIL(&unit, status.data(), &ierr, len(status));
    EXPECT_EQ(ierr, 0);
  }
  // QORFIL edits the name in place. All n characters come back, blanks included, so the tests also
  // see what happens behind the extension.
  static std::string qorfil(const std::string& base, size_t n, const std::string& ext,
                            int64_t ipos) {
    std::string fname = fixed(base, n);
    QORFIL(fname.data(), ext.data(), &ipos, len(fname), len(ext));
    return fname;
  }
  static std::string read_first(int64_t unit) {
    std::string line;
    EXPECT_EQ(qor::io::read_line(unit, line), 0);
    return line;
  }
};

TEST_F(Primitives, OpenByStatus) {
  struct Case {
    std::string status;
    int64_t iunf;
    bool existing;
    int64_t ierr;
    bool open;        // the unit is connected afterwards
    bool file_after;  // the named file exists afterwards
  };
  // IUNF 0 gives a formatted unit and 1 an unformatted one; 2 and -1 are refused, and an existing
  // file survives the refusal. Statuses are accepted in lower case and as UNK or UNKNOWN, but a
  // blank status opens nothing here, unlike blank options in QOR_OPEN.
  const std::vector<Case> cases = {
      {"NEW", 0, true, 0, true, true},    {"new", 0, false, 0, true, true},
      {"UNK", 0, false, 0, true, true},   {"UNKNOWN", 0, true, 0, true, true},
      {"OLD", 0, true, 0, true, true},    {"OLD", 0, false, 1, false, false},
      {"SCR", 0, false, 0, true, false},  // anonymous: nothing under the name
      {"   ", 0, false, 1, false, false},  // opens nothing, so it fails
      {"KEEP", 0, false, 1, false, false},
      {"UNK", 2, false, 1, false, false}, {"OLD", -1, true, 1, false, true},
      {"UNK", 1, false, 0, true, true},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Numbered names keep the cases apart: a file left by one would change the result of an OLD
    // case.
    const std::string name = path("f" + std::to_string(++i) + ".dat");
    if (c.existing) write_file(name, "old\n");
    EXPECT_EQ(opnfil(kUnit, name, c.status, c.iunf), c.ierr) << c.status << c.iunf;
    EXPECT_EQ(qor::io::is_open(kUnit), c.open) << c.status << c.iunf;
    EXPECT_EQ(exists(name), c.file_after) << c.status << c.iunf;
    if (c.open) {
      EXPECT_EQ(qor::io::form_of_unit(kUnit), c.iunf == 1 ? "UNFORMATTED" : "FORMATTED");
      EXPECT_EQ(qor::io::access_of_unit(kUnit), "SEQUENTIAL");
    }
    qor::io::close(kUnit);
  }
}

TEST_F(Primitives, ScratchFileVanishesAtClose) {
  const std::string name = path("scratch.dat");
  ASSERT_EQ(opnfil(kUnit, name, "SCR"), 0);
  EXPECT_EQ(qor::io::write_record(kUnit, "data"), 0);
  // After the write the unit stands behind the record, so it has to go back to the start before
  // the record can be read.
  EXPECT_EQ(qor::io::rewind(kUnit), 0);
  EXPECT_EQ(read_first(kUnit), "data");
  // Closing with KEP, which keeps an ordinary file, does not keep a scratch file.
  clsfil(kUnit, "KEP");
  EXPECT_FALSE(exists(name));
  // Counting the directory entries catches a scratch file left under some other name, which the
  // check on the given name would miss.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), {}), 2);  // the channels
}

TEST_F(Primitives, NewReusesAndOverwrites) {
  const std::string name = path("three.txt");
  write_file(name, "one\ntwo\nthree\n");
  ASSERT_EQ(opnfil(kUnit, name, "NEW"), 0);
  EXPECT_EQ(qor::io::write_record(kUnit, "new"), 0);
  // The blank status keeps the file, so its contents can be read afterwards. The single record
  // replaces all three old lines.
  clsfil(kUnit, "   ");
  EXPECT_EQ(contents(name), "new\n");
}

TEST_F(Primitives, NamesAreSubstitutedAndNeverCut) {
  define("DATA", dir() + "/");
  EXPECT_EQ(opnfil(kUnit, "%DATA%plant.ppd", "UNK"), 0);
  EXPECT_TRUE(exists(path("plant.ppd")));
  qor::io::close(kUnit);
  EXPECT_EQ(opnfil(kUnit, dir() + "/%X%.txt", "UNK"), 0);  // an unknown reference stays
  EXPECT_TRUE(exists(path("%X%.txt")));
  qor::io::close(kUnit);

  // A name reaching past 80 characters opens nothing, not even its first 80.
  const std::string base = dir() + "/";
  // The name is 85 characters and flen is 100, so the routine receives all of it and the refusal
  // is its own.
  const std::string longname = base + std::string(85 - base.size(), 'a');
  EXPECT_EQ(opnfil(kUnit, longname, "UNK", 0, 100), 1);
  EXPECT_FALSE(qor::io::is_open(kUnit));
  EXPECT_FALSE(exists(longname));
  EXPECT_FALSE(exists(longname.substr(0, 80)));
  // Nor does a substitution longer than 80 characters (its box is written).
  define("LONG", std::string(90, 'b'));
  // The argument as written is short enough; it is the 90-character value of LONG that does not
  // fit.
  EXPECT_EQ(opnfil(kUnit, base + "%LONG%", "UNK"), 1);
  EXPECT_FALSE(qor::io::is_open(kUnit));
  // The console has not been emptied since the test began, so these ten lines are its whole output
  // up to this point.
  EXPECT_EQ(console().size(), 10u);
  // A short name argument is read within its length.
  EXPECT_EQ(opnfil(kUnit, path("s"), "UNK", 0, base.size() + 1), 0);
  // The argument length was exactly that of the path, with no blank behind it, so the end of the
  // name came from the length.
  EXPECT_TRUE(exists(path("s")));
}

TEST_F(Primitives, RefusedUnitsAndPlatforms) {
  EXPECT_EQ(opnfil(0, path("zero.dat"), "UNK"), 1);
  EXPECT_FALSE(exists(path("zero.dat")));
  int64_t ival = 0;
  // Both values give 2, for opening and inquiring alike. The loop comes after the unit 0 check,
  // which needs the platform value still in place to get its 1.
  for (int64_t icmp : {0, 14}) {
    QORCMP.ICMP = icmp;
    EXPECT_EQ(opnfil(kUnit, path("p.dat"), "UNK"), 2) << icmp;
    EXPECT_EQ(inqfil(kUnit, path("p.dat"), 1, ival), 2) << icmp;
  }
  EXPECT_FALSE(exists(path("p.dat")));
}

TEST_F(Primitives, Inquire) {
  define("DATA", dir() + "/");
  write_file(path("here.dat"), "x\n");
  struct Case {
    std::string name;
    int64_t mode;
    bool open_unit;
    int64_t ierr, ival;
  };
  // Mode 1 asks whether the named file exists and mode 2 whether the unit is open, with an empty
  // name. Modes 0 and 3 are errors and answer 0 even though here.dat exists. True is -1.
  const std::vector<Case> cases = {
      {path("missing.dat"), 1, false, 0, 0},
      {path("here.dat"), 1, false, 0, -1},
      {"%DATA%here.dat", 1, false, 0, -1},
      {path(""), 1, false, 0, 0},  // a directory is not a file
      {"", 2, true, 0, -1},
      {"", 2, false, 0, 0},
      {path("here.dat"), 3, false, 1, 0},
      {path("here.dat"), 0, false, 1, 0},
  };
  for (const Case& c : cases) {
    if (c.open_unit) {
      ASSERT_EQ(opnfil(kUnit, path("u.dat"), "UNK"), 0);
    }
    int64_t ival = 0;
    EXPECT_EQ(inqfil(kUnit, c.name, c.mode, ival), c.ierr) << c.name << c.mode;
    EXPECT_EQ(ival, c.ival) << c.name << c.mode;
    qor::io::close(kUnit);
  }
  // A failed substitution: IERR 1 and false.
  define("LONG", std::string(90, 'b'));
  int64_t ival = 0;
  EXPECT_EQ(inqfil(kUnit, "%LONG%", 1, ival), 1);
  EXPECT_EQ(ival, 0);
}

TEST_F(Primitives, CloseKeepsOrDeletes) {
  struct Case {
    std::string status;
    bool kept;
  };
  // Deleting needs upper case, DEL or DELETE; lower-case del keeps the file, although OPNFIL
  // accepts lower-case statuses.
  const std::vector<Case> cases = {
      {"DEL", false}, {"DELETE", false}, {"KEP", true}, {"   ", true}, {"", true}, {"del", true},
  };
  for (const Case& c : cases) {
    const std::string name = path("c.dat");
    // UNK opens the file whether or not the previous round kept it, so the order of the cases does
    // not matter.
    ASSERT_EQ(opnfil(kUnit, name, "UNK"), 0);
    clsfil(kUnit, c.status);
    EXPECT_FALSE(qor::io::is_open(kUnit));
    EXPECT_EQ(exists(name), c.kept) << c.status;
  }
  clsfil(kUnit + 1, "DEL");  // not open: nothing happens
}

TEST_F(Primitives, ExtensionAndLowerCase) {
  const std::string pad80(80, ' ');
  struct Case {
    std::string base;
    size_t n;
    std::string ext;
    int64_t ipos;
    std::string out;
  };
  // IPOS is the 1-based place of the dot: QOR fills 1 to 3, so 4 gives qor.msg. Six characters
  // from there must fit: at 4 they end at 9, which a length of 9 allows and 8 does not. At 75 they
  // end at 80, while 76 ends at 81 and fails even in a 90-character name. Text between quotes
  // keeps its case.
  const std::vector<Case> cases = {
      {"QOR", 80, "MSG", 4, "qor.msg"},
      {"C:\\Work\\PLANT", 80, "PLU", 14, "c:\\work\\plant.plu"},
      {"PLANT.XYZ", 80, "PPD", 6, "plant.ppd"},  // the old extension replaced
      {"'Quoted'NAME", 80, "DAT", 13, "'Quoted'name.dat"},
      {"ABC", 80, "P", 4, "abc.p"},
      {"ABC", 9, "LOG", 4, "abc.log"},
      {std::string(74, 'A'), 80, "EXT", 75, std::string(74, 'a') + ".ext"},  // ends at 80
      {pad80 + "TAIL", 84, "EXT", 1, ".ext" + std::string(76, ' ') + "TAIL"},  // after 80: kept
      // Six characters that do not fit within FNAME or its first 80: the name is blanked.
      {"ABC", 8, "LOG", 4, ""},
      {std::string(75, 'A'), 90, "EXT", 76, ""},
      {"ABC", 80, "LOG", 0, ""},
      {"ABC", 80, "LOG", -2, ""},
      {"ABC", 80, "LOG", INT64_MAX, ""},  // far beyond the name, no overflow on the way
      {"ABC", 80, "LOG", INT64_MAX - 4, ""},
  };
  // The expected text is padded to n, so an empty expectation means n blanks.
  for (const Case& c : cases) EXPECT_EQ(qorfil(c.base, c.n, c.ext, c.ipos), fixed(c.out, c.n)) << c.base;
  // With length 0 there is nothing to write to, and the call has to return without touching the
  // buffer.
  EXPECT_EQ(qorfil("ABC", 0, "LOG", 1), "");
}

TEST_F(Primitives, ShortLivedNamesFoundOnThisFileSystem) {
  // The directory of the temporary directory holds upper-case letters; the
  // name QORFIL builds is lower case throughout.
  std::filesystem::create_directory(path("Work"));
  std::string fname = fixed(path("Work/PLANT"), 80);
  // The dot belongs right behind the last non-blank character, hence the length plus one.
  const int64_t ipos = len(rtrim(fname)) + 1;
  QORFIL(fname.data(), "LOG", &ipos, len(fname), 3);
  std::string lowered = path("work/plant.log");
  // The expected path is lowered as a whole, since QORFIL also lowers the letters of the temporary
  // directory.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  EXPECT_EQ(rtrim(fname), lowered);
  ASSERT_EQ(opnfil(kUnit, fname, "UNK"), 0);
  EXPECT_EQ(qor::io::write_record(kUnit, "log"), 0);
  clsfil(kUnit, "KEP");
  // The open matched work to the existing Work, while the new file kept the lower-case name it was
  // given.
  EXPECT_EQ(contents(path("Work/plant.log")), "log\n");

  // A backslash name in another case finds the existing file.
  std::filesystem::create_directory(path("Sub"));
  write_file(path("Sub/Data.TXT"), "content\n");
  std::string back = path("Sub/Data.TXT");
  std::replace(back.begin(), back.end(), '/', '\\');
  std::transform(back.begin(), back.end(), back.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  int64_t ival = 0;
  EXPECT_EQ(inqfil(kUnit, back, 1, ival), 0);
  EXPECT_EQ(ival, -1);
  // OLD cannot create a file, so success means the existing Data.TXT was found, and the read below
  // confirms its contents.
  ASSERT_EQ(opnfil(kUnit, back, "OLD"), 0);
  EXPECT_EQ(read_first(kUnit), "content");
}

}  // namespace
