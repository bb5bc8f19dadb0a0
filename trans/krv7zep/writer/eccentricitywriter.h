// GECCEN cards of a beam element's end and middle offsets.
#pragma once

class PropertySet;
class PropertyWord;
class Vector;
class zepstream;
class ElementTable;

namespace GTraC {
class Element;
}  // namespace GTraC

// The offset of a word at position 1 (end 1), 2 (end 2) or 3 (middle): 0, or
// -1 when the word's kind gives no vector (out is then 0, 0, 0).
int eccentricityVector(const PropertyWord& word, const GTraC::Element* element, int position, Vector& out);

// GECCEN lines numbered 3n - 2 (end 1), 3n (end 2) and 3n - 1 (middle) for
// the element of FEM number n (its alternative id); nothing for n < 1.
void writeBeamEccentricities(zepstream& stream, const GTraC::Element* element, const PropertySet* set,
                             const ElementTable* context);
