// B-rep faces and solids written in the database.
#include "sgm/sgmbrepbody.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <vector>

#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/geometry/geomdellabel.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geommodify.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmlabelpolicy.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmsurfedge.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmtrimedge.h"
#include "sgm/sgmverifybody.h"
#include "sgm/sgmwrite.h"
#include "utilities/message/message.h"

namespace {

// Writes body faces and solids into the database, reusing stored entities where they match.
// SgmDbCreateBodyFace goes from corners to edges to the surface and hands an untrimmed face to
// SgmDbCreateSolidFace; SgmDbWriteParameterizedBrep then takes the face ids, checks the body,
// stores the solid and checks it again with its id. Record words are reached through
// bbRecordWords, and pointers are fetched again after calls that may change the heap. A block that
// cannot be had leaves its status in a file-wide variable, which bbMissing takes and clears.
constexpr int kBbCentre = 5, kBbBlobKey = 9, kBbListCount = 11, kBbListKey = 12, kBbSurfaceSolidCount = 14;
constexpr int kBbPlanarWord = 25, kBbVolumeWord = 27, kBbCentreWord = 28, kBbFormWord = 0;
constexpr int kBbAssocWord = 32;
constexpr int kBbGroupNotFound = 13000008, kBbNoViewport = 13000014;
constexpr int kBbMessageClass = 38000000;

// Words of a surface's and of a solid's record up to the last field written; of a face's edge table.
constexpr int kBbRecordWords = kBbSurfaceSolidCount + 1, kBbSolidRecordWords = kBbListKey + 2, kBbFaceEdgeWords = 12;

// Status of the last block bbRecordWords could not give, until a writer takes it.
int g_bb_block_status = 0;

// The words of the entity-heap block at `key`, checked against its page to hold at least `words`
// words (the fields the caller reads and writes); null when it is not there or is shorter, its
// status kept for bbMissing.
int32_t* bbRecordWords(RecordKey key, std::int64_t words) {
  int32_t* a = nullptr;
  if (const int st = dbBlockWords(key, words, 1, &a)) g_bb_block_status = st;
  return a;
}

// The status of a block a writer could not have: the damage bbRecordWords found, else `fallback`.
int bbMissing(int fallback) {
  const int st = g_bb_block_status != 0 ? g_bb_block_status : fallback;
  // Cleared once taken, so that a later failure does not report this block's status.
  g_bb_block_status = 0;
  return st;
}

// Words of the stored copy of a blob of `words` words, at least up to `lastWord`.
std::int64_t bbStoredWords(std::size_t words, int lastWord) {
  // With lastWord 27 a blob of 31 words asks for 31, and one of 20 words asks for 28, so the fixed
  // word written later lies inside the checked block.
  return static_cast<std::int64_t>(words) > lastWord ? static_cast<std::int64_t>(words) : lastWord + 1;
}

RecordKey bbKeyAt(const int32_t* record, int word) {
  RecordKey k;
  // A key takes two words at a word position, which need not suit the alignment of RecordKey, so
  // it is copied out by bytes.
  std::memcpy(&k, record + word, sizeof k);
  return k;
}

// The release status is dropped so that the caller can return the failure that led here.
void bbDiscard(int relation, RecordKey key) { (void)dbRelMethods(relation)->release(&key); }

int bbAddToCurrentGroup(int type, int id) {
  int group = 0;
  const int st = DbGetCurrentGroupId(&group);
  // Having no current group or no viewport is not a failure; the entity then simply joins no
  // group.
  if (st == kBbGroupNotFound || st == kBbNoViewport) return 0;
  if (st) return st;
  const DbGroupEntity entity{type, id, 0};
  return DbAddEntityToGroup(&entity, group);
}

// Writes a surface over the four edge entries; id out.
int bbWriteFaceSurface(int label, float tolerance, const int32_t* blob, const int32_t items[12], int* id) {
  // The planar flag is written into this copy, so the caller's blob stays as it was.
  std::vector<int32_t> copy(blob, blob + blob[1]);
  double r[21];
  int est = 0;
  SrfevlDbl(copy.data(), 0.5, 0.5, 0, r, &est);
  if (est == 1) return SGM_STS_SURFACE_EVAL;
  const float centre[3] = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
  int edgeIds[4];
  float lengths[4];
  for (int e = 0; e < 4; ++e) {
    edgeIds[e] = items[3 * e];
    lengths[e] = 0;
    // An edge without an id, such as one that was not written, enters the degenerate check with
    // length 0.
    if (edgeIds[e] > 0) (void)SgmGetCurveLength(edgeIds[e], &lengths[e]);
  }
  float measure = 0;
  int degenerate = 0;
  if (int st = SgmDbCheckDegenerate(3, tolerance, copy.data(), nullptr, 4, edgeIds, lengths, &measure, &degenerate))
    return st;
  int planar = 0;
  // A degenerate surface skips the planar test and is stored with flag 0.
  if (!degenerate) {
    if (int st = SgmCalcSurfacePlanar(copy.data(), tolerance, &planar)) return st;
  }
  copy[kBbPlanarWord] = planar;
  const RelationMethods* m = dbRelMethods(DB_REL_SURFACE);
  RecordKey key{0, 0};
  // Storage is taken in two steps: the record alone first, in which the list count is filled in,
  // then the blocks for blob and edge list, which are reached through keys held in the record.
  if (int st = m->allocate(0, &key)) return st;
  int32_t* rec = bbRecordWords(key, kBbRecordWords);
  if (!rec) {
    bbDiscard(DB_REL_SURFACE, key);
    return bbMissing(DB_STS_SURFACE_NOT_FOUND);
  }
  rec[1] = label;
  rec[kBbListCount] = 4;
  rec[kBbSurfaceSolidCount] = 0;
  std::memcpy(rec + kBbCentre, centre, sizeof centre);
  if (int st = m->allocate(copy[1], &key)) {
    bbDiscard(DB_REL_SURFACE, key);
    return st;
  }
  // The second allocation may have moved or changed the record, so the earlier pointer is not used
  // again.
  rec = bbRecordWords(key, kBbRecordWords);
  // The three lookups are chained: a missing record or blob block skips the ones after it, and a
  // single test below covers them.
  int32_t* stored = rec ? bbRecordWords(bbKeyAt(rec, kBbBlobKey), bbStoredWords(copy.size(), 0)) : nullptr;
  int32_t* edges = stored ? bbRecordWords(bbKeyAt(rec, kBbListKey), kBbFaceEdgeWords) : nullptr;
  if (!stored || !edges) {
    bbDiscard(DB_REL_SURFACE, key);
    return bbMissing(DB_STS_SURFACE_NOT_FOUND);
  }
  std::memcpy(stored, copy.data(), copy.size() * 4);
  std::memcpy(edges, items, 12 * 4);
  if (int st = m->insert(&key)) return st;
  // The id is taken from the record after the insert, through a pointer fetched anew.
  rec = bbRecordWords(key, kBbRecordWords);
  if (!rec) return bbMissing(DB_STS_SURFACE_NOT_FOUND);
  *id = rec[0];
  int st = 0;
  // A surface is referred to once by an edge it uses twice, as a closed surface does along its
  // seam. Edge ids 7, 9, 7, 0 give references from 7 and 9 only.
  for (int e = 0; e < 4 && st == 0; ++e)
    if (edgeIds[e] > 0 && (e == 0 || std::find(edgeIds, edgeIds + e, edgeIds[e]) == edgeIds + e))
      st = SgmDbAddSurfaceTopoRef(edgeIds[e], *id);
  // Faces of a body come here with label -1 and so stay out of the current group.
  if (st == 0 && label > 0) st = bbAddToCurrentGroup(DB_GRP_SURFACE, *id);
  // A failure after the insert deletes the stored surface again and clears the id, so no
  // half-linked face is handed out.
  if (st != 0) {
    (void)DbDeleteSurfaceAndAssoc(*id);
    *id = 0;
  }
  return st;
}

}  // namespace

// Packs the number of corner steps and the direction into one code of 0-7. The double modulo
// brings negative rotations into range, so -1 is taken as 3; rotation 1 gives 3 forwards and 2
// reversed.
int SgmFaceOrientCode(int rotation, int reversed) {
  static const int kCode[4][2] = {{0, 1}, {3, 2}, {5, 4}, {6, 7}};
  return kCode[((rotation % 4) + 4) % 4][reversed ? 1 : 0];
}

// Finds how a face's corners lie on the stored face from the first corner both share. For sides
// 10, 11, 12, 13 and stored 13, 10, 11, 12, corner 10 is at position 1, so the rotation is 1;
// side[1] = 11 equals stored[2], the direction is forwards and the code is 3. Corners not found
// are passed over, and with none shared the code is 0.
int SgmFaceOrientByVertices(const int side[4], const int stored[4]) {
  for (int k = 0; k < 4; ++k) {
    const int* at = std::find(stored, stored + 4, side[k]);
    if (at == stored + 4) continue;
    const int position = static_cast<int>(at - stored);
    const int r = ((position - k) % 4 + 4) % 4;
    // With rotation 3 there is no stored[r + 1], so the neighbour on the other side is compared
    // instead.
    const bool forwards = r == 3 ? side[3] == stored[2] : side[1] == stored[r + 1];
    return SgmFaceOrientCode(r, forwards ? 0 : 1);
  }
  return 0;
}

void SgmDbCreateSolidFace(int label, float tolerance, const int32_t* blob, const int corners[4], const int edgeIds[4],
                          const int edgeSenses[4], int reusedEdges, int* found, int* id, int* sense, int* status) {
  *found = 0;
  *id = 0;
  *sense = 0;
  *status = 0;
  if (!blob) {
    *status = SGM_STS_BAD_INPUT;
    return;
  }
  try {
    // Entries are triples of edge id, the constant 1 and the sense, in the layout that both
    // DbCloseSurface and the stored edge list take.
    int32_t items[12];
    for (int e = 0; e < 4; ++e) {
      items[3 * e] = edgeIds[e];
      items[3 * e + 1] = 1;
      items[3 * e + 2] = edgeSenses[e];
    }
    // An equal face can exist only if its four edges were there before; with a newly made edge the
    // search is skipped and the surface is written.
    if (reusedEdges == 4) {
      void* record = nullptr;
      int isFound = 0;
      if ((*status = DbCloseSurface(4, items, tolerance, 0, blob, &record, &isFound)) != 0) return;
      if (isFound) {
        *found = 1;
        *id = static_cast<int32_t*>(record)[0];
        int vertices[4] = {0, 0, 0, 0};
        // When the stored face's vertices cannot be read, the sense keeps its 0 and the face still
        // counts as found.
        if (SgmDbGetFaceVertexIds(*id, vertices) == 0) *sense = SgmFaceOrientByVertices(corners, vertices);
        return;
      }
    }
    *status = bbWriteFaceSurface(label, tolerance, blob, items, id);
  } catch (const std::bad_alloc&) {
    *status = SGM_STS_NO_MEMORY;
  }
}

// Reads the face blobs into one array in two passes, sizes first, so the array is allocated once.
// Each face gets 64 words more than its size: sizes 100 and 200 give offsets 0, 164 and 428. A
// failed read comes back as bad input, whatever its own status.
int SgmDbWriteBRepBodyGetSurfaces(int n, const int* faceIds, std::vector<int>* offsets, std::vector<int32_t>* blobs) {
  try {
    offsets->assign(static_cast<std::size_t>(n + 1), 0);
    std::vector<int> sizes(static_cast<std::size_t>(n), 0);
    for (int f = 0; f < n; ++f) {
      int size = 0, st = 0;
      SgmDbGetBlobSize(3, faceIds[f], &size, &st);
      if (st) return SGM_STS_BAD_INPUT;
      sizes[static_cast<std::size_t>(f)] = size + 64;
      (*offsets)[static_cast<std::size_t>(f + 1)] = (*offsets)[static_cast<std::size_t>(f)] + size + 64;
    }
    // At least one word is allocated, so the data pointer is usable even without faces.
    blobs->assign(static_cast<std::size_t>(std::max(offsets->back(), 1)), 0);
    for (int f = 0; f < n; ++f) {
      int st = 0;
      SgmDbGetSurface(faceIds[f], sizes[static_cast<std::size_t>(f)],
                      blobs->data() + (*offsets)[static_cast<std::size_t>(f)], &st);
      if (st) return SGM_STS_BAD_INPUT;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return SGM_STS_NO_MEMORY;
  }
}

// Puts the middle of the box around the body's vertices into words 28-30 of the solid blob, which
// must have room for them. Where no edge gives a vertex, as with faces that have no edges, the
// mid-parameter points of the faces are used instead.
int SgmDbWriteBRepBodyCalculateCenterPoint(int n, const int* faceIds, int32_t* solidBlob) {
  constexpr float kBig = std::numeric_limits<float>::max();
  // The box starts inside out, so the first point taken sets both ends.
  float lo[3] = {kBig, kBig, kBig}, hi[3] = {-kBig, -kBig, -kBig};
  bool any = false;
  const auto take = [&](const float p[3]) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
    any = true;
  };
  try {
    std::vector<int> points;
    for (int f = 0; f < n; ++f) {
      int loops = 0, edges = 0, st = 0;
      SgmDbGetNumLoopsFace(faceIds[f], 0, &loops, &edges, nullptr, &st);
      if (st) return st;
      if (edges <= 0) continue;
      std::vector<int> l(static_cast<std::size_t>(edges)), e(static_cast<std::size_t>(edges)),
          s(static_cast<std::size_t>(edges));
      if (int rc = SgmDbGetGFaceEdgeIds(faceIds[f], 0, edges, l.data(), e.data(), s.data())) return rc;
      for (int curve : e) {
        int a = 0, b = 0;
        // An edge whose ends cannot be read is left out, while a face whose loops or edges cannot
        // be listed ends the call.
        if (curve > 0 && SgmDbGetEdgeVertexIds(curve, &a, &b) == 0) {
          if (a > 0) points.push_back(a);
          if (b > 0) points.push_back(b);
        }
      }
    }
    std::sort(points.begin(), points.end());
    // Neighbouring faces share vertices; dropping repeats saves reading a point again and does not
    // alter the box.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (int p : points) {
      const int32_t* block = nullptr;
      if (int st = DbGetPointBlob(p, &block)) return st;
      float xyz[3];
      std::memcpy(xyz, block + 3, sizeof xyz);
      take(xyz);
    }
    if (!any) {
      for (int f = 0; f < n; ++f) {
        const int32_t* blob = nullptr;
        if (int st = DbGetSurfaceBlob(faceIds[f], &blob)) return st;
        double r[21];
        int est = 0;
        SrfevlDbl(blob, 0.5, 0.5, 0, r, &est);
        if (est == 1) return SGM_STS_SURFACE_EVAL;
        const float p[3] = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
        take(p);
      }
    }
  } catch (const std::bad_alloc&) {
    return SGM_STS_NO_MEMORY;
  }
  for (int i = 0; i < 3; ++i) {
    // Ends 2 and 10 give 6; with nothing taken the centre is 0 rather than a sum of the starting
    // limits.
    const float c = any ? 0.5f * (lo[i] + hi[i]) : 0.0f;
    std::memcpy(solidBlob + kBbCentreWord + i, &c, sizeof c);
  }
  return 0;
}

void SgmDbCreateBodyFace(int trimmed, int32_t* blob, float tolerance, int* found, int* sense, int* id, int* status) {
  *found = 0;
  *sense = 0;
  *id = 0;
  *status = 0;
  if (!blob) {
    *status = SGM_REPORT("(*status = ( 38000000 + 3 ))", SGM_STS_BAD_INPUT);
    return;
  }
  // Works on the caller's blob in place, before the corners are evaluated, so the blob may come
  // back changed.
  SgmDbApplyGlobalTransform(3, blob);
  int overwriteAll = 0, refuseOverwriteAll = 0, duplicateAll = 0, refuseDuplicateAll = 1;
  if (trimmed) {
    try {
      int label = -1;
      SgmDbWriteTrimmedBlob(blob, tolerance, &label, id, &overwriteAll, &refuseOverwriteAll, &duplicateAll,
                            &refuseDuplicateAll, found, status);
    } catch (const std::bad_alloc&) {
      *status = SGM_STS_NO_MEMORY;
    }
    if (*status) *status = SGM_REPORT("*status", *status);
    return;
  }

  static const double kCorner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // Edges run towards the rising parameter, so edge 2 goes from corner 3 to corner 2 and edge 3
  // from corner 0 to corner 3. The rows must agree with kIso: edge 0 joins (0,0) and (0,1), which
  // is the first parameter held at 0, and edge 1 joins (0,1) and (1,1), the second held at 1.
  static const int kEnds[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
  static const int kIso[4][2] = {{1, 0}, {2, 1}, {1, 1}, {2, 0}};
  // A nonzero flag means that a corner's vertex was in the database already or, later on, that an
  // edge written here uses it.
  int corner[4] = {0, 0, 0, 0}, flag[4] = {0, 0, 0, 0};
  for (int c = 0; c < 4; ++c) {
    double r[21];
    int est = 0;
    SrfevlDbl(blob, kCorner[c][0], kCorner[c][1], 0, r, &est);
    if (est == 1) {
      *status = SGM_REPORT("(*status = ( 38000000 + 451 ))", SGM_STS_CORNER_EVAL);
      return;
    }
    const float p[3] = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
    int zero[4] = {0, 0, 0, 0}, vertexLabel = 0;
    SgmDbWriteAsmGeometry(p, tolerance, 1, &vertexLabel, &zero[0], &zero[1], &zero[2], &zero[3], blob[2], &flag[c],
                          &corner[c], status);
    if (*status) {
      *status = SGM_REPORT("*status", *status);
      return;
    }
  }
  int edgeIds[4] = {0, 0, 0, 0}, edgeSenses[4] = {0, 0, 0, 0}, reusedEdges = 0;
  try {
    // The curve built below is given the whole surface blob, so its buffer is sized from the
    // surface's word count with room to spare.
    std::vector<int32_t> curve(static_cast<std::size_t>(blob[1] + 29 + 64), 0), scratch(curve.size(), 0);
    for (int e = 0; e < 4; ++e) {
      const int a = kEnds[e][0], b = kEnds[e][1];
      const int kind = kIso[e][0], company = blob[2], unused = 0;
      const float value = static_cast<float>(kIso[e][1]);
      std::fill(curve.begin(), curve.end(), 0);
      SGM_CREATE_FORM110_BLOB(&kind, &value, blob, &company, &unused, scratch.data(), curve.data());
      const int pair[2] = {corner[a], corner[b]};
      // Tells the curve writer how many of the two end vertices, 0 to 2, may already carry an
      // edge.
      const int existing = (flag[a] != 0) + (flag[b] != 0);
      int degenerate = 0, reused = 0;
      float length = 0;
      SgmDbCreateSurfaceCurve(curve.data(), tolerance, pair, existing, &degenerate, &edgeIds[e], &edgeSenses[e],
                              &reused, &length, status);
      if (*status) {
        *status = SGM_REPORT("*status", *status);
        return;
      }
      reusedEdges += reused != 0;
      // Corners of an edge just handled count as existing for the edges that follow. With four new
      // corners the edges see 0, 1, 1 and 2 existing ends; the last edge has no corner left to
      // mark.
      static const int kMarks[4][2] = {{0, 1}, {2, 2}, {3, 3}, {-1, -1}};
      for (int c : kMarks[e])
        if (c >= 0 && flag[c] == 0) flag[c] = 1;
    }
  } catch (const std::bad_alloc&) {
    *status = SGM_REPORT("(*status=( 1000000 + 25 ))", SGM_STS_NO_MEMORY);
    return;
  }
  // The codes tested at the end, 1, 2, 4 and 7, are the reversed column of SgmFaceOrientCode, so
  // the sense is 1 when a found face runs against this one. A newly written face leaves the code
  // at 0.
  int code = 0;
  SgmDbCreateSolidFace(-1, tolerance, blob, corner, edgeIds, edgeSenses, reusedEdges, found, id, &code, status);
  if (*status) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  *sense = (code == 1 || code == 2 || code == 4 || code == 7) ? 1 : 0;
}

// Stores a solid over faces that are already in the database. The order matters: label, check of
// the faces alone, search for an equal solid, storing, references from the faces, second check
// with the new id, and the group last. An early return may therefore leave a solid stored,
// depending on the step that failed.
int SgmDbWriteParameterizedBrep(const int32_t* blob, int n, double tolerance, int* faceIds, int* label,
                                int* overwriteAll, int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll,
                                int* id, int* form, double* volume) {
  *id = 0;
  *form = 0;
  if (!blob || n <= 0 || !faceIds) return SGM_REPORT("(status)", SGM_STS_BAD_INPUT);
  const float tol = static_cast<float>(tolerance);
  if (*label <= 0) {
    if (int st = DbGetNextSolidLabel(label)) return SGM_REPORT("(status)", st);
  } else {
    // Permission to overwrite deletes the solid that holds the label at once, before the new body
    // is checked. A refusal is passed back without being reported as an error.
    const int st = SgmDbEntityExistsOk(4, *label, overwriteAll, refuseOverwriteAll);
    if (st == SGM_STS_LABEL_OVERWRITE) {
      if (int rc = DbDeleteSolidByLabel(*label)) return SGM_REPORT("(status)", rc);
    } else if (st == SGM_STS_LABEL_REFUSED) {
      return st;
    } else if (st != 0) {
      return SGM_REPORT("(status)", st);
    }
  }
  try {
    std::vector<int32_t> copy(blob, blob + blob[1]);
    // A private copy of the face order; the caller's array is written only near the end, when the
    // second check has settled the order.
    std::vector<int> faces(faceIds, faceIds + n);
    std::vector<int> offsets;
    std::vector<int32_t> blobs;
    if (int st = SgmDbWriteBRepBodyGetSurfaces(n, faces.data(), &offsets, &blobs)) return SGM_REPORT("status", st);

    // The faces alone, before anything is stored: their edge uses and the
    // distinct edges make the body known without a solid record.
    std::vector<int> edgeOffsets(static_cast<std::size_t>(n + 1), 0), edgeIds, edgeSenses, edgeLoops;
    for (int f = 0; f < n; ++f) {
      int loops = 0, edges = 0, st = 0;
      SgmDbGetNumLoopsFace(faces[static_cast<std::size_t>(f)], 0, &loops, &edges, nullptr, &st);
      if (st) return SGM_REPORT("status", st);
      // Edge uses of the faces lie one after another in three parallel arrays. Faces with 4 and 3
      // uses give edgeOffsets 0, 4, 7, and a face without edges has an empty range.
      const std::size_t b = edgeIds.size();
      edgeIds.resize(b + static_cast<std::size_t>(edges));
      edgeSenses.resize(edgeIds.size());
      edgeLoops.resize(edgeIds.size());
      if (edges > 0)
        if (int rc = SgmDbGetGFaceEdgeIds(faces[static_cast<std::size_t>(f)], 0, edges, edgeLoops.data() + b,
                                          edgeIds.data() + b, edgeSenses.data() + b))
          return SGM_REPORT("status", rc);
      edgeOffsets[static_cast<std::size_t>(f + 1)] = static_cast<int>(edgeIds.size());
    }
    // An edge shared by two faces occurs twice in edgeIds and once here, which makes this the edge
    // count of the body.
    std::vector<int> distinct(edgeIds);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    {
      // The flags say which values are filled in, so a value set below without its flag, or a flag
      // without its value, would mislead the check.
      SgmBRepBodyInput in{};
      for (int w : std::initializer_list<int>{
               SGM_BREP_GIVEN_COMPANY, SGM_BREP_GIVEN_FACE_COUNT, SGM_BREP_GIVEN_FACE_IDS, SGM_BREP_GIVEN_EDGE_COUNT,
               SGM_BREP_GIVEN_EDGE_IDS, 8, 9, 10, 11, SGM_BREP_GIVEN_BLOBS, SGM_BREP_GIVEN_BLOBS + 1})
        in.flags[w] = 1;
      // The check takes pointers it can write through; with copies, `faces` keeps its order for
      // the list built further down.
      std::vector<int> faceCopy(faces), senseCopy(edgeSenses), idCopy(edgeIds);
      SgmBRepBodyValues v;
      v.company = copy[2];
      v.faceCount = n;
      v.faceIds = faceCopy.data();
      v.edgeCount = static_cast<int>(distinct.size());
      v.edgeIds = distinct.data();
      v.faceEdgeOffsets = edgeOffsets.data();
      v.faceEdgeIds = idCopy.data();
      v.faceEdgeSenses = senseCopy.data();
      v.faceEdgeLoops = edgeLoops.data();
      v.blobOffsets = offsets.data();
      v.blobs = blobs.data();
      int verifiedForm = 0;
      const int st = SgmVerifyBRepBody(0, 1, &in, tol, &v, &verifiedForm, nullptr);
      // Incongruent faces end the call before a solid is stored. Other failures are reported here
      // and the work goes on to the second check.
      if (st == SGM_STS_VERIFY_INCONGRUENT) return st;
      if (st != 0) (void)SGM_REPORT("(status)", st);
    }

    if (int st = SgmDbWriteBRepBodyCalculateCenterPoint(n, faces.data(), copy.data())) return SGM_REPORT("status", st);
    float centre[3];
    std::memcpy(centre, copy.data() + kBbCentreWord, sizeof centre);

    // Triples again, as for a face's edges: face id, the constant 1, and 0.
    std::vector<int32_t> items(static_cast<std::size_t>(3 * n));
    for (int f = 0; f < n; ++f) {
      items[static_cast<std::size_t>(3 * f)] = faces[static_cast<std::size_t>(f)];
      items[static_cast<std::size_t>(3 * f + 1)] = 1;
      items[static_cast<std::size_t>(3 * f + 2)] = 0;
    }
    void* foundRecord = nullptr;
    int isFound = 0;
    if (int st = DbCloseSolid(n, items.data(), &foundRecord, &isFound)) return SGM_REPORT("status", st);
    if (isFound) {
      const int foundLabel = static_cast<int32_t*>(foundRecord)[1];
      // A 0 here means the stored solid is to stand for the new one: its label is returned with
      // the identical status, and `id` stays 0. Another answer lets a second, equal solid be
      // written.
      if (SgmDbDuplicateGeometry(4, foundLabel, duplicateAll, refuseDuplicateAll) == 0) {
        *label = foundLabel;
        return SGM_STS_IDENTICAL;
      }
    }

    const RelationMethods* m = dbRelMethods(DB_REL_SOLID);
    RecordKey key{0, 0};
    if (int st = m->allocate(0, &key)) return SGM_REPORT("status", st);
    int32_t* rec = bbRecordWords(key, kBbSolidRecordWords);
    if (!rec) {
      bbDiscard(DB_REL_SOLID, key);
      return SGM_REPORT("status", bbMissing(DB_STS_SOLID_NOT_FOUND));
    }
    rec[1] = *label;
    // The list count goes in before the second allocation, as in bbWriteFaceSurface; the list
    // block checked below must hold three words per face.
    rec[kBbListCount] = n;
    std::memcpy(rec + kBbCentre, centre, sizeof centre);
    if (int st = m->allocate(static_cast<int32_t>(copy.size()), &key)) {
      bbDiscard(DB_REL_SOLID, key);
      return SGM_REPORT("status", st);
    }
    rec = bbRecordWords(key, kBbSolidRecordWords);
    // The block is checked up to the volume word even for a shorter blob, because the volume is
    // written there after the second check.
    int32_t* stored =
        rec ? bbRecordWords(bbKeyAt(rec, kBbBlobKey), bbStoredWords(copy.size(), kBbVolumeWord)) : nullptr;
    int32_t* list = stored ? bbRecordWords(bbKeyAt(rec, kBbListKey), static_cast<std::int64_t>(items.size())) : nullptr;
    if (!stored || !list) {
      bbDiscard(DB_REL_SOLID, key);
      return SGM_REPORT("status", bbMissing(DB_STS_SOLID_NOT_FOUND));
    }
    std::memcpy(stored, copy.data(), copy.size() * 4);
    std::memcpy(list, items.data(), items.size() * 4);
    if (int st = m->insert(&key)) return SGM_REPORT("status", st);
    rec = bbRecordWords(key, kBbSolidRecordWords);
    if (!rec) return SGM_REPORT("status", bbMissing(DB_STS_SOLID_NOT_FOUND));
    const int solidId = rec[0];
    // The references need the solid's id and so come after the insert.
    for (int f = 0; f < n; ++f)
      if (int st = DbAddSolidTopoRef(faces[static_cast<std::size_t>(f)], solidId)) return SGM_REPORT("status", st);
    *id = solidId;
    *label = rec[1];

    SgmBRepBodyInput in{};
    // This time the body is named by label and id, and the edge arrays are not passed.
    for (int w : std::initializer_list<int>{SGM_BREP_GIVEN_COMPANY, SGM_BREP_GIVEN_LABEL, SGM_BREP_GIVEN_ID,
                                            SGM_BREP_GIVEN_FACE_COUNT, SGM_BREP_GIVEN_FACE_IDS, SGM_BREP_GIVEN_BLOBS,
                                            SGM_BREP_GIVEN_BLOBS + 1, SGM_BREP_PARAMETERIZE})
      in.flags[w] = 1;
    // The second check may put the faces in another order; `faces` keeps the one stored so far.
    std::vector<int> order(faces);
    SgmBRepBodyValues v;
    v.company = copy[2];
    v.label = *label;
    v.id = solidId;
    v.faceCount = n;
    v.faceIds = order.data();
    v.blobOffsets = offsets.data();
    v.blobs = blobs.data();
    int verifiedForm = 2002;
    float enclosed = 0;
    // The enclosed volume is asked for only when the caller wants it.
    int st = SgmVerifyBRepBody(0, 1, &in, tol, &v, &verifiedForm, volume ? &enclosed : nullptr);

    // The check ran on the database in between, so record and blob are looked up again before they
    // are written.
    rec = bbRecordWords(key, kBbSolidRecordWords);
    stored = rec ? bbRecordWords(bbKeyAt(rec, kBbBlobKey), bbStoredWords(copy.size(), kBbVolumeWord)) : nullptr;
    if (!stored) return SGM_REPORT("status", bbMissing(DB_STS_SOLID_NOT_FOUND));
    // Form 2014 is kept as the caller gave it; other forms give way to the one the check found, in
    // the stored blob and in the answer.
    if (copy[kBbFormWord] == 2014) {
      *form = 2014;
    } else {
      stored[kBbFormWord] = verifiedForm;
      *form = verifiedForm;
    }
    if (volume) {
      *volume = enclosed;
      std::memcpy(stored + kBbVolumeWord, &enclosed, sizeof enclosed);
    }
    // An unoriented body returns its status with id, label and form set: the solid stays stored
    // but is not put in the current group.
    if (st == SGM_STS_VERIFY_UNORIENTED) return st;
    // Other failures are shown as a message and the call returns 0, so a caller has to look for id
    // 0 to notice them.
    if (st != 0) {
      (void)MsgToFormC(st, 4, kBbMessageClass, nullptr, nullptr, 0, nullptr);
      *id = 0;
      *label = 0;
      return 0;
    }
    // The associated entity's id is in word 32, which a blob of fewer than 33 words does not have.
    if (*form == 2014 && copy.size() > static_cast<std::size_t>(kBbAssocWord))
      if (int rc = mDbAddEntityAssoc(3, solidId, 2, copy[kBbAssocWord])) return SGM_REPORT("status", rc);
    if (*form != 2002) {
      rec = bbRecordWords(key, kBbSolidRecordWords);
      list = rec ? bbRecordWords(bbKeyAt(rec, kBbListKey), 3 * std::int64_t{n}) : nullptr;
      if (!list) return SGM_REPORT("status", bbMissing(DB_STS_SOLID_NOT_FOUND));
      // Only the id word of each triple changes; the two words after it keep their values. The
      // caller's array then gets the same order, so it matches the stored list.
      for (int f = 0; f < n; ++f) list[3 * f] = order[static_cast<std::size_t>(f)];
      std::copy(order.begin(), order.end(), faceIds);
    }
    if (int rc = bbAddToCurrentGroup(DB_GRP_SOLID, solidId)) return SGM_REPORT("status", rc);
    return 0;
  } catch (const std::bad_alloc&) {
    return SGM_REPORT("(status)", SGM_STS_NO_MEMORY);
  }
}

int SgmDbWriteBrepSolid(int company, int n, double tolerance, int* faceIds, int* label, int* overwriteAll,
                        int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll, int* id, int* form,
                        double* volume) {
  // A blob of 31 words is the 28 words before the data part and the three centre coordinates in
  // words 28-30, which SgmDbWriteParameterizedBrep fills in.
  int32_t blob[31] = {};
  const int solidForm = 2002, noMatrix = 0;
  int header = 0;
  SGM_BLOB_HEADER_INIT_29(&solidForm, &company, &noMatrix, nullptr, &header, blob);
  // Set after the header initialiser has written the words before the data part. The length must
  // be right, because the writer copies as many words as word 1 says.
  blob[1] = 31;
  return SgmDbWriteParameterizedBrep(blob, n, tolerance, faceIds, label, overwriteAll, refuseOverwriteAll, duplicateAll,
                                     refuseDuplicateAll, id, form, volume);
}
