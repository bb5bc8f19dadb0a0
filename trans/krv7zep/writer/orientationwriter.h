// GUNIVEC cards of the beams of a property set with orientation and end
// offsets (type 42), each followed by the element's GECCEN cards.
#pragma once

class PropertySet;
class zepstream;
class ElementTable;

// From the end points p1, p2 and the vector v: w = (p2 - p1) x v and
// u = w x (p2 - p1), both normalised (a length of 0 is taken as 1).
void orientationUnitVector(const double p1[3], const double p2[3], const double v[3], double w[3], double u[3]);

// One GUNIVEC card per element with a transformation number (its alternative
// id), in ascending element id order, then the element's offsets.
void writeBeamOrientations(zepstream& stream, PropertySet& set, const ElementTable& elements);
