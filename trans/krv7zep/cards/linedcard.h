// A card that keeps the deck line of its keyword for its messages.
#pragma once

#include <iostream>
#include <string>

#include "trans/krv7zep/cards/zepcard.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

class CZepLinedCard : public CZepCard {
 public:
  // Read in a part of the deck counted from its own start, the line is moved on by the lines
  // before that part.
  bool keepsDeckLine() const override { return true; }
  void shiftDeckLine(int lines) override { deckLine_ += lines; }
  int deckLine() const { return deckLine_; }

 protected:
  // Taken as the card's read starts.
  void noteDeckLine(const CZepCursor& cursor) { deckLine_ = cursor.lineNumber(); }
  // "WARNING - The <keyword> card of line <n> <text>" in the error file and on standard output.
  void warnDeckLine(const std::string& text) const {
    std::string name = keyword().std();
    name.erase(name.find_last_not_of(' ') + 1);
    const std::string line = "WARNING - The " + name + " card of line " + std::to_string(deckLine_) + " " + text;
    const int echoing = errorStream.echo();
    errorStream.setEcho(0);
    errorStream << line << std::endl;
    errorStream.setEcho(echoing);
    std::cout << line << std::endl;
  }

 private:
  int deckLine_ = 0;
};
