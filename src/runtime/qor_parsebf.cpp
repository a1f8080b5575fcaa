// QOR_PARSEBF: locate the parts of one field of a keyword line (any MODE but
// 1, as QOR_PARSEDB) or of an option buffer (MODE 1: the field end is found
// first, and a field without an equals sign is a key alone).  See
// parse_field.cpp for the rules and the boxes.  Out of memory: the field
// reads as one that could not be parsed (an empty key, everything else 0)
// and NERR rises by 1.
#include <cstdint>

#include "common/field_parse.h"
#include "platform/ftext.h"
#include "qor/parse.h"
#include "runtime/parse_field.h"

extern "C" QOR_API void QOR_PARSEBF(const char* LINE, const int64_t* LEND, const int64_t* IFS,
                                    int64_t* KEYE, int64_t* IQS, int64_t* IQE, int64_t* IVS,
                                    int64_t* IVE, int64_t* IFE, const int64_t* NLINE,
                                    const int64_t* MODE,  // in: 1 option-buffer form
                                    int64_t* NERR, int64_t LINE_len) noexcept {
  const auto mode = *MODE == 1 ? qor::parse::Mode::Option : qor::parse::Mode::Keyword;
  qor::parse::field_entry("QOR_PARSEBF", qor::CText(LINE, LINE_len), *LEND, *IFS, *NLINE, mode,
                          NERR, {KEYE, IQS, IQE, IVS, IVE, IFE});
}
