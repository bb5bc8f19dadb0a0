// Disassembly of a CAD face into an untrimmed surface blob.
#include "solidtools/pstools/psdisassemble.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "db/pref/dbpref.h"
#include "db/geometry/geomlabel.h"
#include "db/util/dbcad.h"
#include "db/util/dbsession.h"
#include "geom/build/buildhooks.h"
#include "geom/build/curveonsurface.h"
#include "geom/build/framed.h"
#include "geom/eval/geocurve.h"
#include "sgm/toolkit/sgmbuildshims.h"
#include "geom/math/blobheader.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmps.h"
#include "sgm/sgmwrite.h"
#include "sgm/toolkit/sgmcurveproject.h"
#include "sgm/toolkit/sgmmindist.h"
#include "solidtools/pstools/psface.h"
#include "solidtools/pstools/psrefit.h"
#include "utilities/message/message.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kDisGeomTolPref = 303;
constexpr float kDisDefaultTolerance = 0.005f;
constexpr int kDisHeader = 28;
constexpr int kDisLength = kDisHeader + 2;
constexpr int32_t kDisCurveOnSurface = 110;

void disCross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// Rewrites the blob in place as an analytic sphere when its kernel surface is one; for another
// class it returns 0 and leaves the blob as it was. The buffer needs room for the sphere's blob,
// which is built in kDisHeader words.
int SgmPsSphereSurfaceBlob(int32_t* blob) {
  // Word 5 is the header's length and the tag sits in the header's last word: a length of 28 means
  // blob[27].
  const int tag = blob[blob[5] - 1];
  int surf = 0;
  // The tag may name a face or a surface; when the face query fails, the tag itself is taken as
  // the surface.
  if (PK_FACE_ask_surf(tag, &surf) != 0) {
    SgmPsClearLastError(0);
    surf = tag;
  }
  int cls = 0;
  if (int rc = PK_ENTITY_ask_class(surf, &cls)) return SgmPsClearLastError(rc);
  if (cls != SK_CLASS_SPHERE) return 0;
  double centre[3], axis[3], radius = 0.0;
  if (int rc = PK_SPHERE_ask(surf, centre, axis, &radius)) return SgmPsClearLastError(rc);
  // The reference direction: the surface's u = 0 direction on the equator.
  double d[3 * 4];
  if (int rc = PK_SURF_eval(surf, 0.0, 0.0, 0, 0, d)) return SgmPsClearLastError(rc);
  double ref[3] = {d[0] - centre[0], d[1] - centre[1], d[2] - centre[2]};
  const double dot = ref[0] * axis[0] + ref[1] * axis[1] + ref[2] * axis[2];
  // Dropping the part along the axis, taken as a unit vector, makes ref perpendicular to it, so
  // that ref, side and axis form a right-handed frame. If nothing is left, the length test below
  // ends the work.
  for (int i = 0; i < 3; ++i) ref[i] -= dot * axis[i];
  const double len = std::sqrt(ref[0] * ref[0] + ref[1] * ref[1] + ref[2] * ref[2]);
  if (!(len > 0.0)) return PS_DISASM_REFIT_FAILED;
  for (double& r : ref) r /= len;
  double side[3];
  disCross(axis, ref, side);
  float a1[3], a2[3], a3[3], origin[3];
  for (int i = 0; i < 3; ++i) {
    a1[i] = static_cast<float>(ref[i]);
    a2[i] = static_cast<float>(side[i]);
    a3[i] = static_cast<float>(axis[i]);
    origin[i] = static_cast<float>(centre[i]);
  }
  // u runs once round, 0 to 2 pi, and v from pole to pole, so the blob covers the whole sphere
  // whatever part of it the face uses.
  const float lower[2] = {0.0f, -1.5707964f}, upper[2] = {6.2831855f, 1.5707964f}, one = 1.0f;
  const float rad = static_cast<float>(radius);
  const int transformFlag = blob[3] != 0 ? 1 : 0, code = PS_DISASM_FRAME_CODE;
  float matrix[12];
  std::memcpy(matrix, blob + 6, sizeof matrix);
  int32_t sphere[kDisHeader] = {};
  int status = 0;
  SGM_BUILD_SPHERE_BLOB(lower, upper, &one, a1, a2, a3, origin, &transformFlag, matrix, &code, &rad, sphere, &status);
  if (status != 0) return PS_DISASM_REFIT_FAILED;
  std::memcpy(blob, sphere, static_cast<std::size_t>(sphere[1]) * sizeof(int32_t));
  return 0;
}

// Builds a 1035 blob with the face's kernel tag and ranges, lets the sphere step replace it where
// that applies, and refits the result on request. On success *out is a MEM_ALLOC block of
// MEM_APPL_SGM that the caller frees; on failure it is null.
void SgmDisassembleParasolidSurf(const int32_t* face, float tolerance, int refit, int32_t** out, int* status) {
  *status = 0;
  if (!out) {
    *status = PS_DISASM_NO_MEMORY;
    return;
  }
  *out = nullptr;
  if (!face || !SgmBlobIsCadLinked(face) || face[0] == 112) {
    *status = PS_DISASM_NOT_CAD_FACE;
    return;
  }
  // A tolerance of zero or less asks for the preference, and the next line catches a preference
  // that is itself not positive.
  if (tolerance <= 0.0f && DbFGetRealPref(kDisGeomTolPref, &tolerance) != 0) tolerance = kDisDefaultTolerance;
  if (tolerance <= 0.0f) tolerance = kDisDefaultTolerance;
  // The refit gets a fifth of the tolerance: 0.005 becomes 0.001.
  const double refitTolerance = 0.2 * tolerance;
  int entity = 0;
  if (int st = SgmBlobGetModelTagEntity(face, &entity)) {
    *status = st;
    return;
  }
  // Room for the sphere's header as well as the 1035 blob.
  std::vector<int32_t> blob(kDisLength + 2, 0);
  const int form = 1035, code = PS_DISASM_FRAME_CODE, matrixGiven = face[3] != 0 ? 1 : 0;
  float matrix[12];
  std::memcpy(matrix, face + 6, sizeof matrix);
  int header = 0;
  SGM_BLOB_HEADER_INIT(&form, &code, &matrixGiven, matrix, &header, blob.data());
  blob[3] = face[3];
  for (int w = 18; w <= 21; ++w) blob[w] = face[w];
  // Two words follow the header: the one at index header receives an id further down, and the one
  // after it stays 0.
  blob[1] = header + 2;
  // A placeholder, since the sphere step may replace the whole blob; the area is estimated once
  // the form is settled.
  GeomBlobSetReal(blob.data(), GEOM_SURFACE_AREA, -1.0f);
  blob[header - 1] = face[face[5] - 1];
  blob[header + 1] = 0;
  if (int st = SgmPsSphereSurfaceBlob(blob.data())) {
    *status = st;
    return;
  }
  GeomBlobSetReal(blob.data(), GEOM_SURFACE_AREA, static_cast<float>(SgmSurfaceAreaEstimate(blob.data())));
  int32_t maxId = 0;
  if (int st = mDbGetMaxCadModelId(&maxId)) {
    *status = st;
    return;
  }
  // Word 5 is read again because the sphere step may have brought its own header.
  blob[blob[5]] = maxId + 1;
  int closedU = 0, closedV = 0;
  SURFACE_CLOSURE_TEST_SHIM(blob.data(), &closedU, &closedV);
  blob[22] = closedU;
  blob[23] = closedV;
  blob[25] = face[25];
  const int32_t* result = blob.data();
  int32_t* refitted = nullptr;
  if (refit) {
    if (SurfaceRefit(PS_REFIT_MESSAGES, blob.data(), entity, 0, refitTolerance, &refitted) != 0 || !refitted) {
      SurfaceRefit(PS_REFIT_RELEASE, nullptr, 0, 0, 0.0, &refitted);
      *status = PS_DISASM_REFIT_FAILED;
      return;
    }
    result = refitted;
  }
  const int length = result[1];
  // The caller needs a block of its own: blob is a local vector, and the refitted block goes back
  // through PS_REFIT_RELEASE. A failed allocation still reaches that release.
  auto* copy = static_cast<int32_t*>(MEM_ALLOC(MEM_APPL_SGM, static_cast<unsigned>(length) * 4u));
  if (copy)
    std::memcpy(copy, result, static_cast<std::size_t>(length) * sizeof(int32_t));
  else
    *status = PS_DISASM_NO_MEMORY;
  if (refitted) SurfaceRefit(PS_REFIT_RELEASE, nullptr, 0, 0, 0.0, &refitted);
  *out = copy;
}

// Delivers the refitted blob into the caller's buffer. capacity counts 32-bit words; when the blob
// is longer, the buffer stays untouched and status is PS_DISASM_BUFFER_SHORT.
void SgmDisassembleParasolidSurfCopy(const int32_t* face, int capacity, float tolerance, int32_t* buffer, int* status) {
  int32_t* result = nullptr;
  SgmDisassembleParasolidSurf(face, tolerance, 1, &result, status);
  if (*status != 0 || !result) return;
  if (result[1] <= capacity)
    std::memcpy(buffer, result, static_cast<std::size_t>(result[1]) * sizeof(int32_t));
  else
    *status = PS_DISASM_BUFFER_SHORT;
  MEM_FREE(MEM_APPL_SGM, result);
}

// Refits only when the walk meets a 1035 blob. On success *out is either the input pointer itself
// or a new MEM_APPL_SGM block for the caller to free, so the two must be compared before anything
// is freed.
int SgmPsRefitCadSurface(const int32_t* surface, double tolerance, const int32_t** out) {
  if (!out) return PS_DISASM_NO_OUTPUT;
  *out = nullptr;
  if (!surface) return PS_DISASM_NO_OUTPUT;
  int found = 0;
  const auto visit = [](int32_t* blob, int32_t, int, void* context) {
    if (blob && blob[0] == 1035) *static_cast<int*>(context) = 1;
    return 0;
  };
  if (int st = SgmDbWalkGeometry(const_cast<int32_t*>(surface), surface[1], visit, &found)) return st;
  if (!found) {
    *out = surface;
    return 0;
  }
  int32_t* refitted = nullptr;
  const double half = 0.5 * tolerance;
  if (SurfaceRefit(PS_REFIT_MESSAGES, surface, 0, 0, half, &refitted) != 0 || !refitted) {
    SurfaceRefit(PS_REFIT_RELEASE, nullptr, 0, 0, 0.0, &refitted);
    return PS_DISASM_REFIT_FAILED;
  }
  const int length = refitted[1];
  auto* copy = static_cast<int32_t*>(MEM_ALLOC(MEM_APPL_SGM, static_cast<unsigned>(length) * 4u));
  if (copy) std::memcpy(copy, refitted, static_cast<std::size_t>(length) * sizeof(int32_t));
  SurfaceRefit(PS_REFIT_RELEASE, nullptr, 0, 0, 0.0, &refitted);
  if (!copy) return PS_DISASM_NO_MEMORY;
  *out = copy;
  return 0;
}

// Carries a form 110 curve over to the refitted version of its embedded surface. Other forms come
// back as the input pointer. When the surface needs no refit the result is 0 with *out null, so a
// caller must take null as "keep the input". Otherwise *out is a new block that the caller frees.
int SgmPsRefitCurveOnCadSurface(const int32_t* curve, double tolerance, const int32_t** out) {
  if (!out) return PS_DISASM_NO_OUTPUT;
  if (!curve || curve[0] != kDisCurveOnSurface) {
    *out = curve;
    return 0;
  }
  *out = nullptr;
  // The embedded surface: data part at the header's last word, the surface
  // at the position its second word gives.
  const int32_t h = curve[5], length = curve[1];
  if (h < 2 || h + 1 > length) return PS_DISASM_NO_OUTPUT;
  const int32_t* data = curve + h - 1;
  // Positions are 1-based and count from the data part: h = 28 and data[1] = 7 put the data at
  // curve[27] and the surface at curve[33]. The 64-bit sum cannot overflow before the next line
  // tests it.
  const int64_t at = static_cast<int64_t>(h) - 1 + data[1] - 1;
  // The order matters: the 28 header words must be known to fit before the surface's own length is
  // read from curve[at + 1].
  if (data[1] < 1 || at + 28 > length || at + curve[at + 1] > length) return PS_DISASM_NO_OUTPUT;
  const int32_t* embedded = curve + at;
  const int32_t* refitted = nullptr;
  if (int st = SgmPsRefitCadSurface(embedded, tolerance, &refitted)) return st;
  if (refitted == embedded) return 0;
  // The refitted block is released on every path from here.
  struct Owned {
    const int32_t* blob;
    ~Owned() { MEM_FREE(MEM_APPL_SGM, const_cast<int32_t*>(blob)); }
  } owned{refitted};
  float ends[6];
  // The start point goes to the first three floats and the end point to the last three, both taken
  // from the curve as it lies on the old surface.
  for (int e = 0; e < 2; ++e) {
    int st = 0;
    SgmCurveEvaluate(curve, static_cast<float>(e), 0, ends + 3 * e, &st);
    if (st != 0) return PS_DISASM_CURVE_PROJECTION;
  }
  std::vector<int32_t> surface(refitted, refitted + refitted[1]);
  std::vector<int32_t> copy(curve, curve + length);
  int direction = 0, flags[2] = {0, 0}, scan = 0;
  SURFACE_UV_BOX_SCAN(surface.data(), &direction, &flags[0], &flags[1], &scan);
  // A failed scan is not fatal; the projection then runs with direction and flags at zero.
  if (scan != 0) direction = flags[0] = flags[1] = 0;
  const int closedU = surface[22], closedV = surface[23];
  // The surface refit used half of the tolerance, and the projection gets the other half.
  const float half = static_cast<float>(0.5 * tolerance);
  std::vector<float> work(2 * (static_cast<std::size_t>(surface[1]) + static_cast<std::size_t>(length) + 10000));
  std::vector<float> records(12 * static_cast<std::size_t>(GEOM_PROJECT_SEGMENT_ROOM));
  int samples = 0, count = 0;
  CURVE_PROJECT_ONTO_SURFACE_B(copy.data(), surface.data(), &closedU, &closedV, &direction, flags, ends, work.data(),
                               &half, &samples, &count, records.data());
  if (count < 1) return PS_DISASM_CURVE_PROJECTION;
  // The Hermite part (u then v, eight words) of each record, packed.
  std::vector<float> packed(8 * static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k)
    std::copy(records.begin() + 12 * k, records.begin() + 12 * k + 8, packed.begin() + 8 * k);
  const int words = CurveFitSegmentsWords(count, surface.data());
  auto* fitted = static_cast<int32_t*>(MEM_ALLOC(MEM_APPL_SGM, static_cast<unsigned>(words) * 4u));
  if (!fitted) return PS_DISASM_NO_MEMORY;
  const int dim = 2, word2 = PS_DISASM_FRAME_CODE, noMatrix = 0;
  int st = 0;
  CURVE_FIT_SEGMENTS_A(&count, &dim, packed.data(), surface.data(), &word2, &noMatrix, nullptr, fitted, &st);
  if (st != 0) {
    MEM_FREE(MEM_APPL_SGM, fitted);
    return PS_DISASM_CURVE_PROJECTION;
  }
  *out = fitted;
  return 0;
}

namespace {

constexpr int kDisWriteKept = 1000040;
constexpr int kDisMessageClass = 38000000;

// A failure shown as the message of its status.
int disReport(int status) {
  if (status != 0) (void)MsgToFormC(status, 4, kDisMessageClass, nullptr, nullptr, 0, nullptr);
  return status;
}

// A write that kept an equal entity is shown as such and counts as done.
int disWritten(int status, const char* what) {
  if (status != kDisWriteKept) return status;
  const char* texts[1] = {what};
  (void)MsgToFormC(kDisWriteKept, 1, kDisMessageClass, nullptr, nullptr, 1, texts);
  return 0;
}

// Writes the surface first and then, unless surfaceOnly is set, the curves of the face's edges.
// ids[0] to ids[3] go to the surface write; ids[4] to ids[7] are handed to every curve write in
// turn, so they do not collect one entry per curve. Nothing here undoes the earlier writes when a
// later one fails.
int disFace(const int32_t* face, float tolerance, int surfaceOnly, int ids[8]) {
  if (!face || face[0] != 1010) return PS_DISASM_NOT_CAD_FACE;
  int entity = 0;
  if (int st = SgmBlobGetModelTagEntity(face, &entity)) return st;
  // A face the database keeps as it is ends the operation quietly.
  int answer = 0;
  const int may = DbCanDisassembleFace(3, entity, 0, &answer);
  // This 0 comes before ids is touched, so the caller should preset ids to tell a kept face from a
  // written one.
  if (may == DB_STS_FACE_KEEP || may == DB_STS_FACE_KEEP_SHARED) return 0;
  if (may != 0) return may;
  int tag = 0, surf = 0, orientation = 0, reversed = 0;
  // The surface and orientation are not used further; the query serves as a test that the tag is a
  // usable face.
  if (SgmBlobGetCadTag(face, &tag) != 0 || PsFaceAskOrientedSurfFlag(tag, &surf, &orientation, &reversed) != 0)
    return PS_DISASM_NOT_CAD_FACE;
  int32_t* surface = nullptr;
  int status = 0;
  SgmDisassembleParasolidSurf(face, tolerance, 1, &surface, &status);
  if (status != 0 || !surface) {
    MEM_FREE(MEM_APPL_SGM, surface);
    return status != 0 ? status : PS_DISASM_NO_OUTPUT;
  }
  float tol = tolerance;
  // The disassembly resolved the tolerance in its own copy, so the writes below need it worked out
  // again here.
  if (!(tol > 0.0f) && DbFGetRealPref(kDisGeomTolPref, &tol) != 0) tol = kDisDefaultTolerance;
  int label = 0;
  SgmDbWriteSurface(surface, tol, &label, &ids[0], &ids[1], &ids[2], &ids[3], &status);
  MEM_FREE(MEM_APPL_SGM, surface);
  // An equal surface already in the database counts as written, so the curves still follow.
  if ((status = disWritten(status, "Surface")) != 0 || surfaceOnly) return status;
  int nLoops = 0, n = 0;
  SgmDbGetNumLoopsFace(entity, 0, &nLoops, &n, nullptr, &status);
  if (status != 0 || n < 1) return status;
  std::vector<int> loops(static_cast<std::size_t>(n)), curves(static_cast<std::size_t>(n)),
      senses(static_cast<std::size_t>(n));
  if (int st = SgmDbGetGFaceEdgeIds(entity, 0, n, loops.data(), curves.data(), senses.data())) return st;
  // One buffer of the longest edge curve's length.
  int longest = 0;
  // A failed lookup is passed over here, because the next loop asks again and returns its status.
  for (int id : curves) {
    const int32_t* blob = nullptr;
    if (SgmUGetCurveBlobById(id, &blob) == 0 && blob) longest = std::max(longest, static_cast<int>(blob[1]));
  }
  std::vector<int32_t> buffer(static_cast<std::size_t>(std::max(longest, 1)));
  for (int id : curves) {
    const int32_t* blob = nullptr;
    if (int st = SgmUGetCurveBlobById(id, &blob)) return st;
    // The lookup gives a read-only blob, while the write is handed a modifiable one.
    std::copy(blob, blob + blob[1], buffer.begin());
    int curveLabel = 0;
    SgmDbWriteCurve(buffer.data(), tol, &curveLabel, &ids[4], &ids[5], &ids[6], &ids[7], &status);
    if ((status = disWritten(status, "Curve")) != 0) return status;
    int written = 0;
    if (int st = DbGetCurveIdFromLabel(curveLabel, &written)) return st;
    // A different id means that the curve now stands as another entity, which then needs the model
    // tag from word 22 as well. A tag that is already attached is no failure.
    if (written != id) {
      const int st = mDbAddEntityModelTag(2, written, buffer[22]);
      if (st != 0 && st != SGM_STS_DUPLICATE) return st;
    }
  }
  return 0;
}

}  // namespace

// Whatever status ends the work is both shown as a message and returned; a status of 0 shows none
// here.
void SgmDbDisassembleParasolidFace(const int32_t* face, float tolerance, int surfaceOnly, int ids[8], int* status) {
  *status = disReport(disFace(face, tolerance, surfaceOnly, ids));
}
