// Reading a FEM deck: plate decks of 100,000 and 1,000,000 four-node shells (GNODE, GCOORD,
// GELMNT1, GELREF1 cards and the property cards), each read
//   Floor     plainly: fgets of every line and strtod of every 16-column field;
//   Cursor    by the read cursor alone: every line, its leading field and four real fields;
//   Deck      by the deck reader into the cards of a model, as the reverse translation reads, on
//             one thread and on two (the second argument; run it on two processors).
// Cursor and Deck report their time as a multiple of the floor's (x_floor) and the growth from
// 100,000 to 1,000,000 elements shows in the times. Deck reports the megabytes its node and element
// cards keep as records (cards_MB) beside the megabytes of the values they hold as plain floats
// (values_MB: GNODE 3, GCOORD 4, GELMNT1 8, GELREF1 6 a card).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "tests/e2e/plate_deck.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/krv7zep/main/zepdeck.h"
#include "trans/krv7zep/deckmodel/cdata.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

namespace fs = std::filesystem;

fs::path deckReadDir() { return fs::temp_directory_path() / "krv_bench_deck_read"; }

// The deck of a plate of `elements` shells, 1,000 to a row, written once per run.
std::string deckReadDeck(int elements) {
  static std::map<int, std::string> decks;
  std::string& path = decks[elements];
  if (!path.empty()) return path;
  fs::create_directories(deckReadDir());
  path = (deckReadDir() / ("plate" + std::to_string(elements) + ".fem")).string();
  if (!writePlateDeck(PlateDeck{1000, elements / 1000}, path)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return path;
}

// The floor's time per deck size, for the ratios of the runs after it.
std::map<int, double>& deckReadFloors() {
  static std::map<int, double> floors;
  return floors;
}

void deckReadRatio(benchmark::State& state, int elements, double seconds) {
  const double floor = deckReadFloors()[elements];
  if (floor > 0) state.counters["x_floor"] = seconds / floor;
}

void BM_DeckReadFloor(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  const std::string path = deckReadDeck(elements);
  double sum = 0;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(path.c_str(), "r");
    char line[256];
    char text[17];
    while (f && std::fgets(line, sizeof line, f)) {
      std::size_t len = std::strlen(line);
      while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) --len;
      for (std::size_t at = 8; at < len; at += 16) {
        const std::size_t n = len - at < 16 ? len - at : 16;
        std::memcpy(text, line + at, n);
        text[n] = '\0';
        sum += std::strtod(text, nullptr);
      }
    }
    if (f) std::fclose(f);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(sum);
  deckReadFloors()[elements] = total / static_cast<double>(state.iterations());
}

void BM_DeckReadCursor(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  const std::string path = deckReadDeck(elements);
  double sum = 0;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    CZepCursor cursor(path.c_str(), 8);
    RWCString lead;
    for (cursor.nextCard(); cursor.good(); cursor.nextCard()) {
      cursor.setWidth(8);
      cursor.readString(lead);
      cursor.setWidth(16);
      for (int i = 0; i < 4; ++i) {
        float v = 0;
        cursor.readReal(v);
        sum += v;
      }
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(sum);
  deckReadRatio(state, elements, total / static_cast<double>(state.iterations()));
}

void BM_DeckReadDeck(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  // The threads that read the deck (the second argument).
  zepSetReadThreads(static_cast<int>(state.range(1)));
  const std::string path = deckReadDeck(elements);
  double total = 0;
  double cardBytes = 0;
  for (auto _ : state) {
    // The reader echoes its progress lines: they go nowhere here.
    std::ostringstream sink;
    std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
    const auto t0 = std::chrono::steady_clock::now();
    {
      CZepCursor cursor(path.c_str(), 8);
      cursor.setDeckName(path.c_str());
      CZepDeck deck;
      GroupStore groups;
      MpcStore mpcs;
      CDataStore clientData;
      CZepFEM model(groups, mpcs, clientData);
      deck.read(cursor, model);
      if (deck.status() != 0) state.SkipWithError("the deck did not read");
      std::size_t words = 0;
      for (std::size_t p = 0; p < deck.factory().numPrototypes(); ++p)
        words += deck.factory().instancesAt(p).recordWords();
      cardBytes = 4.0 * static_cast<double>(words);
      infoStream.close();
      errorStream.close();
      infoStream.setEcho(0);
      errorStream.setEcho(0);
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout.rdbuf(out);
  }
  zepSetReadThreads(0);
  deckReadRatio(state, elements, total / static_cast<double>(state.iterations()));
  state.counters["threads"] = static_cast<double>(state.range(1));
  const PlateDeck plate{1000, elements / 1000};
  state.counters["cards_MB"] = cardBytes / 1e6;
  state.counters["values_MB"] = 4.0 * (7.0 * plate.nodes() + 14.0 * plate.elements()) / 1e6;
}

void deckReadSizes(benchmark::internal::Benchmark* b) {
  b->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DeckReadFloor)->Apply(deckReadSizes);
BENCHMARK(BM_DeckReadCursor)->Apply(deckReadSizes);
BENCHMARK(BM_DeckReadDeck)
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(deckReadDir());
  return 0;
}
