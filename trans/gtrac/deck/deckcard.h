// Card base of the deck framework and the factory's search probe.
#pragma once

#include <cstddef>
#include <cstdio>
#include <new>
#include <utility>

#include "platform/rw/rwcstring.h"

#include "trans/gtrac/deck/cardrecord.h"
#include "trans/gtrac/deck/messagelog.h"

class CDeckCursor;
class CGtracFEM;

// Base of every card read from a deck over cursor type Cursor into model
// type Model.
template <class Cursor, class Model>
class TDeckCard {
 public:
  using CursorType = Cursor;
  using ModelType = Model;

  TDeckCard() = default;
  TDeckCard(const TDeckCard&) = default;
  TDeckCard& operator=(const TDeckCard&) = default;
  virtual ~TDeckCard() = default;

  virtual TDeckCard* clone() const = 0;
  // Size and alignment of the card object and a copy of the card made at place (room of
  // cardSize() bytes aligned to cardAlign()). A card type read in large numbers answers these
  // (see TArenaCard) so that its factory keeps its copies side by side in one arena; 0 and
  // null for a card type copied one by one through clone().
  virtual std::size_t cardSize() const { return 0; }
  virtual std::size_t cardAlign() const { return alignof(std::max_align_t); }
  virtual TDeckCard* cloneAt(void* /*place*/) const { return nullptr; }
  // A card type whose cards its factory keeps as records answers its record format, gives its
  // values to a record and takes every value back from one, so that a card loaded from the record
  // of another is that card again. Such a type declares no dependents and no sub-deck. A record
  // passed on is reused from card to card: saveRecord sets every head word of the format, the
  // payload length and that many payload words, and loadRecord reads no other words.
  // A card that keeps the deck line it was read from: read in a part of the deck counted from
  // its own start, its line is moved on by the lines before that part once they are known.
  virtual bool keepsDeckLine() const { return false; }
  virtual void shiftDeckLine(int /*lines*/) {}
  virtual const CCardRecordFormat* recordFormat() const { return nullptr; }
  virtual void saveRecord(CCardRecord& /*record*/) const {}
  virtual void loadRecord(const CCardRecord& /*record*/) {}
  // 0 on success; any other value stops the deck read.
  virtual int read(Cursor& cursor) = 0;
  // Reads the card into the deck that model receives: read, then handOn.
  int readInto(Cursor& cursor, Model& model) {
    const int status = read(cursor);
    handOn(model);
    return status;
  }
  // A card that hands state on to the cards read after it keeps that state in the model: handOn
  // gives it there, or takes it from there, right after the card's read, in deck order. Its read
  // takes nothing from the model. Such a card answers handsOn() and is kept as a card object (no
  // record format). Other cards read from the cursor alone.
  virtual void handOn(Model& /*model*/) {}
  virtual bool handsOn() const { return false; }
  virtual int store(Model& model) = 0;
  virtual int userHook2(void*, void*) { return 0; }
  virtual int preProcess(Model&) { return 0; }
  // False when preProcess does nothing: the pre-process pass then passes over the type's cards.
  virtual bool preProcesses() const { return true; }
  virtual int postProcess(Model&) { return 0; }
  // True when postProcess does anything: a deck that frees its cards as it stores them keeps
  // these to the post-process pass.
  virtual bool postProcesses() const { return false; }
  virtual int numDependents() const { return 0; }
  // Keyword of dependent card `index`.
  virtual RWCString dependentName(int /*index*/) const { return RWCString(); }
  virtual int attachDependent(TDeckCard* /*card*/, int /*index*/) { return 0; }
  virtual unsigned hash() const { return keyword().hash(); }
  virtual Cursor* subDeck() { return nullptr; }
  virtual void print() const {
    std::printf("%s: %d\n", keyword().data(), id());
    std::fflush(stdout);
  }
  virtual int userHook1(void*) { return 0; }
  // The card's keyword (8 characters for FEM cards, blanks included).
  virtual RWCString keyword() const = 0;
  virtual int id() const = 0;

  RWCString dependentKeyword(int index) const { return dependentName(index); }

  CMessageLog& log() { return log_; }

 protected:
  // A log holds no messages, only where its lines go: every card writes through the same one,
  // so that a card carries no log of its own.
  static inline CMessageLog log_;
};

// Base of a card type read in large numbers (Derived, whose base is Base): its copies are made
// in the factory's arena for the type. Derived is final: a type derived from it would be copied
// as a Derived.
template <class Derived, class Base>
class TArenaCard : public Base {
 public:
  using Base::Base;
  using Card = TDeckCard<typename Base::CursorType, typename Base::ModelType>;

  Card* clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
  std::size_t cardSize() const override { return sizeof(Derived); }
  std::size_t cardAlign() const override { return alignof(Derived); }
  Card* cloneAt(void* place) const override { return ::new (place) Derived(static_cast<const Derived&>(*this)); }
};

// Two cards are equal when their keywords match byte for byte and their ids
// are equal.
template <class C1, class M1, class C2, class M2>
bool operator==(const TDeckCard<C1, M1>& a, const TDeckCard<C2, M2>& b) {
  return a.id() == b.id() && a.keyword() == b.keyword();
}

// A keyword and an id, used as the factory's search probe.
class CSelector : public TDeckCard<CDeckCursor, CGtracFEM> {
 public:
  CSelector(RWCString keyword, int id) : keyword_(std::move(keyword)), id_(id) {}

  TDeckCard* clone() const override { return new CSelector(*this); }
  int read(CDeckCursor&) override { return 0; }
  int store(CGtracFEM&) override { return 0; }
  RWCString keyword() const override { return keyword_; }
  int id() const override { return id_; }

 private:
  RWCString keyword_;
  int id_;
};
