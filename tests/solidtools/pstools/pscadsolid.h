// A stored solid linked to a body held by the kernel: the solid's record
// (form 2002 of the solid modeller, with a placement) and its tag record
// naming the body; for a block, its six faces on eight stored points, each
// point linked to the kernel vertex at its place.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "db/util/dbgeom.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace pscadtest {

constexpr int32_t kParasolid = 101867;

inline int32_t fw(float f) {
  int32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

// Links the entity to the kernel tag through a new tag record of the model.
inline void link(int32_t model, int kind, int32_t id, int kernelTag) {
  const char* handles[1] = {"h"};
  const int kinds[1] = {0};
  ASSERT_EQ(SgmDbCCadModelTagEntry(model, kind, 1, 1, 0, handles, &kernelTag, kinds, &id, nullptr, nullptr), 0);
}

// Writes the placement (12 values, word 3 set) into a stored blob.
inline void place(int relation, int32_t geomKey, RecordKey key, const float matrix[12]) {
  int32_t* blob = nullptr;
  ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(key, geomKey), &blob), 0);
  blob[3] = 1;
  for (int i = 0; i < 12; ++i) blob[6 + i] = fw(matrix[i]);
  (void)relation;
}

// A solid of the solid modeller (form 2002) linked to the body, placed by
// the matrix when given; its record key into key.
inline int32_t linkedSolid(int32_t model, int body, const float* matrix = nullptr, RecordKey* key = nullptr) {
  RecordKey k{0, 0};
  const int32_t solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, 2002, {}, &k);
  EXPECT_GT(solid, 0);
  int32_t* blob = nullptr;
  EXPECT_EQ(dbAddressForWrite(geomtest::blockKey(k, DB_SOLID_GEOM_KEY), &blob), 0);
  blob[2] = kParasolid;
  for (int i = 0; i < 12; ++i) blob[6 + i] = fw(i % 5 == 0 ? 1.0f : 0.0f);
  if (matrix) place(DB_REL_SOLID, DB_SOLID_GEOM_KEY, k, matrix);
  link(model, SGM_CAD_KIND_SOLID, solid, body);
  if (key) *key = k;
  return solid;
}

// The block's faces on stored points linked to the kernel's vertices, as
// the solid's faces; the point of each kernel vertex into points (kernel
// vertex, point id).
inline void blockTopology(int32_t model, int body, RecordKey solidKey, std::vector<std::pair<int, int>>* points) {
  int nv = 0, *vertices = nullptr;
  ASSERT_EQ(PK_BODY_ask_vertices(body, &nv, &vertices), 0);
  ASSERT_EQ(nv, 8);
  points->clear();
  for (int i = 0; i < nv; ++i) {
    int point = 0, ifail = 0;
    double xyz[3];
    ASSERT_EQ(PK_VERTEX_ask_point(vertices[i], &point), 0);
    OUTPOI(&point, xyz, &ifail);
    ASSERT_EQ(ifail, 0);
    RecordKey pk{0, 0};
    const int32_t id =
        geomtest::makePoint(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]), 0, &pk);
    ASSERT_GT(id, 0);
    int32_t* geom = nullptr;
    ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(pk, DB_POINT_GEOM_KEY), &geom), 0);
    geom[2] = kParasolid;
    link(model, SGM_CAD_KIND_POINT, id, vertices[i]);
    points->push_back({vertices[i], id});
  }
  PK_MEMORY_free(vertices);
  const auto pointOf = [&](int vertex) {
    for (const auto& p : *points)
      if (p.first == vertex) return p.second;
    return 0;
  };
  int nf = 0, *faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(body, &nf, &faces), 0);
  std::vector<int32_t> items;
  for (int f = 0; f < nf; ++f) {
    int nfv = 0, *fv = nullptr;
    ASSERT_EQ(PK_FACE_ask_vertices(faces[f], &nfv, &fv), 0);
    ASSERT_EQ(nfv, 4);
    int p[4];
    for (int k = 0; k < 4; ++k) p[k] = pointOf(fv[k]);
    PK_MEMORY_free(fv);
    const int senses[4] = {0, 0, 0, 0};
    items.insert(items.end(), {geomtest::quadFace(p, senses), 1, 0});
  }
  PK_MEMORY_free(faces);
  geomtest::setItems(solidKey, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, items);
}

}  // namespace pscadtest
