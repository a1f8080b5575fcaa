// Pieces shared by the tables of the solution report (table_rows.h).
#include "reports/table_rows.h"

#include <cstdint>

#include "platform/edit.h"
#include "qor/uom.h"

namespace qor::reports {

void display(const ReportArgs& a, int64_t i, double& v1, double& v2, double& v3) {
  if (a.exe != 1) return;
  double unused = 0.0;
  QOR_XSCVQL(&v1, &v2, &v3, &unused, &v1, &v2, &v3, &unused, a.uomfac.ptr(i), a.iuom.ptr(i),
             &a.exe, a.iuomt.ptr(i));
}

double display_difference(const ReportArgs& a, int64_t i, double d) {
  if (a.exe != 1) return d;
  double unused = 0.0;
  QOR_XSCVQL(&unused, &unused, &unused, &d, &unused, &unused, &unused, &d, a.uomfac.ptr(i),
             a.iuom.ptr(i), &a.exe, a.iuomt.ptr(i));
  return d;
}

EntryIndex::EntryIndex(int64_t n, int64_t count, Vec<const int64_t> list)
    : n_(n), count_(count), list_(list) {
  for (int64_t k = 1; k <= count_ && identity_; ++k) identity_ = list_(k) == k;
  if (identity_) return;
  entry_.assign(static_cast<size_t>(n_ > 0 ? n_ : 0) + 1, 0);
  for (int64_t k = 1; k <= count_; ++k) {
    const int64_t j = list_(k);
    if (j >= 1 && j <= n_ && entry_[static_cast<size_t>(j)] == 0) entry_[static_cast<size_t>(j)] = k;
  }
}

int64_t EntryIndex::operator()(int64_t i) const {
  if (identity_) return i >= 1 && i <= count_ ? i : 0;
  return i >= 1 && i <= n_ ? entry_[static_cast<size_t>(i)] : 0;
}

fmt::Line& equation_row(fmt::Line& l, int64_t index, CText desc, double resid, double price) {
  return l.i(index, 6).x(1).aw(desc, kEDescWidth).x(4).d(resid, 12, 5, 1).x(4).d(price, 12, 5, 1);
}

}  // namespace qor::reports
