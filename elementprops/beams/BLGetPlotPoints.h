// Beam display points: the section outline of a beam element at stations
// along it, placed in the element's frame, with two section axes, the
// station positions and the centroid offsets per station.
//
// Shared arguments: section ref (a beam section id when positive; the
// negated region id for converted sections; 0 or less for none), kind (the
// section source code: 1 or 2 for sections of the relation, 3 for an
// element-derived outline, 1001 to 1009 for converted sections), entity type
// (124 = element), element id, S stations at parametric u[S] along the
// element, frame option (1 fills the two axis outputs), N points and L loops
// per station, offset flag (non-zero: the nodes are moved by the region's
// end offsets). Outputs: points (S x N (x, y) pairs), loop counts (L),
// first and second axis (S x 3 each), station positions (S x 3), centre
// offsets (S x 2, may be null).
#pragma once

#include "elementprops/results/EpGetElemProps.h"

// Kind 3 takes the outline of the element from the element outline service
// (1 when none is installed, the element has no property region, the entity
// is no element or there are fewer than two stations; 13000210 when its
// buffer cannot be had). Option (the offset flag) 1: stations 1 and 2 get loop
// b of N points; 2: loop a of N points; otherwise loop a then loop b of N / 2
// points each. Later stations are zeros, every station's axes are the
// service's two vectors, and station positions 1 and 2 are the element's first
// two nodes.
// equivalentCode 3 or 5: without a section, a bar from the region's area and
// moments of inertia; 4 or 6: a square bar from the area. record: the
// element's region record from offsetA on, or null (looked up when needed).
// 1 for bad counts or another entity than an element; statuses of the reads,
// the frames, the field evaluation and the section routines.
int BLGetPlotPointsFull(int sectionRef, int kind, int entityType, int elementId, int stations, const float* u,
                        int frameOption, int pointCount, int loopCount, int offsetFlag, int equivalentCode,
                        float* points, int* loopCounts, float* firstAxis, float* secondAxis, float* stationPositions,
                        float* centreOffsets, const EpRegionProps* record);
int BLGetPlotPointsOpt(int sectionRef, int kind, int entityType, int elementId, int stations, const float* u,
                       int frameOption, int pointCount, int loopCount, int offsetFlag, float* points, int* loopCounts,
                       float* firstAxis, float* secondAxis, float* stationPositions);
int BLGetPlotPoints(int sectionRef, int kind, int entityType, int elementId, int stations, const float* u,
                    int frameOption, int pointCount, int loopCount, float* points, int* loopCounts, float* firstAxis,
                    float* secondAxis, float* stationPositions);
// "ARBITRARY" and "CENTERLINE" sections: the stored outline at every station.
int BLGetArbitraryPlotPoints(int sectionId, int kind, int entityType, int elementId, int stations, const float* u,
                             int frameOption, int pointCount, int loopCount, int offsetFlag, float* points,
                             int* loopCounts, float* firstAxis, float* secondAxis, float* stationPositions,
                             float* centreOffsets);
int BLGetArbitraryPlotPointsShort(int sectionId, int kind, int entityType, int elementId, int stations, const float* u,
                                  int frameOption, int pointCount, int loopCount, int offsetFlag, float* points,
                                  int* loopCounts, float* firstAxis, float* secondAxis, float* stationPositions);
// Values (at most 32) and centre of a stored outline, kept for the last
// outline of at most 1200 points and 8 loops. The centre is the area
// centroid of the loops; no values are computed.
int BLArbitraryCentresCached(int kind, int pointCount, int loopCount, const float* points, const int* loopCounts,
                             const float* header, float* values, int* valueCount, float centre[2]);

// Outline service of element-derived sections (source code 3): for the
// element and its property region, writes loop a (p points) and loop b (q
// points) of station 1, then loop a and loop b of station 2, as (x, y) pairs
// into lists (2 (p + q) reals a station), and the two section axes; 0 or a
// failure status. The program installs none: without one an element-derived
// section has no outline.
using BLElemOutlineService = int (*)(int elementId, int regionId, int p, int q, float* lists, float firstAxis[3],
                                     float secondAxis[3]);
void BLSetElemOutlineService(BLElemOutlineService service);
constexpr int BL_STS_OUTLINE_NO_MEMORY = 13000210;

// Station positions (3 a station) and frames (9 a station: along the beam,
// then across it) at the parametric u of the element, its nodes moved by the
// region's end offsets when offsetFlag is set; with fallback, one frame from
// the end nodes when the element's own cannot be formed (*done set when not
// even that can: nothing more is to be written). 1 for another entity than
// an element; statuses of the reads and the frame routine.
int BLPlotStationFrames(int entityType, int elementId, int stations, const float* u, int frameOption, int offsetFlag,
                        const EpRegionProps* record, int fallback, float* stationPositions, float* frames, int* done);

// Element data: node count, node ids, node coordinates (3 a node), element
// dimension and the natural coordinates of the nodes (3 a node).
int EpGetElemData(const int* elementId, const int* topologyId, int* nodeCount, int* nodeIds, float* xyz, int* dimension,
                  float* params);
// Positions and frames (tangent, second and third axis; 9 a station) at the
// parametric station points (3 a station) of a bar element whose nodes
// 1..nodeCount are at moved (xyz: unmoved), the second axis towards the bar
// orientation of the element's region. 0; 29002030 when the element is no
// curve or has no orientation vector across it; 30001431 when its geometry
// cannot be evaluated.
int EpGetStationFrames(int elementId, int topologyId, int nodeCount, const int* nodeNumbers, const float* xyz,
                       const float* moved, int stations, const float* stationPoints, int dimension, int frameOption,
                       float* positions, float* frames);
