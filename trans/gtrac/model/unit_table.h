// A small map from address units to 32-bit numbers, for lookups on every access to a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GTraC {
namespace modelindex {

// Numbers by address unit (an address shifted down): open addressing with linear probing, the
// table at most half full. A lookup is a multiply, a shift and mostly one probe. 0 is no number.
class UnitTable {
 public:
  // The number of unit u, 0 when none.
  std::uint32_t find(std::uintptr_t u) const {
    if (keys_.empty()) return 0;
    for (std::size_t i = slotOf(u);; i = (i + 1) & mask_) {
      if (keys_[i] == u) return values_[i];
      if (keys_[i] == kEmpty) return 0;
    }
  }
  void insert(std::uintptr_t u, std::uint32_t number) {
    if (2 * (count_ + 1) > keys_.size()) grow();
    std::size_t i = slotOf(u);
    while (keys_[i] != kEmpty && keys_[i] != u) i = (i + 1) & mask_;
    if (keys_[i] == kEmpty) ++count_;
    keys_[i] = u;
    values_[i] = number;
  }
  // Takes u out, moving back the entries after it that its slot kept from their own.
  void erase(std::uintptr_t u) {
    if (keys_.empty()) return;
    std::size_t i = slotOf(u);
    while (keys_[i] != u) {
      if (keys_[i] == kEmpty) return;
      i = (i + 1) & mask_;
    }
    for (std::size_t j = (i + 1) & mask_; keys_[j] != kEmpty; j = (j + 1) & mask_) {
      const std::size_t home = slotOf(keys_[j]);
      // Entry j may fill the hole at i when its home is not in (i, j], cyclically.
      const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (between) continue;
      keys_[i] = keys_[j];
      values_[i] = values_[j];
      i = j;
    }
    keys_[i] = kEmpty;
    --count_;
  }

 private:
  // Unit numbers are addresses shifted down: never all ones.
  static constexpr std::uintptr_t kEmpty = ~std::uintptr_t{0};
  std::size_t slotOf(std::uintptr_t u) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(u) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void grow() {
    std::vector<std::uintptr_t> keys;
    std::vector<std::uint32_t> values;
    keys.swap(keys_);
    values.swap(values_);
    const std::size_t size = keys.empty() ? 64 : 2 * keys.size();
    keys_.assign(size, kEmpty);
    values_.assign(size, 0);
    mask_ = size - 1;
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(size));
    count_ = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] != kEmpty) insert(keys[i], values[i]);
  }

  std::vector<std::uintptr_t> keys_;
  std::vector<std::uint32_t> values_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
  std::size_t count_ = 0;
};

}  // namespace modelindex
}  // namespace GTraC
