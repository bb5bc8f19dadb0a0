// Fixture of the beam display tests: standard topologies, a group and a
// viewport, the option catalogue; bars with their own regions and sections.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fa/beamsect/dbbeamsect.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "elementprops/results/EpGetElemProps.h"
#include "tests/db/util/catalogtest.h"
#include "tests/fem/femtopotest.h"

namespace blplottest {

// The section id counter, the element property data and the association cache outlive a single
// test, so they are reset on both sides of each one. The base session is set up before these
// resets and taken down after them. The static helpers build the model and return ids for the
// calls under test.
class BlPlotPointsTest : public femtopotest::FemTopoSession {
 protected:
  void SetUp() override {
    FemTopoSession::SetUp();
    BLSectionIdCounter = -1;
    EpElemPropsCleanup();
    DbStopElementAssociationCache();
    catalogtest::insertGroupsAndCurrentViewport(1);
    catalogtest::insertOptionCatalogue();
  }
  void TearDown() override {
    BLSectionIdCounter = -1;
    EpElemPropsCleanup();
    DbStopElementAssociationCache();
    FemTopoSession::TearDown();
  }
  // A two-node bar between the points; with an orientation vector, in a
  // region of its own that holds it.
  static int bar(const float a[3], const float b[3], const float* orientation) {
    // The checks in here are EXPECT and not ASSERT, because a fatal assertion can only be used in
    // a function returning void.
    const float xyz[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    int nodes[2] = {0, 0}, frames[2] = {0, 0}, dup = 0;
    EXPECT_EQ(DbFCreateNodes(2, frames, frames, xyz, 0, nodes, &dup), 0);
    const int topology = 2, zero = 0;
    int id = 0, conflict = 0;
    EXPECT_EQ(DbFCreateElems(1, 2, &topology, &zero, &zero, nodes, 0, &id, &conflict), 0);
    if (orientation) {
      // The region takes the element's id, so a test can pass the result of bar as a region id
      // too. Without an orientation no region exists under that id.
      EXPECT_EQ(DbCreatePhysPropRegion(id, ("r" + std::to_string(id)).c_str(), 20, 1, 37, 1, 1, 6), 0);
      EXPECT_EQ(DbCreatePhysPropValue(id, 6, 0, 2, 0, orientation, "", 0, 0, 0), 0);
      EXPECT_EQ(DbAssociateElementToRegion(id, id), 0);
    }
    return id;
  }
  static int section(const char* type, std::vector<float> dims) {
    // Each dimension goes in with kind 3 and field 0; the number of dims must suit the type, for
    // example two for BAR.
    const std::vector<int> kinds(dims.size(), 3), fields(dims.size(), 0);
    int id = 0;
    EXPECT_EQ(
        BLCreateStdBeamSection(type, "s", static_cast<int>(dims.size()), kinds.data(), dims.data(), fields.data(), &id),
        0);
    return id;
  }
  struct Out {
    std::vector<float> points, first, second, positions, offsets;
    std::vector<int> loops;
    explicit Out(int stations, int n) {
      const size_t s = static_cast<size_t>(stations);
      // Two coordinates per point, n points per station: Out(2, 5) holds 20 floats, and station s
      // starts at word 10 * s. The -9 and -1 fills make words that were never written stand out.
      points.assign(2 * static_cast<size_t>(n) * s, -9.0f);
      first.assign(3 * s, -9.0f);
      second.assign(3 * s, -9.0f);
      positions.assign(3 * s, -9.0f);
      offsets.assign(2 * s, -9.0f);
      loops.assign(2, -1);
    }
  };
  static void expectNear(const float* got, std::vector<float> want, const char* what) {
    // Only as many words as want holds are compared, so got must be at least that long and
    // anything beyond it goes unchecked.
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-4) << what << " word " << k;
  }
};

}  // namespace blplottest
