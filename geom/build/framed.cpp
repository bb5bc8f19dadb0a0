/*
 * Builds geometry blobs from an origin and three axes. The surface builders run in one order:
 * frame, header, form body and length, parameter window, then closure flags, because the closure
 * test is handed the blob itself and needs the rest in place. Axes that are not orthogonal give a
 * status but do not stop a surface, whereas the arc builder returns before writing. The plane
 * skips the closure test, and the torus keeps its window in its body.
 */
#include "geom/build/framed.h"

#include <cmath>

#include "geom/build/arcconic.h"
#include "geom/build/surfclosure.h"
#include "geom/math/blobheader.h"
#include "geom/math/placement.h"

namespace {

// The frame of the axes, followed by the transform when asked; status
// 38000832 for axes that are not orthogonal, else 0.
int framedFrameOf(const float* origin, float* a1, float* a2, float* a3, int transformFlag, const float* transform,
                  float* frame) {
  // The flag does not end the work: the frame is still composed and returned, so callers go on
  // building and report the status beside a filled blob. The transform is read only when its flag
  // is non-zero, and the composed result overwrites the frame in place.
  int flag = 0;
  FRAME_FROM_DIRECTION(origin, a1, a2, a3, frame, &flag);
  if (transformFlag != 0) XFORM_COMPOSE(transform, frame, frame);
  return flag != 0 ? GEOM_STS_AXES_NOT_ORTHOGONAL : 0;
}

// Minima and maxima arrive as (u, v) pairs but are stored interleaved by parameter: mins (0, 1)
// and maxes (2, 3) become 0, 2, 1, 3 in words 18 to 21.
void framedSetWindow(int32_t* blob, const float* mins, const float* maxes) {
  GeomBlobSetReal(blob, 18, mins[0]);
  GeomBlobSetReal(blob, 19, maxes[0]);
  GeomBlobSetReal(blob, 20, mins[1]);
  GeomBlobSetReal(blob, 21, maxes[1]);
}

// Closure flags into words 22 and 23; the no-clamp flag into word 24 unless
// the surface closes both ways.
void framedFinish(int32_t* blob, const int* noClamp) {
  // Call this last, once body, length and window are set, since the closure test works from the
  // blob. A null noClamp leaves word 24 as the header set it.
  int cu = 0, cv = 0;
  SGM_SURFACE_IS_CLOSED_UV(blob, &cu, &cv);
  blob[GEOM_SURFACE_CLOSED_U] = cu;
  blob[GEOM_SURFACE_CLOSED_V] = cv;
  if (noClamp && !(cu == 1 && cv == 1)) blob[GEOM_SURFACE_NO_CLAMP] = *noClamp;
}

}  // namespace

void SGM_BUILD_PLANE_BLOB(const float* lower, const float* upper, const int* bodyWord, float* axis1, float* axis2,
                          float* axis3, const float* origin, const int* transformFlag, const float* transform,
                          const int* noClamp, int32_t* blob, int* status) {
  float frame[12];
  *status = framedFrameOf(origin, axis1, axis2, axis3, *transformFlag, transform, frame);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, GEOM_ORIGIN_FRAMED, 1, frame, blob);
  // The body word is copied as an integer, not converted to a real.
  blob[27] = *bodyWord;
  blob[GEOM_BLOB_LENGTH] = 28;
  const float mins[2] = {lower[0], lower[1]}, maxes[2] = {upper[0], upper[1]};
  framedSetWindow(blob, mins, maxes);
  // Written without the closure condition that framedFinish applies to the other surfaces.
  blob[GEOM_SURFACE_NO_CLAMP] = *noClamp;
}

void SGM_BUILD_ARC_IN_FRAME(float* axis1, float* axis2, const float* origin, const float* startAngle,
                            const float* endAngle, const float* radius, const int* transformFlag,
                            const float* transform, int32_t* blob, int* status) {
  // The third axis is axis1 x axis2, so the frame is right-handed and angles grow from axis 1
  // towards axis 2.
  float axis3[3] = {axis1[1] * axis2[2] - axis1[2] * axis2[1], axis1[2] * axis2[0] - axis1[0] * axis2[2],
                    axis1[0] * axis2[1] - axis1[1] * axis2[0]};
  float frame[12];
  // framedFrameOf is not used here because bad axes must end the call before the blob is touched,
  // and with status 1 instead of the surface code.
  int flag = 0;
  FRAME_FROM_DIRECTION(origin, axis1, axis2, axis3, frame, &flag);
  if (flag != 0) {
    *status = 1;
    return;
  }
  *status = 0;
  if (*transformFlag != 0) XFORM_COMPOSE(transform, frame, frame);
  const float r = *radius;
  // End points are worked out in the frame's own plane, about (0, 0) at z = 0; the frame carries
  // the origin and any transform. Radius 2 from 0 to pi/2 gives (2, 0) and about (0, 2). Sine and
  // cosine are taken in double and rounded once, before the product with the radius.
  const float s[2] = {r * static_cast<float>(std::cos(static_cast<double>(*startAngle))),
                      r * static_cast<float>(std::sin(static_cast<double>(*startAngle)))};
  const float e[2] = {r * static_cast<float>(std::cos(static_cast<double>(*endAngle))),
                      r * static_cast<float>(std::sin(static_cast<double>(*endAngle)))};
  const float z = 0.0f, centre[2] = {0.0f, 0.0f};
  const int one = 1, code = GEOM_ORIGIN_FRAMED;
  SGM_BUILD_ARC_BLOB(&z, centre, s, e, &one, frame, &code, blob);
}

void SGM_BUILD_CYLINDER_BLOB(const float* mins, const float* maxes, const float* second, float* axis1, float* axis2,
                             float* axis3, const float* origin, const float* radius, const int* transformFlag,
                             const float* transform, const int* noClamp, int32_t* blob, int* status) {
  float frame[12];
  *status = framedFrameOf(origin, axis1, axis2, axis3, *transformFlag, transform, frame);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1014, GEOM_ORIGIN_FRAMED, 1, frame, blob);
  // Body of two reals, radius then second, in words 27 and 28, hence the length of 29.
  GeomBlobSetReal(blob, 27, *radius);
  GeomBlobSetReal(blob, 28, *second);
  blob[GEOM_BLOB_LENGTH] = 29;
  framedSetWindow(blob, mins, maxes);
  framedFinish(blob, noClamp);
}

void SGM_BUILD_CONE_BLOB(const float* mins, const float* maxes, const float* second, float* axis1, float* axis2,
                         float* axis3, const float* origin, const float* halfAngle, const int* transformFlag,
                         const float* transform, const int* noClamp, int32_t* blob, int* status) {
  float frame[12];
  *status = framedFrameOf(origin, axis1, axis2, axis3, *transformFlag, transform, frame);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1015, GEOM_ORIGIN_FRAMED, 1, frame, blob);
  const float c = std::cos(*halfAngle), s = std::sin(*halfAngle);
  // The slope below divides by the cosine, so zero has to leave first. This status replaces one
  // for axes that are not orthogonal. The header is already written at this point but body and
  // length are not, so the blob must not be used.
  if (c == 0.0f) {
    *status = GEOM_STS_CONE_ANGLE;
    return;
  }
  // The body holds the tangent of the half angle, not the angle: pi/4 is stored as about 1.
  GeomBlobSetReal(blob, 27, s / c);
  GeomBlobSetReal(blob, 28, *second);
  blob[GEOM_BLOB_LENGTH] = 29;
  framedSetWindow(blob, mins, maxes);
  framedFinish(blob, noClamp);
}

void SGM_BUILD_TORUS_BLOB(const float* mins, const float* maxes, const float* unused, float* axis1, float* axis2,
                          float* axis3, const float* origin, const float* major, const float* minor,
                          const int* transformFlag, const float* transform, const int* noClamp, int32_t* blob,
                          int* status) {
  (void)unused;
  float frame[12];
  *status = framedFrameOf(origin, axis1, axis2, axis3, *transformFlag, transform, frame);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1016, GEOM_ORIGIN_FRAMED, 1, frame, blob);
  // The window follows the two radii in the body, in the same umin, umax, vmin, vmax order as
  // words 18 to 21, so framedSetWindow is not called. Six reals from word 27 end at word 32, which
  // makes the length 33.
  const float body[6] = {*major, *minor, mins[0], maxes[0], mins[1], maxes[1]};
  GeomBlobSetReals(blob, 27, body, 6);
  blob[GEOM_BLOB_LENGTH] = 33;
  framedFinish(blob, noClamp);
}

void SGM_BUILD_SPHERE_BLOB(const float* mins, const float* maxes, const float* unused, float* axis1, float* axis2,
                           float* axis3, const float* origin, const int* transformFlag, const float* transform,
                           const int* originCode, const float* radius, int32_t* blob, int* status) {
  (void)unused;
  float frame[12];
  *status = framedFrameOf(origin, axis1, axis2, axis3, *transformFlag, transform, frame);
  // The origin code comes from the caller here, where the other builders use the fixed one.
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1032, *originCode, 1, frame, blob);
  GeomBlobSetReal(blob, 27, *radius);
  blob[GEOM_BLOB_LENGTH] = 28;
  framedSetWindow(blob, mins, maxes);
  // There is no no-clamp argument for this form, so null keeps framedFinish from writing word 24.
  framedFinish(blob, nullptr);
  GeomBlobSetReal(blob, GEOM_SURFACE_AREA, -1.0f);
}
