// C++ forms of the user-symbol substitution, the path split, the file-name
// join and the sequential open, for callers inside the library.  The
// exported routines of qor/files.h are built on these, so each rule has one
// implementation.
#ifndef QOR_RUNTIME_FILE_LAYER_H
#define QOR_RUNTIME_FILE_LAYER_H

#include <cstdint>
#include <string>

#include "platform/ftext.h"
#include "qor/files.h"

namespace qor {

// Longest file name the layer opens or inquires about.
inline constexpr int64_t kFileNameLen = 80;

// QOR_SYMBOL: out receives in with its user-symbol references replaced;
// nerr is raised by 1 when the result does not fit out.
inline void symbol(CText in, Text out, int64_t& nerr) {
  QOR_SYMBOL(in.data(), out.data(), &nerr, in.len(), out.len());
}

// The end of the directory part of a path, found after its user symbols are
// replaced (XTRACT without the write-back into a text of fixed length).
struct PathSplit {
  enum class State {
    Blank,        // nothing visible after the substitution
    NoDirectory,  // no delimiter at all
    Directory,    // ipos is the position of the closing delimiter in text
    Refused,      // the last delimiter is one this platform does not accept (box written)
    Untranslated  // the user symbols could not be replaced (boxes written)
  };
  State state = State::Blank;
  int64_t ipos = 0;
  // The substituted path; the path as given when it could not be
  // substituted, and the left-trimmed path as given when the whole path is
  // a directory.
  std::string text;
};
PathSplit split_path(CText path);

// DIR trimmed, NAME left-trimmed and, when EXT(1) is not blank, "." and EXT
// left-trimmed, up to the last visible character; not cut.
std::string file_name(CText dir, CText name, CText ext);

// The name of an 80-character name argument: its first 80 characters, or
// nothing (false) when visible characters stand beyond them.
bool name_field(CText fname, CText& out);

// Open the sequential file `fname` (user symbols replaced) on `unit`:
// status by its first three letters (NEW as UNK, SCR a scratch file),
// unformatted when iunf is 1, positioned after the last record when
// `append`.  Returns IERR: 0, 1 or 2 as OPNFIL.
int64_t open_sequential(int64_t unit, CText fname, CText status, int64_t iunf, bool append);

// The platform code is one this layer knows (1..MXCM).
bool platform_ok();

}  // namespace qor

#endif
