// The area of a trimmed bicubic B-spline surface of 20 x 20 and 80 x 80
// uniform spans (a box of its parameter square with a square hole) measured
// by the trimmed-surface area beside the modelling library's face
// properties of the same surface and loops at tolerances that reach the
// same accuracy. Each iteration of the trimmed area gives the blob another
// unset cached area, so that no area remembered before is taken. Both
// report their relative error against a fine rule over every knot
// rectangle's part inside the region as the counter "error".
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"
#include "sgm/sgmsurface.h"

namespace {

constexpr int kTrimOrder = 4;
// The trimming box and its hole in the parameter square: u0, u1, v0, v1.
constexpr float kOuter[4] = {0.1f, 0.93f, 0.05f, 0.8f};
constexpr float kHole[4] = {0.4f, 0.6f, 0.3f, 0.55f};

int32_t trimWord(float f) {
  int32_t k;
  std::memcpy(&k, &f, sizeof k);
  return k;
}

float trimPoint(int i, int j, int c, int spans) {
  const double s = 8.0 / spans;
  return static_cast<float>(
      c == 0 ? s * (i + 0.2 * j) : (c == 1 ? s * (j - 0.1 * i) : 0.6 * std::sin(0.7 * s * i) * std::cos(0.4 * s * j)));
}

float trimKnot(int i, int spans) {
  const int k = i - kTrimOrder + 1;
  return k <= 0 ? 0.0f : (k >= spans ? 1.0f : static_cast<float>(k) / spans);
}

// The bicubic of spans x spans uniform spans over [0, 1].
std::vector<int32_t> trimParent(int spans) {
  const int n = spans + kTrimOrder - 1;
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_BSPLINE;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  const std::vector<int32_t> head = {n, n, kTrimOrder, kTrimOrder, 0};
  b.insert(b.end(), head.begin(), head.end());
  for (int dir = 0; dir < 2; ++dir)
    for (int i = 0; i < n + kTrimOrder; ++i) b.push_back(trimWord(trimKnot(i, spans)));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) b.push_back(trimWord(trimPoint(i, j, c, spans)));
  const float header[9] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f};  // ranges .. area
  std::memcpy(&b[18], header, sizeof header);
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The parent trimmed to the outer box, counter-clockwise, around the hole,
// clockwise: four straight segments a loop.
std::vector<int32_t> trimmedBlob(const std::vector<int32_t>& parent) {
  std::vector<int32_t> loops;
  for (const float* box : {kOuter, kHole}) {
    const float a = box[0], b = box[1], c = box[2], e = box[3];
    const float ccw[5][2] = {{a, c}, {b, c}, {b, e}, {a, e}, {a, c}};
    const float cw[5][2] = {{a, c}, {a, e}, {b, e}, {b, c}, {a, c}};
    const auto& pts = box == kOuter ? ccw : cw;
    loops.push_back(4);
    for (int s = 0; s < 4; ++s) {
      const float u0 = pts[s][0], v0 = pts[s][1], u1 = pts[s + 1][0], v1 = pts[s + 1][1];
      for (float f : {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::fmin(u0, u1), std::fmax(u0, u1),
                      std::fmin(v0, v1), std::fmax(v0, v1)})
        loops.push_back(trimWord(f));
    }
  }
  std::vector<int32_t> data = {2, static_cast<int32_t>(6 + loops.size() + 1)};
  for (float f : {0.0f, 1.0f, 0.0f, 1.0f}) data.push_back(trimWord(f));
  data.insert(data.end(), loops.begin(), loops.end());
  data.insert(data.end(), parent.begin(), parent.end());
  for (int32_t w : {4, 1, 1, 1, 1, 4, 1, 1, 1, 1}) data.push_back(w);
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_TRIMMED;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = trimWord(1.0f);
  b[19] = b[21] = trimWord(1.0f);
  b[26] = trimWord(-1.0f);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The library's surface on the very poles and knots the blob stores.
Handle(Geom_BSplineSurface) trimOcc(int spans) {
  const int n = spans + kTrimOrder - 1;
  TColgp_Array2OfPnt poles(1, n, 1, n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      poles.SetValue(i + 1, j + 1,
                     gp_Pnt(trimPoint(i, j, 0, spans), trimPoint(i, j, 1, spans), trimPoint(i, j, 2, spans)));
  TColStd_Array1OfReal knots(1, spans + 1);
  TColStd_Array1OfInteger mults(1, spans + 1);
  for (int k = 0; k <= spans; ++k) {
    knots.SetValue(k + 1, trimKnot(k + kTrimOrder - 1, spans));
    mults.SetValue(k + 1, k == 0 || k == spans ? kTrimOrder : 1);
  }
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, kTrimOrder - 1, kTrimOrder - 1);
}

TopoDS_Wire boxWire(const Handle(Geom_Surface) & surface, const float* box, bool reversed) {
  std::array<gp_Pnt2d, 4> p = {gp_Pnt2d(box[0], box[2]), gp_Pnt2d(box[1], box[2]), gp_Pnt2d(box[1], box[3]),
                               gp_Pnt2d(box[0], box[3])};
  if (reversed) std::reverse(p.begin(), p.end());
  BRepBuilderAPI_MakeWire wire;
  for (size_t k = 0; k < p.size(); ++k) {
    const Handle(Geom2d_TrimmedCurve) seg = GCE2d_MakeSegment(p[k], p[(k + 1) % p.size()]).Value();
    wire.Add(BRepBuilderAPI_MakeEdge(seg, surface).Edge());
  }
  return wire.Wire();
}

TopoDS_Face trimFace(const Handle(Geom_BSplineSurface) & s) {
  const Handle(Geom_Surface) surface(s);
  BRepBuilderAPI_MakeFace mk(surface, boxWire(surface, kOuter, false));
  mk.Add(boxWire(surface, kHole, true));
  TopoDS_Face face = mk.Face();
  BRepLib::BuildCurves3d(face);
  return face;
}

// The area by the 20-point rule each way over every knot rectangle's part
// inside the box, less its part inside the hole.
double trimFineArea(const Handle(Geom_BSplineSurface) & s) {
  const int ng = 20;
  std::vector<double> x(ng), w(ng);
  for (int i = 1; i <= ng; ++i) {
    double t = std::cos(M_PI * (i - 0.25) / (ng + 0.5)), dp = 1;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = t;
      for (int k = 2; k <= ng; ++k) {
        const double p2 = ((2.0 * k - 1) * t * p1 - (k - 1.0) * p0) / k;
        p0 = p1, p1 = p2;
      }
      dp = ng * (t * p1 - p0) / (t * t - 1);
      t -= p1 / dp;
    }
    x[static_cast<size_t>(i - 1)] = 0.5 * (1 + t), w[static_cast<size_t>(i - 1)] = 1 / ((1 - t * t) * dp * dp);
  }
  const auto over = [&](const float* box) {
    double area = 0;
    for (int a = 1; a < s->NbUKnots(); ++a)
      for (int b = 1; b < s->NbVKnots(); ++b) {
        const double u0 = std::max<double>(s->UKnot(a), box[0]), u1 = std::min<double>(s->UKnot(a + 1), box[1]);
        const double v0 = std::max<double>(s->VKnot(b), box[2]), v1 = std::min<double>(s->VKnot(b + 1), box[3]);
        if (!(u1 > u0) || !(v1 > v0)) continue;
        for (int i = 0; i < ng; ++i)
          for (int j = 0; j < ng; ++j) {
            gp_Pnt p;
            gp_Vec du, dv;
            s->D1(u0 + (u1 - u0) * x[static_cast<size_t>(i)], v0 + (v1 - v0) * x[static_cast<size_t>(j)], p, du, dv);
            area += (u1 - u0) * (v1 - v0) * w[static_cast<size_t>(i)] * w[static_cast<size_t>(j)] *
                    du.Crossed(dv).Magnitude();
          }
      }
    return area;
  };
  return over(kOuter) - over(kHole);
}

void BM_TrimmedArea(benchmark::State& state) {
  const int spans = static_cast<int>(state.range(0));
  std::vector<int32_t> blob = trimmedBlob(trimParent(spans));
  double area = 0.0;
  float unset = -1.0f;
  for (auto _ : state) {
    blob[26] = trimWord(unset);
    unset = unset < -1e6f ? -1.0f : unset - 1.0f;
    area = SgmBlobSurfaceArea(blob.data());
    benchmark::DoNotOptimize(area);
  }
  const double fine = trimFineArea(trimOcc(spans));
  state.counters["error"] = std::fabs(area - fine) / fine;
}

void BM_LibraryTrimmedArea(benchmark::State& state) {
  const int spans = static_cast<int>(state.range(0));
  const Handle(Geom_BSplineSurface) s = trimOcc(spans);
  const TopoDS_Face face = trimFace(s);
  const double eps = std::pow(10.0, -static_cast<double>(state.range(1)));
  double area = 0.0;
  for (auto _ : state) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(face, g, eps);
    area = g.Mass();
    benchmark::DoNotOptimize(area);
  }
  const double fine = trimFineArea(s);
  state.counters["error"] = std::fabs(area - fine) / fine;
}

}  // namespace

BENCHMARK(BM_TrimmedArea)->Arg(20)->Arg(80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryTrimmedArea)
    ->Args({20, 7})
    ->Args({20, 9})
    ->Args({80, 7})
    ->Args({80, 9})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
