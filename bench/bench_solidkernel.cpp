// Face and edge queries and surface evaluation through the solid-modelling
// kernel's calls beside the modelling library called directly, on a plate
// with a grid of bores at two sizes.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <map>
#include <vector>

#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"

namespace {

// A plate of n x n cells, each with a bore through it.
TopoDS_Shape plate(int n) {
  const double cell = 10.0;
  // The plate is 5 thick and n * 10 on a side, with its lower corner at the origin.
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), n * cell, n * cell, 5).Shape();
  TopoDS_Compound bores;
  BRep_Builder b;
  b.MakeCompound(bores);
  // Each bore starts at z = -1 and runs 7 long to z = 6, so it passes both faces of the plate and
  // leaves no skin or coincident face for the cut. Radius 2.5 in a cell of 10 keeps 5 between
  // neighbouring bores.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      b.Add(bores,
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt((i + 0.5) * cell, (j + 0.5) * cell, -1), gp_Dir(0, 0, 1)), 2.5, 7)
                .Shape());
  // All bores go in as one compound, so there is a single cut. The result has the box's 6 faces
  // plus one cylindrical face a bore: 22 faces for n = 4, 262 for n = 16.
  return BRepAlgoAPI_Cut(box, bores).Shape();
}

// One session with the plate of each size made a part.
struct Model {
  // The direct benchmarks read the shape, the kernel ones the body's tag; both stand for the same
  // plate.
  TopoDS_Shape shape;
  int body = 0;
};

// Builds the plate for n on first use and returns the stored one afterwards. The benchmarks call
// it before their timed loops, so neither the cut nor the registration is measured. References
// stay valid when another size is added, because a std::map does not move its elements.
Model& model(int n) {
  static std::map<int, Model> models;
  auto it = models.find(n);
  if (it != models.end()) return it->second;
  if (!SkSessionStarted()) {
    const int journal = 0, len = 6;
    int ifail = 0;
    // The arguments go by address, and len must equal the number of letters in the name, here 6.
    STAMOD(&journal, "KORVIN", &len, &ifail);
  }
  Model m;
  m.shape = plate(n);
  (void)sk::registerBody(m.shape, &m.body);
  // The copy into the map comes after registration, so it carries the tag; the copied shape shares
  // its geometry with m.
  return models.emplace(n, m).first->second;
}

void BM_FaceQueriesKernel(benchmark::State& state) {
  const Model& m = model(static_cast<int>(state.range(0)));
  int nf = 0;
  int* faces = nullptr;
  // The list of faces is fetched once outside the timing; the loop measures only the queries on
  // each face.
  PK_BODY_ask_faces(m.body, &nf, &faces);
  for (auto _ : state) {
    long sum = 0;
    for (int i = 0; i < nf; ++i) {
      int nl = 0, surf = 0, orient = 0;
      int* loops = nullptr;
      double box[4];
      PK_FACE_ask_loops(faces[i], &nl, &loops);
      for (int k = 0; k < nl; ++k) {
        int nfin = 0;
        int* fins = nullptr;
        PK_LOOP_ask_fins(loops[k], &nfin, &fins);
        for (int f = 0; f < nfin; ++f) {
          int positive = 0;
          PK_FIN_is_positive(fins[f], &positive);
          sum += positive;
        }
        // The array of fins is released for each loop, that of the loops once all of them are
        // walked.
        PK_MEMORY_free(fins);
      }
      PK_MEMORY_free(loops);
      PK_FACE_ask_oriented_surf(faces[i], &surf, &orient);
      PK_FACE_find_uvbox(faces[i], box);
      // The sum only keeps the results in use. It contains tags, so it is not comparable with the
      // direct benchmark's sum.
      sum += surf + orient + static_cast<long>(box[2]);
    }
    benchmark::DoNotOptimize(sum);
  }
  PK_MEMORY_free(faces);
  state.SetItemsProcessed(state.iterations() * nf);
}

void BM_FaceQueriesDirect(benchmark::State& state) {
  const Model& m = model(static_cast<int>(state.range(0)));
  TopTools_IndexedMapOfShape faces;
  // The map holds each face once, and its indices run from 1 to Extent().
  TopExp::MapShapes(m.shape, TopAbs_FACE, faces);
  for (auto _ : state) {
    long sum = 0;
    for (int i = 1; i <= faces.Extent(); ++i) {
      const TopoDS_Face face = TopoDS::Face(faces(i));
      // Wires and their edges stand in for the kernel's loops and fins. The wire explorer is given
      // the face so that it can follow a seam edge, which the wire of a bore passes twice, once in
      // each orientation.
      for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
        for (BRepTools_WireExplorer e(TopoDS::Wire(w.Current()), face); e.More(); e.Next())
          sum += e.Current().Orientation() == TopAbs_FORWARD;
      const Handle(Geom_Surface) surf = BRep_Tool::Surface(face);
      double u0, u1, v0, v1;
      BRepTools::UVBounds(face, u0, u1, v0, v1);
      sum += static_cast<long>(u1) + (face.Orientation() == TopAbs_FORWARD) + (surf.IsNull() ? 0 : 1);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * faces.Extent());
}

void BM_EdgeQueriesKernel(benchmark::State& state) {
  const Model& m = model(static_cast<int>(state.range(0)));
  int list = 0, ifail = 0;
  const int cls = SK_CLASS_EDGE;
  // The edges are gathered into a list, its length is read as a double, the entries are copied out
  // from position 1, and the list is deleted, all before the timing starts.
  IDCOEN(&m.body, &cls, &list, &ifail);
  double len = 0;
  OUTLEN(&list, &len, &ifail);
  std::vector<int> edges(static_cast<std::size_t>(len));
  const int start = 1, count = static_cast<int>(edges.size());
  GTTGLI(&list, &start, &count, edges.data(), &ifail);
  DELIST(&list, &ifail);
  for (auto _ : state) {
    long sum = 0;
    for (int e : edges) {
      int nf = 0, nv = 0, v[2];
      int* faces = nullptr;
      PK_EDGE_ask_faces(e, &nf, &faces);
      PK_EDGE_ask_vertices(e, &nv, v);
      sum += nf + nv + v[0];
      PK_MEMORY_free(faces);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(edges.size()));
}

void BM_EdgeQueriesDirect(benchmark::State& state) {
  const Model& m = model(static_cast<int>(state.range(0)));
  TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
  // Unique ancestors enter a face once for an edge even if the edge occurs twice in it, so a
  // bore's seam has one face, not two.
  TopExp::MapShapesAndUniqueAncestors(m.shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
  for (auto _ : state) {
    long sum = 0;
    for (int i = 1; i <= facesOfEdge.Extent(); ++i) {
      const TopoDS_Edge edge = TopoDS::Edge(facesOfEdge.FindKey(i));
      // Copied into an array, as the kernel's call also hands its faces back in one.
      std::vector<TopoDS_Shape> faces(facesOfEdge(i).begin(), facesOfEdge(i).end());
      TopoDS_Vertex a, b;
      // A closed edge such as a bore's rim gets the same vertex as both a and b, and so adds 2.
      TopExp::Vertices(edge, a, b);
      sum += static_cast<long>(faces.size()) + !a.IsNull() + !b.IsNull();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * facesOfEdge.Extent());
}

// Position and first and mixed derivatives at a grid of points on every bore.
void BM_SurfaceEvalKernel(benchmark::State& state) {
  const Model& m = model(static_cast<int>(state.range(0)));
  std::vector<int> surfs;
  int nf = 0;
  int* faces = nullptr;
  PK_BODY_ask_faces(m.body, &nf, &faces);
  for (int i = 0; i < nf; ++i) {
    int s = 0, cls = 0;
    PK_FACE_ask_surf(faces[i], &s);
    PK_ENTITY_ask_class(s, &cls);
    // Only the bores' surfaces are kept; the six planes of the box drop out.
    if (cls == SK_CLASS_CYL) surfs.push_back(s);
  }
  PK_MEMORY_free(faces);
  // Orders up to 1 in u and in v give 2 x 2 vectors of 3 doubles: position, two first derivatives
  // and the mixed one.
  double out[12];
  for (auto _ : state) {
    for (int s : surfs)
      for (int k = 0; k < 16; ++k) {
        // The last point, k = 15, has u = 5.85, still within one turn of 6.28, and v = 4.5.
        PK_SURF_eval(s, 0.39 * k, 0.3 * k, 1, 1, out);
        benchmark::DoNotOptimize(out);
      }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(surfs.size()) * 16);
}

void BM_SurfaceEvalDirect(benchmark::State& state) {
  const Model& m = model(static_cast<int>(state.range(0)));
  std::vector<Handle(Geom_Surface)> surfs;
  for (TopExp_Explorer ex(m.shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(ex.Current()));
    if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) surfs.push_back(s);
  }
  gp_Pnt p;
  gp_Vec du, dv, duu, dvv, duv;
  for (auto _ : state) {
    for (const Handle(Geom_Surface) & s : surfs)
      for (int k = 0; k < 16; ++k) {
        // D1 stops at the first derivatives, so D2 is used to get the mixed one; it also fills duu
        // and dvv, which the kernel's call is not asked for.
        s->D2(0.39 * k, 0.3 * k, p, du, dv, duu, dvv, duv);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(duv);
      }
  }
  // Items are evaluated points: 16 bores x 16 points make 256 an iteration for n = 4, and 4,096
  // for n = 16.
  state.SetItemsProcessed(state.iterations() * static_cast<long>(surfs.size()) * 16);
}

// The argument is n, the number of cells along a side, so from 4 to 16 the number of bores grows
// sixteenfold.
BENCHMARK(BM_FaceQueriesKernel)->Arg(4)->Arg(16);
BENCHMARK(BM_FaceQueriesDirect)->Arg(4)->Arg(16);
BENCHMARK(BM_EdgeQueriesKernel)->Arg(4)->Arg(16);
BENCHMARK(BM_EdgeQueriesDirect)->Arg(4)->Arg(16);
BENCHMARK(BM_SurfaceEvalKernel)->Arg(4)->Arg(16);
BENCHMARK(BM_SurfaceEvalDirect)->Arg(4)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
