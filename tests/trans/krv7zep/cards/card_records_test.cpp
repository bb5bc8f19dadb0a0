// The node and element cards kept as records: a card loaded from the record of another card is
// that card again, whatever it held before; a plate's cards run together into a few records.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cards_fixture.h"
#include "tests/e2e/plate_deck.h"
#include "trans/krv7zep/cards/gcoordcard.h"
#include "trans/krv7zep/cards/gelmnt1card.h"
#include "trans/krv7zep/cards/gelref1card.h"
#include "trans/krv7zep/cards/gnodecard.h"

namespace {

using cardtest::CardDeckTest;

// A card of fixed-format lines: the keyword, then the values four to a line.
std::string cardText(const char* keyword, std::initializer_list<double> values) {
  std::string s;
  char field[32];
  std::snprintf(field, sizeof field, "%-8s", keyword);
  s += field;
  int i = 0;
  for (double v : values) {
    if (i > 0 && i % 4 == 0) s += "\n        ";
    std::snprintf(field, sizeof field, "%16.8E", v);
    s += field;
    ++i;
  }
  return s + "\n";
}

std::vector<std::uint32_t> bitsOf(std::initializer_list<float> values) {
  std::vector<std::uint32_t> bits;
  for (float v : values) bits.push_back(CCardRecord::word(v));
  return bits;
}

// Every value a card answers, bit for bit.
std::vector<std::uint32_t> stateOf(const CZepGCOORDCard& c) { return bitsOf({c.nodeNumber(), c.x(), c.y(), c.z()}); }
std::vector<std::uint32_t> stateOf(const CZepGNODECard& c) {
  return bitsOf({c.externalNumber(), c.nodeNumber(), c.numDofs()});
}
std::vector<std::uint32_t> stateOf(const CZepGELMNT1Card& c) {
  std::vector<std::uint32_t> s = bitsOf({c.externalNumber(), c.elementNumber(), c.elementType(), c.eltyad()});
  for (int i = 0; i <= CZepGELMNT1Card::kMaxNodes + 1; ++i) s.push_back(CCardRecord::word(c.nodeNumber(i)));
  s.push_back(static_cast<std::uint32_t>(c.readComplete()));
  s.push_back(static_cast<std::uint32_t>(c.fields().numLines()));
  return s;
}
std::vector<std::uint32_t> stateOf(const CZepGELREF1Card& c) {
  std::vector<std::uint32_t> s = bitsOf({c.elementNumber(), c.materialNumber(), c.geonoOption(), c.fixationOption(),
                                         c.eccentricityOption(), c.transformationOption()});
  for (int i = -1; i <= CZepGELREF1Card::kMaxGeono; ++i) s.push_back(CCardRecord::word(c.geono(i)));
  for (int i = -1; i <= CZepGELREF1Card::kMaxEcc; ++i) s.push_back(CCardRecord::word(c.eccentricity(i)));
  for (int i = -1; i <= CZepGELREF1Card::kMaxFix; ++i) s.push_back(CCardRecord::word(c.fixation(i)));
  s.push_back(static_cast<std::uint32_t>(c.nodeCount()));
  s.push_back(static_cast<std::uint32_t>(c.readComplete()));
  return s;
}

class CardRecordsTest : public CardDeckTest {
 protected:
  // Reads each card text on its own (a card object, as the deck reads it) and loads the record of
  // every card into a card read from every other text and into a new card: each answers exactly
  // the values of the card whose record it took.
  template <class Card>
  void expectRoundTrips(const char* keyword, const std::vector<std::string>& texts) {
    std::string deck;
    for (const std::string& t : texts) deck += t;
    readDeckText(std::string(keyword, 5) + ".fem", deck);
    ASSERT_EQ(count(keyword), texts.size());
    // The deck's cards, taken back from the records, are the cards read one by one.
    std::vector<std::unique_ptr<Card>> cards;
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string path = cardtest::scratchDir() + "/card_records_one.fem";
      std::ofstream(path, std::ios::binary) << texts[i];
      CZepCursor cursor(path.c_str(), 8);
      cursor.setDeckName(path.c_str());
      cursor.nextCard();
      auto card = std::make_unique<Card>();
      card->read(cursor);
      std::remove(path.c_str());
      EXPECT_EQ(stateOf(*card), stateOf(*this->card<Card>(keyword, i))) << keyword << " " << i;
      cards.push_back(std::move(card));
    }
    for (size_t a = 0; a < cards.size(); ++a) {
      CCardRecord record;
      cards[a]->saveRecord(record);
      Card fresh;
      fresh.loadRecord(record);
      EXPECT_EQ(stateOf(fresh), stateOf(*cards[a])) << keyword << " " << a;
      for (size_t b = 0; b < cards.size(); ++b) {
        Card other(*cards[b]);
        other.loadRecord(record);
        EXPECT_EQ(stateOf(other), stateOf(*cards[a])) << keyword << " " << a << " over " << b;
        // A record that held another card's values first gives the card back the same.
        CCardRecord reused;
        cards[b]->saveRecord(reused);
        cards[a]->saveRecord(reused);
        Card again;
        again.loadRecord(reused);
        EXPECT_EQ(stateOf(again), stateOf(*cards[a])) << keyword << " " << a << " saved over " << b;
      }
    }
  }
};

TEST_F(CardRecordsTest, NodeCardsComeBackFromTheirRecords) {
  expectRoundTrips<CZepGCOORDCard>(
      "GCOORD  ", {cardText("GCOORD", {3, 0.1, -0.0, 1e30}), cardText("GCOORD", {4, -2.5e-7, 3, 16777217}),
                   cardText("GCOORD", {-1, 0, 0, 0})});
  expectRoundTrips<CZepGNODECard>("GNODE   ", {cardText("GNODE", {5, 6, 6, 123456}), cardText("GNODE", {7, 2, 3, 0}),
                                               cardText("GNODE", {-0.0, 1e6, 0.5, 1})});
}

TEST_F(CardRecordsTest, ElementCardsComeBackFromTheirRecords) {
  std::vector<std::string> elements = {
      cardText("GELMNT1", {1, 1, 24, 0, 11, 12, 13, 14}),
      cardText("GELMNT1", {9, 2, 20, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}),
      cardText("GELMNT1", {3, 3, 11, 1, 42}),
      cardText("GELMNT1", {4, 4, 2, 0, 5, 6}),
      cardText("GELMNT1", {5, 5, 30, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
  };
  expectRoundTrips<CZepGELMNT1Card>("GELMNT1 ", elements);
  // A card whose type stops the deck keeps its head and no nodes.
  expectRoundTrips<CZepGELMNT1Card>("GELMNT1 ", {cardText("GELMNT1", {6, 6, 9, 0, 1, 2})});

  expectRoundTrips<CZepGELREF1Card>(
      "GELREF1 ", {
                      cardText("GELREF1", {1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}),
                      cardText("GELREF1", {2, 2, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 11, 12, 13, 14}),
                      cardText("GELREF1", {3, 3, 0, 0, 0, 0, 0, 0, 7, -1, -1, -1, 1, 2, 3, 4, 5, 6, 8, 9}),
                      cardText("GELREF1", {4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 5, 2}),
                  });
  // A read stopped by a material that is no id: the card stays unread.
  expectRoundTrips<CZepGELREF1Card>("GELREF1 ", {cardText("GELREF1", {5, -7, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0})});
}

// The plate's node and element cards: GNODE and GELREF1 cards run together into one record each,
// GCOORD and GELMNT1 cards keep little more than their coordinates and node lists; the passes
// give the model every node and element.
TEST_F(CardRecordsTest, PlateCardsRunTogether) {
  PlateDeck plate;
  plate.nx = 120;
  plate.ny = 90;
  const std::string path = cardtest::scratchDir() + "/card_records_plate.fem";
  ASSERT_TRUE(writePlateDeck(plate, path));
  const std::string text = cardtest::readText(path);
  std::remove(path.c_str());
  readDeckText("plate.fem", text);
  ASSERT_EQ(deck_->status(), 0);
  auto words = [this](const char* keyword) { return deck_->factory().instances(keyword)->recordWords(); };
  const size_t nodes = static_cast<size_t>(plate.nodes());
  const size_t elements = static_cast<size_t>(plate.elements());
  ASSERT_EQ(count("GNODE   "), nodes);
  ASSERT_EQ(count("GELREF1 "), elements);
  EXPECT_LE(words("GNODE   "), 8u);
  EXPECT_LE(words("GELREF1 "), 16u);
  // A chunk holds 65536 words: a head in each.
  EXPECT_LE(words("GCOORD  "), 3 * nodes + 16);
  EXPECT_LE(words("GELMNT1 "), 4 * elements + 16);
  passes();
  EXPECT_EQ(nodeStore().entries(), plate.nodes());
  EXPECT_EQ(elementStore().entries(), plate.elements());
  ASSERT_NE(elementStore().find(plate.elements()), nullptr);
  EXPECT_EQ(elementStore().find(plate.elements())->altID(), plate.elements());
}

}  // namespace
