// The MPC declaration that a TEXT card hands to the BLDEP cards after it.
#include <gtest/gtest.h>

#include "trans/krv7zep/deckmodel/mpc_declaration.h"

namespace {

TEST(ZepMpcDeclaration, MpcDefinitionHandsOutTermsInOrder) {
  CZepMpcDeclaration c;
  int h1 = -1, h2 = -1, idx = -1, h4 = -1, h5 = -1;
  EXPECT_FALSE(c.mpcHeader(h1, h2, idx, h4, h5));  // before any TEXT card

  c.beginMpcDefinition(7, 2, 3, 4, 5);
  c.addMpcTerm(1, 10, 20);
  c.addMpcTerm(2, 11, 21);
  c.addMpcTerm(3, 12, 22);
  c.addMpcTerm(4, 13, 23);  // beyond the declared number: dropped
  c.rewindMpcTerms();

  int a = 0, b = 0, t = 0;
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(c.mpcHeader(h1, h2, idx, h4, h5));
    EXPECT_EQ(h1, 7);
    EXPECT_EQ(h2, 2);
    EXPECT_EQ(idx, n);
    // The header reports the running number of the term in the place where the definition gave the
    // number of terms.
    EXPECT_EQ(h4, 4);
    EXPECT_EQ(h5, 5);
    c.nextMpcTerm(a, b, t);
    EXPECT_EQ(a, n);
    EXPECT_EQ(b, 9 + n);
    EXPECT_EQ(t, 19 + n);
  }
  EXPECT_FALSE(c.mpcHeader(h1, h2, idx, h4, h5));
  c.nextMpcTerm(a, b, t);  // nothing left: outputs unchanged
  EXPECT_EQ(a, 3);
}

TEST(ZepMpcDeclaration, MpcDefinitionWithoutTermsAnswersFalse) {
  CZepMpcDeclaration c;
  c.beginMpcDefinition(1, 1, 3, 0, 1);
  // The later definition replaces the earlier one, so its 0 terms count and not the 3 declared
  // before.
  c.beginMpcDefinition(1, 1, 0, 0, 1);
  int h1, h2, idx, h4, h5;
  EXPECT_FALSE(c.mpcHeader(h1, h2, idx, h4, h5));
}

TEST(ZepMpcDeclaration, ResizeKeepsEarlierTermsAndZeroesNewOnes) {
  CZepMpcDeclaration c;
  c.beginMpcDefinition(1, 1, 1, 0, 1);
  c.addMpcTerm(5, 6, 7);
  // A new definition also puts the reading position back at the first term, so no rewind is
  // needed: the kept term 5, 6, 7 comes out first, then the added one with zeros.
  c.beginMpcDefinition(1, 1, 2, 0, 1);
  int a = -1, b = -1, t = -1;
  c.nextMpcTerm(a, b, t);
  EXPECT_EQ(a, 5);
  c.nextMpcTerm(a, b, t);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(t, 0);
}

}  // namespace
