// Compact page form at 64 and 1,024 record pages of 128 KB (8 and 128 MB), encoded with the
// processor's byte shuffles and with word arithmetic only, and decoded back, beside a plain copy
// of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kdb/src/kdb_internal.h"

namespace {

// Measures a page codec by running it over synthetic record pages, one page at a time through a
// single reused output buffer. The encoder is a template argument, so both variants share one
// loop. The decoder works on pages encoded before its timing starts. Encode, decode and plain copy
// count uncompressed input bytes, so their rates can be compared directly.
constexpr std::size_t kPageCodecBenchPage = 131072;

// Node-like records of 64 bytes (a header, an id, coordinates) in consecutive pages.
std::vector<char> pageCodecBenchPages(std::size_t pages) {
  std::vector<char> bytes(pages * kPageCodecBenchPage, 0);
  // A page holds 131072 / 64 = 2048 records, so no record crosses a page boundary.
  for (std::size_t i = 0; i + 64 <= bytes.size(); i += 64) {
    const auto k = static_cast<std::int32_t>(i / 64);
    const std::int32_t head[3] = {56, 3, 1000 + k};
    // The position follows the record number: k = 2003 gives x = 0.1 * 2 - 0.1 = 0.1 and y = 0.2.
    const double xyz[3] = {0.1 * (k % 1001), 0.1 * (k / 1001), 0.0};
    std::memcpy(bytes.data() + i, head, sizeof head);
    std::memcpy(bytes.data() + i + 16, xyz, sizeof xyz);
    bytes[i + 52] = 1;
  }
  return bytes;
}

template <bool (*Encode)(const char*, std::size_t, KdbPageBytes&)>
void BM_PageEncode(benchmark::State& state) {
  const auto pages = static_cast<std::size_t>(state.range(0));
  const std::vector<char> bytes = pageCodecBenchPages(pages);
  KdbPageBytes out;
  std::size_t stored = 0;
  for (auto _ : state) {
    // Reset on every pass so that the counter reports the size of one pass, not a sum over
    // iterations.
    stored = 0;
    for (std::size_t p = 0; p < pages; ++p) {
      // A page for which Encode returns false adds nothing to the stored size.
      if (Encode(bytes.data() + p * kPageCodecBenchPage, kPageCodecBenchPage, out)) stored += out.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["stored_MB"] = static_cast<double>(stored) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_PageDecode(benchmark::State& state) {
  const auto pages = static_cast<std::size_t>(state.range(0));
  const std::vector<char> bytes = pageCodecBenchPages(pages);
  std::vector<KdbPageBytes> compact(pages);
  // An empty entry marks a page that was not encoded; the timed loop skips it.
  for (std::size_t p = 0; p < pages; ++p)
    if (!kdbPageEncode(bytes.data() + p * kPageCodecBenchPage, kPageCodecBenchPage, compact[p])) compact[p].clear();
  std::vector<char> out(kPageCodecBenchPage);
  // Unlike the stored size above, this sum runs over all iterations, which is why the check after
  // the loop multiplies by the iteration count.
  std::size_t decoded = 0;
  for (auto _ : state) {
    for (std::size_t p = 0; p < pages; ++p) {
      std::size_t n = 0;
      if (!compact[p].empty() &&
          kdbPageDecode(compact[p].data(), compact[p].size(), out.data(), kPageCodecBenchPage, &n))
        decoded += n;
      benchmark::DoNotOptimize(out.data());
    }
  }
  // One skipped or failed page leaves the sum short and turns the run into an error.
  if (decoded != state.iterations() * bytes.size()) state.SkipWithError("a page did not decode");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_PlainCopy(benchmark::State& state) {
  const auto pages = static_cast<std::size_t>(state.range(0));
  const std::vector<char> bytes = pageCodecBenchPages(pages);
  std::vector<char> out(kPageCodecBenchPage);
  for (auto _ : state) {
    for (std::size_t p = 0; p < pages; ++p) {
      std::memcpy(out.data(), bytes.data() + p * kPageCodecBenchPage, kPageCodecBenchPage);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

}  // namespace

BENCHMARK(BM_PageEncode<kdbPageEncode>)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageEncode<kdbPageEncodePortable>)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDecode)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
