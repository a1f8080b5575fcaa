// QOR_PARSEDB: locate the parts of one field of a keyword line,
//
//   key [ ( qualifier ) ] = value ,
//
// in the keyword form, which needs an equals sign (see parse_field.cpp for
// the rules and the boxes).  Out of memory: the field reads as one that
// could not be parsed (an empty key, everything else 0) and NERR rises by 1.
#include <cstdint>

#include "common/field_parse.h"
#include "platform/ftext.h"
#include "qor/parse.h"
#include "runtime/parse_field.h"

extern "C" QOR_API void QOR_PARSEDB(const char* LINE,     // in: the line
                                    const int64_t* LEND,  // in: its last column
                                    const int64_t* IFS,   // in: first column of the field
                                    int64_t* KEYE, int64_t* IQS, int64_t* IQE, int64_t* IVS,
                                    int64_t* IVE, int64_t* IFE,  // out: the columns found
                                    const int64_t* NLINE,        // in: line number for messages
                                    int64_t* NERR,               // in/out: error count
                                    int64_t LINE_len) noexcept {
  qor::parse::field_entry("QOR_PARSEDB", qor::CText(LINE, LINE_len), *LEND, *IFS, *NLINE,
                          qor::parse::Mode::Keyword, NERR, {KEYE, IQS, IQE, IVS, IVE, IFE});
}
