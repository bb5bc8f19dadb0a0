// Geometry placed in a frame of an origin and three axes: bounded planes
// (form 1013), arcs in the plane of two axes (form 104) and the canonical
// cylinder (1014), cone (1015), torus (1016) and sphere (1032). Every
// argument by reference; the transform, when its flag is non-zero, follows
// the frame's placement.
#pragma once

#include <cstdint>

// Status of axes that are not orthogonal (the surface is still built) and of
// a cone whose half angle has a zero cosine.
constexpr int GEOM_STS_AXES_NOT_ORTHOGONAL = 38000832;
constexpr int GEOM_STS_CONE_ANGLE = 38000833;
// Company-of-origin code of the framed builders.
constexpr int GEOM_ORIGIN_FRAMED = 22058;

// Plane z = 0 of the frame over [umin, umax] x [vmin, vmax] (words 18-21),
// its single body word and the no-clamp flag (word 24) as given; 28 words.
void SGM_BUILD_PLANE_BLOB(const float* lower, const float* upper, const int* bodyWord, float* axis1, float* axis2,
                          float* axis3, const float* origin, const int* transformFlag, const float* transform,
                          const int* noClamp, int32_t* blob, int* status);
// Arc of the radius from the start to the end angle (radians, from axis 1
// towards axis 2) about the origin; status 1 (blob untouched) when the axes
// are not orthogonal.
void SGM_BUILD_ARC_IN_FRAME(float* axis1, float* axis2, const float* origin, const float* startAngle,
                            const float* endAngle, const float* radius, const int* transformFlag,
                            const float* transform, int32_t* blob, int* status);
void SGM_BUILD_CYLINDER_BLOB(const float* mins, const float* maxes, const float* second, float* axis1, float* axis2,
                             float* axis3, const float* origin, const float* radius, const int* transformFlag,
                             const float* transform, const int* noClamp, int32_t* blob, int* status);
void SGM_BUILD_CONE_BLOB(const float* mins, const float* maxes, const float* second, float* axis1, float* axis2,
                         float* axis3, const float* origin, const float* halfAngle, const int* transformFlag,
                         const float* transform, const int* noClamp, int32_t* blob, int* status);
void SGM_BUILD_TORUS_BLOB(const float* mins, const float* maxes, const float* unused, float* axis1, float* axis2,
                          float* axis3, const float* origin, const float* major, const float* minor,
                          const int* transformFlag, const float* transform, const int* noClamp, int32_t* blob,
                          int* status);
void SGM_BUILD_SPHERE_BLOB(const float* mins, const float* maxes, const float* unused, float* axis1, float* axis2,
                           float* axis3, const float* origin, const int* transformFlag, const float* transform,
                           const int* originCode, const float* radius, int32_t* blob, int* status);
