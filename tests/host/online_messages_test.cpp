// Operator messages: QORMSG's dispatch by word and mode, the hibernation
// wait, the wake-up STATUS answer read in free form from the console, the
// end of the input, and a console clear that never runs another program.
//
// This program supplies its own scheduler hook QORSCH, which records its
// calls: QORMSG reaches a host's hook through the exported name.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/online_fixture.h"
#include "qor/console.h"
#include "qor/online.h"
#include "support/armed_call.h"

namespace {

struct SchedulerCall {
  int calls = 0;
  int64_t icase = 0, mode = 0, ierrc = 0, istat = 0;
  std::string msg;
};
SchedulerCall g_scheduler;

}  // namespace

extern "C" void QORSCH(const int64_t* ICASE, const int64_t* MODE, const char* MSG,
                       const int64_t* IERRC, int64_t* ISTAT, int64_t MSG_len) noexcept {
  ++g_scheduler.calls;
  g_scheduler.icase = *ICASE;
  g_scheduler.mode = *MODE;
  g_scheduler.ierrc = *IERRC;
  g_scheduler.istat = *ISTAT;
  g_scheduler.msg.assign(MSG, static_cast<size_t>(MSG_len));
}

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const Lines kHibernation = {" Begin hibernation.", " Press <RETURN> to continue."};
const Lines kWakeUp = {"", "", " Finished cycle... Scheduler alerted.",
                       " Please enter the STATUS (0=stop, 1=continue)"};
const std::string kNotInteger = " The STATUS answer is not an integer: 0 (stop) is taken.";
const std::string kEndOfInput = " End of input.  Program exit.";

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What the console shows before the hibernation notice: the clear line,
// sent only when the process's standard output is a terminal.
Lines console_clear() {
  if (::isatty(STDOUT_FILENO) != 1) return {};
  return {" \x1b[H\x1b[2J"};
}

class OnlineMessages : public qor_test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    g_scheduler = {};
  }

  void qormsg(const std::string& msg, int64_t mode, int64_t* istat) {
    const int64_t icase = 3, ierrc = 2, istart = 0;
    QORMSG(&icase, &mode, msg.data(), &ierrc, istat, &istart, static_cast<int64_t>(msg.size()));
  }
};

TEST_F(OnlineMessages, DispatchByWordAndMode) {
  enum Effect { nothing, hibernation, wake_up_console, wake_up_report, scheduler };
  struct Case {
    std::string msg;
    int64_t mode;
    Effect effect;
  } const cases[] = {
      {"SLEEP  ", 1, hibernation},     {"SLEEP  ", 2, hibernation},
      {"SLEEP  ", 0, nothing},         {"SLEEP  ", 3, nothing},
      {"WAKE-UP", 1, wake_up_console}, {"WAKE-UP", 2, wake_up_report},
      {"WAKE-UP", 0, nothing},         {"WAKE-UP", 3, nothing},
      {"ERROR  ", 0, nothing},         {"ERROR  ", 1, scheduler},
      {"ERROR  ", 2, scheduler},       {"ERROR  ", 3, scheduler},
      {"ERROR  ", -1, nothing},
      // The word is compared exactly on its first seven characters.
      {"sleep  ", 1, nothing},         {"WAKEUP ", 1, nothing},
      {" ERROR ", 3, nothing},         {"ERROR", 3, scheduler},
      {"SLEEP  more", 1, hibernation}, {"ERRORS ", 3, nothing},
      {"       ", 1, nothing},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("\"" + k.msg + "\" in mode " + std::to_string(k.mode));
    g_scheduler = {};
    give_input("1\nnext\n");
    int64_t istat = -7;
    qormsg(k.msg, k.mode, &istat);

    const Lines none;
    EXPECT_EQ(lines(kStd), k.effect == hibernation       ? console_clear() + kHibernation
                             : k.effect == wake_up_console ? kWakeUp
                                                           : none);
    EXPECT_EQ(lines(kOut), k.effect == wake_up_report ? kWakeUp : none);
    const bool reads = k.effect == hibernation || k.effect == wake_up_console ||
                       k.effect == wake_up_report;
    EXPECT_EQ(next_input_line(), reads ? "next" : "1");
    const bool wakes = k.effect == wake_up_console || k.effect == wake_up_report;
    EXPECT_EQ(istat, wakes ? 1 : -7);
    EXPECT_EQ(g_scheduler.calls, k.effect == scheduler ? 1 : 0);
    if (k.effect == scheduler) {
      EXPECT_EQ(g_scheduler.icase, 3);
      EXPECT_EQ(g_scheduler.mode, k.mode);
      EXPECT_EQ(g_scheduler.ierrc, 2);
      EXPECT_EQ(g_scheduler.istat, -7);
      EXPECT_EQ(g_scheduler.msg, k.msg);
    }
  }
}

TEST_F(OnlineMessages, HibernationEndsAtTheEndOfTheInputToo) {
  give_input("");
  SLPONL(nullptr, nullptr, nullptr);  // none of its arguments is read
  QOR_SLPOFL();
  EXPECT_EQ(lines(kStd), console_clear() + kHibernation + console_clear() + kHibernation);
}

TEST_F(OnlineMessages, TheStatusAnswerIsReadInFreeForm) {
  struct Case {
    const char* what;
    std::string input;
    int64_t istat;
    bool note;           // the line that says 0 is taken
    std::string unread;  // the next line of the input
  } const cases[] = {
      {"one", "1\nnext\n", 1, false, "next"},
      {"zero between blanks", "   0   \nnext\n", 0, false, "next"},
      {"blank lines are passed over", "\n   \n\t\n 1\nnext\n", 1, false, "next"},
      {"the rest of the line is dropped", "1 2\nnext\n", 1, false, "next"},
      {"a comma ends the item", "1,0\nnext\n", 1, false, "next"},
      {"a slash ends the item", "1/\nnext\n", 1, false, "next"},
      {"CR LF", "1\r\nnext\n", 1, false, "next"},
      {"a value that is not 0 or 1 is kept", "-3\nnext\n", -3, false, "next"},
      {"a sign", "+1\nnext\n", 1, false, "next"},
      {"the lowest integer", "-9223372036854775808\n", INT64_MIN, false, "<end>"},
      {"a word", "yes\nnext\n", 0, true, "next"},
      {"a real", "1.5\nnext\n", 0, true, "next"},
      {"digits and letters", "1a\nnext\n", 0, true, "next"},
      {"a sign alone", "-\nnext\n", 0, true, "next"},
      {"beyond the integer range", "9223372036854775808\nnext\n", 0, true, "next"},
      {"2^64 + 1, never read as 1", "18446744073709551617\nnext\n", 0, true, "next"},
      {"no value before the comma", ",1\nnext\n", 0, true, "next"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    give_input(k.input);
    int64_t istat = -7;
    WKPONL(nullptr, &istat);
    EXPECT_EQ(istat, k.istat);
    EXPECT_EQ(lines(kStd), k.note ? kWakeUp + Lines{kNotInteger} : kWakeUp);
    EXPECT_EQ(next_input_line(), k.unread);
  }
}

// The reproducer of the wrapped answer: a NUL (read as a blank) and 2^64+1
// with no line end.
TEST_F(OnlineMessages, TwentyDigitStatusIsNotAnInteger) {
  std::ifstream in(std::string(std::getenv("QOR_TEST_DATA")) + "/hostile/console_status_wrap.in",
                   std::ios::binary);
  ASSERT_TRUE(in.good());
  give_input(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  int64_t istat = -7;
  WKPONL(nullptr, &istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(lines(kStd), kWakeUp + Lines{kNotInteger});
}

TEST_F(OnlineMessages, OffLineWakeUpPromptsInTheReportAndReadsTheConsole) {
  give_input("maybe\n0\n");
  int64_t istat = -7;
  QOR_WKPOFL(nullptr, &istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(lines(kOut), kWakeUp + Lines{kNotInteger});
  EXPECT_EQ(lines(kStd), Lines{});
  EXPECT_EQ(next_input_line(), "0");
}

TEST_F(OnlineMessages, OutOfMemoryAtTheStatusPromptMeansStop) {
  // An answer line long enough to be stored on the heap.  Whichever
  // allocation fails, the answer is either read or taken as 0 (stop) with
  // its line, and the next prompt reads the next answer.
  const std::string answer = "1" + std::string(60, ' ') + "\n";
  for (int64_t k = 1;; ++k) {
    give_input(answer + answer);
    int64_t istat = -7;
    const qor::test::Armed r = qor::test::run_armed(k, [&] { WKPONL(nullptr, &istat); });
    SCOPED_TRACE(k);
    if (!r.fired) {
      EXPECT_GT(k, 1);
      EXPECT_EQ(istat, 1);
      break;
    }
    if (istat == 1) {
      EXPECT_EQ(lines(kStd), kWakeUp);
    } else {
      EXPECT_EQ(istat, 0);
      EXPECT_EQ(lines(kStd), kWakeUp + Lines{kNotInteger});
    }
    WKPONL(nullptr, &istat);
    EXPECT_EQ(istat, 1);
  }
}

// The end of the input at the STATUS prompt ends the process, as at every
// console prompt of the library, after every unit is flushed.
TEST_F(OnlineMessages, EndOfInputAtTheStatusPromptStopsTheProcess) {
  struct Case {
    const char* what;
    std::string input;
    void (*routine)(const int64_t*, int64_t*);
    Lines console, report;
  } const cases[] = {
      {"no answer at all", "", WKPONL, kWakeUp + Lines{kEndOfInput}, {}},
      {"only blank lines", "\n  \n", WKPONL, kWakeUp + Lines{kEndOfInput}, {}},
      {"off line: the prompt in the report", "", QOR_WKPOFL, {kEndOfInput}, kWakeUp},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    give_input(k.input);
    qor::io::flush_all();
    EXPECT_EXIT(
        {
          int64_t istat = -7;
          k.routine(nullptr, &istat);
          std::exit(0);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "");
    EXPECT_EQ(lines(kStd), k.console);
    EXPECT_EQ(lines(kOut), k.report);
  }
}

TEST_F(OnlineMessages, TheConsoleClearRunsNoOtherProgram) {
  // Programs named as the clear command of another system, first on the
  // search path: each leaves a mark when it runs.
  const fs::path bin = path("bin");
  const fs::path mark = path("ran");
  fs::create_directory(bin);
  for (const std::string name : {"CLS", "cls", "clear", "tput"}) {
    write_file("bin/" + name, "#!/bin/sh\necho \"$0\" >> '" + mark.string() + "'\n");
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "";
  ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);

  give_input("\n\n\n\n");
  const int64_t icase = 0, istart = 0;
  for (int64_t mode : {1, 2}) SLPONL(&icase, &mode, &istart);
  QOR_SLPOFL();
  QOR_CLRSCRN();
  SYSCLR();
  ::setenv("PATH", saved.c_str(), 1);

  EXPECT_FALSE(fs::exists(mark));
}

}  // namespace
