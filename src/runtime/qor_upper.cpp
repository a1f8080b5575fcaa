// QOR_UPPER, QOR_LOWER: case conversion outside quoted text.
//
// A single quote opens a quoted stretch and the next one closes it; quoted
// characters (and the quotes) are copied unchanged.  Outside, only the 26
// letters of the other case are converted.  The result takes the first
// len(RES) characters of STR; positions beyond the end of STR are blank.
// Every call starts outside quotes.
#include "platform/ftext.h"
#include "qor/strings.h"

namespace {

// Copy str into res, adding delta to the codes from..to outside quotes.
// Works in place too (res and str at the same address).
void convert_case(qor::Text res, qor::CText str, char from, char to, int delta) {
  const int64_t n = std::min(res.len(), str.len());
  bool quoted = false;
  for (int64_t i = 1; i <= n; ++i) {
    char c = str(i);
    if (c == '\'')
      quoted = !quoted;
    else if (!quoted && c >= from && c <= to)
      c = static_cast<char>(c + delta);
    res.at(i) = c;
  }
  res.from(n + 1).blank();
}

}  // namespace

extern "C" QOR_API void QOR_UPPER(char* RES, int64_t RES_len,  // out: converted text
                                  const char* STR, int64_t STR_len) noexcept {
  convert_case(qor::Text(RES, RES_len), qor::CText(STR, STR_len), 'a', 'z', 'A' - 'a');
}

extern "C" QOR_API void QOR_LOWER(char* RES, int64_t RES_len,  // out: converted text
                                  const char* STR, int64_t STR_len) noexcept {
  convert_case(qor::Text(RES, RES_len), qor::CText(STR, STR_len), 'A', 'Z', 'a' - 'A');
}
