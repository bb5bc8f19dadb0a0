// GCOORD and GNODE: nodes of the reverse model, in registration order.
#include <cstdio>
#include <string>
#include <vector>

#include "cards_fixture.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/krv7zep/cards/gcoordcard.h"
#include "trans/krv7zep/cards/gnodecard.h"
#include "trans/krv7zep/cards/zepnode.h"

namespace {

using cardtest::CardDeckTest;

TEST_F(CardDeckTest, NodeCardsCreateMoveAndNumberNodes) {
  readDeck("nodes.fem");
  ASSERT_EQ(deck_->status(), 0);
  passes();

  struct Expect {
    int id;
    float x, y, z;
    int external;
    float dofs;
  };
  const Expect cases[] = {
      {1, 0.5f, -1.5f, 2.25f, 101, 6.0f},  // GNODE stands before its GCOORD
      {5, 4.0f, 5.0f, 6.0f, 0, 0.0f},      // the later GCOORD wins
      {12, 7.0f, 8.0f, 9.0f, 0, 0.0f},     // 12.0 is node 12
      {6, 1.5f, 0.0f, 0.0f, 106, 3.0f},    // short line; text in GNODE's fourth field
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.id);
    auto* n = zepNodeOf(nodeStore().find(c.id));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->x(), c.x);
    EXPECT_EQ(n->y(), c.y);
    EXPECT_EQ(n->z(), c.z);
    EXPECT_EQ(n->externalNumber(), c.external);
    EXPECT_EQ(n->numDofsRead(), c.dofs);
    EXPECT_FALSE(n->incomplete());
  }
  EXPECT_EQ(nodeStore().entries(), 4);  // GNODE 99 makes no node; "gcoord" is no card
  EXPECT_EQ(nodeStore().find(99), nullptr);
  EXPECT_NE(rej().find("][gcoord  ] gcoord  "), std::string::npos) << rej();

  auto* gnode = card<CZepGNODECard>("GNODE   ", 1);
  EXPECT_EQ(gnode->id(), 6);
  EXPECT_EQ(gnode->externalNumber(), 106.0f);
  EXPECT_EQ(card<CZepGCOORDCard>("GCOORD  ", 3)->id(), 12);
}

// A node numbered below 1 cannot be stored: its card is named once, with the deck's number, the
// read goes on to name any other such card, and the deck ends as a read error.
TEST_F(CardDeckTest, NodeNumberBelowOneIsReportedAndEndsTheRead) {
  readDeck("badnode.fem");
  EXPECT_EQ(deck_->status(), 3);
  EXPECT_NE(readOut_.find("ERROR -line 2 of deck "), std::string::npos) << readOut_;
  EXPECT_NE(readOut_.find(": Invalid entity id (GCOORD node number 0)"), std::string::npos) << readOut_;
  EXPECT_EQ(readOut_.find("line 1 of deck"), std::string::npos);
  const std::size_t first = readOut_.find("ERROR -");
  EXPECT_EQ(readOut_.find("ERROR -", first + 1), std::string::npos) << readOut_;
}

// A node or element number with a fraction is refused, naming the card, line and value.
TEST_F(CardDeckTest, NodeAndElementNumbersWithAFractionAreReadErrors) {
  const struct {
    const char* deck;
    const char* says;
  } cases[] = {
      {"GCOORD    1.27000000E+01  7.00000000E+00  8.00000000E+00  9.00000000E+00\n",
       "Read error: GCOORD card at line 1: field node number = 12.69999981 is not a whole number in range"},
      {"GNODE     1.01000000E+02  2.50000000E+00  6.00000000E+00  0.00000000E+00\n",
       "Read error: GNODE card at line 1: field internal node number = 2.5 is not a whole number in range"},
      {"GCOORD    1.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
       "GNODE     1.00000000E+00  1.00000000E+00  6.00000000E+00  0.00000000E+00\n"
       "GNODE     1.50000000E+00  1.00000000E+00  6.00000000E+00  0.00000000E+00\n",
       "Read error: GNODE card at line 3: field external node number = 1.5 is not a whole number in range"},
  };
  int n = 0;
  for (const auto& c : cases) {
    readDeckText("fraction" + std::to_string(n++) + ".fem", c.deck);
    EXPECT_EQ(deck_->status(), 3) << c.deck;
    EXPECT_NE(err().find(c.says), std::string::npos) << err();
  }
}

TEST(ZepCards, DefaultCardsAnswerIdZero) {
  EXPECT_EQ(CZepGCOORDCard().id(), 0);
  EXPECT_EQ(CZepGNODECard().id(), 0);
  EXPECT_EQ(CZepGCOORDCard().keyword(), "GCOORD  ");
  EXPECT_EQ(CZepGNODECard().keyword(), "GNODE   ");
}

TEST(ZepCards, CompactNumberText) {
  const struct {
    float x;
    const char* text;
  } cases[] = {{1.5f, "1.5"},          {2.0f, "2"},       {10.0f, "10"},       {123.456f, "123.46"},
               {12345.0f, "1.2345e4"}, {0.0005f, "5e-4"}, {0.0f, "0"},         {-25000.0f, "-2.5e4"},
               {999.999f, "1000"},     {1000.0f, "1000"}, {2500.5f, "2500.5"}, {10000.0f, "1e4"},
               {0.0009f, "9e-4"}};
  for (const auto& c : cases) EXPECT_EQ(compactNumberText(c.x), c.text) << c.x;
}

}  // namespace

namespace {

// BNTRCOS: frames from the column-by-column matrix, a duplicate number kept
// once with an error; BNDOF: analysis frames of defined and new nodes.
using cardtest::CardDeckTest;

TEST_F(CardDeckTest, TransformationCardsGiveFramesAndAnalysisFrames) {
  CMessageLog::resetCounts();
  readDeck("bntrcos.fem");
  ASSERT_EQ(deck_->status(), 0);
  EXPECT_EQ(CMessageLog::warningCount(), 1);  // node 8: two transformation numbers
  passes();
  EXPECT_EQ(CMessageLog::errorCount(), 1);  // frame 1 twice

  const struct {
    int id;
    float rows[9];
  } frames[] = {{1, {1, 0, 0, 0, 1, 0, 0, 0, 1}}, {2, {0, 1, 0, -1, 0, 0, 0, 0, 1}}};
  for (const auto& f : frames) {
    GTraC::CoordFrame* frame = coordFrameStore().find(f.id);
    ASSERT_NE(frame, nullptr) << f.id;
    EXPECT_EQ(frame->type(), 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(frame->axis(i / 3, i % 3), f.rows[i]) << f.id << " " << i;
  }
  // The orientation vector of each card is its first row, the frame's X axis.
  Prop_AngleStore angles = model_->propAngleStore();
  ASSERT_NE(angles.find(2), nullptr);
  EXPECT_EQ(angles.find(2)->direction().x(), 0.0f);
  EXPECT_EQ(angles.find(2)->direction().y(), 1.0f);

  const struct {
    int node, frame;
    float x;
  } nodes[] = {{3, 2, 1.0f}, {5, 1, 0.0f}, {6, 0, 0.0f}, {8, 2, 0.0f}};
  for (const auto& n : nodes) {
    GTraC::Node* node = nodeStore().find(n.node);
    ASSERT_NE(node, nullptr) << n.node;
    ASSERT_NE(node->analyFrame(), nullptr);
    EXPECT_EQ(node->analyFrame()->id(), n.frame) << n.node;
    EXPECT_EQ(node->x(), n.x) << n.node;
  }
  EXPECT_EQ(nodeStore().find(7), nullptr);
  EXPECT_NE(storeOut_.find("BNTRCOS Card missing for coordinate frame id 99."), std::string::npos) << storeOut_;
  EXPECT_NE(readOut_.find("Node Id 8 - Same coordinate frame should be specified for rotation and translation."),
            std::string::npos);
}

// A card in a deck: the keyword, then four 16-column fields a line, each
// further line opening with 8 blanks.
std::string nodeCardText(const char* keyword, const std::vector<double>& values) {
  std::string text = keyword;
  text.resize(8, ' ');
  char field[32];
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0 && i % 4 == 0) text += "\n        ";
    std::snprintf(field, sizeof field, "%16.8E", values[i]);
    text += field;
  }
  return text + "\n";
}

// A MORSSOL card of material `material` whose coordinate-system number
// (its last field) is `system`.
std::string nodeMorssol(int material, int system) {
  std::vector<double> values(30, 0.0);
  values[0] = material;
  values[1] = 7850.0;
  values[29] = system;
  return nodeCardText("MORSSOL", values);
}

// BNTRCOS cards whose matrices are not symmetric, so that a row and a column
// differ: the frames take the rows as their axes, and the orientation vector
// of the property-angle record and of each material-angle record naming the
// card is the first row, the frame's X axis. The matrices are given row by
// row and written column by column.
TEST_F(CardDeckTest, TransformationOrientationVectorIsTheFramesFirstAxis) {
  struct Matrix {
    int number;
    double rows[3][3];
  };
  const double t = 1.0 / 3.0;
  const Matrix matrices[] = {
      // The Y axis as X: rows (0 1 0), (-1 0 0), (0 0 1).
      {2, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
      // An orthonormal right-handed frame with no zero entry: x = (2, 2, 1) / 3,
      // y = (-2, 1, 2) / 3, z = x cross y = (1, -2, 2) / 3.
      {3, {{2 * t, 2 * t, t}, {-2 * t, t, 2 * t}, {t, -2 * t, 2 * t}}},
  };
  // Materials 7 and 8 name cards 3 and 2; material 9 names 6, which no card
  // defines.
  std::string deck = nodeMorssol(7, 3) + nodeMorssol(8, 2) + nodeMorssol(9, 6);
  for (const Matrix& m : matrices) {
    std::vector<double> values = {double(m.number)};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) values.push_back(m.rows[i][j]);
    values.insert(values.end(), {0.0, 0.0});
    deck += nodeCardText("BNTRCOS", values);
  }
  deck += nodeCardText("IEND", {0, 0, 0, 0});
  readDeckText("rows.fem", deck);
  ASSERT_EQ(deck_->status(), 0);
  passes();

  Prop_AngleStore propAngles = model_->propAngleStore();
  for (const Matrix& m : matrices) {
    SCOPED_TRACE(m.number);
    GTraC::CoordFrame* frame = coordFrameStore().find(m.number);
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(frame->axis(i, j), static_cast<float>(m.rows[i][j])) << i << " " << j;
    const Prop_Angle* angle = propAngles.find(m.number);
    ASSERT_NE(angle, nullptr);
    EXPECT_FLOAT_EQ(angle->direction().x(), static_cast<float>(m.rows[0][0]));
    EXPECT_FLOAT_EQ(angle->direction().y(), static_cast<float>(m.rows[0][1]));
    EXPECT_FLOAT_EQ(angle->direction().z(), static_cast<float>(m.rows[0][2]));
  }
  EXPECT_EQ(propAngles.find(6), nullptr);

  const struct {
    int material, frame;
    float x, y, z;
  } materials[] = {{7, 3, static_cast<float>(2 * t), static_cast<float>(2 * t), static_cast<float>(t)},
                   {8, 2, 0.0f, 1.0f, 0.0f},
                   {9, 6, 0.0f, 0.0f, 0.0f}};
  Mat_AngleStore matAngles = model_->matAngleStore();
  for (const auto& m : materials) {
    SCOPED_TRACE(m.material);
    const Mat_Angle* angle = matAngles.find(m.material);
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->frameId(), m.frame);
    EXPECT_FLOAT_EQ(angle->direction().x(), m.x);
    EXPECT_FLOAT_EQ(angle->direction().y(), m.y);
    EXPECT_FLOAT_EQ(angle->direction().z(), m.z);
  }
}

// A transformation card numbered 0, as another program may write one, next to
// a card numbered 3: frame 0 is the global frame, so the card makes no frame
// and no property-angle record, leaves the vector of every material that names
// frame 0 as it was (the membrane material's own direction, none for the solid
// material), and is reported once.
TEST_F(CardDeckTest, TransformationNumberedZeroLeavesTheGlobalFrameAndItsMaterials) {
  const double t = 1.0 / 3.0;
  // Rows x = (2, 2, 1) / 3, y = (-2, 1, 2) / 3, z = (1, -2, 2) / 3, column by column.
  const std::vector<double> columns = {2 * t, -2 * t, t, 2 * t, t, -2 * t, t, 2 * t, 2 * t};
  std::string deck = nodeMorssol(7, 0) + nodeMorssol(9, 3);
  // Membrane material 8 with its own direction (0, 1, 0).
  std::vector<double> morsmel(17, 0.0);
  morsmel[0] = 8;
  morsmel[2] = 1;
  morsmel[4] = 2700;
  deck += nodeCardText("MORSMEL", morsmel);
  for (const double number : {0.0, 3.0}) {
    std::vector<double> values = {number};
    values.insert(values.end(), columns.begin(), columns.end());
    values.insert(values.end(), {0.0, 0.0});
    deck += nodeCardText("BNTRCOS", values);
  }
  deck += nodeCardText("IEND", {0, 0, 0, 0});
  CMessageLog::resetCounts();
  readDeckText("zero.fem", deck);
  ASSERT_EQ(deck_->status(), 0);
  passes();

  EXPECT_EQ(coordFrameStore().entries(), 1);
  EXPECT_EQ(coordFrameStore().find(0), nullptr);
  ASSERT_NE(coordFrameStore().find(3), nullptr);
  const GTraC::CoordFrame* global = coordFrameStore().frame(0);
  ASSERT_NE(global, nullptr);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(global->axis(i / 3, i % 3), i % 4 == 0 ? 1.0f : 0.0f) << i;
  Prop_AngleStore propAngles = model_->propAngleStore();
  EXPECT_EQ(propAngles.find(0), nullptr);
  EXPECT_NE(propAngles.find(3), nullptr);

  Mat_AngleStore matAngles = model_->matAngleStore();
  const Mat_Angle* solid = matAngles.find(7);
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->frameId(), 0);
  EXPECT_FALSE(solid->hasDirection());
  const struct {
    int material;
    float x, y, z;
  } oriented[] = {{8, 0.0f, 1.0f, 0.0f},
                  {9, static_cast<float>(2 * t), static_cast<float>(2 * t), static_cast<float>(t)}};
  for (const auto& m : oriented) {
    SCOPED_TRACE(m.material);
    const Mat_Angle* angle = matAngles.find(m.material);
    ASSERT_NE(angle, nullptr);
    ASSERT_TRUE(angle->hasDirection());
    EXPECT_FLOAT_EQ(angle->direction().x(), m.x);
    EXPECT_FLOAT_EQ(angle->direction().y(), m.y);
    EXPECT_FLOAT_EQ(angle->direction().z(), m.z);
  }
  EXPECT_EQ(CMessageLog::warningCount(), 1);
  EXPECT_NE(storeOut_.find("WARNING - BNTRCOS Card for coordinate frame id 0 ignored. Frame 0 is the global frame."),
            std::string::npos)
      << storeOut_;
}

}  // namespace
