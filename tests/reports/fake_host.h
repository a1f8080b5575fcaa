// A small fake host for the attribute getter: a name table searched by
// QOR_VNSRCH, and real, integer and character workspaces read by QOR_WINFO,
// QOR_IWINFO and QOR_CWINFO.  FakeHostScope installs its readers in the
// getter and saves the blocks the getter reads, putting all back at its end.
#ifndef QOR_TESTS_REPORTS_FAKE_HOST_H
#define QOR_TESTS_REPORTS_FAKE_HOST_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/blocks.h"
#include "reports/attribute_getter.h"

namespace reports_test {

struct FakeHost {
  std::vector<std::string> names;  // host index 1.. -> name
  std::map<int64_t, double> rw;
  std::map<int64_t, int64_t> iw;
  std::string cw = std::string(800, ' ');
  int64_t searches = 0;

  void text(int64_t from, const std::string& s) { cw.replace(from - 1, s.size(), s); }
};
inline FakeHost* g_host = nullptr;

inline std::string trimmed(const char* p, int64_t n) {
  std::string s(p, static_cast<size_t>(n));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

inline int64_t fake_vnsrch(const int64_t* first, const char* name, const int64_t* count,
                    const int64_t*, const int64_t* mode, int64_t name_len) noexcept {
  ++g_host->searches;
  const std::string wanted = trimmed(name, name_len);
  const int64_t n = static_cast<int64_t>(g_host->names.size());
  const int64_t lo = *mode == 0 ? 1 : *first, hi = *mode == 0 ? n : *first + *count - 1;
  for (int64_t i = std::max<int64_t>(lo, 1); i <= std::min(hi, n); ++i)
    if (g_host->names[i - 1] == wanted) return i;
  return 0;
}
inline void fake_cwinfo(char* text, const int64_t* from, const int64_t* to, int64_t len) noexcept {
  const int64_t n = std::min(len, *to - *from + 1);
  std::memcpy(text, g_host->cw.data() + *from - 1, static_cast<size_t>(n));
}
inline void fake_winfo(double* v, const int64_t* from, const int64_t*) noexcept { *v = g_host->rw[*from]; }
inline void fake_iwinfo(int64_t* v, const int64_t* from, const int64_t*) noexcept {
  *v = g_host->iw[*from];
}

// One unit `unit` holding the host's variables `names` in their order; the
// layout holds values at RW 1.. and lower bounds at RW 11.., nothing else.
inline void one_unit(FakeHost& host, const std::string& unit, std::vector<std::string> names) {
  host.names = std::move(names);
  QORMDL.NMOD = QORMDL.NORD = 1;
  std::memset(QORMDL.UNAME[0], ' ', sizeof QORMDL.UNAME[0]);
  std::memcpy(QORMDL.UNAME[0], unit.data(), std::min(unit.size(), sizeof QORMDL.UNAME[0]));
  QORMDL.MDUNIT[0] = 1;
  QORMDL.MDVOFF[0] = 0;
  QORUTB.IVPTR[0] = 1;
  QORUTB.IVPTR[1] = static_cast<int64_t>(host.names.size()) + 1;
  QORPTR = QORPTR_block{};
  QORPTR.LXVAL = 1;
  QORPTR.LXLB = 11;
}

class FakeHostScope {
 public:
  explicit FakeHostScope(FakeHost& host)
      : saved_{QORMDL, QORUTB, QORPTR, QORSQL, QORNEQ, QORFIX, QORSBD, QOR_QOROB1, QORINF,
               QORFVR} {
    g_host = &host;
    qor::reports::reset_getter_state();
    qor::reports::getter_state().host = {fake_vnsrch, fake_cwinfo, fake_winfo, fake_iwinfo};
  }
  ~FakeHostScope() {
    qor::reports::reset_getter_state();
    g_host = nullptr;
    QORMDL = saved_.mdl;
    QORUTB = saved_.utb;
    QORPTR = saved_.ptr;
    QORSQL = saved_.sql;
    QORNEQ = saved_.neq;
    QORFIX = saved_.fix;
    QORSBD = saved_.sbd;
    QOR_QOROB1 = saved_.ob1;
    QORINF = saved_.inf;
    QORFVR = saved_.fvr;
  }
  FakeHostScope(const FakeHostScope&) = delete;
  FakeHostScope& operator=(const FakeHostScope&) = delete;

 private:
  struct Saved {
    QORMDL_block mdl;
    QORUTB_block utb;
    QORPTR_block ptr;
    QORSQL_block sql;
    QORNEQ_block neq;
    QORFIX_block fix;
    QORSBD_block sbd;
    QOR_QOROB1_block ob1;
    QORINF_block inf;
    QORFVR_block fvr;
  } saved_;
};

}  // namespace reports_test

#endif
