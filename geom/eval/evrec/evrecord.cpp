// Evaluator records: building from packed arrays and release by type.
#include "geom/eval/evrec/evrecord.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Turns a packed array of doubles into a tree of heap records for curves and surfaces, and frees
// such trees by their type field. SgmBuildEvaluatorRecord reads the header, picks a layout by type
// and calls c_crv_make for nested curves or itself for a nested surface. Until a surface is
// complete, an EvReleaseList holds what a later failure has to undo. After success the caller
// holds the record and hands it to evcrvf or evsrff, whose cases must match what the builders
// allocate.
int evInt(double x) { return static_cast<int>(std::trunc(x)); }

// Allocations of the builders, with a kind for release on failure: 1 plain
// block, 2 curve record, 3 surface record.
class EvReleaseList {
 public:
  // The capacity is only reserved, not enforced: staying within it keeps add from reallocating in
  // the middle of a build.
  explicit EvReleaseList(size_t capacity) { entries_.reserve(capacity); }
  // Null blocks are skipped, so a builder can add an allocation first and test it afterwards.
  void add(void* block, int kind) {
    if (block != nullptr) entries_.push_back({block, kind});
  }
  // Undoes a build, newest entry first. A kind 1 entry frees just that block and not what it
  // points to, so a nested record needs an entry of its own and must appear once, or it would be
  // freed twice.
  void releaseAll() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->kind == 2)
        evcrvf(static_cast<EvCurveRecord*>(it->block));
      else if (it->kind == 3)
        evsrff(static_cast<EvSurfaceRecord*>(it->block));
      else
        SgmTaggedFree(it->block, "evrelease");
    }
    // Emptying the list makes a second call harmless.
    entries_.clear();
  }

 private:
  struct Entry {
    void* block;
    int kind;
  };
  std::vector<Entry> entries_;
};

// Allocates with calloc and then constructs in place, so the default member initialisers take
// effect, such as slotCount 4 or span -1. The object is later released with plain free and no
// destructor runs, so T must stay trivially destructible.
template <class T>
T* evNew(const char* tag) {
  void* p = SgmTaggedCalloc(1, sizeof(T), tag);
  return p == nullptr ? nullptr : new (p) T();
}

// Returns a private copy that the caller owns. The extra byte keeps the request above zero for n =
// 0, so null means a failed allocation and not an empty array.
double* evCopy(const double* src, size_t n, const char* tag) {
  auto* d = static_cast<double*>(SgmTaggedMalloc(n * sizeof(double) + 1, tag));
  if (d != nullptr && n > 0) std::memcpy(d, src, n * sizeof(double));
  return d;
}

// The 12 reals of a circular arc in block order from 12 array reals: block
// 0, 1, 5 from array 0, 1, 2; 2..4 from 3..5; 6..11 from 6..11.
void evArcBlock(const double* a, double* b) {
  // The two arrays must not overlap: b[5] is written before a[5] is read, so an in-place reorder
  // would lose a value.
  b[0] = a[0], b[1] = a[1], b[5] = a[2];
  b[2] = a[3], b[3] = a[4], b[4] = a[5];
  for (int i = 6; i < 12; ++i) b[i] = a[i];
}

// Rows of a grid of `rows` x `width` doubles over one block.
double** evRowTable(double* block, int rows, size_t width, const char* tag) {
  // Allocates only the pointer table; the block stays a separate allocation that the release code
  // reaches through t[0]. With width 12, t[1] points at block + 12 and t[2] at block + 24. On null
  // the caller still holds the block.
  auto** t = static_cast<double**>(SgmTaggedCalloc(rows > 0 ? rows : 1, sizeof(double*), tag));
  if (t != nullptr)
    for (int r = 0; r < rows; ++r) t[r] = block + r * width;
  return t;
}

// A nested curve at position `at`; adds it to the list. False when it fails.
bool evNestedCurve(const double* packed, size_t at, EvReleaseList& list, int* status, EvCurveRecord** out) {
  EvCurveRecord* c = nullptr;
  // c_crv_make cleans up after itself when it fails, so there is nothing to list in that case and
  // *out keeps its old value.
  c_crv_make(packed + at, status, &c);
  if (*status != 0) return false;
  list.add(c, 2);
  *out = c;
  return true;
}

// Position 2 of a packed curve holds its total length, header included, so adding this to the
// curve's start gives the start of the next item. The builders read it after c_crv_make has
// accepted the curve, which means the length has already been checked against the type.
size_t evLength(const double* packed, size_t at) { return static_cast<size_t>(evInt(packed[at + 2])); }

// Frees the network with its nested curves. It also accepts a partly built object, which is why
// each table is tested before its entries are read.
void evFreeNetwork(EvNetworkSurface* o) {
  if (o == nullptr) return;
  for (int i = 0; i < o->m && o->curvesM != nullptr; ++i) evcrvf(o->curvesM[i]);
  for (int i = 0; i < o->n && o->curvesN != nullptr; ++i) evcrvf(o->curvesN[i]);
  SgmTaggedFree(o->realsN, "ev2450:1");
  SgmTaggedFree(o->realsM, "ev2450:2");
  // Entry 0 of a row table is the start of the shared block, so the block has to go before the
  // table that leads to it.
  if (o->records != nullptr) SgmTaggedFree(o->records[0], "ev2450:3");
  SgmTaggedFree(o->records, "ev2450:4");
  if (o->points != nullptr) SgmTaggedFree(o->points[0], "ev2450:3");
  SgmTaggedFree(o->points, "ev2450:4");
  SgmTaggedFree(o->work19, "ev2450:4.5");
  if (o->patchMarks != nullptr) SgmTaggedFree(o->patchMarks[0], "ev2450:5");
  SgmTaggedFree(o->patchMarks, "ev2450:6");
  SgmTaggedFree(o->work40, "ev2450:7");
  SgmTaggedFree(o->curvesM, "ev2450");
  SgmTaggedFree(o->curvesN, "ev2450");
  SgmTaggedFree(o, "ev2450:8");
}

// Also serves as the cleanup of ev43p0_create, so any member may still be null here.
void evFreeSplineSurface(EvSplineSurface* o) {
  if (o == nullptr) return;
  SgmFreeIfSet(o->uKnots);
  SgmFreeIfSet(o->vKnots);
  if (o->rows != nullptr) SgmFreeIfSet(o->rows[0]);
  SgmFreeIfSet(o->rows);
  // Slots that were not reached by a failed build are still zero from calloc, so their pointers
  // are null and are skipped.
  for (int s = 0; s < o->slotCount && o->slots != nullptr; ++s) {
    SgmFreeIfSet(o->slots[s].block);
    SgmFreeIfSet(o->slots[s].rows);
  }
  SgmFreeIfSet(o->slots);
  SgmFreeIfSet(o);
}

// The curve network of type 24 from its packed data at `at` (S); the
// nested curves are entered into the list. Null with *status set when a
// curve fails.
EvNetworkSurface* evBuildNetwork(const double* p, size_t at, EvReleaseList& list, int* status) {
  // Layout from here: m, n, the m curves, the n curves, n reals, m reals, 7 m n record reals, 3 m
  // n point reals. With m = 3 and n = 2 the tail is 2 + 3 + 42 + 18 = 65 doubles.
  const int m = evInt(p[at]), n = evInt(p[at + 1]);
  // Negative counts return null with *status still 0; the caller turns a null result into status
  // 1.
  if (m < 0 || n < 0) return nullptr;
  // The curves wait in local vectors while the list owns them. They enter the object only once
  // every allocation has succeeded, so there is one owner at a time on the failure path.
  std::vector<EvCurveRecord*> cm(m), cn(n);
  size_t pos = at + 2;
  for (int i = 0; i < m; ++i) {
    if (!evNestedCurve(p, pos, list, status, &cm[i])) return nullptr;
    pos += evLength(p, pos);
  }
  for (int i = 0; i < n; ++i) {
    if (!evNestedCurve(p, pos, list, status, &cn[i])) return nullptr;
    pos += evLength(p, pos);
  }
  auto* o = evNew<EvNetworkSurface>("ev24p0:1");
  if (o == nullptr) return nullptr;
  o->m = m, o->n = n;
  o->curvesM = static_cast<EvCurveRecord**>(SgmTaggedCalloc(m > 0 ? m : 1, sizeof(EvCurveRecord*), "ev24p0:2"));
  o->curvesN = static_cast<EvCurveRecord**>(SgmTaggedCalloc(n > 0 ? n : 1, sizeof(EvCurveRecord*), "ev24p0:3"));
  o->realsN = evCopy(p + pos, n, "ev24p0:4");
  o->realsM = evCopy(p + pos + n, m, "ev24p0:5");
  pos += n + m;
  // The product is widened to size_t before multiplying, so large counts do not overflow int.
  const size_t cells = static_cast<size_t>(m) * n;
  double* rec = evCopy(p + pos, 7 * cells, "ev24p0:6");
  pos += 7 * cells;
  double* pts = evCopy(p + pos, 3 * cells, "ev24p0:7");
  // Patches lie between neighbouring curves, so there is one fewer than the curves each way: m =
  // 3, n = 2 gives pm = 2, pn = 1 and 2 patches. The clamp keeps a count of 0 from becoming -1.
  const int pm = m > 1 ? m - 1 : 0, pn = n > 1 ? n - 1 : 0;
  const size_t patches = static_cast<size_t>(pm) * pn;
  auto* marks = static_cast<int32_t*>(SgmTaggedCalloc(patches > 0 ? patches : 1, sizeof(int32_t), "ev24p0:8"));
  auto** markRows = static_cast<int32_t**>(SgmTaggedCalloc(pn > 0 ? pn : 1, sizeof(int32_t*), "ev24p0:9"));
  o->work19 = static_cast<double*>(SgmTaggedCalloc(19 * patches + 1, sizeof(double), "ev24p0:10"));
  o->work40 = static_cast<double*>(SgmTaggedCalloc(40 * patches + 1, sizeof(double), "ev24p0:11"));
  // Each of the n rows spans m records, so with m = 3 a row is 21 doubles here and 9 doubles in
  // the point table.
  o->records = rec != nullptr ? evRowTable(rec, n, 7 * static_cast<size_t>(m), "ev24p0:12") : nullptr;
  o->points = pts != nullptr ? evRowTable(pts, n, 3 * static_cast<size_t>(m), "ev24p0:13") : nullptr;
  if (marks != nullptr && markRows != nullptr)
    for (int r = 0; r < pn; ++r) markRows[r] = marks + static_cast<size_t>(r) * pm;
  o->patchMarks = markRows;
  // All allocations are tested together, so the code above must tolerate earlier nulls.
  const bool ok = o->curvesM != nullptr && o->curvesN != nullptr && o->realsN != nullptr && o->realsM != nullptr &&
                  o->records != nullptr && o->points != nullptr && marks != nullptr && markRows != nullptr &&
                  o->work19 != nullptr && o->work40 != nullptr;
  if (!ok) {
    // A block whose row table failed cannot be reached from the object, so evFreeNetwork would
    // miss it and it is freed here. The same holds for the next two lines.
    if (rec != nullptr && o->records == nullptr) SgmTaggedFree(rec, "ev24p0");
    if (pts != nullptr && o->points == nullptr) SgmTaggedFree(pts, "ev24p0");
    if (marks != nullptr && markRows == nullptr) SgmTaggedFree(marks, "ev24p0");
    // Zero counts make evFreeNetwork skip its curve loops; otherwise the list would free the same
    // curves again.
    o->m = o->n = 0;  // the curves stay in the builder's list
    evFreeNetwork(o);
    return nullptr;
  }
  for (int i = 0; i < m; ++i) o->curvesM[i] = cm[i];
  for (int i = 0; i < n; ++i) o->curvesN[i] = cn[i];
  return o;
}

}  // namespace

// A request for zero bytes becomes one byte, because malloc(0) may return null and callers read
// null as failure.
void* SgmTaggedMalloc(size_t bytes, const char*) { return std::malloc(bytes > 0 ? bytes : 1); }

// Passes zero counts straight on, so the callers in this file ask for at least one element. The
// memory is zeroed, which the mark and work arrays rely on.
void* SgmTaggedCalloc(size_t count, size_t size, const char*) { return std::calloc(count, size); }

void SgmTaggedFree(void* block, const char*) {
  if (block != nullptr) std::free(block);
}

void SgmFreeIfSet(void* block) {
  if (block != nullptr) std::free(block);
}

// The words are not initialised, and a count of zero still yields one word. The block comes from
// malloc, so it is released with free.
int32_t* SgmAllocWords(size_t count) {
  return static_cast<int32_t*>(std::malloc((count > 0 ? count : 1) * sizeof(int32_t)));
}

// Makes the basic object with its own copy of the records; marks, work4 and work30 stay null until
// ev08p0_create adds them.
EvPolyCurve* ev081p_create(int n, int flag, const double* records) {
  auto* o = evNew<EvPolyCurve>("ev081p:1");
  if (o == nullptr) return nullptr;
  o->records = evCopy(records, 7 * static_cast<size_t>(n), "ev081p:2");
  if (o->records == nullptr) {
    SgmTaggedFree(o, "ev081p:1");
    return nullptr;
  }
  o->flag = flag, o->count = n, o->current = 0;
  // The span runs from the first record's start to the last record's start: for n = 3 it is
  // records[14] - records[0]. With n = 1 it is 0.
  o->span = n > 0 ? records[7 * (n - 1)] - records[0] : 0.0;
  return o;
}

// Extends ev081p_create with work areas for the n - 1 intervals between records. If one allocation
// fails, everything including the copied records is released.
EvPolyCurve* ev08p0_create(int n, int flag, const double* records) {
  EvPolyCurve* o = ev081p_create(n, flag, records);
  if (o == nullptr) return nullptr;
  const size_t e = n > 1 ? static_cast<size_t>(n - 1) : 0;
  // The extra element in each array keeps the request non-empty when n is 1 and there are no
  // intervals.
  o->marks = static_cast<int32_t*>(SgmTaggedCalloc(e + 1, sizeof(int32_t), "ev08p0:1"));
  o->work4 = static_cast<double*>(SgmTaggedCalloc(4 * e + 1, sizeof(double), "ev08p0:2"));
  o->work30 = static_cast<double*>(SgmTaggedCalloc(30 * e + 1, sizeof(double), "ev08p0:3"));
  if (o->marks == nullptr || o->work4 == nullptr || o->work30 == nullptr) {
    SgmFreeIfSet(o->marks), SgmFreeIfSet(o->work4), SgmFreeIfSet(o->work30), SgmFreeIfSet(o->records);
    SgmTaggedFree(o, "ev08p0");
    return nullptr;
  }
  return o;
}

// Stores the two pointers without copying them. On null the caller still owns knots and points; on
// success ev0952_free will release them with the curve.
EvBsplineCurve* ev091p_create(int n, int k, int carried, double* knots, double* points) {
  auto* o = evNew<EvBsplineCurve>("ev091p:1");
  if (o == nullptr) return nullptr;
  o->knots = knots, o->points = points, o->n = n, o->k = k, o->degree = k - 1, o->carried = carried;
  // Starts at the span that begins at knot index k - 1, for example 3 when k is 4.
  o->current = k - 1;
  o->polynomial = 1;
  // The test is exact, so a weight that differs from 1 only by rounding clears the flag. Weights
  // sit in every fourth double, at indices 3, 7, 11 and so on.
  for (int i = 0; i < n; ++i)
    if (points[4 * i + 3] != 1.0) o->polynomial = 0;
  return o;
}

// Wraps the curve from ev091p_create with its work areas. A failure at any step frees the curve
// object but leaves knots and points to the caller, who must then free them.
EvBsplineCurveBlock* ev09p0_create(int n, int k, int carried, double* knots, double* points) {
  EvBsplineCurve* curve = ev091p_create(n, k, carried, knots, points);
  if (curve == nullptr) return nullptr;
  auto* o = evNew<EvBsplineCurveBlock>("ev09p0:1");
  if (o == nullptr) {
    SgmTaggedFree(curve, "ev09p0");
    return nullptr;
  }
  o->curve = curve;
  o->rows = k <= 1 ? 4 : (k == 2 ? 5 : (k == 3 ? 7 : 4 * k - 6));
  const size_t cp = n > 0 ? static_cast<size_t>(n) : 0;
  o->marks = static_cast<int32_t*>(SgmTaggedCalloc(cp + 1, sizeof(int32_t), "ev09p0:2"));
  o->work3 = static_cast<double*>(SgmTaggedCalloc(3 * cp + 1, sizeof(double), "ev09p0:3"));
  // Room for rows x n points of 4 doubles: n = 5 and k = 4 give rows 10 and 4 x 5 x 10 + 1 = 201
  // doubles.
  o->work = static_cast<double*>(SgmTaggedCalloc(4 * cp * o->rows + 1, sizeof(double), "ev09p0:4"));
  if (o->marks == nullptr || o->work3 == nullptr || o->work == nullptr) {
    SgmFreeIfSet(o->marks), SgmFreeIfSet(o->work3), SgmFreeIfSet(o->work);
    SgmTaggedFree(curve, "ev09p0"), SgmTaggedFree(o, "ev09p0");
    return nullptr;
  }
  return o;
}

// Copies knots and points, so the packed array may go away afterwards. The counts are taken as
// given; the caller has checked that they agree with each other.
EvSplineSurface* ev43p0_create(const int32_t c[8], const double* uKnots, const double* vKnots, const double* points) {
  auto* o = evNew<EvSplineSurface>("ev43p0:1");
  if (o == nullptr) return nullptr;
  o->nu = c[0], o->nv = c[1], o->ku = c[2], o->kv = c[3], o->i5 = c[4], o->i6 = c[5], o->nku = c[6], o->nkv = c[7];
  o->uKnots = evCopy(uKnots, o->nku > 0 ? o->nku : 0, "ev43p0:2");
  o->vKnots = evCopy(vKnots, o->nkv > 0 ? o->nkv : 0, "ev43p0:3");
  const size_t width = 4 * static_cast<size_t>(o->nu > 0 ? o->nu : 0);
  double* block = evCopy(points, width * (o->nv > 0 ? o->nv : 0), "ev43p0:4");
  o->rows = block != nullptr ? evRowTable(block, o->nv, width, "ev43p0:5") : nullptr;
  // Without its row table the block cannot be found by evFreeSplineSurface, so it is freed at
  // once.
  if (block != nullptr && o->rows == nullptr) SgmFreeIfSet(block);
  o->slots = static_cast<EvSplineCacheSlot*>(SgmTaggedCalloc(o->slotCount, sizeof(EvSplineCacheSlot), "ev43p0:6"));
  bool ok = o->uKnots != nullptr && o->vKnots != nullptr && o->rows != nullptr && o->slots != nullptr;
  const int ku = o->ku > 0 ? o->ku : 0, kv = o->kv > 0 ? o->kv : 0;
  // The loop stops at the first failure, leaving the remaining slots zeroed for the cleanup.
  // Construction in place is needed because calloc alone would leave span at 0, not at its initial
  // -1.
  for (int s = 0; ok && s < o->slotCount; ++s) {
    EvSplineCacheSlot& slot = *new (o->slots + s) EvSplineCacheSlot();
    slot.block =
        static_cast<double*>(SgmTaggedCalloc(10 * static_cast<size_t>(kv) * ku * 4 + 1, sizeof(double), "ev43p0:7"));
    slot.rows = static_cast<double**>(SgmTaggedCalloc(10 * static_cast<size_t>(kv) + 1, sizeof(double*), "ev43p0:8"));
    ok = slot.block != nullptr && slot.rows != nullptr;
    // Ten grids lie one after another, each with kv rows of ku points. For ku = kv = 4 that is 40
    // rows of 16 doubles, and grid g starts at row 4 g.
    if (ok)
      for (int r = 0; r < 10 * kv; ++r) slot.rows[r] = slot.block + static_cast<size_t>(r) * ku * 4;
  }
  if (!ok) {
    evFreeSplineSurface(o);
    return nullptr;
  }
  return o;
}

void ev0952_free(EvBsplineCurve* curve) {
  if (curve == nullptr) return;
  SgmTaggedFree(curve->knots, "ev0952:1");
  SgmTaggedFree(curve->points, "ev0952:2");
  SgmTaggedFree(curve, "ev0952:3");
}

// Allocates the record, then fills data according to type after checking the stated length. A null
// data pointer at the end stands for failure of either kind, so every case must leave it null
// unless its block is complete.
void c_crv_make(const double* p, int* status, EvCurveRecord** record) {
  auto* r = evNew<EvCurveRecord>("c_crv_make:1");
  if (r == nullptr) {
    *status = 1;
    return;
  }
  r->type = evInt(p[1]), r->start = p[3], r->scale = p[4], r->carried = evInt(p[5]);
  const double length = p[2];
  bool ok = false;
  switch (r->type) {
    case 2:
      // The length counts the six header positions too: 6 + 3 = 9 here, 6 + 6 = 12 for type 3 and
      // 6 + 12 = 18 for type 5. The comparison result is kept in ok for the common check below.
      if ((ok = length == 9.0)) r->data = evCopy(p + 6, 3, "c_crv_make:2");
      break;
    case 3:
      if ((ok = length == 12.0)) r->data = evCopy(p + 6, 6, "c_crv_make:3");
      break;
    case 5:
      if ((ok = length == 18.0)) {
        auto* b = static_cast<double*>(SgmTaggedMalloc(12 * sizeof(double), "c_crv_make:4"));
        if (b != nullptr) evArcBlock(p + 6, b);
        r->data = b;
      }
      break;
    case 6:
      // 20 positions are the header, 4 reals, the kind and 9 more reals. The kind is an integer in
      // the block but a double in the array, so the reals need two separate copies.
      if ((ok = length == 20.0)) {
        auto* b = static_cast<EvConicBlock*>(SgmTaggedMalloc(sizeof(EvConicBlock), "c_crv_make:5"));
        if (b != nullptr) {
          std::memcpy(b->reals, p + 6, 4 * sizeof(double));
          b->kind = evInt(p[10]);
          std::memcpy(b->rest, p + 11, 9 * sizeof(double));
        }
        r->data = b;
      }
      break;
    case 8: {
      const int n = evInt(p[6]);
      // Eight positions precede the records: the header, the count and the flag. With n = 2 the
      // length must be 7 x 2 + 8 = 22.
      if ((ok = n >= 1 && length == 7.0 * n + 8.0)) r->data = ev08p0_create(n, evInt(p[7]), p + 8);
      break;
    }
    case 9: {
      const int n = evInt(p[6]), k = evInt(p[7]);
      // The length is 9 leading positions, n + k knots and 4 n point reals: n = 4 and k = 4 give 9
      // + 8 + 16 = 33.
      if ((ok = n >= 1 && k >= 1 && length == k + 5.0 * n + 9.0)) {
        double* knots = evCopy(p + 9, static_cast<size_t>(n) + k, "c_crv_make:7");
        double* points = evCopy(p + 9 + n + k, 4 * static_cast<size_t>(n), "c_crv_make:8");
        r->data = knots != nullptr && points != nullptr ? ev09p0_create(n, k, evInt(p[8]), knots, points) : nullptr;
        // ev09p0_create takes over the arrays only when it succeeds, so on null they are still
        // owned here.
        if (r->data == nullptr) SgmFreeIfSet(knots), SgmFreeIfSet(points);
      }
      break;
    }
    default:
      break;
  }
  if (!ok || r->data == nullptr) {
    SgmTaggedFree(r->data, "c_crv_make");
    SgmTaggedFree(r, "c_crv_make");
    *status = 1;
    return;
  }
  *status = 0;
  *record = r;
}

// Reads the common header, then builds the type block and attaches it to the record as the last
// step. Results are published only at the end, so an early return leaves *record alone.
void SgmBuildEvaluatorRecord(const double* p, int* status, EvSurfaceRecord** record) {
  const int version = evInt(p[0]), type = evInt(p[1]);
  // Versions below 2 lack the two flags at positions 11 and 12, so their type data starts two
  // positions earlier.
  const size_t S = version < 2 ? 11 : 13;
  // Type 24 lists one entry per nested curve, m + n in all, so its capacity grows with the two
  // counts at the start of its data.
  const size_t capacity = type == 24 ? static_cast<size_t>(std::abs(evInt(p[S])) + std::abs(evInt(p[S + 1]))) + 15 : 15;
  EvReleaseList list(capacity);
  *status = 0;
  auto* r = evNew<EvSurfaceRecord>("SgmBuildEvaluatorRecord:1");
  if (r == nullptr) {
    *status = 1;
    return;
  }
  // Listed as a plain block, not as a surface record: its type block is listed separately, and
  // evsrff would follow r->data as well.
  list.add(r, 1);
  r->type = type;
  r->uRange[0] = p[3], r->uRange[1] = p[4], r->vRange[0] = p[5], r->vRange[1] = p[6];
  r->ints[0] = evInt(p[7]), r->ints[1] = evInt(p[8]);
  r->reals[0] = p[9], r->reals[1] = p[10];
  r->parametric = version >= 2 ? evInt(p[11]) : 1;
  r->reversed = version >= 2 ? evInt(p[12]) : 0;
  // Fails the build: releases the list with *status as set.
  auto fail = [&list]() { list.releaseAll(); };
  const double* d = p + S;
  switch (type) {
    case 16: {
      auto* b = evNew<EvRuledBlock>("SgmBuildEvaluatorRecord:16");
      list.add(b, 1);
      auto** pair =
          static_cast<EvCurveRecord**>(SgmTaggedCalloc(2, sizeof(EvCurveRecord*), "SgmBuildEvaluatorRecord:16.1"));
      list.add(pair, 1);
      if (b == nullptr || pair == nullptr) {
        *status = 1;
        return fail();
      }
      for (int i = 0; i < 7; ++i) b->reals[i] = d[i];
      // The first curve follows the seven reals. Because || evaluates from left to right, the
      // length used to find the second curve is read only after the first has been accepted.
      const size_t first = S + 7;
      if (!evNestedCurve(p, first, list, status, &pair[0]) ||
          !evNestedCurve(p, first + evLength(p, first), list, status, &pair[1]))
        return fail();
      b->curves = pair;
      r->data = b;
      break;
    }
    case 17:
    case 18: {
      // The profile size shifts all that follows: the axis point starts at d[6] for a line and at
      // d[12] for an arc, with the two reals at d[12] or d[18].
      const int n = type == 17 ? 6 : 12;
      auto* b = evNew<EvRevolvedBlock>("SgmBuildEvaluatorRecord:17");
      list.add(b, 1);
      auto* prof = static_cast<double*>(SgmTaggedMalloc(n * sizeof(double), "SgmBuildEvaluatorRecord:17.1"));
      list.add(prof, 1);
      if (b == nullptr || prof == nullptr) {
        *status = 1;
        return fail();
      }
      if (type == 17)
        std::memcpy(prof, d, 6 * sizeof(double));
      else
        evArcBlock(d, prof);
      for (int c = 0; c < 3; ++c) b->axisPoint[c] = d[n + c], b->axisDirection[c] = d[n + 3 + c];
      // Version 0 data has no such reals, so the block keeps its initial zeros and nothing is
      // read.
      if (version >= 1) b->reals[0] = d[n + 6], b->reals[1] = d[n + 7];
      b->profile = prof;
      r->data = b;
      break;
    }
    case 19: {
      auto* b = evNew<EvRevolvedCurveBlock>("SgmBuildEvaluatorRecord:19");
      list.add(b, 1);
      if (b == nullptr) {
        *status = 1;
        return fail();
      }
      for (int c = 0; c < 3; ++c) b->axisPoint[c] = d[c], b->axisDirection[c] = d[3 + c];
      if (version >= 1) b->reals[0] = d[6], b->reals[1] = d[7];
      b->option = version >= 2 ? evInt(d[8]) : 1;
      // The curve starts after whatever the version stores: 6 axis reals, then two reals from
      // version 1, then the option from version 2.
      if (!evNestedCurve(p, S + (version == 0 ? 6 : (version == 1 ? 8 : 9)), list, status, &b->curve)) return fail();
      r->data = b;
      break;
    }
    case 20: {
      auto* b = evNew<EvExtrudedBlock>("SgmBuildEvaluatorRecord:20");
      list.add(b, 1);
      if (b == nullptr) {
        *status = 1;
        return fail();
      }
      for (int c = 0; c < 3; ++c) b->vector[c] = d[c];
      if (version >= 1) b->reals[0] = d[3], b->reals[1] = d[4];
      // The curve follows the vector, at offset 3 in version 0 and at 5 once the two reals are
      // present.
      if (!evNestedCurve(p, S + (version == 0 ? 3 : 5), list, status, &b->curve)) return fail();
      r->data = b;
      break;
    }
    case 21:
    case 23: {
      auto* b = evNew<EvCurvesBlock>("SgmBuildEvaluatorRecord:21");
      list.add(b, 1);
      if (b == nullptr) {
        *status = 1;
        return fail();
      }
      size_t at = S;
      // Type 21 fills two entries and leaves the third null, which evsrff relies on when it
      // releases all three.
      for (int i = 0; i < (type == 21 ? 2 : 3); ++i) {
        if (!evNestedCurve(p, at, list, status, &b->curves[i])) return fail();
        at += evLength(p, at);
      }
      r->data = b;
      break;
    }
    case 22: {
      // The expected length is the data start plus 13 reals: 11 + 13 = 24 or 13 + 13 = 26.
      if (p[2] != (version < 2 ? 24.0 : 26.0)) return fail();
      auto* b = evNew<EvPlaneBlock>("SgmBuildEvaluatorRecord:22");
      list.add(b, 1);
      if (b == nullptr) {
        *status = 1;
        return fail();
      }
      std::memcpy(b->reals, d, 13 * sizeof(double));
      r->data = b;
      break;
    }
    case 24: {
      // The object itself is not listed, since no step after this can fail. Its curves are still
      // in the list, which is dropped without releasing them on success.
      EvNetworkSurface* o = evBuildNetwork(p, S, list, status);
      if (*status != 0) return fail();
      if (o == nullptr) {
        *status = 1;
        return fail();
      }
      r->data = o;
      break;
    }
    case 43: {
      int32_t c[8];
      for (int i = 0; i < 8; ++i) c[i] = evInt(d[i]);
      // Each knot count must equal points plus order, for example 4 + 4 = 8, because the offsets
      // below are computed from these counts.
      if (c[6] != c[0] + c[2] || c[7] != c[1] + c[3] || c[0] < 1 || c[1] < 1) return fail();
      r->data = ev43p0_create(c, d + 8, d + 8 + c[6], d + 8 + c[6] + c[7]);
      break;
    }
    case 65: {
      auto* b = evNew<EvOffsetBlock>("SgmBuildEvaluatorRecord:65");
      list.add(b, 1);
      if (b == nullptr) {
        *status = 1;
        return fail();
      }
      b->distance = d[0];
      EvSurfaceRecord* base = nullptr;
      // The base is a full packed surface array with a header of its own, so its version may
      // differ from this one. It may itself be an offset, which makes the build recursive.
      SgmBuildEvaluatorRecord(d + 1, status, &base);
      if (*status != 0 || base == nullptr) return fail();
      // Kind 3 sends the base through evsrff, as it is already a complete record with owned data.
      list.add(base, 3);
      b->base = base;
      r->data = b;
      break;
    }
    case 66: {
      auto* b = evNew<EvExternalBlock>("SgmBuildEvaluatorRecord:66");
      list.add(b, 1);
      if (b == nullptr) {
        *status = 1;
        return fail();
      }
      if (version == 0) {
        b->first[0] = 8;
        auto* bytes = reinterpret_cast<unsigned char*>(b->first + 1);
        // Each real carries one byte, reduced modulo 256 by the cast. The 132 bytes fill words 1
        // to 33 of first, and the later words stay zero.
        for (int i = 0; i < 132; ++i) bytes[i] = static_cast<unsigned char>(evInt(d[3 + i]));
      } else {
        for (int i = 0; i < 67; ++i) b->first[i] = evInt(d[7 + i]), b->second[i] = evInt(d[74 + i]);
        for (int i = 0; i < 12; ++i) b->reals[i] = d[3 + i];
        b->ints[0] = evInt(d[15]), b->ints[1] = evInt(d[16]);
      }
      // The preparation of an externally evaluated surface has no data of
      // its own here: it sets no error and zero outputs.
      b->prepared = 0.0, b->preparedInts[0] = b->preparedInts[1] = 0;
      r->data = b;
      break;
    }
    default:
      return fail();
  }
  *status = 0;
  *record = r;
}

// The type field decides how data is cast and freed, so it must not change after the build. Types
// 2, 3, 5 and 6 own one plain block; 8 and 9 own further arrays that have to go before their
// object.
void evcrvf(EvCurveRecord* r) {
  if (r == nullptr) return;
  switch (r->type) {
    case 2:
      SgmTaggedFree(r->data, "ev0250");
      break;
    case 3:
      SgmTaggedFree(r->data, "ev0350");
      break;
    case 5:
      SgmTaggedFree(r->data, "ev0550");
      break;
    case 6:
      SgmTaggedFree(r->data, "ev0650");
      break;
    case 8: {
      auto* o = static_cast<EvPolyCurve*>(r->data);
      if (o != nullptr) {
        SgmTaggedFree(o->records, "ev0850:1");
        SgmTaggedFree(o->work4, "ev0850:2");
        SgmTaggedFree(o->marks, "ev0850:3");
        SgmTaggedFree(o->work30, "ev0850:3.5");
        SgmTaggedFree(o, "ev0850:4");
      }
      break;
    }
    case 9: {
      auto* o = static_cast<EvBsplineCurveBlock*>(r->data);
      if (o != nullptr) {
        // This also frees the knots and points that the curve took over in ev091p_create.
        ev0952_free(o->curve);
        SgmTaggedFree(o->work3, "ev0950:1");
        SgmTaggedFree(o->marks, "ev0950:2");
        SgmTaggedFree(o->work, "ev0950:3");
        SgmTaggedFree(o, "ev0950:4");
      }
      break;
    }
    default:
      break;
  }
  SgmTaggedFree(r, "evcrvf");
}

// Mirrors the cases of SgmBuildEvaluatorRecord: a new surface type or a new owned pointer there
// needs its release here. Nested curves go through evcrvf, and the record itself is freed last.
void evsrff(EvSurfaceRecord* r) {
  if (r == nullptr) return;
  switch (r->type) {
    case 16: {
      auto* b = static_cast<EvRuledBlock*>(r->data);
      if (b != nullptr) {
        // Both curves are released before the pair array that holds their pointers.
        if (b->curves != nullptr) evcrvf(b->curves[0]), evcrvf(b->curves[1]);
        SgmTaggedFree(b->curves, "ev2150");
        SgmTaggedFree(b, "ev1650");
      }
      break;
    }
    case 17:
    case 18: {
      auto* b = static_cast<EvRevolvedBlock*>(r->data);
      if (b != nullptr) {
        SgmTaggedFree(b->profile, r->type == 17 ? "ev1750:1" : "ev1850:1");
        SgmTaggedFree(b, r->type == 17 ? "ev1750:2" : "ev1850:2");
      }
      break;
    }
    case 19: {
      auto* b = static_cast<EvRevolvedCurveBlock*>(r->data);
      if (b != nullptr) evcrvf(b->curve);
      SgmTaggedFree(b, "ev1950:1");
      break;
    }
    case 20: {
      auto* b = static_cast<EvExtrudedBlock*>(r->data);
      if (b != nullptr) evcrvf(b->curve);
      SgmTaggedFree(b, "ev2050");
      break;
    }
    case 21:
    case 23: {
      auto* b = static_cast<EvCurvesBlock*>(r->data);
      if (b != nullptr)
        for (EvCurveRecord* c : b->curves) evcrvf(c);
      SgmTaggedFree(b, r->type == 21 ? "ev2150" : "ev2350");
      break;
    }
    case 22:
      SgmTaggedFree(r->data, "ev2250");
      break;
    case 24:
      evFreeNetwork(static_cast<EvNetworkSurface*>(r->data));
      break;
    case 43:
      evFreeSplineSurface(static_cast<EvSplineSurface*>(r->data));
      break;
    case 65: {
      auto* b = static_cast<EvOffsetBlock*>(r->data);
      // Recurses down a chain of offsets until a base of another type ends it.
      if (b != nullptr) evsrff(b->base);
      SgmTaggedFree(b, "ev6550:1");
      break;
    }
    case 66:
      SgmTaggedFree(r->data, "ev6650:1");
      break;
    default:
      break;
  }
  SgmTaggedFree(r, "evsrff");
}
