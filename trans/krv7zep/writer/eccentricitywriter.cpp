/*
 * Turns a beam's offset words into GECCEN lines. writeBeamEccentricities reads words 2081 and 2082
 * for the ends and 7613 for the middle, has eccentricityVector resolve each one, and gathers the
 * lines in a string that goes to the stream at the end. The element's alternative id must be set
 * beforehand, since the line numbers derive from it.
 */
#include "trans/krv7zep/writer/eccentricitywriter.h"

#include <string>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/propwords.h"

namespace {

void eccLine(std::string& out, int number, const Vector& v) {
  out += "GECCEN  ";
  for (double x : {static_cast<double>(number), static_cast<double>(v.x()), static_cast<double>(v.y()),
                   static_cast<double>(v.z())})
    out += zepstream::formatReal(x);
  out += '\n';
}

}  // namespace

int eccentricityVector(const PropertyWord& word, const GTraC::Element* element, int position, Vector& out) {
  out = Vector(0.0f, 0.0f, 0.0f);
  // A constant vector is taken as it stands. refKind 9 is kept out because its components must
  // first go through propFrameVector below.
  if (word.rawDataType() == 2 && !word.field() && word.refKind() != 9) {
    out = word.vectorValue();
    return 0;
  }
  if (word.refKind() == -2) {
    float v[3] = {0, 0, 0};
    if (const GTraC::Field* f = word.field(); f && element) propFieldValues(*f, element->id(), position, v);
    out = Vector(v);
    return 0;
  }
  if (word.refKind() == 9) {
    const GTraC::CoordFrame* frame = word.coordFrameRef();
    // The frame is applied at the element's first node whatever the position. Without a frame or
    // node the vector stays zero and the result is still 0.
    const GTraC::Node* first = element && element->numNodes() > 0 ? element->node(0) : nullptr;
    if (frame && first) {
      const float point[3] = {first->x(), first->y(), first->z()};
      const Vector s = word.vectorValue();
      const float v[3] = {s.x(), s.y(), s.z()};
      float g[3];
      propFrameVector(*frame, point, v, g);
      out = Vector(g);
    }
    return 0;
  }
  return -1;
}

void writeBeamEccentricities(zepstream& stream, const GTraC::Element* element, const PropertySet* set,
                             const ElementTable*) {
  if (!element || !set) return;
  const int n = element->altID();
  // Three numbers belong to each element: n = 4 uses 10, 12 and 11, and n = 5 starts at 13.
  if (n < 1) return;
  std::string lines;
  PropertyWord word;
  Vector end1, end2;
  const bool has1 = set->getWord(2081, word);
  if (has1) {
    eccentricityVector(word, element, 1, end1);
    eccLine(lines, 3 * n - 2, end1);
  }
  const bool has2 = set->getWord(2082, word);
  if (has2) {
    eccentricityVector(word, element, 2, end2);
    eccLine(lines, 3 * n, end2);
  }
  // The middle is evaluated from word further down, so no other getWord may reuse it in between.
  const bool hasMid = set->getWord(7613, word);
  if (element->numNodes() == 3) {
    if (hasMid) {
      Vector mid;
      eccentricityVector(word, element, 3, mid);
      eccLine(lines, 3 * n - 1, mid);
    } else if (has1 && has2) {
      // Offsets of (0, 0, 2) and (0, 0, 4) give a middle of (0, 0, 3).
      const Vector mean((end1.x() + end2.x()) / 2.0f, (end1.y() + end2.y()) / 2.0f, (end1.z() + end2.z()) / 2.0f);
      eccLine(lines, 3 * n - 1, mean);
      infoStream << "Warning: Mid node eccentricity not defined: writing the mean value for element" << propInt8(n)
                 << std::endl;
    }
  }
  stream << lines;
  if (element->numNodes() == 2 && hasMid)
    infoStream << "Warning : Mid node offset was defined for 2-noded beam element " << propInt8(n) << std::endl;
}
