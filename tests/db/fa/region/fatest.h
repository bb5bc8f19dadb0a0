// Fixture of the element-property and application-region tests: an open
// session on a fresh model database holding a small option catalogue.
#pragma once

#include <cstdint>
#include <string>

#include "tests/db/pref/dbmodeltest.h"

namespace fatest {

class FaDbTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    for (int id : {20, 51}) insertCoded<ElementType, std::int32_t>(id);
    for (int c : {1, 2}) insertCoded<GeometricOption, std::int16_t>(c);
    for (int c : {35, 37}) insertCoded<CondenseOption, std::int16_t>(c);
    for (int c : {1, 17}) insertCoded<FormulationOption, std::int16_t>(c);
    for (int c : {1, 3}) insertCoded<LaminateOption, std::int16_t>(c);
    for (int c : {6, 15}) insertCoded<DofSet, std::int16_t>(c);
    for (int c : {1, 2}) insertCoded<MaterialLinearity, std::int16_t>(c);
    for (int c : {1, 2}) insertCoded<MaterialDirectionality, std::int16_t>(c);
    for (int id : {1, 2}) insertCoded<AnalysisType, std::int32_t>(id);
    for (int id : {32, 20}) insertCoded<AnalysisCode, std::int32_t>(id);
    for (int id : {2, 33, 34}) insertCoded<ElementTopology, std::int32_t>(id);
  }

  template <class T, class K>
  static void insertCoded(int key) {
    KdbRef<T> row;
    ASSERT_TRUE(T::insert(row, static_cast<K>(key)).isOk()) << T::entity.getName() << " " << key;
    ASSERT_TRUE(row->set_name((std::string(T::entity.getName()) + std::to_string(key)).c_str()).isOk());
  }
};

}  // namespace fatest
