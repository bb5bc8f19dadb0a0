/*
 * Chains the pieces of a trimming loop, tests start points against a loop and moves pieces across
 * the seam of a closed parameter. Chaining gets record offsets by summing the piece counts, fills
 * the end table from the records, lets the seam step adjust that table and then links matching
 * ends one by one. The inside test builds a control polygon and sums the angles seen from each
 * point. Chaining leaves the segment records as they are, while the seam shift rewrites their
 * values and boxes.
 */
#include "geom/math/uvloops.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/math/uvchain.h"

namespace {

float uvLoopsDist(float au, float av, float bu, float bv) { return std::hypot(au - bu, av - bv); }

// First segment (0-based record) of each piece and its count.
std::vector<int> uvLoopsPieceStarts(int ld, int loop, int np, const int* counts) {
  // The extra last element holds the total, so piece p covers records starts[p] up to, but not
  // including, starts[p + 1]: counts 2, 3, 1 give 0, 2, 5, 6. Offsets count from the start of the
  // segment array passed in, which must begin at this loop.
  std::vector<int> starts(static_cast<size_t>(np) + 1, 0);
  for (int p = 0; p < np; ++p) starts[p + 1] = starts[p] + counts[p * ld + loop - 1];
  return starts;
}

// count must be at least 1, because the end is read from record first + count - 1.
void uvLoopsEndEntry(const float* segments, int first, int count, float* e) {
  const float* s = segments + UV_SEGMENT_WORDS * first;
  const float* l = segments + UV_SEGMENT_WORDS * (first + count - 1);
  e[0] = s[0], e[1] = s[4], e[2] = l[1], e[3] = l[5];
}

}  // namespace

void UV_LOOP_CONTROL_POLYGON(const int* n, const float* segments, float* points) {
  int w = 0;
  for (int k = 0; k < *n; ++k) {
    const float* s = segments + UV_SEGMENT_WORDS * k;
    points[w++] = s[0], points[w++] = s[4];
    points[w++] = s[0] + s[2] / 4.0f, points[w++] = s[4] + s[6] / 4.0f;
    points[w++] = s[1] - s[3] / 4.0f, points[w++] = s[5] - s[7] / 4.0f;
  }
  if (*n > 0) {
    const float* l = segments + UV_SEGMENT_WORDS * (*n - 1);
    points[w++] = l[1], points[w++] = l[5];
  }
}

void UV_POINT_WINDING_TEST(const float* point, const float* polygon, const int* count, const float* tolerance,
                           int* result) {
  const double pu = point[0], pv = point[1], tol = *tolerance;
  double sum = 0.0;
  const int m = *count;
  for (int i = 0; i < m; ++i) {
    const float* a = polygon + 2 * i;
    // The index wraps round to close the polygon. Where the last point repeats the first, that
    // edge has no length and adds the angle 0.
    const float* b = polygon + 2 * ((i + 1) % m);
    const double ax = a[0] - pu, ay = a[1] - pv, bx = b[0] - pu, by = b[1] - pv;
    if (std::hypot(ax, ay) <= tol || std::hypot(bx, by) <= tol) {
      *result = 0;
      return;
    }
    // Signed angle between the directions to the two vertices, from their cross and dot products.
    // For a simple loop the sum is about 2 pi in magnitude around an inside point and about 0 for
    // an outside one, so the limit of 1 separates them whichever way the loop runs.
    const double angle = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    if (std::fabs(std::fabs(angle) - 3.14159265358979323846) <= tol) {
      *result = 0;
      return;
    }
    sum += angle;
  }
  *result = std::fabs(sum) >= 1.0 ? 1 : -1;
}

void UV_SEAM_PIECES_SORT(const int* pieceCounts, const int* ld, const int* loop, const int* pieceCount,
                         const float* segments, float* ends, const int* closedU, const int* closedV) {
  (void)pieceCounts, (void)ld, (void)loop, (void)segments;
  const int np = *pieceCount;
  for (int c = 0; c < 2; ++c) {
    if ((c == 0 ? *closedU : *closedV) != 1) continue;
    auto onSeam = [](float x) { return std::fabs(x) <= 0.0001f || std::fabs(x - 1.0f) <= 0.0001f; };
    std::vector<int> seam;
    for (int p = 0; p < np && seam.size() < 10; ++p)
      if (onSeam(ends[4 * p + c]) && onSeam(ends[4 * p + 2 + c]) &&
          std::fabs(ends[4 * p + c] - ends[4 * p + 2 + c]) < 0.5f)
        seam.push_back(p);  // runs along the seam line, not across the square
    // A later seam piece with an end that meets an end of an earlier one
    // across the seam (the same other parameter, the closed one 0 against
    // 1) is taken over to the earlier piece's side of the seam.
    for (size_t j = 1; j < seam.size(); ++j) {
      float* b = ends + 4 * seam[j];
      bool moved = false;
      for (size_t i = 0; i < j && !moved; ++i) {
        const float* a = ends + 4 * seam[i];
        for (int ea = 0; ea < 4 && !moved; ea += 2)
          for (int eb = 0; eb < 4 && !moved; eb += 2) {
            if (std::fabs(a[ea + 1 - c] - b[eb + 1 - c]) > 0.0001f) continue;
            // Each end may lie 0.0001 off its seam line, so the distance between them may miss 1
            // by twice that.
            if (std::fabs(std::fabs(a[ea + c] - b[eb + c]) - 1.0f) > 0.0002f) continue;
            const float side = a[ea + c];
            // Both ends take the new side because the piece runs along the seam: an end at u = 1,
            // v = 0.3 that meets one at u = 0, v = 0.3 sets both u values of the later piece to 0.
            // Pieces further on compare with these new values.
            b[c] = side, b[2 + c] = side;
            moved = true;
          }
      }
    }
  }
}

void UV_PIECES_CHAIN_LOOP(const int* ld, const int* loop, const int* segmentCount, const int* np,
                          const int* pieceCounts, const float* segments, float* ends, int* order, const int* closedU,
                          const int* closedV, int* result) {
  (void)segmentCount;
  const int n = *np;
  *result = 0;
  if (n < 1) {
    *result = 1;
    return;
  }
  const std::vector<int> starts = uvLoopsPieceStarts(*ld, *loop, n, pieceCounts);
  float c = 10.0f;
  for (int p = 0; p < n; ++p) {
    float* e = ends + 4 * p;
    uvLoopsEndEntry(segments, starts[p], starts[p + 1] - starts[p], e);
    c = std::min(c, uvLoopsDist(e[0], e[1], e[2], e[3]));
  }
  UV_SEAM_PIECES_SORT(pieceCounts, ld, loop, np, segments, ends, closedU, closedV);
  // A quarter of the smallest start-to-end distance keeps the tolerance below the size of the
  // pieces: 0.2 gives 0.05. The floor keeps it positive when a piece closes on itself.
  const float t = std::max(c / 4.0f, 1e-6f);
  std::vector<char> used(static_cast<size_t>(n), 0);
  auto turn = [&](int p) {
    float* e = ends + 4 * p;
    std::swap(e[0], e[2]);
    std::swap(e[1], e[3]);
  };
  order[0] = 1;
  used[0] = 1;
  int chained = 1;
  bool firstTurned = false;
  float cu = ends[2], cv = ends[3];
  while (chained < n) {
    bool appended = false;
    for (int j = 0; j < n && !appended; ++j) {
      if (used[j]) continue;
      float* e = ends + 4 * j;
      if (uvLoopsDist(e[0], e[1], cu, cv) <= t) {
        cu = e[2], cv = e[3];
      } else if (uvLoopsDist(e[2], e[3], cu, cv) <= t) {
        turn(j);
        cu = e[2], cv = e[3];
      } else {
        continue;
      }
      used[j] = 1;
      order[chained++] = j + 1;
      appended = true;
    }
    if (appended) continue;
    // Nothing attaches to the end of piece 1, so it is turned once and the search repeated from
    // its other end. Once a second piece is linked, a gap gives result 1 and order is filled just
    // up to the last linked piece.
    if (chained == 1 && !firstTurned) {
      turn(0);
      firstTurned = true;
      cu = ends[2], cv = ends[3];
      continue;
    }
    *result = 1;
    return;
  }
  *result = uvLoopsDist(cu, cv, ends[0], ends[1]) > t ? 2 : 0;
}

void UV_LOOPS_INSIDE_LOOP(const int* n, const float* segments, const int* candidates, const int* positions,
                          const float* candidateSegments, int* insideCount, int* inside, int* status) {
  *status = 0;
  *insideCount = 0;
  std::vector<float> polygon;
  try {
    polygon.resize(6 * static_cast<size_t>(std::max(*n, 0)) + 2);
  } catch (const std::bad_alloc&) {
    *status = 1;
    return;
  }
  UV_LOOP_CONTROL_POLYGON(n, segments, polygon.data());
  const int count = 3 * *n + 1;
  const float tol = 1e-6f;
  for (int i = 0; i < *candidates; ++i) {
    const int p = positions[i];
    // Positions count words from 1, so p - 1 and p + 3 are the start u and v of a record: position
    // 13 reads words 12 and 16, the start of the second record.
    const float point[2] = {candidateSegments[p - 1], candidateSegments[p + 3]};
    int r = 0;
    UV_POINT_WINDING_TEST(point, polygon.data(), &count, &tol, &r);
    if (r == 1) inside[(*insideCount)++] = i + 1;
  }
}

void UV_SEAM_PIECES_SHIFT(const int* ld, const int* np, const int* pieceCounts, const int* direction,
                          const void* unused, float* segments, float* ends, int* result) {
  (void)unused;
  const int n = *np;
  const int w = *direction == 1 ? 0 : 4, bw = *direction == 1 ? 8 : 10;
  const std::vector<int> starts = uvLoopsPieceStarts(*ld, 1, n, pieceCounts);
  auto shift = [&](int p) {
    for (int s = starts[p]; s < starts[p + 1]; ++s) {
      float* r = segments + UV_SEGMENT_WORDS * s;
      r[w] += 1.0f, r[w + 1] += 1.0f, r[bw] += 1.0f, r[bw + 1] += 1.0f;
    }
  };
  for (int p = 0; p < n; ++p) {
    uvLoopsEndEntry(segments, starts[p], starts[p + 1] - starts[p], ends + 4 * p);
    for (int s = starts[p]; s < starts[p + 1]; ++s) {
      float* r = segments + UV_SEGMENT_WORDS * s;
      // Records are raised one by one here, not as whole pieces, and these moves remain even when
      // the result is 0.
      if (r[bw] < -0.0001f) r[w] += 1.0f, r[w + 1] += 1.0f, r[bw] += 1.0f, r[bw + 1] += 1.0f;
    }
  }
  bool high = false, low = false;
  std::vector<int> recorded;
  for (int k = 0; k < n; ++k) {
    for (int s = starts[k]; s < starts[k + 1]; ++s) {
      const float* r = segments + UV_SEGMENT_WORDS * s;
      // The first record that touches the low side ends the scan of its piece. The piece is noted
      // together with the first other piece that shares an end with it.
      if (r[bw] <= 0.0001f) {
        const float* ek = ends + 4 * k;
        for (int j = 0; j < n; ++j) {
          if (j == k) continue;
          const float* ej = ends + 4 * j;
          const bool meets = uvLoopsDist(ek[0], ek[1], ej[0], ej[1]) <= 0.0001f ||
                             uvLoopsDist(ek[0], ek[1], ej[2], ej[3]) <= 0.0001f ||
                             uvLoopsDist(ek[2], ek[3], ej[0], ej[1]) <= 0.0001f ||
                             uvLoopsDist(ek[2], ek[3], ej[2], ej[3]) <= 0.0001f;
          if (meets) {
            if (recorded.size() < 100) recorded.push_back(j);
            break;
          }
        }
        if (recorded.size() < 100) recorded.push_back(k);
        low = true;
        break;
      }
      if (r[bw + 1] >= 0.9999f) high = true;
    }
  }
  if (!high || !low) {
    *result = 0;
    return;
  }
  *result = 1;
  std::sort(recorded.begin(), recorded.end());
  // Two touching pieces can note each other, as in 1, 0, 0, 1. Without the removal of duplicates
  // both would move by 2 instead of 1.
  recorded.erase(std::unique(recorded.begin(), recorded.end()), recorded.end());
  for (int p : recorded) shift(p);
}
