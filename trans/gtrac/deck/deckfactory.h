// Registry of card prototypes: clones a prototype for every keyword met in a
// deck and keeps every clone, prototype by prototype in creation order. The
// clones of a prototype with a card size share one arena, released with them,
// and are found there by their index: no pointer is kept per clone. The cards
// of a prototype with a record format are kept as records, and a card object
// is made from a record when the card is visited.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "utilities/memory/chunkarena.h"

#include "trans/gtrac/deck/cardrecord.h"
#include "trans/gtrac/deck/deckcard.h"

template <class Card>
class TDeckFactory;

// The cards of one prototype in creation order. Cards copied one by one are held by pointer;
// cards copied into the prototype's arena lie there side by side, each found from its index;
// cards kept as records are made into card objects as they are visited.
template <class Card>
class TDeckInstances {
 public:
  // Visits the cards in order. A card kept as a record is loaded into a card object of the
  // iterator's own, valid while the iterator stays on it; changes to it are not kept.
  class iterator {
   public:
    iterator(const TDeckInstances* list, std::size_t at) : list_(list), at_(at) {
      if (list_->records_ && at_ < list_->records_->size()) place_ = list_->records_->placeOf(at_);
    }
    iterator(const iterator& o) : list_(o.list_), at_(o.at_), place_(o.place_) {}
    iterator& operator=(const iterator& o) {
      list_ = o.list_;
      at_ = o.at_;
      place_ = o.place_;
      return *this;
    }
    Card* operator*() const {
      if (!list_->records_) return (*list_)[at_];
      if (at_ >= list_->records_->size()) return list_->reading_.get();
      if (Card* held = list_->records_->heldAt(place_)) return held;
      if (!view_) view_.reset(static_cast<Card*>(list_->prototype_->clone()));
      return list_->records_->load(place_, *view_, record_);
    }
    iterator& operator++() {
      ++at_;
      if (list_->records_ && at_ < list_->records_->size()) list_->records_->next(place_);
      return *this;
    }
    bool operator!=(const iterator& o) const { return at_ != o.at_; }
    bool operator==(const iterator& o) const { return at_ == o.at_; }

   private:
    const TDeckInstances* list_;
    std::size_t at_;
    typename TCardRecordList<Card>::Place place_;
    mutable std::unique_ptr<Card> view_;  // a record's card
    mutable CCardRecord record_;          // the record of the card visited
  };

  std::size_t entries() const { return records_ ? records_->size() + (pending_ ? 1 : 0) : count_; }
  // Card i (below entries()). A card kept as a record is made once for its index and kept as long
  // as the list's cards; changes to it are not kept in the record. Walking the list by index
  // costs a search per card: passes use the iterator.
  Card* operator[](std::size_t i) const {
    if (records_) return recordCard(i);
    if (!arena_) return cards_[i];
    char* chunk = static_cast<char*>(arena_->chunkBase(i / perChunk_));
    return reinterpret_cast<Card*>(chunk + (i % perChunk_) * stride_ + offset_);
  }
  iterator begin() const { return iterator(this, 0); }
  // From card i on (i not released).
  iterator from(std::size_t i) const { return iterator(this, i); }
  iterator end() const { return iterator(this, entries()); }

  // Words the records take, 0 for cards kept as objects.
  std::size_t recordWords() const { return records_ ? records_->wordsInUse() : 0; }

 private:
  friend class TDeckFactory<Card>;

  TDeckInstances() = default;
  // Over an arena holding blocks of `stride` bytes.
  TDeckInstances(const ChunkArena* arena, std::size_t stride)
      : arena_(arena), stride_(stride), perChunk_(arena->blocksPerChunk(stride)) {}
  // Over records of the prototype's format.
  explicit TDeckInstances(const Card* prototype)
      : records_(std::make_unique<TCardRecordList<Card>>(*prototype->recordFormat())), prototype_(prototype) {
    prototype->saveRecord(fresh_);
  }

  // Index of the arena chunk that holds card i.
  std::size_t chunkOf(std::size_t i) const { return i / perChunk_; }
  void clear() {
    cards_.clear();
    cards_.shrink_to_fit();
    count_ = 0;
    if (records_) {
      views_.clear();
      records_->clear();
      pending_ = false;
    }
  }

  // The card to read next: the reading card with the prototype's values. The card read before it
  // goes to the records.
  Card* startReading() {
    settle();
    if (!reading_)
      reading_.reset(static_cast<Card*>(prototype_->clone()));
    else
      reading_->loadRecord(fresh_);
    pending_ = true;
    return reading_.get();
  }

  // The card read last goes to the records.
  void settle() {
    if (!pending_) return;
    pending_ = false;
    reading_->saveRecord(saved_);
    records_->append(saved_);
  }

  // Appends a card object kept as it is.
  void appendHeld(Card* card) {
    settle();
    records_->appendHeld(card);
  }

  // Ends the records before card n; the card being read stays. Adds no record, so that a walk
  // through the records goes on.
  void releaseRecordsBefore(std::size_t n) {
    if (n > records_->size()) n = records_->size();
    records_->releaseBefore(n);
    for (auto it = views_.begin(); it != views_.end();) it = it->first < n ? views_.erase(it) : std::next(it);
  }

  Card* recordCard(std::size_t i) const {
    if (i >= records_->size()) return reading_.get();
    const auto place = records_->placeOf(i);
    if (Card* held = records_->heldAt(place)) return held;
    std::unique_ptr<Card>& view = views_[i];
    if (!view) {
      view.reset(static_cast<Card*>(prototype_->clone()));
      CCardRecord r;
      records_->load(place, *view, r);
    }
    return view.get();
  }

  std::vector<Card*> cards_;           // cards copied one by one
  const ChunkArena* arena_ = nullptr;  // where the cards lie, for an arena prototype
  std::size_t stride_ = 0;             // bytes per arena card
  std::size_t perChunk_ = 1;           // arena cards per chunk
  std::ptrdiff_t offset_ = 0;          // from a card's block to its Card part
  std::size_t count_ = 0;

  // Cards kept as records: the records, the card being read (outside them) and the cards
  // made for operator[].
  std::unique_ptr<TCardRecordList<Card>> records_;
  const Card* prototype_ = nullptr;
  CCardRecord fresh_;              // the prototype's record
  CCardRecord saved_;              // the record of the card read last, on its way to the records
  std::unique_ptr<Card> reading_;  // one object serves every card read
  bool pending_ = false;           // reading_ is the last card
  mutable std::unordered_map<std::size_t, std::unique_ptr<Card>> views_;
};

template <class Card>
class TDeckFactory {
 public:
  using InstanceVector = TDeckInstances<Card>;
  static constexpr unsigned kBuckets = 64;

  TDeckFactory() = default;
  TDeckFactory(const TDeckFactory&) = delete;
  TDeckFactory& operator=(const TDeckFactory&) = delete;

  // Deletes every prototype and every card cloned from them.
  virtual ~TDeckFactory() {
    for (Entry& e : entries_) {
      if (!e.instances->records_)
        for (std::size_t k = e.released; k < e.instances->entries(); ++k) destroy(e, (*e.instances)[k]);
      e.instances.reset();
      delete e.prototype;
    }
  }

  // Takes ownership of the prototype, whose id must be 0.
  virtual void registerPrototype(Card* prototype) {
    // Arena cards lie one stride apart: the card size rounded up to the card's alignment.
    const std::size_t align = prototype->cardAlign();
    const std::size_t size = (prototype->cardSize() + align - 1) / align * align;
    const bool records = prototype->recordFormat() != nullptr;
    std::unique_ptr<ChunkArena> arena = size > 0 && !records ? std::make_unique<ChunkArena>() : nullptr;
    std::unique_ptr<InstanceVector> instances(records ? new InstanceVector(prototype)
                                              : arena ? new InstanceVector(arena.get(), size)
                                                      : new InstanceVector());
    entries_.push_back(Entry{prototype, std::move(instances), prototype->keyword(), size, align, std::move(arena), 0});
    buckets_[prototype->hash() % kBuckets].push_back(entries_.size() - 1);
  }

  // A clone of the prototype with this keyword, appended to its instances, that stays where it is
  // as long as its instances (for a prototype with a record format too); null for an
  // unknown keyword.
  virtual Card* newCard(const RWCString& keyword) {
    Entry* e = find(keyword);
    if (!e) return nullptr;
    if (e->instances->records_) {
      std::unique_ptr<Card> card(static_cast<Card*>(e->prototype->clone()));
      e->instances->appendHeld(card.get());
      return card.release();
    }
    return newCardAt(static_cast<std::size_t>(e - entries_.data()));
  }

  // The index (registration order) of the prototype that newCard clones for this keyword, or
  // numPrototypes() for an unknown keyword.
  std::size_t prototypeIndex(const RWCString& keyword) {
    Entry* e = find(keyword);
    return e ? static_cast<std::size_t>(e - entries_.data()) : entries_.size();
  }

  // A clone of prototype i (registration order), appended to its instances, to be read. For a
  // prototype with a record format the card goes to the records when the next card of the
  // prototype is made: before that the card is the last of its instances, and the same object
  // serves every card read.
  Card* newCardAt(std::size_t i) {
    Entry* e = &entries_[i];
    InstanceVector& v = *e->instances;
    if (v.records_) return v.startReading();
    if (e->arena) {
      void* place = e->arena->allocate(e->cardSize, e->cardAlign);
      Card* card = nullptr;
      try {
        card = static_cast<Card*>(e->prototype->cloneAt(place));
      } catch (...) {
        e->arena->giveBackLast(place, e->cardSize);
        throw;
      }
      v.offset_ = reinterpret_cast<char*>(card) - static_cast<char*>(place);
      ++v.count_;
      return card;
    }
    Card* card = static_cast<Card*>(e->prototype->clone());
    try {
      v.cards_.push_back(card);
    } catch (...) {
      destroy(*e, card);
      throw;
    }
    ++v.count_;
    return card;
  }

  // The cards cloned from the prototype with this keyword, or null.
  virtual InstanceVector* instances(const RWCString& keyword) {
    Entry* e = find(keyword);
    return e ? e->instances.get() : nullptr;
  }

  // The first card, in creation order, with this keyword and id, or null.
  virtual Card* findInstance(const RWCString& keyword, int id) {
    Entry* e = find(keyword);
    if (!e) return nullptr;
    CSelector probe(keyword, id);
    const InstanceVector& v = *e->instances;
    if (v.records_) {
      std::size_t k = e->released;
      for (auto it = v.from(k); it != v.end(); ++it, ++k)
        if (**it == probe) return v[k];
      return nullptr;
    }
    for (std::size_t k = e->released; k < v.entries(); ++k)
      if (*v[k] == probe) return v[k];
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
    if (!v.records_)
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
    if (v.records_) {
      v.releaseRecordsBefore(n);
      if (e.released < n) e.released = n;
      return;
    }
    for (; e.released < n; ++e.released) destroy(e, v[e.released]);
    if (e.arena && n < v.entries()) e.arena->releaseChunksBefore(v.chunkOf(n));
  }

  // Moves the cards of another factory, whose prototypes are of the same types registered in the
  // same order, after this factory's cards, prototype by prototype; the other factory keeps its
  // prototypes and no card. A card kept as a record or by pointer moves as it is, so that a card
  // holding it still does; a card in an arena is copied into this factory's arena. Neither
  // factory has released cards.
  void appendInstancesOf(TDeckFactory& other) {
    for (std::size_t i = 0; i < entries_.size() && i < other.entries_.size(); ++i) {
      Entry& e = entries_[i];
      Entry& o = other.entries_[i];
      InstanceVector& v = *e.instances;
      InstanceVector& w = *o.instances;
      if (v.records_ && w.records_) {
        v.settle();
        w.settle();
        v.records_->splice(*w.records_);
        continue;
      }
      if (e.arena) {
        for (std::size_t k = 0; k < w.entries(); ++k) {
          void* place = e.arena->allocate(e.cardSize, e.cardAlign);
          Card* card = nullptr;
          try {
            card = static_cast<Card*>(w[k]->cloneAt(place));
          } catch (...) {
            e.arena->giveBackLast(place, e.cardSize);
            throw;
          }
          v.offset_ = reinterpret_cast<char*>(card) - static_cast<char*>(place);
          ++v.count_;
        }
        other.releaseInstancesAt(i);
        continue;
      }
      v.cards_.insert(v.cards_.end(), w.cards_.begin(), w.cards_.end());
      v.count_ += w.count_;
      w.cards_.clear();
      w.count_ = 0;
    }
  }

  // Prototypes in registration order with their cards.
  std::size_t numPrototypes() const { return entries_.size(); }
  Card* prototype(std::size_t i) const { return entries_[i].prototype; }
  InstanceVector& instancesAt(std::size_t i) const { return *entries_[i].instances; }

 private:
  struct Entry {
    Card* prototype;
    std::unique_ptr<InstanceVector> instances;
    RWCString keyword;
    std::size_t cardSize;  // bytes a clone takes in the arena (0: no arena)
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
