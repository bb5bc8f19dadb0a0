// Hash dictionaries and hash maps with a fixed number of buckets (64 by default).
//
//   RWTValHashDictionary<K,V>    value keys and values; hash function unsigned(const K&)
//   RWTPtrHashDictionary<K,V>    key and value pointers; keys hashed and compared
//                                by the objects they point to (K::operator==)
//   RWTValHashMap<K,T,H,EQ>      value keys and values; hash functor H, equality EQ
//   RWTPtrHashMap<K,T,H,EQ>      key and value pointers; H and EQ on the objects
//
// Keys are unique. Walking order: bucket by bucket, and within a bucket in
// insertion order. The pointer forms never own their keys or values unless
// clearAndDestroy() is called.
#pragma once

#include <vector>

#include "platform/rw/rwvecbase.h"

namespace rw_detail {

template <class K>
struct EqualTo {
  bool operator()(const K& a, const K& b) const { return a == b; }
};

// Bucket table of (key, value) entries; Hash(key) -> unsigned, Eq(key, key) -> bool.
template <class K, class V, class Hash, class Eq>
class HashCore {
 public:
  struct Entry {
    K key;
    V value;
  };

  HashCore(size_t buckets, Hash h, Eq eq) : b_(buckets ? buckets : 1), h_(h), eq_(eq) {}

  Entry* lookup(const K& k) {
    for (Entry& e : bucket(k))
      if (eq_(e.key, k)) return &e;
    return nullptr;
  }
  const Entry* lookup(const K& k) const { return const_cast<HashCore*>(this)->lookup(k); }

  // Adds (k, v) when k is absent; returns the entry and whether it was added.
  Entry* add(const K& k, const V& v, bool& added) {
    if (Entry* e = lookup(k)) {
      added = false;
      return e;
    }
    std::vector<Entry>& bk = bucket(k);
    bk.push_back(Entry{k, v});
    ++n_;
    added = true;
    return &bk.back();
  }

  // Removes k; true when it was held, with its entry copied to out.
  bool erase(const K& k, Entry* out) {
    std::vector<Entry>& bk = bucket(k);
    for (size_t i = 0; i < bk.size(); ++i)
      if (eq_(bk[i].key, k)) {
        if (out) *out = bk[i];
        bk.erase(bk.begin() + static_cast<std::ptrdiff_t>(i));
        --n_;
        return true;
      }
    return false;
  }

  void clear() {
    for (auto& bk : b_) bk.clear();
    n_ = 0;
  }

  size_t entries() const { return n_; }
  size_t buckets() const { return b_.size(); }
  std::vector<Entry>& bucketAt(size_t i) { return b_[i]; }
  const std::vector<Entry>& bucketAt(size_t i) const { return b_[i]; }

 private:
  std::vector<Entry>& bucket(const K& k) { return b_[static_cast<size_t>(h_(k)) % b_.size()]; }

  std::vector<std::vector<Entry>> b_;
  size_t n_ = 0;
  Hash h_;
  Eq eq_;
};

// Walks a HashCore: step() moves to the next entry, false at the end.
template <class Core>
class HashWalk {
 public:
  explicit HashWalk(Core& c) : c_(&c) {}
  void reset(Core& c) {
    c_ = &c;
    b_ = 0;
    i_ = RW_NPOS;
  }
  void reset() {
    b_ = 0;
    i_ = RW_NPOS;
  }
  bool step() {
    size_t i = (i_ == RW_NPOS) ? 0 : i_ + 1;
    for (; b_ < c_->buckets(); ++b_, i = 0)
      if (i < c_->bucketAt(b_).size()) {
        i_ = i;
        return true;
      }
    i_ = RW_NPOS;
    return false;
  }
  typename Core::Entry& entry() const {
    if (i_ == RW_NPOS) throw RWInternalErr("hash iterator is not positioned on an entry");
    return c_->bucketAt(b_)[i_];
  }

 private:
  Core* c_;
  size_t b_ = 0;
  size_t i_ = RW_NPOS;
};

template <class K>
struct FunHash {
  unsigned (*fn)(const K&);
  unsigned operator()(const K& k) const { return fn(k); }
};

template <class K>
struct FunPtrHash {
  unsigned (*fn)(const K&);
  unsigned operator()(K* const& k) const { return fn(*k); }
};

template <class K, class H>
struct DerefHash {
  H h;
  size_t operator()(K* const& k) const { return static_cast<size_t>(h(*k)); }
};

template <class K, class EQ>
struct DerefEqual {
  EQ eq;
  bool operator()(K* const& a, K* const& b) const { return eq(*a, *b); }
};

template <class K>
struct PtrValueEqual {
  bool operator()(K* const& a, K* const& b) const { return *a == *b; }
};

}  // namespace rw_detail

template <class K, class V>
class RWTValHashDictionaryIterator;

template <class K, class V>
class RWTValHashDictionary {
  using Core = rw_detail::HashCore<K, V, rw_detail::FunHash<K>, rw_detail::EqualTo<K>>;
  friend class RWTValHashDictionaryIterator<K, V>;

 public:
  explicit RWTValHashDictionary(unsigned (*hashFun)(const K&), size_t buckets = RW_DEFAULT_CAPACITY)
      : c_(buckets, rw_detail::FunHash<K>{hashFun}, rw_detail::EqualTo<K>{}) {}

  // Adds the key with the value; a key already held gets the new value.
  void insertKeyAndValue(const K& key, const V& value) {
    bool added;
    auto* e = c_.add(key, value, added);
    if (!added) e->value = value;
  }
  // The value of key, added value-initialised when absent.
  V& operator[](const K& key) {
    bool added;
    return c_.add(key, V(), added)->value;
  }
  bool find(const K& key, K& retKey) const {
    const auto* e = c_.lookup(key);
    if (e) retKey = e->key;
    return e != nullptr;
  }
  bool findValue(const K& key, V& retVal) const {
    const auto* e = c_.lookup(key);
    if (e) retVal = e->value;
    return e != nullptr;
  }
  bool findKeyAndValue(const K& key, K& retKey, V& retVal) const {
    const auto* e = c_.lookup(key);
    if (e) {
      retKey = e->key;
      retVal = e->value;
    }
    return e != nullptr;
  }
  bool contains(const K& key) const { return c_.lookup(key) != nullptr; }
  bool remove(const K& key) { return c_.erase(key, nullptr); }
  size_t entries() const { return c_.entries(); }
  bool isEmpty() const { return c_.entries() == 0; }
  void clear() { c_.clear(); }

 private:
  Core c_;
};

template <class K, class V>
class RWTValHashDictionaryIterator {
 public:
  explicit RWTValHashDictionaryIterator(RWTValHashDictionary<K, V>& d) : w_(d.c_) {}
  // Moves to the next entry; false at the end.
  bool operator()() { return w_.step(); }
  const K& key() const { return w_.entry().key; }
  V& value() const { return w_.entry().value; }
  void reset() { w_.reset(); }
  void reset(RWTValHashDictionary<K, V>& d) { w_.reset(d.c_); }

 private:
  rw_detail::HashWalk<typename RWTValHashDictionary<K, V>::Core> w_;
};

template <class K, class V>
class RWTPtrHashDictionaryIterator;

template <class K, class V>
class RWTPtrHashDictionary {
  using Core = rw_detail::HashCore<K*, V*, rw_detail::FunPtrHash<K>, rw_detail::PtrValueEqual<K>>;
  friend class RWTPtrHashDictionaryIterator<K, V>;

 public:
  explicit RWTPtrHashDictionary(unsigned (*hashFun)(const K&), size_t buckets = RW_DEFAULT_CAPACITY)
      : c_(buckets, rw_detail::FunPtrHash<K>{hashFun}, rw_detail::PtrValueEqual<K>{}) {}

  // Adds the pair; when an equal key is held its value is replaced (the held key stays).
  void insertKeyAndValue(K* key, V* value) {
    bool added;
    auto* e = c_.add(checked(key), value, added);
    if (!added) e->value = value;
  }
  V*& operator[](K* key) {
    bool added;
    return c_.add(checked(key), nullptr, added)->value;
  }
  // The held key equal to *key, or null.
  K* find(const K* key) const {
    const auto* e = key ? c_.lookup(const_cast<K*>(key)) : nullptr;
    return e ? e->key : nullptr;
  }
  // The value of the key equal to *key, or null.
  V* findValue(const K* key) const {
    const auto* e = key ? c_.lookup(const_cast<K*>(key)) : nullptr;
    return e ? e->value : nullptr;
  }
  K* findKeyAndValue(const K* key, V*& retVal) const {
    const auto* e = key ? c_.lookup(const_cast<K*>(key)) : nullptr;
    if (!e) return nullptr;
    retVal = e->value;
    return e->key;
  }
  bool contains(const K* key) const { return find(key) != nullptr; }
  // Removes the key equal to *key; returns the held key, or null.
  K* remove(const K* key) {
    typename Core::Entry out{};
    if (!key || !c_.erase(const_cast<K*>(key), &out)) return nullptr;
    return out.key;
  }
  size_t entries() const { return c_.entries(); }
  bool isEmpty() const { return c_.entries() == 0; }
  void clear() { c_.clear(); }
  // Deletes every key and value, then clears.
  void clearAndDestroy() {
    std::vector<K*> keys;
    std::vector<V*> values;
    for (size_t b = 0; b < c_.buckets(); ++b)
      for (auto& e : c_.bucketAt(b)) {
        keys.push_back(e.key);
        values.push_back(e.value);
      }
    c_.clear();
    rw_detail::deleteDistinct(keys);
    rw_detail::deleteDistinct(values);
  }

 private:
  static K* checked(K* key) {
    if (!key) throw RWInternalErr("null key given to a hash dictionary");
    return key;
  }
  Core c_;
};

template <class K, class V>
class RWTPtrHashDictionaryIterator {
 public:
  explicit RWTPtrHashDictionaryIterator(RWTPtrHashDictionary<K, V>& d) : w_(d.c_) {}
  // Moves to the next entry and returns its key; null at the end.
  K* operator()() { return w_.step() ? w_.entry().key : nullptr; }
  K* key() const { return w_.entry().key; }
  V* value() const { return w_.entry().value; }
  void reset() { w_.reset(); }
  void reset(RWTPtrHashDictionary<K, V>& d) { w_.reset(d.c_); }

 private:
  rw_detail::HashWalk<typename RWTPtrHashDictionary<K, V>::Core> w_;
};

template <class K, class T, class H, class EQ>
class RWTValHashMapIterator;

template <class K, class T, class H, class EQ = rw_detail::EqualTo<K>>
class RWTValHashMap {
  using Core = rw_detail::HashCore<K, T, H, EQ>;
  friend class RWTValHashMapIterator<K, T, H, EQ>;

 public:
  explicit RWTValHashMap(size_t buckets = RW_DEFAULT_CAPACITY, const H& h = H(), const EQ& eq = EQ())
      : c_(buckets, h, eq) {}

  // Adds the pair; false (and no change) when the key is held already.
  bool insert(const K& key, const T& value) {
    bool added;
    c_.add(key, value, added);
    return added;
  }
  // Adds the pair, or gives a held key the new value.
  void insertKeyAndValue(const K& key, const T& value) {
    bool added;
    auto* e = c_.add(key, value, added);
    if (!added) e->value = value;
  }
  T& operator[](const K& key) {
    bool added;
    return c_.add(key, T(), added)->value;
  }
  bool find(const K& key, K& retKey) const {
    const auto* e = c_.lookup(key);
    if (e) retKey = e->key;
    return e != nullptr;
  }
  bool findValue(const K& key, T& retVal) const {
    const auto* e = c_.lookup(key);
    if (e) retVal = e->value;
    return e != nullptr;
  }
  bool findKeyAndValue(const K& key, K& retKey, T& retVal) const {
    const auto* e = c_.lookup(key);
    if (e) {
      retKey = e->key;
      retVal = e->value;
    }
    return e != nullptr;
  }
  bool contains(const K& key) const { return c_.lookup(key) != nullptr; }
  bool remove(const K& key) { return c_.erase(key, nullptr); }
  size_t entries() const { return c_.entries(); }
  bool isEmpty() const { return c_.entries() == 0; }
  void clear() { c_.clear(); }

 private:
  Core c_;
};

template <class K, class T, class H, class EQ = rw_detail::EqualTo<K>>
class RWTValHashMapIterator {
 public:
  explicit RWTValHashMapIterator(RWTValHashMap<K, T, H, EQ>& m) : w_(m.c_) {}
  bool operator()() { return w_.step(); }
  const K& key() const { return w_.entry().key; }
  T& value() const { return w_.entry().value; }
  void reset() { w_.reset(); }
  void reset(RWTValHashMap<K, T, H, EQ>& m) { w_.reset(m.c_); }

 private:
  rw_detail::HashWalk<typename RWTValHashMap<K, T, H, EQ>::Core> w_;
};

template <class K, class T, class H, class EQ>
class RWTPtrHashMapIterator;

template <class K, class T, class H, class EQ = rw_detail::EqualTo<K>>
class RWTPtrHashMap {
  using Core = rw_detail::HashCore<K*, T*, rw_detail::DerefHash<K, H>, rw_detail::DerefEqual<K, EQ>>;
  friend class RWTPtrHashMapIterator<K, T, H, EQ>;

 public:
  explicit RWTPtrHashMap(size_t buckets = RW_DEFAULT_CAPACITY, const H& h = H(), const EQ& eq = EQ())
      : c_(buckets, rw_detail::DerefHash<K, H>{h}, rw_detail::DerefEqual<K, EQ>{eq}) {}

  // Adds the pair (key not null); false when an equal key is held already.
  bool insert(K* key, T* value) {
    if (!key) throw RWInternalErr("null key given to a hash map");
    bool added;
    c_.add(key, value, added);
    return added;
  }
  K* find(const K* key) const {
    const auto* e = key ? c_.lookup(const_cast<K*>(key)) : nullptr;
    return e ? e->key : nullptr;
  }
  T* findValue(const K* key) const {
    const auto* e = key ? c_.lookup(const_cast<K*>(key)) : nullptr;
    return e ? e->value : nullptr;
  }
  K* findKeyAndValue(const K* key, T*& retVal) const {
    const auto* e = key ? c_.lookup(const_cast<K*>(key)) : nullptr;
    if (!e) return nullptr;
    retVal = e->value;
    return e->key;
  }
  bool contains(const K* key) const { return find(key) != nullptr; }
  K* remove(const K* key) {
    typename Core::Entry out{};
    if (!key || !c_.erase(const_cast<K*>(key), &out)) return nullptr;
    return out.key;
  }
  size_t entries() const { return c_.entries(); }
  bool isEmpty() const { return c_.entries() == 0; }
  void clear() { c_.clear(); }
  void clearAndDestroy() {
    std::vector<K*> keys;
    std::vector<T*> values;
    for (size_t b = 0; b < c_.buckets(); ++b)
      for (auto& e : c_.bucketAt(b)) {
        keys.push_back(e.key);
        values.push_back(e.value);
      }
    c_.clear();
    rw_detail::deleteDistinct(keys);
    rw_detail::deleteDistinct(values);
  }

 private:
  Core c_;
};

template <class K, class T, class H, class EQ = rw_detail::EqualTo<K>>
class RWTPtrHashMapIterator {
 public:
  explicit RWTPtrHashMapIterator(RWTPtrHashMap<K, T, H, EQ>& m) : w_(m.c_) {}
  K* operator()() { return w_.step() ? w_.entry().key : nullptr; }
  K* key() const { return w_.entry().key; }
  T* value() const { return w_.entry().value; }
  void reset() { w_.reset(); }
  void reset(RWTPtrHashMap<K, T, H, EQ>& m) { w_.reset(m.c_); }

 private:
  rw_detail::HashWalk<typename RWTPtrHashMap<K, T, H, EQ>::Core> w_;
};
