// A plate deck whose cards stand in a shuffled order, stored and released as the translator does.
#include <algorithm>
#include <random>
#include <sstream>

#include "cards_fixture.h"
#include "tests/e2e/plate_deck.h"
#include "trans/krv7zep/cards/zepnode.h"

namespace {

using cardtest::CardDeckTest;

// The cards of a deck text: each card's first line with the continuation lines after it.
std::vector<std::string> deckCards(const std::string& text) {
  std::vector<std::string> cards;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 8, "        ") == 0 && !cards.empty())
      cards.back() += line + "\n";
    else
      cards.push_back(line + "\n");
  }
  return cards;
}

// Every node, element and element reference of the plate reaches the model whatever the order
// of the cards in the file: GNODE before its GCOORD, GELREF1 before its GELMNT1, card types
// mixed. The cards span several arena chunks and go as they are stored.
TEST_F(CardDeckTest, ShuffledPlateDeckStoresEveryNodeElementAndReference) {
  PlateDeck plate;
  plate.nx = 100;
  plate.ny = 70;
  const std::string path = cardtest::scratchDir() + "/deck_order_plate.fem";
  ASSERT_TRUE(writePlateDeck(plate, path));
  std::vector<std::string> cards = deckCards(cardtest::readText(path));
  std::remove(path.c_str());
  ASSERT_GT(cards.size(), 2u);
  // IDENT stays first and IEND last.
  std::shuffle(cards.begin() + 1, cards.end() - 1, std::mt19937(18));
  std::string text;
  for (const std::string& c : cards) text += c;
  readDeckText("shuffled.fem", text);
  ASSERT_EQ(deck_->status(), 0);
  ASSERT_EQ(count("GELREF1 "), static_cast<size_t>(plate.elements()));
  ASSERT_EQ(count("GNODE   "), static_cast<size_t>(plate.nodes()));

  deck_->preProcess(*model_);
  ::testing::internal::CaptureStdout();
  deck_->storeAndRelease(*model_);
  storeOut_ = ::testing::internal::GetCapturedStdout();
  deck_->postProcess(*model_);
  for (const char* keyword : {"GCOORD  ", "GNODE   ", "GELMNT1 ", "GELREF1 "}) EXPECT_EQ(count(keyword), 0u) << keyword;

  ASSERT_EQ(nodeStore().entries(), plate.nodes());
  for (int k = 1; k <= plate.nodes(); ++k) {
    auto* n = zepNodeOf(nodeStore().find(k));
    ASSERT_NE(n, nullptr) << k;
    ASSERT_EQ(n->externalNumber(), k);
    ASSERT_FLOAT_EQ(n->x(), static_cast<float>(plate.x(k))) << k;
    ASSERT_FLOAT_EQ(n->y(), static_cast<float>(plate.y(k))) << k;
  }
  ASSERT_EQ(elementStore().entries(), plate.elements());
  PropertySet* set = elementStore().find(1) ? elementStore().find(1)->propertySet() : nullptr;
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->id(), 1);
  EXPECT_EQ(set->entries(), plate.elements());
  for (int e = 1; e <= plate.elements(); ++e) {
    GTraC::Element* element = elementStore().find(e);
    ASSERT_NE(element, nullptr) << e;
    int corners[4];
    plate.corners(e, corners);
    ASSERT_EQ(element->numNodes(), 4) << e;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(element->node(i)->id(), corners[i]) << e;
    ASSERT_EQ(element->propertySet(), set) << e;
    ASSERT_EQ(element->externalNumber(), e);
  }
}

}  // namespace
