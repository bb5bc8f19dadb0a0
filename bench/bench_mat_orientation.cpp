// Anisotropic material fills at 1x, 10x and 100x the elements of a property
// set: one orientation card per element (membrane by an angle word, solid
// by a spherical orientation system, which adds one frame per element),
// then the cards numbered for the file and written.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/materialcollections.h"
#include "trans/krv7zep/cards/morsmelcard.h"
#include "trans/krv7zep/cards/morssolcard.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

// Deletes what a benchmark put into a process-wide store.
template <class T>
void matBenchEmpty(DbObjectStore<T>& store) {
  std::vector<T*> held;
  DbObjectStoreIterator<T> it(store);
  while (T* o = it()) held.push_back(o);
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  store.resize(0);
  for (T* o : held) delete o;
}

// A set of n elements of `shape` over a row of nodes.
PropertySet* matBenchSet(int n, int shape, int condensation) {
  const int perElement = shape == 8 ? 8 : 4;
  auto* set = new PropertySet(1, 27, 0, 0, condensation, 1, 0, 0);
  set->setIncomplete(false);
  set->setName("bench");
  propertySetStore().insert(set);
  int nodeId = 0;
  for (int e = 1; e <= n; ++e) {
    std::vector<int> ids;
    for (int k = 0; k < perElement; ++k) {
      ++nodeId;
      nodeStore().insert(new GTraC::Node(nodeId, 1.0f + e + (k & 1), 1.0f + ((k >> 1) & 1), 1.0f + (k >> 2), 0, 0));
      ids.push_back(nodeId);
    }
    elementStore().insert(new GTraC::Element(e, shape, perElement, ids.data()));
    set->addElementById(e);
  }
  return set;
}

void matBenchClear() {
  clearMTRMEL();
  clearMTRSOL();
  clearBNTRCOS();
  matBenchEmpty(propertySetStore());
  matBenchEmpty(elementStore());
  matBenchEmpty(nodeStore());
  matBenchEmpty(coordFrameStore());
}

void BM_MorsmelFillByAngle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PropertySet* set = matBenchSet(n, 4, 35);
  set->setWord(PropertyWord(20, 1, 30.0f));
  GTraC::Material material(5, 4, 3, 5, 0, "membrane", "");
  zepstream out;
  for (auto _ : state) {
    CZepMORSMELCard card;
    card.fromMaterial(set, &material);
    numberMaterialOrientationCards([n](int id) { return n + 1 - id; });
    writeAllMTRMEL(out);
    clearMTRMEL();
  }
  state.SetItemsProcessed(state.iterations() * n);
  matBenchClear();
}
BENCHMARK(BM_MorsmelFillByAngle)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

void BM_MorssolFillBySphericalSystem(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PropertySet* set = matBenchSet(n, 8, 30);
  const float origin[3] = {0, 0, 0};
  auto* sphere = new GTraC::CoordFrame(1, 3, origin, nullptr);
  coordFrameStore().insert(sphere);
  set->setWord(PropertyWord(21, 9, sphere));
  GTraC::Material material(8, 3, 3, 3, 0, "solid", "");
  zepstream out;
  for (auto _ : state) {
    CZepMORSSOLCard card;
    card.fromMaterial(set, &material);
    writeAllMTRSOL(out);
    writeAllBNTRCOS(out);
    state.PauseTiming();
    clearMTRSOL();
    clearBNTRCOS();
    // The frames made for the elements go again, the orientation system stays.
    std::vector<GTraC::CoordFrame*> made;
    DbObjectStoreIterator<GTraC::CoordFrame> it(coordFrameStore());
    while (GTraC::CoordFrame* f = it())
      if (f != sphere) made.push_back(f);
    coordFrameStore().resize(0);
    coordFrameStore().insert(sphere);
    for (GTraC::CoordFrame* f : made) delete f;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  matBenchClear();
}
BENCHMARK(BM_MorssolFillBySphericalSystem)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
