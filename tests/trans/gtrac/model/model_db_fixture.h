// Fixture of the model database tests: fresh model databases with a small
// catalogue (groups, a current viewport, element topologies, option codes,
// material codes, one constitutive model) and the process-wide stores
// emptied for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "db/fem/elem/elemtopcache.h"
#include "tests/db/util/catalogtest.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/trans/krv7zep/isolated_store.h"
#include "trans/gtrac/model/beam.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"

namespace modeldbtest {

// The model's process-wide stores, empty while alive.
struct IsolatedModel {
  ztest::IsolatedStore<GTraC::CoordFrame> frames{coordFrameStore()};
  ztest::IsolatedStore<GTraC::Node> nodes{nodeStore()};
  ztest::IsolatedStore<GTraC::Element> elements{elementStore()};
  ztest::IsolatedStore<GTraC::Material> materials{materialStore()};
  ztest::IsolatedStore<PropertySet> sets{propertySetStore()};
  ztest::IsolatedStore<GTraC::Field> fields{fieldStore()};
  ztest::IsolatedStore<Beam> beams{beamStore()};
};

class ModelDbTest : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    dbtest::SessionTest::SetUp();
    model_ = std::make_unique<IsolatedModel>();
  }
  void TearDown() override {
    dbtest::SessionTest::TearDown();
    model_.reset();
  }

  // Creates and opens a fresh database under the test's name and suffix.
  void openFresh(const std::string& suffix) {
    if (DbIsOpen()) {
      ASSERT_EQ(DbCloseDatabase(), 0);
    }
    const std::string path = dbtest::scratchPath(suffix + ".db");
    dbtest::createModelDb(path);
    ASSERT_EQ(open(path), 0);
    DbElemTopCacheReset();
    catalogtest::insertOptionCatalogue();

    KdbRef<AnalysisCode> code;
    ASSERT_TRUE(AnalysisCode::lookup(code, 32).isOk());
    KdbRef<ConstitutiveModel> model;
    ASSERT_TRUE(ConstitutiveModel::insert(model, 1, code).isOk());
    ASSERT_TRUE(model->set_name("Linear Elastic").isOk());
    ASSERT_TRUE(model.update().isOk());

    catalogtest::insertGroupsAndCurrentViewport(2);

    struct Topology {
      int code;
      const char* name;
      int dimensionality, nodes, shape;
    };
    const Topology topologies[] = {
        {2, "BAR2", 1, 2, 2}, {3, "TRI3", 2, 3, 3}, {4, "QUAD4", 2, 4, 4}, {28, "HEX8", 3, 8, 8}};
    for (const Topology& t : topologies)
      ASSERT_EQ(DbFCreateElemTopology(t.code, t.name, t.dimensionality, 1, t.nodes, t.nodes, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      t.shape, t.code, nullptr, nullptr, nullptr, nullptr, nullptr),
                0)
          << t.name;
  }

  template <class T, class K>
  static void insertCoded(int key) {
    catalogtest::insertCoded<T, K>(key);
  }

  // Empties the stores again (a second read into fresh stores).
  void resetModel() {
    model_.reset();
    model_ = std::make_unique<IsolatedModel>();
  }

  std::unique_ptr<IsolatedModel> model_;
};

}  // namespace modeldbtest
