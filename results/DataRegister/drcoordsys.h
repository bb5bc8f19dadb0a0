// Result coordinate systems: for an element and a point of it (or a point in
// space) the 3 x 3 rotation of a frame in which vectors and tensors are
// expressed, and the process-wide register that keeps one system per (frame
// id, kind), made on first use and never freed by its users.
//
// A matrix is nine floats, row after row; row k is the k-th axis of the frame
// as a unit vector in global coordinates. A null matrix is the global frame.
// Elements are named by their position in the model entity index (-1: none).
//
// Kinds: those of the coordinate specification (0 Global, 1 Coord, 2
// Material, 3 IJK, 4 Bisector, 5 ResCoord per element, 6 ResCoord per
// point, 7 CQUAD8, 8 Unknown, 9 Nodal, 10 Default, 11 LocalDir, 12 AsIs)
// and 13 stored element frame, 14 solid element frame, 15 quad element
// frame, 16 connector frame.
#pragma once

#include <cstdint>
#include <cstdio>

class DrDataPattern;
class DrElDataObject;

constexpr int DR_MSG_NO_FRAME = 4600113;
constexpr int DR_STS_NO_COORD_SYSTEM = 4600203;
constexpr int DR_STS_NO_ELEMENT_ID = 4600113;

struct DrCoordSysKey {
  int32_t id = 0;
  int32_t kind = 0;
};
// Keys order by kind first, then by id.
inline bool operator<(const DrCoordSysKey& a, const DrCoordSysKey& b) {
  return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
}
inline bool operator==(const DrCoordSysKey& a, const DrCoordSysKey& b) { return a.kind == b.kind && a.id == b.id; }

class DrCoordSystem : public DrCoordSysKey {
 public:
  DrCoordSystem(int id, int kind) {
    this->id = id;
    this->kind = kind;
  }
  virtual ~DrCoordSystem() = default;
  DrCoordSystem(const DrCoordSystem&) = delete;
  DrCoordSystem& operator=(const DrCoordSystem&) = delete;

  // The matrix at a point in space; null (global) by default.
  virtual const float* GetMatrixAtPoint(const double point[3]);
  // The matrix at point pointIndex of the element whose values come from a
  // system of sourceKind, the element's pattern knowing the point. *noTransform
  // reports that values must be left as they are (by default: no element).
  virtual const float* GetMatrix(int elemPosition, int sourceKind, int pointIndex, const DrDataPattern* pattern,
                                 int* noTransform);
  virtual int IsElementDependent() const { return 0; }

  // Re-expresses one value set (step 3: a vector, else a tensor of six) at a
  // point in space from this system into target; *result (when not null) the
  // system the values are now in.
  void TransformValues(const double point[3], int step, DrCoordSystem* target, float* values, DrCoordSystem** result);
  // One point of an element.
  void TransformElementPoint(int elemPosition, const DrDataPattern* pattern, int step, int pointIndex,
                             DrCoordSystem* target, float* values);
  // Every point of the element's pattern, value sets step floats apart.
  void TransformElementValues(int elemPosition, const DrDataPattern* pattern, int step, DrCoordSystem* target,
                              float* values, DrCoordSystem** result);
  // The values (and conjugate values) of one element of an element-based
  // object, in its current block, over the points of the element's pattern
  // there; nothing for an element without values.
  void TransformObjectValues(DrElDataObject* object, int elemPosition, DrCoordSystem* target, DrCoordSystem** result);

  int perPoint = 0;
};

// The systems and their classes (see the source for their computations).
class DrGlobalSystem;
class DrUnDefSystem;
class DrUserSystem;
class DrElemSystem;
class DrProjSystem;
class DrReasonableSystem;

// The system of a key, made on first use. Kind 0 takes id 0; id 0 of kind 1
// is the global frame. Null only when memory fails or a user frame has a type
// other than 1, 2 or 3.
DrCoordSystem* DrGetCoordSystem(int id, int kind);
// The system of a frame id and the frame type stored with result rows.
DrCoordSystem* DrGetResultCoordSystem(int id, int storedType);
// The register: made when absent; cleared (every system deleted); marked
// modified when a coordinate frame was deleted (kind-1 systems are made
// again on their next use).
void DrCoordSystemsCreate();
void DrCoordSystemsClear();
void DrCoordSystemsMarkModified();
int DrCoordSystemsItemCount();
// Writes the register through the report output ("STDOUT", "NewFile",
// "Overwrite", append); 4500021 when the output cannot be opened.
int DrCoordSystemsDump(const char* fileName, const char* mode);

// A key alone: "CID= <id>, CTYPE= <kind name>".
void DrCoordSysKeyDump(std::FILE* out, const DrCoordSysKey& key);
// The name of a kind: those of the coordinate specification for 0 to 12,
// "ElemFrame", "SolidFrame", "QuadFrame", "ConnFrame" for 13 to 16, else
// "Unknown".
const char* DrCoordSysKindName(int kind);

// Stores a frame into a stored element frame (kind 13) or connector frame
// (kind 16) system.
void DrElemSystemStoreMatrix(DrCoordSystem* system, const float matrix[9]);

// The frame of a connector of the model database (a fastener): its location
// (the location grid's position, or its stored coordinates), the position of
// end grid A and the first grids of patch A (four when patch A's grid count
// is a multiple of 4, else three) go to DrConnProjectFrame with the method
// "PA" and the global axis least aligned with the connector as the reference
// direction; with the format "PROP" the patch elements at the location are
// found first, with "ELEM" the property regions of the patch elements are
// read. 0, the status of the first failing step (13000243 for no such
// connector, 13000245 for another kind, 4012367 for a patch A of fewer than
// three grids or without end grid A), or 1 when no frame can be formed.
int DrConnectorFrame(int connectorId, float matrix[9]);

// In place: a vector (3 floats) or a symmetric tensor (xx, yy, zz, xy, yz, zx)
// from the frame of matrix `from` into the frame of matrix `to` (null:
// global).
void DrTransformVector(const float* from, const float* to, float* vector);
void DrTransformTensor(const float* from, const float* to, float* tensor);

// Frames from points and from directions: x along the first, z normal to
// both, y = z x x; the identity when a normalisation fails.
void DrFrameFromPoints(const float origin[3], const float xPoint[3], const float xyPoint[3], float matrix[9]);
void DrFrameFromVectors(const float x[3], const float v[3], float matrix[9]);
// The axis k (1 to 3) of R projected on the element surface at a natural
// point, turned by angle about the normal (flipped with flip). When the
// normal cannot be had, the matrix is R.
void DrProjectAxisOnElement(int shape, int nodeCount, const float* nodes, const float natural[3], const float R[9],
                            int axis, float angle, int flip, float matrix[9]);

// The matrix of a coordinate text at a point in space (identity when the
// system gives none): 0, the parse status, or 4600203 without a system.
int DrGetCoordMatrixAtPoint(const char* text, const double point[3], float matrix[9]);
// The matrix of a coordinate text ("STVR" kind 7, "BISC" kind 4) at a natural
// point of an element: 0, the parse status, 4600203 without a system or
// 4600113 for an unknown element id.
int DrGetElemCoordMatrix(const char* text, int elementId, const float natural[4], float matrix[9]);

// A user frame's (kind 1) conversion of a global point into the frame's own
// coordinates (cylindrical and spherical angles in degrees); 1 when the
// system is not a user frame (the point is left).
int DrCoordSystemToLocalPoint(const DrCoordSystem* system, float point[3]);
