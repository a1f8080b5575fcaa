// The error boxes of the keyword-line parsers: frame of 52 characters in
// column 6, the model line, then two message lines, sent to STD and OUT.
#ifndef QOR_RUNTIME_PARSE_BOX_H
#define QOR_RUNTIME_PARSE_BOX_H

#include <cstdint>
#include <string_view>

#include "platform/ftext.h"

namespace qor::parse {

// First lines of the messages; the line number follows in 6 columns.
inline constexpr std::string_view kNoEqualSign = "  No equal sign detected on line ";
inline constexpr std::string_view kUnbalancedParentheses =
    "  Unbalanced parentheses detected on line ";
inline constexpr std::string_view kUnbalancedApostrophes =
    "  Unbalanced apostrophes detected on line ";
inline constexpr std::string_view kUnbalancedQuotes = "  Unbalanced quotes detected on line ";
inline constexpr std::string_view kSubstitutionFailed = "  Error substituting symbols on line ";

// `head` with the line number, then  "  in field "<field>".".
void field_box(std::string_view head, int64_t nline, CText field);
// "  Unexpected END-OF-FILE found after line " and the number, "  Processing halted.".
void end_of_file_box(int64_t nline);
// The list of names is full.
void too_many_names_box(int64_t first_line, int64_t maxn);

}  // namespace qor::parse

#endif
