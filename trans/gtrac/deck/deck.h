// A card deck: the generic read loop over a cursor and the three passes
// (pre-process, store, post-process) over the cards read.
#pragma once

#include <cstddef>

#include "trans/gtrac/deck/deckfactory.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/deck/runend.h"

template <class Cursor, class Card, class Model>
class TDeck {
 public:
  using Factory = TDeckFactory<Card>;

  TDeck() = default;
  TDeck(const TDeck&) = delete;
  TDeck& operator=(const TDeck&) = delete;
  virtual ~TDeck() = default;

  // Reads cards from the cursor's current card on until the cursor ends or
  // a card's read answers non-zero.
  virtual void read(Cursor& cursor) {
    int status = 0;
    while (cursor.good() && status == 0) {
      try {
        const std::size_t prototype = factory_.prototypeIndex(cursor.keyword());
        Card* card = prototype < factory_.numPrototypes() ? factory_.newCardAt(prototype) : nullptr;
        if (card) {
          status = card->read(cursor);
          if (Cursor* sub = card->subDeck()) read(*sub);
          attachDependents(*card);
        }
      } catch (const CRunEnd&) {
        throw;
      } catch (...) {
        // The card is lost; reading goes on.
      }
      cursor.nextCard();
    }
  }

  // Visits the cards of the prototypes that pre-process.
  virtual void preProcess(Model& model) {
    for (std::size_t p = 0; p < factory_.numPrototypes(); ++p) {
      if (!factory_.prototype(p)->preProcesses()) continue;
      auto& cards = factory_.instancesAt(p);
      for (auto it = cards.begin(); it != cards.end(); ++it) (*it)->preProcess(model);
    }
  }

  // An exception thrown by one card's store ends that card's store only;
  // the end of the run (CRunEnd) goes on to the caller.
  virtual void store(Model& model) {
    forEachCard([&model](Card& c) { storeCard(c, model); });
  }

  // The store pass, deleting each prototype's cards once they are stored, except the cards
  // that post-process. A deck in which a card holds dependents keeps every card: the holder
  // stores its dependents itself.
  void storeAndRelease(Model& model) {
    for (std::size_t p = 0; p < factory_.numPrototypes(); ++p) {
      auto& cards = factory_.instancesAt(p);
      const bool release = !holdsDependents_ && !factory_.prototype(p)->postProcesses();
      std::size_t i = 0;
      for (auto it = cards.begin(); it != cards.end(); ++it, ++i) {
        storeCard(**it, model);
        // The cards stored so far go as the model grows, their room taken by what they stored.
        if (release && (i + 1) % kReleaseStride == 0) factory_.releaseLeadingInstancesAt(p, i + 1);
      }
      if (release) factory_.releaseInstancesAt(p);
    }
  }

  virtual void postProcess(Model& model) {
    forEachCard([&model](Card& c) { c.postProcess(model); });
  }

  // Deletes the cards read; the passes that follow see none. The model keeps what the cards
  // stored in it.
  void releaseCards() { factory_.releaseInstances(); }

  // Moves the cards read by another deck of the same prototypes after this deck's cards, as if
  // this deck had read them after its own.
  void appendCardsOf(TDeck& other) {
    factory_.appendInstancesOf(other.factory_);
    holdsDependents_ = holdsDependents_ || other.holdsDependents_;
  }

  // The deck's factory takes ownership of the prototype.
  virtual void addPrototype(Card* card) { factory_.registerPrototype(card); }

  Card* newCard(const RWCString& keyword) { return factory_.newCard(keyword); }
  Factory& factory() { return factory_; }
  CMessageLog& log() { return log_; }

 protected:
  // Creates and hands over the dependent cards that a card declares.
  void attachDependents(Card& card) {
    if (card.numDependents() > 0) holdsDependents_ = true;
    for (int i = 0; i < card.numDependents(); ++i) card.attachDependent(factory_.newCard(card.dependentName(i)), i);
  }

  // Prototypes in registration order, each one's cards in creation order.
  template <class F>
  void forEachCard(F f) {
    for (std::size_t p = 0; p < factory_.numPrototypes(); ++p) {
      auto& cards = factory_.instancesAt(p);
      for (auto it = cards.begin(); it != cards.end(); ++it) f(**it);
    }
  }

  Factory factory_;
  CMessageLog log_;

 private:
  // Cards stored between two releases of the stored cards of a prototype.
  static constexpr std::size_t kReleaseStride = 1024;

  static void storeCard(Card& c, Model& model) {
    try {
      c.store(model);
    } catch (const CRunEnd&) {
      throw;
    } catch (...) {
    }
  }

  bool holdsDependents_ = false;  // a card read so far declares dependents
};
