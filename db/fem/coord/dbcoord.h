// Coordinate frames in the database: creation and reading by label, labels,
// the frame a frame is defined in, and the three reference nodes.
#pragma once

constexpr int DB_STS_COORD_NOT_FOUND = 13000056;
constexpr int DB_STS_COORD_INVALID_REF = 13000242;
constexpr int DB_STS_COORD_IN_USE = 13000005;
constexpr int DB_STS_COORD_LABEL_ZERO_POST = 13000074;
constexpr int DB_STS_COORD_LABEL_ZERO_DELETE = 13000104;
constexpr int DB_STS_COORD_LOOP = 13000254;

// A frame read by label (set in the record).
struct DbCoordFrameRecord {
  int id;
  int label;
  int type;
  float origin[3];
  float axes[9];
  int workingPlane;
};
struct DbCoordFrameRecordD {
  int id;
  int label;
  int type;
  double origin[3];
  double axes[9];
  int workingPlane;
};

// Creates a frame with id = label = *label (0: the next free label, written
// back). origin and axes (row i = axis i) go into a new transform.
// *nextLabel receives the next free label.
int DbFCreateCoordinateFrame(int* label, int type, const float origin[3], const float axes[9], int* nextLabel);
// Reads the frame with that label: id, type, origin and axes (row i = axis
// i); 13000056 when there is none.
int DbFGetCoordinateFrame(int label, int* id, int* type, float origin[3], float axes[9]);
// Largest label (unchanged when there is no frame) and largest + 1 (1 when
// there is no frame).
int DbGetMaxCoordFrameLabel(int* label);
int DbGetNextCoordFrameLabel(int* label);
// Frame in which frame id is defined (0 when none) with its 4 x 4 transform,
// row by row; m is unchanged when there is none.
int DbGetCoordRefCoordD(int id, int* refId, double m[16]);
// Three reference node ids of the frame (0 where none).
int DbGetCoordRefNodes(int id, int nodes[3]);
// All three above 0: records them; all three 0: clears them; 13000242 for
// a mixed triple.
int DbSetCoordRefNodes(int id, const int nodes[3]);

// ---- by label -------------------------------------------------------------------------
int DbFCreateCoordinateFrameD(int* label, int type, const double origin[3], const double axes[9], int* nextLabel);
int DbFGetCoordinateFrameD(int label, int* id, int* type, double origin[3], double axes[9]);
// Fill id, type, origin, axes and working plane of the frame whose label the
// record holds.
int dbReadCoordFrame(DbCoordFrameRecord* record);
int dbReadCoordFrameD(DbCoordFrameRecordD* record);
// Replaces type, origin and axes (a new transform); 13000056 when missing.
int DbFUpdateCoordinateFrame(int label, int type, const float origin[3], const float axes[9]);
int DbFUpdateCoordinateFrameD(int label, int type, const double origin[3], const double axes[9]);
// Deletes the frame with its reference nodes, reference frame and transform;
// 13000104 for label 0, 13000005 while another record refers to it. Tells
// the session's listeners that frames changed.
int DbFDeleteCoordinateFrame(int label);
// posted flag 1 / 0; DbPostCoordFrame refuses label 0 (13000074).
int DbPostCoordFrame(int label);
int DbUnpostCoordFrame(int label);
int DbGetCoordFrameIdByLabel(int label, int* id);

// ---- by id ------------------------------------------------------------------------------
int DbFGetCoordFrameLabel(int id, int* label);
// 1 when the frame exists, else 0.
int DbCoordFrameExists(int id);
int DbUpdateCfWorkPlane(int id, int plane);
// Reference frame id (0 when none, m unchanged) and its transform.
int DbGetCoordRefCoord(int id, int* refId, float m[16]);
// refId 0 removes the reference frame; 13000242 below 0; 13000254 when the
// frames are related (the reference would close a loop).
int DbSetCoordRefCoord(int id, int refId, const float m[16]);
int DbSetCoordRefCoordD(int id, int refId, const double m[16]);
// Frames defined in this frame.
int DbCountRefCoordFrames(int id, int* count);
int DbGetRefCoordFrames(int id, int max, int* ids);
// 1 when one frame is the other or is defined (through a chain) in the other.
int DbCoordFramesRelated(int id1, int id2, int* related);

// ---- labels and counts ------------------------------------------------------------------
// Label of the first frame of a walk over all; the walk's end result (2)
// when there is none.
int DbGetMinCoordFrameLabel(int* label);
int DbCountCoordFrames(int* count);

// ---- walks, current frame, results coordinate systems, dumps ---------------------------
// Walk over all frame ids in ascending order (a snapshot taken at the
// start); 13000117 at the end, 13000085 without an open walk.
int DbGetAllCoordFrameIds();
int DbGetNextCoordFrameId(int* id);
// Walk over the posted frames in ascending id, as above.
int DbGetAllLpCoordFrames();
int DbGetNextLpCoordFrame(int* id);
// Label of the control information's current frame (0 first, and when it
// cannot be read); 13000056 without a current frame.
int DbGetCurrentCoordFrame(int* label);
// 13000056 for a missing label (the current frame unchanged).
int DbSetCurrentCoordFrame(int label);

struct DbResCoordFrameRecord {
  int id;
  int projCid;
  int projAxis;
  int flipNormal;
  float angle1, angle2, angle3;
};
// Finds the results coordinate system with the same six values, or creates
// one; its id in the record.
int DbCreateResCoordFrame(DbResCoordFrameRecord* record);
int DbCreateResCoordFrameF(int* id, int projCid, int projAxis, int flipNormal, const float angles[3]);
// Fills the record of the system with the record's id; 13000213 when missing.
int DbGetResCoordFrame(DbResCoordFrameRecord* record);
// Print one frame by label, one by id (all for id 0), or the (id, label)
// pairs of all frames on standard output; 0.
int DbDumpCoord(int label);
int DbDumpCoordById(int id);
int DbDumpAllCoords();
