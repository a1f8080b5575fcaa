// The active-set file (QOR_SETFILE) and the check of its members
// (QOR_CHECKIZ): the exact records written from a working set and read
// back, the records the reader skips, files with too many members, members
// that do not belong to the problem, and the file's name made from the
// problem name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "active_set_fixture.h"
#include "common/data_blocks.h"
#include "qor/active_set.h"
#include "support/named_pipe.h"

namespace {

// Descriptions by host number: "Flow of stream h" in 30 columns.
std::string descriptions(int64_t hosts) {
  std::string t(static_cast<size_t>(30 * hosts), ' ');
  for (int64_t h = 1; h <= hosts; ++h) {
    const std::string s = "Flow of stream " + std::to_string(h);
    std::copy(s.begin(), s.end(), t.begin() + (h - 1) * 30);
  }
  return t;
}

const std::string kHeader =
    "   VERSION            1       [QOR] SET HEADER -- DO NOT DELETE\n"
    " Index Act Description of the active set           \n"
    "------ --- ----------------------------------------\n";

// The final working set of a QP of three variables and one equation: the
// QP slack is variable 4, lower entries 2 to 5 and upper entries 6 to 9.
// Host numbers 5, 9, 12, all above the number of variables; the slack
// has none.
struct FinalWorkingSet {
  int64_t nqp = 4, m = 1, nlq = 4, nuq = 4, k0 = 1, nact = 3;
  std::vector<int64_t> ilb = {1, 2, 3, 4}, iub = {1, 2, 3, 4};
  std::vector<int64_t> ivusr = {5, 9, 12}, ieusr = {1};
  // The equation; the upper bound of variable 2; the slack bound; the
  // label of variable 1.
  std::vector<int64_t> iact = {1, 7, 9, 2};
  std::string xdesc = descriptions(12), edesc = std::string(65, ' ');

  int64_t write() {
    int64_t nset = 0, ierr = -7;
    const int64_t mode = 7;
    QOR_SETFILE(&nqp, &m, &k0, &nset, nullptr, ivusr.data(), nullptr, &nact, iact.data(), &nlq,
                &nuq, ilb.data(), iub.data(), xdesc.data(), edesc.data(), ieusr.data(), &mode,
                &ierr, 30, 65);
    return ierr;
  }
};

struct ReadBack {
  int64_t nset = -7, ierr = -7;
  std::vector<int64_t> member, upper;
};

// Read with room for n members and one guard place behind each list.
ReadBack read_set_file(int64_t n) {
  ReadBack r;
  r.member.assign(static_cast<size_t>(n + 1), -99);
  r.upper.assign(static_cast<size_t>(n + 1), -99);
  const int64_t m = 0, k0 = 0, zero = 0, mode = 1;
  QOR_SETFILE(&n, &m, &k0, &r.nset, r.member.data(), nullptr, r.upper.data(), &zero, nullptr,
              &zero, &zero, nullptr, nullptr, nullptr, nullptr, nullptr, &mode, &r.ierr, 0, 0);
  return r;
}

std::string record(const std::string& s) {
  std::string r = s;
  r.resize(51, ' ');
  return r + "\n";
}

class SetFile : public qor_test::ActiveSetStart {};

TEST_F(SetFile, WrittenFromTheWorkingSetAndReadBack) {
  FinalWorkingSet w;
  EXPECT_EQ(w.write(), 0);
  EXPECT_EQ(read_file("BOILER.SET"),
            kHeader + record("     9  *  Upper Bnd Flow of stream 9") +
                record("     5     Lower bnd Flow of stream 5"));
  const ReadBack r = read_set_file(3);
  EXPECT_EQ(r.ierr, 0);
  ASSERT_EQ(r.nset, 2);  // the degrees of freedom; no slack entry
  EXPECT_EQ(std::vector<int64_t>(r.member.begin(), r.member.begin() + 2),
            (std::vector<int64_t>{9, -5}));
  EXPECT_EQ(std::vector<int64_t>(r.upper.begin(), r.upper.begin() + 2),
            (std::vector<int64_t>{1, -1}));
  // Back into the list of the problem: the upper bound of variable 2
  // active, variable 1 free.
  const int64_t n = 3, m = 1, nfix = 0, icase = 1, maplen = 12;
  std::vector<int64_t> imap(12, 0), coded(2, 0), iz = {2, 3};
  imap[5 - 1] = 1;
  imap[9 - 1] = 2;
  imap[12 - 1] = 3;
  const std::string prb(12, 'B'), spc(12, ' ');
  int64_t ierr = -7;
  QOR_CHECKIZ(&n, &m, &r.nset, &nfix, &icase, r.member.data(), r.upper.data(), coded.data(),
              iz.data(), imap.data(), &maplen, prb.data(), spc.data(), &ierr, 1, 1);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(iz, (std::vector<int64_t>{m + n + 1 + 2, -(m + 1)}));
  EXPECT_TRUE(lines(kOut).empty());
}

TEST_F(SetFile, ReaderTakesNumberedRecordsOnly) {
  write_file("BOILER.SET", kHeader +
                               "\n"
                               "     5  *  Lower bnd Flow of stream 5\n"
                               "     6     Lower bnd Flow of stream 6\n"
                               "     7  *  upper Bnd Flow of stream 7\n"
                               "******  *  Lower bnd Flow of stream 1234567\n"
                               "   12*  *  Lower bnd Flow of stream 12\n"
                               "     8  *  Upper Bnd\n"
                               "     9     Iz column Flow of stream 9\n"
                               "     0  *  Lower bnd Flow of stream 0\n"
                               "    -3  *  Lower bnd Flow of stream 3\n"
                               "     4  *\n");
  const ReadBack r = read_set_file(20);
  EXPECT_EQ(r.ierr, 0);
  ASSERT_EQ(r.nset, 8);
  EXPECT_EQ(std::vector<int64_t>(r.member.begin(), r.member.begin() + 8),
            (std::vector<int64_t>{5, -6, 7, 8, -9, 0, 0, 4}));
  EXPECT_EQ(std::vector<int64_t>(r.upper.begin(), r.upper.begin() + 8),
            (std::vector<int64_t>{-1, -1, 1, 1, -1, -1, -1, -1}));
}

TEST_F(SetFile, MoreMembersThanVariablesAreRefused) {
  for (const int64_t records : {int64_t{3}, int64_t{200000}}) {
    SCOPED_TRACE(records);
    empty_channels();
    std::string body = kHeader;
    for (int64_t k = 1; k <= records; ++k) body += record("     1  *  Lower bnd Flow of stream 1");
    write_file("BOILER.SET", body);
    const ReadBack r = read_set_file(2);
    EXPECT_EQ(r.ierr, -1);
    EXPECT_EQ(r.nset, -7);
    EXPECT_EQ(r.member[2], -99);  // nothing stored beyond the room
    EXPECT_EQ(r.upper[2], -99);
    EXPECT_EQ(lines(kOut), (std::vector<std::string>{
                               "",
                               "*** Warning: Error in Reading set file",
                               "    Number of set file members larger",
                               "    than number of variables in problem",
                               "    Number of variables =        2",
                               "    Members in set file = " +
                                   std::string(8 - std::to_string(records).size(), ' ') +
                                   std::to_string(records),
                           }));
  }
}

TEST_F(SetFile, MissingFile) {
  const ReadBack r = read_set_file(3);
  EXPECT_NE(r.ierr, 0);
  EXPECT_EQ(r.nset, -7);
  EXPECT_EQ(lines(kStd), (std::vector<std::string>{"==> Error in opening SET file for read"}));
  EXPECT_EQ(lines(kOut), (std::vector<std::string>{"==> Error in opening SET file for read"}));
}

// A named pipe in the SET file's place is a missing file: the same box, at
// once (it never waits for a writer).
TEST_F(SetFile, NamedPipeIsAMissingFile) {
  set_problem("/models/plant/Boiler");
  qor::test::NamedPipe pipe("BOILER.SET");
  const ReadBack r = read_set_file(3);
  EXPECT_NE(r.ierr, 0);
  EXPECT_EQ(r.nset, -7);
  EXPECT_EQ(lines(kStd), (std::vector<std::string>{"==> Error in opening SET file for read"}));
}

// The check of the members: a problem of five variables and one equation,
// variable 1 fixed (its entry first in IZ), three degrees of freedom, host
// numbers 2, 4, 6, 8, 10 (the inverse map has ten places), types by host
// number.
struct Members {
  int64_t n = 5, m = 1, nfix = 1, icase = 1, maplen = 10;
  std::vector<int64_t> imap = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5};
  std::string prb = "BBBBBBBBBB", spc = "          ";
  std::vector<int64_t> iz = {2, 3, 4, 5};
  int64_t ierr = -7;

  void check(std::vector<int64_t> member, std::vector<int64_t> upper) {
    const int64_t nset = static_cast<int64_t>(member.size());
    std::vector<int64_t> coded(static_cast<size_t>(n - m), -9);
    QOR_CHECKIZ(&n, &m, &nset, &nfix, &icase, member.data(), upper.data(), coded.data(), iz.data(),
                imap.data(), &maplen, prb.data(), spc.data(), &ierr, 1, 1);
  }
};

TEST_F(SetFile, MembersCodedBehindTheFixedEntries) {
  Members c;
  // A member above the map is left out without a word.
  c.check({-4, 6, 8, 9000}, {-1, -1, 1, 1});
  EXPECT_EQ(c.ierr, 0);
  EXPECT_EQ(c.iz, (std::vector<int64_t>{2, -(1 + 2), 1 + 3, 1 + 5 + 1 + 4}));
  EXPECT_TRUE(lines(kOut).empty());
}

TEST_F(SetFile, MembersThatDoNotBelongAreDropped) {
  const std::vector<std::string> wrong_count = {
      "",
      "*** WARNING: The SET file contains a different number of degrees of freedom",
      "             It should be  :      3",
      "             It actually is:      2",
  };
  const std::vector<std::string> inactive = {
      "", "*** WARNING: The SET file contains an inactive variable index",
      "             The value of the uncompressed index is:"};
  const std::vector<std::string> fixed = {
      "", "*** WARNING: The SET file contains an index corresponding",
      "             to a fixed variable:"};
  struct Case {
    const char* what;
    int64_t icase;
    char prb, spc;  // the letters of host 8
    int64_t member;
    const std::vector<std::string>* warning;
    const char* index;
  };
  const Case cases[] = {
      {"no solver position", 1, 'B', ' ', 5, &inactive, "      5"},
      {"host number 0", 1, 'B', ' ', 0, &inactive, "      0"},
      {"constant", 1, 'N', ' ', 8, &fixed, "      8"},
      {"constant, reconciled", 0, 'N', ' ', 8, &fixed, "      8"},
      {"optimised in reconciliation", 0, 'O', 'O', 8, &fixed, "      8"},
      {"measured in reconciliation", 0, 'O', ' ', 8, &fixed, "      8"},
      {"reconciled in optimisation", 1, 'P', 'P', 8, &fixed, "      8"},
      {"parameter in optimisation", 1, 'P', ' ', -8, &fixed, "      8"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    empty_channels();
    Members c;
    c.icase = k.icase;
    c.prb[8 - 1] = k.prb;
    c.spc[8 - 1] = k.spc;
    c.check({4, 6, k.member}, {-1, -1, -1});
    EXPECT_EQ(c.ierr, 2);
    EXPECT_EQ(c.iz, (std::vector<int64_t>{2, 3, 4, 5}));
    std::vector<std::string> expected = *k.warning;
    expected.back() += k.index;
    expected.insert(expected.end(), wrong_count.begin(), wrong_count.end());
    EXPECT_EQ(lines(kOut), expected);
  }
  // Types that are free in the case are kept.
  for (const auto& [icase, prb, spc] : {std::tuple{0, 'P', ' '}, std::tuple{1, 'O', ' '}}) {
    Members c;
    c.icase = icase;
    c.prb[8 - 1] = prb;
    c.spc[8 - 1] = spc;
    c.check({4, 6, 8}, {-1, -1, -1});
    EXPECT_EQ(c.ierr, 0);
  }
}

TEST_F(SetFile, NameIsTheProblemsBaseNameInTheCurrentDirectory) {
  struct Case {
    const char* problem;
    const char* file;
  };
  const Case cases[] = {
      {"/models/plant/Boiler", "BOILER.SET"},
      {"/models/plant/VeryLongProblemName", "VERYLONGPR.SET"},
      {"..\\..\\etc\\passwd", "PASSWD.SET"},
      {"/models/a\tb\x01z", "A_B_Z.SET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    set_problem(c.problem);
    const std::vector<std::string> before = files_here();
    FinalWorkingSet w;
    EXPECT_EQ(w.write(), 0);
    std::vector<std::string> after = files_here();
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    EXPECT_EQ(added, (std::vector<std::string>{c.file}));
    std::filesystem::remove(c.file);
  }
}

TEST_F(SetFile, EmptyNameOpensNothing) {
  set_problem("/models/plant/");
  const std::vector<std::string> before = files_here();
  FinalWorkingSet w;
  EXPECT_NE(w.write(), 0);
  EXPECT_EQ(files_here(), before);
  EXPECT_EQ(lines(kStd), (std::vector<std::string>{"==> Error in opening SET file for write"}));
  const ReadBack r = read_set_file(3);
  EXPECT_NE(r.ierr, 0);
}

}  // namespace
