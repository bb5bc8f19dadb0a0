// Display of loads/BCs that have no application region (global loads such
// as accelerations) for the active load case, the vector style of the
// current display property, the field kind of a value, the vector of one
// marker and the null test of value arrays.
#pragma once

#include <cstdint>

#include "loadsbcs/graphics/LbcMarkerRecords.h"

// Message class of the graphics failures shown by the display.
constexpr int LBC_GRAPHICS_MSG_CLASS = 15000000;
// Text size of the labels of loads/BCs without regions.
constexpr float LBC_NO_REGION_TEXT_SIZE = 0.1f;

// Switch 1 when the current display property shows load vectors (its load
// vector label flag is 1); its three style attributes are then the vector
// colour style, colour and length. Both start at 0; the first failing read
// ends with its status.
int LbcDbGetVectorStyle(int* vectorSwitch, int attributes[3]);

// Draws, in a graphics segment of its own that replaces the one kept from
// the previous call, the vector input rows of the loads/BCs (those whose
// variable is displayed and evaluated) scaled by the active load case, with
// their labels. 0, the status of a graphics call (shown under class
// 15000000), or the status of the first failing database read (reported).
int LbcCreateMarkersNoAppRegion(int n, const int* lbcIds);
// The kept segment handle (0 when none) after handing it to the graphics
// release; the display then keeps none.
int LbcNoAppRegionSegment();

// Object code and value type (0 scalar, 1 vector, 2 tensor) of a field;
// the outputs are written only when the field is read.
int LbcFieldObjectType(int fieldId, int* objectCode, int* valueType);

// What the marker vector takes of the variable's display: the scale and a
// flag per component (-1: the value is oriented by the location).
struct LbcMarkerVectorDisplay {
  float scale;
  std::int32_t componentFlags[3];
};

// The marker's vector from the values (f the display's flag at component):
// a scalar (scalarOrVector 0) gives lengthFactor x scale x value x direction
// when f is -1 and lengthFactor is not 0, else (scale x value, 0, 0); a
// vector (1) gives scale x value per component (0 for a null component),
// turned by the transpose of frame (3 x 3, row by row) when f is -1. Other
// kinds leave the marker. Returns 0.
int LbcMarkerVector(int component, const LbcMarkerVectorDisplay* display, int scalarOrVector, float lengthFactor,
                    const float values[3], const float direction[3], const float frame[9], const void* unused,
                    MarkerRecord* marker);

// 1 when each of the n reals holds the null value (also for n = 0), else 0.
int LbcAllNullReals(const float* reals, int n);
