// Fixture of the material tests: a model database with the material codes
// and two fields (7 and 8) that property values may refer to.
#pragma once

#include <cstdint>
#include <string>

#include "tests/db/pref/dbmodeltest.h"

namespace materialtest {

class MaterialDbTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    for (int code = 1; code <= 2; ++code) {
      KdbRef<MaterialLinearity> l;
      ASSERT_TRUE(MaterialLinearity::insert(l, static_cast<std::int16_t>(code)).isOk());
      KdbRef<MaterialDirectionality> d;
      ASSERT_TRUE(MaterialDirectionality::insert(d, static_cast<std::int16_t>(code)).isOk());
    }
    for (int id : {7, 8}) {
      KdbRef<Field> f;
      ASSERT_TRUE(Field::insert(f, id).isOk());
      ASSERT_TRUE(f->set_name(("field" + std::to_string(id)).c_str()).isOk());
    }
  }
  // Analysis types and codes 1 and 2, where the database lacks them.
  static void ensureAnalysisTypesAndCodes() {
    for (int id : {1, 2}) {
      KdbRef<AnalysisType> t;
      if (!AnalysisType::lookup(t, id).isOk()) {
        ASSERT_TRUE(AnalysisType::insert(t, id).isOk());
      }
      KdbRef<AnalysisCode> c;
      if (!AnalysisCode::lookup(c, id).isOk()) {
        ASSERT_TRUE(AnalysisCode::insert(c, id).isOk());
      }
    }
  }
};

}  // namespace materialtest
