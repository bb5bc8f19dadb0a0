// The FEM file as a deck of cards: registers the card prototypes, reads the
// deck line by line and writes the .mlg, .err and .rej files beside it.
#pragma once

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
  int status_;
};

// Process clock in milliseconds.
long zepProcessMillis();
