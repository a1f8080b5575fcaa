// Out of memory in the exported entries of the run-time and platform layers:
// for every k, the k-th allocation of one call fails.  Each entry then gives
// its failure status (and its guard names it on unit 20), leaks nothing (the
// sanitizer build's LeakSanitizer checks), and the next call works.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "message_fixture.h"
#include "platform/host_services.h"
#include "platform/platform_state.h"
#include "platform/units.h"
#include "qor/files.h"
#include "qor/hostutil.h"
#include "qor/parse.h"
#include "qor/symbols.h"
#include "runtime/files_fixture.h"
#include "runtime/runtime_state.h"
#include "support/alloc_fail.h"

namespace {

using qor_test::fixed;
using qor_test::len;
using qor_test::rtrim;

// One routine under test. The functions share their variables through captures, so arrange has to
// put back whatever an earlier call changed.
struct Entry {
  const char* what;
  const char* routine;             // the guard that must be seen, or null (failures caught below)
  std::function<void()> arrange;   // the inputs, before each call
  std::function<void()> call;      // the entry alone: the only code run with the switch armed
  std::function<bool()> failed;    // its failure status, after an allocation failed
  std::function<bool()> next;      // a call of its own, unarmed, after it: does it work?
};

// Takes each entry through k = 1, 2, 3 and so on until a call ends without reaching its k-th
// allocation. A call that makes three allocations would fail in rounds 1 to 3 and run through in
// round 4, which ends the loop.
void run(const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    bool guard_seen = false;
    int64_t k = 1;
    for (;; ++k) {
      e.arrange();
      testing::internal::CaptureStderr();
      bool fired = false;
      {
        // The scope keeps the switch armed for the call alone. The result is copied out before the
        // scope ends, and the capture and the checks stay outside because they take memory
        // themselves.
        qor::test::FailAllocation fail(k);
        e.call();
        fired = fail.fired();
      }
      const std::string err = testing::internal::GetCapturedStderr();
      if (fired) {
        EXPECT_TRUE(e.failed()) << e.what << ": allocation " << k << " failed";
        // Some failures are handled below the guard and give their status without its line, so the
        // line has to show up in at least one round, not in each.
        if (e.routine != nullptr)
          guard_seen |= err.find(std::string(e.routine) + ": out of memory") != std::string::npos;
      }
      // This is checked in the last round too, after a call in which nothing failed.
      EXPECT_TRUE(e.next()) << e.what << ": the call after allocation " << k;
      if (!fired) break;
    }
    // A k still at 1 means that the first allocation was not reached, so no failure was tested at
    // all.
    EXPECT_GT(k, 1) << e.what << ": the call took no memory";
    if (e.routine != nullptr) {
      EXPECT_TRUE(guard_seen) << e.what << ": no line of its guard";
    }
  }
}

// ---- the message writers ---------------------------------------------------------------

using OutOfMemoryWriters = qor_test::MessageChannels;

TEST_F(OutOfMemoryWriters, TheLinesAreFreedAndTheNextMessageArrives) {
  // With LEXEC at -1 the STD channel goes to the host history, which the fixture captures in
  // history_. The line is put in last, after the buffer has been freed.
  const auto under_executive = [this] {
    qor::runtime::reset_state();
    QOREXE.LEXEC = -1;
    history_.clear();
    free_buffer();
    put(1, " hello");
  };
  // These routines return no status, so the freed buffer stands for it: a failed message must not
  // stay behind and be sent with the next one.
  const std::vector<Entry> entries = {
      {"QOR_WRITE to the host's history", "QOR_WRITE", under_executive, [] { write("STD"); },
       [] { return buffer_is_free(); },
       [=, this] {
         under_executive();
         write("STD");
         // Searching backwards from position 0 tests for a beginning: the history has to start
         // with the text, without the blank in the first column of the line.
         return buffer_is_free() && history_.rfind("hello", 0) == 0;
       }},
      {"QOR_WRITESZ, an unknown channel", "QOR_WRITESZ", under_executive,
       [] { writesz("LOG", 90); }, [] { return buffer_is_free(); },
       [=, this] {
         under_executive();
         writesz("LOG", 90);
         // A message for an unknown channel is not dropped; the history gets a warning and the
         // text itself.
         return buffer_is_free() && history_.find("WARNING") != std::string::npos &&
                history_.find("hello") != std::string::npos;
       }},
  };
  run(entries);
}

// ---- names, symbols, parsers and the file layer ------------------------------------------

class OutOfMemoryFiles : public qor_test::FilesTest {
 protected:
  // The arguments live in the fixture so that arrange, call, failed and next of an entry all see
  // the same variables.
  int64_t ierr_ = 0, nerr_ = 0, ival_ = 0, ipos_ = 0, n_ = 0, lend_ = 0, nline_ = 0, ivs_ = 0,
          ive_ = 0, lbuf_ = 0;
  int64_t cols_[6] = {};
  std::string out_, line_, part1_, part2_;
};

TEST_F(OutOfMemoryFiles, EachEntryGivesItsFailureStatus) {
  // LONG has 30 characters, so it overflows a result of 10 and fits one of 40. That width alone
  // decides which way QOR_SYMBOL goes below.
  define("LONG", std::string(30, 'x'));
  define("DIR", dir() + "/");
  write_file(path("there.txt"), "here\n");
  // MDFL is a blank-filled field of 80 characters with no terminating zero, hence the copy of a
  // padded text.
  std::memcpy(QORCUR.MDFL, fixed(path("model.mdl"), 80).data(), 80);
  const std::string dir_arg = dir() + "/";
  const std::string there = fixed(path("there.txt"), 80);
  std::string in;  // the text of QOR_SYMBOL

  // Each entry's inputs (made before the call) and the call alone.
  const auto fresh = [this](const std::string& out, const std::string& line) {
    // Old report lines and status values are removed before each call. The columns in cols_ are
    // not, so from the second round on the zeros expected of a failed parse must come from the
    // call itself.
    reset_channels();
    nerr_ = 0, ierr_ = 0, ival_ = 0, n_ = 0;
    out_ = out;
    line_ = line;
  };
  const auto symbol = [&] { QOR_SYMBOL(in.data(), out_.data(), &nerr_, len(in), len(out_)); };
  const auto parse = [this] {
    const int64_t lend = len(line_), ifs = 1, nline = 1;
    QOR_PARSEDB(line_.data(), &lend, &ifs, &cols_[0], &cols_[1], &cols_[2], &cols_[3], &cols_[4],
                &cols_[5], &nline, &nerr_, len(line_));
  };
  // A list whose first element the parser found at columns ivs..ive of `line`.
  const auto list = [&](const std::string& line, int64_t ivs, int64_t ive,
                        const std::string& out) {
    // The buffer is padded to 80, but lend_ is the length without the padding. The position
    // variables go in by address, so they are set anew each time.
    fresh(out, fixed(line, 80));
    lend_ = len(line), nline_ = 1, ivs_ = ivs, ive_ = ive;
  };
  const auto read_names = [this] {
    // Four names of 8 characters fill the 32 characters that the entries give out_.
    const int64_t lun = 0, maxn = 4;
    QOR_READNAME(&lun, line_.data(), &lend_, &nline_, &ivs_, &ive_, out_.data(), &n_, &maxn,
                 &nerr_, len(line_), 8);
  };
  const auto read_buf = [this] {
    const int64_t lun = 0;
    QOR_READBUF(&lun, line_.data(), &lend_, &nline_, &ivs_, &ive_, out_.data(), &lbuf_, &nerr_,
                len(line_), len(out_));
  };
  const auto open = [&] {
    // The numbers at the end are the lengths of the text arguments in order: 4 for open, 3 for txt
    // and 14 for STATUS=UNKNOWN.
    QOR_OPEN(&kUnit, dir_arg.data(), "open", "txt", "STATUS=UNKNOWN", &ierr_, len(dir_arg), 4, 3,
             14);
  };
  const auto inquire = [&] {
    int64_t unit = 0;
    char cval[12];
    QOR_INQUIRE(&unit, dir_arg.data(), "there", "txt", "EXIST", cval, &ival_, &ierr_,
                len(dir_arg), 5, 3, 5, 12);
  };
  const auto inqfil = [&] {
    const int64_t unit = 0, lfn = 80, mode = 1;
    INQFIL(&unit, there.data(), &lfn, &ival_, &mode, &ierr_, 80);
  };
  const auto filename = [&] {
    QOR_FILENAME(dir_arg.data(), "name", "ext", out_.data(), len(dir_arg), 4, 3, 80);
  };
  const auto element = [this] {
    QOR_ELEMENT(line_.data(), part1_.data(), part2_.data(), "=", "S", &ierr_, 40, 20, 20, 1, 1);
  };
  // Directory and name are passed as null with length 0, so the path and the status are what can
  // be checked. The guard line expected for this entry is that of XTRACT, which does the work.
  const auto xtract = [this] { QOR_EXTRACT(line_.data(), nullptr, nullptr, &ierr_, 80, 0, 0); };
  const auto character = [this] { QOR_CHAR(out_.data(), 80, "MDFL", 4); };

  // The number signs fill the result to the wanted width, which is also the length passed to the
  // routine.
  const auto for_symbol = [&](size_t n) {
    fresh(std::string(n, '#'), "");
    in = "%LONG%";
  };
  const auto for_element = [&] {
    fresh("", fixed("alpha=beta", 40));
    part1_.assign(20, '#');
    part2_.assign(20, '#');
  };
  const std::vector<Entry> entries = {
      {"QOR_SYMBOL, the overflow box", "QOR_SYMBOL", [&] { for_symbol(10); }, symbol,
       [this] { return nerr_ == 1; },
       [&] {
         for_symbol(40);
         symbol();
         return nerr_ == 0 && out_ == fixed(std::string(30, 'x'), 40);
       }},
      {"QOR_PARSEDB, the box of a field without an equals sign", "QOR_PARSEDB",
       [&] { fresh("", "KEY VALUE"); }, parse,
       [this] { return nerr_ == 1 && cols_[0] == 0 && cols_[4] == 0 && cols_[5] == 0; },
       [&] {
         fresh("", "KEY(Q)=V");
         parse();
         // In KEY(Q)=V the key ends at column 3, Q stands at 5 and the value V at 8.
         return nerr_ == 0 && cols_[0] == 3 && cols_[1] == 5 && cols_[3] == 8 && cols_[5] == 8;
       }},
      {"QOR_READNAME, its work text", "QOR_READNAME",
       [&] { list("A,B", 1, 1, std::string(32, '#')); }, read_names,
       [this] { return n_ == 0 && nerr_ == 1 && out_ == std::string(32, ' '); },
       [&] {
         list("A,B", 1, 1, std::string(32, '#'));
         read_names();
         // The call gets the position of A alone and finds B by reading on. On failure the whole
         // result is blanked and the count is 0, so no half-read list is left.
         return n_ == 2 && nerr_ == 0 && out_.substr(0, 16) == fixed("A", 8) + fixed("B", 8);
       }},
      {"QOR_READBUF, the box of an open quote", "QOR_READBUF",
       [&] { list("'A", 1, 2, std::string(40, ' ')); }, read_buf, [this] { return nerr_ == 1; },
       [&] {
         list("A,B", 1, 1, std::string(40, ' '));
         read_buf();
         return nerr_ == 0 && lbuf_ == 3 && out_ == fixed("A,B", 40);
       }},
      {"QOR_OPEN", "QOR_OPEN",
       [&] {
         fresh("", "");
         // The unit must be closed first, otherwise an open unit could be left over from the
         // previous round and the failure check would mean nothing.
         qor::io::close(kUnit);
       },
       open, [this] { return ierr_ != 0 && !qor::io::is_open(kUnit); },
       [&] {
         qor::io::close(kUnit);
         open();
         return ierr_ == 0 && qor::io::is_open(kUnit);
       }},
      {"QOR_INQUIRE EXIST", "QOR_INQUIRE", [&] { fresh("", ""); }, inquire,
       [this] { return ierr_ == 1 && ival_ == 0; },
       [&] {
         fresh("", "");
         inquire();
         // The file there.txt was written at the start, so a working inquiry gives -1 for true; a
         // failed one gives 0 and is told apart by ierr_.
         return ierr_ == 0 && ival_ == -1;
       }},
      {"INQFIL", "INQFIL", [&] { fresh("", ""); }, inqfil,
       [this] { return ierr_ == 1 && ival_ == 0; },
       [&] {
         fresh("", "");
         inqfil();
         return ierr_ == 0 && ival_ == -1;
       }},
      {"QOR_FILENAME", "QOR_FILENAME", [&] { fresh(std::string(80, '#'), ""); }, filename,
       [this] { return out_ == std::string(80, ' '); },
       [&] {
         // Number signs instead of blanks, so that the blank name of a failure is seen to be
         // written by the call.
         fresh(std::string(80, '#'), "");
         filename();
         return rtrim(out_) == dir() + "/name.ext";
       }},
      {"QOR_ELEMENT split", "QOR_ELEMENT", for_element, element, [this] { return ierr_ == -1; },
       [&] {
         for_element();
         element();
         return ierr_ == 0 && part1_ == fixed("ALPHA", 20) && part2_ == fixed("BETA", 20);
       }},
      {"QOR_EXTRACT through XTRACT", "XTRACT", [&] { fresh("", fixed("%DIR%name", 80)); }, xtract,
       [this] { return ierr_ == -1 && line_ == fixed("%DIR%name", 80); },
       [&] {
         fresh("", fixed("%DIR%name", 80));
         xtract();
         // On success the path is rewritten with the directory in place of its symbol, so the
         // symbol has to be put back before each round.
         return ierr_ == 0 && rtrim(line_) == dir() + "/name";
       }},
      {"QOR_CHAR MDFL", "QOR_CHAR", [&] { fresh(std::string(80, '#'), ""); }, character,
       [this] { return out_ == fixed("???", 80); },
       [&] {
         fresh(std::string(80, '#'), "");
         character();
         return out_ == fixed(path("model.mdl"), 80);
       }},
  };
  run(entries);
  // The last call that worked leaves the unit open.
  qor::io::close(kUnit);
}

// ---- the host utility routines ------------------------------------------------------------

TEST(OutOfMemoryHost, EachRoutineGivesItsFailureValue) {
  const std::string dir = testing::TempDir();
  const std::string shared = dir + "qor_out_of_memory_shared.rpt";
  const int64_t shared_unit = 71;
  int64_t got = 0, held = 0, ierr = 0;
  std::string sink;
  // Forty characters are more than the common libraries keep inside a string object, so storing
  // them in an empty sink has to allocate.
  const std::string text(40, 'h');
  // A column that is the sum of the two others: one group of three.
  const int64_t three = 3, ne = 7, rank = 2, zero = 0, columns = 0;
  // The entries are triplets of value, row and column. Column 1 is (1, 0, 1), column 2 is (0, 1,
  // 1) and column 3 is (1, 1, 2), their sum, which is why the rank is given as 2.
  const double val[7] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 2.0};
  const int64_t irow[7] = {1, 3, 2, 3, 1, 2, 3}, icol[7] = {1, 1, 2, 2, 3, 3, 3};
  int64_t ngroups = 0, member[3], start[4], iarr[3], iwork[12];
  double rwork[12], cntl[10] = {};
  int64_t icntl[20] = {};
  const auto analyse = [&] {
    ZVANALYZEQN_ROWS_COLS(&three, &three, &ne, &rank, &zero, nullptr, nullptr, nullptr, nullptr,
                          val, irow, icol, &ngroups, member, start, iarr, &zero, rwork, iwork,
                          cntl, icntl, &columns);
  };
  const auto take = [&](int64_t n, bool real) { got = real ? ZVK_DMALLOC(&n) : ZVK_IMALLOC(&n); };
  // The block of the call, if it got one, and a fresh one taken and returned.
  const auto fresh_block = [&](bool real) {
    // In the round where nothing fails the call holds a block. It is returned before the words in
    // use are read, so that the fresh block accounts for exactly 20 more.
    if (got >= 0) real ? ZVK_DFREE(&got) : ZVK_IFREE(&got);
    const int64_t in_use = qor::host::plex_words_in_use();
    take(20, real);
    const bool ok = got >= 0 && qor::host::plex_words_in_use() == in_use + 20;
    real ? ZVK_DFREE(&got) : ZVK_IFREE(&got);
    // Marks the block as returned, so a later call of this function does not free it twice.
    got = -1;
    return ok;
  };
  const auto share = [&] {
    ZVK_SHARE_OPENEW(shared.data(), &shared_unit, &ierr, len(shared));
  };

  const std::vector<Entry> entries = {
      {"ZVK_IMALLOC, the first store", "ZVK_IMALLOC",
       [&] {
         qor::platform::reset_state();
         got = 0;
       },
       [&] { take(100, false); },
       [&] { return got == -1 && qor::host::plex_words_in_use() == 0; },
       [&] { return fresh_block(false); }},
      {"ZVK_DMALLOC beside a block in use", "ZVK_DMALLOC",
       [&] {
         // Each round starts from an empty store with one block of 10 words in it. The failed
         // request must leave the count at 10, and the held block must still be readable after the
         // next request.
         qor::platform::reset_state();
         const int64_t ten = 10;
         held = ZVK_IMALLOC(&ten);
         got = 0;
       },
       [&] { take(20, true); },
       [&] { return got == -1 && qor::host::plex_words_in_use() == 10; },
       [&] { return fresh_block(true) && qor::host::plex_ints(held)(10) == 0; }},
      // The open reports its own failure; the guard is for the report line.
      {"ZVK_SHARE_OPENEW", nullptr, [&] { qor::io::close(shared_unit); }, share,
       [&] { return ierr != 0 && !qor::io::is_open(shared_unit); },
       [&] {
         // Both the arrangement and this step close the unit, so an open unit afterwards was
         // opened by the call just made.
         qor::io::close(shared_unit);
         share();
         return ierr == 0 && qor::io::is_open(shared_unit);
       }},
      {"ZVKHIS_WRITE into a capture", "ZVKHIS_WRITE",
       [&] {
         sink = std::string();
         // The capture points at a local string, so it has to be taken off again before the test
         // returns.
         qor::host::set_history_capture(&sink);
       },
       [&] { ZVKHIS_WRITE(text.data(), len(text)); }, [&] { return sink.empty(); },
       [&] {
         sink.clear();
         ZVKHIS_WRITE(text.data(), len(text));
         return sink == text;
       }},
      {"ZVANALYZEQN_ROWS_COLS", "ZVANALYZEQN_ROWS_COLS", [&] { ngroups = 0; }, analyse,
       [&] { return ngroups == -1 && start[0] == 1 && iarr[0] == 0 && iarr[2] == 0; },
       [&] {
         analyse();
         // The group's members take places 1 to 3, so the start of the one after it is 4. A
         // failure is told by a count of -1, with start[0] at 1 and the checked elements of iarr
         // at 0.
         return ngroups == 1 && start[0] == 1 && start[1] == 4;
       }},
  };
  run(entries);
  qor::host::set_history_capture(nullptr);
  qor::io::close(shared_unit, true);
  // The block held by the ZVK_DMALLOC entry is not freed one by one; the reset empties the store
  // for the tests that follow.
  qor::platform::reset_state();
}

}  // namespace
