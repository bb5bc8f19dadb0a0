// Registry of card prototypes: clones a prototype for every keyword met in a
// deck and keeps every clone, prototype by prototype in creation order.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/rw/rwordvec.h"

#include "trans/gtrac/deck/deckcard.h"

template <class Card>
class TDeckFactory {
 public:
  using InstanceVector = RWTPtrOrderedVector<Card>;
  static constexpr unsigned kBuckets = 64;

  TDeckFactory() = default;
  TDeckFactory(const TDeckFactory&) = delete;
  TDeckFactory& operator=(const TDeckFactory&) = delete;

  // Deletes every prototype and every card cloned from them.
  virtual ~TDeckFactory() {
    for (Entry& e : entries_) {
      for (Card* c : *e.instances) delete c;
      delete e.instances;
      delete e.prototype;
    }
  }

  // Takes ownership of the prototype, whose id must be 0.
  virtual void registerPrototype(Card* prototype) {
    auto* instances = new InstanceVector(64);
    entries_.push_back(Entry{prototype, instances, prototype->keyword()});
    buckets_[prototype->hash() % kBuckets].push_back(entries_.size() - 1);
  }

  // A clone of the prototype with this keyword, appended to its instances;
  // null for an unknown keyword.
  virtual Card* newCard(const RWCString& keyword) {
    Entry* e = find(keyword);
    if (!e) return nullptr;
    Card* card = static_cast<Card*>(e->prototype->clone());
    e->instances->append(card);
    return card;
  }

  // The cards cloned from the prototype with this keyword, or null.
  virtual InstanceVector* instances(const RWCString& keyword) {
    Entry* e = find(keyword);
    return e ? e->instances : nullptr;
  }

  // The first card, in creation order, with this keyword and id, or null.
  virtual Card* findInstance(const RWCString& keyword, int id) {
    InstanceVector* v = instances(keyword);
    if (!v) return nullptr;
    CSelector probe(keyword, id);
    for (Card* c : *v)
      if (*c == probe) return c;
    return nullptr;
  }

  // Deletes every card cloned so far; the prototypes stay registered.
  void releaseInstances() {
    for (std::size_t i = 0; i < entries_.size(); ++i) releaseInstancesAt(i);
  }

  // Deletes the cards cloned from prototype i (registration order); the prototype stays.
  void releaseInstancesAt(std::size_t i) {
    InstanceVector& v = *entries_[i].instances;
    for (Card* c : v) delete c;
    v.clear();
  }

  // Prototypes in registration order with their cards.
  std::size_t numPrototypes() const { return entries_.size(); }
  Card* prototype(std::size_t i) const { return entries_[i].prototype; }
  InstanceVector& instancesAt(std::size_t i) const { return *entries_[i].instances; }

 private:
  struct Entry {
    Card* prototype;
    InstanceVector* instances;
    RWCString keyword;
  };

  // The prototype equal to a probe of the keyword and id 0, compared by the
  // keyword kept at registration.
  Entry* find(const RWCString& keyword) {
    for (std::size_t i : buckets_[keyword.hash() % kBuckets])
      if (entries_[i].keyword == keyword && entries_[i].prototype->id() == 0) return &entries_[i];
    return nullptr;
  }

  std::vector<Entry> entries_;
  std::vector<std::size_t> buckets_[kBuckets];
};
