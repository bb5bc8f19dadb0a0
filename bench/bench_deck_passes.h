// Times the pre-process, store and post-process passes of a deck read into a
// fresh model; the read itself and the tear-down are untimed.
#pragma once

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>

#include "tests/trans/krv7zep/isolated_store.h"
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
#include "trans/krv7zep/deckmodel/cdata.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/main/zepdeck.h"
#include "trans/krv7zep/stream/zepcursor.h"

// The process-wide stores that a read fills, emptied for one run.
struct DeckPassStores {
  ztest::IsolatedStore<GTraC::LoadCase> cases{loadCaseStore()};
  ztest::IsolatedStore<GTraC::Lbc> lbcs{lbcStore()};
  ztest::IsolatedStore<PropertySet> sets{propertySetStore()};
  ztest::IsolatedStore<GTraC::Element> elements{elementStore()};
  ztest::IsolatedStore<GTraC::Node> nodes{nodeStore()};
  ztest::IsolatedStore<GTraC::Field> fields{fieldStore()};
  ztest::IsolatedStore<GTraC::Material> materials{materialStore()};
  ztest::IsolatedStore<GTraC::CoordFrame> frames{coordFrameStore()};
  GroupStore groups;
  MpcStore mpcs;
  CDataStore clientData;
};

// Each iteration reads the deck at path (untimed) and times its passes; items
// processed are state.range(0) an iteration.
inline void benchDeckPasses(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    state.PauseTiming();
    auto stores = std::make_unique<DeckPassStores>();
    auto cursor = std::make_unique<CZepCursor>(path.c_str(), 8);
    cursor->setDeckName(path.c_str());
    auto deck = std::make_unique<CZepDeck>();
    auto model = std::make_unique<CZepFEM>(stores->groups, stores->mpcs, stores->clientData);
    model->setJobName("bench");
    std::streambuf* held = std::cout.rdbuf(nullptr);
    deck->read(*cursor, *model);
    state.ResumeTiming();
    deck->preProcess(*model);
    deck->store(*model);
    deck->postProcess(*model);
    state.PauseTiming();
    std::cout.rdbuf(held);
    deck.reset();
    cursor.reset();
    model.reset();
    stores.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
