/*
 * Writes the coordinate frame cards (BNTRCOS) and the BNDOF cards that tie nodes to those frames,
 * driven by the qualifying LBCs of the store. The first such LBC also triggers a pass over all
 * nodes, later ones revisit just the nodes whose frame they may have changed, and the frames named
 * by property sets come last. A set of written frame numbers keeps each frame to one card, while a
 * mark on the node keeps it to one BNDOF card. frameSectionNumbers collects frame numbers by
 * similar rules without writing anything.
 */
#include "trans/krv7zep/writer/bcwriter.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/cards/nodeframes.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

// Type 1036 counts only when its elementDim(1) is 3; the other three types count unconditionally.
bool bcQualifies(const GTraC::Lbc& lbc) {
  const int type = lbc.type();
  if (type == 6 || type == 1038 || type == 1045) return true;
  return type == 1036 && lbc.elementDim(1) == 3;
}

// The first frame given to a node wins, because a non-zero bndofFrame makes later calls return at
// once. The mark lives on the node, so it outlasts the BcSection. frameId must not be 0, or the
// mark would not stop a second card; the callers skip 0 beforehand.
void bcWriteBndof(zepstream& stream, GTraC::Node& node, int frameId) {
  if (node.bndofFrame() != 0) return;
  const double f = frameId;
  // Keyword of 8 columns and four fields of 16. For frame 3 the fields are the node number, 3,
  // then 3 again if the node has rotations or 0 if not, and 0.
  stream << "BNDOF   " + zepstream::formatReal(static_cast<double>(node.altID())) + zepstream::formatReal(f) +
                zepstream::formatReal(node.hasRotations() ? f : 0.0) + zepstream::formatReal(0.0) + "\n";
  node.setBndofFrame(frameId);
}

// State of one run over the boundary conditions: the output stream and the frame numbers already
// written to it. nodePass, lbc and propertySetFrames share that set, so a frame used by several of
// them gets its card from whichever meets it first.
class BcSection {
 public:
  explicit BcSection(zepstream& stream) : stream_(stream) {}

  // The node's frame card (when new) and its BNDOF line.
  void nodePass(GTraC::Node& node) {
    if (node.incomplete() || !node.analyFrame()) return;
    // Must come before the id is read: the transformation can give the node another frame, and the
    // card and the BNDOF line both have to name the one now in force.
    if (node.analyFrame()->type() != 1) transformNonCartesian(node);
    const int f = node.analyFrame()->id();
    if (f == 0) return;
    if (written_.insert(f).second) {
      CZepBNTRCOSCard card;
      card.setFromNodeFrame(&node);
      card.write(stream_);
    }
    bcWriteBndof(stream_, node, f);
  }

  // Nodes go before the LBC's own frame, so a node with a frame of its own has its BNDOF card by
  // the time the LBC's frame is offered to it, and keeps its own.
  void lbc(GTraC::Lbc& lbc, bool firstPass) {
    std::vector<GTraC::Node*> changed;
    if (lbc.frame() && lbc.frame()->type() != 1 && lbc.type() != 1036) {
      transformLbcFrame(lbc);
      for (int j = 0; j < lbc.numEntities(0); ++j)
        if (LoadEntity* e = lbc.entityAt(0, j); e && e->node()) changed.push_back(e->node());
    }
    // After the first pass every node's frame is Cartesian and written, and
    // its BNDOF line is out: only nodes given a new frame since can add cards.
    if (firstPass) {
      DbObjectStoreIterator<GTraC::Node> it(nodeStore());
      while (GTraC::Node* n = it()) nodePass(*n);
    } else {
      // Sorting by id makes the card order independent of the order of entities in the LBC, and
      // brings repeats of a node together for unique.
      std::sort(changed.begin(), changed.end(),
                [](const GTraC::Node* a, const GTraC::Node* b) { return a->id() < b->id(); });
      changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
      for (GTraC::Node* n : changed) nodePass(*n);
    }

    // Read after transformLbcFrame above, which may have replaced the frame.
    const int g = lbc.frame() ? lbc.frame()->id() : 0;
    if (g == 0) return;
    if (written_.insert(g).second) {
      CZepBNTRCOSCard card;
      card.setFromLbcFrame(&lbc);
      card.write(stream_);
    }
    // An LBC of type 1045 gets its frame card but assigns no nodes to the frame.
    if (lbc.type() == 1045) return;
    for (int j = 0; j < lbc.numEntities(0); ++j) {
      LoadEntity* entity = lbc.entityAt(0, j);
      if (!entity) continue;
      // With applicType 1 the entities stand for nodes; otherwise they stand for elements, and all
      // nodes of each complete element take the frame. Nodes shared by neighbouring elements are
      // still written once, through the mark on the node.
      if (lbc.applicType() == 1) {
        if (entity->node()) bcWriteBndof(stream_, *entity->node(), g);
        continue;
      }
      GTraC::Element* element = entity->element();
      if (!element) continue;
      if (element->incomplete()) {
        infoStream << "Element [" << element->id() << "] in LBC [" << lbc.name().data()
                   << "] not in group being written to FEM file." << std::endl;
        continue;
      }
      for (int k = 0; k < element->numNodes(); ++k)
        if (GTraC::Node* n = element->node(k)) bcWriteBndof(stream_, *n, g);
    }
  }

  // The frames that property sets name in word 21: the element reference cards of their elements
  // refer to them by number (springs to ground of types 18, 53 and 54, solids with local axes).
  void propertySetFrames() {
    DbObjectStoreIterator<PropertySet> it(propertySetStore());
    while (PropertySet* set = it()) {
      PropertyWord word;
      if (!set->getWord(21, word)) continue;
      const GTraC::CoordFrame* frame = word.coordFrameRef();
      // The insert is tested last, so frame 0 never enters the set.
      if (!frame || frame->id() == 0 || !written_.insert(frame->id()).second) continue;
      CZepBNTRCOSCard card;
      card.setFromFrame(frame);
      card.write(stream_);
    }
  }

 private:
  zepstream& stream_;
  std::set<int> written_;
};

}  // namespace

// firstPass stays true when no LBC qualifies, which is what selects the warnings at the end.
int writeBoundaryConditions(zepstream& stream, NodeTable&, ElementTable&) {
  stream.setIntWidth(8);
  BcSection section(stream);
  bool firstPass = true;
  DbObjectStoreIterator<GTraC::Lbc> it(lbcStore());
  while (GTraC::Lbc* lbc = it()) {
    if (!bcQualifies(*lbc)) continue;
    section.lbc(*lbc, firstPass);
    firstPass = false;
  }
  section.propertySetFrames();
  // The nodes' own frames go to the file with the supports: a model without them has no BNDOF card,
  // and the error file names the nodes whose frame is not written.
  if (firstPass) {
    constexpr int kNamed = 20;
    int unwritten = 0;
    DbObjectStoreIterator<GTraC::Node> nodes(nodeStore());
    while (GTraC::Node* n = nodes()) {
      const GTraC::CoordFrame* frame = n->analyFrame();
      if (n->incomplete() || n->altID() <= 0 || !frame || frame->id() == 0) continue;
      // The count goes on past the limit: with 25 such nodes, 20 are named and the closing line
      // reports 25.
      if (++unwritten <= kNamed)
        errorStream << "WARNING - Node " + std::to_string(n->id()) + " (node " + std::to_string(n->altID()) +
                           " of the FEM file) has its degrees of freedom in coordinate frame " +
                           std::to_string(frame->id()) +
                           ": with no support or prescribed displacement in the model, no BNDOF card gives it."
                    << std::endl;
    }
    if (unwritten > kNamed)
      errorStream << "WARNING - " + std::to_string(unwritten) +
                         " nodes in all have a coordinate frame that no BNDOF card gives."
                  << std::endl;
  }
  return 0;
}

// Returns the frame numbers ascending and without repeats: 7, 3, 7 gives 3, 7. It changes no node
// or LBC.
std::vector<int> frameSectionNumbers() {
  std::vector<int> numbers;
  auto add = [&numbers](const GTraC::CoordFrame* frame) {
    if (frame && frame->id() != 0) numbers.push_back(frame->id());
  };
  DbObjectStoreIterator<PropertySet> sets(propertySetStore());
  while (PropertySet* set = sets()) {
    PropertyWord word;
    if (set->getWord(21, word)) add(word.coordFrameRef());
  }
  bool qualifying = false;
  DbObjectStoreIterator<GTraC::Lbc> lbcs(lbcStore());
  while (GTraC::Lbc* lbc = lbcs())
    if (bcQualifies(*lbc)) {
      qualifying = true;
      add(lbc->frame());
    }
  // Node frames count only if some LBC qualifies, as the node pass runs only then. Frames of a
  // type other than 1 are passed over, since the node pass transforms those before it takes their
  // number.
  if (qualifying) {
    DbObjectStoreIterator<GTraC::Node> nodes(nodeStore());
    while (GTraC::Node* n = nodes())
      if (!n->incomplete() && n->analyFrame() && n->analyFrame()->type() == 1) add(n->analyFrame());
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}
