/*
 * Divides one curve, or several chained into a composite, at equal steps of arc length and refits
 * each span as a curve of its own, written back to back into output. Control runs from preparing
 * the curve, through converting length fractions to parameters, to a loop that samples, fits and
 * stores one piece at a time. The positions array serves twice, first for the starts of the input
 * curves and then for those of the pieces, so the input must be gathered before the loop begins.
 * The two entries share this path and differ only in the first tolerance and in how short spans
 * are sampled.
 */
#include "sgm/toolkit/sgmequalarc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "geom/build/compositecurve.h"
#include "geom/build/curvechain.h"
#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/math/pwcfit.h"
#include "sgm/toolkit/sgmarclength.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kEqRoom = 400;
constexpr int kEqMaxRoom = 1 << 20;
constexpr int kEqFallbackPoints = 12;
constexpr int32_t kEqOrigin = 52054;

// The curve to divide in curve (n words at most): the one input curve, or
// the composite of the chained members. 0, or 3 when they cannot be chained.
int eqCurveToDivide(int nc, const int32_t* input, const int* positions, int32_t* curve) {
  // The starts are 1-based with one past the last at positions[nc], so this is the word count of
  // all the input.
  const int total = positions[nc] - 1;
  if (nc == 1) {
    std::memcpy(curve, input, sizeof(int32_t) * static_cast<size_t>(input[1]));
    return 0;
  }
  // Chaining gets copies of the members and offsets, so the caller's input is left as it was.
  std::vector<int32_t> members(input, input + total);
  std::vector<int> offsets(positions, positions + nc + 1), used(nc), offsetCopy(nc + 1);
  std::vector<float> starts(3 * nc), ends(3 * nc), work(std::max(6 * nc, total));
  int closed = 0, status = 0;
  float gap = 0.0f;
  SGM_CHAIN_MEMBER_CURVES(&nc, offsets.data(), members.data(), used.data(), starts.data(), ends.data(), work.data(),
                          offsetCopy.data(), &closed, &status, &gap);
  if (status != 0) return 3;
  const int noTransform = 0, origin = kEqOrigin;
  float totalLength = -1.0f;
  std::vector<float> breakList(nc + 1);
  SGM_BUILD_COMPOSITE_CURVE(&nc, offsets.data(), members.data(), &noTransform, nullptr, &origin, breakList.data(),
                            &totalLength, curve);
  return 0;
}

void eqDivide(bool entryA, const int* nc, const int32_t* input, const int* n, const int* capacity, const float* t,
              int* positions, int32_t* output, int* status) {
  if (*n < 1) {
    *status = 1;
    return;
  }
  *status = 0;
  // A count of zero or less is taken as one curve.
  const int count = std::max(*nc, 1);
  positions[0] = 1;
  // Word 1 of a blob is its length, and with a 1-based start that word sits at input[start]:
  // curves of 40 and 60 words give starts 1, 41 and 101, so total is 100.
  for (int c = 0; c < count; ++c) positions[c + 1] = positions[c] + input[positions[c]];
  const int total = positions[count] - 1;
  const int words = GeomCompositeCurveWords(count, total) + 10000, noClear = 0;
  MemWordIndex block = 0;
  if (MEM_ALLOC_REAL(&words, &noClear, &block) != 0) {
    *status = 2;
    return;
  }
  int32_t* curve = MemElementAddress(block);
  // Every return from here on must call this, or the work block stays allocated.
  const auto finish = [&block]() { MEM_FREE_REAL(&block); };
  if (eqCurveToDivide(count, input, positions, curve) != 0) {
    *status = 3;
    finish();
    return;
  }
  const int pieces = *n, nodes = pieces + 1;
  std::vector<float> s(nodes), u(nodes);
  const float step = 1.0f / static_cast<float>(pieces);
  for (int i = 0; i < nodes; ++i) s[i] = static_cast<float>(i) * step;
  // Set outright, since n times the rounded step may miss 1 and the last piece must end on the
  // curve's end.
  s[pieces] = 1.0f;
  int st = 0;
  SGM_CURVE_CONVERT_S_TO_U(curve, &nodes, s.data(), u.data(), &st);
  if (st != 0) {
    *status = st;
    finish();
    return;
  }
  const float given = entryA ? *t : 0.1f * *t;
  std::vector<float> points, tangents, scratch;
  std::vector<int32_t> piece;
  std::vector<int> flags;
  positions[0] = 1;
  // The tolerance register: the entry's sampling tolerance, ten times
  // coarser on each retry, and t from the first fit on.
  float reg = given;
  for (int k = 1; k <= pieces; ++k) {
    // The room doubles once the tolerance has been coarsened twice, so
    // that every joint of the span keeps its sample.
    int m = 0, samplings = 0, room = kEqRoom;
    // A sampling that fills the room counts as cut short, so 399 points of 400 pass and 400 do
    // not. The first two such results coarsen the tolerance, say from 0.01 to 0.1 to 1; later ones
    // keep it and double the room to 800, 1600 and on, capped at 2^20.
    for (;;) {
      const size_t words = 3 * static_cast<size_t>(std::max(room, kEqFallbackPoints));
      if (points.size() < words) points.resize(words), tangents.resize(words);
      GEOM_SPAN_SUBDIVIDE_E2(&u[k - 1], &u[k], &reg, curve, &room, points.data(), tangents.data(), &m);
      if (m < room) break;
      if (++samplings < 3) {
        reg *= 10.0f;
      } else if (room >= kEqMaxRoom) {
        *status = 5;
        finish();
        return;
      } else {
        room = std::min(2 * room, kEqMaxRoom);
      }
    }
    if (entryA && m <= 11) {
      // Twelve evaluations spread over the piece's own span.
      const float span = u[k] - u[k - 1];
      // The divisor 11 puts the twelve points on both ends of the span, the first at factor 0 and
      // the last at 1.
      for (int i = 0; i < kEqFallbackPoints; ++i) {
        const float at = u[k - 1] + span * (static_cast<float>(i) / 11.0f);
        float r[9];
        int es = 0;
        const int order = 1;
        SGM_CURVE_EVALUATE(curve, &at, &order, r, &es);
        if (es == 1) {
          *status = 6;
          finish();
          return;
        }
        std::copy(r, r + 3, points.begin() + 3 * i);
        std::copy(r + 3, r + 6, tangents.begin() + 3 * i);
      }
      m = kEqFallbackPoints;
    }
    // Undoes the coarsening, so the fit works to t itself and the next piece starts sampling from
    // t as well.
    reg = *t;
    flags.assign(static_cast<size_t>(m), 1);
    scratch.assign(static_cast<size_t>(PwcFitScratchWords(m)), 0.0f);
    piece.assign(static_cast<size_t>(PwcFitBlobWords(m)) + 8, 0);
    // Entry A has at least 12 samples by now, so mode 2 is left to the short spans of entry B.
    const int mode = m <= 11 ? 2 : 3, origin = kEqOrigin;
    PWC_FIT_POINTS(points.data(), &m, &mode, piece.data(), scratch.data(), reinterpret_cast<int*>(scratch.data()),
                   status, &reg, flags.data(), tangents.data(), &origin);
    // With capacity 100 and a start of 61, a piece of 40 words ends on word 100 and still fits; 41
    // would not.
    const int length = piece[1];
    // A piece that does not fit the output is not written.
    if (length < 1 || positions[k - 1] - 1 + length > *capacity) {
      *status = 4;
      finish();
      return;
    }
    std::memcpy(output + positions[k - 1] - 1, piece.data(), sizeof(int32_t) * static_cast<size_t>(length));
    positions[k] = positions[k - 1] + length;
    // With pieces still to come and no word free, stopping here saves sampling a span that could
    // not be stored.
    if (k < pieces && positions[k] > *capacity) {
      *status = 4;
      finish();
      return;
    }
  }
  finish();
}

}  // namespace

void CURVE_EQUAL_ARC_POINTS_A(const int* nc, const int32_t* input, const int* n, const int* capacity, const float* t,
                              int* positions, int32_t* output, int* status) {
  eqDivide(true, nc, input, n, capacity, t, positions, output, status);
}

void CURVE_EQUAL_ARC_POINTS_B(const int* nc, const int32_t* input, const int* n, const int* capacity, const float* t,
                              int* positions, int32_t* output, int* status) {
  eqDivide(false, nc, input, n, capacity, t, positions, output, status);
}
