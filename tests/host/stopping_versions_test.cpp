// The library's stopping versions of the routines a host supplies: each
// names itself in the two fatal lines on unit 20 and ends the process with a
// non-zero status, after flushing every unit.  (This test program defines
// none of them, so the library's versions are the ones linked.)
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "host/qor_ussize.h"
#include "platform/units.h"
#include "qor/host_routines.h"

namespace {

bool failed_exit(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

// The whole of what the process writes on stderr (unit 20).
std::string fatal_lines(const std::string& name) {
  return "^   ROUTINE " + name +
         " is not linked in with QV/MORVEX\n"
         "   FATAL ERROR -- STOPPING \n$";
}

TEST(StoppingVersions, EachNamesItselfAndStopsWithAFailure) {
  int64_t i = 1, j = 2, k = 3, status = 2;
  double x = 0, f = 0;
  char text[30], name[65] = {}, cmdl[32] = {}, mtyp[8] = {}, sub[6] = {};
  struct Stub {
    const char* name;
    std::function<void()> call;
  };
  const Stub stubs[] = {
      {"QOR_VNSRCH", [&] { QOR_VNSRCH(&i, name, &j, &k, &i, 65); }},
      {"QOR_CWINFO", [&] { QOR_CWINFO(text, &i, &j, 30); }},
      {"QOR_WINFO", [&] { QOR_WINFO(&x, &i, &i); }},
      {"QOR_IWINFO", [&] { QOR_IWINFO(&k, &i, &i); }},
      {"QORRES",
       [&] {
         QORRES(&i, &j, &i, &j, &k, &i, &i, &i, &k, &k, &k, &x, &f, &k, &i, &i, cmdl, mtyp, &k,
                sub, &status, 32, 8, 6);
       }},
      {"QOR_OBJMARK", [] { QOR_OBJMARK(); }},
      {"QOR_OPTMARK", [] { QOR_OPTMARK(); }},
      {"QOR_RECMARK", [] { QOR_RECMARK(); }},
      {"QOR_CWSET", [] { QOR_CWSET(); }},
      {"QOR_WSET", [] { QOR_WSET(); }},
      {"QORRSP", [] { QORRSP(); }},
      {"QOR_USSIZE", [] { QOR_USSIZE(); }},
  };
  for (const Stub& s : stubs) EXPECT_EXIT(s.call(), failed_exit, fatal_lines(s.name)) << s.name;
}

TEST(StoppingVersions, TheNameIsWrittenAsPassed) {
  EXPECT_EXIT(ZVK_MISSING("MY_ROUTINE", 10), failed_exit, fatal_lines("MY_ROUTINE"));
  EXPECT_EXIT(ZVK_MISSING("PADDED  ", 8), failed_exit, fatal_lines("PADDED  "));
  const std::string long_name(200, 'N');  // the line holds 132 characters
  EXPECT_EXIT(ZVK_MISSING(long_name.data(), 200), failed_exit,
              "^   ROUTINE " + std::string(121, 'N') + "\n   FATAL ERROR -- STOPPING \n$");
}

TEST(StoppingVersions, OutputOfEveryUnitIsWrittenBeforeTheEnd) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("qor_stop_" + std::to_string(::getpid()) + ".txt");
  EXPECT_EXIT(
      {
        qor::io::OpenSpec spec;
        const std::string name = file.string();
        spec.name = name;
        if (qor::io::open(31, spec) != 0) std::_Exit(0);
        qor::io::write_record(31, "buffered line");
        qor::io::write_partial(31, "open record");
        QOR_WINFO(nullptr, nullptr, nullptr);
      },
      failed_exit, fatal_lines("QOR_WINFO"));
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "buffered line\nopen record\n");
  std::filesystem::remove(file);
}

}  // namespace
