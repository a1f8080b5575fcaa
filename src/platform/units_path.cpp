// map_path: the one place where a file name of the library becomes a path of
// the file system.
//
// Names inside the library keep the spelling they are built with: backslash
// directories, names lower-cased or upper-cased as a whole.  On a file system
// that is case-sensitive and knows only "/" such a name would miss the file,
// so the name is mapped here, at the boundary, and nowhere else:
//   1. the name without its trailing blanks, when that file exists;
//   2. otherwise the name with every "\" read as "/", when that file exists;
//   3. otherwise each component of the "/"-name in turn is taken as it stands
//      when it exists, else as the entry of its directory that matches it
//      case-insensitively (ASCII letters; of several, the first in byte
//      order).  From the first component with no match on, the rest is kept
//      as given, so a new file is created under the mapped directory with its
//      last component as written.
// Both "/" and "\" therefore delimit directories.  A drive prefix such as
// "C:" in "C:\Work\plant.ppd" is an ordinary first component, resolved from
// the working directory like any other relative name.  A name holding a NUL
// byte maps to "" (no such file), as does an empty name.
#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/units.h"

namespace qor::io {
namespace {

bool exists(const std::string& p) {
  struct stat st;
  return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// The entry of directory `dir` spelled like `comp` up to case, or "".
std::string match_in_dir(const std::string& dir, std::string_view comp) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (const struct dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    if (same_ignoring_case(n, comp) && (best.empty() || n < best)) best.assign(n);
  }
  ::closedir(d);
  return best;
}

// Step 3 on a name with "/" delimiters only.
std::string resolve_components(const std::string& s) {
  std::string out;
  size_t i = 0;
  if (!s.empty() && s[0] == '/') {
    out.push_back('/');
    i = 1;
  }
  bool matching = true;
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string_view comp(s.data() + i, j - i);
    const bool last = (j == s.size());
    if (!comp.empty()) {
      std::string next = out + std::string(comp);
      if (matching && comp != "." && comp != ".." && !exists(next)) {
        std::string found = match_in_dir(out, comp);
        if (found.empty())
          matching = false;
        else
          next = out + found;
      }
      out = std::move(next);
    }
    if (!last && !out.empty() && out.back() != '/') out += '/';
    i = j + 1;
  }
  return out;
}

}  // namespace

std::string map_path(std::string_view name) {
  size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') --n;
  name = name.substr(0, n);
  if (name.empty() || name.find('\0') != std::string_view::npos) return {};

  std::string exact(name);
  if (exists(exact)) return exact;
  std::string slashed = exact;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  if (slashed != exact && exists(slashed)) return slashed;
  return resolve_components(slashed);
}

}  // namespace qor::io
