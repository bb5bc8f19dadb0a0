// Shared pieces of the composite material tests: a recorder of posted
// message codes, and a database fixture with an elastic constitutive model
// and helpers that create materials with property values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatlmodel.h"
#include "db/fa/mp/dbmatmodify.h"
#include "materials/util/comp/matnull.h"
#include "tests/db/fa/mp/materialtest.h"
#include "utilities/message/message.h"

namespace matcomptest {

// Message codes posted while a recorder lives; queries get the button index
// `answerIndex` (0 answers yes).
struct MessageRecorder {
  static std::vector<int>& codes() {
    static std::vector<int> c;
    return c;
  }
  static int& answerIndex() {
    static int a = 0;
    return a;
  }
  static int hook(int code, int, const char*, const char*, int, const int*, int) {
    codes().push_back(code);
    return answerIndex();
  }
  MessageRecorder() {
    codes().clear();
    answerIndex() = 0;
    previous_ = UiSetFormHook(&MessageRecorder::hook);
  }
  ~MessageRecorder() { (void)UiSetFormHook(previous_); }
  bool posted(int code) const { return std::count(codes().begin(), codes().end(), code) > 0; }
  int count(int code) const { return static_cast<int>(std::count(codes().begin(), codes().end(), code)); }
  UiFormHook previous_ = nullptr;
};

// A record (120 words) filled with the undefined entry, with some words set.
inline std::vector<float> nullRecord(std::initializer_list<std::pair<int, float>> words) {
  std::vector<float> r(120);
  MatFillNull(r.data(), 120);
  for (const auto& w : words) r[static_cast<size_t>(w.first - 1)] = w.second;
  return r;
}

class CompositeDbTest : public materialtest::MaterialDbTest {
 protected:
  void SetUp() override {
    MaterialDbTest::SetUp();
    ensureAnalysisTypesAndCodes();
    for (int code = 3; code <= 5; ++code) {
      KdbRef<MaterialDirectionality> d;
      ASSERT_TRUE(MaterialDirectionality::insert(d, static_cast<std::int16_t>(code)).isOk());
    }
    KdbRef<AnalysisCode> code;
    ASSERT_TRUE(AnalysisCode::lookup(code, 1).isOk());
    for (int id : {1, 10, 500}) {
      KdbRef<ConstitutiveModel> model;
      ASSERT_TRUE(ConstitutiveModel::insert(model, id, code).isOk());
    }
  }
  // A material with model `model` (0: none) and its property values.
  int material(const char* name, int directionality, std::initializer_list<std::pair<int, float>> values, int model = 1,
               int category = 1, int type = 0) {
    int id = -1;
    EXPECT_EQ(DbFCreateMaterial(name, "", category, 1, directionality, type, &id), 0) << name;
    if (model) {
      EXPECT_EQ(DbCreateMatlConstModelDefn(id, &model, 1), 0) << name;
    }
    std::vector<int> ids, fields;
    std::vector<float> v;
    for (const auto& p : values) {
      ids.push_back(p.first);
      fields.push_back(0);
      v.push_back(p.second);
    }
    if (!ids.empty()) {
      EXPECT_EQ(DbCreateMaterialPropValue(id, ids.data(), fields.data(), v.data(), static_cast<int>(ids.size())), 0);
    }
    return id;
  }
  // The stored value of a property word, or the undefined entry.
  static float stored(int materialId, int word) {
    float v = 0.0f;
    int field = 0;
    if (DbGetMatlPropValByPropWord(materialId, word, &v, &field) != 0) return MatNullReal();
    return v;
  }
};

}  // namespace matcomptest
