// An object of the model made at its first use and never destroyed: nodes and elements may
// outlive every static object and still look at it. Each later use reads it through one atomic
// load rather than through the guard of a function's static, which the hottest lookups of the
// model would pass millions of times.
#pragma once

#include <atomic>

namespace GTraC {

// The object of type T, made at its first use (one for each type T).
template <class T>
T& madeOnce();

namespace madeonce {

template <class T>
constinit inline std::atomic<T*> made{nullptr};

template <class T>
[[gnu::noinline]] T& make() {
  static T& object = *new T;
  made<T>.store(&object, std::memory_order_release);
  return object;
}

}  // namespace madeonce

template <class T>
inline T& madeOnce() {
  T* made = madeonce::made<T>.load(std::memory_order_acquire);
  return made ? *made : madeonce::make<T>();
}

}  // namespace GTraC
