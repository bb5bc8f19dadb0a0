// Fixture of the element-property and application-region tests: an open
// session on a fresh model database holding a small option catalogue.
#pragma once

#include <cstdint>
#include <string>

#include "tests/db/pref/dbmodeltest.h"
#include "tests/db/util/catalogtest.h"

namespace fatest {

class FaDbTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    catalogtest::insertOptionCatalogue();
    for (int id : {2, 33, 34}) insertCoded<ElementTopology, std::int32_t>(id);
  }

  template <class T, class K>
  static void insertCoded(int key) {
    catalogtest::insertCoded<T, K>(key);
  }
};

}  // namespace fatest
