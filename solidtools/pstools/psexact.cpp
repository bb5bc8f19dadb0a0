// Exact conversion of a CAD face into a trimmed surface.
#include "solidtools/pstools/psexact.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/build/mappedsurface.h"
#include "geom/build/trimsurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/coons.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmps.h"
#include "sgm/toolkit/sgmfaceimage.h"
#include "sgm/toolkit/sgmtkmeasure.h"
#include "solidtools/pstools/psdisassemble.h"
#include "solidtools/pstools/psfit.h"
#include "solidtools/pstools/psmodutil.h"
#include "solidtools/pstools/pskernel.h"
#include "solidtools/pstools/psrefit.h"
#include "solidtools/pstools/pstrimloops.h"
#include "solidtools/pstools/pstrimseg.h"
#include "utilities/memory/mem.h"

namespace {

constexpr double kExTwoPi = 6.283185307179586;
constexpr double kExBoxMin = 1e-10;
constexpr float kExChainTol2 = 0.0001f;
constexpr float kExCloseTol2 = 0.0025f;

// Converts an edge with its original control points. The first pass of exBoundaryOf uses it for
// the box, before anything can be normalised.
int exConvertEdge(const EdsPsTrimEdge* e, float* segs, int* n, double box[4]) {
  return PSFace2TrimSfLp2dCoef(1, e->nVertices, e->order, e->dimension, e->periodic, e->nKnots, e->knots, e->vertices,
                               n, segs, box);
}

float exDist2(float u0, float v0, float u1, float v1) { return (u0 - u1) * (u0 - u1) + (v0 - v1) * (v0 - v1); }

// Moves [lo, hi] by a full turn where it straddles 0 while the face's own
// range [flo, fhi] does not and holds 2 pi.
void exSeamShift(double& lo, double& hi, double flo, double fhi) {
  // For lo -0.5, hi 0.5 and a face range of 3 to 7, the interval becomes about 5.78 to 6.78. An
  // interval that only touches 0 has product 0 and stays where it is.
  if (lo * hi < 0.0 && flo * fhi >= 0.0 && flo <= kExTwoPi && fhi >= kExTwoPi) {
    lo += kExTwoPi;
    hi += kExTwoPi;
  }
}

// Works in two passes, because the segments are normalised to a box that is known only after each
// edge of the first loop has been converted once. The second pass converts the edges of all loops
// against that box. On an error return the boundary may be partly filled and must not be used.
int exBoundaryOf(const EdsPsTrimmedSurface& rec, int faceTag, const int32_t* face, PsFaceBoundary* b) {
  double fu[2] = {0, 1}, fv[2] = {0, 1};
  PsFaceGetUvBox(faceTag, fu, fv);
  const EdsPsTrimLoop* first = rec.first;
  if (!first) return PS_EXACT_NO_LOOP;
  if (!first->first) return PS_EXACT_NO_EDGE;
  // The box starts inverted, so the first edge's limits replace all four values.
  double box[4] = {1e10, -1e10, 1e10, -1e10};
  std::vector<float> scratch;
  for (const EdsPsTrimEdge* e = first->first; e; e = e->next) {
    scratch.resize(static_cast<std::size_t>(e->nVertices + e->order) * PS_TRIMSEG_WORDS);
    int n = 0;
    double eb[4];
    if (exConvertEdge(e, scratch.data(), &n, eb) != 0 || n == 0) return PS_EXACT_EDGE_REFUSED;
    box[0] = std::min(box[0], eb[0]);
    box[1] = std::max(box[1], eb[1]);
    box[2] = std::min(box[2], eb[2]);
    box[3] = std::max(box[3], eb[3]);
  }
  const double du = box[1] - box[0], dv = box[3] - box[2];
  // The per-loop arrays are sized by rec.nLoops but filled by walking the linked list with li, so
  // the count must agree with the list.
  b->nLoops = rec.nLoops;
  b->segmentsPerLoop.assign(static_cast<std::size_t>(rec.nLoops), 0);
  b->edgesPerLoop.assign(static_cast<std::size_t>(rec.nLoops), 0);
  b->segments.clear();
  std::vector<std::vector<int>> perEdge(static_cast<std::size_t>(rec.nLoops));
  int li = 0;
  for (const EdsPsTrimLoop* l = rec.first; l; l = l->next, ++li) {
    if (!l->first) return PS_EXACT_NO_EDGE;
    // The extents are divisors below, so a box thinner than 1e-10 in either direction is turned
    // away before any edge is normalised.
    if (du < kExBoxMin || dv < kExBoxMin) return PS_EXACT_LOOP_OPEN;
    std::size_t loopStart = b->segments.size();
    for (const EdsPsTrimEdge* e = l->first; e; e = e->next) {
      // Normalised control points of the edge (dimension 2; rational edges
      // are refused by the conversion below).
      std::vector<double> uv(e->vertices, e->vertices + static_cast<std::ptrdiff_t>(e->nVertices) * e->dimension);
      if (e->dimension == 2)
        for (int i = 0; i < e->nVertices; ++i) {
          // For a box with u from 2 to 6, a control point at u 3 becomes 0.25. Inner loops use the
          // same box, so all loops share one parameter square.
          uv[2 * i] = (uv[2 * i] - box[0]) / du;
          uv[2 * i + 1] = (uv[2 * i + 1] - box[2]) / dv;
        }
      const std::size_t at = b->segments.size();
      // Room for nVertices + order segments is added before the conversion and cut back to the n
      // it delivers, which keeps the segments of successive edges adjacent. Growth can move the
      // storage, so pointers into it are taken afresh for each edge.
      b->segments.resize(at + static_cast<std::size_t>(e->nVertices + e->order) * PS_TRIMSEG_WORDS);
      int n = 0;
      double eb[4];
      const int st = PSFace2TrimSfLp2dCoef(1, e->nVertices, e->order, e->dimension, e->periodic, e->nKnots, e->knots,
                                           uv.data(), &n, b->segments.data() + at, eb);
      if (st != 0 || n == 0) return PS_EXACT_EDGE_REFUSED;
      b->segments.resize(at + static_cast<std::size_t>(n) * PS_TRIMSEG_WORDS);
      b->segmentsPerLoop[static_cast<std::size_t>(li)] += n;
      perEdge[static_cast<std::size_t>(li)].push_back(n);
      const float* s = b->segments.data() + at;
      // Values 0 and 4 of a segment are its start in u and v, values 1 and 5 its end. The segment
      // just before s ends the previous edge; a loop's first edge has no such neighbour and skips
      // the test.
      if (at > loopStart) {
        const float* prev = s - PS_TRIMSEG_WORDS;
        if (exDist2(s[0], s[4], prev[1], prev[5]) > kExChainTol2) return PS_EXACT_EDGES_APART;
      }
      // On the last edge, the end of the final segment is compared with the start of the loop's
      // first one. A loop of a single edge is tested against itself.
      if (!e->next) {
        const float* s0 = b->segments.data() + loopStart;
        const float* last = b->segments.data() + b->segments.size() - PS_TRIMSEG_WORDS;
        if (exDist2(s0[0], s0[4], last[1], last[5]) > kExCloseTol2) return PS_EXACT_LOOP_OPEN;
      }
    }
    b->edgesPerLoop[static_cast<std::size_t>(li)] = static_cast<int>(perEdge[static_cast<std::size_t>(li)].size());
  }
  // The box moved across the seam.
  int pu = 1, pv = 1;
  // The query clears both flags on entry, so a failure sets them back to 1, and the shift is then
  // decided by the ranges alone. Moving the box does not disturb the segments, which are already
  // relative to it.
  if (SgmPsFaceSurfPeriodic(face, &pu, &pv) != 0) pu = pv = 1;
  if (pu) exSeamShift(box[0], box[1], fu[0], fu[1]);
  if (pv) exSeamShift(box[2], box[3], fv[0], fv[1]);
  std::memcpy(b->box, box, sizeof box);
  std::size_t maxEdges = 0;
  for (const auto& pe : perEdge) maxEdges = std::max(maxEdges, pe.size());
  // The matrix runs through all loops for edge 0, then for edge 1, and so on. With loops of 4 and
  // 2 edges it has 8 entries: edge 1 of loop 0 is at 2, while entry 7, edge 3 of loop 1, stays 0.
  b->segmentMatrix.assign(maxEdges * static_cast<std::size_t>(rec.nLoops), 0);
  for (std::size_t i = 0; i < perEdge.size(); ++i)
    for (std::size_t j = 0; j < perEdge[i].size(); ++j)
      b->segmentMatrix[j * static_cast<std::size_t>(rec.nLoops) + i] = perEdge[i][j];
  return 0;
}

}  // namespace

int SgmPsFaceSurfPeriodic(const int32_t* blob, int* periodicU, int* periodicV) {
  *periodicU = *periodicV = 0;
  int tag = 0, surf = 0, isSurf = 0;
  if (SgmBlobGetCadTag(blob, &tag) != 0) return SGM_STS_NOT_CAD_FORM;
  if (int rc = PK_ENTITY_is_surf(tag, &isSurf)) return SgmPsClearLastError(rc);
  if (isSurf) {
    surf = tag;
  } else {
    // The surface's orientation relative to the face is dropped, since it has no bearing on
    // periodicity.
    int orientation = 0;
    if (int rc = PK_FACE_ask_oriented_surf(tag, &surf, &orientation)) return SgmPsClearLastError(rc);
  }
  double ranges[4];
  int periodic[2];
  if (int rc = PK_SURF_ask_params(surf, ranges, periodic)) return SgmPsClearLastError(rc);
  *periodicU = periodic[0] != SK_PERIODICITY_NONE ? 1 : 0;
  *periodicV = periodic[1] != SK_PERIODICITY_NONE ? 1 : 0;
  return 0;
}

int PSFace2TrimSfOtsBoundary(int mode, const int32_t* face, PsFaceBoundary* boundary) {
  (void)mode;
  if (!face || face[0] != 1010) return PS_EXACT_NOT_CAD_FACE;
  EdsPsTrimmedSurface rec;
  rec.face = face;
  int status = EdsPsTrimmedSurfaceBuild(&rec) != 0 ? PS_EXACT_TRIM_FAILED : 0;
  // face[5] is the header length, so the index picks the last header word, the kernel tag. The
  // boundary keeps its own copies of the data, which lets the record be released straight
  // afterwards on success and failure alike.
  if (status == 0) status = exBoundaryOf(rec, face[face[5] - 1], face, boundary);
  EdsPsTrimmedSurfaceFree(&rec);
  return status;
}

int SgmBlobGetTrimInfo(const int32_t* blob, int* nLoops, int* loopOffset, double box[4], int* parentOffset) {
  *nLoops = 0;
  *loopOffset = 0;
  *parentOffset = 0;
  box[0] = 0.0, box[1] = 1.0, box[2] = 0.0, box[3] = 1.0;
  if (!blob || blob[0] < 1001 || blob[0] > 1050) return 1;
  *loopOffset = 1;
  *parentOffset = 1;
  switch (blob[0]) {
    case 1002: {
      int k = 0;
      SgmBlobGetParentOffset(blob, &k);
      const int h = blob[5];
      *nLoops = blob[27];
      *loopOffset = blob[28] + k - 1;
      for (int i = 0; i < 4; ++i) box[i] = GeomBlobReal(blob, 29 + i);
      *parentOffset = blob[h] + h - 1;
      return 0;
    }
    case 1010:
    case 1035: {
      int n = 0;
      // The kernel is asked for the count alone, with no array to fill. The box keeps its default
      // of 0 to 1 in both directions.
      if (PK_FACE_ask_loops(blob[27], &n, nullptr) != 0) SgmPsClearLastError(0);
      *nLoops = n;
      *loopOffset = 27;
      return 0;
    }
    case 1030: {
      int k = 0;
      // k counts from 1, so blob[k - 1] is the word at that offset; a k below 1 would index before
      // the blob.
      if (SgmBlobGetParentOffset(blob, &k) != 0 || k < 1) return 2;
      *nLoops = blob[k - 1];
      *loopOffset = blob[k] + k - 1;
      for (int i = 0; i < 4; ++i) box[i] = GeomBlobReal(blob, k + 1 + i);
      return 0;
    }
    default:
      return 2;
  }
}

int SgmBlobCadFormKind(const int32_t* blob) {
  if (!blob) return 0;
  return blob[0] == 1010 ? 1 : blob[0] == 1035 ? 2 : 0;
}

namespace {

// The face bounded by one loop of four edges as the four-sided surface over
// its boundary: the surface's ranges narrowed to the boundary box for the
// build and put back when it fails. A new block, or null.
int32_t* exFourSided(int32_t* surface, const PsFaceBoundary& b, float area, const float* identity) {
  // With a single loop the matrix index j * nLoops + i is just j, so its first four entries are
  // the segment counts of the four edges in order.
  if (b.nLoops != 1 || b.edgesPerLoop.size() != 1 || b.edgesPerLoop[0] != 4 || b.segmentMatrix.size() < 4)
    return nullptr;
  float saved[4];
  for (int i = 0; i < 4; ++i) {
    // Words 18 to 21 hold the ranges in the same order as the box. They are saved because the
    // caller builds the trimmed surface from this same blob when this attempt fails; after a
    // success the caller frees it.
    saved[i] = GeomBlobReal(surface, 18 + i);
    GeomBlobSetReal(surface, 18 + i, static_cast<float>(b.box[i]));
  }
  const int total = b.segmentMatrix[0] + b.segmentMatrix[1] + b.segmentMatrix[2] + b.segmentMatrix[3];
  const int words = surface[1] + CoonsRecordWords(total) + GEOM_SURFACE_BODY + 8;
  auto* result = static_cast<int32_t*>(MEM_ALLOC(MEM_APPL_SGM, static_cast<unsigned>(words) * 4u));
  int status = 1;
  if (result) {
    std::memset(result, 0, static_cast<std::size_t>(words) * 4u);
    const int four = 4, code = PS_DISASM_FRAME_CODE, noMatrix = 0;
    SGM_BUILD_SURFACE_BLOB_AREA(&four, surface, b.segmentMatrix.data(), b.segments.data(), &code, &noMatrix, identity,
                                &area, result, &status);
    // A reported length shorter than a surface body or longer than the block is treated as a
    // failed build.
    if (status == 0 && (result[1] < GEOM_SURFACE_BODY || result[1] > words)) status = 1;
  }
  if (status == 0) return result;
  MEM_FREE(MEM_APPL_SGM, result);
  for (int i = 0; i < 4; ++i) GeomBlobSetReal(surface, 18 + i, saved[i]);
  return nullptr;
}

// Both exact conversions; the four-sided builder first when asked.
int exConvert(const int32_t* face, bool fourSided, int32_t** out) {
  *out = nullptr;
  PsFaceBoundary b;
  // The boundary comes first because its failure leaves no block to free.
  if (int st = PSFace2TrimSfOtsBoundary(0, face, &b)) return st;
  int32_t* surface = nullptr;
  int status = 0;
  // The negative tolerance selects the default, and refit 0 keeps a surface evaluated through the
  // kernel instead of an approximation.
  SgmDisassembleParasolidSurf(face, -1.0f, 0, &surface, &status);
  if (status != 0 || !surface) return PS_EXACT_NO_SURFACE;
  float area = -1.0f;
  // The area call works on a copy, so the caller's const face cannot be changed by it.
  std::vector<int32_t> faceCopy(face, face + face[1]);
  PsSurfaceAreaCached(faceCopy.data(), &area);
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  if (fourSided) {
    if (int32_t* four = exFourSided(surface, b, area, identity)) {
      MEM_FREE(MEM_APPL_SGM, surface);
      *out = four;
      return 0;
    }
  }
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(surface, &b.nLoops, b.segmentsPerLoop.data(), b.edgesPerLoop.data(), b.segmentMatrix.data(),
                           &size);
  auto* result = static_cast<int32_t*>(MEM_ALLOC(MEM_APPL_SGM, static_cast<unsigned>(size + 8) * 4u));
  if (!result) {
    MEM_FREE(MEM_APPL_SGM, surface);
    return PS_DISASM_NO_MEMORY;
  }
  std::memset(result, 0, static_cast<std::size_t>(size + 8) * 4u);
  std::vector<int> flags(static_cast<std::size_t>(2 * b.nLoops + 2), 0);
  const double zero = 0.0, one = 1.0, a = area;
  const int code = PS_DISASM_FRAME_CODE, noMatrix = 0;
  // The parameter range is 0 to 1 both ways because the segments are normalised; the real ranges
  // go into the embedded parent below.
  SGM_BUILD_TRIMMED_SURFACE_DBL(surface, &b.nLoops, b.segmentsPerLoop.data(), b.edgesPerLoop.data(),
                                b.segmentMatrix.data(), b.segments.data(), &zero, &one, &zero, &one, &code, &noMatrix,
                                identity, &a, flags.data(), result);
  MEM_FREE(MEM_APPL_SGM, surface);
  int nLoops = 0, loopOffset = 0, parent = 0;
  // Before the parent is written to, the result must be form 1002 and contain the parent's words
  // 18 to 21. The offset counts from 1, so for parent 41 the last word written has index 61 and
  // the blob needs at least 62 words.
  double box[4];
  if (result[0] != 1002 || SgmBlobGetTrimInfo(result, &nLoops, &loopOffset, box, &parent) != 0 || parent < 1 ||
      parent + 21 > result[1]) {
    MEM_FREE(MEM_APPL_SGM, result);
    return PS_EXACT_NO_SURFACE;
  }
  result[4] = face[4];
  int32_t* p = result + parent - 1;
  // The segments are relative to the outer loop's box, so the embedded parent must span that box
  // too: with u from 2 to 6, a segment value of 0.25 means u 3.
  for (int i = 0; i < 4; ++i) GeomBlobSetReal(p, 18 + i, static_cast<float>(b.box[i]));
  *out = result;
  return 0;
}

}  // namespace

int PSFace2TrimSfExact(const int32_t* face, int32_t** out) { return exConvert(face, false, out); }

int PSFace2TrimSfOtsExact(const int32_t* face, int32_t** out) {
  const int st = exConvert(face, true, out);
  // Only status 2 passes through. Every other failure becomes 1, the boundary codes 21 to 32 and
  // the memory status 1000025 alike.
  return st == 0 ? 0 : st == PS_EXACT_NO_SURFACE ? 2 : 1;
}

namespace {

int exImageExact(const int32_t* face, std::vector<int32_t>* out) {
  int32_t* blob = nullptr;
  if (int st = PSFace2TrimSfExact(face, &blob)) return st;
  // Word 1 is the blob's length in words, so the spare words at the end of the block are not
  // copied. The vector owns its copy, and the block can be freed.
  out->assign(blob, blob + blob[1]);
  MEM_FREE(MEM_APPL_SGM, blob);
  return 0;
}

int exImageFit(int option, const int32_t* face, std::vector<int32_t>* out) {
  int32_t* blob = nullptr;
  if (PSFace2TrimSfTryFit(option, face, &blob) != 0 || !blob) return 1;
  out->assign(blob, blob + blob[1]);
  MEM_FREE(MEM_APPL_SGM, blob);
  return 0;
}

int exImageRefit(const int32_t* trimmed, double tolerance, std::vector<int32_t>* out) {
  int32_t* result = nullptr;
  const int st = SurfaceRefit(PS_REFIT_QUIET, trimmed, 0, 0, tolerance, &result);
  // The copy has to be made before the release call below, which is handed the same result
  // pointer.
  if (st == 0 && result) out->assign(result, result + result[1]);
  SurfaceRefit(PS_REFIT_RELEASE, nullptr, 0, 0, 0.0, &result);
  return st != 0 ? st : result ? 0 : 1;
}

}  // namespace

// The three adapters deliver their results in vectors, so users of the hooks have no blocks to
// free.
void PsRegisterFaceImageHooks() {
  SgmFaceImageHooks hooks;
  hooks.exact = exImageExact;
  hooks.fit = exImageFit;
  hooks.refit = exImageRefit;
  SgmFaceImageSetHooks(hooks);
}
