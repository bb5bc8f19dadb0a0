// Writing curves and surfaces as database entities.
#include "sgm/sgmwrite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/geometry/geomdellabel.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geommodify.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/placement.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmgensurf.h"
#include "sgm/sgmlabelpolicy.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmxmtregister.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmproximity.h"
#include "sgm/sgmrefithook.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmsurfedge.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmtrimedge.h"
#include "sgm/sgmdbread.h"
#include "utilities/message/message.h"

namespace {

// Word indices count from 0 in the blob header. Word 20 holds a curve's length and word 26 a
// surface's area, both as float bits. Word 25 holds the planarity.
constexpr int kWrCurveLengthWord = 20;
constexpr int kWrSurfacePlanarWord = 25;
constexpr int kWrSurfaceAreaWord = 26;
constexpr int kWrPointForm = 10;
// Word indices into the curve record. A RecordKey takes two words, so the blob key fills words 8
// and 9, and the vertex key fills 12 and 13, just before the surface count at 14. Words 0 and 1
// are the id and the label in curve and surface records alike.
constexpr int kWrCurveCentre = 5, kWrCurveBlobKey = 8, kWrCurveVertexCount = 11, kWrCurveVertexKey = 12,
              kWrCurveSurfaceCount = 14;
constexpr int kWrSurfaceCentre = 5, kWrSurfaceBlobKey = 9, kWrSurfaceEdgeCount = 11, kWrSurfaceEdgeKey = 12,
              kWrSurfaceSolidCount = 14;
constexpr int kWrGroupNotFound = 13000008, kWrNoViewport = 13000014;
// Words of the entity records the writers fill: up to the last field each writes or reads.
constexpr int kWrPointRecordWords = DB_POINT_GEOM_KEY / 4 + 2, kWrPointBlockWords = 6;
constexpr int kWrCurveRecordWords = kWrCurveSurfaceCount + 1, kWrSurfaceRecordWords = kWrSurfaceSolidCount + 1;
// A curve lists two vertex ids. An untrimmed surface lists four edges of three words each: curve
// id, loop number and sense.
constexpr int kWrCurveVertexWords = 2, kWrSurfaceEdgeWords = 12;

// Process-wide state, off at the start and holding the identity. The matrix is three rows of four
// with the translation in the last column, that is in elements 3, 7 and 11.
SgmGlobalTransform g_wr_transform = {0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};

// Floats sit in an int32_t array, so the bits are copied with memcpy; reading them through a cast
// pointer would break the aliasing rules.
float wrWordReal(const int32_t* blob, int word) {
  float v;
  std::memcpy(&v, blob + word, sizeof v);
  return v;
}
void wrSetWordReal(int32_t* blob, int word, float v) { std::memcpy(blob + word, &v, sizeof v); }

// Evaluates the position at parameter t; the first three of the returned reals are the
// coordinates. Evaluator status 1 becomes SGM_STS_CURVE_EVAL and leaves p untouched.
int wrCurvePoint(const int32_t* blob, float t, float p[3]) {
  float r[12];
  int st = 0;
  SgmCurveEvaluate(blob, t, 0, r, &st);
  if (st == 1) return SGM_STS_CURVE_EVAL;
  std::copy(r, r + 3, p);
  return 0;
}

// Evaluates in double and narrows the position to float, which is how centres and vertices are
// stored. As with curves, p is left untouched when the evaluator gives status 1.
int wrSurfacePoint(const int32_t* blob, double u, double v, float p[3]) {
  double r[21];
  int st = 0;
  SrfevlDbl(blob, u, v, 0, r, &st);
  if (st == 1) return SGM_STS_SURFACE_EVAL;
  for (int i = 0; i < 3; ++i) p[i] = static_cast<float>(r[i]);
  return 0;
}

// The squares are summed in double, so large coordinates do not overflow float on the way to the
// root.
float wrDistance(const float* a, const float* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The coordinates are words 3 to 5 of the point block, the place where wrWritePoint puts them.
int wrPointXyz(int id, float xyz[3]) {
  const int32_t* block = nullptr;
  if (int st = DbGetPointBlob(id, &block)) return st;
  std::memcpy(xyz, block + 3, 3 * sizeof(float));
  return 0;
}

// Status of the last block wrRecordWords could not give, until a writer takes it.
int g_wr_block_status = 0;

// The words of the entity-heap block at `key`, checked against its page to hold at least `words`
// words (the fields the caller reads and writes); null when it is not there or is shorter, its
// status kept for wrMissing.
int32_t* wrRecordWords(RecordKey key, std::int64_t words) {
  // The pointer is good only until the next database call that allocates or writes a record,
  // because blocks can move. The writers therefore keep the key and come back here for a new
  // pointer after such calls.
  int32_t* a = nullptr;
  if (const int st = dbBlockWords(key, words, 1, &a)) g_wr_block_status = st;
  return a;
}

// The status of a block a writer could not have: the damage wrRecordWords found, else `fallback`.
int wrMissing(int fallback) {
  // Reading the kept status also clears it, so damage found for one record is not reported again
  // for a later one.
  const int st = g_wr_block_status != 0 ? g_wr_block_status : fallback;
  g_wr_block_status = 0;
  return st;
}

// Words of the stored copy of a blob of `words` words (one more when padded), at least up to `lastWord`.
std::int64_t wrStoredWords(std::int64_t words, int32_t lastWord) { return words > lastWord ? words : lastWord + 1; }

// Copies the key out word by word, since a key can begin at a word that does not meet the
// alignment of RecordKey.
RecordKey wrKeyAt(const int32_t* record, int word) {
  RecordKey k;
  std::memcpy(&k, record + word, sizeof k);
  return k;
}

// Adds the entity to the current group; no current group adds nothing.
int wrAddToCurrentGroup(int type, int id) {
  // Both a missing group and a missing viewport count as success, so geometry can be written with
  // no session set up for grouping. Other statuses go back to the caller, and the writers treat
  // them as a failed write.
  int group = 0;
  const int st = DbGetCurrentGroupId(&group);
  if (st == kWrGroupNotFound || st == kWrNoViewport) return 0;
  if (st) return st;
  const DbGroupEntity entity{type, id, 0};
  return DbAddEntityToGroup(&entity, group);
}

// An existing point within the tolerance of p (the nearest), 0 when none.
int wrFindPointNear(const float p[3], float tolerance, int* id) {
  *id = 0;
  // The search runs twice: the first call has null arrays and yields just the count, which then
  // sizes the arrays of the second. A count of 0 returns early with id 0, so ids[0] is read only
  // when there is an entry.
  int count = 0;
  if (int st = SgmUGetClosePoints(p, tolerance, 1, 0, 0, &count, nullptr, nullptr)) return st;
  if (count == 0) return 0;
  std::vector<int> ids(static_cast<std::size_t>(count));
  std::vector<float> d(static_cast<std::size_t>(count));
  if (int st = SgmUGetClosePoints(p, tolerance, 0, 0, 1, &count, ids.data(), d.data())) return st;
  *id = ids[0];
  return 0;
}

// Builds a point in three stages: allocate(0) gives the record, allocate(6) gives its six-word
// block, and insert makes it an entity. The id is known only after insert, which is why it is read
// from word 0 at the very end. Pointers are fetched again after each stage.
int wrWritePoint(const float p[3], int label, int volatility, int company, int* id) {
  const RelationMethods* m = dbRelMethods(DB_REL_POINT);
  RecordKey key{0, 0};
  if (int st = m->allocate(0, &key)) return st;
  int32_t* rec = wrRecordWords(key, kWrPointRecordWords);
  if (!rec) return wrMissing(DB_STS_POINT_NOT_FOUND);
  rec[1] = label;
  // The volatility is a single byte, the first one of word 2, so the record is addressed as bytes
  // here.
  reinterpret_cast<unsigned char*>(rec)[8] = static_cast<unsigned char>(volatility);
  if (int st = m->allocate(6, &key)) return st;
  rec = wrRecordWords(key, kWrPointRecordWords);
  int32_t* block = rec ? wrRecordWords(wrKeyAt(rec, DB_POINT_GEOM_KEY / 4), kWrPointBlockWords) : nullptr;
  if (!block) return wrMissing(DB_STS_POINT_NOT_FOUND);
  // The block header is form, length in words and company, followed by the coordinates: 3 + 3 = 6
  // words, the size passed to allocate above.
  block[0] = kWrPointForm;
  block[1] = 6;
  block[2] = company;
  std::memcpy(block + 3, p, 3 * sizeof(float));
  if (int st = m->insert(&key)) return st;
  rec = wrRecordWords(key, kWrPointRecordWords);
  if (!rec) return wrMissing(DB_STS_POINT_NOT_FOUND);
  *id = rec[0];
  return 0;
}

// Releases an allocated record that was not inserted.
void wrDiscard(int relation, RecordKey key) { (void)dbRelMethods(relation)->release(&key); }

// The curves of a point's upward list.
int wrCurvesOfVertex(int point, std::vector<int>* ids) {
  // The count sizes the array before the ids are fetched; a point with no curves gives an empty
  // list without the second call.
  int n = 0;
  if (int st = DbCountCurvesForVertex(point, &n)) return st;
  ids->assign(static_cast<std::size_t>(n), 0);
  if (n > 0) DbGetCurvesForVertex(point, n, ids->data());
  return 0;
}

// The parent of a trimmed surface (1002) is its embedded base surface,
// D[1] words into its data part D; that of a composite trimmed surface
// (1030) the trimmed surface of its member 0, 28 words before that
// member's data part.
int wrParentSubBlob(int32_t* blob, int32_t** parent) {
  // Word h is D[1], because D starts at word h - 1. With h = 29 and D[1] = 40 the data start at
  // word 28 and the parent at 28 + 40 - 1 = 67, so the blob needs at least 95 words to hold the
  // parent's 28-word header. D[1] must be at least 7, which keeps the parent behind the first six
  // data words. The sum is taken in 64 bits so that a wild D[1] cannot wrap.
  if (blob && blob[0] == 1002) {
    const int h = blob[5];
    if (h < 2 || h + 1 > blob[1]) return SGM_STS_NOT_TRIMMED;
    const long long q = static_cast<long long>(h - 1) + blob[h] - 1;
    if (blob[h] < 7 || q + 28 > blob[1]) return SGM_STS_NOT_TRIMMED;
    *parent = blob + q;
    return 0;
  }
  // The offset is the 1-based position of the member's data part. An offset of 100 means data at
  // word 99, and the 28-word header in front of it starts at 71 = 100 - 29. The result is accepted
  // only when it is measured from this very blob, since the returned pointer is used to write into
  // it.
  int offset = 0;
  const int32_t* origin = nullptr;
  if (int st = SgmBlobGetParentOffset(blob, &offset, &origin)) return st;
  if (origin != blob || offset < 29) return SGM_STS_NOT_TRIMMED;
  *parent = blob + (offset - 29);
  return 0;
}

}  // namespace

// Copies the matrix, so the caller's array may go away afterwards. From here on each writer
// applies it to what it stores, until SgmDbExitGlobalTransform.
int SgmDbInitGlobalTransform(const float matrix[12]) {
  std::copy(matrix, matrix + 12, g_wr_transform.matrix);
  g_wr_transform.on = 1;
  return 0;
}

// Only the switch is cleared; the matrix keeps its values but has no effect while the switch is
// off.
int SgmDbExitGlobalTransform() {
  g_wr_transform.on = 0;
  return 0;
}

// Hands out the live state, not a copy: changes made through the pointer act on the next write.
SgmGlobalTransform* SgmDbGlobalTransformState() { return &g_wr_transform; }

// Applies the active transform in place: kind 1 is a point of three floats, kinds 2 to 4 a blob
// whose placement is in words 6 to 17. With the transform off, a null object or another kind,
// nothing changes and the result is still 0. A second call on the same object transforms it again,
// so each writer calls this once per blob.
int SgmDbApplyGlobalTransform(int kind, void* object) {
  if (g_wr_transform.on != 1 || !object) return 0;
  const float* m = g_wr_transform.matrix;
  if (kind == 1) {
    // The result is gathered in y first, because every row needs the original x. With rows (1, 0,
    // 0, 5), (0, 1, 0, 0), (0, 0, 1, 0) the point (1, 2, 3) becomes (6, 2, 3).
    float* x = static_cast<float*>(object);
    float y[3];
    for (int r = 0; r < 3; ++r) y[r] = m[4 * r] * x[0] + m[4 * r + 1] * x[1] + m[4 * r + 2] * x[2] + m[4 * r + 3];
    std::copy(y, y + 3, x);
  } else if (kind >= 2 && kind <= 4) {
    int32_t* blob = static_cast<int32_t*>(object);
    float placement[12];
    std::memcpy(placement, blob + 6, sizeof placement);
    // Word 3 tells whether the placement is in use. When it is 0 the words at 6 may hold anything,
    // so the global matrix replaces them and the flag is set; otherwise the global matrix is
    // composed with the placement already there.
    if (blob[3] == 0) {
      std::copy(m, m + 12, placement);
      blob[3] = 1;
    } else {
      XFORM_COMPOSE(m, placement, placement);
    }
    std::memcpy(blob + 6, placement, sizeof placement);
  }
  return 0;
}

// Measures how far apart two vertex pairs are, whichever way round they are listed. Each pairing
// counts its worse end, and the better pairing wins. On a line, ends at 0 and 10 against 10.1 and
// 0 give 10.1 directly and 0.1 crossed, so the answer is 0.1.
int SgmDbVertexPairDistance(const int a[2], const int b[2], float* out) {
  *out = 0;
  // Pairs made of the same ids, in either order, are at distance 0 without any point being read.
  if ((a[0] == b[0] && a[1] == b[1]) || (a[0] == b[1] && a[1] == b[0])) return 0;
  float pa[2][3], pb[2][3];
  for (int i = 0; i < 2; ++i) {
    if (int st = wrPointXyz(a[i], pa[i])) return st;
    if (int st = wrPointXyz(b[i], pb[i])) return st;
  }
  const float same = std::max(wrDistance(pa[0], pb[0]), wrDistance(pa[1], pb[1]));
  const float crossed = std::max(wrDistance(pa[0], pb[1]), wrDistance(pa[1], pb[0]));
  *out = std::min(same, crossed);
  return 0;
}

// Measures a curve (kind 2, length) or a surface (kind 3, area), decides whether it has collapsed,
// and stores the measure in the blob's own length or area word. Later steps read that word back,
// SgmDbFindDuplicateCurve among them, so this has to run first. A collapsed entity is stored with
// measure exactly 0.
int SgmDbCheckDegenerate(int kind, float tolerance, int32_t* blob, const float* ends, int count, const int* ids,
                         const float* lengths, float* measure, int* degenerate) {
  *degenerate = 0;
  if (!blob) return SGM_STS_BAD_INPUT;
  if (kind == 2) {
    float length = 0;
    if (SgmCalcCurveLength(blob, &length) != 0) return SGM_STS_CURVE_EVAL;
    *measure = length;
    if (length < tolerance) {
      // A curve shorter than the tolerance that still joins two different vertices is kept as a
      // real edge with its true length; making it collapsed would merge ends that the database
      // holds apart.
      if (count == 2 && ids && ids[0] != ids[1]) {
        wrSetWordReal(blob, kWrCurveLengthWord, length);
        return 0;
      }
      *degenerate = 1;
      *measure = 0;
      wrSetWordReal(blob, kWrCurveLengthWord, 0);
      return 0;
    }
    float p0[3], p1[3];
    if (ends) {
      std::copy(ends, ends + 3, p0);
      std::copy(ends + 3, ends + 6, p1);
    } else if (blob[0] == 111) {
      const int h = blob[5];
      for (int i = 0; i < 3; ++i) {
        p0[i] = wrWordReal(blob, h - 1 + 4 * i);
        p1[i] = wrWordReal(blob, h + 2 + 4 * i);
      }
    } else {
      if (wrCurvePoint(blob, 0, p0) || wrCurvePoint(blob, 1, p1)) return SGM_STS_CURVE_EVAL;
    }
    const float chord = wrDistance(p0, p1);
    // The length is at least the tolerance here, so this catches short, nearly straight curves.
    // With tolerance 0.01, a chord of 0.008 and a length of 0.012 the curve collapses, as 0.012 <
    // 0.016. A closed curve has chord 0, so it does not pass the second test and keeps its length.
    if (chord < tolerance && length < 2 * chord) {
      *degenerate = 1;
      *measure = 0;
    }
    wrSetWordReal(blob, kWrCurveLengthWord, *measure);
    return 0;
  }
  if (kind != 3) return SGM_STS_BAD_INPUT;
  // A trimmed surface is only measured and is not marked collapsed here; its writer decides that
  // from its edges. The planarity found on the way stays in a local.
  if (SgmBlobIsTrimmed(blob)) {
    float parentArea = 0;
    int planar = wrWordReal(blob, kWrSurfacePlanarWord) != 0 ? 1 : 0;
    const int st = SgmDbSurfaceAreaAndPlanarity(blob, tolerance, 0, measure, &parentArea, &planar);
    wrSetWordReal(blob, kWrSurfaceAreaWord, *measure);
    return st;
  }
  float area = 0;
  SgmGetBlobSurfaceArea(blob, &area);
  *measure = area;
  // Collapse of an untrimmed surface is judged from its edges as well as its area, so without ids
  // and lengths it is not marked. The comparison of lengths with exactly 0 works because the curve
  // branch above stores 0 for a collapsed edge.
  if (ids && count >= 4 && lengths) {
    constexpr float kTwoPi = 6.283185307179586f;
    // Four times the same edge uses the plain tolerance as the area limit. One pair of opposite
    // edges being the same curve, with the other pair collapsed, uses 2 pi times the tolerance:
    // with 0.01 that is an area below about 0.063.
    if (ids[0] == ids[1] && ids[1] == ids[2] && ids[2] == ids[3]) {
      *degenerate = area < tolerance ? 1 : 0;
    } else if ((ids[0] == ids[2] && lengths[1] == 0 && lengths[3] == 0) ||
               (ids[1] == ids[3] && lengths[0] == 0 && lengths[2] == 0)) {
      *degenerate = area < kTwoPi * tolerance ? 1 : 0;
    }
  }
  if (*degenerate) *measure = 0;
  wrSetWordReal(blob, kWrSurfaceAreaWord, *measure);
  return 0;
}

// Takes the largest distance from eleven points of a, at t = 0, 0.1 up to 1, to their nearest
// points on b. It looks from a to b only: a short curve lying on a longer one gives a deviation
// near 0, so a caller that needs equal curves must compare lengths too. Neither tolerance enters
// the result. Sense 1 means the curves run opposite ways; a failed end evaluation leaves deviation
// at -1.
int SgmCvcomp1(const int32_t* a, const int32_t* b, float /*tolerance*/, float /*tolerance2*/, float* deviation,
               int* sense) {
  *deviation = -1;
  *sense = 0;
  constexpr int kSamples = 11;
  float worst = 0;
  float a0[3], a1[3], b0[3], b1[3];
  // The four ends give the sense: it is 1 when the summed distance of start to end and end to
  // start is less than that of like ends. On a tie it is 0.
  if (wrCurvePoint(a, 0, a0) || wrCurvePoint(a, 1, a1) || wrCurvePoint(b, 0, b0) || wrCurvePoint(b, 1, b1))
    return SGM_STS_CURVE_EVAL;
  for (int i = 0; i < kSamples; ++i) {
    float p[3], near[3], u = 0;
    if (wrCurvePoint(a, static_cast<float>(i) / (kSamples - 1), p)) return SGM_STS_CURVE_EVAL;
    SGM_NEAREST_POINT_ON_CURVE(p, b, &u, near);
    worst = std::max(worst, wrDistance(p, near));
  }
  *deviation = worst;
  *sense = wrDistance(a0, b1) + wrDistance(a1, b0) < wrDistance(a0, b0) + wrDistance(a1, b1) ? 1 : 0;
  // A closed curve's ends tell nothing of its direction: its quarter point
  // lies at the other curve's quarter point, or at its three-quarter point
  // when the two run opposite ways.
  float am[3];
  if (wrCurvePoint(a, 0.5f, am)) return SGM_STS_CURVE_EVAL;
  // Closed is judged relative to the curve's size: the gap between its ends may be a thousandth of
  // the distance from start to midpoint. With that distance at 10 a gap of up to 0.01 counts as
  // closed, and the quarter points then replace the sense found from the ends.
  if (wrDistance(a0, a1) <= 1e-3f * wrDistance(a0, am)) {
    float aq[3], bq[3], bt[3];
    if (wrCurvePoint(a, 0.25f, aq) || wrCurvePoint(b, 0.25f, bq) || wrCurvePoint(b, 0.75f, bt))
      return SGM_STS_CURVE_EVAL;
    *sense = wrDistance(aq, bt) < wrDistance(aq, bq) ? 1 : 0;
  }
  return 0;
}

int SgmCvcomp(const int32_t* a, const int32_t* b, float tolerance, float* deviation, int* flip) {
  return SgmCvcomp1(a, b, tolerance, tolerance, deviation, flip);
}

// The same check with the tolerance passed by address, which must not be null.
int SgmDbCheckDegenerateF(int kind, const float* tolerance, int32_t* blob, const float* ends, int count, const int* ids,
                          const float* lengths, float* measure, int* degenerate) {
  return SgmDbCheckDegenerate(kind, *tolerance, blob, ends, count, ids, lengths, measure, degenerate);
}

// Looks for a stored curve that already covers the new one. Candidates are the curves listed at
// both vertices of the pair, and the first that passes is taken, not the closest. The new curve's
// length is read from its blob, so SgmDbCheckDegenerate must have filled it. Orientation 1 means
// the stored curve runs against the new one.
int SgmDbFindDuplicateCurve(const int pair[2], double tolerance, int degenerate, const int32_t* blob, int* foundId,
                            int* found, int* orientation) {
  *found = 0;
  *foundId = 0;
  *orientation = 0;
  try {
    const float newLength = wrWordReal(blob, kWrCurveLengthWord);
    // The tolerance grows with the curve, to 0.05 percent of its length: a curve of length 100
    // with tolerance 0.01 is compared at 0.05.
    const float tol = static_cast<float>(std::max(tolerance, 0.0005 * newLength));
    std::vector<int> first, second;
    if (int st = wrCurvesOfVertex(pair[0], &first)) return st;
    if (int st = wrCurvesOfVertex(pair[1], &second)) return st;
    for (int candidate : first) {
      // When both ends are the same vertex the two lists are equal, so each curve at that vertex
      // is a candidate, open ones too. For the pair (A, A) and a candidate from A to B the vertex
      // distance below is that of A to B, which rejects it unless B is within the tolerance.
      if (std::find(second.begin(), second.end(), candidate) == second.end()) continue;
      const int32_t* stored = nullptr;
      if (int st = DbGetCurveBlob(candidate, &stored)) return st;
      const float candidateLength = wrWordReal(stored, kWrCurveLengthWord);
      // Works on a copy of the candidate, since the stored block may move during the reads that
      // follow.
      std::vector<int32_t> copy(stored, stored + stored[1]);
      int other[2] = {0, 0};
      if (int st = SgmDbGetEdgeVertexIds(candidate, &other[0], &other[1])) return st;
      float d = 0;
      if (int st = SgmDbVertexPairDistance(pair, other, &d)) return st;
      float deviation = 0;
      int sense = 0;
      if (!degenerate) {
        if (d > tol) continue;
        // The length ratio must lie between 0.667 and 1.5, which makes up for the one-way
        // comparison in SgmCvcomp1. A new length of 0 gives ratio 0 and so rejects the candidate.
        const float ratio = newLength != 0 ? candidateLength / newLength : 0;
        if (!(ratio > 0.667f && ratio < 1.5f)) continue;
        if (int st = SgmCvcomp1(blob, copy.data(), tol, tol, &deviation, &sense)) return st;
        if (!(deviation < tol)) continue;
      } else {
        // For a collapsed new curve, a candidate shorter than the tolerance is enough. The
        // comparison runs only when the candidate has some length and its vertices differ from the
        // pair, and then only its sense is used, not its deviation.
        if (!(candidateLength < tol)) continue;
        if (candidateLength > 0 && d > 0) {
          if (int st = SgmCvcomp1(blob, copy.data(), tol, tol, &deviation, &sense)) return st;
        }
      }
      *found = 1;
      *foundId = candidate;
      *orientation = sense;
      return 0;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    // Running out of memory for the lists or the copy is turned into a status here, because the
    // callers do not expect an exception.
    return SGM_STS_NO_MEMORY;
  }
}

// Gives a vertex for a position: the nearest existing point within the tolerance, reported by
// reused = 2, or a new point with reused = 0. Callers count the 2s to decide whether a stored
// curve could already join the vertices. The label is handed back for a new point only; with an
// existing point it stays as passed.
void SgmDbWriteAsmGeometry(const float point[3], float tolerance, int mode, int* label, int* /*overwriteAll*/,
                           int* /*refuseOverwriteAll*/, int* /*duplicateAll*/, int* /*refuseDuplicateAll*/, int company,
                           int* reused, int* id, int* status) {
  *reused = 0;
  *id = 0;
  int existing = 0;
  if ((*status = wrFindPointNear(point, tolerance, &existing)) != 0) return;
  if (existing > 0) {
    *reused = 2;
    *id = existing;
    return;
  }
  *status = wrWritePoint(point, *label, mode == 1 ? 1 : 0, company, id);
  if (*status == 0) *status = DbGetPointLabelFromId(*id, label);
}

// Chooses the message by kind, where the writers pass a negative kind for a form 111 line or a
// form 1009 patch. Unknown kinds print nothing. The message's own status is dropped, so reporting
// cannot fail a write that has already been done.
int SgmDbReportDegenerateEntity(int kind, int count, int label) {
  int ints[2] = {label, count};
  int code = 0;
  switch (kind) {
    case 2:
      code = SGM_MSG_DEGENERATE_CURVE;
      break;
    case -2:
      code = SGM_MSG_DEGENERATE_LINE;
      break;
    case 3:
      code = SGM_MSG_DEGENERATE_SURFACE;
      break;
    case -3:
      code = SGM_MSG_DEGENERATE_PATCH;
      break;
    default:
      return 0;
  }
  (void)MsgToFormC(code, 2, 38000000, ints, nullptr, 0, nullptr);
  return 0;
}

// Measures the surface and, when it has an embedded parent, the parent too. It writes into the
// blob, as the parent lies inside it, so SgmDbWriteTSStruct passes a copy. parentArea is left as
// it was when no parent is found, so callers start it at 0; a degenerate surface gets zero areas
// and its planarity is not touched.
int SgmDbSurfaceAreaAndPlanarity(int32_t* blob, float tolerance, int degenerate, float* area, float* parentArea,
                                 int* planar) {
  if (degenerate) {
    *area = 0;
    *parentArea = 0;
    return 0;
  }
  SgmGetBlobSurfaceArea(blob, area);
  // Planarity is judged on the parent of a trimmed surface, but on the whole blob for a composite
  // (1030), a CAD face (1010) or a surface with no parent.
  const int32_t* chosen = blob;
  if (blob[0] != 1010) {
    int32_t* parent = nullptr;
    if (wrParentSubBlob(blob, &parent) == 0) {
      // The parent's area word is set to -1 before measuring, so an area left there earlier is not
      // standing in the header when the parent is measured.
      wrSetWordReal(parent, kWrSurfaceAreaWord, -1);
      SgmGetBlobSurfaceArea(parent, parentArea);
      if (blob[0] != 1030) chosen = parent;
      // A trimmed part cannot be larger than its parent, so a larger measured area is cut back to
      // the parent's. That holds only where both areas are at the same scale: the outer blob has
      // no transform, or its 3 by 3 part has determinant 1 or -1. A scaling by 2 has determinant 8
      // and quadruples the area, so there the measured value stays.
      if (blob[0] == 1002 && *parentArea < *area && parent[24] == 0) {
        bool clamp = blob[3] == 0;
        if (!clamp) {
          float m[9];
          for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[3 * r + c] = wrWordReal(blob, 6 + 4 * r + c);
          const float det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                            m[2] * (m[3] * m[7] - m[4] * m[6]);
          clamp = std::fabs(det) == 1.0f;
        }
        if (clamp) *area = *parentArea;
      }
    }
  }
  return SgmCalcSurfacePlanar(chosen, tolerance, planar);
}

// Answers 1 for a form 1042 blob and for a trimmed surface whose embedded parent is one. Any doubt
// about the layout gives 0. The writers use the answer to keep such a surface apart from entities
// already stored.
int SgmBlobIsForm1042Based(const int32_t* blob) {
  if (!blob) return 0;
  if (blob[0] == 1042) return 1;
  if (blob[0] != 1002) return 0;
  int offset = 0;
  const int32_t* origin = nullptr;
  if (SgmBlobGetParentOffset(blob, &offset, &origin) != 0 || offset < 1) return 0;
  // The parent sub-blob starts at word D[1] (1-based) of the data part D.
  const long long d = offset - 1;
  // The bounds are tested against the length word of the blob the offset is measured from, before
  // each read. With offset 29 and D[1] = 41, d is 28 and the parent's form is read at word 28 + 41
  // - 1 = 68. A parent at or before the data part is refused.
  if (d + 2 > origin[SGM_BLOB_WORDS]) return 0;
  const long long parent = d + origin[d + 1] - 1;
  if (parent <= d || parent >= origin[SGM_BLOB_WORDS]) return 0;
  return origin[parent] == 1042 ? 1 : 0;
}

// A surface that cannot be read counts as not trimmed.
int SgmTrmSfTrueById(int surfaceId) {
  const int32_t* blob = nullptr;
  if (SgmUGetSurfaceBlobById(surfaceId, &blob) != 0 || !blob) return 0;
  return SgmBlobIsTrimmed(blob) ? 1 : 0;
}

// Stores one edge curve between two known vertices, or returns a stored curve that matches it. The
// record is first allocated and filled, then measured, then compared, and only inserted when no
// match is found. The existing argument is the number of ends that were already points in the
// database. A nonzero alwaysCreate skips the search. Sense is that of the stored curve relative to
// the one given.
void SgmDbCreateSurfaceCurveEx(int32_t* curve, float tolerance, int alwaysCreate, const int pair[2], int existing,
                               int* degenerate, int* curveId, int* sense, int* reused, float* length, int* status) {
  *status = 0;
  *curveId = 0;
  *degenerate = 0;
  *reused = 0;
  if (!curve) {
    *status = SGM_REPORT("((*status=( 38000000 + 3 )))", SGM_STS_BAD_INPUT);
    return;
  }
  const RelationMethods* m = dbRelMethods(DB_REL_CURVE);
  RecordKey key{0, 0};
  if ((*status = m->allocate(0, &key)) != 0) return;
  int32_t* rec = wrRecordWords(key, kWrCurveRecordWords);
  float centre[3];
  if (!rec) {
    wrDiscard(DB_REL_CURVE, key);
    *status = wrMissing(DB_STS_CURVE_NOT_FOUND);
    return;
  }
  if (wrCurvePoint(curve, 0.5f, centre)) {
    wrDiscard(DB_REL_CURVE, key);
    *status = SGM_REPORT("((*status=( 38000000 + 450 )))", SGM_STS_CURVE_EVAL);
    return;
  }
  // Edge curves carry label -1, meaning not labelled. SgmDbWriteCurve tests for a negative label
  // when it gives such a curve a label instead of storing the same geometry twice.
  rec[1] = -1;
  rec[kWrCurveVertexCount] = 2;
  rec[kWrCurveSurfaceCount] = 0;
  std::memcpy(rec + kWrCurveCentre, centre, sizeof centre);
  // The second allocate makes room for the blob and may move the record, so every pointer is
  // fetched again after it. The fields it needs, such as the vertex count, are set before this
  // call.
  if ((*status = m->allocate(curve[1], &key)) != 0) {
    wrDiscard(DB_REL_CURVE, key);
    return;
  }
  rec = wrRecordWords(key, kWrCurveRecordWords);
  int32_t* stored =
      rec ? wrRecordWords(wrKeyAt(rec, kWrCurveBlobKey), wrStoredWords(curve[1], kWrCurveLengthWord)) : nullptr;
  int32_t* vertices = rec ? wrRecordWords(wrKeyAt(rec, kWrCurveVertexKey), kWrCurveVertexWords) : nullptr;
  if (!stored || !vertices) {
    wrDiscard(DB_REL_CURVE, key);
    *status = wrMissing(DB_STS_CURVE_NOT_FOUND);
    return;
  }
  std::memcpy(stored, curve, static_cast<std::size_t>(curve[1]) * 4);
  vertices[0] = pair[0];
  vertices[1] = pair[1];
  // Runs on the stored copy, which puts the length into its header; the next lines hand that
  // length back through the caller's blob as well.
  if ((*status = SgmDbCheckDegenerate(2, tolerance, stored, nullptr, 2, pair, nullptr, length, degenerate)) != 0) {
    wrDiscard(DB_REL_CURVE, key);
    *status = SGM_REPORT("(*status)", *status);
    return;
  }
  curve[kWrCurveLengthWord] = stored[kWrCurveLengthWord];
  *length = wrWordReal(stored, kWrCurveLengthWord);
  // A match needs both its vertices to have existed before, so the search runs only with two
  // existing ends, or with one when the curve closes on a single vertex. Passing existing = 0 is
  // therefore another way to force a new curve.
  if (alwaysCreate == 0 && (existing == 2 || (existing == 1 && pair[0] == pair[1]))) {
    int found = 0, foundId = 0;
    const int st = SgmDbFindDuplicateCurve(pair, tolerance, *degenerate, stored, &foundId, &found, sense);
    // A status of curve not found during the search means no match, not a failure.
    if (st != 0 && st != DB_STS_CURVE_NOT_FOUND) {
      wrDiscard(DB_REL_CURVE, key);
      *status = st;
      return;
    }
    // The unused record is given back and the caller gets the stored curve's id. Length and
    // degenerate still describe the new curve, not the stored one.
    if (found) {
      wrDiscard(DB_REL_CURVE, key);
      *reused = 1;
      *curveId = foundId;
      return;
    }
  }
  *sense = 0;
  if ((*status = m->insert(&key)) != 0) return;
  rec = wrRecordWords(key, kWrCurveRecordWords);
  if (!rec) {
    *status = wrMissing(DB_STS_CURVE_NOT_FOUND);
    return;
  }
  // The curve is an entity from here on, so a failure in the following steps deletes it by id
  // instead of releasing the key. The steps stop at the first failing status, and the caller is
  // given id 0.
  const int id = rec[0];
  *curveId = id;
  int st = EdsPsRegisterWrittenBlobs(2, id);
  if (st == 0) st = SgmDbAddCurveTopoRef(pair[0], id);
  if (st == 0) st = SgmDbAddCurveTopoRef(pair[1], id);
  if (st == 0) st = SgmDbTrackGeometry(1, curve, centre);
  if (st == 0) st = SgmDbTrackGeometryId(1, id);
  if (st != 0) {
    (void)DbDeleteCurveAndAssoc(id);
    *curveId = 0;
    *status = SGM_REPORT("(*status)", st);
  }
}

// The ordinary form of the call above, in which a matching stored curve may be reused.
void SgmDbCreateSurfaceCurve(int32_t* curve, float tolerance, const int pair[2], int existing, int* degenerate,
                             int* curveId, int* sense, int* reused, float* length, int* status) {
  SgmDbCreateSurfaceCurveEx(curve, tolerance, 0, pair, existing, degenerate, curveId, sense, reused, length, status);
}

// Writes a curve as an entity with a label of its own. The new record is prepared first; then the
// label is checked, vertices are found or made at the ends, and stored duplicates are searched.
// The outcome is one of three: the record is inserted, an unlabelled stored curve receives the
// label, or status SGM_STS_IDENTICAL returns the label of the curve already there. Until insert,
// each exit must release the record with wrDiscard.
void SgmDbWriteCurve(int32_t* blob, float tolerance, int* label, int* overwriteAll, int* refuseOverwriteAll,
                     int* duplicateAll, int* refuseDuplicateAll, int* status) {
  *status = 0;
  if (!blob) {
    *status = SGM_REPORT("((*status=( 38000000 + 3 )))", SGM_STS_BAD_INPUT);
    return;
  }
  // Counts past the blob's length, or reals that are not finite, are no curve to store.
  if (!SgmCurveRealsFinite(blob)) {
    *status = SGM_REPORT("((*status=( 38000000 + 450 )))", SGM_STS_CURVE_EVAL);
    return;
  }
  const int labelIn = *label;
  const RelationMethods* m = dbRelMethods(DB_REL_CURVE);
  RecordKey key{0, 0};
  if ((*status = m->allocate(0, &key)) != 0) {
    *status = SGM_REPORT("(*status)", *status);
    return;
  }
  float centre[3];
  int32_t* rec = wrRecordWords(key, kWrCurveRecordWords);
  if (!rec) {
    wrDiscard(DB_REL_CURVE, key);
    *status = wrMissing(DB_STS_CURVE_NOT_FOUND);
    return;
  }
  if (wrCurvePoint(blob, 0.5f, centre)) {
    wrDiscard(DB_REL_CURVE, key);
    *status = SGM_REPORT("((*status=( 38000000 + 450 )))", SGM_STS_CURVE_EVAL);
    return;
  }
  rec[1] = labelIn;
  rec[kWrCurveVertexCount] = 2;
  rec[kWrCurveSurfaceCount] = 0;
  std::memcpy(rec + kWrCurveCentre, centre, sizeof centre);
  if ((*status = m->allocate(blob[1], &key)) != 0) {
    wrDiscard(DB_REL_CURVE, key);
    *status = SGM_REPORT("(*status)", *status);
    return;
  }
  // Goes into the caller's blob and before the copy, so the stored curve and the vertices
  // evaluated from the blob further down share one position.
  SgmDbApplyGlobalTransform(2, blob);
  rec = wrRecordWords(key, kWrCurveRecordWords);
  int32_t* stored =
      rec ? wrRecordWords(wrKeyAt(rec, kWrCurveBlobKey), wrStoredWords(blob[1], kWrCurveLengthWord)) : nullptr;
  if (!stored) {
    wrDiscard(DB_REL_CURVE, key);
    *status = SGM_REPORT("(*status)", wrMissing(DB_STS_CURVE_NOT_FOUND));
    return;
  }
  std::memcpy(stored, blob, static_cast<std::size_t>(blob[1]) * 4);
  // The sign only picks the wording of messages: negative for a form 111 line.
  const int sign = stored[0] == 111 ? -1 : 1;

  // Only a positive label can clash. Overwriting deletes the old curve before the new one is
  // inserted, and a refusal is passed back without an error report, since it is the answer to a
  // question and not a failure. Label 0 or below skips the check.
  if (labelIn > 0) {
    const int st = SgmDbEntityExistsOk(2, labelIn, overwriteAll, refuseOverwriteAll);
    if (st == SGM_STS_LABEL_OVERWRITE) {
      if ((*status = DbDeleteCurveByLabel(labelIn)) != 0) {
        wrDiscard(DB_REL_CURVE, key);
        *status = SGM_REPORT("(*status)", *status);
        return;
      }
    } else if (st == SGM_STS_LABEL_REFUSED) {
      wrDiscard(DB_REL_CURVE, key);
      *status = st;
      return;
    } else if (st != 0) {
      wrDiscard(DB_REL_CURVE, key);
      *status = SGM_REPORT("(*status)", st);
      return;
    }
  }

  // Vertices at the ends, evaluated on the transformed blob.
  int pair[2] = {0, 0};
  float ends[6];
  int reusedEnds = 0;
  for (int e = 0; e < 2; ++e) {
    if (wrCurvePoint(blob, static_cast<float>(e), ends + 3 * e)) {
      wrDiscard(DB_REL_CURVE, key);
      *status = SGM_REPORT("((*status=( 38000000 + 450 )))", SGM_STS_CURVE_EVAL);
      return;
    }
    int zero[4] = {0, 0, 0, 0}, vertexLabel = 0, reused = 0;
    // Each call may write a point, and so move the blocks of the curve record. That is why rec,
    // vertices and stored are all fetched again after the loop.
    SgmDbWriteAsmGeometry(ends + 3 * e, tolerance, 1, &vertexLabel, &zero[0], &zero[1], &zero[2], &zero[3], blob[2],
                          &reused, &pair[e], status);
    if (*status) {
      wrDiscard(DB_REL_CURVE, key);
      *status = SGM_REPORT("(*status)", *status);
      return;
    }
    if (reused == 2) ++reusedEnds;
  }
  rec = wrRecordWords(key, kWrCurveRecordWords);
  int32_t* vertices = rec ? wrRecordWords(wrKeyAt(rec, kWrCurveVertexKey), kWrCurveVertexWords) : nullptr;
  stored = rec ? wrRecordWords(wrKeyAt(rec, kWrCurveBlobKey), wrStoredWords(blob[1], kWrCurveLengthWord)) : nullptr;
  if (!vertices || !stored) {
    wrDiscard(DB_REL_CURVE, key);
    *status = SGM_REPORT("(*status)", wrMissing(DB_STS_CURVE_NOT_FOUND));
    return;
  }
  vertices[0] = pair[0];
  vertices[1] = pair[1];
  float measure = 0;
  int degenerate = 0;
  // The evaluated ends are passed in, so the chord is measured between the same positions the
  // vertices were made from.
  if ((*status = SgmDbCheckDegenerate(2, tolerance, stored, ends, 2, pair, nullptr, &measure, &degenerate)) != 0) {
    wrDiscard(DB_REL_CURVE, key);
    *status = SGM_REPORT("(*status)", *status);
    return;
  }
  blob[kWrCurveLengthWord] = stored[kWrCurveLengthWord];

  int found = 0, foundId = 0, orientation = 0;
  // A duplicate needs two vertices that were there before. With one reused end the search still
  // runs when the ends coincide exactly, because the second end of a closed curve finds the point
  // just written for the first.
  if (reusedEnds == 2 || (reusedEnds == 1 && wrDistance(ends, ends + 3) == 0)) {
    const int st = SgmDbFindDuplicateCurve(pair, tolerance, degenerate, stored, &foundId, &found, &orientation);
    if (st != 0 && st != DB_STS_CURVE_NOT_FOUND) {
      wrDiscard(DB_REL_CURVE, key);
      *status = st;
      return;
    }
  }
  int foundLabel = 0;
  if (found) (void)DbGetCurveLabelFromId(foundId, &foundLabel);
  // A result of 0 means the duplicate is not wanted: the new record is dropped and the caller gets
  // the stored curve's label. Any other result goes on, possibly to a second copy.
  if (found && SgmDbDuplicateGeometry(2 * sign, foundLabel, duplicateAll, refuseDuplicateAll) == 0) {
    wrDiscard(DB_REL_CURVE, key);
    *status = SGM_STS_IDENTICAL;
    *label = foundLabel;
    return;
  }
  *label = labelIn;
  // The match is an unlabelled curve, such as the edge of a surface, so it is given the label and
  // no second curve is stored. Label 0 asks for the next free one. A caller's negative label does
  // not come here and leads to an insert.
  if (found && *label >= 0 && foundLabel < 0) {
    int newLabel = *label;
    if (newLabel == 0 && (*status = DbQueryNextCurveLabel(&newLabel)) != 0) {
      wrDiscard(DB_REL_CURVE, key);
      return;
    }
    wrDiscard(DB_REL_CURVE, key);
    if ((*status = SgmDbModifyCrv(1, foundId, newLabel, nullptr, nullptr)) != 0) return;
    if ((*status = wrAddToCurrentGroup(DB_GRP_CURVE, foundId)) != 0) return;
    *label = newLabel;
    return;
  }
  if ((*status = m->insert(&key)) != 0) {
    *status = SGM_REPORT("(*status)", *status);
    return;
  }
  rec = wrRecordWords(key, kWrCurveRecordWords);
  if (!rec) {
    *status = SGM_REPORT("(*status)", wrMissing(DB_STS_CURVE_NOT_FOUND));
    return;
  }
  const int id = rec[0];
  // The label is read back from the inserted record instead of being taken from labelIn, and this
  // value is what the caller and the message below receive.
  const int newLabel = rec[1];
  int st = EdsPsRegisterWrittenBlobs(2, id);
  if (st == 0) st = SgmDbAddCurveTopoRef(pair[0], id);
  if (st == 0) st = SgmDbAddCurveTopoRef(pair[1], id);
  if (st == 0) st = SgmDbTrackGeometry(1, blob, centre);
  if (st == 0) st = SgmDbTrackGeometryId(1, id);
  if (st == 0) st = wrAddToCurrentGroup(DB_GRP_CURVE, id);
  if (st != 0) {
    (void)DbDeleteCurveAndAssoc(id);
    *status = SGM_REPORT("(*status)", st);
    return;
  }
  if (degenerate) *status = SgmDbReportDegenerateEntity(2 * sign, degenerate, newLabel);
  *label = newLabel;
}

// Writes an untrimmed surface with its corner points and four edge curves. The order matters:
// corners first, then edges that refer to them, then the surface record that lists the edges, and
// after insert the references from the edges back to the surface. Duplicates are looked for only
// when all four edges turned out to be stored already. Points and curves written before a failure
// are not removed by the later exits, which release the surface record only.
void SgmDbWriteSurface(int32_t* blob, float tolerance, int* label, int* overwriteAll, int* refuseOverwriteAll,
                       int* duplicateAll, int* refuseDuplicateAll, int* status) {
  *status = 0;
  if (!blob) {
    *status = SGM_REPORT("(*status = ( 38000000 + 3 ))", SGM_STS_BAD_INPUT);
    return;
  }
  // A blob holding a surface of the solid modeller is written as its refit.
  std::vector<int32_t> refitted;
  // From here blob may point into refitted, so that vector has to live until the function ends.
  // Values handed back through the blob, such as the area, then go to the refit.
  if ((*status = SgmRefitCadFaceSurface(blob, tolerance, &refitted, &blob)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  // Counts past the blob's length, or reals that are not finite, are no surface to store.
  if (!SgmSurfaceRealsFinite(blob)) {
    *status = SGM_REPORT("(*status=( 38000000 + 451 ))", SGM_STS_SURFACE_EVAL);
    return;
  }
  const int labelIn = *label;
  const RelationMethods* m = dbRelMethods(DB_REL_SURFACE);
  RecordKey key{0, 0};
  if ((*status = m->allocate(0, &key)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  float centre[3];
  int32_t* rec = wrRecordWords(key, kWrSurfaceRecordWords);
  if (!rec) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("*status", wrMissing(DB_STS_SURFACE_NOT_FOUND));
    return;
  }
  if (wrSurfacePoint(blob, 0.5, 0.5, centre)) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("(*status=( 38000000 + 451 ))", SGM_STS_SURFACE_EVAL);
    return;
  }
  rec[1] = labelIn;
  rec[kWrSurfaceEdgeCount] = 4;
  rec[kWrSurfaceSolidCount] = 0;
  std::memcpy(rec + kWrSurfaceCentre, centre, sizeof centre);
  // A blob at an address that is not a multiple of 8 is stored with one
  // word between its header and its data, so that the stored data keep the
  // 8-byte alignment; CAD faces and patch networks with data code 5 are
  // stored as given.
  const int headerWords = blob[5];
  const bool pad = reinterpret_cast<std::uintptr_t>(blob) % 8 != 0 && blob[0] != 1010 && blob[0] != 1035 &&
                   !(blob[0] == 1003 && headerWords >= 1 && headerWords <= blob[1] && blob[headerWords - 1] == 5) &&
                   headerWords >= 2 && headerWords - 1 <= blob[1];
  // One word more than the blob when it is padded. Later fetches of the stored copy ask for the
  // same size.
  if ((*status = m->allocate(blob[1] + (pad ? 1 : 0), &key)) != 0) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("*status", *status);
    return;
  }
  SgmDbApplyGlobalTransform(3, blob);
  rec = wrRecordWords(key, kWrSurfaceRecordWords);
  int32_t* stored = rec ? wrRecordWords(wrKeyAt(rec, kWrSurfaceBlobKey),
                                        wrStoredWords(std::int64_t{blob[1]} + (pad ? 1 : 0), kWrSurfaceAreaWord))
                        : nullptr;
  int32_t* edges = rec ? wrRecordWords(wrKeyAt(rec, kWrSurfaceEdgeKey), kWrSurfaceEdgeWords) : nullptr;
  if (!stored || !edges) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("*status", wrMissing(DB_STS_SURFACE_NOT_FOUND));
    return;
  }
  // Placeholder entries, each with curve 0, loop 1 and sense 0, keep the list well formed until
  // the real ones replace them once the curves exist.
  for (int e = 0; e < 4; ++e) {
    edges[3 * e] = 0;
    edges[3 * e + 1] = 1;
    edges[3 * e + 2] = 0;
  }
  // The header length in word 5 is 1-based, so the header proper has headerWords - 1 words. The
  // zero goes in right behind it, and both length words grow by one so that readers of the stored
  // copy find the data at its new place.
  if (pad) {
    const std::size_t head = static_cast<std::size_t>(headerWords - 1);
    std::memcpy(stored, blob, head * 4);
    stored[head] = 0;
    std::memcpy(stored + head + 1, blob + head, (static_cast<std::size_t>(blob[1]) - head) * 4);
    stored[1] = blob[1] + 1;
    stored[5] = headerWords + 1;
  } else {
    std::memcpy(stored, blob, static_cast<std::size_t>(blob[1]) * 4);
  }
  const int sign = stored[0] == 1009 ? -1 : 1;

  if (labelIn > 0) {
    const int st = SgmDbEntityExistsOk(3, labelIn, overwriteAll, refuseOverwriteAll);
    if (st == SGM_STS_LABEL_OVERWRITE) {
      if ((*status = DbDeleteSurfaceByLabel(labelIn)) != 0) {
        wrDiscard(DB_REL_SURFACE, key);
        *status = SGM_REPORT("*status", *status);
        return;
      }
    } else if (st == SGM_STS_LABEL_REFUSED) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = st;
      return;
    } else if (st != 0) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = SGM_REPORT("*status", st);
      return;
    }
  }
  const int form1042 = SgmBlobIsForm1042Based(blob);

  // Corners 0 (0, 0), 1 (0, 1), 2 (1, 1), 3 (1, 0).
  static const double kCorner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // A corner's flag is 2 for a point that existed and 0 for a new one; the edge loop later raises
  // 0 to 1 for corners already used by an edge.
  int corner[4] = {0, 0, 0, 0}, cornerFlag[4] = {0, 0, 0, 0};
  for (int c = 0; c < 4; ++c) {
    float p[3];
    if (wrSurfacePoint(blob, kCorner[c][0], kCorner[c][1], p)) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = SGM_REPORT("(*status=( 38000000 + 451 ))", SGM_STS_SURFACE_EVAL);
      return;
    }
    int zero[4] = {0, 0, 0, 0}, vertexLabel = 0;
    SgmDbWriteAsmGeometry(p, tolerance, 1, &vertexLabel, &zero[0], &zero[1], &zero[2], &zero[3], blob[2],
                          &cornerFlag[c], &corner[c], status);
    if (*status) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = SGM_REPORT("*status", *status);
      return;
    }
  }

  std::vector<std::vector<int32_t>> edgeBlobs(4);
  // Each edge runs from its first corner to its second in the direction of the rising parameter:
  // edge 0 is u = 0, edge 1 is v = 1, edge 2 is u = 1 and edge 3 is v = 0. Hence edge 2 is listed
  // as corner 3 to corner 2.
  static const int kEnds[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
  int edgeIds[4] = {0, 0, 0, 0}, edgeSense[4] = {0, 0, 0, 0}, edgeReused[4] = {0, 0, 0, 0};
  float edgeLength[4] = {0, 0, 0, 0};
  int degenerateEdges = 0, reusedEdges = 0;
  try {
    for (int e = 0; e < 4; ++e) {
      const int a = kEnds[e][0], b = kEnds[e][1];
      const int existing = (cornerFlag[a] != 0) + (cornerFlag[b] != 0);
      // The buffer is sized by SgmForm110Words for this surface and has at least 64 words. It is
      // kept until after insert, when the new edges are bound to the surface id.
      edgeBlobs[e].assign(static_cast<std::size_t>(std::max(SgmForm110Words(blob[1]), 64)), 0);
      SgmDbBuildSurfaceEdgeCurve(e, tolerance, sign, blob, edgeBlobs[e].data());
      const int pair[2] = {corner[a], corner[b]};
      int degenerate = 0;
      SgmDbCreateSurfaceCurve(edgeBlobs[e].data(), tolerance, pair, existing, &degenerate, &edgeIds[e], &edgeSense[e],
                              &edgeReused[e], &edgeLength[e], status);
      if (*status) {
        wrDiscard(DB_REL_SURFACE, key);
        *status = SGM_REPORT("*status", *status);
        return;
      }
      degenerateEdges += degenerate;
      reusedEdges += edgeReused[e];
      // Marks the corners of the edge just written, so that a later edge can find it. Take a new
      // surface closed in v: corner 1 falls on 0 and 3 on 2. Edge 1 is written with one existing
      // end, so no search runs. For edge 3, corner 0 has been marked by edge 0 and corner 3 is
      // flagged 2, which makes two existing ends, and the search finds edge 1. Unmarked, corner 0
      // would count as new and the seam would be stored twice.
      const int marks[4][2] = {{0, 1}, {2, 2}, {3, 3}, {-1, -1}};
      for (int c : marks[e])
        if (c >= 0 && cornerFlag[c] != 2) cornerFlag[c] = 1;
    }
  } catch (const std::bad_alloc&) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("(*status=( 1000000 + 25 ))", SGM_STS_NO_MEMORY);
    return;
  }
  // Writing points and curves allocates records, so the pointers taken before the loops are stale
  // by now.
  rec = wrRecordWords(key, kWrSurfaceRecordWords);
  stored = rec ? wrRecordWords(wrKeyAt(rec, kWrSurfaceBlobKey),
                               wrStoredWords(std::int64_t{blob[1]} + (pad ? 1 : 0), kWrSurfaceAreaWord))
               : nullptr;
  edges = rec ? wrRecordWords(wrKeyAt(rec, kWrSurfaceEdgeKey), kWrSurfaceEdgeWords) : nullptr;
  if (!stored || !edges) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("*status", wrMissing(DB_STS_SURFACE_NOT_FOUND));
    return;
  }
  // Built in a local array because it serves twice: it is copied into the stored edge list and
  // handed to DbCloseSurface for the comparison.
  int32_t items[12];
  for (int e = 0; e < 4; ++e) {
    items[3 * e] = edgeIds[e];
    items[3 * e + 1] = 1;
    items[3 * e + 2] = edgeSense[e];
  }
  std::memcpy(edges, items, sizeof items);
  float measure = 0;
  int degenerate = 0;
  // Passing the edge ids and lengths lets the check recognise a surface folded onto one edge or
  // collapsed between two equal ones.
  if ((*status = SgmDbCheckDegenerate(3, tolerance, stored, nullptr, 4, edgeIds, edgeLength, &measure, &degenerate)) !=
      0) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("*status", *status);
    return;
  }
  blob[kWrSurfaceAreaWord] = stored[kWrSurfaceAreaWord];

  void* foundRecord = nullptr;
  int found = 0;
  // A stored surface can match only if it uses the same four curves, so a single new edge rules
  // out a duplicate and saves the search.
  if (reusedEdges == 4) {
    if ((*status = DbCloseSurface(4, items, tolerance, degenerate, stored, &foundRecord, &found)) != 0) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = SGM_REPORT("*status", *status);
      return;
    }
  }
  // The id and label are copied out at once, before releasing the new record or writing anything
  // else can disturb the block foundRecord points into.
  const int foundId = found ? static_cast<int32_t*>(foundRecord)[0] : 0;
  const int foundLabel = found ? static_cast<int32_t*>(foundRecord)[1] : 0;
  if (found && SgmDbDuplicateGeometry(3 * sign, foundLabel, duplicateAll, refuseDuplicateAll) == 0) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_STS_IDENTICAL;
    *label = foundLabel;
    return;
  }
  *label = labelIn;
  // As with curves, an unlabelled match receives the label. This is not done when the match is a
  // trimmed surface, whose full extent differs from the one being written, or when the new surface
  // is based on form 1042.
  if (found && *label >= 0 && foundLabel < 0 && !SgmTrmSfTrueById(foundId) && !form1042) {
    int newLabel = *label;
    wrDiscard(DB_REL_SURFACE, key);
    if (newLabel == 0 && (*status = DbQueryNextSurfaceLabel(&newLabel)) != 0) return;
    if ((*status = SgmDbModifySurface(1, foundId, newLabel, nullptr, 0, nullptr, nullptr, nullptr)) != 0) return;
    if ((*status = wrAddToCurrentGroup(DB_GRP_SURFACE, foundId)) != 0) return;
    *label = newLabel;
    return;
  }
  // A collapsed surface is not tested for planarity and keeps the planarity word that came with
  // its blob.
  if (!degenerate) {
    int planar = 0;
    if ((*status = SgmCalcSurfacePlanar(stored, tolerance, &planar)) != 0) {
      wrDiscard(DB_REL_SURFACE, key);
      return;
    }
    rec = wrRecordWords(key, kWrSurfaceRecordWords);
    stored = rec ? wrRecordWords(wrKeyAt(rec, kWrSurfaceBlobKey),
                                 wrStoredWords(std::int64_t{blob[1]} + (pad ? 1 : 0), kWrSurfaceAreaWord))
                 : nullptr;
    if (!stored) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = SGM_REPORT("*status", wrMissing(DB_STS_SURFACE_NOT_FOUND));
      return;
    }
    stored[kWrSurfacePlanarWord] = planar;
  }
  if ((*status = m->insert(&key)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  rec = wrRecordWords(key, kWrSurfaceRecordWords);
  if (!rec) {
    *status = SGM_REPORT("*status", wrMissing(DB_STS_SURFACE_NOT_FOUND));
    return;
  }
  const int id = rec[0];
  const int newLabel = rec[1];
  int st = EdsPsRegisterWrittenBlobs(3, id);
  if (degenerate && st == 0) {
    st = SgmDbTrackGeometry(2, blob, centre);
    if (st == 0) st = SgmDbTrackGeometry(3, blob, centre);
    if (st == 0) st = SgmDbTrackGeometryId(2, id);
    if (st == 0) st = SgmDbTrackGeometryId(3, id);
  }
  for (int e = 0; e < 4 && st == 0; ++e) st = SgmDbAddSurfaceTopoRef(edgeIds[e], id);
  // Only edges made by this call are bound to the surface, and only when their blob is a form 110
  // curve. A reused edge keeps the definition it was stored with.
  for (int e = 0; e < 4 && st == 0; ++e)
    if (!edgeReused[e] && edgeBlobs[e][0] == 110) st = SgmDbBindEdgeCurveToSurface(edgeIds[e], edgeBlobs[e].data(), id);
  if (st == 0) st = wrAddToCurrentGroup(DB_GRP_SURFACE, id);
  if (st != 0) {
    (void)DbDeleteSurfaceAndAssoc(id);
    *status = SGM_REPORT("*status", st);
    return;
  }
  // One collapsed edge is common, as at the tip of a cone, and is not reported; two or more are.
  // The message comes last, when the final label is known.
  if (degenerateEdges >= 2) *status = SgmDbReportDegenerateEntity(3 * sign, degenerateEdges, newLabel);
  *label = newLabel;
}

// ---- trimmed surfaces ----------------------------------------------------------------

namespace {

// The parent surface embedded in a trimmed blob (1002): D + D[1] - 1.
int32_t* wrTrimParent(int32_t* blob) {
  // Finds the same place as wrParentSubBlob does for form 1002, but answers null in place of a
  // status and does not handle composites.
  if (!blob || blob[0] != 1002) return nullptr;
  const int h = blob[5];
  if (h < 2 || h + 1 > blob[1]) return nullptr;
  int32_t* d = blob + h - 1;
  const long long q = static_cast<long long>(h - 1) + d[1] - 1;
  if (d[1] < 7 || q + 28 > blob[1]) return nullptr;
  return blob + q;
}

// The loops of a structure in writing order: along next, then child.
std::vector<SgmTrimLoop*> wrTrimLoops(SgmTrimSurf* surf) {
  // The count of nloops also bounds the walk, so a list that is longer than declared, or linked in
  // a ring, still ends.
  std::vector<SgmTrimLoop*> loops;
  for (SgmTrimLoop* l = surf->firstLoop; l && static_cast<int>(loops.size()) < surf->nloops;
       l = l->next ? l->next : l->child)
    loops.push_back(l);
  return loops;
}

// A vertex at the curve's parameter t: an existing point within the
// tolerance or a new one; reused 2 for an existing one.
int wrEdgeVertex(const int32_t* curve, float t, float tolerance, int company, int* id, int* reused) {
  float p[3];
  if (wrCurvePoint(curve, t, p)) return SGM_STS_CURVE_EVAL;
  int zero[4] = {0, 0, 0, 0}, label = 0, status = 0;
  SgmDbWriteAsmGeometry(p, tolerance, 1, &label, &zero[0], &zero[1], &zero[2], &zero[3], company, reused, id, &status);
  return status;
}

// A blob at an address that is not a multiple of 8 is stored with one word
// between its header and its data (never CAD faces).
bool wrNeedsPad(const int32_t* blob) {
  // The same test as in SgmDbWriteSurface, without its exception for form 1003. The header length
  // is checked against the blob so that the copy cannot start outside it.
  const int headerWords = blob[5];
  return reinterpret_cast<std::uintptr_t>(blob) % 8 != 0 && blob[0] != 1010 && blob[0] != 1035 && headerWords >= 2 &&
         headerWords - 1 <= blob[1];
}

void wrCopyBlob(int32_t* stored, const int32_t* blob, bool pad) {
  if (!pad) {
    std::memcpy(stored, blob, static_cast<std::size_t>(blob[1]) * 4);
    return;
  }
  // With 100 words and header length 29, words 0 to 27 are copied, word 28 becomes 0, and the
  // remaining 72 words go to 29 onwards. The stored length is then 101 and the header length 30.
  const std::size_t head = static_cast<std::size_t>(blob[5] - 1);
  std::memcpy(stored, blob, head * 4);
  stored[head] = 0;
  std::memcpy(stored + head + 1, blob + head, (static_cast<std::size_t>(blob[1]) - head) * 4);
  stored[1] = blob[1] + 1;
  stored[5] = blob[5] + 1;
}

}  // namespace

// The id is written even when the status is not 0, so callers must test the status first.
int SgmDbGetMaxSurfaceId(int* id) {
  int32_t max = 0;
  const int st = mDbGetMaxSurfaceId(&max);
  *id = max;
  return st;
}

// Tells whether the trimmed region runs all the way round a closed parent. Words 22 and 23 of the
// parent flag closure in u and v, and D[2] to D[5] hold the region's u and v ranges. A range of 0
// to 1 counts as spanning, one of 0.1 to 0.95 does not. Only then can an edge lie on the seam, so
// SgmDbCreateLoopCurves asks this before it tests edges.
int SgmTrimSurfSpansPeriod(const int32_t* blob, int* spans) {
  *spans = 0;
  int32_t* parent = wrTrimParent(const_cast<int32_t*>(blob));
  if (!parent) return 0;
  const int32_t* d = blob + blob[5] - 1;
  const float u0 = wrWordReal(d, 2), u1 = wrWordReal(d, 3), v0 = wrWordReal(d, 4), v1 = wrWordReal(d, 5);
  if (parent[22] && std::fabs(u1 - u0) > 0.999995f)
    *spans = 1;
  else if (parent[23] && std::fabs(v1 - v0) > 0.999995f)
    *spans = 1;
  return 0;
}

// Tells whether a form 110 edge runs along the line where its closed parent meets itself, that is
// with the closed parameter fixed at 0 or 1. U is tested if the parent is closed in u, otherwise
// v. Other curve forms, open parents and layouts that do not fit give seam 0 with status 0.
int SgmTrimEdgeOnSeam(const int32_t* blob, const int32_t* curve, int* seam) {
  *seam = 0;
  const int32_t* parent = wrTrimParent(const_cast<int32_t*>(blob));
  if (!parent || !curve || curve[0] != 110 || curve[1] < 25) return 0;
  const bool closedU = parent[22] != 0, closedV = parent[23] != 0;
  if (!closedU && !closedV) return 0;
  const int fixed = closedU ? 1 : 2;
  // Here the curve is an isoparametric line: word 23 names the fixed parameter and word 24 its
  // value, which must be exactly 0 or 1.
  if (curve[21] == 1) {
    const float value = wrWordReal(curve, 24);
    if (curve[23] == fixed && (value == 0.0f || value == 1.0f)) *seam = 1;
    return 0;
  }
  if (curve[21] != 2) return 0;
  // Here the curve has n segments of eight words each, four for u and then four for v, starting at
  // word n + 25. With n = 2 the u words start at 27 and 35, the v words at 31 and 39, and the blob
  // must hold at least 43 words.
  const long long n = curve[23];
  if (n < 1 || n + 25 + 8 * n > curve[1]) return 0;
  const int off = fixed == 1 ? 0 : 4;
  const float value = wrWordReal(curve, static_cast<int>(n + 25 + off));
  const float kNear = 0.000005f;
  if (std::fabs(value) > kNear && std::fabs(value - 1.0f) > kNear) return 0;
  // The first two words of every segment must stay within 0.000005 of the starting value, so a
  // curve that merely begins on the seam and then leaves it is not taken for a seam edge.
  for (long long s = 0; s < n; ++s) {
    const int w = static_cast<int>(n + 25 + 8 * s + off);
    if (std::fabs(wrWordReal(curve, w) - value) > kNear || std::fabs(wrWordReal(curve, w + 1) - value) > kNear)
      return 0;
  }
  *seam = 1;
  return 0;
}

// A face is collapsed when none of its stored edges is longer than the tolerance; the first longer
// edge settles it. It uses the length word written by SgmDbCheckDegenerate. An empty list gives 1.
int SgmDbFaceEdgesDegenerate(int count, const int* curveIds, float tolerance, int* degenerate) {
  *degenerate = 1;
  for (int i = 0; i < count; ++i) {
    const int32_t* curve = nullptr;
    if (int st = DbGetCurveBlob(curveIds[i], &curve)) return st;
    if (wrWordReal(curve, kWrCurveLengthWord) > tolerance) {
      *degenerate = 0;
      return 0;
    }
  }
  return 0;
}

// Writes the curves of one loop and fills one entry (curve id, loop number, sense) for each. The
// index, the reused count and the degenerate count run on over all loops of a face, so the caller
// sets them to 0 once. Edges must be listed in loop order, since each takes its start vertex from
// the end of the one before. On failure the entries made so far stay, and the caller drops the
// surface record.
void SgmDbCreateLoopCurves(int32_t* storedBlob, int form1042, SgmTrimLoop* loop, int loopNumber, float tolerance,
                           int* entries, int* reusedFlags, int* entry, int* reusedCount, int* degenerateCount,
                           int* status) {
  *status = 0;
  if (!storedBlob || !loop) {
    *status = SGM_REPORT("*status", SGM_STS_BAD_INPUT);
    return;
  }
  int spans = 0;
  SgmTrimSurfSpansPeriod(storedBlob, &spans);
  const int company = storedBlob[SGM_BLOB_COMPANY];
  const int loopStartEntry = *entry;
  int firstStart = 0, previousEnd = 0;
  std::vector<int32_t*> curves;
  // Gathers the curves into an array because the seam test needs the neighbours on both sides;
  // nedges bounds the walk of the list.
  for (SgmTrimEdge* e = loop->firstEdge; e && static_cast<int>(curves.size()) < loop->nedges; e = e->next)
    curves.push_back(e->curve);
  const int n = static_cast<int>(curves.size());
  for (int i = 0; i < n; ++i) {
    int32_t* curve = curves[static_cast<std::size_t>(i)];
    if (!curve) {
      *status = SGM_REPORT("*status", SGM_STS_BAD_INPUT);
      return;
    }
    SgmDbApplyGlobalTransform(2, curve);
    int seam = 0;
    if (spans) SgmTrimEdgeOnSeam(storedBlob, curve, &seam);
    if (storedBlob[0] == 1030) curve[SGM_BLOB_TRANSFORM_FLAG] = 0;

    int pair[2] = {0, 0}, existing = 0;
    for (int end = 0; end < 2; ++end) {
      // Sharing vertices keeps the loop closed even where the curve ends differ slightly. Three
      // edges give the pairs (A, B), (B, C) and (C, A): the last has both ends shared and
      // evaluates none. A shared vertex counts as existing, so a curve between two of them is
      // searched for. A loop of one edge evaluates both of its ends.
      if (end == 0 && i > 0) {
        pair[0] = previousEnd, ++existing;
      } else if (end == 1 && i == n - 1 && n > 1) {
        pair[1] = firstStart, ++existing;
      } else {
        int reused = 0;
        if ((*status = wrEdgeVertex(curve, end == 0 ? 0.0f : 1.0f, tolerance, company, &pair[end], &reused)) != 0) {
          *status = SGM_REPORT("*status", *status);
          return;
        }
        if (reused == 2) ++existing;
      }
    }
    if (i == 0) firstStart = pair[0];
    previousEnd = pair[1];

    const int q = *entry;
    int* item = entries + 3 * q;
    reusedFlags[q] = 0;
    int degenerate = 0, sense = 0;
    float length = 0;
    SgmDbCreateSurfaceCurve(curve, tolerance, pair, existing, &degenerate, &item[0], &sense, &reusedFlags[q], &length,
                            status);
    if (*status) {
      *status = SGM_REPORT("*status", *status);
      return;
    }
    item[2] = sense;
    // On a form 1042 base the same stored curve may not serve two entries of one face. If the
    // reused curve already appears in an earlier entry, of this loop or a previous one, the call
    // with alwaysCreate = 1 writes a separate curve.
    if (form1042 && reusedFlags[q]) {
      bool earlier = false;
      for (int k = 0; k < q && !earlier; ++k) earlier = entries[3 * k] == item[0];
      if (earlier) {
        item[0] = 0, reusedFlags[q] = 0, degenerate = 0, sense = 0;
        SgmDbCreateSurfaceCurveEx(curve, tolerance, 1, pair, existing, &degenerate, &item[0], &sense, &reusedFlags[q],
                                  &length, status);
        if (*status) {
          *status = SGM_REPORT("*status", *status);
          return;
        }
        item[2] = sense;
      }
    }
    // Two edges of a face can lie along a seam, close enough for the ordinary tolerance to mix
    // them up. So a reused curve on a seam is checked again, with the much tighter limit w.
    if (seam && reusedFlags[q]) {
      int count = 1, closest = 0;
      float deviation = 0;
      const int closeStatus = SgmUGetCloseCurves(curve, pair[0], pair[1], tolerance, 0, &count, &closest, &deviation);
      // The limit grows with the logarithm of the tolerance: for 0.01, t is 20 and w is 0.00005 *
      // ln 20, about 0.00015. Tolerances up to 0.0005 give t = 1, a logarithm of 0, and the floor
      // of 0.00001.
      const float t = tolerance > 0.0005f ? tolerance / 0.0005f : 1.0f;
      const float w = std::max(0.00005f * std::log(t), 0.00001f);
      // Past the first edge, the seam case is kept only if the curve coincides within w with the
      // edge before it or, failing that, the edge after it. The index wraps, so the last edge is
      // compared with the first. The first edge keeps the result of the parameter test.
      if (i > 0) {
        float d = 0;
        int flip = 0;
        SgmCvcomp1(curve, curves[static_cast<std::size_t>(i - 1)], tolerance, w, &d, &flip);
        if (d > w) {
          SgmCvcomp1(curve, curves[static_cast<std::size_t>((i + 1) % n)], tolerance, w, &d, &flip);
          seam = d <= w ? 1 : 0;
        }
      }
      if (closeStatus == 0 && count > 0 && closest > 0) {
        // The nearest stored curve is further away than w, so the edge gets a curve of its own.
        // Its vertices are looked up with w too, and existing = 0 keeps the search from picking up
        // the same stored curve again.
        if (deviation > w && seam) {
          int ownPair[2] = {0, 0}, reused = 0;
          for (int end = 0; end < 2; ++end) {
            if ((*status = wrEdgeVertex(curve, end == 0 ? 0.0f : 1.0f, w, company, &ownPair[end], &reused)) != 0) {
              *status = SGM_REPORT("*status", *status);
              return;
            }
          }
          item[0] = 0, reusedFlags[q] = 0, degenerate = 0, sense = 0;
          SgmDbCreateSurfaceCurve(curve, tolerance, ownPair, 0, &degenerate, &item[0], &sense, &reusedFlags[q], &length,
                                  status);
          if (*status) {
            *status = SGM_REPORT("*status", *status);
            return;
          }
          // Another stored curve is nearer than the one the search took first, so the entry
          // switches to it. Sense and the degenerate mark must then be worked out again, as they
          // described the earlier curve.
          item[2] = sense;
        } else if (closest != item[0]) {
          const int32_t* other = nullptr;
          if ((*status = SgmUGetCurveBlobById(closest, &other)) != 0) {
            *status = SGM_REPORT("*status", *status);
            return;
          }
          item[0] = closest;
          degenerate = tolerance > wrWordReal(other, kWrCurveLengthWord) ? 1 : 0;
          float d = 0;
          int flip = 0;
          SgmCvcomp(curve, other, tolerance, &d, &flip);
          item[2] = flip;
        }
      }
    }
    // Counted only now, because the steps above can turn a reused curve into a new one. The caller
    // compares this count with the number of edges to decide whether the whole face may already
    // exist.
    if (reusedFlags[q]) ++*reusedCount;
    if (degenerate) ++*degenerateCount;
    item[1] = loopNumber;
    ++*entry;
  }
  (void)loopStartEntry;
}

// The same for a surface that is not based on form 1042, so a stored curve may serve more than one
// entry.
void SgmDbCreateLoopCurvesStd(int32_t* storedBlob, SgmTrimLoop* loop, int loopNumber, float tolerance, int* entries,
                              int* reusedFlags, int* entry, int* reusedCount, int* degenerateCount, int* status) {
  SgmDbCreateLoopCurves(storedBlob, 0, loop, loopNumber, tolerance, entries, reusedFlags, entry, reusedCount,
                        degenerateCount, status);
}

// Writes a trimmed surface from its loop structure. It follows the order of SgmDbWriteSurface, but
// the edges come from the loops and their number is surf->nedges. reusedFlags must have room for
// that many values. The structure stays the caller's, yet its blob and edge curves are changed:
// they receive the global transform, and the parent its area and planarity. A negative label
// writes an unlabelled face, which is reused silently if it is stored already.
void SgmDbWriteTSStruct(SgmTrimSurf* surf, float tolerance, int* label, int* id, int* overwriteAll,
                        int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll, int* reusedFlags,
                        int* found, int* status) {
  *status = 0;
  *id = 0;
  *found = 0;
  if (!surf || !surf->blob) {
    *status = SGM_REPORT("*status", SGM_STS_BAD_INPUT);
    return;
  }
  auto* blob = const_cast<int32_t*>(surf->blob);
  const int labelIn = *label;
  const int nedges = surf->nedges;
  const RelationMethods* m = dbRelMethods(DB_REL_SURFACE);
  RecordKey key{0, 0};
  if ((*status = m->allocate(0, &key)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  int32_t* rec = wrRecordWords(key, kWrSurfaceRecordWords);
  float centre[3];
  if (!rec) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("*status", wrMissing(DB_STS_SURFACE_NOT_FOUND));
    return;
  }
  if (wrSurfacePoint(blob, 0.5, 0.5, centre)) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("*status", SGM_STS_SURFACE_EVAL);
    return;
  }
  rec[1] = labelIn;
  // Set before the second allocate, as the edge list that is fetched afterwards has three words
  // for each of these edges.
  rec[kWrSurfaceEdgeCount] = nedges;
  rec[kWrSurfaceSolidCount] = 0;
  std::memcpy(rec + kWrSurfaceCentre, centre, sizeof centre);
  const bool pad = wrNeedsPad(blob);
  if ((*status = m->allocate(blob[1] + (pad ? 1 : 0), &key)) != 0) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("*status", *status);
    return;
  }
  std::vector<SgmTrimLoop*> loops = wrTrimLoops(surf);
  std::vector<int> items(static_cast<std::size_t>(3 * std::max(nedges, 1)), 0);
  SgmDbApplyGlobalTransform(3, blob);
  // Fetches the record, the blob copy and, if asked, the edge list anew from the key. It is called
  // before first use and again after the loops, since writing curves can move all three.
  const auto storage = [&](int32_t** stored, int32_t** edges) {
    rec = wrRecordWords(key, kWrSurfaceRecordWords);
    *stored = rec ? wrRecordWords(wrKeyAt(rec, kWrSurfaceBlobKey),
                                  wrStoredWords(std::int64_t{blob[1]} + (pad ? 1 : 0), kWrSurfaceAreaWord))
                  : nullptr;
    if (edges) *edges = rec ? wrRecordWords(wrKeyAt(rec, kWrSurfaceEdgeKey), 3 * std::int64_t{nedges}) : nullptr;
    return *stored != nullptr && (!edges || *edges != nullptr);
  };
  int32_t *stored = nullptr, *edges = nullptr;
  if (!storage(&stored, &edges)) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("*status", wrMissing(DB_STS_SURFACE_NOT_FOUND));
    return;
  }
  wrCopyBlob(stored, blob, pad);

  if (labelIn > 0) {
    const int st = SgmDbEntityExistsOk(3, labelIn, overwriteAll, refuseOverwriteAll);
    if (st == SGM_STS_LABEL_OVERWRITE) {
      if ((*status = DbDeleteSurfaceByLabel(labelIn)) != 0) {
        wrDiscard(DB_REL_SURFACE, key);
        *status = SGM_REPORT("*status", *status);
        return;
      }
    } else if (st == SGM_STS_LABEL_REFUSED) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = st;
      return;
    } else if (st != 0) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = SGM_REPORT("*status", st);
      return;
    }
  }
  const int form1042 = SgmBlobIsForm1042Based(blob);

  // The stored copy moves as records are written; the loop writer gets a
  // private copy of it.
  std::vector<int32_t> storedCopy(stored, stored + stored[1]);
  int entry = 0, reusedCount = 0, degenerateCount = 0;
  for (std::size_t k = 0; k < loops.size(); ++k) {
    // Loops are numbered from 1 in the order of wrTrimLoops, and the same order is walked again
    // when the edges are bound to the new surface.
    SgmDbCreateLoopCurves(storedCopy.data(), form1042, loops[k], static_cast<int>(k) + 1, tolerance, items.data(),
                          reusedFlags, &entry, &reusedCount, &degenerateCount, status);
    if (*status) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = SGM_REPORT("*status", *status);
      return;
    }
  }
  const int written = entry;

  bool checked = false;
  int degenerate = 0;
  void* foundRecord = nullptr;
  // Only a face whose every edge was stored before can itself be stored already. It is collapsed
  // if every edge is; otherwise the stored lengths decide, since a reused curve's length can
  // differ from that of the curve given.
  if (reusedCount == written && written == nedges) {
    if (degenerateCount == nedges) {
      degenerate = 1;
    } else {
      std::vector<int> ids(static_cast<std::size_t>(nedges));
      for (int e = 0; e < nedges; ++e) ids[static_cast<std::size_t>(e)] = items[static_cast<std::size_t>(3 * e)];
      if ((*status = SgmDbFaceEdgesDegenerate(nedges, ids.data(), tolerance, &degenerate)) != 0) {
        wrDiscard(DB_REL_SURFACE, key);
        *status = SGM_REPORT("*status", *status);
        return;
      }
      checked = true;
    }
    if ((*status = DbCloseSurface(nedges, items.data(), tolerance, degenerate, blob, &foundRecord, found)) != 0) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = SGM_REPORT("*status", *status);
      return;
    }
    if (*found) *id = static_cast<int32_t*>(foundRecord)[0];
  }
  const int foundId = *found ? static_cast<int32_t*>(foundRecord)[0] : 0;
  const int foundLabel = *found ? static_cast<int32_t*>(foundRecord)[1] : 0;
  // Used on the exits that keep an existing surface after the edge lengths were checked. When a
  // new surface is inserted instead, its id is recorded under the positive kinds 2, 3 and 4.
  const auto clearTracking = [&]() {
    if (checked)
      for (int kind : {-2, -3, -4}) (void)SgmDbTrackGeometryId(kind, 0);
  };
  // With a label of 0 or more the duplicate question decides, as in the other writers. With a
  // negative label the stored face is simply taken: its id and label go back with status 0, and
  // nothing is inserted.
  if (*found && labelIn >= 0) {
    if (SgmDbDuplicateGeometry(3, foundLabel, duplicateAll, refuseDuplicateAll) == 0) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = SGM_STS_IDENTICAL;
      *label = foundLabel;
      clearTracking();
      return;
    }
  } else if (*found) {
    wrDiscard(DB_REL_SURFACE, key);
    *label = foundLabel;
    return;
  }
  *label = labelIn;
  // An unlabelled match receives the label, unless the surface is based on form 1042, which is
  // stored anew.
  if (*found && labelIn >= 0 && foundLabel < 0 && !form1042) {
    int newLabel = labelIn;
    wrDiscard(DB_REL_SURFACE, key);
    if (newLabel == 0 && (*status = DbQueryNextSurfaceLabel(&newLabel)) != 0) return;
    if ((*status = SgmDbModifySurface(1, foundId, newLabel, nullptr, 0, nullptr, nullptr, nullptr)) != 0) return;
    if ((*status = wrAddToCurrentGroup(DB_GRP_SURFACE, foundId)) != 0) return;
    *label = newLabel;
    clearTracking();
    return;
  }

  // Area and planarity into the stored copy; the caller's parent receives
  // the planarity and the parent's area.
  float area = 0, parentArea = 0;
  int planar = 0;
  // Measured on a copy, because the measuring overwrites the area word of the embedded parent.
  std::vector<int32_t> measured(blob, blob + blob[1]);
  if ((*status = SgmDbSurfaceAreaAndPlanarity(measured.data(), tolerance, degenerate, &area, &parentArea, &planar)) !=
      0) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("*status", *status);
    return;
  }
  if (!storage(&stored, &edges)) {
    wrDiscard(DB_REL_SURFACE, key);
    *status = SGM_REPORT("*status", wrMissing(DB_STS_SURFACE_NOT_FOUND));
    return;
  }
  wrSetWordReal(stored, kWrSurfaceAreaWord, area);
  stored[kWrSurfacePlanarWord] = planar;
  if (blob[0] == 1002) {
    if (int32_t* parent = wrTrimParent(blob)) {
      parent[kWrSurfacePlanarWord] = planar;
      wrSetWordReal(parent, kWrSurfaceAreaWord, parentArea);
    }
  }
  // A stored CAD face carries a number in D[1], set here to one more than the largest surface id
  // in use, and bit 8 is switched on in D[2]. This has to happen before insert, while the copy is
  // still being prepared.
  if (stored[0] == 1010) {
    int maxId = 0;
    if ((*status = SgmDbGetMaxSurfaceId(&maxId)) != 0) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = SGM_REPORT("*status", *status);
      return;
    }
    // The header length read back from the stored copy leaves its two words inside the block.
    const int32_t head = stored[5];
    // D[2] is word head + 1, so head may be at most the block's length minus 2. For a block of 100
    // words that is 98, which puts D[2] in word 99, the last one.
    if (head < 1 || head > blob[1] + (pad ? 1 : 0) - 2) {
      wrDiscard(DB_REL_SURFACE, key);
      *status = SGM_REPORT("*status",
                           dbRecordDamaged(wrKeyAt(rec, kWrSurfaceBlobKey), "holds a header length past its block"));
      return;
    }
    int32_t* d = stored + head - 1;
    d[1] = maxId + 1;
    d[2] |= 8;
  }
  // The list is filled in one go from items, after the last refetch and before insert, so the
  // inserted record never shows a partial edge list.
  std::memcpy(edges, items.data(), static_cast<std::size_t>(3 * nedges) * 4);
  if ((*status = m->insert(&key)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  rec = wrRecordWords(key, kWrSurfaceRecordWords);
  if (!rec) {
    *status = SGM_REPORT("*status", wrMissing(DB_STS_SURFACE_NOT_FOUND));
    return;
  }
  const int newId = rec[0];
  *id = newId;
  int st = EdsPsRegisterWrittenBlobs(3, newId);
  if (checked)
    for (int kind : {2, 3, 4})
      if (st == 0) st = SgmDbTrackGeometryId(kind, newId);
  for (int e = 0; e < nedges && st == 0; ++e)
    st = SgmDbAddSurfaceTopoRef(items[static_cast<std::size_t>(3 * e)], newId);
  int e = 0;
  // Walks loops and edges in the order the entries were made, so that e stays the index of the
  // matching entry. It must advance for skipped edges too, which is why it is stepped in the loop
  // header. Reused curves and forms other than 110 are passed over.
  for (SgmTrimLoop* loop : loops) {
    int k = 0;
    for (SgmTrimEdge* edge = loop->firstEdge; edge && k < loop->nedges && st == 0; edge = edge->next, ++k, ++e) {
      if (reusedFlags[e] || !edge->curve || edge->curve[0] != 110) continue;
      // The edge of a composite trimmed surface keeps the curve it was
      // written with.
      if (blob[0] != 1030) st = SgmDbBindEdgeCurveToSurface(items[static_cast<std::size_t>(3 * e)], edge->curve, newId);
    }
  }
  if (st != 0) {
    (void)DbDeleteSurfaceAndAssoc(newId);
    *id = 0;
    *status = SGM_REPORT("*status", st);
    return;
  }
  // Faces written with a negative label stay out of the current group. The surface is kept if
  // adding to the group fails; only the status tells.
  if (labelIn >= 0 && (st = wrAddToCurrentGroup(DB_GRP_SURFACE, newId)) != 0) *status = SGM_REPORT("*status", st);
  // Fetched once more, since the steps after insert write to the database and may have moved the
  // record the label is read from.
  rec = wrRecordWords(key, kWrSurfaceRecordWords);
  if (!rec) {
    *status = SGM_REPORT("*status", wrMissing(DB_STS_SURFACE_NOT_FOUND));
    return;
  }
  *label = rec[1];
}

namespace {

// The blob a trimmed-surface writer stores: a CAD face (1010) as its
// general-surface image, any other blob through SgmRefitCadFaceSurface; a
// made blob is held in *held.
int wrTrimmedBlobToWrite(int32_t* blob, float tolerance, std::vector<int32_t>* held, int32_t** toWrite) {
  *toWrite = nullptr;
  // The blob in *toWrite can belong to *held, so the caller must keep that vector alive while it
  // uses the pointer. A CAD face with no image gives status 1 and a null *toWrite.
  if (blob[0] != 1010) return SgmRefitCadFaceSurface(blob, tolerance, held, toWrite);
  if (SgmCadFaceTrimmedImage(blob, held) != 0 || held->empty()) return 1;
  *toWrite = held->data();
  return 0;
}

}  // namespace

// Turns a blob into the loop structure that SgmDbWriteTSStruct works on, and owns everything
// needed for that: the converted blob, the structure and the reuse flags. The structure is freed
// on every path after it has been made, whether the write succeeded or not.
void SgmDbWriteTrimmedBlob(int32_t* blob, float tolerance, int* label, int* id, int* overwriteAll,
                           int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll, int* found,
                           int* status) {
  std::vector<int32_t> held;
  if ((*status = wrTrimmedBlobToWrite(blob, tolerance, &held, &blob)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  if (!SgmSurfaceRealsFinite(blob)) {
    *status = SGM_REPORT("(*status=( 38000000 + 451 ))", SGM_STS_SURFACE_EVAL);
    return;
  }
  SgmTrimSurf* surf = nullptr;
  SgmTrimSurfFromBlob(blob, 0, &surf, status);
  // A missing structure with status 0 is also treated as a failure, so the code below can rely on
  // surf.
  if (*status || !surf) {
    if (*status == 0) *status = SGM_STS_BAD_INPUT;
    *status = SGM_REPORT("*status", *status);
    return;
  }
  std::vector<int> flags;
  try {
    // One flag per edge and at least one, so that data() gives a usable address even for a surface
    // without edges.
    flags.assign(static_cast<std::size_t>(std::max(surf->nedges, 1)), 0);
  } catch (const std::bad_alloc&) {
    SgmFreeTrimmedSurface(surf);
    *status = SGM_REPORT("(*status=( 1000000 + 25 ))", SGM_STS_NO_MEMORY);
    return;
  }
  SgmDbWriteTSStruct(surf, tolerance, label, id, overwriteAll, refuseOverwriteAll, duplicateAll, refuseDuplicateAll,
                     flags.data(), found, status);
  SgmFreeTrimmedSurface(surf);
}

void SgmDbWriteTrimmedSurface(int32_t* blob, float tolerance, int* label, int* overwriteAll, int* refuseOverwriteAll,
                              int* duplicateAll, int* refuseDuplicateAll, int* status) {
  *status = 0;
  if (!blob) {
    *status = SGM_REPORT("*status", SGM_STS_BAD_INPUT);
    return;
  }
  // A negative label would mean an unlabelled face that is silently replaced by a stored match.
  // Raising it to 0 makes this call write a labelled surface, with the next free label if a match
  // is adopted.
  if (*label < 0) *label = 0;
  int id = 0, found = 0;
  SgmDbWriteTrimmedBlob(blob, tolerance, label, &id, overwriteAll, refuseOverwriteAll, duplicateAll, refuseDuplicateAll,
                        &found, status);
  // An identical surface and a refused label are outcomes the caller handles, so they pass through
  // without an error report.
  if (*status && *status != SGM_STS_IDENTICAL && *status != SGM_STS_LABEL_REFUSED)
    *status = SGM_REPORT("*status", *status);
}
