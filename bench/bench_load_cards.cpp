// Store pass of the element load cards. A generated deck of n four-node
// shells carries one pressure (BEUSLO), one element temperature (BEISTE)
// and one volume load (BEUVLO) card per shell, all of one load case, and a
// nodal acceleration (BNACCLO) per node; one iteration reads the deck and
// runs its passes into a fresh model. Sizes 1,000, 10,000 and 100,000
// shells show how the cost grows with the model (10x and 100x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/plate_deck.h"
#include "bench/bench_deck_passes.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

// A field as the FEM stream writes it.
std::string loadBenchField(double v) { return zepstream::formatReal(v); }

std::string loadBenchCard(const char* keyword, const std::vector<std::vector<double>>& lines) {
  std::string out;
  for (size_t l = 0; l < lines.size(); ++l) {
    char lead[16];
    std::snprintf(lead, sizeof lead, "%-8s", l == 0 ? keyword : "");
    out += lead;
    for (double v : lines[l]) out += loadBenchField(v);
    out += '\n';
  }
  return out;
}

// The deck of n shells (as the plate deck numbers them) with its load cards.
std::string loadBenchDeck(int n) {
  static std::map<int, std::string> decks;
  std::string& path = decks[n];
  if (!path.empty()) return path;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "krv_bench_load_cards";
  std::filesystem::create_directories(dir);
  path = (dir / ("loads_" + std::to_string(n) + ".fem")).string();
  const PlateDeck plate{n >= 1000 ? 100 : n, n >= 1000 ? n / 100 : 1};
  std::ostringstream deck;
  for (int k = 1; k <= plate.nodes(); ++k) deck << loadBenchCard("GCOORD", {{double(k), plate.x(k), plate.y(k), 0}});
  for (int e = 1; e <= plate.elements(); ++e) {
    int c[4];
    plate.corners(e, c);
    deck << loadBenchCard("GELMNT1",
                          {{double(e), double(e), 24, 0}, {double(c[0]), double(c[1]), double(c[2]), double(c[3])}});
  }
  for (int e = 1; e <= plate.elements(); ++e) {
    deck << loadBenchCard("BEUSLO", {{1, 1, 0, 0}, {double(e), 1, 0, 1}, {double(e % 7), 0, 0, 0}});
    deck << loadBenchCard("BEISTE", {{1, 1, 0, 0}, {double(e), 4, 0, 10}, {11, 12, 13, 0}});
    deck << loadBenchCard("BEUVLO", {{1, 0, 0, 0}, {double(e), 3, 0, 0}, {0, -9.81, 0, 0}});
  }
  for (int k = 1; k <= plate.nodes(); ++k)
    deck << loadBenchCard("BNACCLO", {{1, 0, 0, 0}, {double(k), 6, 0, 0}, {0, 0, 0, 1}});
  deck << loadBenchCard("IEND", {{0, 0, 0, 0}});
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f) {
    const std::string text = deck.str();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return path;
}

void BM_ElementLoadCardsStorePass(benchmark::State& state) {
  benchDeckPasses(state, loadBenchDeck(static_cast<int>(state.range(0))));
}

}  // namespace

BENCHMARK(BM_ElementLoadCardsStorePass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
