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
