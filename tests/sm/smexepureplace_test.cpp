// Assignments to an element whose value reads the same element (g(i, j) =
// g(i, j) + ...), made at random over local INTEGER and REAL arrays of 1
// to 4 dimensions, with subscripts of the loop variables, their neighbours
// and constants: on the register tier the read takes the place the
// assignment found, and an INTEGER sum may add the element from there.
// Runs agree with the general path in value, messages and lines; sweeps
// that stay in the bounds give the INTEGER sums worked here; sweeps that
// leave them give the general path's message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sm/execute/smexepureplan.h"
#include "sm/symfunc/smfunctab.h"
#include "tests/sm/smrunboth.h"

namespace {

// A subscript: a loop variable plus an offset, or a constant.
struct SmPlaceSub {
  bool constant;
  int value;  // the constant, or the offset of the variable
};

// A term of an assignment's value: coefficient times an element (its
// subscripts), a loop variable, s or a constant.
struct SmPlaceTerm {
  int kind;  // 0 the assigned element, 1 another element, 2 a loop variable, 3 s, 4 a constant, 5 a call
  int coefficient;
  int sign;
  std::vector<SmPlaceSub> subs;
  int value;  // the loop variable's dimension or the constant
};

struct SmPlaceCase {
  int dims;
  bool real;
  bool beyond;
  std::vector<int> extents;
  std::vector<SmPlaceSub> target;
  std::vector<SmPlaceTerm> terms;
  std::vector<int> lo, hi;
};

std::string smPlaceVar(int d) { return "i" + std::to_string(d + 1); }

std::string smPlaceSubText(const SmPlaceSub& s, int d) {
  if (s.constant) return std::to_string(s.value);
  if (s.value == 0) return smPlaceVar(d);
  return smPlaceVar(d) + (s.value < 0 ? " - " : " + ") + std::to_string(s.value < 0 ? -s.value : s.value);
}

std::string smPlaceElement(const std::vector<SmPlaceSub>& subs) {
  std::string t = "g(";
  for (size_t d = 0; d < subs.size(); ++d) t += (d ? ", " : "") + smPlaceSubText(subs[d], static_cast<int>(d));
  return t + ")";
}

std::string smPlaceCoefficient(const SmPlaceCase& c, int k) {
  if (!c.real) return std::to_string(k);
  return std::to_string(k / 2) + (k % 2 ? ".5" : ".0");
}

std::string smPlaceTermText(const SmPlaceCase& c, const SmPlaceTerm& t) {
  std::string x;
  switch (t.kind) {
    case 0:
      x = smPlaceElement(c.target);
      break;
    case 1:
      x = smPlaceElement(t.subs);
      break;
    case 2:
      x = smPlaceVar(t.value);
      break;
    case 3:
      x = "s";
      break;
    case 4:
      x = std::to_string(t.value);
      break;
    default:
      x = "smplace_one(" + smPlaceVar(t.value) + ")";
      break;
  }
  return t.coefficient == 1 ? x : smPlaceCoefficient(c, t.coefficient) + " * " + x;
}

SmPlaceSub smPlaceRandomSub(SmBothRandom& r, int extent, bool allowConstant) {
  if (allowConstant && r.below(5) == 0) return SmPlaceSub{true, 1 + r.below(extent)};
  const int pick = r.below(6);
  return SmPlaceSub{false, pick < 4 ? 0 : pick == 4 ? -1 : 1};
}

SmPlaceCase smPlaceRandomCase(SmBothRandom& r, bool beyond) {
  SmPlaceCase c;
  c.dims = 1 + r.below(4);
  c.real = r.below(3) == 0;
  c.beyond = beyond;
  for (int d = 0; d < c.dims; ++d) {
    c.extents.push_back(2 + r.below(3));
    c.target.push_back(r.below(3) ? SmPlaceSub{false, 0} : smPlaceRandomSub(r, c.extents.back(), false));
  }
  const int n = 2 + r.below(4);
  for (int k = 0; k < n; ++k) {
    SmPlaceTerm t{};
    const int pick = r.below(10);
    t.kind = pick < 4 ? 0 : pick < 7 ? 1 : pick < 8 ? 2 : pick == 8 ? 3 : r.below(2) ? 4 : 5;
    t.coefficient = r.below(2) ? 1 : 2 + r.below(2);
    t.sign = k > 0 && r.below(3) == 0 ? -1 : 1;
    if (t.kind == 1) {
      // Another element: mostly the assigned one's subscripts with one
      // changed, so that it differs only there.
      t.subs = c.target;
      const int d = r.below(c.dims);
      t.subs[static_cast<size_t>(d)] = smPlaceRandomSub(r, c.extents[static_cast<size_t>(d)], true);
    }
    t.value = t.kind == 4 ? r.below(10) : r.below(c.dims);
    c.terms.push_back(t);
  }
  // Each loop keeps every variable subscript of its dimension in the
  // bounds; a case beyond them runs its first loop one further.
  for (int d = 0; d < c.dims; ++d) {
    // The target's subscripts are never constants.
    int low = c.target[static_cast<size_t>(d)].value, high = low;
    const auto take = [&](const std::vector<SmPlaceSub>& subs) {
      const SmPlaceSub& s = subs[static_cast<size_t>(d)];
      if (s.constant) return;
      low = std::min(low, s.value);
      high = std::max(high, s.value);
    };
    take(c.target);
    for (const SmPlaceTerm& t : c.terms)
      if (t.kind == 1) take(t.subs);
    c.lo.push_back(1 - low);
    c.hi.push_back(c.extents[static_cast<size_t>(d)] - high + (beyond && d == 0 ? 1 : 0));
  }
  return c;
}

std::string smPlaceScript(const SmPlaceCase& c) {
  const std::string type = c.real ? "REAL" : "INTEGER";
  std::string s = "FUNCTION smplace_one(x)\nINTEGER x\nRETURN x - x + 1\nEND FUNCTION\n";
  s += "FUNCTION smplace_f(s)\nINTEGER s, w";
  for (int d = 0; d < c.dims; ++d) s += ", " + smPlaceVar(d);
  s += "\n" + type + " k, g(";
  for (int d = 0; d < c.dims; ++d) s += (d ? ", " : "") + std::to_string(c.extents[static_cast<size_t>(d)]);
  s += ")\n";
  // Every element set to a value of its subscripts.
  const auto nest = [&](const std::vector<int>& lo, const std::vector<int>& hi, const std::string& body) {
    std::string t;
    for (int d = 0; d < c.dims; ++d)
      t += "FOR (" + smPlaceVar(d) + " = " + std::to_string(lo[static_cast<size_t>(d)]) + " TO " +
           std::to_string(hi[static_cast<size_t>(d)]) + ")\n";
    t += body;
    for (int d = 0; d < c.dims; ++d) t += "END FOR\n";
    return t;
  };
  std::vector<SmPlaceSub> plain;
  std::string value = "1";
  for (int d = 0; d < c.dims; ++d) {
    plain.push_back(SmPlaceSub{false, 0});
    value = "(" + value + " * " + std::to_string(d + 3) + " + " + smPlaceVar(d) + ")";
  }
  const std::vector<int> ones(static_cast<size_t>(c.dims), 1);
  s += nest(ones, c.extents, smPlaceElement(plain) + " = mod(" + value + ", 89)\n");
  std::string sum;
  for (const SmPlaceTerm& t : c.terms) {
    if (!sum.empty()) sum += t.sign < 0 ? " - " : " + ";
    sum += smPlaceTermText(c, t);
  }
  const std::string assigned = c.real ? "(" + sum + ") * 0.25" : "mod(" + sum + ", 997)";
  s += "FOR (w = 1 TO 2)\n" + nest(c.lo, c.hi, smPlaceElement(c.target) + " = " + assigned + "\n") + "END FOR\n";
  s += "k = 0\n" + nest(ones, c.extents, "k = mod(k * 7 + " + smPlaceElement(plain) + ", 100003)\n");
  return s + "RETURN k\nEND FUNCTION\n";
}

// The INTEGER sweeps of a case worked here.
std::int64_t smPlaceWorked(const SmPlaceCase& c, int sArgument) {
  const auto flat = [&](const std::vector<int>& at) {
    std::int64_t f = 0;
    for (int d = 0; d < c.dims; ++d) f = f * c.extents[static_cast<size_t>(d)] + (at[static_cast<size_t>(d)] - 1);
    return static_cast<size_t>(f);
  };
  std::int64_t total = 1;
  for (int e : c.extents) total *= e;
  std::vector<std::int64_t> g(static_cast<size_t>(total));
  const auto each = [&](const std::vector<int>& lo, const std::vector<int>& hi, auto&& body) {
    std::vector<int> at(lo);
    for (int d = 0; d < c.dims; ++d)
      if (lo[static_cast<size_t>(d)] > hi[static_cast<size_t>(d)]) return;
    for (;;) {
      body(at);
      int d = c.dims - 1;
      while (d >= 0 && ++at[static_cast<size_t>(d)] > hi[static_cast<size_t>(d)]) {
        at[static_cast<size_t>(d)] = lo[static_cast<size_t>(d)];
        --d;
      }
      if (d < 0) return;
    }
  };
  const std::vector<int> ones(static_cast<size_t>(c.dims), 1);
  each(ones, c.extents, [&](const std::vector<int>& at) {
    std::int64_t v = 1;
    for (int d = 0; d < c.dims; ++d) v = v * (d + 3) + at[static_cast<size_t>(d)];
    g[flat(at)] = v % 89;
  });
  const auto place = [&](const std::vector<SmPlaceSub>& subs, const std::vector<int>& at) {
    std::vector<int> p(static_cast<size_t>(c.dims));
    for (int d = 0; d < c.dims; ++d) {
      const SmPlaceSub& x = subs[static_cast<size_t>(d)];
      p[static_cast<size_t>(d)] = x.constant ? x.value : at[static_cast<size_t>(d)] + x.value;
    }
    return flat(p);
  };
  for (int w = 1; w <= 2; ++w) {
    each(c.lo, c.hi, [&](const std::vector<int>& at) {
      std::int64_t sum = 0;
      for (const SmPlaceTerm& t : c.terms) {
        std::int64_t x = 0;
        switch (t.kind) {
          case 0:
            x = g[place(c.target, at)];
            break;
          case 1:
            x = g[place(t.subs, at)];
            break;
          case 2:
            x = at[static_cast<size_t>(t.value)];
            break;
          case 3:
            x = sArgument;
            break;
          case 4:
            x = t.value;
            break;
          default:
            x = 1;
            break;
        }
        sum += t.sign * t.coefficient * x;
      }
      g[place(c.target, at)] = sum % 997;
    });
  }
  std::int64_t k = 0;
  each(ones, c.extents, [&](const std::vector<int>& at) { k = (k * 7 + g[flat(at)]) % 100003; });
  return k;
}

bool smPlaceSame(const std::vector<SmPlaceSub>& x, const std::vector<SmPlaceSub>& y) {
  for (size_t d = 0; d < x.size(); ++d)
    if (x[d].constant != y[d].constant || x[d].value != y[d].value) return false;
  return true;
}

// The ops of the function's register form that read an assigned element
// at its place, or with code those of that code.
int smPlaceReuses(const char* name, int code = -1) {
  SmPurePlan* plan = smPurePlanOf(SmFuncFind(name));
  int n = 0;
  if (plan)
    for (const SmPureOp& op : plan->ops)
      n += op.code == code || (code < 0 && (op.code == SMP_ELOAD || op.code == SMP_EADD)) ? 1 : 0;
  return n;
}

class SmExePurePlace : public SmBothTest {};

TEST_F(SmExePurePlace, SameElementReadsAgreeWithTheGeneralPathAndTheSumsWorkedHere) {
  int compared = 0, worked = 0, outside = 0, reused = 0, added = 0;
  int dimsSeen[5] = {};
  for (std::uint32_t seed : {5u, 311u, 65537u, 2718281u}) {
    SmBothRandom random(seed);
    for (int n = 0; n < 40; ++n) {
      const bool beyond = n % 6 == 5;
      const SmPlaceCase c = smPlaceRandomCase(random, beyond);
      const std::string script = smPlaceScript(c);
      SmFuncClear(nullptr);
      const int errors = SmGetErrCounts(0);
      SmExecString(script.c_str(), nullptr);
      ASSERT_EQ(SmGetErrCounts(0), errors) << script;
      ASSERT_TRUE(qualifies("smplace_f")) << script;
      // The assigned element's place is found once when no subscript is
      // worked out on its own (the first of two may add a constant) and it
      // is read before any call.
      bool found = c.dims >= 2;
      for (int d = 0; d < c.dims; ++d) {
        const SmPlaceSub& x = c.target[static_cast<size_t>(d)];
        found = found && (x.value == 0 || (c.dims == 2 && d == 0));
      }
      bool readFirst = false;
      for (const SmPlaceTerm& t : c.terms) {
        if (t.kind == 5) break;
        readFirst = readFirst || t.kind == 0 || (t.kind == 1 && smPlaceSame(t.subs, c.target));
      }
      EXPECT_EQ(smPlaceReuses("smplace_f") > 0, found && readFirst) << script;
      reused += found && readFirst ? 1 : 0;
      added += smPlaceReuses("smplace_f", SMP_EADD) > 0 ? 1 : 0;
      ++dimsSeen[c.dims];
      const SmBothRun fast = smBothRun("smplace_f(3)");
      smBothExpectSame(fast, smBothGeneral("smplace_f(3)"), script);
      ++compared;
      bool runs = true;
      for (int d = 0; d < c.dims; ++d) runs = runs && c.lo[static_cast<size_t>(d)] <= c.hi[static_cast<size_t>(d)];
      if (beyond && runs) {
        EXPECT_GT(fast.errors, 0) << script;
        EXPECT_EQ(fast.lastCode, 7000004) << script;
        ++outside;
        continue;
      }
      EXPECT_EQ(fast.errors, 0) << script;
      if (c.real || beyond) continue;
      ASSERT_EQ(fast.type, SM_TYPE_INTEGER) << script;
      EXPECT_EQ(fast.i, static_cast<std::int32_t>(smPlaceWorked(c, 3))) << script;
      ++worked;
    }
  }
  EXPECT_EQ(compared, 160);
  EXPECT_GE(worked, 70);
  EXPECT_GE(outside, 20);
  EXPECT_GE(reused, 60);
  EXPECT_GE(added, 8);
  for (int d = 1; d <= 4; ++d) EXPECT_GE(dimsSeen[d], 8) << d;
}

}  // namespace
