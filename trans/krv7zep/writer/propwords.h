// Reading property words for the writer: constant values, field values at
// an element, vectors given in a coordinate frame.
#pragma once

#include <string>
#include <vector>

class PropertySet;
class PropertyWord;
class zepstream;

namespace GTraC {
class CoordFrame;
class Element;
class Field;
}  // namespace GTraC

// An integer of a message, right-aligned in 8 columns.
std::string propInt8(int value);

// The constant real of the word in value. Missing: false, value untouched.
// Field-valued: the warning line on warn, value 0, true.
bool propRealWord(const PropertySet& set, int wordId, float& value, zepstream& warn, const char* warning);

// The values of the field for an entity at a position (0 any), up to three;
// the number found, 0 when the field holds nothing for the entity.
int propFieldValues(const GTraC::Field& field, int entityId, int position, float out[3]);
// Every value of the field in its order (one per entry for a scalar field).
std::vector<float> propFieldList(const GTraC::Field& field);

// The vector v given in the frame turned to global axes at the point.
void propFrameVector(const GTraC::CoordFrame& frame, const float point[3], const float v[3], float out[3]);
