// Replacement of geometry records and the closing finders.
#include "db/geometry/geommodify.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbembed.h"
#include "db/util/dbgeom.h"
#include "db/util/dbgeomint.h"
#include "db/util/dbheap.h"
#include "db/util/dbhooks.h"
#include "db/util/dbrel.h"

namespace {

// Byte offsets into a stored record, used with gmodWord and memcpy. The label follows directly on
// the id, which is word 0.
constexpr int32_t kGmodLabel = 4;
constexpr int32_t kGmodCentre = 20;
// A word index into a surface's blob, not a byte offset like the two constants above. The word
// there is read as a float.
constexpr int kGmodAreaWord = 26;

// What differs between the three record kinds.
struct GmodKind {
  int kind;  // 0 point, 1 curve, 2 surface, 3 solid, 4 plane, 5 vector
  int relation;
  // Size of the whole record. gmodModify copies this many bytes both when it saves the old record
  // and when it writes the new one.
  int32_t bytes;
  // Byte offset in the record of the address of its blob, as are downCount and downKey for the
  // list.
  int32_t blobKey;
  int32_t downCount, downKey;  // the downward list
  int stride;                  // words per downward item
  // writeById maps the record and gives a pointer, while find gives its address. gmodLabel needs
  // the address, because addLabel stores it with the label.
  int (*writeById)(int32_t, void**);
  int (*find)(int32_t, RecordKey*);
  int (*removeLabel)(int32_t, int32_t);
  int (*addLabel)(int32_t, int32_t, RecordKey);
  int (*maxLabel)(int32_t*);
};

// Ordered by kind, so the index is kind - 1. Curves list plain point ids (stride 1), while
// surfaces and solids list items of three words with the id first.
const GmodKind gmodKinds[3] = {
    {1, DB_REL_CURVE, DB_CURVE_RECORD_BYTES, DB_CURVE_GEOM_KEY, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 1,
     mDbGetCurveWriteKeyId, mDbFindCurve, mDbRemoveCurveLabel, mDbAddCurveLabel, mDbGetMaxCurveLabel},
    {2, DB_REL_SURFACE, DB_SURFACE_RECORD_BYTES, DB_SURFACE_GEOM_KEY, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 3,
     mDbGetSurfaceWriteKeyId, mDbFindSurface, mDbRemoveSurfaceLabel, mDbAddSurfaceLabel, mDbGetMaxSurfaceLabel},
    {3, DB_REL_SOLID, DB_SOLID_RECORD_BYTES, DB_SOLID_GEOM_KEY, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 3,
     mDbGetSolidWriteKeyId, mDbFindSolid, mDbRemoveSolidLabel, mDbAddSolidLabel, mDbGetMaxSolidLabel},
};

// Copies the word out instead of casting the pointer, so the offset needs no alignment and no type
// is assumed for the record.
int32_t gmodWord(const void* record, int32_t offset) {
  int32_t v = 0;
  std::memcpy(&v, static_cast<const char*>(record) + offset, 4);
  return v;
}

RecordKey gmodKey(const void* record, int32_t offset) {
  RecordKey k{0, 0};
  std::memcpy(&k, static_cast<const char*>(record) + offset, sizeof k);
  return k;
}

bool gmodSameKey(RecordKey a, RecordKey b) { return a.page == b.page && a.offset == b.offset; }

// The `count` items of `stride` words at `key`.
int gmodReadList(RecordKey key, int32_t count, int stride, std::vector<int32_t>* out) {
  out->clear();
  // An empty list has no block that must be readable, so the key is not looked at and the result
  // is an empty vector with status 0.
  if (count <= 0) return 0;
  const int32_t* items = nullptr;
  if (int st = dbRecordRead(key, std::int64_t{count} * stride, &items)) return st;
  // The items are copied, so the caller can go on allocating and freeing blocks, even the list's
  // own, without losing them.
  out->assign(items, items + static_cast<long>(count) * stride);
  return 0;
}

// The first word of each item.
std::vector<int32_t> gmodFirstWords(const std::vector<int32_t>& items, int stride) {
  std::vector<int32_t> ids;
  ids.reserve(items.size() / static_cast<std::size_t>(stride));
  // Words left over after the last full item are skipped. With stride 3 the items 11 1 0 12 1 0
  // give the ids 11 and 12.
  for (std::size_t i = 0; i + static_cast<std::size_t>(stride) <= items.size(); i += static_cast<std::size_t>(stride))
    ids.push_back(items[i]);
  return ids;
}

// Appends value to an upward list (no check for presence: an entity used
// twice below is listed twice).
int gmodAppend(int kind, int32_t id, int32_t countOffset, int32_t keyOffset, int32_t value) {
  return dbGeomListRewrite(kind, id, countOffset, keyOffset, [value](std::vector<int32_t>& list) {
    list.push_back(value);
    return true;
  });
}

// Steps 1 and 2: label index and cached largest label.
int gmodLabel(const GmodKind& k, int32_t id, int32_t oldLabel, int32_t newLabel) {
  // An unchanged label leaves the index, the cached values and the clean-up entry as they are.
  if (oldLabel == newLabel) return 0;
  if (int st = k.removeLabel(oldLabel, id)) return st;
  Relation* rel = dbRel(k.relation);
  int32_t largest = 0;
  // Asked after the old label has left the index but before the new one enters, so the answer is
  // compared with both. With 40 as largest, 12 to 50 caches 50, and 40 to 50 does too because the
  // first test wins. For 40 to 7 the value 40 may no longer be in use, so the cache is set to -1.
  // For 12 to 7 it stays.
  if (int st = k.maxLabel(&largest)) return st;
  if (largest < newLabel)
    rel->highestLabel = newLabel;
  else if (largest == oldLabel)
    rel->highestLabel = -1;
  RecordKey key{0, 0};
  if (int st = k.find(id, &key)) return st;
  {
    char* stored = nullptr;
    // Eight bytes from the start of the record are mapped, the id and the label; only the label is
    // changed.
    if (int st = dbRecordWrite(key, kGmodLabel + 4, &stored)) return st;
    std::memcpy(stored + kGmodLabel, &newLabel, 4);
  }
  if (int st = k.addLabel(newLabel, id, key)) return st;
  // Planes and vectors are no clean-up candidates.
  if (k.kind <= 3)
    if (int st = DbEmbGeomAssocRemove(k.kind, id); st && st != DB_STS_REL_NO_RECORD) return st;
  // Zero and negative labels do not count as the last label handed out.
  if (newLabel > 0) rel->latestLabel = newLabel;
  return 0;
}

// Step 3: the blob.
int gmodBlob(const GmodKind& k, int32_t id, RecordKey oldBlob, RecordKey newBlob) {
  // The same address means the same blob: freeing it here would destroy the geometry that the new
  // record still names.
  if (gmodSameKey(oldBlob, newBlob)) return 0;
  if (int st = dbFree(0, oldBlob)) return st;
  char* block = nullptr;
  int32_t bytes = 0;
  // Maps the first two words, enough to read the length in blob[1], and also gets the size of the
  // block, which the length is tested against before the blob is passed on. A block of 80 bytes
  // holds 20 words, so a blob that states 21 is reported as damaged.
  if (int st = dbBlockSpan(newBlob, 2 * static_cast<int32_t>(sizeof(int32_t)), 1, &block, &bytes)) return st;
  int32_t* blob = reinterpret_cast<int32_t*>(block);
  if (!dbSpanFits(0, blob[1], sizeof(int32_t), bytes))
    return dbRecordDamaged(newBlob, "holds a geometry record longer than its block");
  return DbEmbGeomResetAssoc(k.kind, id, blob, bytes / static_cast<int32_t>(sizeof(int32_t)));
}

// Vertex step of a curve.
int gmodCurveVertices(int32_t id, const std::vector<int32_t>& oldPoints, const std::vector<int32_t>& newPoints) {
  // First pass: the curve is taken off each old vertex before the vertex is counted, so the count
  // shows only what still uses it. A vertex is deleted only when no curve is left, the new list
  // does not name it and its volatility is 1. The test against the new list matters because the
  // second pass still has to add the curve to those points.
  for (int32_t p : oldPoints) {
    if (int st = DbRemoveCurveTopoRef(p, id)) return st;
    int used = 0;
    if (int st = DbCountCurvesForVertex(p, &used)) return st;
    if (used != 0 || std::find(newPoints.begin(), newPoints.end(), p) != newPoints.end()) continue;
    void* point = nullptr;
    if (int st = mDbGetPointReadKeyId(p, &point)) return st;
    if (static_cast<const DbPointRecord*>(point)->volatility != 1) continue;
    if (int st = DbDeletePoint(p)) return st;
  }
  // A closed curve names the same vertex at both ends and must be listed there twice. Id 0 at both
  // ends does not count as closed.
  const bool closed = newPoints.size() == 2 && newPoints[0] != 0 && newPoints[0] == newPoints[1];
  std::vector<int32_t> curves;
  for (int32_t p : newPoints) {
    int n = 0;
    if (int st = DbCountCurvesForVertex(p, &n)) return st;
    curves.assign(static_cast<std::size_t>(n), 0);
    if (int st = DbGetCurvesForVertex(p, n, curves.data())) return st;
    // Counted afresh for each entry, since the previous turn may have added to the same vertex.
    // For a closed curve with points 7 7, the first turn finds no entry and adds one, the second
    // finds one and adds the other. An open curve already listed is not added again.
    const auto listed = std::count(curves.begin(), curves.end(), id);
    if (listed == 0 || (listed == 1 && closed))
      if (int st = gmodAppend(0, p, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, id)) return st;
  }
  return 0;
}

// Edge step of a surface (face step of a solid): the new list's entities list
// the record as often as the record uses them.
int gmodUpward(const GmodKind& k, int32_t id, const std::vector<int32_t>& oldIds, const std::vector<int32_t>& newIds) {
  const bool surface = k.kind == 2;
  // The record is taken off all old entities first, even those that stay in the new list; the loop
  // below then puts it back as often as needed.
  for (int32_t below : oldIds) {
    const int st = surface ? DbRemoveSurfaceTopoRef(below, id) : DbRemoveSolidTopoRef(below, id);
    if (st) return st;
  }
  // Sorted copy for counting with equal_range; newIds itself keeps its order, which is the order
  // of the appends.
  std::vector<int32_t> sorted(newIds);
  std::sort(sorted.begin(), sorted.end());
  for (int32_t below : newIds) {
    const auto range = std::equal_range(sorted.begin(), sorted.end(), below);
    const auto uses = range.second - range.first;
    // Uses are counted in newIds and not asked from the counting function, because the stored
    // record still holds the old list until the end of gmodModify. Only the listing below is asked
    // for, and it is 0 or 1. For the ids 9 4 9, entity 9 has two uses, so both of its turns find
    // fewer and append, giving two entries; 4 gets one.
    int listed = 0;
    const int st = surface ? dbCountSurfaceEdgeUses(id, below, nullptr, &listed)
                           : dbCountSolidFaceUses(id, below, nullptr, &listed);
    if (st) return st;
    if (listed >= uses) continue;
    const int add = surface ? gmodAppend(1, below, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, id)
                            : DbAddSolidTopoRef(below, id);
    if (add) return add;
  }
  return 0;
}

// Brings a stored record to the state of `image` in a fixed order: label, blob, downward list with
// its back references, and last the record itself. The steps compare old with new, so the image
// must be complete and its new blob and list already stored. It is read up to the last copy, so it
// must lie in memory that allocations do not move.
int gmodModify(const GmodKind& k, void* record, void* image) {
  if (!record || !image) return DB_STS_REL_BAD_ARGUMENT;
  try {
    DbEmbGeomSetCleanupNeeded();
    // Copy of the stored record: the allocations below may move its page.
    std::vector<char> old(static_cast<const char*>(record), static_cast<const char*>(record) + k.bytes);
    char* img = static_cast<char*>(image);
    // The id comes from the stored record, not from the image, and all steps work on it.
    const int32_t id = gmodWord(old.data(), 0);

    if (int st = gmodLabel(k, id, gmodWord(old.data(), kGmodLabel), gmodWord(img, kGmodLabel))) return st;
    if (int st = gmodBlob(k, id, gmodKey(old.data(), k.blobKey), gmodKey(img, k.blobKey))) return st;

    const int32_t oldCount = gmodWord(old.data(), k.downCount), newCount = gmodWord(img, k.downCount);
    const RecordKey oldList = gmodKey(old.data(), k.downKey), newList = gmodKey(img, k.downKey);
    // A curve counts as changed also when only its number of points differs at the same address.
    // Surfaces and solids are compared by list address alone.
    const bool listChanged = !gmodSameKey(oldList, newList) || (k.kind == 1 && oldCount != newCount);
    if (listChanged) {
      std::vector<int32_t> oldItems, newItems;
      // Both lists are copied before the old block is freed, since the reference steps need the
      // old ids too.
      if (int st = gmodReadList(oldList, oldCount, k.stride, &oldItems)) return st;
      if (int st = gmodReadList(newList, newCount, k.stride, &newItems)) return st;
      const std::vector<int32_t> oldIds = gmodFirstWords(oldItems, k.stride);
      const std::vector<int32_t> newIds = gmodFirstWords(newItems, k.stride);
      // A list kept at the same address is the new one: it stays.
      if (!gmodSameKey(oldList, newList) && oldCount > 0)
        if (int st = dbFree(0, oldList)) return st;
      const int st = k.kind == 1 ? gmodCurveVertices(id, oldIds, newIds) : gmodUpward(k, id, oldIds, newIds);
      if (st) return st;
    }

    // Mapped only now, because the steps above may have moved the page and `record` may point to
    // its old place.
    void* stored = nullptr;
    if (int st = k.writeById(id, &stored)) return st;
    // The whole record is replaced, including fields that no step compared, such as the upward
    // list. The image must already hold their current values.
    std::memcpy(stored, img, static_cast<std::size_t>(k.bytes));
    return 0;
  } catch (const std::bad_alloc&) {
    // Raised by the vectors used here and in the steps; callers get a status and no exception.
    return DB_STS_HEAP_NO_MEMORY;
  }
}

// Uses of `below` among the first words of the downward items of a record,
// and whether the record is in the distinct upward list of `below`.
int gmodCountUses(int (*readById)(int32_t, void**), int32_t id, int32_t countOffset, int32_t keyOffset,
                  int (*countUp)(int, int*), int (*getUp)(int, int, int*), int32_t below, int* uses, int* listed) {
  try {
    // Each result is optional, and a null pointer skips its reads. gmodUpward uses this to ask for
    // the listing without touching the record's stored list.
    if (uses) {
      void* record = nullptr;
      if (int st = readById(id, &record)) return st;
      std::vector<int32_t> items;
      if (int st = gmodReadList(gmodKey(record, keyOffset), gmodWord(record, countOffset), 3, &items)) return st;
      std::vector<int32_t> ids = gmodFirstWords(items, 3);
      std::sort(ids.begin(), ids.end());
      const auto range = std::equal_range(ids.begin(), ids.end(), below);
      *uses = static_cast<int>(range.second - range.first);
    }
    if (listed) {
      int n = 0;
      if (int st = countUp(below, &n)) return st;
      // The list is fetched in two calls: first its length, then exactly that many ids into a
      // buffer of that size.
      std::vector<int> up(static_cast<std::size_t>(n), 0);
      if (int st = getUp(below, n, up.data())) return st;
      *listed = std::find(up.begin(), up.end(), id) != up.end() ? 1 : 0;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return DB_STS_HEAP_NO_MEMORY;
  }
}

// The upward list of an entity as stored.
int gmodUpList(int (*readById)(int32_t, void**), int32_t id, int32_t countOffset, int32_t keyOffset,
               std::vector<int32_t>* out) {
  void* record = nullptr;
  if (int st = readById(id, &record)) return st;
  return gmodReadList(gmodKey(record, keyOffset), gmodWord(record, countOffset), 1, out);
}

// Candidates (distinct, in stored order of the first list) that every list
// holds.
void gmodIntersect(std::vector<int32_t>* candidates, const std::vector<int32_t>& list) {
  candidates->erase(std::remove_if(candidates->begin(), candidates->end(),
                                   [&](int32_t c) { return std::find(list.begin(), list.end(), c) == list.end(); }),
                    candidates->end());
}

// Keeps the first of equal ids and the stored order, which sorting would lose. An entity used
// twice by a record lists it twice, and the finders should test it once.
void gmodDistinct(std::vector<int32_t>* ids) {
  std::vector<int32_t> out;
  for (int32_t v : *ids)
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  ids->swap(out);
}

// The ids equal `given` in the same cyclic order, read forwards or backwards
// from any start.
bool gmodSameCycle(const std::vector<int32_t>& ids, const std::vector<int32_t>& given) {
  const std::size_t n = given.size();
  // Lists of different length never match; this also keeps the index arithmetic below within both
  // vectors.
  if (ids.size() != n) return false;
  if (n == 0) return true;
  // Every place where the first given id occurs is tried, as an edge used twice may fit from only
  // one of them. For given 1 2 3, the ids 3 1 2 match forwards from start 1 and 3 2 1 match
  // backwards from start 2.
  for (std::size_t start = 0; start < n; ++start) {
    if (ids[start] != given[0]) continue;
    bool forward = true, backward = true;
    for (std::size_t i = 0; i < n && (forward || backward); ++i) {
      forward = forward && ids[(start + i) % n] == given[i];
      // n is added before i is taken off because the index is unsigned and would otherwise wrap
      // below zero.
      backward = backward && ids[(start + n - i) % n] == given[i];
    }
    if (forward || backward) return true;
  }
  return false;
}

// Walks the relation and stops at the first record whose six coordinates match. It serves planes
// and vectors, reading the blob address at the same offset for both. The image's blob must already
// be stored, since it is read through its address.
int gmodFindEqual(int (*first)(int32_t*), int (*next)(int32_t*), int (*readById)(int32_t, void**), int endStatus,
                  const void* image, double tol, int* isFound, void** found) {
  *isFound = 0;
  *found = nullptr;
  float given[6];
  {
    const float* blob = nullptr;
    if (int st = dbRecordRead(gmodKey(image, DB_PLANE_GEOM_KEY), 9, &blob)) return st;
    // Copied to a local array, because the reads in the loop may move the page that holds the
    // given blob.
    std::memcpy(given, blob + 3, sizeof given);
  }
  int32_t id = 0;
  int st = first(&id);
  for (; st == 0; st = next(&id)) {
    void* record = nullptr;
    if (int s = readById(id, &record)) return s;
    const float* blob = nullptr;
    if (int s = dbRecordRead(gmodKey(record, DB_PLANE_GEOM_KEY), 9, &blob)) return s;
    bool equal = true;
    for (int i = 0; i < 6 && equal; ++i) {
      // The first three values are held to the caller's tolerance, the last three to the fixed
      // direction tolerance. Each coordinate is compared by itself: with tol 0.01, 1.0 and 1.005
      // agree. An opposite direction does not match, nor does another base point on the same
      // plane.
      const double limit = i < 3 ? tol : DB_EQUAL_DIRECTION_TOL;
      equal = std::fabs(static_cast<double>(blob[3 + i]) - static_cast<double>(given[i])) <= limit;
    }
    if (equal) {
      *found = record;
      *isFound = 1;
      return 0;
    }
  }
  // Reaching the end of the relation is the normal outcome of no match and gives status 0 with
  // isFound 0; other statuses are passed on.
  return st == endStatus ? 0 : st;
}

}  // namespace

int dbModifyCurveRecord(void* record, void* image) { return gmodModify(gmodKinds[0], record, image); }
int dbModifySurfaceRecord(void* record, void* image) { return gmodModify(gmodKinds[1], record, image); }
int dbModifySolidRecord(void* record, void* image) { return gmodModify(gmodKinds[2], record, image); }

// Uses come from the surface's own edge list, the listing from the curve's upward list, so the two
// sides can be compared.
int dbCountSurfaceEdgeUses(int surfaceId, int curveId, int* uses, int* listed) {
  return gmodCountUses(mDbGetSurfaceReadKeyId, surfaceId, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY,
                       DbCountSurfacesForEdge, DbGetSurfacesForEdge, curveId, uses, listed);
}

int dbCountSolidFaceUses(int solidId, int surfaceId, int* uses, int* listed) {
  return gmodCountUses(mDbGetSolidReadKeyId, solidId, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY,
                       DbCountSolidsForSurface, DbGetSolidsForSurface, surfaceId, uses, listed);
}

// Looks for a stored surface bounded by the given edges. Surfaces listed by every edge are the
// candidates; each must then have n edges in the same cyclic order and pass one geometric test. No
// match is status 0 with isFound 0.
int DbCloseSurface(int n, const int32_t* edgeItems, double tol, int byArea, const int32_t* surface, void** found,
                   int* isFound) {
  *found = nullptr;
  *isFound = 0;
  if (n <= 0 || !edgeItems) return 0;
  try {
    std::vector<int32_t> given(static_cast<std::size_t>(n));
    // Only the first word of each item, the curve id, is used; the other two words play no part in
    // the match.
    for (int i = 0; i < n; ++i) given[static_cast<std::size_t>(i)] = edgeItems[3 * i];
    std::vector<int32_t> candidates, list;
    if (int st =
            gmodUpList(mDbGetCurveReadKeyId, given[0], DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, &candidates))
      return st;
    gmodDistinct(&candidates);
    // Stops as soon as no candidate is left, which saves reading the lists of the remaining edges.
    for (int i = 1; i < n && !candidates.empty(); ++i) {
      if (int st = gmodUpList(mDbGetCurveReadKeyId, given[static_cast<std::size_t>(i)], DB_CURVE_SURFACES_COUNT,
                              DB_CURVE_SURFACES_KEY, &list))
        return st;
      gmodIntersect(&candidates, list);
    }
    std::vector<int32_t> items;
    for (int32_t candidate : candidates) {
      void* record = nullptr;
      if (int st = mDbGetSurfaceReadKeyId(candidate, &record)) return st;
      // Cheap test before the list is read. It rejects surfaces that hold all given edges and more
      // besides.
      if (gmodWord(record, DB_SURFACE_CURVES_COUNT) != n) continue;
      if (int st = gmodReadList(gmodKey(record, DB_SURFACE_CURVES_KEY), n, 3, &items)) return st;
      if (!gmodSameCycle(gmodFirstWords(items, 3), given)) continue;
      bool accept = false;
      if (byArea == 0) {
        float centre[3];
        // Copied before the hook is called, so the centre stays valid if the hook's work moves the
        // record's page.
        std::memcpy(centre, static_cast<const char*>(record) + kGmodCentre, sizeof centre);
        // Starts at the largest value, so a candidate is refused if the hook succeeds without
        // setting a distance.
        double distance = HUGE_VAL;
        if (int st = dbGeomServiceHooks().nearestPointDistance(surface, 0.5f, 0.5f, centre, &distance)) return st;
        accept = distance <= tol;
      } else {
        const int32_t* blob = nullptr;
        if (int st = DbGetSurfaceBlob(candidate, &blob)) return st;
        float area = 0;
        std::memcpy(&area, blob + kGmodAreaWord, sizeof area);
        // In this mode `tol` is an area limit and the test is strict: an area equal to it is
        // refused, while a distance equal to it is accepted above. `surface` is not used here.
        accept = area < tol;
      }
      if (!accept) continue;
      // The blob reads may have moved the page: map the record again.
      if (int st = mDbGetSurfaceReadKeyId(candidate, found)) return st;
      *isFound = 1;
      return 0;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return DB_STS_HEAP_NO_MEMORY;
  }
}

// Works like DbCloseSurface one level up, from faces to solids, but compares neither the order of
// the faces nor any geometry. The first solid that all given faces list and that has n faces is
// taken.
int DbCloseSolid(int n, const int32_t* faceItems, void** found, int* isFound) {
  *found = nullptr;
  *isFound = 0;
  if (n <= 0 || !faceItems) return 0;
  try {
    std::vector<int32_t> candidates, list;
    if (int st = gmodUpList(mDbGetSurfaceReadKeyId, faceItems[0], DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY,
                            &candidates))
      return st;
    gmodDistinct(&candidates);
    for (int i = 1; i < n && !candidates.empty(); ++i) {
      if (int st = gmodUpList(mDbGetSurfaceReadKeyId, faceItems[3 * i], DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY,
                              &list))
        return st;
      gmodIntersect(&candidates, list);
    }
    for (int32_t candidate : candidates) {
      void* record = nullptr;
      if (int st = mDbGetSolidReadKeyId(candidate, &record)) return st;
      // The intersection shows only that the solid uses the given faces; the count rejects one
      // with further faces.
      if (gmodWord(record, DB_SOLID_SURFACES_COUNT) != n) continue;
      *found = record;
      *isFound = 1;
      return 0;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return DB_STS_HEAP_NO_MEMORY;
  }
}

// `plane` is a record image, and only its blob address is read. The record found is returned as
// mapped for reading.
int DbFindEqualPlane(const void* plane, double tol, int* isFound, void** found) {
  return gmodFindEqual(mDbGetFirstPlane, mDbGetNextPlane, mDbGetPlaneReadKeyId, DB_STS_PLANE_NOT_FOUND, plane, tol,
                       isFound, found);
}

int DbFindEqualVector(const void* vector, double tol, int* isFound, void** found) {
  return gmodFindEqual(mDbGetFirstVector, mDbGetNextVector, mDbGetVectorReadKeyId, DB_STS_VECTOR_NOT_FOUND, vector, tol,
                       isFound, found);
}

// Stores a copy of `blob` in a new block and hands it to dbModifyCurveRecord, which frees the old
// block and resets the associations. Word 1 is the total length in words and must exceed the
// header length, itself at least 6: a header of 6 with a total of 6 is refused, with 7 accepted.
// The blob is read after the allocation, so it must not lie in a page that can move.
int DbReplaceCurveBlob(int32_t curveId, const int32_t* blob) {
  if (!blob || blob[1] <= blob[DB_BLOB_HEADER_LENGTH] || blob[DB_BLOB_HEADER_LENGTH] < 6)
    return DB_STS_REL_BAD_ARGUMENT;
  void* record = nullptr;
  // Read first so that an unknown curve ends the call before a block is allocated.
  if (int st = mDbGetCurveReadKeyId(curveId, &record)) return st;
  RecordKey block{0, 0};
  if (int st = dbMalloc(0, blob[1] * 4, &block)) return st;
  int32_t* out = nullptr;
  if (int st = dbRecordWrite(block, blob[1], &out)) return st;
  std::memcpy(out, blob, static_cast<std::size_t>(blob[1]) * 4);
  // The allocation may have moved the record's page: map it again.
  if (int st = mDbGetCurveWriteKeyId(curveId, &record)) return st;
  char image[DB_CURVE_RECORD_BYTES];
  // The image differs from the stored record only in the blob address, so the label and vertex
  // steps find nothing to do.
  std::memcpy(image, record, sizeof image);
  std::memcpy(image + DB_CURVE_GEOM_KEY, &block, sizeof block);
  return dbModifyCurveRecord(record, image);
}

// Changes only the label of a point, plane or vector, through the same steps as a modification.
// Other relations are refused, among them curves, surfaces and solids, whose labels change through
// the dbModify functions.
int DbRelabelGeomRecord(int relation, int32_t id, int32_t newLabel) {
  GmodKind k{};
  switch (relation) {
    case DB_REL_POINT:
      k = {0,
           DB_REL_POINT,
           DB_POINT_RECORD_BYTES,
           DB_POINT_GEOM_KEY,
           DB_POINT_CURVES_COUNT,
           DB_POINT_CURVES_KEY,
           1,
           mDbGetPointWriteKeyId,
           mDbFindPoint,
           mDbRemovePointLabel,
           mDbAddPointLabel,
           mDbGetMaxPointLabel};
      break;
    case DB_REL_PLANES:
      // Planes and vectors get zeros for the list fields. gmodLabel does not read these, so this
      // descriptor must not be passed to the list steps.
      k = {4,
           DB_REL_PLANES,
           DB_PLANE_RECORD_BYTES,
           DB_PLANE_GEOM_KEY,
           0,
           0,
           1,
           mDbGetPlaneWriteKeyId,
           mDbFindPlane,
           mDbRemovePlaneLabel,
           mDbAddPlaneLabel,
           mDbGetMaxPlaneLabel};
      break;
    case DB_REL_VECTORS:
      k = {5,
           DB_REL_VECTORS,
           DB_VECTOR_RECORD_BYTES,
           DB_VECTOR_GEOM_KEY,
           0,
           0,
           1,
           mDbGetVectorWriteKeyId,
           mDbFindVector,
           mDbRemoveVectorLabel,
           mDbAddVectorLabel,
           mDbGetMaxVectorLabel};
      break;
    default:
      return DB_STS_REL_BAD_ARGUMENT;
  }
  void* record = nullptr;
  if (int st = k.writeById(id, &record)) return st;
  // Read by value before gmodLabel writes the new label into the same record.
  const int32_t oldLabel = gmodWord(record, kGmodLabel);
  return gmodLabel(k, id, oldLabel, newLabel);
}
