#include "trans/krv7zep/main/zepdeck.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <ostream>
#include <string>

#include "trans/gtrac/deck/runend.h"
#include "trans/krv7zep/cards/cardtable.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepDeck::kRejectHeader = "[ Line ][KEYWORD8] line from file ->";

namespace {
constexpr int kProgressStride = 256;
}  // namespace

long zepProcessMillis() { return static_cast<long>(static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC); }

CZepDeck::CZepDeck() : status_(0) {
  for (int i = 0; i < zepCardTableSize; ++i) addPrototype(zepCardTable[i].create());
}

CZepDeck::~CZepDeck() = default;

RWCString CZepDeck::rejectedLine(int lineNumber, const RWCString& keyword, const RWCString& line) {
  char number[32];
  std::snprintf(number, sizeof number, "%6d", lineNumber);
  RWCString out("[");
  out += number;
  out += "][";
  out += keyword;
  out += "] ";
  out += line;
  return out;
}

void CZepDeck::read(CZepCursor& cursor, CZepFEM& model) {
  const long start = zepProcessMillis();
  const RWCString deckName = cursor.deckName();

  const RWCString mlgName = deckName + ".mlg";
  infoStream.open(mlgName.data(), std::ios::out, 436);
  infoStream.setEcho(1);
  infoStream << "Writing info messages to file: " << mlgName.data() << std::endl;

  const RWCString errName = deckName + ".err";
  errorStream.open(errName.data(), std::ios::out, 436);
  errorStream.setEcho(1);
  infoStream << "       error messages to file: " << errName.data() << std::endl;

  const RWCString rejName = deckName + ".rej";
  std::ofstream rej(rejName.data(), std::ios::out | std::ios::trunc);
  infoStream << "       rejected cards to file: " << rejName.data() << std::endl;
  // Flushed at once: a run the error limit ends leaves the file complete.
  rej << kRejectHeader << std::endl;

  int status = 0;
  int processed = 0;
  int thisSecond = 0;
  long progress = zepProcessMillis();
  cursor.nextCard();
  // The first line of the card being read, kept for the reject file in a buffer that every card
  // reuses.
  std::string cardLine;

  while (cursor.good() && status == 0) {
    RWCString keyword;
    try {
      keyword = cursor.keyword();
      CZepCard* card = newCard(keyword);
      if (card) {
        const int line = cursor.lineNumber();
        const RWCString& current = cursor.currentLineText();
        cardLine.assign(current.data(), current.length());
        status = card->readInto(cursor, model);
        if (status != 0) rej << rejectedLine(line, keyword, RWCString(cardLine)) << std::endl;
        attachDependents(*card);
      } else {
        rej << rejectedLine(cursor.lineNumber(), keyword, cursor.currentLine()) << std::endl;
      }
    } catch (const CRunEnd&) {
      throw;
    } catch (...) {
      // The line is lost; reading goes on.
    }
    cursor.nextCard();
    ++processed;
    ++thisSecond;
    // The process clock is read every kProgressStride cards: reading it costs more than a card.
    if (processed % kProgressStride != 0) continue;
    const long now = zepProcessMillis();
    if (now - progress > 1000) {
      progress = now;
      infoStream << " read " << thisSecond << " lines (in 1s) " << keyword.data() << std::endl;
      thisSecond = 0;
    }
  }

  if (processed == 0) status = 1;
  // A line too long for the cursor ends the reading early: not a complete read.
  if (status == 0 && cursor.lineTooLong()) status = 1;

  if (status != 0) {
    rej << "Translation terminated prior to reading [Line " << cursor.lineNumber() << "]" << '\n'
        << "Likely cause: unsupported data. "
        << " Please check against krv7zep manual " << '\n';
  }
  rej.close();
  setStatus(status);
  infoStream << "Finished reading the deck"
             << " (" << static_cast<int>((zepProcessMillis() - start) / 1000) << " seconds)" << std::endl;
}
