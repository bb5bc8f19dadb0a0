// Distinct values of a small record, each known by a 32-bit index that stays valid for the life
// of the table. Millions of model objects that share a few combinations of seldom varying fields
// hold the index instead of the fields.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>

template <class T, class Hash>
class ValueTable {
 public:
  // Index 0 is the default value T{}.
  ValueTable() { indexOf(T{}); }
  ValueTable(const ValueTable&) = delete;
  ValueTable& operator=(const ValueTable&) = delete;

  std::uint32_t indexOf(const T& value) {
    const auto [at, added] = index_.try_emplace(value, static_cast<std::uint32_t>(values_.size()));
    if (added) values_.push_back(value);
    return at->second;
  }
  const T& at(std::uint32_t index) const { return values_[index]; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(values_.size()); }

  // The index of the value at from with one field changed: change(copy) sets field to value.
  // Recent changes are remembered, so a run of objects that take the same values one field at a
  // time finds each step without hashing the record.
  template <class Change>
  std::uint32_t with(std::uint32_t from, std::uint32_t field, std::uint64_t value, Change&& change) {
    const std::uint64_t key = (static_cast<std::uint64_t>(from) * 0x9E3779B97F4A7C15ull) ^
                              (value * 0xC2B2AE3D27D4EB4Full) ^ (static_cast<std::uint64_t>(field) << 56);
    Step& s = steps_[(key ^ (key >> 29)) % kSteps];
    if (s.to != kNone && s.from == from && s.field == field && s.value == value) return s.to;
    T v = values_[from];
    change(v);
    const std::uint32_t to = indexOf(v);
    s = Step{value, from, field, to};
    return to;
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  static constexpr std::size_t kSteps = 251;
  struct Step {
    std::uint64_t value = 0;
    std::uint32_t from = 0;
    std::uint32_t field = 0;
    std::uint32_t to = kNone;
  };

  std::deque<T> values_;
  std::unordered_map<T, std::uint32_t, Hash> index_;
  std::array<Step, kSteps> steps_{};
};

// Combines hashes of a record's fields.
inline std::size_t valueTableMix(std::size_t seed, std::uint64_t v) {
  v *= 0x9E3779B97F4A7C15ull;
  return seed ^ (static_cast<std::size_t>(v ^ (v >> 32)) + 0x9E3779B9u + (seed << 6) + (seed >> 2));
}
