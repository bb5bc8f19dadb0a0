// Derivatives of faces and surfaces held by the solid modeller, formed by
// finite differences of the kernel's point evaluations inside the face's
// parameter box, and thin wrappers of kernel vertex and list queries.
#pragma once

#include <cstdint>

// What the evaluators take from the layer that holds the kernel tools:
// the parameter box of a face (u low, u high; v low, v high), 0 or a kernel
// error code. Without an entry the box is the unit square.
struct SgmPsDerivHooks {
  int (*faceUvBox)(int face, double* uBox, double* vBox) = nullptr;
  // The number of vertices of a modeller face (by its tag): 0 or the
  // modeller's error code.
  int (*faceVertexCount)(int face, int* count) = nullptr;
  // The first n boundary vertices of a solid-modeller face blob, five
  // doubles each (x, y, z, u, v) (PS_SRF_VERTEX_SHIM); returns 0.
  int (*surfaceVertices)(const int32_t* blob, const int* n, double* out) = nullptr;
  // The point of edge edgeNumber of a solid-modeller face blob nearest to
  // point (t the normalised edge parameter), its (u, v) and the surface
  // there to order (SgmPsProjectToFaceF, every argument by reference).
  void (*projectToFace)(const int32_t* blob, const double* point, const int* edgeNumber, const double* t,
                        const int* order, double* u, double* v, double* xyz, int* status) = nullptr;
  // The break values (normalised parameters, at most capacity) of a surface
  // in direction 1 (u) or 2 (v) within a break tolerance, as the two entries
  // of the modeller tools' sampling routine give them; status non-zero on
  // failure.
  using ParamBreaksFn = void (*)(const int32_t* surface, const int* direction, const float* tolerance,
                                 const int* capacity, float* list, int* count, int* status);
  ParamBreaksFn paramBreaksA = nullptr;
  ParamBreaksFn paramBreaksB = nullptr;
  // The boundary point of a solid-modeller face blob nearest to its point
  // at (u, v) (SgmPsClpttbF, every argument by reference): (uo, vo), the
  // edge parameter t, the loop and the edge; returns 0.
  int (*closestBoundaryPoint)(const int32_t* blob, const double* u, const double* v, double* uo, double* vo, double* t,
                              int* loop, int* edge) = nullptr;
};

void SgmPsSetDerivHooks(const SgmPsDerivHooks& hooks);
const SgmPsDerivHooks& SgmPsGetDerivHooks();

// One evaluation's state; lives on its caller's stack.
class SgmPsSurfDeriv {
 public:
  // direction 'a', step 0.0001, the unit box, order 0.
  void Init();
  // Point, normal (Su x Sv, not normalised) and derivatives of a surface or
  // face tag at (u, v), clamped into the face's box, into the 21-double
  // surface record as far as order (0..3) asks: 0, a kernel error code, the
  // failure code of the face's surface query, or 2 when the normal stays
  // shorter than 1e-8 after the parameters moved twice by 0.0001 towards
  // the middle of the box (the point is that of (u, v)).
  int Evaluate(int entity, double u, double v, int order, double* out);
  // First, second and third derivative vectors (nine doubles) along 'U' or
  // 'V' (either case; anything else gives 1) up to order (clamped into
  // 1..3): central differences when the whole stencil lies inside the box,
  // else one-sided ones stepping towards the middle.
  int DirDerivs(char direction, double u, double v, int order, double* out);
  int Central(double* out);
  int OneSided(double* out);

  char direction = 'a';
  double step = 0.0001;
  double u = 0.0, v = 0.0;
  double uMin = 0.0, uMax = 1.0, vMin = 0.0, vMax = 1.0;
  double uMid = 0.5, vMid = 0.5;
  int order = 0;
  int lastError = 0;
  int uDerivs = 0, vDerivs = 0;
  int surface = 0, surfaceTag = 0;
  unsigned char scratch[240] = {};

 private:
  // The kernel's point at parameter s along the direction.
  int sample(double s, double* p);
};

// a . b and out = a x b of double 3-vectors.
double SgmVecDot3(const double* a, const double* b);
void SgmVecCross3(const double* a, const double* b, double* out);

// The point tag of a vertex, and the edges round it (an array the kernel
// hands out); 0 or the kernel's error code, the kernel's last error cleared.
int SgmPsVertexPoint(int vertex, int* point);
int SgmPsVertexEdges(int vertex, int** edges);
// The older interface's length of a list; its fail code.
int SgmPsListLength(int list, double* length);
