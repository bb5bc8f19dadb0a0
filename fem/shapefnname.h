// Shape functions found by element name ("QUAD8", "HEX20", ...): natural
// coordinates passed one, two or three at a time, ranges [0, 1].
#pragma once

// One node's function; the member that belongs to the element's dimension
// is set (1: bars; 2: triangles, quadrilaterals; 3: solids). All null for a
// name that has no functions.
struct ShapeFn {
  float (*fn1)(float xi);
  float (*fn2)(float xi, float eta);
  float (*fn3)(float xi, float eta, float zeta);
};
constexpr int SHAPE_FN_TABLE_SIZE = 64;
typedef ShapeFn ShapeFnTable[SHAPE_FN_TABLE_SIZE];

// Fills table[0..n-1] with the functions of the named element: 0; 1 with
// node count 0 for an unknown name; 1 with the node count, null entries and
// one message for a known name without functions.
int ShapeFnTableForElement(const char* name, int* nodeCount, ShapeFn* table);

void ShapeFnEvalAll1D(int n, const ShapeFn* table, float xi, float* values);
void ShapeFnEvalAll2D(int n, const ShapeFn* table, float xi, float eta, float* values);
void ShapeFnEvalAll3D(int n, const ShapeFn* table, float xi, float eta, float zeta, float* values);

// results[p] = sum over nodes k of Nk(point p) * nodal[k], for m points.
void ShapeFnInterpolate1D(int n, int m, const ShapeFn* table, const float* xi, const float* nodal, float* results);
void ShapeFnInterpolate2D(int n, int m, const ShapeFn* table, const float* xi, const float* eta, const float* nodal,
                          float* results);
void ShapeFnInterpolate3D(int n, int m, const ShapeFn* table, const float* xi, const float* eta, const float* zeta,
                          const float* nodal, float* results);

// The triangle (xi, eta) on the unit square collapsed at its side u = 0.
void ShapeFnCollapsedTriaToQuad(float xi, float eta, float* u, float* v);

// Shows the message of the code (application 4000000) with its own text.
int ShapeFnReportMessage(int type, int code);
