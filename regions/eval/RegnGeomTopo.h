// Topological neighbours of geometry for region evaluation: the solids of a
// surface, the surfaces of an edge, the vertices of a face, the edges and the
// vertices of a solid. Each query asks the database once, at construction,
// and holds the ids; copies share them.
#pragma once

#include "regions/util/RegnRefCount.h"

class RegnGeomTopoQuery : public RegnRefCount {
 public:
  RegnGeomTopoQuery() = default;
  RegnGeomTopoQuery(const RegnGeomTopoQuery& other) = default;
  RegnGeomTopoQuery& operator=(const RegnGeomTopoQuery& other);
  ~RegnGeomTopoQuery() override;
  void release() override;

  int getCount() const { return count_; }
  // Null when the count is 0.
  const int* getIds() const { return ids_; }

 protected:
  // Allocates n zeroed ids (and n further words when asked); count becomes n.
  void allocate(int n, bool withSecond);
  int* ids() { return ids_; }
  int* second() { return second_; }

 private:
  int count_ = 0;
  int* ids_ = nullptr;
  int* second_ = nullptr;
};

class RegnSolidsForSurf : public RegnGeomTopoQuery {
 public:
  RegnSolidsForSurf() = default;
  explicit RegnSolidsForSurf(int surfaceId);
};

class RegnSurfsForEdge : public RegnGeomTopoQuery {
 public:
  RegnSurfsForEdge() = default;
  explicit RegnSurfsForEdge(int curveId);
};

class RegnFaceVertices : public RegnGeomTopoQuery {
 public:
  RegnFaceVertices() = default;
  explicit RegnFaceVertices(int surfaceId);
};

// Keeps the direction flag of each edge beside its id.
class RegnBodyEdges : public RegnGeomTopoQuery {
 public:
  RegnBodyEdges() = default;
  explicit RegnBodyEdges(int solidId);
};

class RegnBodyVertices : public RegnGeomTopoQuery {
 public:
  RegnBodyVertices() = default;
  explicit RegnBodyVertices(int solidId);
};
