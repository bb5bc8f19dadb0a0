// GELMNT1: elements in the neutral node order, element types, bad types.
#include "cards_fixture.h"
#include "trans/krv7zep/cards/gelmnt1card.h"
#include "trans/krv7zep/cards/zepnode.h"

namespace {

using cardtest::CardDeckTest;

// Gives the ids in the order the element holds its nodes. A missing element and an element without
// nodes both give an empty list, so a caller that must tell them apart checks the store first.
std::vector<int> elementNodes(int id) {
  std::vector<int> ids;
  GTraC::Element* e = elementStore().find(id);
  if (!e) return ids;
  for (int i = 0; i < e->numNodes(); ++i) ids.push_back(e->node(i)->id());
  return ids;
}

TEST_F(CardDeckTest, ElementsTakeShapeNodeOrderAndNumbers) {
  readDeck("elements.fem");
  ASSERT_EQ(deck_->status(), 0);
  EXPECT_EQ(count("GELMNT1 "), 7u);
  EXPECT_EQ(count("IEND    "), 1u);
  EXPECT_EQ(rej(), std::string(CZepDeck::kRejectHeader) + "\n");  // every line was taken
  passes();

  // Expected nodes are in stored order, not ascending: element 3 has its corners 1, 3, 5, 7, 13,
  // 15, 17, 19 first and the twelve nodes between them after. Element 5 is stored although it has
  // no nodes.
  const struct {
    int id, shape, type;
    std::vector<int> nodes;
  } cases[] = {
      {1, 4, 28, {1, 3, 5, 7, 2, 4, 6, 8}},
      {2, 3, 26, {1, 2, 3, 4, 5, 6}},
      {3, 8, 20, {1, 3, 5, 7, 13, 15, 17, 19, 2, 4, 6, 8, 9, 10, 11, 12, 14, 16, 18, 20}},
      {4, 5, 33, {1, 3, 2, 4}},
      {5, 0, 40, {}},
      {6, 2, 15, {1, 77}},
      {7, 8, 21, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto* e = zepElemOf(elementStore().find(c.id));
    // A fatal check, because the lines below dereference e; it ends the whole test, so later cases
    // are not tried.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->shape(), c.shape);
    EXPECT_EQ(e->elementType(), c.type);
    EXPECT_EQ(elementNodes(c.id), c.nodes);
    // External numbers are the internal ids plus 1000, so a mix-up of the two numberings fails
    // here.
    EXPECT_EQ(e->externalNumber(), 1000 + c.id);
    EXPECT_EQ(e->altID(), 1000 + c.id);
    ASSERT_TRUE(model_->elemMatStore().contains(c.id));
    EXPECT_EQ(model_->elemMatStore().elementType(c.id), c.type);
  }
  EXPECT_EQ(zepElemOf(elementStore().find(1))->eltyadText(), "No");
  EXPECT_EQ(zepElemOf(elementStore().find(2))->eltyadText(), "Yes");
  EXPECT_EQ(zepElemOf(elementStore().find(6))->eltyadText(), "");
  EXPECT_EQ(elementStore().find(2)->eltyad(), 1);
  // A node without GCOORD is made as a placeholder; the node knows its element.
  ASSERT_NE(nodeStore().find(77), nullptr);
  EXPECT_TRUE(nodeStore().find(77)->incomplete());
  EXPECT_EQ(nodeStore().find(77)->numElements(), 1);

  // The third line of element 7 carries a keyword: reported, still read.
  EXPECT_NE(err().find("Card Format error: GELMNT1 " + zepstream::formatReal(1007.0) + "\n"), std::string::npos);
  auto* c3 = card<CZepGELMNT1Card>("GELMNT1 ", 2);
  // Four head values and twenty nodes make 24 values, at four to a line six lines.
  EXPECT_EQ(c3->fields().numLines(), 6);
  EXPECT_EQ(c3->nodeNumber(20), 20.0f);
}

TEST_F(CardDeckTest, CardCopiesKeepEveryNode) {
  readDeck("elements.fem");
  ASSERT_EQ(deck_->status(), 0);
  // Runs from 0 to kMaxNodes + 1, one position beyond the node range at each end, so the answers
  // for out-of-range positions are compared too.
  auto nodesOf = [](const CZepGELMNT1Card& c) {
    std::vector<float> v;
    for (int i = 0; i <= CZepGELMNT1Card::kMaxNodes + 1; ++i) v.push_back(c.nodeNumber(i));
    return v;
  };
  // The twenty-node card serves as the larger side of the assignments below.
  const auto* many = card<CZepGELMNT1Card>("GELMNT1 ", 2);
  ASSERT_EQ(many->nodeNumber(20), 20.0f);
  for (size_t k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    const auto* c = card<CZepGELMNT1Card>("GELMNT1 ", k);
    std::unique_ptr<CZepCard> clone(c->clone());
    EXPECT_EQ(nodesOf(*static_cast<CZepGELMNT1Card*>(clone.get())), nodesOf(*c));
    // Assigning over a card with more or fewer nodes leaves exactly the source's nodes.
    CZepGELMNT1Card assigned = *many;
    // The target starts with twenty nodes, so any left over from a longer list would show up in
    // the comparison.
    assigned = *c;
    EXPECT_EQ(nodesOf(assigned), nodesOf(*c));
    CZepGELMNT1Card back = *c;
    // The opposite direction: the target may have to grow to twenty nodes.
    back = *many;
    EXPECT_EQ(nodesOf(back), nodesOf(*many));
    EXPECT_EQ(back.fields().numLines(), many->fields().numLines());
  }
}

class BadElementTypeTest : public CardDeckTest, public ::testing::WithParamInterface<int> {};

// Each parameter needs its own deck, badtype9.fem or badtype4.fem. The message for types other
// than 9 has 4.0 written into it, so a further parameter needs that text changed as well.
TEST_P(BadElementTypeTest, StopsTheDeckWithItsMessage) {
  const int type = GetParam();
  readDeck("badtype" + std::to_string(type) + ".fem");
  EXPECT_EQ(deck_->status(), -1);
  EXPECT_EQ(count("GNODE   "), 0u);  // reading ended at the element
  // The deck has moved to the next line when it stops.
  EXPECT_NE(rej().find("Translation terminated prior to reading [Line 3]\n"), std::string::npos) << rej();
  const std::string expect =
      type == 9
          ? "Error: Element, id=1001 (internal id=1), is of unsupported element type: 9\n at line no. 2 in file " +
                deckPath_ + "\n"
          : "Error: unrecognised element type: " + zepstream::formatReal(4.0) + " in file " + deckPath_ +
                " at line no. 2\n";
  // Compares the whole error file, so a second message would fail the test too.
  EXPECT_EQ(err(), expect);
}

INSTANTIATE_TEST_SUITE_P(Types, BadElementTypeTest, ::testing::Values(9, 4));

// typeInfo answers 0 for a known type and fills info, 1 for type 9 and 2 for types it does not
// recognise; the two refusals match the two messages tested above.
TEST(ZepGelmnt1, TypeTableCoversKnownAndRefusedTypes) {
  CZepGELMNT1Card::TypeInfo info;
  EXPECT_EQ(CZepGELMNT1Card::typeInfo(30, info), 0);
  EXPECT_EQ(info.read, 15);
  EXPECT_EQ(info.shape, 7);
  EXPECT_EQ(CZepGELMNT1Card::typeInfo(61, info), 0);
  EXPECT_EQ(info.read, 9);
  EXPECT_EQ(info.shape, 0);
  for (int t : {4, 5, 7, 14, 39, 45, 50, 1, 0, 62, -3}) EXPECT_EQ(CZepGELMNT1Card::typeInfo(t, info), 2) << t;
  EXPECT_EQ(CZepGELMNT1Card::typeInfo(9, info), 1);
}

// The deck is read only to set up a model; both cards are built by hand. The unfilled card adds no
// element, yet id 0 is present in elemMatStore afterwards.
TEST_F(CardDeckTest, UnfilledMassElementCardStoresNothing) {
  readDeck("text_default.fem");
  CZepGELMNT1Card unfilled;
  unfilled.preProcess(*model_);
  EXPECT_EQ(unfilled.store(*model_), 0);
  EXPECT_EQ(elementStore().entries(), 0);
  ASSERT_TRUE(model_->elemMatStore().contains(0));

  CZepGELMNT1Card mass;
  // Element 40 on node 2: the external number becomes the negated id, -40.
  mass.setFromMass(40, 2);
  mass.store(*model_);
  GTraC::Element* e = elementStore().find(40);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->shape(), 1);
  EXPECT_EQ(e->externalNumber(), -40);
  EXPECT_EQ(e->eltyad(), 1);
  EXPECT_EQ(e->node(0)->id(), 2);
}

}  // namespace
