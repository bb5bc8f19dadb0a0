/*
 * Writes a unit orientation vector for the beam elements of a property set, then hands each
 * element to the eccentricity writer. For each element, word 6 of the set is resolved to a raw
 * vector in one of several ways. That vector is made perpendicular to the line between the
 * element's first two nodes and written on a card keyed by the element's alternative id, so those
 * ids must be assigned beforehand.
 */
#include "trans/krv7zep/writer/orientationwriter.h"

#include <cmath>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/eccentricitywriter.h"
#include "trans/krv7zep/writer/propwords.h"

namespace {

void orientCross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// A zero vector stays zero instead of dividing by zero; callers detect degenerate input that way.
void orientNormalise(double v[3]) {
  double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0.0) length = 1.0;
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

void orientPosition(const GTraC::Node* node, double p[3]) {
  p[0] = node ? node->x() : 0.0;
  p[1] = node ? node->y() : 0.0;
  p[2] = node ? node->z() : 0.0;
}

// Replaces v from word 6 for the element; leaves it when the word gives
// nothing.
void orientFromWord(const PropertyWord& word, const GTraC::Element& element, double v[3]) {
  const GTraC::Node* first = element.numNodes() > 0 ? element.node(0) : nullptr;
  if (word.rawDataType() == 2 && !word.field() && !word.coordFrameRef()) {
    const Vector s = word.vectorValue();
    v[0] = s.x(), v[1] = s.y(), v[2] = s.z();
  } else if (word.refKind() == -2) {
    float f[3] = {0, 0, 0};
    if (const GTraC::Field* field = word.field(); field && propFieldValues(*field, element.id(), 0, f) > 0)
      v[0] = f[0], v[1] = f[1], v[2] = f[2];
  } else if (word.rawDataType() == 2 && word.refKind() == 9) {
    // The frame's vector is evaluated at the first node, so an element without nodes keeps v.
    if (const GTraC::CoordFrame* frame = word.coordFrameRef(); frame && first) {
      const float point[3] = {first->x(), first->y(), first->z()};
      const Vector s = word.vectorValue();
      const float local[3] = {s.x(), s.y(), s.z()};
      float g[3];
      propFrameVector(*frame, point, local, g);
      v[0] = g[0], v[1] = g[1], v[2] = g[2];
    }
  } else if (word.rawDataType() == 8) {
    // The vector points from the element's first node to the referenced node, subtracted in
    // double.
    if (const GTraC::Node* target = word.nodeRef(); target && first) {
      v[0] = static_cast<double>(target->x()) - first->x();
      v[1] = static_cast<double>(target->y()) - first->y();
      v[2] = static_cast<double>(target->z()) - first->z();
    }
  }
}

}  // namespace

// u is the part of v perpendicular to the axis, scaled to length 1. With axis (2,0,0) and v
// (1,1,0), w becomes (0,0,1) and u (0,1,0).
void orientationUnitVector(const double p1[3], const double p2[3], const double v[3], double w[3], double u[3]) {
  const double a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  orientCross(a, v, w);
  orientNormalise(w);
  orientCross(w, a, u);
  orientNormalise(u);
}

void writeBeamOrientations(zepstream& stream, PropertySet& set, const ElementTable& elements) {
  // Declared outside the loop: an element whose word gives nothing uses the previous element's
  // vector.
  double v[3] = {0.0, 0.0, 0.0};
  PropertyWord word;
  DbObjectStoreIterator<GTraC::Element> it(set);
  while (GTraC::Element* element = it()) {
    if (set.getWord(6, word)) orientFromWord(word, *element, v);
    double p1[3], p2[3];
    orientPosition(element->numNodes() > 0 ? element->node(0) : nullptr, p1);
    orientPosition(element->numNodes() > 1 ? element->node(1) : nullptr, p2);
    double used[3];
    // Components above 1e10 count as 0 here, while v keeps them.
    for (int i = 0; i < 3; ++i) used[i] = v[i] > 1e10 ? 0.0 : v[i];
    double w[3], u[3];
    orientationUnitVector(p1, p2, used, w, u);
    // u has length 1 or is zero; zero means a parallel or zero vector, or coinciding end nodes.
    if (std::fabs(u[0]) < 1e-7 && std::fabs(u[1]) < 1e-7 && std::fabs(u[2]) < 1e-7) {
      errorStream << "Error: beam orientation vector aligned with element axis:" << std::endl;
      errorStream << "Element [" << propInt8(element->id()) << "] in property set [ " << set.name().data() << " ] (id:["
                  << propInt8(set.id()) << "])" << std::endl;
      errorStream << "\tOriginal orientation vector written to FEM file " << std::endl;
      // The fallback is written without scaling to length 1.
      for (int i = 0; i < 3; ++i) u[i] = used[i];
    }
    // Alternative id 0 suppresses only this card; eccentricities are still handled.
    if (element->altID() != 0)
      stream << "GUNIVEC " << static_cast<double>(element->altID()) << u[0] << u[1] << u[2] << "\n";
    writeBeamEccentricities(stream, element, &set, &elements);
  }
}
