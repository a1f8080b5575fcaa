// Fuzz harness of the user symbols: the input is a qor.ini whose SET lines
// define symbols (QOR_INIFIL mode 2); then each of its lines is substituted
// by QOR_SYMBOL into a long and a short output and, as a path, by XTRACT.
// Besides running clean under the sanitizers: the symbol table is well
// formed, the error count never falls, a text without a reference comes
// back as it stands without its leading blanks, and XTRACT's delimiter
// position lies inside the path.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "qor/files.h"

namespace {

constexpr size_t kMaxLines = 64, kMaxLineLen = 200;

std::vector<std::string> lines_of(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < size && lines.size() < kMaxLines; ++i) {
    if (data[i] == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else if (cur.size() < kMaxLineLen) {
      cur.push_back(static_cast<char>(data[i]));
    }
  }
  if (!cur.empty() && lines.size() < kMaxLines) lines.push_back(cur);
  return lines;
}

void substitute(const std::string& in, size_t out_len) {
  std::vector<char> out(out_len, '#');  // exactly sized
  int64_t nerr = 0;
  QOR_SYMBOL(in.data(), out.data(), &nerr, static_cast<int64_t>(in.size()),
             static_cast<int64_t>(out_len));
  qor_fuzz::require(nerr >= 0, "QOR_SYMBOL lowered the error count");
  if (in.find('%') != std::string::npos) return;
  // No reference: the text from its first to its last visible character
  // (code above 32), cut or padded with blanks.
  auto visible = [](char c) { return static_cast<unsigned char>(c) > 32; };
  const auto first = std::find_if(in.begin(), in.end(), visible);
  const auto last = std::find_if(in.rbegin(), in.rend(), visible).base();
  std::string want = first < last ? std::string(first, last) : std::string();
  const bool cut = want.size() > out_len;
  want.resize(out_len, ' ');
  qor_fuzz::require(std::string(out.begin(), out.end()) == want,
                    "QOR_SYMBOL changed a text without references");
  qor_fuzz::require(cut == (nerr > 0), "QOR_SYMBOL error count does not tell a cut text");
}

void extract(const std::string& in) {
  std::string path = in;
  path.resize(80, ' ');
  std::vector<char> p(path.begin(), path.end());
  int64_t ipos = -9, ierr = 7;
  XTRACT(p.data(), &ipos, &ierr, static_cast<int64_t>(p.size()));
  qor_fuzz::require(ipos >= 0 && ipos <= static_cast<int64_t>(p.size()),
                    "XTRACT gave a delimiter position outside the path");
  qor_fuzz::require(ierr == 0 || ierr == -1 || ierr == 7, "XTRACT gave an unknown status");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qor_fuzz::reset_library();
  qor_fuzz::put_input("qor.ini", data, size);
  qor_fuzz::read_settings_file();
  qor_fuzz::check_units_released("QOR_INIFIL");
  qor_fuzz::check_symbol_table("QOR_INIFIL");
  for (const std::string& line : lines_of(data, size)) {
    substitute(line, 80);
    substitute(line, 10);
    extract(line);
  }
  return 0;
}
