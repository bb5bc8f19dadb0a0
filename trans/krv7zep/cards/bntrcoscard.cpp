/*
 * Carries a 3 x 3 transformation matrix between the card and the model, in both directions. On the
 * way in, read fills fields_, and store makes a coordinate frame from them and hands its X axis to
 * the material angles that name the frame. On the way out, one of the setFrom methods or
 * fromPropertyOrientation fills number_ and matrix_, and write prints them. The two sides share no
 * data: store does not look at matrix_, and write does not look at fields_.
 */
#include "trans/krv7zep/cards/bntrcoscard.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <string>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/nodeframes.h"
#include "trans/krv7zep/conventions/zepra_elements.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepBNTRCOSCard::kKeyword = "BNTRCOS ";

CZepCard* CZepBNTRCOSCard::clone() const { return new CZepBNTRCOSCard(*this); }

int CZepBNTRCOSCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNTRCOSCard::store(CZepFEM& model) {
  // Fields: number, M11, M21, M31; M12, M22, M32, M13; M23, M33 (column by
  // column). Row i is axis i of the frame.
  const int number = id();
  if (number == 0) {
    // Frame 0 is the global frame: the card defines no frame, and the materials that name
    // frame 0 keep their own orientation.
    model.log().warning("BNTRCOS Card for coordinate frame id 0 ignored. Frame 0 is the global frame.");
    return 0;
  }
  float axes[9];
  // Turns the card's columns into rows. M21 is field 2 (j = 0, i = 1) and goes to axes[3], the
  // start of the second axis; M12 is field 4 and goes to axes[1].
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) axes[3 * i + j] = fields_.value(1 + 3 * j + i);
  CoordFrameStore& frames = model.coordFrames();
  if (frames.find(number)) {
    model.log().error("Store Coordinate Frame: Duplicate entity id");
  } else {
    frames.insert(new GTraC::CoordFrame(number, 1, nullptr, axes));
  }
  // The orientation vector is the frame's X axis, the first row: the
  // reference vector of a property set's material axes.
  const Vector direction(axes[0], axes[1], axes[2]);
  model.addPropAngle(number, direction);
  // Material angles already in the model that name this frame get the direction now; those of
  // other frames are left alone.
  Mat_AngleStore matAngles = model.matAngleStore();
  DbObjectStoreIterator<Mat_Angle> it(matAngles);
  while (Mat_Angle* a = it())
    if (a->frameId() == number) a->setDirection(direction);
  return 0;
}

RWCString CZepBNTRCOSCard::keyword() const { return kKeyword; }

int CZepBNTRCOSCard::id() const { return fields_.id(); }

int CZepBNTRCOSCard::setFromFrame(const GTraC::CoordFrame* frame) {
  if (!frame) return -1;
  number_ = static_cast<float>(frame->id());
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) matrix_[i][j] = frame->axis(i, j);
  return 0;
}

int CZepBNTRCOSCard::setFromNodeFrame(GTraC::Node* node) {
  if (!node) return -1;
  // The number is taken before transformNonCartesian puts another frame on the node, and is
  // written again after setFromFrame, which sets the new frame's id. Without an analysis frame the
  // number is 0 and the matrix stays as it was.
  const int number = node->analyFrame() ? node->analyFrame()->id() : 0;
  if (node->analyFrame() && node->analyFrame()->type() != 1) transformNonCartesian(*node);
  setFromFrame(node->analyFrame());
  number_ = static_cast<float>(number);
  return 0;
}

int CZepBNTRCOSCard::setFromLbcFrame(const GTraC::Lbc* lbc) {
  if (!lbc) return -1;
  const GTraC::CoordFrame* frame = lbc->frame();
  if (!frame) frame = coordFrameStore().frame(0);
  setFromFrame(frame);
  // store ignores a card numbered 0, so the basic frame needs another number: with 7 frames in the
  // store it is 8.
  if (frame->id() == 0) number_ = static_cast<float>(coordFrameStore().entries() + 1);
  return 0;
}

int CZepBNTRCOSCard::setFromElement(const GTraC::Element* element) {
  if (!element) return -1;
  PropertySet* set = element->propertySet();
  if (!set) return -2;
  if (zepraElementType(element, set) != 18) return -3;
  PropertyWord word;
  // The word counts only when it has data type 9 and refers to a frame; otherwise the result is
  // the same -1 as for a missing element.
  if (!set->getWord(21, word) || word.dataType() != 9 || !word.coordFrameRef()) return -1;
  GTraC::CoordFrame* frame = word.coordFrameRef();
  GTraC::Node* first = element->numNodes() > 0 ? element->node(0) : nullptr;
  if (frame->type() != 1 && first) {
    // A cylindrical or spherical frame gives its local Cartesian axes at the
    // element's first node, which keeps its own analysis frame.
    GTraC::CoordFrame* previous = first->analyFrame();
    // transformNonCartesian works on a node's analysis frame, so the spring's frame is lent to the
    // node for the call. The axes must be copied before the node gets its previous frame back.
    first->setAnalyFrame(frame);
    transformNonCartesian(*first);
    setFromFrame(first->analyFrame());
    first->setAnalyFrame(previous);
    // Adding 0 turns -0 into 0.
    for (auto& row : matrix_)
      for (float& m : row) m += 0.0f;
  } else {
    setFromFrame(frame);
  }
  // Must follow setFromFrame, which has put the frame's id into number_.
  number_ = static_cast<float>(element->id());
  return 0;
}

namespace {

// a and b agree within 1% of the larger magnitude.
bool bntrcosClose(float a, float b) { return std::fabs(a - b) <= 0.01f * std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

int CZepBNTRCOSCard::orientationNumber(const PropertySet& set) {
  // Iterating only merges the store's cache; the set's contents stay.
  DbObjectStoreIterator<GTraC::Element> it(const_cast<PropertySet&>(set));
  const GTraC::Element* first = it();
  if (!first) return 0;
  // With first element 500 and 7 frames this is 500 + 100 + 7 + 1 = 608. The sum is made in 64
  // bits because an element id near the largest int would overflow before the test.
  const std::int64_t wanted = std::int64_t{first->id()} + 100 + coordFrameStore().entries() + 1;
  if (wanted > INT_MAX)
    raiseError("No transformation number is left for the orientation of property set %d, whose first element is %d",
               set.id(), first->id());
  return propertyOrientationNumber(set.id(), static_cast<int>(wanted));
}

// Builds the axes from the orientation vector v and the element normal n: the second axis is n x v
// and the third is v x (n x v). For n = (0, 0, 1) and v = (1, 0, 0) they are (0, 1, 0) and (0, 0,
// 1), so the matrix is the identity. v itself is scaled to length 1 but not projected into the
// element's plane.
int CZepBNTRCOSCard::fromPropertyOrientation(const PropertySet& set) {
  Vector v(1.0f, 0.0f, 0.0f);
  bool byDefault = false;
  PropertyWord word;
  if (set.getWord(20, word)) {
    if (word.field())
      errorStream << "Fields can not be used for orientation" << std::endl;
    else
      v = word.vectorValue();
  } else {
    errorStream << "Orientation not set for propset [" << set.name().data() << "] Default used: global X-axis"
                << std::endl;
    byDefault = true;
  }

  // Iterating only merges the store's cache; the set's contents stay.
  DbObjectStoreIterator<GTraC::Element> it(const_cast<PropertySet&>(set));
  const GTraC::Element* first = it();
  if (!first) {
    errorStream << "Propset [" << set.name().data() << "] contains no elements - orientation set to: global axes"
                << std::endl;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) matrix_[i][j] = i == j ? 1.0f : 0.0f;
    return 2;
  }
  number_ = static_cast<float>(orientationNumber(set));
  const Vector n = elementNormal(*first);

  // Only the default for a missing word is switched, not a vector that the set gives. The X axis
  // crossed with a normal along X has no length and would leave no second axis.
  if (byDefault && bntrcosClose(n.x(), 1.0f) && bntrcosClose(n.y(), 0.0f) && bntrcosClose(n.z(), 0.0f)) {
    v = Vector(0.0f, 1.0f, 0.0f);
    errorStream << "*** Note: default switched to global Y-axis," << std::endl;
    errorStream << "    [Reason: element normal is along X-axis. ]" << std::endl;
  }

  const float vLength = v.length();
  if (vLength > 0.0f) v = v / vLength;
  Vector w = n.cross(v);
  const float wLength = w.length();
  if (wLength > 0.0f) w = w / wLength;
  // For unit vectors this length is the sine of the angle between them, so 0.001 is about 0.06
  // degrees. The message does not end the method: the matrix is still filled, and the return value
  // depends on the length of v alone.
  if (wLength < 0.001f) {
    errorStream << "*** ERROR: Property Set entry for [" << set.name().data() << "](" << set.id() << ")" << std::endl;
    errorStream << "Material orientation "
                << "vector is aligned with normal of element " << first->id() << std::endl;
  }
  const Vector u = v.cross(w);
  const Vector rows[3] = {v, w, u};
  // Adding 0 turns -0 into 0.
  for (int i = 0; i < 3; ++i) {
    matrix_[i][0] = rows[i].x() + 0.0f;
    matrix_[i][1] = rows[i].y() + 0.0f;
    matrix_[i][2] = rows[i].z() + 0.0f;
  }
  return vLength > 0.0f ? 0 : 1;
}

int CZepBNTRCOSCard::write(zepstream& stream) const {
  // The same column order that store expects; the two zeros fill the third line to four fields.
  const float values[12] = {number_,       matrix_[0][0], matrix_[1][0], matrix_[2][0], matrix_[0][1], matrix_[1][1],
                            matrix_[2][1], matrix_[0][2], matrix_[1][2], matrix_[2][2], 0.0f,          0.0f};
  std::string text = kKeyword;
  for (int i = 0; i < 12; ++i) {
    // A new line starts after the fourth and the eighth value. Its eight blanks take the place of
    // the keyword, and CZepCardFields::read takes such a line as a continuation.
    if (i == 4 || i == 8) text += "\n        ";
    text += zepstream::formatReal(static_cast<double>(values[i]));
  }
  text += "\n";
  stream << text;
  return 0;
}
