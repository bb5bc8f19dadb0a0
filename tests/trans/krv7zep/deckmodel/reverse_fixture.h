// Fixture of the reverse-model tests: the process-wide neutral-model stores
// are emptied for each test and given back afterwards; the test's objects
// are deleted.
#pragma once

#include "tests/trans/krv7zep/isolated_store.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "stream_fixture.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"

namespace revtest {

using ztest::IsolatedStore;

class ReverseTest : public StreamTest {
 protected:
  // Declared first so that they are restored last.
  IsolatedStore<GTraC::Lbc> lbcs_{lbcStore()};
  IsolatedStore<GTraC::LoadCase> loadCases_{loadCaseStore()};
  IsolatedStore<GTraC::Group> groups_{groupStore()};
  IsolatedStore<GTraC::Mpc> mpcs_{mpcStore()};
  IsolatedStore<PropertySet> sets_{propertySetStore()};
  IsolatedStore<GTraC::Element> elements_{elementStore()};
  IsolatedStore<GTraC::Node> nodes_{nodeStore()};
  IsolatedStore<GTraC::Field> fields_{fieldStore()};
  IsolatedStore<GTraC::Material> materials_{materialStore()};
  IsolatedStore<GTraC::CoordFrame> frames_{coordFrameStore()};
};

}  // namespace revtest
