/*
 * Keeps the orientation cards of each type in a vector sorted by key until they are written.
 * Unlike a keyed set, cards with equal keys are all kept, in the order they were added. Element
 * numbers may be replaced by numberMaterialOrientationCards before writing, which also restores
 * the sort.
 */
#include "trans/krv7zep/cards/materialcollections.h"

#include <algorithm>
#include <vector>

#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/cards/mtrmelcard.h"
#include "trans/krv7zep/cards/mtrselcard.h"
#include "trans/krv7zep/cards/mtrsolcard.h"
#include "trans/krv7zep/stream/fieldint.h"

namespace {

template <class Card>
std::vector<Card>& matCollCards() {
  static std::vector<Card> cards;
  return cards;
}

// For this card type the non-template overload is preferred, so it sorts by its number instead of
// an id.
int matCollKey(const CZepBNTRCOSCard& card) { return zepInt(card.number()); }
template <class Card>
int matCollKey(const Card& card) {
  return card.id();
}

// Inserts after every held card of the same key.
template <class Card>
void matCollAdd(const Card& card) {
  auto& cards = matCollCards<Card>();
  const int key = matCollKey(card);
  // Relies on the vector being sorted already: adding 5 to 3 5 5 7 puts it just before the 7.
  auto at =
      std::upper_bound(cards.begin(), cards.end(), key, [](int k, const Card& held) { return k < matCollKey(held); });
  cards.insert(at, card);
}

template <class Card>
int matCollWriteAll(zepstream& stream) {
  for (const Card& card : matCollCards<Card>()) card.write(stream);
  return 0;
}

template <class Card>
void matCollClear() {
  // Swapping with an empty vector also releases the memory, which clear() would keep.
  std::vector<Card>().swap(matCollCards<Card>());
}

template <class Card>
void matCollNumber(const std::function<int(int)>& femNumber) {
  auto& cards = matCollCards<Card>();
  // A result of 0 leaves the card's number as it is. The lookup uses the current id, so a second
  // pass would look up numbers already replaced.
  for (Card& card : cards)
    if (const int number = femNumber(card.id()); number != 0) card.setElementNumber(number);
  // New numbers can break the order matCollAdd needs: ids 1 2 3 mapped to 30 10 20 must become 10
  // 20 30. The stable sort keeps cards of one element in their added order.
  std::stable_sort(cards.begin(), cards.end(), [](const Card& a, const Card& b) { return a.id() < b.id(); });
}

template <class Card>
int matCollCount() {
  return static_cast<int>(matCollCards<Card>().size());
}

}  // namespace

void addBNTRCOS(const CZepBNTRCOSCard& card) { matCollAdd(card); }
int writeAllBNTRCOS(zepstream& stream) { return matCollWriteAll<CZepBNTRCOSCard>(stream); }
void clearBNTRCOS() { matCollClear<CZepBNTRCOSCard>(); }
int numBNTRCOS() { return matCollCount<CZepBNTRCOSCard>(); }

void addMTRMEL(const CZepMTRMELCard& card) { matCollAdd(card); }
int writeAllMTRMEL(zepstream& stream) { return matCollWriteAll<CZepMTRMELCard>(stream); }
void clearMTRMEL() { matCollClear<CZepMTRMELCard>(); }
int numMTRMEL() { return matCollCount<CZepMTRMELCard>(); }

void addMTRSEL(const CZepMTRSELCard& card) { matCollAdd(card); }
int writeAllMTRSEL(zepstream& stream) { return matCollWriteAll<CZepMTRSELCard>(stream); }
void clearMTRSEL() { matCollClear<CZepMTRSELCard>(); }
int numMTRSEL() { return matCollCount<CZepMTRSELCard>(); }

void addMTRSOL(const CZepMTRSOLCard& card) { matCollAdd(card); }
int writeAllMTRSOL(zepstream& stream) { return matCollWriteAll<CZepMTRSOLCard>(stream); }
void clearMTRSOL() { matCollClear<CZepMTRSOLCard>(); }
int numMTRSOL() { return matCollCount<CZepMTRSOLCard>(); }

// BNTRCOS cards are left out, as they are keyed by their own number.
void numberMaterialOrientationCards(const std::function<int(int)>& femNumber) {
  matCollNumber<CZepMTRMELCard>(femNumber);
  matCollNumber<CZepMTRSELCard>(femNumber);
  matCollNumber<CZepMTRSOLCard>(femNumber);
}
