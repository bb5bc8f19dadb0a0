// The placement matrix held in the header of a stored curve's geometry.
#pragma once

// Copies the curve's 3 x 4 placement (twelve reals, row after row: words 6 to
// 17 of its geometry) into placement. The status of the failed read
// otherwise, with placement untouched: 13000097 for a curve id that no curve
// has, 38000003 for a stored geometry too short to hold a placement.
int SgmDbGetCurveTransform(int curveId, float placement[12]);
