// The FEM file as a deck of cards: registers the card prototypes, reads the
// deck line by line and writes the .mlg, .err and .rej files beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "trans/gtrac/deck/deck.h"
#include "trans/krv7zep/cards/zepcard.h"
#include "trans/krv7zep/stream/zepcursor.h"

class CZepDeck : public TDeck<CZepCursor, CZepCard, CZepFEM> {
 public:
  static const char* const kRejectHeader;

  // Registers one prototype of every FEM card class.
  CZepDeck();
  ~CZepDeck() override;

  using TDeck<CZepCursor, CZepCard, CZepFEM>::read;
  // Reads the whole deck into the cards, each card with the model that the
  // deck's passes fill afterwards; leaves the read status (0: read to its
  // end).
  void read(CZepCursor& cursor, CZepFEM& model);

  int status() const { return status_; }
  void setStatus(int status) { status_ = status; }

  // One line of the rejected-lines file, without its line end.
  static RWCString rejectedLine(int lineNumber, const RWCString& keyword, const RWCString& line);

 private:
  // A keyword's eight bytes (CZepCursor::keywordKey) and the index of the prototype that the
  // factory clones for it.
  struct KeywordSlot {
    std::uint64_t key = 0;
    std::size_t prototype = kNoPrototype;
  };
  static constexpr std::size_t kNoPrototype = ~std::size_t{0};

  // Fills the keyword table from the prototypes registered.
  void indexKeywords();
  // The prototype for a keyword's eight bytes, or kNoPrototype.
  std::size_t prototypeOf(std::uint64_t key) const;

  int status_;
  // Open addressing with linear probing; the size is a power of two, at most half full.
  std::vector<KeywordSlot> keywordSlots_;
};

// Process clock in milliseconds.
long zepProcessMillis();

// Flushes the .mlg and .err streams and says on standard output when one of them (named) cannot be
// written.
void zepCheckMessageFiles(const char* mlgName, const char* errName);
// True once a message file of the run could not be written (said on standard output).
bool zepMessageFilesFailed();
