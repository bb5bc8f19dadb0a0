// Services of the results data register while one request is built: the node
// coordinates of an element (kept for the last element asked for), the
// element frame conventions of shells and solids, the material-angle table of
// the current layer, the unknown-coordinate-system flag and the end of a
// request.
//
// Elements are named by their position in the model entity index. A frame is
// nine floats, row after row; row k is the k-th axis as a unit vector in
// global coordinates. Natural coordinates of an element point lie in [0, 1].
#pragma once

class DrDataPattern;

constexpr int DR_STS_DEGENERATE_FRAME = 4012367;
constexpr int DR_MSG_WARPED_FACE = 4012366;
constexpr int DR_STS_NO_ANGLE_TABLE = 4600303;
constexpr int DR_MSG_UNKNOWN_COORD_SYSTEM = 4600202;

// The node coordinates of the element (three floats per node of its current
// view). The buffer is kept for the last element asked for and refilled only
// when another element is asked for; it stays valid until then. *count (when
// not null) receives the node count. Null for a position outside the index.
const float* DrGetElemNodeCoords(int elemPosition, int* count = nullptr);
// How often the buffer was filled (the cost of the cache, for its callers'
// checks).
long DrElemNodeCoordsFills();
// The coordinates of the first min(count, node count) nodes, single or double
// precision; the number written.
int DrElemNodeCoords(int elemPosition, int count, float* points);
int DrElemNodeCoordsD(int elemPosition, int count, double* points);

// Four reference points (12 floats, zeroed first): quadrilateral (shape 4):
// midpoints of nodes 1-4 and 2-3; hexahedron (8): the first four nodes; wedge
// (7): the first three. Other shapes: 4012367.
int DrElemReferencePoints(int shape, const float* coords, float points[12]);

// Frame conventions; 0, or 4012367 for degenerate geometry (frame then
// undefined).
// Quadrilateral corners c1..c4 at the first natural coordinate x.
int DrQuadFrameAtPoint(const float* coords, float x, float frame[9]);
// Quadrilateral corners c1..c4, shell convention.
int DrQuadShellFrame(const float* coords, float frame[9]);
// Wedge nodes c1..c6.
int DrWedgeFrame(float frame[9], const float* coords);
// Normal of the face of four corners at natural (x, y); message 4012366 for a
// warped face seen from corner 1.
int DrFaceNormalAtPoint(int elementId, const float* corners, const float natural[2], float normal[3]);
// Hexahedron nodes c1..c8 at natural coordinates (x, y, ...).
int DrHexFrameAtPoint(float frame[9], int elementId, const float* coords, const float* natural);

// The per-point conventions of element frames for the pattern's point. On
// failure, or for shapes they do not serve, the frame is the identity and
// message 4012367 (argument the element id) is shown. Always 0.
int DrQuadConvention(int elemPosition, int pointIndex, const DrDataPattern* pattern, float frame[9]);
int DrSolidShellConvention(int elemPosition, int pointIndex, const DrDataPattern* pattern, float frame[9]);

// The frame of an 8-node quadrilateral (bisector of the tangents) or a 6-node
// triangle (first tangent) at the natural point, row 3 the unit normal; -1
// when the tangents cannot be had or made unit. Other shapes and node counts
// set row 3 only.
int DrCQuad8Frame(int shape, int nodeCount, const float* coords, const float natural[3], float frame[9]);

// The material-angle table of a layer position: material angles (radians)
// of every element of the entity index, plus the ply angles of the position's
// layer. -1 frees the table. Read once per layer key; 4600303 when it cannot
// be allocated, or the status of a failed read (the table is then freed).
int DrSetupMaterialAngles(int layerPositionId);
// The table's angle at the element position; 0 without a table.
float DrGetMaterialAngle(int elemPosition);

// Raised by the data objects when a value sits in an unknown system.
void DrSetUnknownCoordSystemFlag();
int DrUnknownCoordSystemFlag();
// End of every request: the unknown-system warning (4600202) shown once and
// the flag cleared; the material-angle table and the row arrays kept
// between reads freed.
void DrEndRequest();

// Plain-call form of the connector projection solver: the point projected
// onto a shell element of nodeCount nodes (three doubles each) by the size
// and direction modes of FEM_CONN_PROJECT_SOLVE, whose outputs it fills.
// The solver's status: 0 inside the element, 1 no convergence, 2 outside, 3
// singular (and the frame lookup's statuses in a frame direction mode).
int DrConnProjectSolve(int sizeMode, int directionMode, int nodeCount, float naturalTolerance, const double* nodes,
                       const double point[3], double projected[3], double direction[3], double tangentR[3],
                       double tangentS[3], double* shapeValues, double* sizeTolerance);

// Plain-call form of the connector axis frame (FEM_CONN_AXIS_FRAME): the
// frame of a connector from the axis point, two reference points and the
// first cornerCount (3 or 4) corner points of its patch, all three doubles
// each; frame rows x (along the connector), y, z. option is the size mode
// (below 1: the size tolerance is computed from the corners into
// *sizeTolerance, else *sizeTolerance is used; null stands for 0) and the coordinate frame id of
// the reference direction; signFlag the axis mode (-1: the global axis least
// aligned with x; 0: the frame's local y at the first corner; 1: the global
// choice). The method text ("PA") is handed over as a text of its length, at
// least 1, in a buffer of the routine's own. 0, 1 when the second axis
// cannot be formed (frame not written), or 4012367 for a corner count other
// than 3 or 4.
int DrConnProjectFrame(int option, int cornerCount, const double axis[3], const double points[6], const double* corners,
                       double frame[9], double* sizeTolerance, int signFlag, const char* method);
// Plain-call form of the patch squares (FEM_CONN_PATCH_SQUARES): around
// each end, the four corners end + x e1 + y e2 for (x, y) = (-s, -s), (s, -s),
// (s, s), (-s, s), e1 the reference direction v in the end's plane, e2 = n x
// e1; frame rows e1, e2, n. 0, or 4012367 when v is parallel to a normal
// (nothing written).
int DrConnPatchPoints(const double v[3], double halfSize, const double endA[3], const double endB[3],
                      const double normalA[3], const double normalB[3], double patchA[12], double patchB[12],
                      double frameA[9], double frameB[9]);
// Plain-call form of the unpacking of packed node indices
// (FEM_CONN_UNPACK_FIELDS): five-bit fields six bits apart, four per word;
// count 3 takes three from the first word, counts above 4 take count - 4 more
// from the second. The count, or -1 for a count outside 0 to 8 (the eight
// values are then 0).
int DrConnUnpackIndices(int count, const int words[2], int values[8]);

// Container set-up and the results tools' validation: nothing to do, 0.
int DrInitContainers();
int RDMToolValidate();

// The local directions of the request: per element position the offset of
// its values (-1 for none) into values, six floats per point (the x and y
// directions). The tables are copied; an empty set clears them.
void DrSetLocalDirections(int elemCount, const int* offsets, int valueCount, const float* values);
// The local directions from a stored result (load case, result case,
// primary, secondary, layer position ids) of every element; on failure none
// are kept and the status is returned. The first argument is not used.
int DrLoadLocalDirections(int unused, int loadCaseId, int resultCaseId, int primaryId, int secondaryId, int layerId);
// The six floats of that point of the element, or null without local
// directions or when the element has none.
const float* DrGetLocalDirection(int elemPosition, int pointIndex);
