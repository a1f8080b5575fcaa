// Fuzz harness of the operator's console answers: the input is what the
// operator types at the STATUS prompt of the on-line wake-up (WKPONL),
// followed by a line "0" so that an input of blank lines still gets an
// answer (the end of the input would end the process).  Besides running
// clean under the sanitizers, the status read is the first item of the
// first line that is not blank when that item is an integer within the
// 64-bit range, and 0 (stop) otherwise.
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/units.h"
#include "qor/online.h"

namespace {

bool separator(unsigned char c) { return c <= 32 || c == ',' || c == '/'; }

// The status the answer should give, by the rule of the STATUS prompt,
// read here independently of the library's integer field.
int64_t expected_status(std::string_view input) {
  size_t at = 0;
  for (;;) {
    const size_t end = std::min(input.find('\n', at), input.size());
    std::string_view line = input.substr(at, end - at);
    size_t i = 0;
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= 32) ++i;
    if (i < line.size()) {
      size_t j = i;
      while (j < line.size() && !separator(static_cast<unsigned char>(line[j]))) ++j;
      std::string_view item = line.substr(i, j - i);
      if (item.size() > 1 && item[0] == '+' && item[1] != '-') item.remove_prefix(1);
      int64_t v = 0;
      const auto r = std::from_chars(item.data(), item.data() + item.size(), v);
      return r.ec == std::errc() && r.ptr == item.data() + item.size() ? v : 0;
    }
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qor_fuzz::reset_library();
  std::string input(reinterpret_cast<const char*>(data), size);
  input += "\n0\n";
  qor_fuzz::put_input("console.in", reinterpret_cast<const uint8_t*>(input.data()),
                      input.size());
  qor::io::OpenSpec spec;
  const std::string name = qor_fuzz::work_dir() + "console.in";
  spec.name = name;
  spec.status = qor::io::Status::Old;
  spec.readonly = true;
  qor_fuzz::require(qor::io::open(qor::io::kInputUnit, spec) == 0, "cannot open the console input");
  int64_t istat = -7;
  WKPONL(nullptr, &istat);
  qor::io::close(qor::io::kInputUnit);
  qor_fuzz::require(istat == expected_status(input),
                    "the STATUS answer read " + std::to_string(istat) + ", not " +
                        std::to_string(expected_status(input)));
  return 0;
}
