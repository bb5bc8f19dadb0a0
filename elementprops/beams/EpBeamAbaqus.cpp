/*
 * Builds the outlines of beam cross-sections given by codes 1001 to 1009 from the property words
 * of a region. A caller gets point and loop numbers from EpBeamAbaqusPointCount, sizes its arrays
 * with them and passes them to EpBeamAbaqusPlotPoints, which writes one outline per station. Codes
 * 1001 to 1006 borrow the outline of a standard type and move it to their own origin, 1007 and
 * 1008 are drawn here, and 1009 is a chain of thick segments read from table fields. Outlines are
 * x, y pairs in the section plane, and closed loops drawn here repeat their first point.
 */
#include "elementprops/beams/EpBeamAbaqus.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/pp/propvalue.h"
#include "elementprops/beams/BLGetPlotPoints.h"
#include "elementprops/beams/BLGetProp.h"
#include "elementprops/beams/BLSectOutline.h"
#include "elementprops/results/EpGetElemProps.h"

namespace {

constexpr float kAbqPi = 3.14159265f;
constexpr int kAbqKindReal = 3;
constexpr int kAbqKindField = 7;
// Largest number of table entries accepted for code 1009; a longer table ends in EP_STS_ABQ_WORDS.
constexpr int kAbqMaxTable = 1000;

// The order of words fixes what w[0], w[1] and so on mean in abqDimensions and
// EpBeamAbaqusStationOutline, so it cannot change without them.
struct AbqCode {
  int code;
  const char* type;  // null: a shape of its own
  int count;
  int words[EP_ABQ_MAX_WORDS];
};

const AbqCode kAbqCodes[] = {
    {1001, "BOX1", 6, {29, 27, 1031, 1032, 1033, 1034}},
    {1002, "ROD", 1, {28}},
    {1003, "I", 7, {1036, 27, 1038, 1039, 1040, 1041, 1042}},
    {1004, "L", 4, {1049, 1050, 1051, 1052}},
    {1005, "TUBE", 2, {1027, 22}},
    {1006, "BAR", 2, {29, 27}},
    {1007, nullptr, 2, {1043, 1045}},
    {1008, nullptr, 4, {1036, 1047, 27, 1048}},
};

// Null for an unknown code and also for 1009, which has no word list and is handled apart.
const AbqCode* abqCode(int code) {
  for (const AbqCode& c : kAbqCodes)
    if (c.code == code) return &c;
  return nullptr;
}

// Dimensions D1..Dn of the standard type of codes 1001 to 1006.
int abqDimensions(int code, const float* w, float* d) {
  switch (code) {
    case 1001: {
      // The type takes the four walls in another order than the words hold them: walls 1, 2, 3, 4
      // come out as 2, 4, 3, 1.
      const float v[6] = {w[0], w[1], w[3], w[5], w[4], w[2]};
      std::copy(v, v + 6, d);
      return 6;
    }
    case 1002:
      d[0] = w[0];
      return 1;
    case 1003: {
      // A flange with zero width and zero thickness gets the web thickness as its width, so the
      // outline ends in a plain web. Height 10, upper flange 5 by 1 and web 0.5 give 10, 0.5, 5,
      // 0.5, 0, 1.
      if (w[2] == 0.0f && w[4] == 0.0f) {
        const float v[6] = {w[1], w[6], w[3], w[6], 0.0f, w[5]};
        std::copy(v, v + 6, d);
      } else if (w[3] == 0.0f && w[5] == 0.0f) {
        const float v[6] = {w[1], w[2], w[6], w[6], w[4], 0.0f};
        std::copy(v, v + 6, d);
      } else {
        const float v[6] = {w[1], w[2], w[3], w[6], w[4], w[5]};
        std::copy(v, v + 6, d);
      }
      return 6;
    }
    case 1004:
      std::copy(w, w + 4, d);
      return 4;
    case 1005:
      // The second word is the wall thickness while the type wants the inner radius: 5 and 1
      // become 5 and 4.
      d[0] = w[0], d[1] = w[0] - w[1];
      return 2;
    case 1006:
      d[0] = w[0], d[1] = w[1];
      return 2;
    default:
      return 0;
  }
}

void abqMove(float* points, int count, float dx, float dy) {
  for (int k = 0; k < count; ++k) points[2 * k] += dx, points[2 * k + 1] += dy;
}

}  // namespace

float MathAtanF(float x) { return static_cast<float>(std::atan(static_cast<double>(x))); }
// Takes one ratio like MathAtanF, not the two arguments of atan2.
float MathAtanF2(float x) { return MathAtanF(x); }

// Tells constants from fields by the sign of type. For a field, values holds the field id as a
// float, which is exact up to 16777216. After a failure countRead gives the number of words read
// before it.
int EpBeamAbaqusReadWordValues(int pairCount, const int* words, int regionId, int* countRead, int* kinds,
                               float* values) {
  *countRead = 0;
  for (int k = 0; k < pairCount; ++k) {
    int mid = 0, type = 0, ival = 0, cid = 0, nid = 0, fid = 0;
    float reals[3] = {0, 0, 0};
    char text[32];
    if (int st = DbGetPropValue(regionId, words[k], &mid, &type, &ival, reals, text, &cid, &nid, &fid)) return st;
    kinds[k] = type > 0 ? kAbqKindReal : kAbqKindField;
    values[k] = type > 0 ? reals[0] : static_cast<float>(fid);
    ++*countRead;
  }
  return 0;
}

// kinds and values need room for the code's whole word list, at most EP_ABQ_MAX_WORDS. pairCount
// is set before reading, so it is the full count even when a read fails.
int EpBeamAbaqusReadWords(int regionId, int code, int* pairCount, int* kinds, float* values) {
  *pairCount = 0;
  const AbqCode* c = abqCode(code);
  if (!c) return EP_STS_ABQ_CODE;
  *pairCount = c->count;
  int read = 0;
  return EpBeamAbaqusReadWordValues(c->count, c->words, regionId, &read, kinds, values);
}

// Draws one station; values must already be plain numbers, with field ids replaced by evaluated
// values.
int EpBeamAbaqusStationOutline(int code, const float* values, int pointCount, int loopCount, float* points,
                               int* loopCounts) {
  const float* w = values;
  if (code >= 1001 && code <= 1006) {
    const AbqCode* c = abqCode(code);
    float d[EP_ABQ_MAX_WORDS] = {};
    const int n = abqDimensions(code, w, d);
    if (int st = BLGetSectionOutline(c->type, d, pointCount, loopCount, points, loopCounts)) return st;
    if (code == 1003) {
      abqMove(points, pointCount, -d[1] / 2.0f, -w[0]);
      return 0;
    }
    float props[32] = {}, centroid[2] = {}, reference[2] = {};
    int nprops = 0;
    // BLGetCenters takes the computed properties as input, so this call has to come first.
    if (int st = BLGetProp(2, c->type, d, n, props, &nprops)) return st;
    if (int st = BLGetCenters(2, c->type, d, props, centroid, reference)) return st;
    abqMove(points, pointCount, -reference[0], -reference[1]);
    // Mirrors after the shift, so the flip is about the reference point; done before it, the
    // section would land elsewhere.
    if (code == 1004)
      for (int k = 0; k < pointCount; ++k) points[2 * k] = -points[2 * k];
    return 0;
  }
  if (code == 1007) {
    if (pointCount < 14 || loopCount < 2) return 1;
    // Seven corners 60 degrees apart close the hexagon, as the last angle, 390, equals the first,
    // 30. With w[0] = 2 the first corner is (1, 1.732). The inner loop uses the same angles, so
    // w[1] is measured along the corner radius and not square to a side.
    for (int i = 0; i < 7; ++i) {
      const double a = (30.0 + 60.0 * i) * kAbqPi / 180.0;
      const float s = static_cast<float>(std::sin(a)), c = static_cast<float>(std::cos(a));
      points[2 * i] = w[0] * s, points[2 * i + 1] = w[0] * c;
      points[2 * (7 + i)] = (w[0] - w[1]) * s, points[2 * (7 + i) + 1] = (w[0] - w[1]) * c;
    }
    loopCounts[0] = loopCounts[1] = 7;
    return 0;
  }
  if (code == 1008) {
    if (pointCount < 5) return 1;
    // Centres the top edge w[3] over the base w[1]. With w = 1, 6, 4, 2 the inset is 2 and the
    // corners are (0,0), (6,0), (4,4), (2,4), moved afterwards by (-3, -1).
    const float inset = (w[1] - w[3]) / 2.0f;
    const float shape[10] = {0, 0, w[1], 0, w[1] - inset, w[2], inset, w[2], 0, 0};
    std::copy(shape, shape + 10, points);
    abqMove(points, pointCount, -w[1] / 2.0f, -w[0]);
    loopCounts[0] = 5;
    return 0;
  }
  return EP_STS_ABQ_CODE;
}

// Returns the x column of a one-dimensional table field named by a property word. A failed
// property read is also reported as EP_STS_ABQ_WORDS, while field read statuses pass back
// unchanged. count stays 0 unless the whole read succeeds.
int EpBeamAbaqusTableValues(int regionId, int word, int maxValues, int* count, float* values) {
  *count = 0;
  int mid = 0, type = 0, ival = 0, cid = 0, nid = 0, fid = 0;
  float reals[3];
  char text[32];
  if (DbGetPropValue(regionId, word, &mid, &type, &ival, reals, text, &cid, &nid, &fid) != 0 || type != 6 || fid < 1)
    return EP_STS_ABQ_WORDS;
  char name[33] = {};
  int object = 0, ftype = 0, et = 0, ei = 0, ext = 0, ct = 0, fcid = 0, defn = 0, nvar = 0, v1 = 0, v2 = 0, v3 = 0,
      k1 = 0, k2 = 0, k3 = 0, linear = 0, nx = 0, ny = 0, nz = 0;
  if (int st = DbFGetField(fid, name, &object, &ftype, &et, &ei, &ext, &ct, &fcid, &defn, &nvar, &v1, &v2, &v3, &k1,
                           &k2, &k3, &linear, &nx, &ny, &nz))
    return st;
  if (nx < 1 || ny != 1 || nz != 1 || nx > maxValues) return EP_STS_ABQ_WORDS;
  try {
    std::vector<float> x(static_cast<std::size_t>(nx)), table(static_cast<std::size_t>(nx)), y(1), z(1);
    if (int st = DbFGetFieldTable(fid, 0, nx, 1, 1, x.data(), y.data(), z.data(), table.data())) return st;
    // The x coordinates are the data wanted; the dependent column is fetched with them and
    // dropped.
    std::copy(x.begin(), x.end(), values);
    *count = nx;
    return 0;
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
}

// The points form one open chain, each segment joining neighbours, so 4 points need 3 thicknesses.
// The arrays may already be filled when the final check fails; segments then stays 0.
int EpBeamAbaqusArbitraryData(int regionId, int maxPoints, int* segments, float* x, float* y, float* thickness) {
  *segments = 0;
  int nx = 0, ny = 0, nt = 0;
  if (int st = EpBeamAbaqusTableValues(regionId, 1087, maxPoints, &nx, x)) return st;
  // x is mirrored here, before counting and drawing, so both work on the same coordinates.
  for (int k = 0; k < nx; ++k) x[k] = -x[k];
  if (int st = EpBeamAbaqusTableValues(regionId, 1088, maxPoints, &ny, y)) return st;
  if (int st = EpBeamAbaqusTableValues(regionId, 1086, maxPoints, &nt, thickness)) return st;
  if (ny != nx || nt != nx - 1) return EP_STS_ABQ_WORDS;
  *segments = nt;
  return 0;
}

// Must accept the same segments as EpBeamAbaqusSegmentOutline, since callers size arrays from this
// count. Segments without positive thickness or without length are left out.
int EpBeamAbaqusSegmentCount(int segments, const float* x, const float* y, const float* thickness, int* valid) {
  *valid = 0;
  for (int i = 0; i < segments; ++i)
    if (thickness[i] > 0.0f && (x[i] != x[i + 1] || y[i] != y[i + 1])) ++*valid;
  return 0;
}

// Writes a closed five-point rectangle around each usable segment, packed by loop, so skipped
// segments leave no gap. points needs 10 floats and loopCounts one entry per segment that
// EpBeamAbaqusSegmentCount counts.
int EpBeamAbaqusSegmentOutline(int segments, const float* x, const float* y, const float* thickness, float* points,
                               int* loopCounts) {
  int loop = 0;
  for (int i = 0; i < segments; ++i) {
    const float t = thickness[i], px = x[i], py = y[i], qx = x[i + 1], qy = y[i + 1];
    if (!(t > 0.0f) || (px == qx && py == qy)) continue;
    // These start values suit a horizontal segment, whose offset is purely vertical and for which
    // the slope ratio would divide by zero.
    float a = 0.0f, b = 1.0f;
    if (px != qx && py != qy) {
      // With the angle measured from the y axis, (-cos, sin) is square to the segment. From (0,0)
      // to (3,4) with t = 2 the cosine is 0.8 and the sine 0.6, so the first corners are (-0.8,
      // 0.6) and (2.2, 4.6).
      const float angle = MathAtanF2((qx - px) / (qy - py));
      a = std::cos(angle), b = std::sin(angle);
    } else if (px == qx) {
      a = 1.0f, b = 0.0f;
    }
    const float d = t * a / 2.0f, c = t * b / 2.0f;
    const float rect[10] = {px - d, py + c, qx - d, qy + c, qx + d, qy - c, px + d, py - c, px - d, py + c};
    std::copy(rect, rect + 10, points + 10 * static_cast<std::size_t>(loop));
    loopCounts[loop++] = 5;
  }
  return 0;
}

// The numbers here must agree with what the plot functions write, because those return 1 when the
// arrays are too small.
int EpBeamAbaqusPointCount(int code, int regionId, float tolerance, int* count, int* loops) {
  if (code >= 1001 && code <= 1006) return BLGetSectionOutlinePointCount(abqCode(code)->type, tolerance, count, loops);
  if (code == 1007) {
    *count = 14, *loops = 2;
    return 0;
  }
  if (code == 1008) {
    *count = 5, *loops = 1;
    return 0;
  }
  if (code != 1009) return EP_STS_ABQ_CODE;
  try {
    std::vector<float> x(kAbqMaxTable), y(kAbqMaxTable), t(kAbqMaxTable);
    int segments = 0, valid = 0;
    if (int st = EpBeamAbaqusArbitraryData(regionId, kAbqMaxTable, &segments, x.data(), y.data(), t.data())) return st;
    if (segments < 1) return EP_STS_ABQ_WORDS;
    // Three segments of which one has zero thickness give 2 loops and 10 points.
    EpBeamAbaqusSegmentCount(segments, x.data(), y.data(), t.data(), &valid);
    *loops = valid;
    *count = 5 * valid;
    return 0;
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
}

// The shape comes from tables, not from values along the beam, so the same outline is written at
// each station; the code argument is unused.
int EpBeamAbaqusArbitraryPlotPoints(int regionId, int, int entityType, int elementId, int stations, const float* u,
                                    int frameOption, int pointCount, int loopCount, int offsetFlag, float* points,
                                    int* loopCounts, float* firstAxis, float* secondAxis, float* stationPositions) {
  if (pointCount < 2 || loopCount < 1 || stations < 1) return 1;
  try {
    const std::size_t s = static_cast<std::size_t>(stations);
    std::vector<float> frames(9 * s);
    int done = 0;
    if (int st = BLPlotStationFrames(entityType, elementId, stations, u, frameOption, offsetFlag, nullptr, 0,
                                     stationPositions, frames.data(), &done))
      return st;
    if (frameOption == 1)
      for (std::size_t i = 0; i < s; ++i)
        for (int c = 0; c < 3; ++c) {
          // A station has 9 frame values in three groups of 3; the first axis is the third group
          // and the second axis the negated second group.
          firstAxis[3 * i + c] = frames[9 * i + 6 + c];
          secondAxis[3 * i + c] = -frames[9 * i + 3 + c];
        }
    std::vector<float> x(kAbqMaxTable), y(kAbqMaxTable), t(kAbqMaxTable);
    int segments = 0, valid = 0;
    if (int st = EpBeamAbaqusArbitraryData(regionId, kAbqMaxTable, &segments, x.data(), y.data(), t.data())) return st;
    EpBeamAbaqusSegmentCount(segments, x.data(), y.data(), t.data(), &valid);
    // Checked before drawing, as EpBeamAbaqusSegmentOutline has no limit of its own.
    if (5 * valid > pointCount || valid > loopCount) return 1;
    const std::size_t n = static_cast<std::size_t>(pointCount);
    // Stations lie 2 * pointCount floats apart: with pointCount 10, station 2 starts at index 40.
    // Fewer valid points leave the rest of a block untouched.
    for (std::size_t i = 0; i < s; ++i)
      EpBeamAbaqusSegmentOutline(segments, x.data(), y.data(), t.data(), points + 2 * n * i, loopCounts);
    return 0;
  } catch (const std::bad_alloc&) {
    // Running out of memory gives 1 here, not the EP_STS_NO_MEMORY of the point count.
    return 1;
  }
}

int EpBeamAbaqusPlotPoints(int regionId, int code, int entityType, int elementId, int stations, const float* u,
                           int frameOption, int pointCount, int loopCount, int offsetFlag, float* points,
                           int* loopCounts, float* firstAxis, float* secondAxis, float* stationPositions) {
  if (code == 1009)
    return EpBeamAbaqusArbitraryPlotPoints(regionId, code, entityType, elementId, stations, u, frameOption, pointCount,
                                           loopCount, offsetFlag, points, loopCounts, firstAxis, secondAxis,
                                           stationPositions);
  if (pointCount < 2 || loopCount < 1 || stations < 1) return 1;
  // Loops that the shape does not fill then count 0 points.
  std::fill(loopCounts, loopCounts + loopCount, 0);
  int pairs = 0, kinds[EP_ABQ_MAX_WORDS] = {};
  float words[EP_ABQ_MAX_WORDS] = {};
  if (int st = EpBeamAbaqusReadWords(regionId, code, &pairs, kinds, words)) return st;
  try {
    const std::size_t s = static_cast<std::size_t>(stations), np = static_cast<std::size_t>(pairs);
    std::vector<float> values(s * np), frames(9 * s), fieldValues(s);
    // One row of words per station, all starting from the region's values; field columns are
    // overwritten below.
    for (std::size_t i = 0; i < s; ++i) std::copy(words, words + pairs, &values[i * np]);
    int done = 0;
    // Has to run before the field evaluation, which takes the stationPositions passed in here.
    if (int st = BLPlotStationFrames(entityType, elementId, stations, u, frameOption, offsetFlag, nullptr, 0,
                                     stationPositions, frames.data(), &done))
      return st;
    if (frameOption == 1)
      for (std::size_t i = 0; i < s; ++i)
        for (int c = 0; c < 3; ++c) {
          firstAxis[3 * i + c] = frames[9 * i + 6 + c];
          secondAxis[3 * i + c] = -frames[9 * i + 3 + c];
        }
    const std::vector<int> ids(s, elementId);
    // For a field word the value is the field id, cast back to int. It is evaluated once for the
    // whole set of stations, with the element id repeated per station, and the results fill column
    // k.
    for (std::size_t k = 0; k < np; ++k) {
      if (kinds[k] != kAbqKindField) continue;
      if (int st = GetFieldValues25(static_cast<int>(words[k]), stations, 3, 1, stationPositions, 124, ids.data(),
                                    nullptr, nullptr, nullptr, fieldValues.data()))
        return st;
      for (std::size_t i = 0; i < s; ++i) values[i * np + k] = fieldValues[i];
    }
    const std::size_t n = static_cast<std::size_t>(pointCount);
    // loopCounts is shared by the stations and rewritten each time, so the last station's counts
    // remain.
    for (std::size_t i = 0; i < s; ++i)
      if (int st =
              EpBeamAbaqusStationOutline(code, &values[i * np], pointCount, loopCount, points + 2 * n * i, loopCounts))
        return st;
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}
