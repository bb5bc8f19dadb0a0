// Trimming loops in the parameter square of a closed surface.
#include "geom/eval/numerics/uvseamloops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/math/cubicroots.h"
#include "geom/math/uvchain.h"

namespace {

// A record holds the u cubic in words 0 to 3, the v cubic in 4 to 7 and the box (u min, u max, v
// min, v max) in 8 to 11.
constexpr int W = UV_SEGMENT_WORDS;
// Limit on the loops of a group while records are being split; splitting stops once the count
// exceeds it.
constexpr int kMaxPieces = 200;

// Group g and loop i count from 1, and G is the leading dimension. With G = 3, group 2's loop 4 is
// at index 10.
int& sizeAt(int* loopSizes, int G, int g, int i) { return loopSizes[(i - 1) * G + g - 1]; }
int sizeAt(const int* loopSizes, int G, int g, int i) { return loopSizes[(i - 1) * G + g - 1]; }

// First record of group g.
long groupOffset(const int* segCounts, int g) {
  // The groups' records are packed in group order. With counts {5, 3, 4}, group 3 starts at record
  // 8.
  long off = 0;
  for (int h = 1; h < g; ++h) off += segCounts[h - 1];
  return off;
}

// Same, from the loop tables alone.
long groupOffsetFromLoops(const int* loopCounts, const int* loopSizes, int G, int g) {
  // Summing the loop sizes agrees with segCounts only while both tables describe the same records.
  long off = 0;
  for (int h = 1; h < g; ++h)
    for (int i = 1; i <= loopCounts[h - 1]; ++i) off += sizeAt(loopSizes, G, h, i);
  return off;
}

// The smallest root of coordinate k (1: u, 2: v) of a record at value c;
// false when there is none.
bool solveCrossing(const float* record, int k, float c, float* t) {
  // The smallest root is the first crossing along the record's direction; later crossings are
  // ignored. t is left alone when there is no root.
  int count = 0;
  float other[3], params[3];
  PWC_SOLVE_FOR_COORDINATE(record, &k, &c, &count, other, params, nullptr);
  if (count <= 0) return false;
  *t = *std::min_element(params, params + count);
  return true;
}

// The part of a record before (after = false) or after t; false when that
// part is a single point.
bool piece(const float* record, float t, bool after, float* out) {
  // A cut at the very start leaves nothing before it, and a cut at the very end leaves nothing
  // after it. The opposite part is then the whole record, copied below without a split.
  if (after ? t >= 1.0f : t <= 0.0f) return false;
  float first[W], second[W];
  std::memcpy(first, record, sizeof first);
  if (t <= 0.0f || t >= 1.0f) {
    std::memcpy(out, record, sizeof first);
    return true;
  }
  // The split overwrites its input, so it runs on the copy in first and the caller's record stays
  // intact.
  UV_SEGMENT_SPLIT_AT(first, &t, second);
  std::memcpy(out, after ? second : first, sizeof first);
  return true;
}

// Shifts n records by `by` in u (c = 0) or v (c = 1): values and box words.
void shiftRecords(float* records, long n, int c, float by) {
  // Words 2, 3, 6 and 7 are slopes, which a shift does not change.
  for (long k = 0; k < n; ++k) {
    float* r = records + W * k;
    r[4 * c] += by;
    r[4 * c + 1] += by;
    r[8 + 2 * c] += by;
    r[9 + 2 * c] += by;
  }
}

// Mirrors n records across the seam of u (c = 0) or v (c = 1); the box
// words stay ordered.
void mirrorRecords(float* records, long n, int c) {
  for (long k = 0; k < n; ++k) {
    float* r = records + W * k;
    r[4 * c] = 1.0f - r[4 * c];
    r[4 * c + 1] = 1.0f - r[4 * c + 1];
    // Mirroring reverses the order, so the new minimum comes from the old maximum: a box from 0.2
    // to 0.5 becomes 0.5 to 0.8.
    const float lo = 1.0f - r[9 + 2 * c], hi = 1.0f - r[8 + 2 * c];
    r[8 + 2 * c] = lo;
    r[9 + 2 * c] = hi;
  }
}

bool nearBoundary(float x) { return (x > -0.0001f && x < 0.0001f) || (x > 0.9999f && x < 1.0001f); }

// The value 0 or 1 that a record's coordinate (word index w of its start)
// crosses by more than 0.0001, or -1.
int crossedLine(const float* r, int w) {
  // The ends must lie on opposite sides and both outside the 0.0001 band, so a record that merely
  // ends on a line does not count as crossing it. One running from -0.5 to 1.5 reports 0 first;
  // after that split, the second part reports 1.
  const float a = r[w], b = r[w + 1];
  if ((a < -0.0001f && b > 0.0001f) || (a > 0.0001f && b < -0.0001f)) return 0;
  if ((a < 0.9999f && b > 1.0001f) || (a > 1.0001f && b < 0.9999f)) return 1;
  return -1;
}

}  // namespace

void UV_SEGMENT_SPLIT_AT(float* record, const float* t, float* second) {
  // At either end of the range there is nothing to split, and both outputs hold the whole record.
  if (*t == 0.0f || *t == 1.0f) {
    std::memcpy(second, record, W * sizeof(float));
    return;
  }
  // Split the u and v cubics as a three-cubic record with an empty third.
  float a[W] = {}, b[W] = {};
  // record keeps the part before t and second takes the part after it. Only the eight cubic words
  // are copied back, so a and b never reach the caller.
  std::memcpy(a, record, 8 * sizeof(float));
  PWC_SEGMENT_SPLIT(a, t, b);
  std::memcpy(record, a, 8 * sizeof(float));
  std::memcpy(second, b, 8 * sizeof(float));
  const int one = 1;
  float box[4];
  SEGMENT_TABLE_SCAN(&one, record, box);
  SEGMENT_TABLE_SCAN(&one, second, box);
}

void UV_SEGMENTS_CLIP_AT(const int* d, const void* unused, const float* c, const int* side, const float* records,
                         const int* n, float* out, int* outCount, int* status) {
  (void)unused;
  *status = 0;
  *outCount = 0;
  // d = 1 cuts in v and any other value cuts in u. The boundary tests of the loop routines use the
  // other coordinate.
  const int cc = *d == 1 ? 1 : 0;  // 0: u, 1: v
  for (int k = 0; k < *n; ++k) {
    const float* r = records + W * k;
    const float lo = r[8 + 2 * cc], hi = r[9 + 2 * cc];
    // The box decides for records wholly on one side: side 0 keeps those below c and side 1 those
    // above. A record whose box touches c goes on to be cut.
    if (*c < lo || *c > hi) {
      if ((*side == 0 && hi < *c) || (*side == 1 && lo > *c)) std::memcpy(out + W * (*outCount)++, r, W * 4);
      continue;
    }
    float t = 0.0f;
    if (!solveCrossing(r, cc + 1, *c, &t)) {
      *status = 1;
      return;
    }
    const bool rising = r[4 * cc + 1] > r[4 * cc];
    // The upper side of a rising record lies after the crossing, that of a falling record before
    // it. Side 0 swaps the two, so side 0 with a falling record also keeps the part after.
    const bool after = (*side == 1) == rising;
    // Each input record gives at most one output record, so out needs room for *n. An empty part
    // is not counted, and its slot is used again.
    if (piece(r, t, after, out + W * *outCount)) ++*outCount;
  }
}

void UV_SEGMENTS_HEAD_AND_TAIL(const int* d, const void* unused, const float* c1, const float* c2, const float* records,
                               const int* n, float* out, int* headCount, int* tailCount, int* status) {
  (void)unused;
  *status = 0;
  *headCount = *tailCount = 0;
  if (*n <= 0) {
    *status = 1;
    return;
  }
  const int cc = *d == 1 ? 1 : 0;
  // The direction of the whole chain is read from the start slope of its first record.
  const bool rising = records[4 * cc + 2] > 0.0f;
  // The head ends at the first value met and the tail starts at the other. With c1 = 0.2 and c2 =
  // 0.8, a rising chain keeps the parts up to 0.2 and from 0.8; a falling one keeps the parts down
  // to 0.8 and from 0.2.
  const float head = rising ? *c1 : *c2, tail = rising ? *c2 : *c1;
  auto contains = [&](const float* r, float c) { return r[8 + 2 * cc] <= c && c <= r[9 + 2 * cc]; };
  int written = 0;
  bool reached = false;
  // Whole records are copied until the first one whose box contains the head value; that one is
  // cut and ends the head.
  for (int k = 0; k < *n && !reached; ++k) {
    const float* r = records + W * k;
    if (!contains(r, head)) {
      std::memcpy(out + W * written++, r, W * 4);
      continue;
    }
    reached = true;
    float t = 0.0f;
    if (!solveCrossing(r, cc + 1, head, &t)) {
      *status = 1;
      return;
    }
    if (t > 0.0f && piece(r, t, false, out + W * written)) ++written;
  }
  // A chain that never meets the head value fails, with all of its records already written as
  // head.
  if (!reached) {
    *status = 1;
    *headCount = written;
    return;
  }
  *headCount = written;
  // The tail scan starts again at record 0, because head and tail may be cut from the same record.
  // out can therefore need more than *n records.
  bool started = false;
  for (int k = 0; k < *n; ++k) {
    const float* r = records + W * k;
    if (!contains(r, tail)) {
      if (started) std::memcpy(out + W * written++, r, W * 4);
      continue;
    }
    float t = 0.0f;
    if (!solveCrossing(r, cc + 1, tail, &t)) {
      *status = 1;
      *tailCount = written - *headCount;
      return;
    }
    // A crossing at the record's end contributes nothing here. If the next record starts on the
    // tail value, its box contains that value and it starts the tail at t = 0.
    if (t >= 1.0f) continue;
    started = true;
    if (piece(r, t, true, out + W * written)) ++written;
  }
  *tailCount = written - *headCount;
}

void UV_SEGMENTS_BOX(const int* n, const float* records, float* box) {
  // The limits start inverted so that the first record replaces them. With no records the box
  // stays inverted.
  box[0] = box[2] = 1e10f;
  box[1] = box[3] = -1e10f;
  for (int k = 0; k < *n; ++k) {
    const float* r = records + W * k;
    box[0] = std::min(box[0], r[8]);
    box[1] = std::max(box[1], r[9]);
    box[2] = std::min(box[2], r[10]);
    box[3] = std::max(box[3], r[11]);
  }
}

void UV_LOOPS_CUT_AT_BOUNDARY(const int* G, const int* g, int* loopCounts, int* loopSizes, int* segCounts, const int* d,
                              const void* unused, float* records, int* status) {
  (void)unused;
  *status = 0;
  const int nG = *G, gg = *g;
  // d = 1 tests u here, while in the clip routines the same value cuts v.
  const int w = *d == 1 ? 0 : 4;  // start word of the tested coordinate
  const long off = groupOffset(segCounts, gg);
  float* rec = records + W * off;
  // Phase 1: pieces end at records ending on a boundary line.
  std::vector<int> pieces;
  // This phase moves no records; it only regroups them. A loop of 5 whose records 2 and 5 end on a
  // line becomes loops of 2 and 3.
  long at = 0;
  for (int i = 1; i <= loopCounts[gg - 1]; ++i) {
    const int m = sizeAt(loopSizes, nG, gg, i);
    int run = 0;
    for (int j = 0; j < m; ++j) {
      ++run;
      if (nearBoundary(rec[W * (at + j) + w + 1])) {
        pieces.push_back(run);
        run = 0;
      }
    }
    // Records after the last boundary end form a loop of their own, so the sizes still add up to
    // the group's record count.
    if (run > 0) pieces.push_back(run);
    at += m;
  }
  // The sizes are written back only after every old one has been read, because the new list can be
  // longer and would overwrite sizes still needed. loopSizes must have a column for each new loop.
  for (std::size_t i = 0; i < pieces.size(); ++i) sizeAt(loopSizes, nG, gg, static_cast<int>(i) + 1) = pieces[i];
  loopCounts[gg - 1] = static_cast<int>(pieces.size());
  // Phase 2: split records that cross a boundary line, piece by piece.
  long total = 0;
  // The total covers all the groups, since a split moves the records of later groups too.
  for (int h = 1; h <= nG; ++h) total += segCounts[h - 1];
  bool again = true;
  // Each split changes the loop sizes and record positions, so the scan restarts from the first
  // loop afterwards. The halves end on the line and are not found crossing it again.
  while (again && loopCounts[gg - 1] <= kMaxPieces) {
    again = false;
    long first = 0;
    for (int i = 1; i <= loopCounts[gg - 1] && !again; ++i) {
      const int m = sizeAt(loopSizes, nG, gg, i);
      for (int j = 0; j < m; ++j) {
        float* r = rec + W * (first + j);
        const int line = crossedLine(r, w);
        if (line < 0) continue;
        float t = 0.0f;
        // The cut must fall strictly inside the record. On failure the splits already made stay in
        // the tables.
        if (!solveCrossing(r, w == 0 ? 1 : 2, static_cast<float>(line), &t) || t <= 0.0f || t >= 1.0f) {
          *status = 1;
          return;
        }
        const long pos = off + first + j;  // the record's index in the whole array
        // Opens a gap of one record after pos, moving the total - pos - 1 records behind it.
        // memmove is needed because the ranges overlap, and records must have room for one more
        // record per split.
        std::memmove(records + W * (pos + 2), records + W * (pos + 1), sizeof(float) * W * (total - pos - 1));
        UV_SEGMENT_SPLIT_AT(records + W * pos, &t, records + W * (pos + 1));
        ++total;
        ++segCounts[gg - 1];
        const int n = loopCounts[gg - 1];
        // Runs from the last loop down, so each size is moved before its slot is overwritten.
        for (int q = n; q > i; --q) sizeAt(loopSizes, nG, gg, q + 1) = sizeAt(loopSizes, nG, gg, q);
        // The loop ends with the first half and the second half opens the next loop. With m = 5
        // and j = 1 the sizes are 2 and 4, one more in total than before.
        sizeAt(loopSizes, nG, gg, i) = j + 1;
        sizeAt(loopSizes, nG, gg, i + 1) = m - j;
        loopCounts[gg - 1] = n + 1;
        again = true;
        break;
      }
      first += m;
    }
  }
}

namespace {

// Shared body of the clip and head-and-tail loop routines.
void rebuildFirstGroup(const int* G, int* groupCount, int* loopCounts, int* loopSizes, int* segCounts, const int* d,
                       float* records, const float* c, const int* side, const float* c1, const float* c2, bool headTail,
                       int* status) {
  *status = 0;
  const int nG = *G, last = *groupCount;
  // The rebuilt first group is merged with the last group, so at least two groups are needed.
  if (last < 2) {
    *status = 1;
    return;
  }
  // With d = 1 the loops are tested against the lines u = 0 and u = 1 and cut in v; otherwise the
  // roles are swapped.
  const int tested = *d == 1 ? 0 : 4;  // start word of the boundary coordinate
  const int cut = *d == 1 ? 1 : 0;     // the cut coordinate: 0 u, 1 v
  long total = 0;
  for (int h = 1; h <= last; ++h) total += segCounts[h - 1];
  std::vector<float> added;
  std::vector<int> addedSizes;
  std::vector<float> out;
  long at = 0;
  for (int i = 1; i <= loopCounts[0]; ++i) {
    const int m = sizeAt(loopSizes, nG, 1, i);
    const float* loop = records + W * at;
    at += m;
    bool touches = false;
    float minimum = 1e10f;
    for (int j = 0; j < m; ++j) {
      const float* r = loop + W * j;
      // A loop touches the boundary when one of its records has both ends on the same line. A loop
      // that only meets the line at a point does not count.
      if ((r[tested] <= 0.00001f && r[tested + 1] <= 0.00001f) || (r[tested] >= 0.99999f && r[tested + 1] >= 0.99999f))
        touches = true;
      minimum = std::min(minimum, r[8 + 2 * cut]);
    }
    if (!touches) {
      // An untouched loop is never cut. Head-and-tail mode keeps it whole, while clip mode keeps
      // it or drops it by comparing its minimum with c.
      if (headTail || (*side == 1 ? *c < minimum : minimum < *c)) {
        added.insert(added.end(), loop, loop + W * m);
        addedSizes.push_back(m);
      }
      continue;
    }
    // Sized for two parts per record, since head and tail can each take a part of the same one.
    out.assign(static_cast<std::size_t>(W) * 2 * m, 0.0f);
    int s = 0;
    if (headTail) {
      int nh = 0, nt = 0;
      UV_SEGMENTS_HEAD_AND_TAIL(d, nullptr, c1, c2, loop, &m, out.data(), &nh, &nt, &s);
      if (s != 0) {
        *status = s;
        return;
      }
      // Head and tail are stored as two separate loops, and an empty part adds no loop.
      if (nh > 0) {
        added.insert(added.end(), out.begin(), out.begin() + W * nh);
        addedSizes.push_back(nh);
      }
      if (nt > 0) {
        added.insert(added.end(), out.begin() + W * nh, out.begin() + W * (nh + nt));
        addedSizes.push_back(nt);
      }
    } else {
      int k = 0;
      UV_SEGMENTS_CLIP_AT(d, nullptr, c, side, loop, &m, out.data(), &k, &s);
      if (s != 0) {
        *status = s;
        return;
      }
      if (k > 0) {
        added.insert(added.end(), out.begin(), out.begin() + W * k);
        addedSizes.push_back(k);
      }
    }
  }
  const long first = segCounts[0];
  const long lastCount = segCounts[last - 1];
  const long newCount = static_cast<long>(added.size() / W);
  if (total - first < 0 || lastCount + newCount < 0) {
    *status = 1;
    return;
  }
  // The new records go after the last group's; group 1's records leave and
  // the last group's records move to the front.
  std::memcpy(records + W * total, added.data(), sizeof(float) * added.size());
  // Say group 1 has 3 records, the middle groups 4, the last 2, and 1 is new. Then kept = 9 - 3 +
  // 1 = 7, and the move leaves middle 4, last 2, new 1. Rotating by midCount = 4 gives last 2, new
  // 1, middle 4, so group 1 now has 3 records.
  const long kept = total - first + newCount;
  std::memmove(records, records + W * first, sizeof(float) * W * kept);
  const long midCount = kept - lastCount - newCount;
  std::rotate(records, records + W * midCount, records + W * kept);
  int loopsLast = loopCounts[last - 1];
  // The new sizes are appended to the last group's row, and the whole row is then copied to group
  // 1. This matches the record order, with the last group's loops before the new ones.
  for (std::size_t q = 0; q < addedSizes.size(); ++q)
    sizeAt(loopSizes, nG, last, loopsLast + static_cast<int>(q) + 1) = addedSizes[q];
  loopsLast += static_cast<int>(addedSizes.size());
  for (int q = 1; q <= loopsLast; ++q) sizeAt(loopSizes, nG, 1, q) = sizeAt(loopSizes, nG, last, q);
  loopCounts[0] = loopsLast;
  segCounts[0] = static_cast<int>(lastCount + newCount);
  // The last group is emptied and dropped from the count, so the middle groups keep their numbers.
  loopCounts[last - 1] = 0;
  segCounts[last - 1] = 0;
  *groupCount = last - 1;
}

}  // namespace

void UV_LOOPS_CLIP_AT_VALUE(const int* G, int* groupCount, int* loopCounts, int* loopSizes, int* segCounts,
                            const int* d, const void* unused, float* records, const float* c, const int* side,
                            int* status) {
  (void)unused;
  // The head and tail values are passed as null, because the shared body does not use them when
  // headTail is false.
  rebuildFirstGroup(G, groupCount, loopCounts, loopSizes, segCounts, d, records, c, side, nullptr, nullptr, false,
                    status);
}

void UV_LOOPS_HEAD_AND_TAIL(const int* G, int* groupCount, int* loopCounts, int* loopSizes, int* segCounts,
                            const int* d, const void* unused, float* records, const float* c1, const float* c2,
                            int* status) {
  (void)unused;
  // Here c and side are null; the shared body reads them only when headTail is false.
  rebuildFirstGroup(G, groupCount, loopCounts, loopSizes, segCounts, d, records, nullptr, nullptr, c1, c2, true,
                    status);
}

void UV_LOOPS_SHIFT_AND_BOX(const int* G, const int* g, const int* loopCounts, const int* loopSizes,
                            const int* segCounts, const int* closedU, const int* closedV, const float* refBox,
                            float* records, float* box) {
  const int nG = *G, gg = *g;
  float* rec = records + W * groupOffset(segCounts, gg);
  long at = 0;
  for (int i = 1; i <= loopCounts[gg - 1]; ++i) {
    const int m = sizeAt(loopSizes, nG, gg, i);
    float* loop = rec + W * at;
    at += m;
    if (m <= 0) continue;
    // The maxima come from the box words, so a loop is moved only when all of its records lie
    // below the reference box.
    float umax = -1e10f, vmax = -1e10f;
    for (int j = 0; j < m; ++j) {
      umax = std::max(umax, loop[W * j + 9]);
      vmax = std::max(vmax, loop[W * j + 11]);
    }
    // Only upward shifts by one period are made. A loop with u max 0.1 against a reference minimum
    // of 0.6 moves to 1.1.
    if (*closedU == 1 && umax < refBox[0]) shiftRecords(loop, m, 0, 1.0f);
    if (*closedV == 1 && vmax < refBox[2]) shiftRecords(loop, m, 1, 1.0f);
  }
  box[0] = box[2] = 100000.0f;
  box[1] = box[3] = -100000.0f;
  // The box is built after the shifts and covers every loop of the group, moved or not. An empty
  // group leaves it inverted.
  for (long k = 0; k < segCounts[gg - 1]; ++k) {
    const float* r = rec + W * k;
    box[0] = std::min(box[0], r[8]);
    box[1] = std::max(box[1], r[9]);
    box[2] = std::min(box[2], r[10]);
    box[3] = std::max(box[3], r[11]);
  }
}

void UV_SEAM_LOOPS_MIRROR(const int* G, const int* g, const void* unused, const int* n, const int* loopSizes,
                          float* records, float* loopEnds, const int* d) {
  (void)unused;
  const int nG = *G, gg = *g;
  // loopEnds has four words per loop, two for each end point; a and b pick the tested coordinate
  // of both points.
  const int a = *d == 1 ? 0 : 1, b = a + 2;  // the tested words of a loop's ends
  auto near = [](float x, float v) { return std::fabs(x - v) <= 0.0001f; };
  std::vector<int> seam;
  // start[k - 1] is loop k's first record counted from the group's own first record, so records
  // must already point at group g.
  std::vector<long> start(static_cast<std::size_t>(std::max(*n, 0)) + 1, 0);
  for (int i = 1; i <= *n; ++i) {
    start[i] = start[i - 1] + sizeAt(loopSizes, nG, gg, i);
    const float* e = loopEnds + 4 * (i - 1);
    if ((near(e[a], 1.0f) && near(e[b], 1.0f)) || (near(e[a], 0.0f) && near(e[b], 0.0f))) seam.push_back(i);
  }
  // With more than 10 loops on the seam nothing is changed.
  if (seam.size() > 10) return;
  // Each seam loop is compared with the earlier ones, whose ends may already have been mirrored.
  // If two loops both lie on u = 0 from v = 0.2 to 0.7, the second is moved to u = 1.
  for (std::size_t q = 1; q < seam.size(); ++q) {
    float* e = loopEnds + 4 * (seam[q] - 1);
    for (std::size_t p = 0; p < q; ++p) {
      const float* f = loopEnds + 4 * (seam[p] - 1);
      bool same = true, cross = true;
      for (int w = 0; w < 4; ++w) {
        same = same && near(e[w], f[w]);
        // Turning the index by two swaps the end points, so the same stretch run in the opposite
        // direction also matches.
        cross = cross && near(e[w], f[(w + 2) % 4]);
      }
      if (!same && !cross) continue;
      const int k = seam[q];
      mirrorRecords(records + W * start[k - 1], sizeAt(loopSizes, nG, gg, k), *d == 1 ? 0 : 1);
      // The stored ends follow the records, so that later loops are compared with the new
      // position. The break then limits each loop to one mirroring.
      e[a] = 1.0f - e[a];
      e[b] = 1.0f - e[b];
      break;
    }
  }
}

namespace {

// A loop reduced to its end points. Chaining moves only these and adds up du and dv, so the
// records are shifted once at the end, or not at all if chaining fails.
struct PieceEnds {
  long first = 0;
  int count = 0;
  float su = 0, sv = 0, eu = 0, ev = 0;
  float du = 0, dv = 0;  // accumulated shift
};

std::vector<PieceEnds> groupPieces(const int* G, const int* g, const int* loopCounts, const int* loopSizes,
                                   const float* rec) {
  std::vector<PieceEnds> pieces;
  long at = 0;
  for (int i = 1; i <= loopCounts[*g - 1]; ++i) {
    PieceEnds p;
    p.first = at;
    p.count = sizeAt(loopSizes, *G, *g, i);
    at += p.count;
    // Empty loops are skipped, which makes the loops on either side of them neighbours in the
    // chain.
    if (p.count <= 0) continue;
    const float* s = rec + W * p.first;
    const float* e = rec + W * (p.first + p.count - 1);
    p.su = s[0], p.sv = s[4], p.eu = e[1], p.ev = e[5];
    pieces.push_back(p);
  }
  return pieces;
}

void movePiece(PieceEnds& p, float du, float dv) {
  p.su += du, p.eu += du, p.du += du;
  p.sv += dv, p.ev += dv, p.dv += dv;
}

void resetBox(float* box) {
  // This inverted box also tells the caller of the chain routines that the pieces could not be
  // joined.
  box[0] = box[2] = 100.0f;
  box[1] = box[3] = -100.0f;
}

// Applies the pieces' shifts to the records and returns their box.
void applyShifts(const std::vector<PieceEnds>& pieces, float* rec, float* box) {
  resetBox(box);
  for (const PieceEnds& p : pieces) {
    float* r = rec + W * p.first;
    if (p.du != 0.0f) shiftRecords(r, p.count, 0, p.du);
    if (p.dv != 0.0f) shiftRecords(r, p.count, 1, p.dv);
    // The box is widened from the box words after the shift, so it describes the moved records.
    for (int k = 0; k < p.count; ++k) {
      box[0] = std::min(box[0], r[W * k + 8]);
      box[1] = std::max(box[1], r[W * k + 9]);
      box[2] = std::min(box[2], r[W * k + 10]);
      box[3] = std::max(box[3], r[W * k + 11]);
    }
  }
}

}  // namespace

void UV_PIECES_CHAIN(const int* G, const int* g, const int* loopCounts, const int* loopSizes, float* records,
                     float* box) {
  float* rec = records + W * groupOffsetFromLoops(loopCounts, loopSizes, *G, *g);
  std::vector<PieceEnds> pieces = groupPieces(G, g, loopCounts, loopSizes, rec);
  // The period a gap spans: 0, +1 or -1, or 2 for any other gap.
  auto period = [](float x) {
    for (int k : {0, 1, -1})
      if (std::fabs(x - static_cast<float>(k)) <= 0.0001f) return k;
    return 2;
  };
  bool shifted = true;
  // A moved piece is the one the next piece is compared with, so a shift carries down the chain
  // within one pass. A later pass runs only if this one moved something; with fewer than two
  // pieces there is none.
  for (std::size_t pass = 0; shifted && pass + 1 < pieces.size(); ++pass) {
    shifted = false;
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
      const float gu = pieces[k + 1].su - pieces[k].eu, gv = pieces[k + 1].sv - pieces[k].ev;
      // The limit is on the squared gap, so ends up to 0.01 apart count as joined.
      if (gu * gu + gv * gv <= 0.0001f) continue;
      const int pu = period(gu), pv = period(gv);
      // The records have not been touched yet, so this failure changes nothing but the box.
      if (pu == 2 || pv == 2) {
        resetBox(box);
        return;
      }
      // The piece moves against the gap. If one piece ends at u = 1 and the next starts at u = 0,
      // the gap is -1 and the next piece moves up by 1.
      movePiece(pieces[k + 1], static_cast<float>(-pu), static_cast<float>(-pv));
      shifted = true;
    }
  }
  applyShifts(pieces, rec, box);
  long n = 0;
  for (const PieceEnds& p : pieces) n = std::max(n, p.first + p.count);
  for (int c = 0; c < 2; ++c) {
    float by = 0.0f;
    // The chain may have ended up a whole period outside the square. A box from 1.0 to 1.4 is
    // brought back to 0 to 0.4, while a chain lying across a line stays where it is.
    if (box[2 * c] >= 0.9999f)
      by = -1.0f;
    else if (box[2 * c + 1] <= 0.0001f)
      by = 1.0f;
    if (by == 0.0f) continue;
    shiftRecords(rec, n, c, by);
    box[2 * c] += by;
    box[2 * c + 1] += by;
  }
}

void UV_PIECES_CHAIN_CLOSED(const int* G, const int* g, const int* loopCounts, const int* loopSizes, const int* closedU,
                            const int* closedV, float* records, float* box) {
  float* rec = records + W * groupOffsetFromLoops(loopCounts, loopSizes, *G, *g);
  std::vector<PieceEnds> pieces = groupPieces(G, g, loopCounts, loopSizes, rec);
  bool shifted = true;
  for (std::size_t pass = 0; shifted && pass < pieces.size(); ++pass) {
    shifted = false;
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
      PieceEnds &a = pieces[k], &b = pieces[k + 1];
      const float gu = b.su - a.eu, gv = b.sv - a.ev, g2 = gu * gu + gv * gv;
      if (g2 <= 0.0001f) continue;
      // The squared gap must be close to 1, so a jump in one direction passes while a jump in
      // both, with a square near 2, fails.
      const bool jump = g2 >= 0.999f && g2 <= 1.001f;
      if (jump && *closedU == 1 && std::fabs(gu) > 0.999f) {
        // The lower of the two pieces moves up, so shifts are never negative. Moving a can open a
        // gap to the piece before it, which a later pass then closes.
        movePiece(b.su < a.eu ? b : a, 1.0f, 0.0f);
      } else if (jump && *closedV == 1 && std::fabs(gv) > 0.999f) {
        movePiece(b.sv < a.ev ? b : a, 0.0f, 1.0f);
      } else {
        resetBox(box);
        return;
      }
      shifted = true;
    }
  }
  // Unlike UV_PIECES_CHAIN, the chain is not brought back afterwards, so its values may lie above
  // 1.
  applyShifts(pieces, rec, box);
}

void UV_LOOP_SHIFT_BY_POINT(const float* point, const float* box, const int* n, float* records, const int* closedU,
                            const int* closedV) {
  // The point's u and v are its words 0 and 2; word 1 is not read.
  const float pt[2] = {point[0], point[2]};
  const int closed[2] = {*closedU, *closedV};
  for (int c = 0; c < 2; ++c) {
    if (closed[c] != 1) continue;
    float by = 0.0f;
    if (box[2 * c] > pt[c])
      by = 1.0f;
    else if (pt[c] > box[2 * c + 1])
      by = -1.0f;
    if (by == 0.0f) continue;
    for (int k = 0; k < *n; ++k) {
      float* r = records + W * k;
      r[4 * c] += by;
      r[4 * c + 1] += by;
      r[8 + 2 * c] = std::min({r[8 + 2 * c], r[4 * c], r[4 * c + 1]});
      r[9 + 2 * c] = std::max({r[9 + 2 * c], r[4 * c], r[4 * c + 1]});
    }
  }
}

void UV_LOOP_MIRROR(const int* G, const int* g, const int* k, const int* loopSizes, const int* closedU,
                    const int* closedV, float* records) {
  (void)closedV;
  // Only the earlier loops of group g are counted, so records must point at that group's first
  // record. k counts from 1.
  long at = 0;
  for (int i = 1; i < *k; ++i) at += sizeAt(loopSizes, *G, *g, i);
  // u is mirrored when closedU is 1, and v in every other case without looking at closedV.
  mirrorRecords(records + W * at, sizeAt(loopSizes, *G, *g, *k), *closedU == 1 ? 0 : 1);
}
