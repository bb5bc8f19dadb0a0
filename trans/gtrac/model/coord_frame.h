// Coordinate frames of the neutral model. Frame id 0 is the global
// Cartesian frame, one object that is never held in the frame store.
#pragma once

#include "trans/gtrac/model/db_object.h"
#include "trans/gtrac/model/model_util.h"

class CoordFrameStore;

namespace GTraC {

class Node;

class CoordFrame : public DbObject {
 public:
  // Type 0 becomes 1; a null origin gives (0,0,0), null axes the identity.
  CoordFrame(int id, int type, const float origin[3], const float axes[9]);
  // Type kept as given; the rows of axes are the frame's axes.
  CoordFrame(int id, int type, const Matrix& axes, const Vector& origin);
  virtual ~CoordFrame();

  int type() const { return type_; }
  Vector origin() const { return Vector(origin_); }
  // Component j of axis i.
  float axis(int i, int j) const { return axes_[i][j]; }
  // The nine axis entries row by row.
  void axisList(float out[9]) const;

  Node* refNode(int i) const { return refNodes_[i]; }
  // Each node is found or created in the node store; 0.
  int setRefNodes(const int nodeIds[3]);
  // -1 and nothing changed when a node is null; else 0.
  int setRefNodes(Node* a, Node* b, Node* c);
  // The frame the database defines this one in (null for the global one)
  // and that definition: origin and axes rows.
  CoordFrame* refFrame() const { return refFrame_; }
  const double* refOrigin() const { return refOrigin_; }
  const double (*refAxes() const)[3] { return refAxes_; }

  // Global point of local coordinates (angles in fractions of a turn).
  Vector toGlobal(float a, float b, float c) const;
  // Local axis matrix at a global point: the rows for a rectangular frame,
  // the columns for cylindrical and spherical ones. 1 (m = axes) when the
  // point is the origin of a curvilinear frame, else 0.
  int localMatrix(float x, float y, float z, float m[3][3]) const;
  Vector vectorToGlobal(const Vector& v, const Vector& point) const;
  Vector vectorToLocal(const Vector& v, const Vector& point) const;
  // Rows of localMatrix at the point.
  Matrix localAxes(const Vector& point) const;
  // Same as localAxes.
  Matrix localAxesAt(const Vector& point) const { return localAxes(point); }
  // Same as vectorToGlobal: the global components of a local vector.
  Vector localMatrix(const Vector& v, const Vector& point) const { return vectorToGlobal(v, point); }

  // Reads the frame from the database and marks it complete.
  void dbGet();
  // Creates the frame in the database under its id.
  void dbPut();
  // Reads every incomplete frame of the store; the number read.
  static int dbGetReferenced(CoordFrameStore& store);
  // Puts every frame of the store; the number put.
  static int dbPutAll(CoordFrameStore& store);

 protected:
  void setType(int type) { type_ = type; }
  void setOrigin(const float origin[3]) {
    for (int i = 0; i < 3; ++i) origin_[i] = origin[i];
  }
  void setAxes(const float axes[3][3]) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) axes_[i][j] = axes[i][j];
  }

 private:
  int type_;
  float axes_[3][3];
  float origin_[3];
  Node* refNodes_[3] = {nullptr, nullptr, nullptr};
  CoordFrame* refFrame_ = nullptr;
  double refOrigin_[3] = {0.0, 0.0, 0.0};
  double refAxes_[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
};

// The global Cartesian frame.
class Coord0 : public CoordFrame {
 public:
  Coord0();
};

}  // namespace GTraC

class CoordFrameStore : public DbObjectStore<GTraC::CoordFrame> {
 public:
  CoordFrameStore() : DbObjectStore<GTraC::CoordFrame>(64) {}
  GTraC::CoordFrame* newObject(int id) override;

  // Id 0 gives the global frame; any other id the stored frame or null.
  GTraC::CoordFrame* frame(int id) const;
  // Id 0 gives the global frame; an unknown id an incomplete placeholder.
  GTraC::CoordFrame* frameOrCreate(int id);
  // The first frame in id order of the same type whose origin (1e-5) and
  // axes (1e-7) agree; null when none.
  GTraC::CoordFrame* findEqual(const GTraC::CoordFrame& frame);
};

CoordFrameStore& coordFrameStore();
