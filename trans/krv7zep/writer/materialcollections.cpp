/*
 * Gathers BNTRCOS cards in one function-static list, kept sorted by card number, until they are
 * written together. Writing does not empty the list, so clearBNTRCOS has to run before the next
 * collection, or the old cards are written again.
 */
#include "trans/krv7zep/writer/materialcollections.h"

#include <algorithm>
#include <vector>

#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/stream/fieldint.h"

namespace {

std::vector<CZepBNTRCOSCard>& matCollBntrcos() {
  static std::vector<CZepBNTRCOSCard> cards;
  return cards;
}

int matCollKey(const CZepBNTRCOSCard& card) { return zepInt(card.number()); }

}  // namespace

void addBNTRCOS(const CZepBNTRCOSCard& card) {
  auto& cards = matCollBntrcos();
  // The binary search relies on the list being sorted already, which holds because cards enter
  // only here.
  auto at = std::upper_bound(cards.begin(), cards.end(), card, [](const CZepBNTRCOSCard& a, const CZepBNTRCOSCard& b) {
    return matCollKey(a) < matCollKey(b);
  });
  cards.insert(at, card);
}

int writeAllBNTRCOS(zepstream& stream) {
  for (const CZepBNTRCOSCard& card : matCollBntrcos()) card.write(stream);
  return 0;
}

void clearBNTRCOS() { matCollBntrcos().clear(); }

int numBNTRCOS() { return static_cast<int>(matCollBntrcos().size()); }

int writeAllMTRMEL(zepstream&) { return 0; }
int writeAllMTRSEL(zepstream&) { return 0; }
int writeAllMTRSOL(zepstream&) { return 0; }
void clearMTRMEL() {}
void clearMTRSEL() {}
void clearMTRSOL() {}
