// The 16-column real fields of the FEM stream ("%16.8e" with a three-digit exponent) beside the
// same text from std::to_chars, on the mix of values a plate's cards hold: ids and counts, zeros
// and single-precision coordinates, at 100,000 and 1,000,000 fields.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <vector>

#include "trans/krv7zep/stream/zepstream.h"

namespace {

std::vector<double> fieldValues(int n) {
  std::vector<double> v;
  v.reserve(static_cast<size_t>(n));
  for (int i = 0; v.size() < static_cast<size_t>(n); ++i) {
    v.push_back(i + 1.0);                                        // an id
    v.push_back(0.0);                                            // an empty field
    v.push_back(static_cast<float>(0.1 * (i % 1000)));           // a coordinate
    v.push_back(static_cast<float>(0.1 * (i / 1000 % 1000)));    // a coordinate
    v.push_back(24.0);                                           // a type
    v.push_back(i % 7 == 0 ? static_cast<float>(2.1e11) : 1.0);  // a modulus or a count
  }
  v.resize(static_cast<size_t>(n));
  return v;
}

// The reference: to_chars, then the exponent widened to three digits and the text right-aligned.
char* toCharsField(char* out, double v) {
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 8).ptr;
  char* e = static_cast<char*>(std::memchr(text, 'e', static_cast<std::size_t>(end - text)));
  const std::size_t digits = static_cast<std::size_t>(end - (e + 2));
  if (digits < 3) {
    std::memmove(e + 2 + (3 - digits), e + 2, digits);
    std::memset(e + 2, '0', 3 - digits);
    end += 3 - digits;
  }
  const std::size_t n = static_cast<std::size_t>(end - text);
  const std::size_t pad = n < 16 ? 16 - n : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text, n);
  return out + pad + n;
}

void BM_FieldsToChars(benchmark::State& state) {
  const std::vector<double> values = fieldValues(static_cast<int>(state.range(0)));
  std::vector<char> out(values.size() * 16 + 32);
  for (auto _ : state) {
    char* p = out.data();
    for (double v : values) p = toCharsField(p, v);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FieldsStream(benchmark::State& state) {
  const std::vector<double> values = fieldValues(static_cast<int>(state.range(0)));
  std::vector<char> out(values.size() * 16 + 32);
  for (auto _ : state) {
    char* p = out.data();
    for (double v : values) p += zepstream::formatReal(v, p);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FieldsToChars)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldsStream)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
