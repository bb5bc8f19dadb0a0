// Geometry topology queries of region evaluation.
#include "regions/eval/RegnGeomTopo.h"

#include "db/geometry/geomtopo.h"
#include "regions/util/RegnUtilities.h"

// Holds the result of one topology query in a reference-counted pair of arrays, filled when the
// object is built. The constructors follow one course: ask the database for the count, stop with
// an empty object if it is 0, otherwise allocate and have a second call fill the array. That order
// matters because the second call is given both the size and the buffer. Copies share the arrays,
// and release() frees them.
RegnGeomTopoQuery& RegnGeomTopoQuery::operator=(const RegnGeomTopoQuery& other) {
  if (this == &other || sharesCounterWith(other)) return *this;
  RegnRefCount::operator=(other);
  count_ = other.count_;
  ids_ = other.ids_;
  second_ = other.second_;
  return *this;
}

RegnGeomTopoQuery::~RegnGeomTopoQuery() { removeRef(); }

void RegnGeomTopoQuery::release() {
  count_ = 0;
  RegnFreeArray(&ids_);
  RegnFreeArray(&second_);
}

void RegnGeomTopoQuery::allocate(int n, bool withSecond) {
  release();
  ids_ = RegnAllocIntArray(n, 1);
  // The second array runs parallel to the first, so entry i of both describes the same item.
  if (withSecond) second_ = RegnAllocIntArray(n, 1);
  // Set last, so count_ stays 0 if either allocation throws.
  count_ = n;
}

namespace {

// Runs a constructor body; a throw drops the reference taken by the base.
template <class Body>
void regnTopoConstruct(RegnGeomTopoQuery& query, Body&& body) {
  try {
    body();
  } catch (...) {
    query.removeRef();
    throw;
  }
}

}  // namespace

RegnSolidsForSurf::RegnSolidsForSurf(int surfaceId) {
  regnTopoConstruct(*this, [&] {
    int n = 0;
    RegnCheckDbStatus(DbCountSolidsForSurface(surfaceId, &n), "DbCountSolidsForSurface", __FILE__, __LINE__);
    // Returning before allocate() leaves the ids null and the count 0, and spares the second
    // database call.
    if (n == 0) return;
    allocate(n, false);
    RegnCheckDbStatus(DbGetSolidsForSurface(surfaceId, n, ids()), "DbGetSolidsForSurface", __FILE__, __LINE__);
  });
}

RegnSurfsForEdge::RegnSurfsForEdge(int curveId) {
  regnTopoConstruct(*this, [&] {
    int n = 0;
    RegnCheckDbStatus(DbCountSurfacesForEdge(curveId, &n), "DbCountSurfacesForEdge", __FILE__, __LINE__);
    if (n == 0) return;
    allocate(n, false);
    RegnCheckDbStatus(DbGetSurfacesForEdge(curveId, n, ids()), "DbGetSurfacesForEdge", __FILE__, __LINE__);
  });
}

RegnFaceVertices::RegnFaceVertices(int surfaceId) {
  regnTopoConstruct(*this, [&] {
    int n = 0;
    RegnCheckDbStatus(DbGetNumFaceVertices(surfaceId, &n), "DbGetNumFaceVertices", __FILE__, __LINE__);
    if (n == 0) return;
    allocate(n, false);
    DbFaceVertexList request{surfaceId, n, ids()};
    RegnCheckDbStatus(DbGetFaceVertices(&request), "DbGetFaceVertices", __FILE__, __LINE__);
  });
}

RegnBodyEdges::RegnBodyEdges(int solidId) {
  regnTopoConstruct(*this, [&] {
    int n = 0;
    RegnCheckDbStatus(DbGetBodyEdgeCount(solidId, &n), "DbGetBodyEdgeCount", __FILE__, __LINE__);
    if (n == 0) return;
    // The only query that asks for the second array; its request carries both pointers so one call
    // fills them together.
    allocate(n, true);
    DbBodyEdgeList request{solidId, n, ids(), second()};
    RegnCheckDbStatus(DbGetBodyEdge(&request), "DbGetBodyEdge", __FILE__, __LINE__);
  });
}

RegnBodyVertices::RegnBodyVertices(int solidId) {
  regnTopoConstruct(*this, [&] {
    int n = 0;
    RegnCheckDbStatus(DbGetNumberVerticesOnBody(solidId, &n), "DbGetNumberVerticesOnBody", __FILE__, __LINE__);
    if (n == 0) return;
    allocate(n, false);
    DbBodyVertexList request{solidId, n, ids()};
    RegnCheckDbStatus(DbGetBodyVertex(&request), "DbGetBodyVertex", __FILE__, __LINE__);
  });
}
