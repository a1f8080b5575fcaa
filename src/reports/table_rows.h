// Pieces shared by the tables of the solution report (report_tables.h): the
// display conversion of a variable's values, the bound entry of each
// variable, and the row of an equation with its residual and shadow price.
#ifndef QOR_REPORTS_TABLE_ROWS_H
#define QOR_REPORTS_TABLE_ROWS_H

#include <cstdint>
#include <vector>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "reports/report_tables.h"

namespace qor::reports {

inline constexpr int64_t kXDescWidth = 30;  // A30 of a variable description
inline constexpr int64_t kEDescWidth = 40;  // A40: the first 40 of an equation description

// The address of element 1 of a text array, for the routines that take it so.
inline const char* first(CTextArray t) { return t(1).data(); }

// Three values of variable i (solver position) in its display unit; under
// the executive only, otherwise as they are.
void display(const ReportArgs& a, int64_t i, double& v1, double& v2, double& v3);
// A difference of two values of variable i in its display unit: the factor
// applies, an offset of the unit does not.
double display_difference(const ReportArgs& a, int64_t i, double d);

// The bound entry of each variable in one list (ILB or IUB): entry k when
// list(k) is the variable, 0 when the variable has none (the first entry
// wins).  Lists of one entry per variable in variable order are read as
// they are; any other list is indexed once.
class EntryIndex {
 public:
  EntryIndex(int64_t n, int64_t count, Vec<const int64_t> list);
  int64_t operator()(int64_t i) const;

 private:
  int64_t n_, count_;
  Vec<const int64_t> list_;
  bool identity_ = true;
  std::vector<int64_t> entry_;  // by variable, when the list is not the identity
};

// I6 index, 1X, A40 description, 4X, D12.5 residual, 4X, D12.5 price: the
// row of the residual table and of the most-violated tables.
fmt::Line& equation_row(fmt::Line& l, int64_t index, CText desc, double resid, double price);

}  // namespace qor::reports

#endif
