// Fixture of the card tests: a fixture deck is copied to the scratch
// directory, read by the FEM deck and run through the passes into a reverse
// model over emptied process-wide stores, which are restored afterwards. The
// process-wide warning and error counts start at 0, as in a run of the
// translator, and are set back to 0 afterwards.
#pragma once

#include "tests/file_bytes.h"
#include "tests/trans/krv7zep/isolated_store.h"
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/trans/krv7zep/stream_state.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/main/zepdeck.h"
#include "trans/krv7zep/deckmodel/assoc_records.h"
#include "trans/krv7zep/deckmodel/cdata.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace cardtest {

using ztest::IsolatedStore;

inline std::string readText(const std::string& path) { return krvTestFileBytes(path); }

inline std::string scratchDir() {
  const char* env = std::getenv("KRV_TEST_TMP");
  std::string dir = env && *env ? env : "/tmp";
  mkdir(dir.c_str(), 0755);
  dir += "/cards";
  mkdir(dir.c_str(), 0755);
  return dir;
}

class CardDeckTest : public ::testing::Test {
 private:
  // Made first and gone last: the message streams' width and echo are put back.
  ztest::StreamStateGuard streamState_;

 protected:
  CardDeckTest() { CMessageLog::resetCounts(); }
  ~CardDeckTest() override {
    CMessageLog::resetCounts();
    deck_.reset();
    cursor_.reset();
    model_.reset();
    std::vector<CData*> records;
    DbObjectStoreIterator<CData> it(clientData_);
    while (CData* r = it()) records.push_back(r);
    for (CData* r : records) delete r;
    std::vector<GTraC::Mpc*> mpcs;
    DbObjectStoreIterator<GTraC::Mpc> m(mpcs_);
    while (GTraC::Mpc* x = m()) mpcs.push_back(x);
    std::sort(mpcs.begin(), mpcs.end());
    mpcs.erase(std::unique(mpcs.begin(), mpcs.end()), mpcs.end());
    for (GTraC::Mpc* x : mpcs) delete x;
  }

  // Copies tests/data/krv7zep/cards/<name> to a scratch file named after the
  // test and reads it; standard output of the read is kept in readOut_.
  void readDeck(const std::string& name) {
    readDeckText(name, readText(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/cards/" + name));
  }
  // Reads the deck `text` from a scratch file named after the test and name.
  void readDeckText(const std::string& name, const std::string& text) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string file = std::string(info->test_suite_name()) + "_" + info->name() + "_" + name;
    for (char& c : file)
      if (c == '/') c = '_';
    deckPath_ = scratchDir() + "/" + file;
    std::ofstream(deckPath_, std::ios::binary) << text;
    cursor_ = std::make_unique<CZepCursor>(deckPath_.c_str(), 8);
    cursor_->setDeckName(deckPath_.c_str());
    deck_ = std::make_unique<CZepDeck>();
    model_ = std::make_unique<CZepFEM>(groups_, mpcs_, clientData_);
    model_->setJobName("db_deck");
    // A read that throws ends the capture too, so that the next test's read can capture.
    ::testing::internal::CaptureStdout();
    try {
      deck_->read(*cursor_, *model_);
    } catch (...) {
      readOut_ = ::testing::internal::GetCapturedStdout();
      throw;
    }
    readOut_ = ::testing::internal::GetCapturedStdout();
    infoStream.setEcho(0);
    errorStream.setEcho(0);
  }

  void preProcess() { deck_->preProcess(*model_); }
  void store() {
    ::testing::internal::CaptureStdout();
    try {
      deck_->store(*model_);
    } catch (...) {
      storeOut_ = ::testing::internal::GetCapturedStdout();
      throw;
    }
    storeOut_ = ::testing::internal::GetCapturedStdout();
  }
  void postProcess() { deck_->postProcess(*model_); }
  void passes() {
    preProcess();
    store();
    postProcess();
  }
  // Closes the message files; their texts.
  std::string mlg() {
    infoStream.close();
    return readText(deckPath_ + ".mlg");
  }
  std::string err() {
    errorStream.close();
    return readText(deckPath_ + ".err");
  }
  std::string rej() { return readText(deckPath_ + ".rej"); }

  template <class Card>
  Card* card(const char* keyword, size_t i = 0) {
    return static_cast<Card*>((*deck_->factory().instances(keyword))[i]);
  }
  size_t count(const char* keyword) { return deck_->factory().instances(keyword)->entries(); }

  // Declared first so that they are restored last.
  IsolatedStore<GTraC::LoadCase> loadCases_{loadCaseStore()};
  IsolatedStore<PropertySet> sets_{propertySetStore()};
  IsolatedStore<GTraC::Element> elements_{elementStore()};
  IsolatedStore<GTraC::Node> nodes_{nodeStore()};
  IsolatedStore<GTraC::Field> fields_{fieldStore()};
  IsolatedStore<GTraC::Material> materials_{materialStore()};
  IsolatedStore<GTraC::CoordFrame> frames_{coordFrameStore()};
  IsolatedStore<GECCENAssoc> starts_{geccenStartStore()};
  IsolatedStore<GECCENAssoc> middles_{geccenMidStore()};
  IsolatedStore<GECCENAssoc> ends_{geccenEndStore()};
  IsolatedStore<TRANSNOAssoc> transnos_{transnoAssocStore()};
  GroupStore groups_;
  MpcStore mpcs_;
  CDataStore clientData_;

  std::string deckPath_;
  std::string readOut_;
  std::string storeOut_;
  std::unique_ptr<CZepCursor> cursor_;
  std::unique_ptr<CZepDeck> deck_;
  std::unique_ptr<CZepFEM> model_;
};

}  // namespace cardtest
