// Numbers by index, kept in chunks of 2^Bits that store runs instead of values.
//
// A chunk whose numbers rise by one from its first, or rise by one in two stretches (as numbers
// that step from one block of a run to the next do), keeps only where each stretch starts; the
// first number out of that step gives the chunk its array, which it keeps until it is cut back to
// numbers in step. A lookup reads the chunk and at most one entry of its array; growing never
// copies the numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace GTraC {

template <unsigned Bits>
class RunChunked {
 public:
  static constexpr std::uint32_t kChunk = 1u << Bits;

  RunChunked() = default;
  RunChunked(const RunChunked& other) { copyFrom(other); }
  RunChunked& operator=(const RunChunked& other) {
    if (this != &other) {
      clear();
      copyFrom(other);
    }
    return *this;
  }
  RunChunked(RunChunked&&) noexcept = default;
  RunChunked& operator=(RunChunked&&) noexcept = default;
  ~RunChunked() = default;

  std::uint32_t size() const { return size_; }
  std::uint32_t get(std::uint32_t i) const {
    const Chunk& c = chunks_[i >> Bits];
    const std::uint32_t at = i & (kChunk - 1);
    return c.values ? c.values[at] : c.base[at >= c.split ? 1 : 0] + at;
  }
  // Adds v at the end; returns its index.
  std::uint32_t push(std::uint32_t v) {
    const std::uint32_t at = size_ & (kChunk - 1);
    if (at == 0) {
      chunks_.push_back(Chunk{{v, 0}, kChunk, nullptr});
      return size_++;
    }
    Chunk& c = chunks_.back();
    if (!c.values && c.base[at >= c.split ? 1 : 0] + at != v) {
      if (c.split == kChunk) {
        c.split = at;
        c.base[1] = v - at;
      } else {
        spell(c, at);
      }
    }
    if (c.values) c.values[at] = v;
    return size_++;
  }
  // Keeps the first n numbers.
  void truncate(std::uint32_t n) {
    if (n >= size_) return;
    chunks_.resize((static_cast<std::size_t>(n) + kChunk - 1) >> Bits);
    size_ = n;
    const std::uint32_t rest = n & (kChunk - 1);
    if (rest == 0) return;
    Chunk& c = chunks_.back();
    if (!c.values) {
      if (c.split >= rest) c.split = kChunk;
      return;
    }
    // A chunk whose kept numbers rise in at most two stretches keeps runs again.
    std::uint32_t split = kChunk;
    for (std::uint32_t k = 1; k < rest; ++k) {
      if (c.values[k] == c.values[k - 1] + 1) continue;
      if (split != kChunk) return;
      split = k;
    }
    c.base[0] = c.values[0];
    c.base[1] = split != kChunk ? c.values[split] - split : 0;
    c.split = split;
    c.values.reset();
  }
  void clear() {
    std::vector<Chunk>().swap(chunks_);
    size_ = 0;
  }
  // Bytes held on the heap.
  std::size_t heapBytes() const {
    std::size_t bytes = chunks_.capacity() * sizeof(Chunk);
    for (const Chunk& c : chunks_)
      if (c.values) bytes += kChunk * sizeof(std::uint32_t);
    return bytes;
  }

 private:
  struct Chunk {
    // The number at place k is base[k >= split] + k (modulo 2^32) while values is null.
    std::uint32_t base[2];
    std::uint32_t split;
    std::unique_ptr<std::uint32_t[]> values;
  };
  // Gives the chunk its array, holding its first count numbers.
  static void spell(Chunk& c, std::uint32_t count) {
    c.values = std::make_unique<std::uint32_t[]>(kChunk);
    for (std::uint32_t k = 0; k < count; ++k) c.values[k] = c.base[k >= c.split ? 1 : 0] + k;
  }
  void copyFrom(const RunChunked& other) {
    chunks_.reserve(other.chunks_.size());
    for (const Chunk& c : other.chunks_) {
      Chunk& d = chunks_.emplace_back(Chunk{{c.base[0], c.base[1]}, c.split, nullptr});
      if (c.values) {
        d.values = std::make_unique<std::uint32_t[]>(kChunk);
        for (std::uint32_t k = 0; k < kChunk; ++k) d.values[k] = c.values[k];
      }
    }
    size_ = other.size_;
  }

  std::vector<Chunk> chunks_;
  std::uint32_t size_ = 0;
};

}  // namespace GTraC
