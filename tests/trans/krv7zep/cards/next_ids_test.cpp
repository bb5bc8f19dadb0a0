// The ids the cards give the objects they make above the largest id held: a deck whose ids reach
// the largest whole number a card field holds (2147483520, the largest float below 2^31) gives
// the ids above it up to the largest int, and a card that would need one past the largest int
// ends the run with an error naming it, never an id that wrapped round.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "tests/trans/krv7zep/cards/cards_fixture.h"
#include "trans/gtrac/deck/runend.h"
#include "trans/gtrac/model/lbc_model.h"

namespace {

using cardtest::CardDeckTest;

// The largest whole number a card's real field holds that fits an int.
constexpr int kNidTopId = 2147483520;
static_assert(static_cast<float>(kNidTopId) == 2147483520.0f && static_cast<double>(kNidTopId) + 128 == 2147483648.0);

// One card line: the 8-column keyword (or blanks) and 16-column fields.
std::string nidLine(const char* keyword, std::initializer_list<double> fields) {
  char lead[9];
  std::snprintf(lead, sizeof lead, "%-8s", keyword);
  std::string out = lead;
  for (const double f : fields) {
    char field[17];
    std::snprintf(field, sizeof field, "%16.1f", f);
    out += field;
  }
  return out + "\n";
}

// `n` cards made by `card` (given 1..n), then the end of the deck.
template <class Card>
std::string nidDeck(const std::string& head, int n, Card card) {
  std::string deck = head;
  for (int k = 1; k <= n; ++k) deck += card(k);
  return deck + nidLine("IEND", {0, 0, 0, 0});
}

// Property set kNidTopId: a shell geometry number marked by its text card, and its thickness card.
const std::string kNidTopSet =
    nidLine("TEXT", {6, kNidTopId, 1, 72}) + "        TOP\n" + nidLine("GELTH", {kNidTopId, 0.01, 0});

// A card of the kind made for the k-th time (k from 1): it makes one object one above the largest
// id of its store.
struct NextIdCase {
  const char* keyword;
  std::string (*card)(int);
};

std::string nidMatrixCard(const char* keyword, int k) { return nidLine(keyword, {static_cast<double>(k), 1, 5}); }

// Frame kNidTopId from a transformation card.
const std::string kNidTopFrame =
    nidLine("BNTRCOS", {kNidTopId, 1, 0, 0}) + nidLine("", {0, 1, 0, 0}) + nidLine("", {0, 1, 0, 0});

// A rigid-body acceleration of load case k: an LBC and a frame of its own.
std::string nidBrigac(int k) {
  return nidLine("BRIGAC", {static_cast<double>(k), 0, 0, 0}) + nidLine("", {1, 2, 3, 0}) + nidLine("", {0, 0, 5, 0}) +
         nidLine("", {0, 0, 0, 0});
}

// A material frame text card: a frame of its own.
std::string nidFrameText(int) {
  return nidLine("TEXT", {16, 0, 8, 72}) +
         "        UNUSED          \n"
         "          1.00000000E+00  0.00000000E+00FRAMENAME       \n"
         "        CYLINDRICAL     \n"
         "        REFVEC            0.00000000E+00  1.00000000E+00  0.00000000E+00\n"
         "        ORIGIN            1.00000000E+00  2.00000000E+00  3.00000000E+00\n"
         "        AXIS1             0.00000000E+00  1.00000000E+00  0.00000000E+00\n"
         "        AXIS2            -1.00000000E+00  0.00000000E+00  0.00000000E+00\n"
         "        AXIS3             0.00000000E+00  0.00000000E+00  1.00000000E+00\n";
}

class NextIdTest : public CardDeckTest, public ::testing::WithParamInterface<NextIdCase> {
 protected:
  ztest::IsolatedStore<GTraC::Lbc> lbcs_{lbcStore()};
};

class NextSetIdTest : public NextIdTest {};

// Each matrix card makes one set, one above the largest set id: the 127 cards after set kNidTopId
// take the ids up to the largest int, named by them.
TEST_P(NextSetIdTest, CardsTakeTheIdsUpToTheLargestInt) {
  const NextIdCase& c = GetParam();
  readDeckText(std::string(c.keyword) + ".fem", nidDeck(kNidTopSet, 127, c.card));
  ASSERT_EQ(deck_->status(), 0);
  passes();
  EXPECT_EQ(propertySetStore().entries(), 128);
  ASSERT_NE(propertySetStore().find(kNidTopId), nullptr);
  for (const int id : {kNidTopId + 1, kNidTopId + 64, INT_MAX}) {
    PropertySet* set = propertySetStore().find(id);
    ASSERT_NE(set, nullptr) << id;
    EXPECT_EQ(set->name().std(), std::string(c.keyword) + "." + std::to_string(id));
  }
  EXPECT_EQ(propertySetStore().maxId(), INT_MAX);
}

// The card after them has no id left: the run ends with the error naming the card.
TEST_P(NextSetIdTest, ACardPastTheLargestIntIsAnError) {
  const NextIdCase& c = GetParam();
  readDeckText(std::string(c.keyword) + ".fem", nidDeck(kNidTopSet, 128, c.card));
  ASSERT_EQ(deck_->status(), 0);
  preProcess();
  try {
    store();
    ADD_FAILURE() << "no set id is left for the last card";
  } catch (const CRunEnd& e) {
    EXPECT_EQ(e.status(), 1);
    EXPECT_EQ(e.text(),
              "FATAL - No property set id is left above 2147483647 for an " + std::string(c.keyword) + " card");
  }
  EXPECT_EQ(propertySetStore().entries(), 128);
  EXPECT_EQ(propertySetStore().maxId(), INT_MAX);
}

INSTANTIATE_TEST_SUITE_P(MatrixCards, NextSetIdTest,
                         ::testing::Values(NextIdCase{"MGSPRNG", [](int k) { return nidMatrixCard("MGSPRNG", k); }},
                                           NextIdCase{"MGDAMP", [](int k) { return nidMatrixCard("MGDAMP", k); }},
                                           NextIdCase{"MGMASS", [](int k) { return nidMatrixCard("MGMASS", k); }}),
                         [](const auto& info) { return std::string(info.param.keyword); });

class NextFrameIdTest : public NextIdTest {};

// Each card makes a frame one above the largest: the 127 after frame kNidTopId take the numbers up to
// the largest int.
TEST_P(NextFrameIdTest, CardsTakeTheNumbersUpToTheLargestInt) {
  const NextIdCase& c = GetParam();
  readDeckText(std::string(c.keyword) + ".fem", nidDeck(kNidTopFrame, 127, c.card));
  ASSERT_EQ(deck_->status(), 0);
  passes();
  EXPECT_EQ(coordFrameStore().entries(), 128);
  for (const int id : {kNidTopId, kNidTopId + 1, kNidTopId + 64, INT_MAX})
    EXPECT_NE(coordFrameStore().find(id), nullptr) << id;
  EXPECT_EQ(coordFrameStore().maxId(), INT_MAX);
}

// The card after them ends the run with the error naming it.
TEST_P(NextFrameIdTest, ACardPastTheLargestIntIsAnError) {
  const NextIdCase& c = GetParam();
  readDeckText(std::string(c.keyword) + ".fem", nidDeck(kNidTopFrame, 128, c.card));
  ASSERT_EQ(deck_->status(), 0);
  try {
    passes();
    ADD_FAILURE() << "no frame number is left for the last card";
  } catch (const CRunEnd& e) {
    EXPECT_EQ(e.status(), 1);
    EXPECT_EQ(e.text(),
              "FATAL - No transformation number is left above 2147483647 for a " + std::string(c.keyword) + " card");
  }
  EXPECT_EQ(coordFrameStore().entries(), 128);
  EXPECT_EQ(coordFrameStore().maxId(), INT_MAX);
}

// Two mass elements of material 5 on node 1, of transformations 1 and 2, their two frames, set
// kNidTopId, `dampers` damper cards above it and the mass matrix of material 5: a set for each
// transformation, the first one above the dampers' sets, the second one above that.
std::string nidMassDeck(int dampers) {
  std::string deck = nidLine("GCOORD", {1, 0, 0, 0});
  for (const double e : {1, 2})
    deck += nidLine("GELMNT1", {e, e, 11, 0}) + nidLine("", {1}) + nidLine("GELREF1", {e, 5, 0, 0}) +
            nidLine("", {0, 0, 0, 0}) + nidLine("", {0, 0, 0, e});
  for (const double t : {1, 2})
    deck += nidLine("BNTRCOS", {t, 1, 0, 0}) + nidLine("", {0, 1, 0, 0}) + nidLine("", {0, 1, 0, 0});
  deck += kNidTopSet;
  for (int k = 1; k <= dampers; ++k) deck += nidMatrixCard("MGDAMP", 100 + k);
  return deck + nidMatrixCard("MGMASS", 5) + nidLine("IEND", {0, 0, 0, 0});
}

class NextMassSetIdTest : public NextIdTest {};

// The sets of the second transformation on: 125 dampers leave two ids, INT_MAX - 1 and INT_MAX,
// for the mass matrix's two sets; 126 leave one, and the second set ends the run.
TEST_F(NextMassSetIdTest, EachTransformationTakesTheNextIdUpToTheLargestInt) {
  readDeckText("fits.fem", nidMassDeck(125));
  ASSERT_EQ(deck_->status(), 0);
  passes();
  for (const int id : {INT_MAX - 1, INT_MAX}) {
    PropertySet* set = propertySetStore().find(id);
    ASSERT_NE(set, nullptr) << id;
    EXPECT_EQ(set->name().std(), "MGMASS." + std::to_string(id));
    EXPECT_EQ(set->entries(), 1) << id;
  }
  EXPECT_NE(propertySetStore().find(INT_MAX - 1)->find(1), nullptr);
  EXPECT_NE(propertySetStore().find(INT_MAX)->find(2), nullptr);
}

TEST_F(NextMassSetIdTest, ASecondTransformationPastTheLargestIntIsAnError) {
  readDeckText("past.fem", nidMassDeck(126));
  ASSERT_EQ(deck_->status(), 0);
  preProcess();
  try {
    store();
    ADD_FAILURE() << "no set id is left for the second transformation";
  } catch (const CRunEnd& e) {
    EXPECT_EQ(e.text(), "FATAL - No property set id is left above 2147483647 for an MGMASS card");
  }
  ASSERT_NE(propertySetStore().find(INT_MAX), nullptr);
  EXPECT_EQ(propertySetStore().find(INT_MAX)->name().std(), "MGMASS.2147483647");
}

INSTANTIATE_TEST_SUITE_P(FrameCards, NextFrameIdTest,
                         ::testing::Values(NextIdCase{"BRIGAC", nidBrigac}, NextIdCase{"TEXT", nidFrameText}),
                         [](const auto& info) { return std::string(info.param.keyword); });

}  // namespace
