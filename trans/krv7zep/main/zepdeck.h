// The FEM file as a deck of cards: registers the card prototypes, reads the
// deck line by line and writes the .mlg, .err and .rej files beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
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

  // The same read with the deck cut at card starts into ranges that threads read at once, each
  // into cards of its own, taken over in deck order: the cards, the model, the message files
  // and the rejected lines are those of one thread. False, with nothing read, when the deck
  // makes fewer than two ranges.
  struct ReadEnd;
  bool readInRanges(CZepCursor& cursor, CZepFEM& model, std::ostream& rej, int threads, ReadEnd& end);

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

  struct Range;
  // Reads the cards that start in the range into this deck's cards, as read() does, the range's
  // messages and rejected lines captured.
  void readRange(const CZepDeck& keywords, CZepCursor& cursor, std::uint64_t end, Range& range);
  // Takes over the range's cards after this deck's and replays what the range wrote.
  void takeRange(Range& range, CZepFEM& model, std::ostream& rej);

  // Fills the keyword table from the prototypes registered.
  void indexKeywords();
  // The prototype for a keyword's eight bytes, or kNoPrototype.
  std::size_t prototypeOf(std::uint64_t key) const;

  int status_;
  // Open addressing with linear probing; the size is a power of two, at most half full.
  std::vector<KeywordSlot> keywordSlots_;
};

// The threads that read a deck: KRV7ZEP_THREADS when it holds a number from 1 to 256, else the
// processors the process may run on. A deck is cut into a few ranges a thread, none smaller than
// kZepMinRangeBytes unless KRV7ZEP_THREADS or zepSetReadThreads set the count: a small deck is
// read by fewer threads.
int zepReadThreads();
// True when the count was set rather than taken from the processors.
bool zepReadThreadsSet();
// Sets the threads of the reads that follow; 0 gives the choice back to KRV7ZEP_THREADS and the
// processors.
void zepSetReadThreads(int threads);
constexpr std::uint64_t kZepMinRangeBytes = std::uint64_t{4} << 20;

// Process clock in milliseconds.
long zepProcessMillis();

// Flushes the .mlg and .err streams and says on standard output when one of them (named) cannot be
// written.
void zepCheckMessageFiles(const char* mlgName, const char* errName);
// True once a message file of the run could not be written (said on standard output).
bool zepMessageFilesFailed();
