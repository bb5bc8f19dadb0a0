// Fixture of the load and MPC writer tests: emptied model stores, a small
// mesh with FEM numbers, and a FEM stream on a scratch file.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/file_bytes.h"
#include "tests/trans/krv7zep/isolated_store.h"
#include "tests/trans/krv7zep/stream_state.h"
#include "tests/trans/krv7zep/writer/writer_fixture.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/loadcollections.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/accelerationwriter.h"

namespace loadtest {

inline std::string fileText(const std::string& path) { return krvTestFileBytes(path); }

// "  1.50000000e+000" style field of the stream.
using wtest::f;

// Base of the load and MPC writer tests. Tests build a mesh and loads with the helpers, call a
// writer on fem_, and compare what output() returns. The stores are isolated as members, before
// the constructor body runs.
class LoadWriterTest : public ::testing::Test {
 private:
  // Made first and gone last: the message streams' width and echo are put back.
  ztest::StreamStateGuard streamState_;

 protected:
  LoadWriterTest() {
    const char* env = std::getenv("KRV_TEST_TMP");
    std::string dir = env && *env ? env : "/tmp";
    mkdir(dir.c_str(), 0755);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name are part of the file name, so two tests do not write to the same file.
    path_ = dir + "/loads_" + info->test_suite_name() + "_" + info->name() + ".fem";
    // Slashes in the test's own part of the path, as parameterised names have, become underscores.
    // The comparison by address spares the directory and the slash right after it.
    for (char& c : path_)
      if (c == '/' && &c > &path_[dir.size()]) c = '_';
    fem_.open(path_.c_str());
    fem_.setIntWidth(8);
    // Echo sends the messages to standard output, where the tests capture them; the width of 8
    // gives the padding of numbers they expect.
    infoStream.setEcho(1);
    infoStream.setIntWidth(8);
    // The collected cards are kept outside the fixture, so they are cleared before and after each
    // test, or cards of one would show up in the next.
    clearBEISTE();
    clearBNBCD();
    clearBNACCLO();
  }
  ~LoadWriterTest() override {
    clearBEISTE();
    clearBNBCD();
    clearBNACCLO();
    // The fixture owns the property sets that element() makes.
    for (PropertySet* p : sets_) delete p;
  }

  // Closes the stream before reading the file, so call it after the last write.
  std::string output() {
    fem_.close();
    return fileText(path_);
  }

  // id is how loads and elements refer to the node, number is what the cards show. Tests give
  // different values to tell the two apart.
  GTraC::Node* node(int id, float x, float y, float z, int number) {
    auto* n = new GTraC::Node(id, x, y, z, 0, 0);
    n->setAltID(number);
    nodeStore().insert(n);
    return n;
  }
  // Without a property set the writers have just the element's shape to go by. The set's id is the
  // element's id plus 1000.
  GTraC::Element* element(int id, int shape, std::vector<int> nodeIds, int number, bool withSet = true) {
    auto* e = new GTraC::Element(id, shape, static_cast<int>(nodeIds.size()), nodeIds.data());
    e->setAltID(number);
    if (withSet) {
      sets_.push_back(new PropertySet(id + 1000, 2, 0, 0, 0, 0, 0, 0));
      e->setPropertySet(sets_.back());
    }
    elementStore().insert(e);
    return e;
  }
  // An LBC in the global frame, inserted into the LBC store.
  GTraC::Lbc* lbc(int id, int type, int applicType, int dim, const char* name) {
    auto* l = new GTraC::Lbc(id);
    l->setApplicRegion(type, applicType, 1, dim, 0);
    l->setName(name);
    lbcStore().insert(l);
    return l;
  }
  // A scalar uses x alone; with vector set, all three components count.
  static void real(GTraC::Lbc* l, int id, float x, float y = 0, float z = 0, bool vector = false) {
    const float v[3] = {x, y, z};
    l->setVariable(LoadVariable(id, LoadVariable::REAL_VAL, v, vector ? 1 : 0, 0));
  }

  ztest::IsolatedStore<GTraC::Node> nodes_{nodeStore()};
  ztest::IsolatedStore<GTraC::Element> elements_{elementStore()};
  ztest::IsolatedStore<GTraC::Lbc> lbcs_{lbcStore()};
  ztest::IsolatedStore<GTraC::LoadCase> cases_{loadCaseStore()};
  ztest::IsolatedStore<GTraC::Mpc> mpcs_{mpcStore()};
  std::vector<PropertySet*> sets_;
  std::string path_;
  zepstream fem_;
};

}  // namespace loadtest
