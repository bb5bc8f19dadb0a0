// The nodal transformation section: frame cards written once, one BNDOF line
// per constrained node, Cartesian frames made at nodes of cylindrical and
// spherical frames, and the frames of spring property sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/trans/krv7zep/writer/writer_fixture.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/cards/nodeframes.h"
#include "trans/krv7zep/writer/bcwriter.h"

namespace {

std::string bndof(int node, int frame, bool rotations) {
  return wtest::card("BNDOF   ", {static_cast<double>(node), static_cast<double>(frame),
                                  rotations ? static_cast<double>(frame) : 0.0, 0.0}) +
         "\n";
}

std::string bntrcos(const GTraC::CoordFrame* frame, int number = -1) {
  CZepBNTRCOSCard card;
  card.setFromFrame(frame);
  if (number >= 0) card.setNumber(static_cast<float>(number));
  const float m[12] = {card.number(),
                       card.matrix(0, 0),
                       card.matrix(1, 0),
                       card.matrix(2, 0),
                       card.matrix(0, 1),
                       card.matrix(1, 1),
                       card.matrix(2, 1),
                       card.matrix(0, 2),
                       card.matrix(1, 2),
                       card.matrix(2, 2),
                       0.0f,
                       0.0f};
  std::string s = "BNTRCOS ";
  for (int i = 0; i < 12; ++i) {
    if (i == 4 || i == 8) s += "\n        ";
    s += wtest::f(m[i]);
  }
  return s + "\n";
}

class BcWriterTest : public wtest::WriterTest {
 protected:
  GTraC::CoordFrame* frame(int id, int type, std::vector<float> rows = {0, 1, 0, -1, 0, 0, 0, 0, 1},
                           std::vector<float> origin = {0, 0, 0}) {
    auto* f = new GTraC::CoordFrame(id, type, origin.data(), rows.data());
    coordFrameStore().insert(f);
    return f;
  }
  GTraC::Node* fnode(int id, int frameId, bool rotations, float x = 1, float y = 0, float z = 0) {
    GTraC::Node* n = node(id, x, y, z);
    n->setAnalyFrame(coordFrameStore().frame(frameId));
    n->setAltID(id + 1000);
    n->dofCode();
    if (!rotations) n->reduceDofs(3, 123);
    return n;
  }
  GTraC::Lbc* lbc(int id, int type, int frameId, std::vector<int> nodeIds) {
    auto* l = new GTraC::Lbc(id);
    l->setApplicRegion(type, 1, 1, 0, 0);
    l->setName(("bc" + std::to_string(id)).c_str());
    if (frameId) l->setFrame(coordFrameStore().frame(frameId));
    for (int n : nodeIds) l->addEntity(1, new LoadEntity(123, n, 0, 0));
    lbcStore().insert(l);
    return l;
  }
  std::string write() {
    NodeTable nodes(0);
    ElementTable elements(0);
    EXPECT_EQ(writeBoundaryConditions(fem_, nodes, elements), 0);
    return femText();
  }
};

TEST_F(BcWriterTest, FramesOnceAndOneBndofPerNode) {
  GTraC::CoordFrame* f5 = frame(5, 1);
  GTraC::CoordFrame* f7 = frame(7, 1, {1, 0, 0, 0, 0, 1, 0, -1, 0});
  GTraC::CoordFrame* f9 = frame(9, 1, {0, 0, 1, 0, 1, 0, -1, 0, 0});
  fnode(1, 5, true);
  fnode(2, 5, false);
  fnode(3, 0, true);
  fnode(4, 0, false);
  lbc(1, 6, 0, {1, 2, 3});  // nodal frames only
  lbc(2, 6, 7, {3, 1, 4});  // the LBC frame for nodes of the basic frame
  lbc(3, 6, 9, {3});        // node 3 keeps its first transformation
  lbc(4, 1, 9, {4});        // not a displacement
  PropertySet* spring = propertySet(1, 18);
  spring->setWord(PropertyWord(21, 9, f9));
  PropertySet* spring2 = propertySet(2, 53);
  auto* f11 = frame(11, 1);
  spring2->setWord(PropertyWord(21, 9, f11));
  // The element reference cards of every set with frame word 21 name its frame: the frame card
  // is written for a set of any type (here 1), after the springs' in set order.
  PropertySet* shell = propertySet(3, 1);
  auto* f12 = frame(12, 1);
  shell->setWord(PropertyWord(21, 9, f12));
  // A set naming a frame already written adds no card.
  PropertySet* solid = propertySet(4, 30);
  solid->setWord(PropertyWord(21, 9, f9));

  const std::string expected = bntrcos(f5) + bndof(1001, 5, true) + bndof(1002, 5, false) + bntrcos(f7) +
                               bndof(1003, 7, true) + bndof(1004, 7, false) + bntrcos(f9) + bntrcos(f11) + bntrcos(f12);
  EXPECT_EQ(write(), expected);
}

TEST_F(BcWriterTest, NoDisplacementLbcLeavesOnlyPropertySetFrames) {
  frame(5, 1);
  fnode(1, 5, true);
  lbc(1, 1038 - 1, 0, {1});
  PropertySet* spring = propertySet(1, 54);
  GTraC::CoordFrame* f8 = frame(8, 1);
  spring->setWord(PropertyWord(21, 9, f8));
  EXPECT_EQ(write(), bntrcos(f8));
}

TEST_F(BcWriterTest, CylindricalNodeFramesBecomeCartesianAtTheNode) {
  frame(1, 1);
  frame(2, 1);
  frame(3, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  fnode(1, 3, true, 0, 2, 0);
  lbc(1, 6, 0, {1});
  const std::string text = write();
  // The new frame takes the number after the frame count: 4.
  GTraC::CoordFrame* made = coordFrameStore().find(4);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(nodeStore().find(1)->analyFrame(), made);
  const float radial[3] = {0, 1, 0}, tangential[3] = {-1, 0, 0};
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(made->axis(0, j), radial[j], 1e-6) << j;
    EXPECT_NEAR(made->axis(1, j), tangential[j], 1e-6) << j;
  }
  EXPECT_EQ(made->origin().y(), 2.0f);
  // The node pass converts first: the card and the BNDOF line name the new
  // frame.
  EXPECT_EQ(text, bntrcos(made) + bndof(1001, 4, true));

  // Filled directly, the card keeps the number of the frame it replaces.
  frame(6, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  GTraC::Node* other = fnode(2, 6, true, 0, 3, 0);
  CZepBNTRCOSCard card;
  ASSERT_EQ(card.setFromNodeFrame(other), 0);
  EXPECT_EQ(card.number(), 6.0f);
  EXPECT_EQ(other->analyFrame()->id(), 7);
  EXPECT_EQ(card.matrix(0, 1), 1.0f);
}

TEST_F(BcWriterTest, NonCartesianFrameCases) {
  struct Case {
    int type;
    float x, y, z;
    const char* raised;   // null: converted
    const char* warning;  // on standard output
  };
  const Case cases[] = {
      {2, 0, 0, 5, nullptr, "on the OZ axis of the cylindrical frame 3. The 2nd local axis is set as the OT axis."},
      {3, 0, 0, 5, nullptr, "on the OZ axis of the spherical frame 3. The 3rd local axis is set as the reverse"},
      {2, 0, 0, 0, "at origin of the cylindrical frame 3", nullptr},
      {3, 0, 0, 0, "at origine of the spherical frame 3", nullptr},
      {4, 1, 0, 0, "Unsupported coordinate type = 4", nullptr},
  };
  for (const Case& c : cases) {
    ztest::IsolatedStore<GTraC::CoordFrame> frames{coordFrameStore()};
    ztest::IsolatedStore<GTraC::Node> nodes{nodeStore()};
    GTraC::CoordFrame* f = frame(3, c.type, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    GTraC::Node* n = fnode(1, 3, true, c.x, c.y, c.z);
    testing::internal::CaptureStdout();
    std::string raised;
    try {
      transformNonCartesian(*n);
    } catch (const std::exception& e) {
      raised = e.what();
    } catch (...) {
      raised = "?";
    }
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.raised) {
      EXPECT_NE(raised.find(c.raised), std::string::npos) << c.type << ": " << raised;
      EXPECT_EQ(n->analyFrame(), f);
    } else {
      EXPECT_EQ(raised, "") << c.type;
      EXPECT_NE(out.find(c.warning), std::string::npos) << out;
      EXPECT_EQ(n->analyFrame()->type(), 1);
      EXPECT_EQ(n->analyFrame()->id(), 2);
    }
  }
  // Only the cylindrical origin case writes its error line.
  const std::string err = errText();
  EXPECT_NE(err.find("transformNonCartesian: Node 1 at origin of the cylindrical frame 3"), std::string::npos);
  EXPECT_EQ(err.find("spherical"), std::string::npos);
}

}  // namespace
