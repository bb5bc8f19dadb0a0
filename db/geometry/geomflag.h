// Single mesh flags of curve, surface and solid records set or cleared by
// kind and id.
#pragma once

// Sets (flag non-zero) or clears the beam-mesh flag (value 2) of the curve;
// 0 or the record access's status.
int DbSetCurveFlag(int curveId, int flag);
// Sets or clears the hard-geometry flag (value 16) of a curve (kind 1),
// surface (2) or solid (3); other kinds change nothing (0). 0 or the record
// access's status.
int DbSetGeomFlag(int kind, int id, int flag);
