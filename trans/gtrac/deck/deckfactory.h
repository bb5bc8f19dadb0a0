// Registry of card prototypes: clones a prototype for every keyword met in a
// deck and keeps every clone, prototype by prototype in creation order. The
// clones of a prototype with a card size share one arena, released with them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/rw/rwordvec.h"
#include "utilities/memory/chunkarena.h"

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
      for (std::size_t k = e.released; k < e.instances->entries(); ++k) destroy(e, (*e.instances)[k]);
      delete e.instances;
      delete e.prototype;
    }
  }

  // Takes ownership of the prototype, whose id must be 0.
  virtual void registerPrototype(Card* prototype) {
    auto* instances = new InstanceVector(64);
    const std::size_t size = prototype->cardSize();
    entries_.push_back(Entry{prototype, instances, prototype->keyword(), size, prototype->cardAlign(),
                             size > 0 ? std::make_unique<ChunkArena>() : nullptr, 0});
    buckets_[prototype->hash() % kBuckets].push_back(entries_.size() - 1);
  }

  // A clone of the prototype with this keyword, appended to its instances;
  // null for an unknown keyword.
  virtual Card* newCard(const RWCString& keyword) {
    Entry* e = find(keyword);
    return e ? newCardAt(static_cast<std::size_t>(e - entries_.data())) : nullptr;
  }

  // The index (registration order) of the prototype that newCard clones for this keyword, or
  // numPrototypes() for an unknown keyword.
  std::size_t prototypeIndex(const RWCString& keyword) {
    Entry* e = find(keyword);
    return e ? static_cast<std::size_t>(e - entries_.data()) : entries_.size();
  }

  // A clone of prototype i (registration order), appended to its instances.
  Card* newCardAt(std::size_t i) {
    Entry* e = &entries_[i];
    Card* card = nullptr;
    if (e->arena) {
      void* place = e->arena->allocate(e->cardSize, e->cardAlign);
      card = static_cast<Card*>(e->prototype->cloneAt(place));
    } else {
      card = static_cast<Card*>(e->prototype->clone());
    }
    try {
      e->instances->append(card);
    } catch (...) {
      destroy(*e, card);
      throw;
    }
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
    Entry& e = entries_[i];
    InstanceVector& v = *e.instances;
    for (std::size_t k = e.released; k < v.entries(); ++k) destroy(e, v[k]);
    v.clear();
    e.released = 0;
    if (e.arena) e.arena->release();
  }

  // Deletes the first n cards cloned from prototype i and gives back the arena room that only
  // they held, while the cards after them stay. Their slots in instancesAt(i) must not be used
  // again; releaseInstancesAt(i) ends the rest.
  void releaseLeadingInstancesAt(std::size_t i, std::size_t n) {
    Entry& e = entries_[i];
    InstanceVector& v = *e.instances;
    if (n > v.entries()) n = v.entries();
    for (; e.released < n; ++e.released) destroy(e, v[e.released]);
    if (e.arena && n < v.entries()) e.arena->releaseBefore(v[n]);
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
    std::size_t cardSize;
    std::size_t cardAlign;
    std::unique_ptr<ChunkArena> arena;  // where the clones live, for a prototype with a card size
    std::size_t released = 0;           // leading clones deleted already
  };

  // Ends a clone of the entry's prototype: an arena clone is destroyed in place, its room given
  // back with the arena.
  static void destroy(Entry& e, Card* c) {
    if (e.arena)
      c->~Card();
    else
      delete c;
  }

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
