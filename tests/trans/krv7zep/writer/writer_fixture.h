// Fixture of the forward writer tests: isolated model stores, a current
// parameter set and a FEM stream on a scratch file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../isolated_store.h"
#include "tests/file_bytes.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/param_set.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/nodeframes.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace wtest {

// Builds a path for the running test, such as writer_Suite_Test_fem for the suffix "fem", so two
// tests or two streams of one test do not share a file. It needs a running test: outside one,
// current_test_info() is null. An unset or empty KRV_TEST_TMP falls back to the /tmp directory.
inline std::string scratch(const std::string& suffix) {
  const char* env = std::getenv("KRV_TEST_TMP");
  std::string dir = env && *env ? env : "/tmp/krv_writer_tests";
  std::filesystem::create_directories(dir);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("writer_") + info->test_suite_name() + "_" + info->name() + "_" + suffix;
  // Parameterized tests carry slashes in their names, which would otherwise be taken as
  // directories that do not exist.
  for (auto& c : name)
    if (c == '/') c = '_';
  return dir + "/" + name;
}

inline std::string slurp(const std::string& path) { return krvTestFileBytes(path); }

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The 16-column field of a real as the writer formats it.
inline std::string f(double v) { return zepstream::formatReal(v); }
// Expected text of a card: four fields to a line, each further line opened by eight blanks. Five
// values thus give four fields, a line break, the blanks and one field. The keyword is not padded,
// so the caller passes it at full width, and no newline ends the text.
inline std::string card(const char* keyword, std::vector<double> values) {
  std::string s = keyword;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0 && i % 4 == 0) s += "\n        ";
    s += f(values[i]);
  }
  return s;
}

class WriterTest : public ::testing::Test {
 protected:
  // The store members below are constructed before SetUp runs, so the parameter set is inserted
  // once they are in place. errorStream and infoStream are shared by the whole program, which is
  // why they are pointed at files of this test and closed again in TearDown. A failed open stops
  // the test before its body.
  void SetUp() override {
    clearReservedTransformationNumbers();
    params_ = new GTraC::ParamSet(1);
    paramSetStore().insert(params_);
    paramSetStore().setCurrent(params_);
    femPath_ = scratch("fem");
    errPath_ = scratch("err");
    mlgPath_ = scratch("mlg");
    ASSERT_EQ(fem_.open(femPath_.c_str()), 0);
    ASSERT_EQ(errorStream.open(errPath_.c_str()), 0);
    ASSERT_EQ(infoStream.open(mlgPath_.c_str()), 0);
    errorStream.setEcho(0);
    infoStream.setEcho(0);
  }
  void TearDown() override {
    clearReservedTransformationNumbers();
    fem_.close();
    errorStream.close();
    infoStream.close();
    // TearDown runs before the members are destroyed, so the current set is reset while paramSets_
    // still exists.
    paramSetStore().setCurrent(nullptr);
  }

  // The entry's second argument tells the kind: 4 puts the value in the string slot, 1 in
  // addInteger puts it in the last one.
  void addString(const char* name, const char* value) {
    params_->addEntry(GTraC::ParamSetEntry(name, 4, 0.0f, value, 0));
  }
  void addInteger(const char* name, int value) { params_->addEntry(GTraC::ParamSetEntry(name, 1, 0.0f, "", value)); }

  // Closes the stream before reading so that everything written is in the file. Call it after the
  // last write of the test; the same holds for errText and mlgText.
  std::string femText() {
    fem_.close();
    return slurp(femPath_);
  }
  std::string errText() {
    errorStream.close();
    return slurp(errPath_);
  }
  std::string mlgText() {
    infoStream.close();
    return slurp(mlgPath_);
  }

  GTraC::Node* node(int id, float x = 0, float y = 0, float z = 0) {
    auto* n = new GTraC::Node(id, x, y, z, 0, 0);
    nodeStore().insert(n);
    return n;
  }
  // The node count comes from the list itself. The element enters its store first, and the
  // property set then refers to it by id, not by pointer.
  GTraC::Element* element(int id, int shape, std::vector<int> nodes, PropertySet* set = nullptr) {
    auto* e = new GTraC::Element(id, shape, static_cast<int>(nodes.size()), nodes.data());
    elementStore().insert(e);
    if (set) {
      set->addElementById(id);
    }
    return e;
  }
  // The parameters are ordered by how often tests set them, not as the constructor takes them:
  // geometric comes before cond and formulation there.
  PropertySet* propertySet(int id, int cond, int formulation = 0, int geometric = 0, int lamination = 0) {
    auto* s = new PropertySet(id, 27, 0, geometric, cond, formulation, lamination, 0);
    s->setIncomplete(false);
    propertySetStore().insert(s);
    return s;
  }

  ztest::IsolatedStore<GTraC::Node> nodes_{nodeStore()};
  ztest::IsolatedStore<GTraC::Element> elements_{elementStore()};
  ztest::IsolatedStore<PropertySet> sets_{propertySetStore()};
  ztest::IsolatedStore<GTraC::Group> groups_{groupStore()};
  ztest::IsolatedStore<GTraC::Material> materials_{materialStore()};
  ztest::IsolatedStore<GTraC::CoordFrame> frames_{coordFrameStore()};
  ztest::IsolatedStore<GTraC::Lbc> lbcs_{lbcStore()};
  ztest::IsolatedStore<GTraC::ParamSet> paramSets_{paramSetStore()};
  GTraC::ParamSet* params_ = nullptr;
  zepstream fem_;
  std::string femPath_, errPath_, mlgPath_;
};

}  // namespace wtest
