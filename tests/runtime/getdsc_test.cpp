// Constraint descriptions: one table over the kinds of constraint numbers,
// with host numbers that differ from the solver positions so that every
// lookup is seen to go through IVUSR or IEUSR.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qor/condesc.h"

namespace {

// Texts of one length laid end to end, as the host passes a text array.
std::string text_array(const std::vector<std::string>& v, size_t len) {
  std::string s;
  for (const std::string& t : v) {
    std::string e = t.substr(0, len);
    e.resize(len, ' ');
    s += e;
  }
  return s;
}

std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

TEST(Getdsc, EveryKindOfConstraintNumber) {
  // Three variables, two equations, two lower and two upper entries (one
  // slot past NUB for the QP slack).
  const int64_t m = 2, nlb = 2, nub = 2;
  const int64_t ilb[] = {3, 1};
  const int64_t iub[] = {2, 3, 1};
  const int64_t ivusr[] = {3, 1, 2};  // solver variable j has host number ivusr[j-1]
  const int64_t ieusr[] = {2, 1};
  const std::string x30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // fills the 40 exactly
  const std::string xdesc = text_array({"Feed flow", "Short", x30}, 30);
  const std::string e65 = "Equation two has a description far longer than forty characters";
  const std::string edesc = text_array({"Mass balance", e65}, 65);

  struct Case {
    int64_t icon;
    int64_t ivar;
    std::string desc;
  };
  const Case cases[] = {
      {0, 1, "No constraint will be hit, KNEXT = 0"},
      // -7 style: the free variable j, described at its host number.
      {-2, 2, "Iz column Feed flow"},
      {-1, 1, "Iz column " + x30},
      {1, 1, e65.substr(0, 40)},         // equation 1 at host number 2, cut
      {m, 2, "Mass balance"},            // the last equation
      {m + 1, 3, "Lower bnd Short"},     // ILB(1) = 3, host number 2
      {m + nlb, 1, "Lower bnd " + x30},  // ILB(2) = 1, host number 3
      {m + nlb + 1, 2, "Upper Bnd Feed flow"},
      {m + nlb + 2, 3, "Upper Bnd Short"},
      {m + nlb + nub + 1, 1, "Upper Bnd " + x30},  // the slot past NUB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    int64_t ivar = -99;
    std::string desc(40, '#');
    GETDSC(&m, &nlb, &nub, ilb, iub, xdesc.data(), edesc.data(), &c.icon, ivusr, ieusr, &ivar,
           desc.data(), 30, 65, 40);
    EXPECT_EQ(ivar, c.ivar);
    EXPECT_EQ(desc, pad(c.desc, 40));
  }
}

TEST(Getdsc, WritesNoMoreThanFortyCharactersNorPastTheText) {
  const int64_t m = 1, nlb = 0, nub = 0, icon = 0;
  const int64_t one[] = {1};
  const std::string xdesc(30, 'x'), edesc(65, 'e');
  int64_t ivar = 0;
  struct Case {
    int64_t len;
    std::string expect;  // the whole caller's array of 50 characters
  };
  const Case cases[] = {
      {50, pad("No constraint will be hit, KNEXT = 0", 40) + std::string(10, '#')},
      {12, "No constrain" + std::string(38, '#')},
      {0, std::string(50, '#')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    std::string buf(50, '#');
    GETDSC(&m, &nlb, &nub, one, one, xdesc.data(), edesc.data(), &icon, one, one, &ivar,
           buf.data(), 30, 65, c.len);
    EXPECT_EQ(buf, c.expect);
  }
}

}  // namespace
