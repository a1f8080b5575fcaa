// The step shared by the exported field parsers QOR_PARSEDB and QOR_PARSEBF
// (the C++ form parse_field is declared in common/parse.h).
#ifndef QOR_RUNTIME_PARSE_FIELD_H
#define QOR_RUNTIME_PARSE_FIELD_H

#include <cstdint>

#include "common/field_parse.h"
#include "platform/ftext.h"

namespace qor::parse {

// Where an exported parser returns the columns of a field.
struct FieldColumns {
  int64_t* keye;
  int64_t* iqs;
  int64_t* iqe;
  int64_t* ivs;
  int64_t* ive;
  int64_t* ife;
};

// parse_field through the boundary guard of `routine`: the columns go to
// `out` and the errors are added to *nerr.  When memory runs out (a box
// could not be composed) the field reads as one that could not be parsed --
// an empty key (keye = ifs - 1), no qualifier, no value and no field end
// (all 0) -- and one error is counted in place of those of the parse.
void field_entry(const char* routine, CText line, int64_t lend, int64_t ifs, int64_t nline,
                 Mode mode, int64_t* nerr, const FieldColumns& out) noexcept;

}  // namespace qor::parse

#endif
