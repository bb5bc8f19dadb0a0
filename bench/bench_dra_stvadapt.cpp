// The adapted-mesh import's grid read: the GRID records of one step's GEOM1
// entry, in batches of the 10000-word buffer, into the step's grid mesh, at
// two mesh sizes, beside a plain copy of the same records into ids and
// coordinates. A small in-process server answers from memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "results/DirectAccess/stvadapt.h"
#include "results/DirectAccess/stvapi.h"

namespace {

// Times reading a step's grids through the client against a bare loop that unpacks the same words.
// gridRecords makes the words for both sides, and the server deals them out from a cursor that
// openEntry rewinds, so one server can answer repeated reads. The step list is opened after the
// server is installed and closed before it is removed.
constexpr int kGridWords = 8;  // id, frame, x, y, z, three words

// Ids run from 1 to grids without gaps. Grid 3 becomes 3, 0, the bits of 1.5, 1.0 and -2.0, then
// three zeros.
std::vector<int> gridRecords(int grids) {
  std::vector<int> words;
  words.reserve(static_cast<std::size_t>(grids) * kGridWords);
  for (int g = 1; g <= grids; ++g) {
    const float xyz[3] = {0.5f * g, 1.0f, -2.0f};
    // The coordinates travel as raw float bits in int words; a cast would convert 1.5 to 1
    // instead.
    int bits[3];
    std::memcpy(bits, xyz, sizeof bits);
    const int record[kGridWords] = {g, 0, bits[0], bits[1], bits[2], 0, 0, 0};
    words.insert(words.end(), record, record + kGridWords);
  }
  return words;
}

class AdaptMemoryServer : public StvApiServer {
 public:
  explicit AdaptMemoryServer(int grids) : words(gridRecords(grids)) {}
  void dictQuery(char*, const char*, int* result, int* columns, int* rows, int* error, int* status) override {
    *result = 1;
    *columns = 2;
    *rows = 1;
    *error = *status = 0;
  }
  void dictRow(int, int, int* error) override { *error = 0; }
  // Step 1 in entry 1: both columns read 1.
  void dictValue(int, char* value, int* length, int* number, int* error) override {
    *length = std::snprintf(value, 16, "1");
    *number = *error = 0;
  }
  void getQualifier(char*, const char*, const char*, char* value, int* w1, int* w2, int* w3, int* w4,
                    int* error) override {
    std::snprintf(value, 16, "0.0");
    *w1 = *w2 = *w3 = *w4 = *error = 0;
  }
  void openEntry(char*, const char*, char, char, int* handle, int* number, int* status) override {
    *handle = 1;
    *number = *status = 0;
    cursor_ = 0;
  }
  void closeDatablock(char*, int, char, int* status) override { *status = 0; }
  void recordTypeInfo(char*, int, const StvApiRecordType*, int* w1, int* w2, int* status) override {
    *w1 = *w2 = *status = 0;
  }
  // The count has to equal the stride gridRecords uses, or the records would be cut at the wrong
  // words.
  void formatLength(char*, const char*, int* count, int* status) override {
    *count = kGridWords;
    *status = 0;
  }
  // A short read sets status 1 as the end mark. With 1000 grids a request for 10000 words gets
  // 8000 and status 1; with 100000 grids 80 full batches go out with status 0 and the next request
  // gets 0 words and status 1.
  void readWords(char*, int, int* buffer, int count, int, int* number, int* read, int* status) override {
    *read = std::min(count, static_cast<int>(words.size() - cursor_));
    std::copy_n(words.begin() + static_cast<long>(cursor_), *read, buffer);
    cursor_ += static_cast<std::size_t>(*read);
    *number = 0;
    *status = *read < count ? 1 : 0;
  }
  std::vector<int> words;

 private:
  std::size_t cursor_ = 0;
};

void BM_StvAdaptReadGrids(benchmark::State& state) {
  const int grids = static_cast<int>(state.range(0));
  AdaptMemoryServer server(grids);
  StvApiInstall(&server);
  int count = 0;
  const DraStvAdaptSteps* steps = nullptr;
  if (DraStvAdaptOpen(1, "DRAAPI", &count, &steps) != 0 || count != 1) state.SkipWithError("no step list");
  for (auto _ : state) {
    const DraStvGridMesh* mesh = nullptr;
    // Comparing the count makes a truncated mesh an error instead of a flatteringly fast result.
    if (DraStvAdaptReadGrids(0, &mesh) != 0 || !mesh || mesh->count != grids) state.SkipWithError("no mesh");
    benchmark::DoNotOptimize(mesh);
  }
  DraStvAdaptClose();
  StvApiInstall(nullptr);
  state.SetItemsProcessed(state.iterations() * grids);
}

// The same records copied straight into ids and coordinates.
void BM_PlainGridCopy(benchmark::State& state) {
  const int grids = static_cast<int>(state.range(0));
  const std::vector<int> words = gridRecords(grids);
  for (auto _ : state) {
    // The vectors start empty in each pass, so their growth is part of the timed cost.
    std::vector<int> ids;
    std::vector<float> xyz;
    // The bound admits whole records only; r + 2 below steps over id and frame to x.
    for (std::size_t r = 0; r + kGridWords <= words.size(); r += kGridWords) {
      ids.push_back(words[r]);
      float f[3];
      std::memcpy(f, &words[r + 2], sizeof f);
      xyz.insert(xyz.end(), f, f + 3);
    }
    benchmark::DoNotOptimize(ids.data());
    benchmark::DoNotOptimize(xyz.data());
  }
  state.SetItemsProcessed(state.iterations() * grids);
}

BENCHMARK(BM_StvAdaptReadGrids)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PlainGridCopy)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
