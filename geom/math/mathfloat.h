// Conversion of doubles to single precision without overflow or denormals.
#pragma once

// Magnitudes below the smallest normal float give 0; above the largest float
// the largest float with x's sign (positive for a NaN).
void UtlDoubleToFloatClamped(double x, float* result);
