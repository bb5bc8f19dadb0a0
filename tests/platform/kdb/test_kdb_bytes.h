// Random bytes for the page cache's tests, made a word at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Fills [p, p + n) with the words of a splitmix64 sequence that starts from two draws of `rng`:
// uniformly random bytes, the same for the same seed. A step makes eight bytes: the test programs
// are built without optimisation, where a draw of the generator per byte takes most of a test's
// time.
template <class Rng>
void kdbTestRandomBytes(Rng& rng, char* p, std::size_t n) {
  std::uint64_t s = static_cast<std::uint64_t>(rng()) << 32 ^ static_cast<std::uint64_t>(rng());
  for (std::size_t i = 0; i < n; i += 8) {
    s += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    std::memcpy(p + i, &z, n - i < 8 ? n - i : 8);
  }
}
