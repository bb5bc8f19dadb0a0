// BLDEP cards read from a deck become or extend the MPCs of the model.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/trans/krv7zep/cards/cards_fixture.h"
#include "trans/krv7zep/cards/bldepcard.h"

namespace {

class BldepStoreTest : public cardtest::CardDeckTest {
 protected:
  static std::vector<int> dofs(const MpcTerm& t, int s = 0) {
    std::vector<int> out;
    for (int j = 0; j < t.numDofs(); ++j) out.push_back(t.dofAt(s, j));
    return out;
  }
};

TEST_F(BldepStoreTest, CardsBecomeMpcs) {
  readDeck("bldep.fem");
  passes();
  // 1000, 1001 and 1002 from cards without a declaration (the third card has
  // no terms), 50 from the declaration, 1003 after it was used up.
  EXPECT_EQ(mpcs_.entries(), 5);
  for (int id : {50, 1000, 1001, 1002, 1003}) EXPECT_NE(mpcs_.find(id), nullptr) << id;

  const GTraC::Mpc* a = mpcs_.find(1000);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->incomplete());
  EXPECT_EQ(a->type(), 1);
  ASSERT_EQ(a->numDep(), 1);
  ASSERT_EQ(a->numIndep(), 1);
  EXPECT_EQ(a->depTerm(0).nodeAt(0, 0)->id(), 2);
  EXPECT_EQ(a->indepTerm(0).nodeAt(0, 0)->id(), 1);
  EXPECT_EQ(dofs(a->depTerm(0)), (std::vector<int>{1, 2}));
  EXPECT_EQ(dofs(a->indepTerm(0)), (std::vector<int>{1, 2, 5}));
  EXPECT_FLOAT_EQ(a->depTerm(0).coeff(), 0.0f);
  EXPECT_FLOAT_EQ(a->indepTerm(0).coeff(), 1.0f);  // largest of 1, 1 and 0.5 / 2
  EXPECT_EQ(card<CZepBLDEPCard>("BLDEP   ", 0)->numDependentDofs(), 2);

  // Dof 1 on 5 with the offset along x only: no z component, coefficient 0.
  EXPECT_FLOAT_EQ(mpcs_.find(1001)->indepTerm(0).coeff(), 0.0f);

  const GTraC::Mpc* d = mpcs_.find(50);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->type(), 1);
  EXPECT_EQ(d->numSubMpcs(), 2);
  ASSERT_EQ(d->numDep(), 1);
  EXPECT_EQ(d->depTerm(0).id(), 1);
  EXPECT_EQ(d->indepTerm(0).id(), 2);
  EXPECT_EQ(d->depTerm(0).nsub(), 2);
  EXPECT_EQ(d->depTerm(0).nodeAt(1, 0)->id(), 4);
  EXPECT_EQ(d->indepTerm(0).nodeAt(1, 0)->id(), 3);
  EXPECT_FLOAT_EQ(d->indepTerm(0).coeff(), 6.0f);  // factor 2 times scale 3

  EXPECT_EQ(dofs(mpcs_.find(1002)->depTerm(0)), (std::vector<int>{2}));
  EXPECT_NE(err().find("NDEP was not integer"), std::string::npos);
}

// Each deck read keeps its TEXT declaration in its own model: a second deck
// read in the same process starts without one.
TEST_F(BldepStoreTest, DecksReadOneAfterTheOtherDoNotShareTheMpcDeclaration) {
  const std::string nodes =
      "GCOORD    1.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
      "GCOORD    2.00000000E+00  0.00000000E+00  0.00000000E+00  2.00000000E+00\n";
  const std::string declaration =
      "TEXT      1.20000000E+01  6.00000000E+01  2.00000000E+00  7.20000000E+01\n"
      "                 1         2         0         1\n"
      "                 0         1         2         1         1         2\n";
  const std::string bldep =
      "BLDEP     2.00000000E+00  1.00000000E+00  1.00000000E+00  1.00000000E+00\n"
      "          1.00000000E+00  1.00000000E+00  1.00000000E+00  0.00000000E+00\n"
      "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n";

  // The first deck declares MPC 60 with two terms; its BLDEP card takes one.
  const std::string firstPath = cardtest::scratchDir() + "/two_decks_first.fem";
  std::ofstream(firstPath, std::ios::binary) << nodes + declaration + bldep;
  GroupStore firstGroups;
  MpcStore firstMpcs;
  auto first = std::make_unique<CZepFEM>(firstGroups, firstMpcs, clientData_);
  {
    CZepCursor cursor(firstPath.c_str(), 8);
    cursor.setDeckName(firstPath.c_str());
    CZepDeck deck;
    ::testing::internal::CaptureStdout();
    deck.read(cursor, *first);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(deck.status(), 0);
    EXPECT_EQ(static_cast<CZepBLDEPCard*>((*deck.factory().instances("BLDEP   "))[0])->mpcId(), 60);
  }
  int id = 0, type = 0, index = 0, h4 = 0, scale = 0;
  ASSERT_TRUE(first->mpcDeclaration().mpcHeader(id, type, index, h4, scale));
  EXPECT_EQ(index, 2);  // the second term is left

  // The second deck, without a declaration, is read while the first model
  // still holds its unused term.
  deckPath_ = cardtest::scratchDir() + "/two_decks_second.fem";
  std::ofstream(deckPath_, std::ios::binary) << nodes + bldep;
  cursor_ = std::make_unique<CZepCursor>(deckPath_.c_str(), 8);
  cursor_->setDeckName(deckPath_.c_str());
  deck_ = std::make_unique<CZepDeck>();
  model_ = std::make_unique<CZepFEM>(groups_, mpcs_, clientData_);
  ::testing::internal::CaptureStdout();
  deck_->read(*cursor_, *model_);
  ::testing::internal::GetCapturedStdout();
  infoStream.setEcho(0);
  errorStream.setEcho(0);
  ASSERT_EQ(deck_->status(), 0);
  EXPECT_EQ(card<CZepBLDEPCard>("BLDEP   ")->mpcId(), 0);
  EXPECT_FALSE(model_->mpcDeclaration().mpcHeader(id, type, index, h4, scale));

  passes();
  EXPECT_EQ(mpcs_.entries(), 1);
  EXPECT_NE(mpcs_.find(1000), nullptr);
  EXPECT_EQ(mpcs_.find(60), nullptr);
  EXPECT_EQ(first->mpcDeclaration().mpcHeader(id, type, index, h4, scale), true);
}

TEST(BldepCoefficient, OffsetRules) {
  const float s[3] = {3.0f, -4.0f, 2.0f};
  struct Case {
    int a, b;
    float x, expected;
  } cases[] = {
      {2, 2, 0.7f, 0.7f},         // same dof: the factor
      {1, 5, 1.0f, 0.5f},         // b 5 -> 2: z, translational divides
      {1, 6, 1.0f, 0.25f},        // b 6 -> 3: not the pair 1-2, one is 1: y
      {2, 6, 2.0f, 2.0f / 3.0f},  // b 6 -> 3: x
      {4, 2, 1.0f, 2.0f},         // a 4 -> 1, b 2: z, rotational multiplies
      {6, 1, 0.5f, 2.0f},         // a 6 -> 3, b 1: y
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CZepBLDEPCard::termCoefficient(c.a, c.b, c.x, s), c.expected) << c.a << " " << c.b;
  const float flat[3] = {1.0f, 1.0f, 0.0f};
  EXPECT_EQ(CZepBLDEPCard::termCoefficient(1, 5, 1.0f, flat), 0.0f);
}

}  // namespace
