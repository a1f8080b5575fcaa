// Fuzz harness of QOR_KEYWORD: the input is a file of keyword lines, taken
// line by line until its end, once with the reader's own sizes (a line of
// 80, five key words of 4) and once with a short line and long key words.
// Every column handed back lies inside the data part of the line, the line
// counter moves on, the error counter rises by at most one a line, and the
// line is upper case outside apostrophes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/units.h"
#include "qor/settings_files.h"

namespace {

constexpr int64_t kUnit = 65;

struct Shape {
  int64_t buf_len, nwmax, keyw_len;
};

bool upper_outside_quotes(const std::vector<char>& buf) {
  bool quoted = false;
  for (char c : buf) {
    if (c == '\'') quoted = !quoted;
    else if (!quoted && c >= 'a' && c <= 'z') return false;
  }
  return true;
}

void check_columns(int64_t lend, int64_t first, int64_t last, const char* what) {
  if (first == 0 && last == 0) return;
  qor_fuzz::require(first >= 1 && last <= lend && first <= last + 1,
                    std::string("QOR_KEYWORD: ") + what + " columns outside the data part");
}

void read_all(const std::string& file, size_t size, const Shape& s) {
  qor_fuzz::require(qor::io::open(kUnit, {.name = file, .status = qor::io::Status::Old}) == 0,
                    "cannot open the keyword input");
  // Exactly sized, so that a write past either array is caught.
  std::vector<char> keyw(static_cast<size_t>(s.nwmax * s.keyw_len), '#');
  std::vector<char> buf(static_cast<size_t>(s.buf_len), '#');
  int64_t nline = 0, nerr = 0;
  const int64_t lun = kUnit;
  // Each call takes at least one line; a file of n bytes has at most n + 1.
  for (size_t calls = 0; calls <= size + 1; ++calls) {
    int64_t leof = 0, ivs = -9, ive = -9, iqs = -9, iqe = -9, ifs = -9, ife = -9, ilend = -9;
    const int64_t nline0 = nline, nerr0 = nerr;
    QOR_KEYWORD(&lun, &s.nwmax, keyw.data(), &leof, buf.data(), &ivs, &ive, &iqs, &iqe, &ifs,
                &ife, &ilend, &nline, &nerr, s.keyw_len, s.buf_len);
    if (leof & 1) {
      qor::io::close(kUnit);
      return;
    }
    qor_fuzz::require(nline > nline0, "QOR_KEYWORD returned a line without counting it");
    qor_fuzz::require(nerr == nerr0 || nerr == nerr0 + 1,
                      "QOR_KEYWORD raised the error count by more than one");
    qor_fuzz::require(ilend >= 0 && ilend <= std::min<int64_t>(s.buf_len, 80),
                      "QOR_KEYWORD: end of the data part outside the line");
    qor_fuzz::require(upper_outside_quotes(buf),
                      "QOR_KEYWORD left lower case outside apostrophes");
    if (nerr != nerr0) continue;  // rejected: only the counters and the line count
    check_columns(ilend, ifs, ife, "field");
    check_columns(ilend, ivs, ive, "value");
    check_columns(ilend, iqs, iqe, "qualifier");
  }
  qor_fuzz::fault("QOR_KEYWORD did not reach the end of its file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qor_fuzz::reset_library();
  qor_fuzz::put_input("keyword.txt", data, size);
  const std::string file = qor_fuzz::work_dir() + "keyword.txt";
  read_all(file, size, {80, 5, 4});
  read_all(file, size, {30, 2, 40});
  return 0;
}
