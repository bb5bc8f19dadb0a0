// TDSETNAM and GSETMEMB: set names and members into the model's groups.
#include <string>
#include <vector>

#include "cards_fixture.h"
#include "trans/krv7zep/cards/gsetmembcard.h"
#include "trans/krv7zep/cards/tdsetnamcard.h"

namespace {

using cardtest::CardDeckTest;

std::vector<int> setCardNodeIds(const GTraC::Group& g) {
  std::vector<int> ids(static_cast<size_t>(g.numNodes()));
  g.nodeIds(ids.data());
  return ids;
}

// Names as a written deck gives them, already ending in their set's number, are kept; a name
// that ends in another number gets its own appended.
TEST_F(CardDeckTest, SetNamesEndingInTheirNumberAreKept) {
  const std::string deck =
      "TDSETNAM  4.00000000E+00  1.00000000E+00  1.09000000E+02  0.00000000E+00\n"
      "        LEFTSET_1\n"
      "TDSETNAM  4.00000000E+00  2.00000000E+00  1.07000000E+02  0.00000000E+00\n"
      "        RIGHT_1\n"
      "TDSETNAM  4.00000000E+00  1.20000000E+01  1.03000000E+02  0.00000000E+00\n"
      "        P_2\n"
      "TDSETNAM  4.00000000E+00  3.00000000E+00  1.02000000E+02  0.00000000E+00\n"
      "        _3\n"
      "TDSETNAM  4.00000000E+00  5.00000000E+00  1.04000000E+02  0.00000000E+00\n"
      "        X_15\n"
      "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  readDeckText("set_names.fem", deck);
  passes();
  const std::pair<int, const char*> want[] = {
      {1, "LEFTSET_1"}, {2, "RIGHT_1_2"}, {12, "P_2_12"}, {3, "_3"}, {5, "X_15_5"}};
  for (const auto& [id, name] : want) {
    GTraC::Group* g = groups_.find(id);
    ASSERT_NE(g, nullptr) << id;
    EXPECT_EQ(g->name(), RWCString(name)) << id;
  }
  std::vector<GTraC::Group*> made;
  DbObjectStoreIterator<GTraC::Group> groups(groups_);
  while (GTraC::Group* g = groups()) made.push_back(g);
  for (GTraC::Group* g : made) delete g;
}

TEST_F(CardDeckTest, SetCardsMakeNamedGroupsWithTheirMembers) {
  readDeck("sets.fem");
  passes();

  auto* named = card<CZepTDSETNAMCard>("TDSETNAM", 0);
  EXPECT_EQ(named->id(), 7);
  EXPECT_EQ(named->name(), "ABCDE");
  EXPECT_EQ(named->text().std().substr(0, 10), "first line");
  EXPECT_NE(named->text().std().find("second"), std::string::npos);

  // Member counts: 9 fields hold 4 members; 7 fields 2.
  auto* first = card<CZepGSETMEMBCard>("GSETMEMB", 0);
  EXPECT_EQ(first->numFields(), 4.0f);
  EXPECT_EQ(first->members(), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(card<CZepGSETMEMBCard>("GSETMEMB", 1)->members(), (std::vector<float>{0, 2}));

  GTraC::Group* seven = groups_.find(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->name(), RWCString("ABCDE_7"));
  EXPECT_FALSE(seven->incomplete());
  // The second card adds after the first; member 0 is skipped.
  EXPECT_EQ(setCardNodeIds(*seven), (std::vector<int>{1, 2, 3, 4, 2}));
  GTraC::Group* three = groups_.find(3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->name(), RWCString("_3"));
  GTraC::Group* four = groups_.find(4);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->name(), RWCString("ABCDEFGHIJKLMNOPQRSTUVWXYZ01_4"));

  // Each set keeps its text in a client-data record.
  int descriptions = 0;
  DbObjectStoreIterator<CData> it(clientData_);
  while (CData* r = it())
    if (std::string(r->typeName()) == "Group Description") ++descriptions;
  EXPECT_EQ(descriptions, 3);

  // A continuation line with a leading field is reported and still read.
  EXPECT_NE(err().find("Card Format error: GSETMEMB"), std::string::npos) << err();
  EXPECT_EQ(setCardNodeIds(*three), (std::vector<int>{3, 4}));

  std::vector<GTraC::Group*> made;
  DbObjectStoreIterator<GTraC::Group> groups(groups_);
  while (GTraC::Group* g = groups()) made.push_back(g);
  for (GTraC::Group* g : made) delete g;
}

}  // namespace
