// Console prompts and screen.  The routines that talk to the console run in
// a child process whose standard input, output and error are pipes (or whose
// output is a pseudo-terminal), so the exact bytes on the console, what is
// left unread on the input and the exit status can be checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/blocks.h"
#include "qor/console.h"

namespace {

// The defaults, not exited and status -1, stay when the pipes or the pseudo-terminal cannot be set
// up, so the status checks fail then and empty text is not taken for a result.
struct Child {
  std::string out;     // what the child wrote on its standard output
  std::string err;     // ... and on its standard error
  std::string result;  // what the body reported through its result pipe
  bool exited = false;
  int status = -1;     // its exit status
};

void write_all(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t k = ::write(fd, s.data() + done, s.size() - done);
    if (k <= 0) return;
    done += static_cast<size_t>(k);
  }
}

// Reads up to the end of file or an error. On a pipe the end comes only when every copy of its
// write end is closed; on a non-blocking descriptor, having nothing to read counts as an error and
// ends the loop.
std::string read_all(int fd) {
  std::string s;
  char buf[4096];
  for (;;) {
    ssize_t k = ::read(fd, buf, sizeof buf);
    if (k <= 0) break;
    s.append(buf, static_cast<size_t>(k));
  }
  return s;
}

// The words the console routines read, as a solve outside the executive on
// the platform in use would have them.
void console_settings(int64_t icmp = 12) {
  QORUNT.STD = qor::io::kConsoleUnit;
  QORCMP.ICMP = icmp;
  QOREXE.LEXEC = 0;
  QORSWT.NOCL = 0;
  QORPM3.IPRINT = -1;
}

// Run `body` in a child with `input` on its standard input.  The body writes
// what it wants checked to the descriptor it is given.  With `pty_out` the
// child's standard output is a pseudo-terminal in raw mode.
Child run_child(const std::string& input, const std::function<void(int)>& body,
                bool pty_out = false) {
  Child c;
  int in[2], out[2], err[2], res[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0 || ::pipe(res) != 0) return c;
  int master = -1, held_slave = -1;
  std::string slave_name;
  if (pty_out) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return c;
    slave_name = ::ptsname(master);
    // Held open here so that the terminal stays up after the child is gone.
    held_slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    // Raw mode keeps the terminal from turning a newline into CR LF, so the captured bytes are
    // those the child wrote.
    struct termios tio {};
    ::tcgetattr(held_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(held_slave, TCSANOW, &tio);
  }
  // Text still buffered here would be copied into the child and could be written a second time,
  // into the captured output.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(pty_out ? held_slave : out[1], 1);
    ::dup2(err[1], 2);
    // Closing in[1] matters most: a child that held a write end of its own input pipe would never
    // see the end of input. res[1] stays open for the body.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], res[0]}) ::close(fd);
    if (pty_out) ::close(master);
    body(res[1]);
    // _exit does no flushing of its own, so the units are flushed first. The child must end here,
    // or it would go on to run the remaining tests as the parent does.
    qor::io::flush_all();
    ::_exit(0);
  }
  // Without this the parent's own copies of the write ends would keep read_all from ever reaching
  // the end.
  for (int fd : {in[0], out[1], err[1], res[1]}) ::close(fd);
  write_all(in[1], input);
  ::close(in[1]);
  // The pipes are emptied one after the other, so a body has to keep its error and result text
  // small enough to fit a pipe; otherwise it would block while the parent still waits on its
  // output.
  c.out = read_all(out[0]);
  c.err = read_all(err[0]);
  c.result = read_all(res[0]);
  for (int fd : {out[0], err[0], res[0]}) ::close(fd);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  c.exited = WIFEXITED(ws);
  c.status = c.exited ? WEXITSTATUS(ws) : -1;
  if (pty_out) {
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // The output pipe was not used and gave empty text, which the terminal's bytes replace. The
    // held slave keeps the terminal open, so without O_NONBLOCK the last read would wait instead
    // of ending.
    c.out = read_all(master);
    ::close(held_slave);
    ::close(master);
  }
  return c;
}

std::string charans(const std::string& prompt, const std::string& dflt, int64_t res_len = 12) {
  // Filled with question marks so that a character the routine leaves unwritten shows up in the
  // comparison.
  std::string res(static_cast<size_t>(res_len), '?');
  QOR_CHARANS(res.data(), res_len, prompt.data(), dflt.data(),
              static_cast<int64_t>(prompt.size()), static_cast<int64_t>(dflt.size()));
  return res;
}

// ---- QOR_CHARANS ------------------------------------------------------------

TEST(Charans, PromptDefaultAndAnswer) {
  // The prompt shows the default as given, while the answer is upper-cased even when it comes from
  // the default. Upper-casing stops at an apostrophe: "it's ok" gives "IT's ok". One input line is
  // taken, so "next" is still there for the read that follows.
  struct Case {
    const char* what;
    std::string prompt, dflt, input;
    int64_t res_len;
    std::string shown, answer;
    std::string unread;  // the input left for the next read
  } const cases[] = {
      {"blank prompt, empty answer takes the default", "    ", "MYPLANT  ", "\n", 10,
       " Enter string [MYPLANT] : ", "MYPLANT   ", ""},
      {"answer left-trimmed and upper-cased", "", "MYPLANT", "  abc\nnext\n", 10,
       " Enter string [MYPLANT] : ", "ABC       ", "next"},
      {"the default is upper-cased too", "", "myplant", "\n", 10, " Enter string [myplant] : ",
       "MYPLANT   ", ""},
      {"blank default, empty answer", "", "     ", "\n", 6, " Enter string [ ] : ", "      ", ""},
      {"no default at all", "", "", "   \n", 4, " Enter string [ ] : ", "    ", ""},
      {"prompt kept with its leading blanks", "  Plant name   ", "P1", "x\n", 3,
       "   Plant name [P1] : ", "X  ", ""},
      {"apostrophes and percent signs are data", "It's 100%s %n", "a'b%d", "it's ok\n", 9,
       " It's 100%s %n [a'b%d] : ", "IT's ok  ", ""},
      {"a line ending in CR LF", "", "D", "abc\r\n", 4, " Enter string [D] : ", "ABC ", ""},
      {"the answer is cut to the result", "", "D", "abcdef\n", 3, " Enter string [D] : ", "ABC",
       ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Child c = run_child(k.input, [&](int res) {
      console_settings();
      write_all(res, charans(k.prompt, k.dflt, k.res_len));
      std::string rest;
      if (qor::io::read_line(qor::io::kInputUnit, rest) == 0) write_all(res, "|" + rest);
    });
    ASSERT_TRUE(c.exited);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.out, k.shown);
    EXPECT_EQ(c.result, k.unread.empty() ? k.answer : k.answer + "|" + k.unread);
  }
}

TEST(Charans, PlatformWhoseConsoleCannotKeepALineOpen) {
  const Child c = run_child("yes\n", [](int res) {
    console_settings(4);
    write_all(res, charans("", "NO", 4));
  });
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.out, " Enter string [NO] : \n");
  EXPECT_EQ(c.result, "YES ");
}

TEST(Charans, EndOfInputStopsTheProcessAfterFlushingEveryUnit) {
  const std::string report =
      (std::filesystem::temp_directory_path() / ("qor_charans_" + std::to_string(::getpid())))
          .string();
  const Child c = run_child("", [&](int res) {
    console_settings();
    qor::io::OpenSpec spec;
    spec.name = report;
    // Status 99 tells a failed open apart from the nonzero exit the test is looking for.
    if (qor::io::open(61, spec) != 0) ::_exit(99);
    // Nothing in the body closes or flushes this unit, so its line has to reach the file without a
    // normal return.
    qor::io::write_record(61, qor::CText("report line"));
    write_all(res, charans("", "MYPLANT"));
    write_all(res, "returned");
  });
  std::ifstream in(report, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed before the checks, since a failing ASSERT returns at once and would leave the file
  // behind.
  std::filesystem::remove(report);

  ASSERT_TRUE(c.exited);
  EXPECT_NE(c.status, 0);
  EXPECT_NE(c.status, 99);
  EXPECT_EQ(c.out, " Enter string [MYPLANT] :  End of input.  Program exit.\n");
  EXPECT_EQ(c.result, "");  // never came back
  EXPECT_EQ(written, "report line\n");
}

// ---- QOR_PAUSE ------------------------------------------------------------------

TEST(Pause, PromptsAndReadsOneLine) {
  // With the console unit at 1 the prompt comes out on standard error. With LEXEC at -1 the input
  // must stay untouched: "a" is still the next line, where the first two runs leave "b".
  struct Case {
    const char* what;
    int64_t lexec, std_unit;
    std::string input, out, err, unread;
  } const cases[] = {
      {"on the console", 0, qor::io::kConsoleUnit, "a\nb\n",
       "\n    Press ENTER to continue ... ", "", "b"},
      {"console unit below 2: unit 20", 0, 1, "a\nb\n", "", "\n    Press ENTER to continue ... ",
       "b"},
      {"end of input is ignored", 0, qor::io::kConsoleUnit, "", "\n    Press ENTER to continue ... ",
       "", ""},
      {"under the executive: nothing written, nothing read", -1, qor::io::kConsoleUnit, "a\nb\n",
       "", "", "a"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Child c = run_child(k.input, [&](int res) {
      console_settings();
      QOREXE.LEXEC = k.lexec;
      QORUNT.STD = k.std_unit;
      QOR_PAUSE();
      std::string rest;
      if (qor::io::read_line(qor::io::kInputUnit, rest) == 0) write_all(res, rest);
    });
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.out, k.out);
    EXPECT_EQ(c.err, k.err);
    EXPECT_EQ(c.result, k.unread);
  }
}

// ---- screen ---------------------------------------------------------------------

TEST(Screen, ClearAndReverseVideo) {
  // Both lines are 80 characters long before the newline, counting the leading blank and the
  // escape sequences: 1 + 3 + 4 + 72 and 1 + 4 + 75.
  const std::string clear_line = std::string(" \x1b[H\x1b[2J") + std::string(72, ' ') + "\n";
  const std::string reverse_line = std::string(" \x1b[7m") + std::string(75, ' ') + "\n";
  // Platform 12 clears only a real terminal, while platform 2 sends the sequence even into a pipe.
  // NOCL at 1 stops both.
  struct Case {
    const char* what;
    bool terminal;
    int64_t icmp, nocl;
    void (*routine)();
    std::string out;
  } const cases[] = {
      {"terminal: cleared", true, 12, 0, QOR_CLRSCRN, clear_line},
      {"SYSCLR is the same", true, 12, 0, SYSCLR, clear_line},
      {"not a terminal: nothing (never a shell command)", false, 12, 0, QOR_CLRSCRN, ""},
      {"NOCL 1: nothing", true, 12, 1, QOR_CLRSCRN, ""},
      {"NOCL 1 on another platform: nothing", false, 2, 1, QOR_CLRSCRN, ""},
      {"platform 4: nothing", true, 4, 0, QOR_CLRSCRN, ""},
      {"platform 5: nothing", true, 5, 0, QOR_CLRSCRN, ""},
      {"other platforms send the sequence", false, 2, 0, QOR_CLRSCRN, clear_line},
      {"reverse video on platform 2", false, 2, 0, SYSGRH, reverse_line},
      {"reverse video on platform 3", false, 3, 0, SYSGRH, reverse_line},
      {"no reverse video on platform 12", true, 12, 0, SYSGRH, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Child c = run_child("", [&](int) {
      console_settings(k.icmp);
      QORSWT.NOCL = k.nocl;
      k.routine();
    }, k.terminal);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.out, k.out);
  }
}

// ---- GENFMT and QOR_PAGE -------------------------------------------------------

TEST(Genfmt, ClosesTheLineWhereTheConsoleCannotKeepItOpen) {
  // Dropping the comma and dollar sign shortens (1X,A,$) from 8 characters to 6, and blanks fill
  // the freed places. len is the length without trailing blanks, so a blank format gives 0.
  struct Case {
    int64_t icmp;
    std::string fmt;
    std::string fmt_out;
    int64_t len;
  } const cases[] = {
      {12, "(1X,A,$)    ", "(1X,A,$)    ", 8},
      {2, "(1X,A,$)", "(1X,A,$)", 8},
      {4, "(1X,A,$)    ", "(1X,A)      ", 6},
      {5, "(1X,A,$)", "(1X,A)  ", 6},
      {7, "(1X,A,$)", "(1X,A)  ", 6},
      {4, "$)  ", "$)  ", 2},  // too short to hold ",$)": left alone
      {4, "    ", "    ", 0},
  };
  // This test runs in the test process itself, not in a child, so the platform block has to be put
  // back for later tests.
  const QORCMP_block saved = QORCMP;
  for (const Case& k : cases) {
    QORCMP.ICMP = k.icmp;
    std::string fmt = k.fmt;
    // No case expects this value, so a length that is left unset is noticed.
    int64_t len = -5;
    GENFMT(fmt.data(), &len, static_cast<int64_t>(fmt.size()));
    EXPECT_EQ(fmt, k.fmt_out) << k.icmp << " " << k.fmt;
    EXPECT_EQ(len, k.len) << k.icmp << " " << k.fmt;
  }
  QORCMP = saved;
}

TEST(Page, WritesOneFormFeedRecord) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qor_page_" + std::to_string(::getpid()));
  qor::io::OpenSpec spec;
  const std::string name = file.string();
  spec.name = name;
  ASSERT_EQ(qor::io::open(61, spec), 0);
  qor::io::write_record(61, qor::CText("before"));
  const int64_t unit = 61;
  QOR_PAGE(&unit);
  // Closed before the file is read back, so that both records are in it.
  qor::io::close(61);
  const int64_t unconnected = 62;
  QOR_PAGE(&unconnected);  // ignored

  std::ifstream in(file, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  EXPECT_EQ(written, "before\n\f\n");
}

}  // namespace
