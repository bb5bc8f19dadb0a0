/*
 * Reads the loops and edges of trimmed-surface blobs and turns an edge into a curve-on-surface
 * blob. Positions are checked once by locate; edgeTable and pointList then walk to a loop, and
 * edgePoints combines them to find an edge's segment records. On these rest the count queries, the
 * curve extraction, a linked structure of surface, loops and edges that owns its curve blobs, and
 * a writer that stores the parent and the edge curves in the database. For CAD surfaces the counts
 * and sgmdbextedgts go through the face's topology instead.
 */
#include "sgm/sgmtrimedge.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "db/geometry/geomtopo.h"
#include "db/util/dbgeom.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmstatus.h"
#include "geom/eval/geotessurf.h"
#include "sgm/sgmwrite.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kRecordWords = 12;

// Where the trim data of a blob lie, every position checked against the
// length of the blob that holds them.
struct TrimData {
  const int32_t* origin = nullptr;  // blob holding the data (header words)
  long long words = 0;              // its length
  long long d = 0;                  // 0-based index of D in origin
  long long parent = 0;             // 0-based index of the parent sub-blob
  int parentWords = 0;
  int loops = 0;
  bool composite = false;
};

bool locate(const int32_t* blob, TrimData* t) {
  if (blob == nullptr) return false;
  if (blob[0] != SGM_FORM_TRIMMED_SURFACE && blob[0] != SGM_FORM_COMPOSITE_TRIM_SURFACE) return false;
  int offset = 0;
  const int32_t* origin = nullptr;
  // The offset is 1-based and counts within origin, so the later reads of trim data and header
  // words must use origin, not the blob passed in.
  if (SgmBlobGetParentOffset(blob, &offset, &origin) != 0 || origin == nullptr || offset < 1) return false;
  t->origin = origin;
  t->words = origin[1];
  t->d = offset - 1;
  t->composite = blob[0] == SGM_FORM_COMPOSITE_TRIM_SURFACE;
  // The six words at D must fit before the loop count and the parent's offset are read from them.
  if (t->d + 6 > t->words) return false;
  t->loops = origin[t->d];
  // The stored offset is 1-based from D: with d 40 and the word 100 the parent starts at index
  // 139. It must lie behind the six words of D, and its header must fit before its length word is
  // read.
  const long long p = t->d + origin[t->d + 1] - 1;
  if (t->loops < 0 || p <= t->d + 5 || p + SGM_SURFACE_HEADER - 1 > t->words) return false;
  t->parent = p;
  t->parentWords = origin[p + 1];
  if (t->parentWords < SGM_SURFACE_HEADER - 1 || p + t->parentWords > t->words) return false;
  return true;
}

// The edge table of loop `loop` (1-based): its index in origin, or -1.
long long edgeTable(const TrimData& t, int loop) {
  if (loop < 1 || loop > t.loops) return -1;
  // The edge tables follow the parent directly, each an edge count and then one segment count per
  // edge. If loop 1 has 3 edges, the table of loop 2 starts 4 words after that of loop 1.
  long long at = t.parent + t.parentWords;
  for (int i = 1; i <= loop; ++i) {
    if (at >= t.words) return -1;
    const int e = t.origin[at];
    if (e < 0 || at + 1 + e > t.words) return -1;
    if (i == loop) return at;
    at += 1 + e;
  }
  return -1;
}

// Index of the trim-point list of loop `loop` (its count word), or -1.
long long pointList(const TrimData& t, int loop) {
  // The point lists lie between the six words of D and the parent, each a count word and 12 words
  // per record. With 5 records in loop 1, the count word of loop 2 is 61 words further on.
  long long at = t.d + 6;
  for (int i = 1; i <= loop; ++i) {
    if (at >= t.parent) return -1;
    const int n = t.origin[at];
    // Widening before the product keeps a large count from overflowing int and slipping past the
    // bound.
    if (n < 0 || at + 1 + static_cast<long long>(kRecordWords) * n > t.parent) return -1;
    if (i == loop) return at;
    at += 1 + static_cast<long long>(kRecordWords) * n;
  }
  return -1;
}

// First point record (0-based index) and point count of edge k of a loop,
// or false.
bool edgePoints(const TrimData& t, int loop, int k, long long* first, int* count) {
  const long long table = edgeTable(t, loop);
  const long long list = pointList(t, loop);
  if (table < 0 || list < 0) return false;
  const int h = t.origin[table];
  if (k < 1 || k > h) return false;
  // The segments of a loop's edges are stored one after another, so g is the 1-based number of the
  // edge's first segment. For segment counts 2, 3, 1 and k 3, g is 6 and the record starts at list
  // + 61.
  long long g = 1;
  for (int i = 1; i < k; ++i) g += t.origin[table + i];
  const int n = t.origin[table + k];
  if (n < 1 || g + n - 1 > t.origin[list]) return false;
  *first = list + 1 + kRecordWords * (g - 1);
  *count = n;
  return true;
}

// Failures give 0 as well, so callers cannot tell a face without loops from one that could not be
// read.
int cadLoopCount(const int32_t* blob) {
  int face = 0;
  if (SgmBlobGetModelTagEntity(blob, &face) != 0 || face <= 0) return 0;
  int loops = 0, edges = 0, st = 0;
  SgmDbGetNumLoopsFace(face, 0, &loops, &edges, nullptr, &st);
  return st == 0 && loops > 0 ? loops : 0;
}

void freeEdges(SgmTrimEdge* e) {
  while (e != nullptr) {
    // The link must be read before the edge that holds it is freed.
    SgmTrimEdge* next = e->next;
    if (e->extra != nullptr) MEM_FREE(SGM_TRIM_APP, e->extra);
    if (e->curve != nullptr) MEM_FREE(SGM_TRIM_APP, e->curve);
    MEM_FREE(SGM_TRIM_APP, e);
    e = next;
  }
}

void freeLoops(SgmTrimLoop* l) {
  // Loops link to their child and next loops; both chains are walked with
  // an explicit stack so that long chains use no call depth.
  std::vector<SgmTrimLoop*> stack;
  if (l != nullptr) stack.push_back(l);
  while (!stack.empty()) {
    SgmTrimLoop* cur = stack.back();
    stack.pop_back();
    freeEdges(cur->firstEdge);
    // SgmEstablishLoop sets one of child and next and clears the other, and the parent link is not
    // followed, so a loop is reached once.
    if (cur->child != nullptr) stack.push_back(cur->child);
    if (cur->next != nullptr) stack.push_back(cur->next);
    MEM_FREE(SGM_TRIM_APP, cur);
  }
}

template <class T>
T* allocZeroed(int* status) {
  void* p = MEM_ALLOC(SGM_TRIM_APP, sizeof(T));
  if (p == nullptr) {
    *status = SGM_STS_TRIM_NO_MEMORY;
    return nullptr;
  }
  // The zero fill gives the null links and null curve that freeEdges and freeLoops rely on when a
  // structure is given up half built.
  std::memset(p, 0, sizeof(T));
  *status = 0;
  return static_cast<T*>(p);
}

// Blob words are integers; the copy stores the float's bits unchanged, where an assignment would
// convert the value.
void putReal(int32_t* w, float f) { std::memcpy(w, &f, sizeof f); }

}  // namespace

SgmTrimSurf* SgmAllocTrimSurf(int* status) { return allocZeroed<SgmTrimSurf>(status); }
SgmTrimLoop* SgmAllocTrimLoop(int* status) { return allocZeroed<SgmTrimLoop>(status); }
SgmTrimEdge* SgmAllocTrimEdge(int* status) { return allocZeroed<SgmTrimEdge>(status); }

SgmTrimEdge* SgmEstablishEdge(SgmTrimLoop* loop, SgmTrimEdge* previous, int loopNumber, int edgeNumber, int* status) {
  SgmTrimEdge* e = SgmAllocTrimEdge(status);
  if (e == nullptr) return nullptr;
  // Without a loop or surface the blob is null, which SgmTrimEdgeCurve rejects, so the call fails
  // with its status.
  const int32_t* blob = loop != nullptr && loop->surf != nullptr ? loop->surf->blob : nullptr;
  int32_t* curve = nullptr;
  const int st = SgmTrimEdgeCurve(blob, loopNumber, edgeNumber, &curve);
  if (st != 0) {
    if (curve != nullptr) MEM_FREE(SGM_TRIM_APP, curve);
    MEM_FREE(SGM_TRIM_APP, e);
    *status = st;
    return nullptr;
  }
  e->loop = loop;
  e->prev = previous;
  // The edge joins the chain only after its curve exists, so a failure leaves the previous edge as
  // it was. From then on the edge owns the curve block, and freeEdges releases both.
  if (previous != nullptr) previous->next = e;
  e->curve = curve;
  *status = 0;
  return e;
}

SgmTrimLoop* SgmEstablishLoop(SgmTrimSurf* surf, SgmTrimLoop* previous, int linkKind, int edgeCount, int value,
                              int loopKind, int loopNumber, int* status) {
  SgmTrimLoop* l = SgmAllocTrimLoop(status);
  if (l == nullptr) return nullptr;
  l->surf = surf;
  if (linkKind != SGM_TRIM_LINK_LEVEL && linkKind != SGM_TRIM_LINK_SIBLING) {
    MEM_FREE(SGM_TRIM_APP, l);
    *status = -1;
    return nullptr;
  }
  SgmTrimEdge* last = nullptr;
  for (int k = 1; k <= edgeCount; ++k) {
    SgmTrimEdge* e = SgmEstablishEdge(l, last, loopNumber, k, status);
    if (e == nullptr) {
      // The edge that failed was never linked, so this chain holds just the earlier ones.
      freeEdges(l->firstEdge);
      MEM_FREE(SGM_TRIM_APP, l);
      return nullptr;
    }
    if (l->firstEdge == nullptr) l->firstEdge = e;
    last = e;
  }
  // Linking waits until the edges are built, so a failed loop never hangs on previous. A level
  // link makes the loop a child with a parent pointer; a sibling link sets next and leaves the new
  // loop's parent null.
  if (previous != nullptr) {
    if (linkKind == SGM_TRIM_LINK_LEVEL) {
      previous->child = l;
      previous->next = nullptr;
      l->parent = previous;
    } else {
      previous->next = l;
      previous->child = nullptr;
    }
  }
  l->nedges = edgeCount;
  l->value = value;
  l->kind = loopKind;
  *status = 0;
  return l;
}

void SgmFreeTrimmedSurface(SgmTrimSurf* surf) {
  if (surf == nullptr) return;
  freeLoops(surf->firstLoop);
  MEM_FREE(SGM_TRIM_APP, surf);
}

void SgmTrimSurfFromBlob(const int32_t* blob, int /*unused*/, SgmTrimSurf** surf, int* status) {
  *surf = nullptr;
  if (blob == nullptr) {
    *status = SGM_STS_NO_BLOB;
    return;
  }
  SgmTrimSurf* s = SgmAllocTrimSurf(status);
  if (s == nullptr) return;
  s->state = 0;
  // The structure keeps the caller's pointer and does not free it, so the blob must stay valid
  // while its edges are still being built.
  s->blob = blob;
  const int n = sgmdbqtsnlps(blob);
  if (n == 0) {
    SgmFreeTrimmedSurface(s);
    *status = SGM_STS_TRIM_NO_LOOPS;
    return;
  }
  SgmTrimLoop* last = nullptr;
  int total = 0;
  for (int i = 1; i <= n; ++i) {
    const int e = sgmdbqedlp(blob, i);
    int st = 0;
    SgmTrimLoop* l = nullptr;
    if (e == 0)
      st = SGM_STS_TRIM_NO_LOOPS;
    else
      l = SgmEstablishLoop(s, last, i == 1 ? SGM_TRIM_LINK_LEVEL : SGM_TRIM_LINK_SIBLING, e, 0,
                           i == 1 ? SGM_TRIM_LOOP_OUTER : SGM_TRIM_LOOP_INNER, i, &st);
    if (l == nullptr) {
      SgmFreeTrimmedSurface(s);
      *status = st;
      return;
    }
    // Hooking up the first loop at once lets SgmFreeTrimmedSurface reach the finished loops when a
    // later one fails. Loop 1 is the outer one; the others follow it through next as inner loops.
    if (i == 1) s->firstLoop = l;
    last = l;
    total += e;
  }
  s->nloops = n;
  s->nedges = total;
  *surf = s;
  *status = 0;
}

// Gives 0 for a null blob, another form or data that fail the checks of locate, as well as for a
// surface without loops.
int sgmdbqtsnlps(const int32_t* blob) {
  if (blob == nullptr) return 0;
  if (blob[0] == SGM_FORM_MDC_SURFACE) return cadLoopCount(blob);
  TrimData t;
  return locate(blob, &t) ? t.loops : 0;
}

int sgmdbqedlp(const int32_t* blob, int loop) {
  if (blob == nullptr || loop < 1) return 0;
  if (blob[0] == SGM_FORM_MDC_SURFACE) {
    const int n = cadLoopCount(blob);
    int face = 0;
    if (n < loop || SgmBlobGetModelTagEntity(blob, &face) != 0) return 0;
    // The loop count is asked first because the second query writes one edge count per loop into
    // this array.
    std::vector<int> perLoop(static_cast<size_t>(n), 0);
    int loops = n, edges = 0, st = 0;
    SgmDbGetNumLoopsFace(face, 1, &loops, &edges, perLoop.data(), &st);
    return st == 0 ? perLoop[static_cast<size_t>(loop - 1)] : 0;
  }
  TrimData t;
  if (!locate(blob, &t)) return 0;
  const long long table = edgeTable(t, loop);
  return table < 0 ? 0 : t.origin[table];
}

// The edge is counted in stored order, without regard to the direction word; a caller working in
// the surface's own order must turn the number first. The position returned is 1-based within the
// blob that holds the trim data.
void sgmdbqedlp2(const int32_t* blob, const int* loop, const int* edge, int* count, int* position, int* failed) {
  *count = 0;
  *position = 0;
  *failed = 1;
  TrimData t;
  long long first = 0;
  int n = 0;
  if (!locate(blob, &t) || !edgePoints(t, *loop, *edge, &first, &n)) return;
  *count = n;
  *position = static_cast<int>(first + 1);
  *failed = 0;
}

// An upper estimate, not the exact length. With 200 parent words and 5 points it gives 303; past
// the header CurveFitSegmentsA writes 4 + 9 * 5 + 200 = 249 words, which leaves 54 for the header.
long long SgmTrimEdgeCurveWords(int parentWords, int points) {
  return static_cast<long long>(parentWords) + 13LL * points + 38;
}

int CurveFitSegmentsA(int count, int coordinates, const int32_t* points, const int32_t* parent, int company,
                      int transformFlag, const int32_t* matrix, int32_t* out) {
  // Checked before anything is written. The parent's length word must cover at least a surface
  // header, because that many words are copied from it.
  if (count < 1 || coordinates != 3 || points == nullptr || parent == nullptr || out == nullptr ||
      parent[1] < SGM_SURFACE_HEADER - 1)
    return 1;
  const int form = SGM_FORM_CURVE_ON_SURFACE, noMatrix = 0;
  int header = 0;
  SGM_BLOB_HEADER_INIT_22(&form, &company, &noMatrix, nullptr, &header, out);
  int32_t* d = out + header - 1;
  // For count 2, j is 23: three leading words, three breakpoints in d[3] to d[5], sixteen segment
  // words in d[6] to d[21], then the surface from d[22].
  const int j = 4 + count + 8 * count + 1;  // 1-based position of the carried surface
  d[0] = 2;
  d[1] = j;
  d[2] = count;
  // One breakpoint more than segments, evenly spaced from 0 to 1: count 4 gives 0, 0.25, 0.5, 0.75
  // and 1.
  for (int i = 0; i <= count; ++i) putReal(d + 3 + i, static_cast<float>(i) / static_cast<float>(count));
  int32_t* seg = d + count + 4;
  // Of each 12-word record the first 8 are kept, the u and v Hermite values; the segment's u and v
  // ranges at its end are left out.
  for (int i = 0; i < count; ++i) std::memcpy(seg + 8 * i, points + kRecordWords * i, 8 * sizeof(int32_t));
  std::memcpy(d + j - 1, parent, static_cast<size_t>(parent[1]) * sizeof(int32_t));
  out[SGM_BLOB_WORDS] = header - 1 + j - 1 + parent[1];
  // The header was started without a matrix, so both the matrix and its flag have to be set here.
  if (transformFlag != 0 && matrix != nullptr) {
    std::memcpy(out + SGM_BLOB_MATRIX, matrix, 12 * sizeof(int32_t));
    out[SGM_BLOB_TRANSFORM_FLAG] = 1;
  }
  return 0;
}

namespace {

// The curve of edge `edge` of loop `loop` of a CAD face, from the face's
// topology: the stored curve blob with its direction word set to the sense
// of the face's first use of it.
int cadFaceEdgeCurve(const int32_t* blob, int loop, int edge, int32_t* curve, long long capacity) {
  int face = 0;
  if (SgmBlobGetModelTagEntity(blob, &face) != 0 || face <= 0) return 1;
  const int loops = cadLoopCount(blob);
  if (loop < 1 || loop > loops || edge < 1) return 1;
  std::vector<int> perLoop(static_cast<size_t>(loops), 0);
  int nLoops = loops, total = 0, st = 0;
  SgmDbGetNumLoopsFace(face, 1, &nLoops, &total, perLoop.data(), &st);
  if (st != 0 || edge > perLoop[static_cast<size_t>(loop - 1)]) return 1;
  std::vector<int> loopOf(static_cast<size_t>(total)), ids(static_cast<size_t>(total)), senses(ids.size());
  if (total < 1 || SgmDbGetGFaceEdgeIds(face, 0, total, loopOf.data(), ids.data(), senses.data()) != 0) return 1;
  // Edges are numbered through all loops of the face. With 4 edges in loop 1, edge 2 of loop 2 has
  // index 6; its entry of three words starts at word 15 with the curve id.
  int index = edge;
  for (int i = 0; i + 1 < loop; ++i) index += perLoop[static_cast<size_t>(i)];
  std::vector<int32_t> entries;
  if (DbGeomRecordItems(mDbGetSurfaceReadKeyId, face, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 3, &entries) !=
          0 ||
      3LL * index > static_cast<long long>(entries.size()))
    return 1;
  const int curveId = entries[static_cast<size_t>(3 * (index - 1))];
  const int32_t* stored = nullptr;
  // The stored length is compared with the capacity before the copy, so a curve that does not fit
  // fails the call and leaves the buffer untouched.
  if (SgmUGetCurveBlobById(curveId, &stored) != 0 || stored == nullptr || stored[1] > capacity) return 1;
  std::memcpy(curve, stored, static_cast<size_t>(stored[1]) * sizeof(int32_t));
  for (int i = 0; i < total; ++i)
    if (ids[static_cast<size_t>(i)] == curveId) {
      curve[SGM_BLOB_DIRECTION] = senses[static_cast<size_t>(i)];
      break;
    }
  return 0;
}

}  // namespace

int sgmdbextedgts(const int32_t* blob, int loop, int edge, int32_t* curve, long long capacity) {
  if (blob != nullptr && curve != nullptr && blob[0] == SGM_FORM_MDC_SURFACE)
    return cadFaceEdgeCurve(blob, loop, edge, curve, capacity);
  TrimData t;
  if (curve == nullptr || !locate(blob, &t)) return 1;
  if (loop < 1 || loop > t.loops) return 1;
  const long long table = edgeTable(t, loop);
  if (table < 0) return 1;
  const int h = t.origin[table];
  const int reversed = t.origin[SGM_BLOB_DIRECTION] != 0;
  // On a reversed surface the edges count from the end: with 4 edges, edge 1 is stored edge 4. The
  // curve is then marked reversed too, so the order of edges and their direction agree.
  const int k = reversed ? h - edge + 1 : edge;
  if (edge < 1 || k < 1 || k > h) return 1;
  long long first = 0;
  int n = 0;
  if (!edgePoints(t, loop, k, &first, &n)) return 1;
  // A composite's curve carries the whole origin blob, header words included, so no transform is
  // passed on. Otherwise just the parent sub-blob is carried, and origin's flag and matrix must go
  // to the curve.
  const int32_t* parent = t.composite ? t.origin : t.origin + t.parent;
  const int transform = t.composite ? 0 : t.origin[SGM_BLOB_TRANSFORM_FLAG];
  // The test uses the estimate, so a buffer that would hold the finished curve but is smaller than
  // SgmTrimEdgeCurveWords is refused.
  if (SgmTrimEdgeCurveWords(parent[1], n) > capacity) return 1;
  if (CurveFitSegmentsA(n, 3, t.origin + first, parent, t.origin[SGM_BLOB_COMPANY], transform,
                        t.origin + SGM_BLOB_MATRIX, curve) != 0)
    return 1;
  if (reversed) curve[SGM_BLOB_DIRECTION] = 1;
  return 0;
}

int SgmTrimEdgeCurve(const int32_t* blob, int loop, int edge, int32_t** curve) {
  *curve = nullptr;
  TrimData t;
  if (!locate(blob, &t)) return 1;
  long long first = 0;
  int n = 0;
  const long long table = edgeTable(t, loop);
  if (table < 0) return 1;
  const int h = t.origin[table];
  // Must turn the edge number just as sgmdbextedgts does; otherwise the block would be sized for
  // another edge's segment count.
  const int k = t.origin[SGM_BLOB_DIRECTION] != 0 ? h - edge + 1 : edge;
  if (!edgePoints(t, loop, k, &first, &n)) return 1;
  const int parentWords = t.composite ? t.origin[1] : t.parentWords;
  const long long words = SgmTrimEdgeCurveWords(parentWords, n);
  auto* c = static_cast<int32_t*>(MEM_ALLOC(SGM_TRIM_APP, static_cast<unsigned>(words * sizeof(int32_t))));
  if (c == nullptr) return 1;
  // The estimate exceeds what is written, so zeroing gives the unused tail defined contents.
  std::memset(c, 0, static_cast<size_t>(words) * sizeof(int32_t));
  if (sgmdbextedgts(blob, loop, edge, c, words) != 0) {
    MEM_FREE(SGM_TRIM_APP, c);
    return 1;
  }
  *curve = c;
  return 0;
}

int SgmUWriteTrimSurfParts(const int32_t* blob, float tolerance, int* curveFlag1, int* curveFlag2, int* curveFlag3,
                           int* curveFlag4, int* surfaceFlag1, int* surfaceFlag2, int* surfaceFlag3,
                           int* surfaceFlag4) {
  constexpr long long kWorkWords = 64000;
  if (blob == nullptr) return SGM_STS_NO_BLOB;
  // A part the database already holds in identical form counts as written.
  auto written = [](int st) { return st == 0 || st == SGM_STS_IDENTICAL; };
  TrimData t;
  bool parentWritten = false;
  if (locate(blob, &t)) {
    // The writer gets a copy of the parent's words, so the caller's blob is not handed to it.
    std::vector<int32_t> parent(t.origin + t.parent, t.origin + t.parent + t.parentWords);
    int label = 0, st = 0;
    SgmDbWriteSurface(parent.data(), tolerance, &label, surfaceFlag1, surfaceFlag2, surfaceFlag3, surfaceFlag4, &st);
    parentWritten = written(st);
  }
  if (!parentWritten) std::printf("Not able to write parent of trimmed surface.\n");
  std::vector<int32_t> work(static_cast<size_t>(kWorkWords));
  const int loops = sgmdbqtsnlps(blob);
  for (int i = 1; i <= loops; ++i) {
    const int edges = sgmdbqedlp(blob, i);
    for (int j = 1; j <= edges; ++j) {
      int count = 0, position = 0, failed = 1;
      // j is the number in the surface's order, which sgmdbextedgts expects; sgmdbqedlp2 wants the
      // stored number k.
      const int k = blob[SGM_BLOB_DIRECTION] != 0 ? edges - j + 1 : j;
      sgmdbqedlp2(blob, &i, &k, &count, &position, &failed);
      const int parentWords = t.composite ? t.origin[1] : t.parentWords;
      // After this message sgmdbextedgts makes the same comparison and refuses the edge, so the
      // work array is not overrun and the edge is reported as not written. A parent of 1000 words
      // leaves room for 4843 points.
      if (failed == 0 && SgmTrimEdgeCurveWords(parentWords, count) > kWorkWords)
        std::printf("FATAL ERROR: Overwriting static space in SgmUWriteTrimSurfParts !!!\n");
      bool ok = sgmdbextedgts(blob, i, j, work.data(), kWorkWords) == 0;
      if (ok) {
        int label = 0, st = 0;
        SgmDbWriteCurve(work.data(), tolerance, &label, curveFlag1, curveFlag2, curveFlag3, curveFlag4, &st);
        ok = written(st);
      }
      if (!ok) std::printf("Not able to write edge %d of loop %d of trimmed surface.\n", j, i);
    }
  }
  // Parts that could not be written are only printed; a nonzero result means a null blob.
  return 0;
}

int SgmDbIsSurfaceForm1042Based(int surfaceId) {
  if (surfaceId <= 0) return 0;
  const int32_t* blob = nullptr;
  // A blob that cannot be read gives the same 0 as a surface of another kind; the printed status
  // is the one difference.
  if (const int st = SgmUGetSurfaceBlobById(surfaceId, &blob)) {
    std::printf("SgmUGetSurfaceBlobById, status=%d\n", st);
    return 0;
  }
  return SgmBlobIsForm1042Based(blob);
}

int SgmDbGetTesSurfaceV2Data(int surfaceId, int* form, int* baseForm, int* count, double* value, int* firstCount,
                             const void** firstArray, int* secondCount, const void** secondArray) {
  *form = *baseForm = *count = *firstCount = *secondCount = 0;
  *value = 0.0;
  *firstArray = *secondArray = nullptr;
  if (surfaceId <= 0) {
    std::printf("input data error.\n");
    return -1;
  }
  const int32_t* blob = nullptr;
  if (const int st = SgmUGetSurfaceBlobById(surfaceId, &blob)) {
    std::printf("SgmUGetSurfaceBlobById, status=%d\n", st);
    return st;
  }
  *form = blob[0];
  const int32_t* base = blob;
  TrimData t;
  // A trimmed surface is judged by its parent. If locate fails, base stays the trimmed blob itself
  // and the form test below turns it down, with both form outputs already set.
  if (blob[0] == SGM_FORM_TRIMMED_SURFACE && locate(blob, &t)) base = t.origin + t.parent;
  *baseForm = base[0];
  if (base[0] != SGM_SURFACE_FORM_TESSELLATED_V2) {
    std::printf("the parent_surf is not a tes_surface_v2.\n");
    return -1;
  }
  // The geometry pointer is 1-based. Ten words must fit, since the double read below takes words 8
  // and 9 of the record.
  const long long start = SgmDbGetBlobGeometryPtr(base) - 1;
  const long long words = base[SGM_BLOB_WORDS];
  if (start < SGM_SURFACE_HEADER - 1 || start + 10 > words) {
    std::printf("tes_surf_blob == NULL \n");
    return -1;
  }
  const int32_t* record = base + start;
  *firstCount = record[0];
  *secondCount = record[1];
  // Words 2 and 3 are byte offsets from the start of the record, not word indexes. The arrays
  // returned point into the blob itself, so they last no longer than it does and are not the
  // caller's to free.
  const auto* bytes = reinterpret_cast<const unsigned char*>(record);
  *firstArray = bytes + record[2];
  *secondArray = bytes + record[3];
  *count = record[6];
  // Copied bytewise because a word position in the blob need not be aligned for a double.
  std::memcpy(value, record + 8, sizeof *value);
  return 0;
}
