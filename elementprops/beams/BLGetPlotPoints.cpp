/*
 * Produces what is needed to draw a beam's cross section at stations along an element: outline
 * points, two axes, station positions and centre offsets. The full entry point picks a path by
 * section family and, for stored sections, by type name. On the standard path it gathers
 * dimensions, builds station frames, evaluates field dimensions at the resulting positions, then
 * makes and shifts one outline per station. Outline-defined sections reuse one stored outline for
 * all stations. The last centroid, a growing outline buffer and the outline service pointer are
 * shared by the whole process.
 */
#include "elementprops/beams/BLGetPlotPoints.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "elementprops/EpFrameNumerics.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "elementprops/beams/EpBeamAbaqus.h"
#include "elementprops/beams/BLGetProp.h"
#include "elementprops/beams/BLGetTypeInfo.h"
#include "elementprops/beams/BLSectOutline.h"
#include "geom/math/mathvec.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kPlotEntityElement = 124;
constexpr int kPlotMaxNodes = 64;
constexpr int kPlotMemApp = 28;
constexpr int kPlotMaxProps = 32;
constexpr int kPlotDimKindReal = 3;
constexpr int kPlotDimKindField = 7;

// Linear between two end values: u = 0 gives ends[0], u = 1 gives ends[1], and u = 0.25 with ends
// 2 and 6 gives 3.
float plotLerp(float u, const float* ends) { return (1.0f - u) * ends[0] + u * ends[1]; }

// Frames of the displays, kept with the flag of a call that must end.
struct PlotFrames {
  std::vector<float> frames;  // 9 a station
  // Set when the fallback finds no usable direction; the call still returns 0, so callers must
  // test this before using the frames.
  bool done = false;
};

// Moves the nodes by the end offsets, then asks EpGetStationFrames for positions and oriented
// frames. If that reports no orientation and the caller allows a fallback, one frame built from
// the first two nodes serves every station. Each frame is three vectors in a row: along the
// element at 0, second at 3, third at 6.
int plotStationFrames(int entityType, int elementId, int stations, const float* u, int frameOption, int offsetFlag,
                      const EpRegionProps* record, bool fallback, float* stationPositions, PlotFrames* out) {
  if (entityType != kPlotEntityElement) return 1;
  const std::size_t s = static_cast<std::size_t>(stations);
  std::vector<float> stationPoints(3 * s, 0.0f);
  // A station is a parametric point of three reals; u is its first coordinate and the other two
  // stay 0.
  for (std::size_t i = 0; i < s; ++i) stationPoints[3 * i] = u[i];
  int topology = 0;
  if (int st = DbFGetElemEtop(1, &elementId, &topology)) return st;
  int nodeCount = 0, dimension = 0, nodeIds[kPlotMaxNodes];
  float xyz[3 * kPlotMaxNodes], params[3 * kPlotMaxNodes];
  if (int st = EpGetElemData(&elementId, &topology, &nodeCount, nodeIds, xyz, &dimension, params)) return st;
  float moved[3 * kPlotMaxNodes];
  std::copy(xyz, xyz + 3 * nodeCount, moved);
  if (offsetFlag) {
    if (!record) EpGetElemProps(elementId, &record);
    // Each node takes a blend of the two end offsets by its first parameter: 0 gets offsetA, 1
    // gets offsetB, 0.5 gets half of each. Without a record the nodes keep their places.
    if (record)
      for (int k = 0; k < nodeCount; ++k)
        for (int c = 0; c < 3; ++c)
          moved[3 * k + c] += (1.0f - params[3 * k]) * record->offsetA[c] + params[3 * k] * record->offsetB[c];
  }
  // The evaluators are given positions in the node list, counted from 1, not database node ids.
  int numbers[kPlotMaxNodes];
  for (int k = 0; k < nodeCount; ++k) numbers[k] = k + 1;
  out->frames.assign(9 * s, 0.0f);
  const int st = EpGetStationFrames(elementId, topology, nodeCount, numbers, xyz, moved, stations, stationPoints.data(),
                                    dimension, frameOption, stationPositions, out->frames.data());
  // Other failures go straight back; only a missing orientation may be replaced by the fallback
  // frame.
  if (st != EP_STS_NO_ORIENTATION || !fallback) return st;
  // One frame for every station from the first two nodes.
  const int mode = 0;
  // EpGetStationFrames can give up before it has written any position, so the positions are
  // computed again here, with no frames requested.
  if (int vst = EP_GET_ELEM_VECS(&topology, nullptr, numbers, moved, &stations, stationPoints.data(), nullptr, &mode,
                                 stationPositions, nullptr))
    return vst;
  // The direction comes from the nodes before offsetting, so unequal end offsets do not tilt the
  // fallback frame, although the positions do follow the moved nodes.
  float first[3] = {xyz[3] - xyz[0], xyz[4] - xyz[1], xyz[5] - xyz[2]}, second[3], third[3];
  if (nodeCount < 2 || MathVecNormalize(first) != 0) {
    out->done = true;
    return 0;
  }
  const float up[3] = {0.0f, 0.0f, 1.0f};
  // For an element along x this gives second = y and third = z. An element parallel to z makes the
  // cross product vanish, so normalizing fails and fixed vectors, y and minus x, are used instead.
  MathVecCross(up, first, second, 1);
  if (MathVecNormalize(second) != 0) {
    second[0] = 0.0f, second[1] = 1.0f, second[2] = 0.0f;
    third[0] = -1.0f, third[1] = 0.0f, third[2] = 0.0f;
  } else {
    MathVecCross(first, second, third, 1);
    if (MathVecNormalize(third) != 0) {
      out->done = true;
      return 0;
    }
  }
  for (std::size_t i = 0; i < s; ++i) {
    std::copy(first, first + 3, &out->frames[9 * i]);
    std::copy(second, second + 3, &out->frames[9 * i + 3]);
    std::copy(third, third + 3, &out->frames[9 * i + 6]);
  }
  return 0;
}

// Axis outputs from the station frames: the third and minus the second
// vector under analysis code 20, else the second and the third.
void plotAxes(int stations, const std::vector<float>& frames, bool byCode, float* firstAxis, float* secondAxis) {
  // Any code but 20 selects the plain order, so 1 also serves when the lookup fails or is not
  // wanted. With second = (0,1,0) and third = (0,0,1), code 20 yields (0,0,1) and (0,-1,0).
  int code = 1;
  if (byCode && DbFGetDefaultAnalysisCodeId(&code) != 0) code = 1;
  for (int i = 0; i < stations; ++i) {
    const float* f = &frames[9 * static_cast<std::size_t>(i)];
    for (int c = 0; c < 3; ++c) {
      if (code == 20) {
        firstAxis[3 * i + c] = f[6 + c];
        secondAxis[3 * i + c] = -f[3 + c];
      } else {
        firstAxis[3 * i + c] = f[3 + c];
        secondAxis[3 * i + c] = f[6 + c];
      }
    }
  }
}

// Width and height of the equivalent bar at station u.
void plotEquivalentBar(int code, const EpRegionProps* record, float u, float* b, float* h) {
  // A missing record counts as zero area and inertias, which gives a bar of 0 by 0; the caller
  // then treats the station as having no valid outline.
  static const float kNone[2] = {0.0f, 0.0f};
  const float* area = record ? record->pair1 : kNone;
  const float* i1 = record ? record->pair2 : kNone;
  const float* i2 = record ? record->pair3 : kNone;
  // Both ends must be positive, so that a value interpolated between them is positive too and can
  // be divided by.
  auto positive = [](const float* ends) { return ends[0] > 0.0f && ends[1] > 0.0f; };
  const bool areaGiven = area[0] >= 0.0f || area[1] >= 0.0f;
  const float a = plotLerp(u, area), m1 = plotLerp(u, i1), m2 = plotLerp(u, i2);
  *b = *h = 0.0f;
  // These codes use the area alone and draw a square: area 9 gives 3 by 3.
  if ((code == 4 || code == 6) && areaGiven) {
    *b = *h = std::sqrt(a);
    return;
  }
  if (code == 3 || code == 5) {
    // Solves m1 = b h^3 / 12 and m2 = h b^3 / 12 for both sides, since 144 m2^3 / m1 equals b^8.
    // With m1 = 36 and m2 = 4 the root of 256 gives b = 2, then h = 48 / 8 = 6.
    if (positive(i1) && positive(i2)) {
      *b = static_cast<float>(std::pow(144.0 * m2 * m2 * m2 / m1, 0.125));
      *h = 12.0f * m2 / (*b * *b * *b);
      return;
    }
    // With one inertia and the area, h^2 = 12 m1 / a: m1 = 36 and a = 12 give h = 6 and b = 2. The
    // next case does the same from m2, starting with b.
    if (positive(i1) && positive(area)) {
      *h = std::sqrt(12.0f * m1 / a);
      *b = a / *h;
      return;
    }
    if (positive(i2) && positive(area)) {
      *b = std::sqrt(12.0f * m2 / a);
      *h = a / *b;
      return;
    }
    // A single inertia cannot fix two sides, so a square is assumed: m1 = 108 gives the fourth
    // root of 1296, which is 6.
    if (positive(i1)) {
      *b = *h = static_cast<float>(std::pow(12.0 * m1, 0.25));
      return;
    }
    if (positive(i2)) {
      *b = *h = static_cast<float>(std::pow(12.0 * m2, 0.25));
      return;
    }
  }
  if (areaGiven) *b = *h = std::sqrt(a);
}

// Area centroid of closed loops of points (x, y).
void plotOutlineCentroid(int loopCount, const int* loopCounts, const float* points, int pointCount, float centre[2]) {
  // area sums the edge cross products and so holds twice the signed area, which is why the divisor
  // below is 3 and not 6. A square from 0 to 2 gives area 8 and cx 24, hence a centre at 1. Loops
  // wound the opposite way subtract, as holes need.
  double area = 0.0, cx = 0.0, cy = 0.0, sx = 0.0, sy = 0.0;
  int start = 0;
  for (int l = 0; l < loopCount && start < pointCount; ++l) {
    // A loop count larger than the points left is cut down, so reading stays inside the array.
    const int n = std::min(loopCounts[l], pointCount - start);
    for (int k = 0; k < n; ++k) {
      const float* p = points + 2 * (start + k);
      // The modulo joins the last point to the first. A loop that already repeats its first point
      // is unharmed, because the extra edge has a zero cross product.
      const float* q = points + 2 * (start + (k + 1) % n);
      const double cross = static_cast<double>(p[0]) * q[1] - static_cast<double>(q[0]) * p[1];
      area += cross;
      cx += (p[0] + q[0]) * cross;
      cy += (p[1] + q[1]) * cross;
      sx += p[0];
      sy += p[1];
    }
    start += std::max(n, 0);
  }
  // Outlines that enclose no net area, such as a plain line, would divide by zero; they get the
  // mean of their points, or 0 when there are none.
  if (std::fabs(area) > 1e-30) {
    centre[0] = static_cast<float>(cx / (3.0 * area));
    centre[1] = static_cast<float>(cy / (3.0 * area));
  } else {
    centre[0] = start > 0 ? static_cast<float>(sx / start) : 0.0f;
    centre[1] = start > 0 ? static_cast<float>(sy / start) : 0.0f;
  }
}

// Holds one outline with its centroid, so repeated drawing of the same section skips the sum. The
// loops array sets the limit of 8 loops that the cache test applies.
struct PlotCentresEntry {
  bool set = false;
  int kind = 0, pointCount = 0, loopCount = 0, valueCount = 0;
  int loops[8] = {};
  std::vector<float> points;
  float values[kPlotMaxProps] = {};
  float centre[2] = {};
};

PlotCentresEntry& plotCentresEntry() {
  static PlotCentresEntry entry;
  return entry;
}

}  // namespace

// Exposes the station frames to other callers. When done comes back as 1 the status is still 0,
// but no frame could be formed and the contents of frames must not be used.
int BLPlotStationFrames(int entityType, int elementId, int stations, const float* u, int frameOption, int offsetFlag,
                        const EpRegionProps* record, int fallback, float* stationPositions, float* frames, int* done) {
  *done = 0;
  if (stations < 1) return 1;
  try {
    PlotFrames out;
    const int st = plotStationFrames(entityType, elementId, stations, u, frameOption, offsetFlag, record, fallback != 0,
                                     stationPositions, &out);
    if (st != 0) return st;
    *done = out.done ? 1 : 0;
    std::copy(out.frames.begin(), out.frames.end(), frames);
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

// Collects an element's node ids, coordinates, dimension and parametric node coordinates. The last
// are always spread to three reals per node, with unused ones 0, whatever the dimension of the
// topology.
int EpGetElemData(const int* elementId, const int* topologyId, int* nodeCount, int* nodeIds, float* xyz, int* dimension,
                  float* params) {
  int count = 0;
  if (int st = DbFGetElemNodes(*elementId, &count, nodeIds)) return st;
  if (count > kPlotMaxNodes) count = kPlotMaxNodes;
  *nodeCount = count;
  if (count > 0) {
    int frames[kPlotMaxNodes];
    if (int st = DbFGetNodes(count, nodeIds, frames, frames, xyz)) return st;
  }
  if (int st = DbFGetElemDimens(*topologyId, dimension)) return st;
  std::fill(params, params + 3 * count, 0.0f);
  int dim = 0, order = 0, nodes = 0;
  float natural[3 * kPlotMaxNodes];
  // The topology table packs dim reals per node, so node k starts at dim * k there but at 3 * k in
  // params.
  if (DbFGetElemTopNodeCoords(*topologyId, &dim, &order, &nodes, natural) == 0 && dim >= 1 && dim <= 3) {
    for (int k = 0; k < count && k < nodes; ++k)
      for (int c = 0; c < dim; ++c) params[3 * k + c] = natural[dim * k + c];
  } else if (*dimension == 1 && count >= 2) {
    // A bar: its ends, then its inner nodes evenly between them.
    params[3] = 1.0f;
    // Three nodes put the inner one at 1/2; four nodes put the inner ones at 1/3 and 2/3.
    for (int k = 2; k < count; ++k) params[3 * k] = static_cast<float>(k - 1) / static_cast<float>(count - 1);
  }
  return 0;
}

// Evaluates positions and directions on the moved nodes, then rebuilds each frame around its
// direction with the element's orientation vector, which is taken from the unmoved nodes. A frame
// that fails at one station fails the whole call, so a caller never mixes oriented and fallback
// frames.
int EpGetStationFrames(int elementId, int topologyId, int nodeCount, const int* nodeNumbers, const float* xyz,
                       const float* moved, int stations, const float* stationPoints, int dimension, int,
                       float* positions, float* frames) {
  if (dimension != 1 || nodeCount < 2) return EP_STS_NO_ORIENTATION;
  float orientation[3];
  if (DbiGetElemOrientVector(elementId, xyz, orientation) != 0) return EP_STS_NO_ORIENTATION;
  const int mode = 1;
  if (EP_GET_ELEM_VECS(&topologyId, nullptr, nodeNumbers, moved, &stations, stationPoints, nullptr, &mode, positions,
                       frames) != 0)
    return EP_STS_ELEM_PATCH;
  for (int i = 0; i < stations; ++i) {
    float* f = frames + 9 * static_cast<std::size_t>(i);
    const float* p = positions + 3 * static_cast<std::size_t>(i);
    // EpElemAxes takes points, so the direction is passed as a second point one vector ahead of
    // the station.
    const float ahead[3] = {p[0] + f[0], p[1] + f[1], p[2] + f[2]};
    float axes[9];
    if (EpElemAxes(p, ahead, orientation, axes) != 0) return EP_STS_NO_ORIENTATION;
    std::copy(axes, axes + 9, f);
  }
  return 0;
}

// Returns the centroid of an outline, from the stored entry if kind, counts, loops and points all
// match exactly. The header is not compared, as the centroid does not depend on it. Callers get no
// property values: valueCount is 0 on both paths.
int BLArbitraryCentresCached(int kind, int pointCount, int loopCount, const float* points, const int* loopCounts,
                             const float* header, float* values, int* valueCount, float centre[2]) {
  PlotCentresEntry& entry = plotCentresEntry();
  const bool cacheable = pointCount <= 1200 && loopCount <= 8 && pointCount >= 0 && loopCount >= 0;
  // The counts are compared first, so the element-wise comparisons below run over ranges of equal
  // length.
  if (cacheable && entry.set && entry.kind == kind && entry.pointCount == pointCount && entry.loopCount == loopCount &&
      std::equal(loopCounts, loopCounts + loopCount, entry.loops) &&
      std::equal(points, points + 2 * pointCount, entry.points.begin())) {
    std::copy(entry.values, entry.values + entry.valueCount, values);
    *valueCount = entry.valueCount;
    centre[0] = entry.centre[0], centre[1] = entry.centre[1];
    return 0;
  }
  float none[kPlotMaxProps] = {};
  int count = 0;
  float unused[2] = {};
  char type[] = "ARBITRARY";
  if (int st = BLBeamNoOp(type, pointCount, loopCount, points, loopCounts, header, none, &count, unused)) return st;
  plotOutlineCentroid(loopCount, loopCounts, points, pointCount, centre);
  *valueCount = 0;
  // An outline beyond the limits leaves the previous entry in place.
  if (!cacheable) return 0;
  entry.set = true;
  entry.kind = kind;
  entry.pointCount = pointCount;
  entry.loopCount = loopCount;
  std::copy(loopCounts, loopCounts + loopCount, entry.loops);
  entry.points.assign(points, points + 2 * pointCount);
  entry.valueCount = 0;
  entry.centre[0] = centre[0], entry.centre[1] = centre[1];
  return 0;
}

// Draws an outline-defined section: the stored outline is read once, centred, and written for each
// station. pointCount is the room per station, not the number of stored points; the rest of each
// station's room is filled with 0.
int BLGetArbitraryPlotPoints(int sectionId, int kind, int entityType, int elementId, int stations, const float* u,
                             int frameOption, int pointCount, int loopCount, int offsetFlag, float* points,
                             int* loopCounts, float* firstAxis, float* secondAxis, float* stationPositions,
                             float* centreOffsets) {
  if (pointCount < 2 || loopCount < 1 || stations < 1) return 1;
  try {
    int stored = 0, storedLoops = 0;
    if (int st = BLGetArbitrarySectionCounts(sectionId, &stored, &storedLoops)) return st;
    // The stored loops are written straight into the caller's loopCounts and the points into a
    // fixed stride, so both counts must fit before anything is read.
    if (stored > pointCount || storedLoops > loopCount) return 1;
    const std::size_t n = static_cast<std::size_t>(pointCount);
    float header[4] = {};
    std::vector<float> outline(2 * static_cast<std::size_t>(stored) + 2);
    if (int st = BLGetArbitrarySectionOutline(sectionId, outline.data(), loopCounts, header)) return st;
    PlotFrames frames;
    // No fallback is allowed here, so an element without orientation ends the call with that
    // status.
    if (int st = plotStationFrames(entityType, elementId, stations, u, frameOption, offsetFlag, nullptr, false,
                                   stationPositions, &frames))
      return st;
    if (frameOption == 1) plotAxes(stations, frames.frames, false, firstAxis, secondAxis);
    float values[kPlotMaxProps] = {};
    int valueCount = 0;
    float centre[2] = {};
    if (int st = BLArbitraryCentresCached(kind, stored, storedLoops, outline.data(), loopCounts, header, values,
                                          &valueCount, centre))
      return st;
    // Values 26 and 27 (from 0) of the property record: the centroid.
    const float vy = valueCount > 26 ? values[26] : 0.0f, vz = valueCount > 27 ? values[27] : 0.0f;
    // valueCount is 0 here, so vy and vz are 0 and both kinds draw around the centroid with zero
    // centre offsets.
    for (int s = 0; s < stations; ++s) {
      float* p = points + 2 * n * static_cast<std::size_t>(s);
      std::fill(p, p + 2 * n, 0.0f);
      for (int k = 0; k < stored; ++k) {
        if (kind == 2) {
          p[2 * k] = outline[2 * static_cast<std::size_t>(k)] + vz - centre[0];
          p[2 * k + 1] = outline[2 * static_cast<std::size_t>(k) + 1] + vy - centre[1];
        } else {
          p[2 * k] = outline[2 * static_cast<std::size_t>(k)] - centre[0];
          p[2 * k + 1] = outline[2 * static_cast<std::size_t>(k) + 1] - centre[1];
        }
      }
      if (centreOffsets) {
        centreOffsets[2 * s] = kind == 2 ? vz : 0.0f;
        centreOffsets[2 * s + 1] = kind == 2 ? vy : 0.0f;
      }
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

int BLGetArbitraryPlotPointsShort(int sectionId, int kind, int entityType, int elementId, int stations, const float* u,
                                  int frameOption, int pointCount, int loopCount, int offsetFlag, float* points,
                                  int* loopCounts, float* firstAxis, float* secondAxis, float* stationPositions) {
  return BLGetArbitraryPlotPoints(sectionId, kind, entityType, elementId, stations, u, frameOption, pointCount,
                                  loopCount, offsetFlag, points, loopCounts, firstAxis, secondAxis, stationPositions,
                                  nullptr);
}

namespace {

// Supplied through BLSetElemOutlineService; while it is null, sections of family 3 cannot be drawn
// and answer 1.
BLElemOutlineService elemOutlineService = nullptr;
// Grows on demand and is kept between calls, so its contents last only until the next element
// outline.
float* elemOutlineBuffer = nullptr;
std::size_t elemOutlineCapacity = 0;
constexpr std::size_t kElemOutlineMinReals = 204;

// The process-wide buffer of the element outline, at least `reals` long.
bool elemOutlineRoom(std::size_t reals) {
  reals = std::max(reals, kElemOutlineMinReals);
  if (reals <= elemOutlineCapacity) return true;
  const std::size_t bytes = reals * sizeof(float);
  // The allocator takes its size as an unsigned int, so a larger request must be refused rather
  // than cut off.
  if (bytes > 0xffffffffu) return false;
  void* grown = elemOutlineBuffer ? MEM_REALLOC(kPlotMemApp, elemOutlineBuffer, static_cast<unsigned>(bytes))
                                  : MEM_ALLOC(kPlotMemApp, static_cast<unsigned>(bytes));
  if (!grown) return false;
  // Pointer and capacity change only after the growth has succeeded, so they keep describing the
  // same block.
  elemOutlineBuffer = static_cast<float*>(grown);
  elemOutlineCapacity = reals;
  return true;
}

// Draws a section whose outline comes from the service, which delivers two loops at each of two
// stations. Option 1 keeps the second loop, option 2 the first, and any other value keeps both,
// each with half of pointCount. This is why at least two stations are required.
int plotElemDerived(int entityType, int elementId, int stations, int pointCount, int loopCount, int option,
                    float* points, int* loopCounts, float* firstAxis, float* secondAxis, float* stationPositions) {
  if (entityType != kPlotEntityElement || stations < 2) return 1;
  int regionId = 0;
  if (EpGetElemRegion(elementId, &regionId) != 0 || regionId == 0) return 1;
  const bool whole = option == 1 || option == 2;
  const int p = whole ? pointCount : pointCount / 2;
  const int q = p;
  // Two stations, two loops, q points and two coordinates make 8 q reals: q = 25 needs 200, which
  // the minimum raises to 204.
  if (!elemOutlineRoom(8 * static_cast<std::size_t>(q))) return BL_STS_OUTLINE_NO_MEMORY;
  if (!elemOutlineService) return 1;
  float axes[2][3] = {};
  if (int st = elemOutlineService(elementId, regionId, p, q, elemOutlineBuffer, axes[0], axes[1])) return st;
  const std::size_t perStation = 2 * static_cast<std::size_t>(pointCount);
  const std::size_t la = 2 * static_cast<std::size_t>(p), lb = 2 * static_cast<std::size_t>(q);
  for (int s = 0; s < 2; ++s) {
    // The buffer runs station by station, first loop then second. With 25 points a loop, la and lb
    // are 50 and station 1 starts at real 100.
    const float* loopA = elemOutlineBuffer + s * (la + lb);
    const float* loopB = loopA + la;
    float* out = points + s * perStation;
    if (option == 1) {
      std::copy(loopB, loopB + lb, out);
    } else if (option == 2) {
      std::copy(loopA, loopA + la, out);
    } else {
      std::copy(loopA, loopA + la, out);
      std::copy(loopB, loopB + lb, out + la);
    }
  }
  loopCounts[0] = option == 1 ? q : p;
  if (!whole && loopCount >= 2) loopCounts[1] = q;
  // Stations past the second have no outline from the service and get zero points, though they do
  // receive the same axes below.
  std::fill(points + 2 * perStation, points + static_cast<std::size_t>(stations) * perStation, 0.0f);
  for (int s = 0; s < stations; ++s) {
    std::copy(axes[0], axes[0] + 3, firstAxis + 3 * static_cast<std::size_t>(s));
    std::copy(axes[1], axes[1] + 3, secondAxis + 3 * static_cast<std::size_t>(s));
  }
  int count = 0, nodes[kPlotMaxNodes];
  if (int st = DbFGetElemNodes(elementId, &count, nodes)) return st;
  // The first two nodes serve as the positions of the two stations; later positions are left as
  // they were.
  for (int k = 0; k < 2 && k < count; ++k)
    if (int st = DbFGetNode(nodes[k], stationPositions + 3 * k)) return st;
  return 0;
}

}  // namespace

// Must be called before any family 3 section is drawn; a later call replaces the service.
void BLSetElemOutlineService(BLElemOutlineService service) { elemOutlineService = service; }

int BLGetPlotPointsFull(int sectionRef, int kind, int entityType, int elementId, int stations, const float* u,
                        int frameOption, int pointCount, int loopCount, int offsetFlag, int equivalentCode,
                        float* points, int* loopCounts, float* firstAxis, float* secondAxis, float* stationPositions,
                        float* centreOffsets, const EpRegionProps* record) {
  if (pointCount < 2 || loopCount < 1 || stations < 1) return 1;
  const int family = BLGetSectionFamily(kind);
  // References of this family arrive negated, so -7 is passed on as 7.
  if (family == 1001)
    return EpBeamAbaqusPlotPoints(-sectionRef, kind, entityType, elementId, stations, u, frameOption, pointCount,
                                  loopCount, offsetFlag, points, loopCounts, firstAxis, secondAxis, stationPositions);
  // For this family offsetFlag is not about offsets: it is handed on as the loop option.
  if (family == 3)
    return plotElemDerived(entityType, elementId, stations, pointCount, loopCount, offsetFlag, points, loopCounts,
                           firstAxis, secondAxis, stationPositions);
  if (family != 1 && family != 2) return 1;
  try {
    char type[40] = {}, name[40] = {};
    int n = 2;
    // Without a stored section, codes 3 to 6 ask for a bar derived from the element's area and
    // inertias; n stays 2 for its width and height.
    const bool equivalent = sectionRef <= 0 && equivalentCode >= 3 && equivalentCode <= 6;
    std::vector<int> kinds, fieldIds;
    std::vector<float> reals;
    if (sectionRef >= 1) {
      int size = 0;
      if (int st = DbGetBeamSection(sectionRef, type, name, &n, &size)) return st;
      // These records hold an outline instead of (kind, value) pairs, so they must leave before
      // the pairs are read.
      if (std::strncmp(type, "ARBITRARY", 9) == 0 || std::strncmp(type, "CENTERLINE", 10) == 0)
        return BLGetArbitraryPlotPoints(sectionRef, kind, entityType, elementId, stations, u, frameOption, pointCount,
                                        loopCount, offsetFlag, points, loopCounts, firstAxis, secondAxis,
                                        stationPositions, centreOffsets);
      kinds.assign(static_cast<std::size_t>(n), 0);
      fieldIds.assign(static_cast<std::size_t>(n), 0);
      reals.assign(static_cast<std::size_t>(n), 0.0f);
      if (int st = BLGetStdBeamSectionDims(sectionRef, n, kinds.data(), reals.data(), fieldIds.data())) return st;
    } else {
      loopCounts[0] = 5;
      if (equivalent) std::strcpy(type, "BAR");
    }
    const std::size_t s = static_cast<std::size_t>(stations), un = static_cast<std::size_t>(n);
    // One row of n dimensions per station: with n = 3, dimension 1 of station 2 is at index 7.
    // Field dimensions hold just their field id at first and are overwritten once the station
    // positions are known.
    std::vector<float> dims(s * un, 0.0f);
    for (std::size_t k = 0; k < kinds.size(); ++k)
      for (std::size_t i = 0; i < s; ++i)
        dims[i * un + k] = kinds[k] == kPlotDimKindReal ? reals[k] : static_cast<float>(fieldIds[k]);
    if (equivalent) {
      if (!record) EpGetElemProps(elementId, &record);
      for (std::size_t i = 0; i < s; ++i)
        plotEquivalentBar(equivalentCode, record, u[i], &dims[i * un], &dims[i * un + 1]);
    }
    PlotFrames frames;
    if (int st = plotStationFrames(entityType, elementId, stations, u, frameOption, offsetFlag, record, true,
                                   stationPositions, &frames))
      return st;
    // No direction could be found: the call succeeds, but no outline is written.
    if (frames.done) return 0;
    if (frameOption == 1) plotAxes(stations, frames.frames, true, firstAxis, secondAxis);
    std::vector<int> ids(s, elementId);
    std::vector<float> values(s);
    // Fields are evaluated at the station positions, so this has to follow plotStationFrames.
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      if (kinds[k] != kPlotDimKindField) continue;
      if (int st = GetFieldValues25(fieldIds[k], stations, 3, 1, stationPositions, kPlotEntityElement, ids.data(),
                                    nullptr, nullptr, nullptr, values.data()))
        return st;
      for (std::size_t i = 0; i < s; ++i) dims[i * un + k] = values[i];
    }
    if (!record && kind == 2) EpGetElemProps(elementId, &record);
    const std::size_t np = static_cast<std::size_t>(pointCount);
    for (int i = 0; i < stations; ++i) {
      const float ui = u[i];
      // scalarOffsets keeps the y values of both ends at 0 and 1 and the z values at 2 and 3.
      const float zOffset = record ? plotLerp(ui, record->scalarOffsets + 2) : 0.0f;
      const float yOffset = record ? plotLerp(ui, record->scalarOffsets) : 0.0f;
      // With neither a section nor an equivalent bar there is nothing to outline, and only the end
      // offsets are reported. They do not vary by station; a single station has room for just the
      // first two.
      if (sectionRef < 1 && !equivalent) {
        if (centreOffsets) {
          const float four[4] = {record ? record->scalarOffsets[2] : 0.0f, record ? record->scalarOffsets[0] : 0.0f,
                                 record ? record->scalarOffsets[3] : 0.0f, record ? record->scalarOffsets[1] : 0.0f};
          // NZA, NYA, NZB, NYB, as many as the S x 2 words hold.
          std::copy(four, four + std::min(4, 2 * stations), centreOffsets);
        }
        continue;
      }
      const float* d = &dims[static_cast<std::size_t>(i) * un];
      float* p = points + 2 * np * static_cast<std::size_t>(i);
      bool valid = true;
      // One dimension that is zero, negative or not a number makes the station's outline all zeros
      // instead of failing the call.
      for (int k = 0; k < n; ++k) valid = valid && d[k] > 0.0f;
      float centroid[2] = {}, reference[2] = {};
      if (valid) {
        if (int st = BLGetSectionOutline(type, d, pointCount, loopCount, p, loopCounts)) return st;
        float props[kPlotMaxProps] = {};
        int nprops = 0;
        if (int st = BLGetProp(kind, type, d, n, props, &nprops)) return st;
        if (int st = BLGetCenters(kind, type, d, props, centroid, reference)) return st;
        // Kind 2 is drawn around the reference point, other kinds around the centroid.
        // BLGetCenters takes the properties from BLGetProp, so that call must come first.
        const float* at = kind == 2 ? reference : centroid;
        for (std::size_t k = 0; k < np; ++k) p[2 * k] -= at[0], p[2 * k + 1] -= at[1];
      } else {
        std::fill(p, p + 2 * np, 0.0f);
      }
      if (centreOffsets) {
        // For kind 2 the offset is the centroid seen from the reference point plus the element's
        // own offset: 3 - 1 + 0.5 = 2.5. The first value pairs with z, the second with y.
        if (kind == 2) {
          centreOffsets[2 * i] = valid ? centroid[0] - reference[0] + zOffset : zOffset;
          centreOffsets[2 * i + 1] = valid ? centroid[1] - reference[1] + yOffset : yOffset;
        } else {
          centreOffsets[2 * i] = centreOffsets[2 * i + 1] = 0.0f;
        }
      }
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

int BLGetPlotPointsOpt(int sectionRef, int kind, int entityType, int elementId, int stations, const float* u,
                       int frameOption, int pointCount, int loopCount, int offsetFlag, float* points, int* loopCounts,
                       float* firstAxis, float* secondAxis, float* stationPositions) {
  // Equivalent code 0 means that a reference below 1 in families 1 and 2 yields no outline here.
  return BLGetPlotPointsFull(sectionRef, kind, entityType, elementId, stations, u, frameOption, pointCount, loopCount,
                             offsetFlag, 0, points, loopCounts, firstAxis, secondAxis, stationPositions, nullptr,
                             nullptr);
}

int BLGetPlotPoints(int sectionRef, int kind, int entityType, int elementId, int stations, const float* u,
                    int frameOption, int pointCount, int loopCount, float* points, int* loopCounts, float* firstAxis,
                    float* secondAxis, float* stationPositions) {
  // The flag 1 applies the element's end offsets; for family 3 the same 1 selects the second loop.
  return BLGetPlotPointsOpt(sectionRef, kind, entityType, elementId, stations, u, frameOption, pointCount, loopCount, 1,
                            points, loopCounts, firstAxis, secondAxis, stationPositions);
}
