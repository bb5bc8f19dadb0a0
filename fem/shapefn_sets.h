// The parametric shape-function sets by node: value of node i (0-based) of
// each set at a parametric point. Shared by the node-keyed and name-keyed
// lookups.
#pragma once

namespace elemshape {

float bar2(int i, const float* p);
float bar3(int i, const float* p);
float bar4(int i, const float* p);
float tri3(int i, const float* p);
float tri4(int i, const float* p);
float tri6(int i, const float* p);
float tri7(int i, const float* p);
float tri9(int i, const float* p);
float tri10(int i, const float* p);
float tri13(int i, const float* p);
float quad4(int i, const float* p);
float quad5(int i, const float* p);
float quad8(int i, const float* p);
float quad9(int i, const float* p);
float quad12(int i, const float* p);
float quad16(int i, const float* p);
float tet4(int i, const float* p);
float tet10(int i, const float* p);
float tet16(int i, const float* p);
float wedge6(int i, const float* p);
float wedge15(int i, const float* p);
float wedge18(int i, const float* p);
float wedge24(int i, const float* p);
float hex8(int i, const float* p);
float hex9(int i, const float* p);
float hex20(int i, const float* p);
float hex21(int i, const float* p);
float hex26(int i, const float* p);
float hex27(int i, const float* p);
float hex32(int i, const float* p);
float hex64(int i, const float* p);

// The collapsed-square map of a triangle: (L1, L2) to (u, v).
void collapsedTriaToQuad(float l1, float l2, float* u, float* v);

}  // namespace elemshape
