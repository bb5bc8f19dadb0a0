// Fixture of the field evaluation tests: the field session with the
// evaluator installed, and builders of function, table and general fields.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/field/dbfieldeval.h"
#include "fields/eval/fldeval.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"
#include "tests/db/fa/field/fieldtest.h"

namespace fldtest {

// True when the interpreter evaluates "1+1" to an integer.
inline bool interpreterReady() {
  // The interpreter has to be set up before a value is initialised or an expression run.
  SmInit();
  SmValue v;
  SmSymbInit(&v);
  SmExecString("1+1", &v);
  // The mask picks the type out of dataType before it is compared. The type is tested first, so
  // the integer member is read only when it holds the result; this must happen before the value is
  // freed.
  const bool ok = (v.dataType & SM_TYPE_MASK) == SM_TYPE_INTEGER && v.value.i == 2;
  SmSymbFree(&v);
  return ok;
}

// Compares bits because this pattern is a NaN, which is unequal even to itself. Other NaNs do not
// pass as null.
inline bool isNullReal(float v) {
  unsigned bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits == 0x7FFFFFFFu;
}

// The general evaluator is one setting shared by the whole process, so the fixture replaces it for
// the length of a test and puts the old one back.
class FldSession : public fieldtest::FieldSession {
 protected:
  void SetUp() override {
    fieldtest::FieldSession::SetUp();
    // Setting null hands back the evaluator in force. It must be saved before the install call
    // puts another in its place.
    previous_ = DbFieldSetGeneralEvaluator(nullptr);
    FldInstallEvaluator();
  }
  void TearDown() override {
    // Restored while the field session still exists, in the reverse order of SetUp.
    DbFieldSetGeneralEvaluator(previous_);
    fieldtest::FieldSession::TearDown();
  }
  // The properties shared by the three builders. Each builder overwrites defn in its own copy, so
  // one Def can serve several fields.
  struct Def {
    int object = 0, type = 0, entityType = 0, entityId = 0, option = 1, cidType = 0, cid = -1, defn = 0;
    int ivar[3] = {0, 0, 0};
    int k[3] = {0, 0, 0};
  };
  // Counts the variables that are set, wherever they stand: {1, 0, 3} gives 2.
  static int nvarOf(const Def& d) { return (d.ivar[0] != 0) + (d.ivar[1] != 0) + (d.ivar[2] != 0); }
  int function(const char* name, Def d, const char* f1, const char* f2 = "", const char* f3 = "") {
    int id = 0;
    d.defn = DB_FIELD_DEFN_FUNCTION;
    const int k1 = static_cast<int>(std::strlen(f1)), k2 = static_cast<int>(std::strlen(f2)),
              k3 = static_cast<int>(std::strlen(f3));
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(DbFCreateField(&id, name, d.object, d.type, d.entityType, d.entityId, d.option, d.cidType, d.cid, d.defn,
                             nvarOf(d), d.ivar[0], d.ivar[1], d.ivar[2], k1, k2, k3, f1, f2, f3, 0, 0, 0, 0, nullptr,
                             nullptr, nullptr, nullptr),
              0)
        << name;
    return id;
  }
  int table(const char* name, Def d, std::vector<float> x, std::vector<float> y, std::vector<float> z,
            std::vector<float> vals, int dynVar = 0, std::vector<float> steps = {}) {
    int id = 0;
    d.defn = DB_FIELD_DEFN_TABLE;
    // Axes and steps that are not given go in as a null pointer with length 0. The x axis and the
    // values are passed as they are.
    EXPECT_EQ(dbCreateField(&id, name, d.object, d.type, d.entityType, d.entityId, d.option, d.cidType, d.cid, d.defn,
                            nvarOf(d), d.ivar[0], d.ivar[1], d.ivar[2], 0, 0, 0, "", "", "", 0, dynVar,
                            static_cast<int>(steps.size()), static_cast<int>(x.size()), static_cast<int>(y.size()),
                            static_cast<int>(z.size()), steps.empty() ? nullptr : steps.data(), x.data(),
                            y.empty() ? nullptr : y.data(), z.empty() ? nullptr : z.data(), vals.data()),
              0)
        << name;
    return id;
  }
  // A scalar spatial general field over the variables with its terms (id,
  // text); term 0 is the main expression.
  int general(const char* name, Def d, std::vector<std::pair<int, std::string>> terms) {
    int id = 0;
    d.defn = DB_FIELD_DEFN_GENERAL;
    EXPECT_EQ(DbFCreateField(&id, name, d.object, d.type, d.entityType, d.entityId, d.option, d.cidType, d.cid, d.defn,
                             nvarOf(d), d.ivar[0], d.ivar[1], d.ivar[2], 0, 0, 0, "", "", "", 0, 0, 0, 0, nullptr,
                             nullptr, nullptr, nullptr),
              0)
        << name;
    // The terms are stored under the field's id, so the field has to be created first.
    for (const auto& t : terms)
      EXPECT_EQ(DbCreateGeneralField(id, 0, 0, t.first, static_cast<int>(t.second.size()), t.second.c_str()), 0);
    return id;
  }
  // FldEvalValues over points of `stride` values; components results each.
  int eval(int id, int stride, int components, const std::vector<float>& values, std::vector<float>* out,
           float dyn = 0.0f) {
    // Whole points only: 7 values with a stride of 3 make 2 points.
    const int points = static_cast<int>(values.size()) / stride;
    // Filled with -777 so that a result the evaluator did not write stands out.
    out->assign(static_cast<size_t>(points * components), -777.0f);
    return FldEvalValues(&id, &points, &stride, &components, values.data(), &dyn, out->data());
  }
  DbFieldGeneralEvaluator previous_ = nullptr;
};

}  // namespace fldtest

// A skip returns from the function it stands in, so this belongs directly in the test body; inside
// a helper the test would carry on.
#define FLD_REQUIRE_INTERPRETER() \
  if (!fldtest::interpreterReady()) GTEST_SKIP() << "the interpreter does not evaluate expressions yet"
