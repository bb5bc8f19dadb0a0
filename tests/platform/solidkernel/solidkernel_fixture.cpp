/*
 * Builds small solids with Open CASCADE, registers them as bodies of the kernel and turns its
 * answers, given through out-parameters, into plain return values. build makes a shape, makePart
 * turns it into a body tag, and the readers go down from that tag to faces, loops, fins and
 * vertices. They share no state here but the running session, so they must be called between SetUp
 * and TearDown. Most kernel failures are recorded with EXPECT and the helper still returns, so a
 * test can go on with a 0 or an empty vector.
 */
#include "tests/platform/solidkernel/solidkernel_fixture.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

#include "platform/solidkernel/skimpl.h"

namespace sktest {

namespace {

TopoDS_Shape build(Shape shape) {
  switch (shape) {
    case Shape::Block:
      return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 20, 30).Shape();
    case Shape::Cylinder:
      return BRepPrimAPI_MakeCylinder(5, 10).Shape();
    case Shape::BlockMinusCylinder: {
      const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 20, 10).Shape();
      // The tool starts at z = -5 and is 20 long, so it ends at z = 15 and sticks out of the 10
      // high box on both sides. The cut is a through hole with no cap lying in a box face.
      const TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -5), gp_Dir(0, 0, 1)), 3, 20).Shape();
      BRepAlgoAPI_Cut cut(box, cyl);
      return cut.Shape();
    }
    case Shape::FilletedBlock: {
      const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape();
      // The edge along z through (10, 10).
      TopTools_IndexedMapOfShape edges;
      TopExp::MapShapes(box, TopAbs_EDGE, edges);
      BRepFilletAPI_MakeFillet fillet(box);
      // The map counts from 1 and holds an edge once although two faces share it, so the edge is
      // added to the fillet a single time.
      for (int i = 1; i <= edges.Extent(); ++i) {
        TopoDS_Vertex a, b;
        TopExp::Vertices(TopoDS::Edge(edges(i)), a, b);
        const gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(b);
        if (pa.X() == 10 && pa.Y() == 10 && pb.X() == 10 && pb.Y() == 10) fillet.Add(2.0, TopoDS::Edge(edges(i)));
      }
      return fillet.Shape();
    }
    case Shape::RevolvedProfile: {
      // The rectangle 2 <= x <= 5, 0 <= z <= 4 of the xz plane, a full turn about z.
      BRepBuilderAPI_MakePolygon poly(gp_Pnt(2, 0, 0), gp_Pnt(5, 0, 0), gp_Pnt(5, 0, 4), gp_Pnt(2, 0, 4), true);
      const TopoDS_Face face = BRepBuilderAPI_MakeFace(poly.Wire(), true).Face();
      return BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape();
    }
  }
  return {};
}

}  // namespace

int makePart(Shape shape) {
  int body = 0;
  EXPECT_EQ(sk::registerBody(build(shape), &body), 0);
  return body;
}

std::vector<int> take(int n, int* array) {
  // The copy must come before the free. With n = 0 and a null array the copied range is empty.
  std::vector<int> v(array, array + n);
  PK_MEMORY_free(array);
  return v;
}

std::vector<int> faces(int body) {
  int n = 0;
  int* a = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &a), 0);
  return take(n, a);
}

int faceOfClass(int body, int cls, double atZ) {
  for (int f : faces(body)) {
    int surf = 0, c = 0;
    PK_FACE_ask_surf(f, &surf);
    PK_ENTITY_ask_class(surf, &c);
    if (c != cls) continue;
    // NaN, the default, means any height. It needs its own test because a comparison with NaN is
    // false.
    if (!std::isnan(atZ)) {
      double box[6];
      int ifail = -1;
      ENBXEN(&f, box, &ifail);
      // Both z limits must lie at the height: a side wall from 0 to 10 fails for atZ = 10 because
      // its lower limit is 0.
      if (std::fabs(box[2] - atZ) > 1e-9 || std::fabs(box[5] - atZ) > 1e-9) continue;
    }
    return f;
  }
  return 0;
}

std::vector<int> loops(int face) {
  int n = 0;
  int* a = nullptr;
  EXPECT_EQ(PK_FACE_ask_loops(face, &n, &a), 0);
  return take(n, a);
}

std::vector<int> fins(int loop) {
  int n = 0;
  int* a = nullptr;
  EXPECT_EQ(PK_LOOP_ask_fins(loop, &n, &a), 0);
  return take(n, a);
}

std::vector<int> vertices(int body) {
  int n = 0;
  int* a = nullptr;
  EXPECT_EQ(PK_BODY_ask_vertices(body, &n, &a), 0);
  return take(n, a);
}

std::vector<int> connected(int entity, int cls) {
  int list = 0, ifail = -1;
  IDCOEN(&entity, &cls, &list, &ifail);
  EXPECT_EQ(ifail, 0);
  double len = 0;
  OUTLEN(&list, &len, &ifail);
  // The length comes back as a double and is converted before it sizes the vector. List positions
  // start at 1.
  std::vector<int> tags(static_cast<std::size_t>(len));
  const int start = 1, count = static_cast<int>(tags.size());
  GTTGLI(&list, &start, &count, tags.data(), &ifail);
  EXPECT_EQ(ifail, 0);
  DELIST(&list, &ifail);
  return tags;
}

int finEdge(int fin) {
  const std::vector<int> e = connected(fin, SK_CLASS_EDGE);
  EXPECT_EQ(e.size(), 1u);
  return e.empty() ? 0 : e[0];
}

int finStart(int fin) {
  int n = 0, v[2] = {0, 0}, positive = 0;
  EXPECT_EQ(PK_EDGE_ask_vertices(finEdge(fin), &n, v), 0);
  EXPECT_EQ(PK_FIN_is_positive(fin, &positive), 0);
  // A positive fin runs the way of its edge and starts at the edge's first vertex; a negative one
  // starts at the second.
  return positive ? v[0] : v[1];
}

int finEnd(int fin) {
  int n = 0, v[2] = {0, 0}, positive = 0;
  EXPECT_EQ(PK_EDGE_ask_vertices(finEdge(fin), &n, v), 0);
  EXPECT_EQ(PK_FIN_is_positive(fin, &positive), 0);
  return positive ? v[1] : v[0];
}

std::vector<double> vertexPoint(int vertex) {
  int point = 0, ifail = -1;
  EXPECT_EQ(PK_VERTEX_ask_point(vertex, &point), 0);
  std::vector<double> xyz(3);
  OUTPOI(&point, xyz.data(), &ifail);
  EXPECT_EQ(ifail, 0);
  return xyz;
}

void Session::SetUp() {
  const int journal = 0, len = 6;
  int ifail = -1;
  STAMOD(&journal, "KORVIN", &len, &ifail);
  ASSERT_EQ(ifail, 0);
}

void Session::TearDown() {
  int ifail = -1;
  STOMOD(&ifail);
  EXPECT_EQ(ifail, 0);
}

}  // namespace sktest
