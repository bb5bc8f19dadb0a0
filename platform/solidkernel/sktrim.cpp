// Trimmed-surface output of a face: its surface and its boundary as
// parameter-space B-curves, and the standard form of B-curves.
#include <BRep_Tool.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2dConvert_ApproxCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/solidkernel/skimpl.h"

using namespace sk;

namespace {

// The curve as the trimming loops take it without approximation: of degree
// at most 3, a cubic's inner knots at least double (its spans meet with
// equal first derivatives only). A curve of a higher degree is approximated
// within tol by such a cubic; null when that fails.
Handle(Geom2d_BSplineCurve) hermiteForm(const Handle(Geom2d_BSplineCurve) & given, double tol) {
  // The result may be the very curve passed in: degree 1 and 2 come back unchanged, and nothing
  // here alters the given curve.
  Handle(Geom2d_BSplineCurve) c = given;
  if (c->Degree() > 3) {
    // The approximation asks for C1 joints, at most 400 spans and degree at most 3.
    Geom2dConvert_ApproxCurve approx(c, tol, GeomAbs_C1, 400, 3);
    // A result can exist although the tolerance was missed, so the error is tested as well; the
    // negated comparison also turns away a NaN error.
    if (!approx.HasResult() || !(approx.MaxError() <= tol)) return nullptr;
    c = approx.Curve();
  }
  if (c->Degree() == 3) {
    // Knot insertion works in place, so it is done on a copy.
    c = Handle(Geom2d_BSplineCurve)::DownCast(c->Copy());
    // Knot indices start at 1, and the loop leaves out the two end knots. Raising a multiplicity
    // adds poles but keeps the shape: a cubic with multiplicities 4, 1, 4 has 5 poles and becomes
    // 4, 2, 4 with 6.
    for (int i = 2; i < c->NbKnots(); ++i)
      if (c->Multiplicity(i) < 2) c->IncreaseMultiplicity(i, 2);
  }
  return c;
}

// The fin's parameter-space curve as a B-curve running as the fin does.
// periodic: the fin's curve covers one whole period of a periodic curve.
Handle(Geom2d_BSplineCurve) finBcurve(const TopoDS_Edge& use, const TopoDS_Face& face, double tol, bool& periodic) {
  double f = 0.0, l = 0.0;
  // A seam edge has two curves on the same face, and the edge's orientation picks between them, so
  // the fin's own oriented edge has to be passed.
  const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(use, face, f, l);
  if (pc.IsNull()) return nullptr;
  Handle(Geom2d_Curve) basis = pc;
  // A trimmed curve reports itself as not periodic whatever it trims, so the wrappers come off
  // before the period is asked for.
  while (basis->IsKind(STANDARD_TYPE(Geom2d_TrimmedCurve)))
    basis = Handle(Geom2d_TrimmedCurve)::DownCast(basis)->BasisCurve();
  // The interval must match the period to a relative 1e-12: a circle used from 0 to 2 pi sets the
  // flag, the same circle used from 0 to pi does not.
  periodic = basis->IsPeriodic() && std::fabs((l - f) - basis->Period()) <= 1e-12 * std::max(1.0, basis->Period());
  Handle(Geom2d_BSplineCurve) bs;
  const Handle(Geom2d_TrimmedCurve) segment = new Geom2d_TrimmedCurve(pc, f, l);
  // The conversion throws for a curve it has no exact form for; that is no error here but leads to
  // the approximation below.
  try {
    bs = Geom2dConvert::CurveToBSplineCurve(segment);
  } catch (const Standard_Failure&) {
    bs.Nullify();
  }
  if (bs.IsNull()) {
    // This step allows degree 12 and asks for C2; a result above degree 3 is brought down to a
    // cubic by hermiteForm.
    Geom2dConvert_ApproxCurve approx(segment, tol, GeomAbs_C2, 200, 12);
    if (!approx.HasResult()) return nullptr;
    bs = approx.Curve();
  }
  // This comes before hermiteForm, whose loop takes the first and last knots to be the ends of a
  // clamped curve. The periodic flag set above keeps what is lost here.
  if (bs->IsPeriodic()) bs->SetNotPeriodic();
  bs = hermiteForm(bs, tol);
  if (bs.IsNull()) return nullptr;
  // Reversing keeps the first and last parameter, so the interval stays the same and only the
  // direction of travel changes.
  if (use.Orientation() == TopAbs_REVERSED) bs->Reverse();
  return bs;
}

// Twice the signed area of the loop's polygon through points of its curves.
double signedArea(const std::vector<Handle(Geom2d_BSplineCurve)>& curves, double box[4]) {
  std::vector<gp_Pnt2d> pts;
  for (const auto& c : curves) {
    const double a = c->FirstParameter(), b = c->LastParameter();
    // The end point of each curve is left out because the next curve of the loop starts there. The
    // box is taken from these same 32 samples a curve.
    for (int i = 0; i < 32; ++i) pts.push_back(c->Value(a + (b - a) * i / 32.0));
  }
  // The box starts inside out so that the first point sets all four sides; a loop without curves
  // keeps it so and has area 0.
  box[0] = box[1] = 1e300;
  box[2] = box[3] = -1e300;
  double area = 0.0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const gp_Pnt2d& p = pts[i];
    const gp_Pnt2d& q = pts[(i + 1) % pts.size()];
    // The cross products add up to twice the area, positive when anticlockwise: the unit square
    // from (0,0) by (1,0) and (1,1) to (0,1) gives 0 + 1 + 1 + 0 = 2.
    area += p.X() * q.Y() - q.X() * p.Y();
    box[0] = std::min(box[0], p.X());
    box[1] = std::min(box[1], p.Y());
    box[2] = std::max(box[2], p.X());
    box[3] = std::max(box[3], p.Y());
  }
  return area;
}

// Standard form of a B-spline of either space; poles given as dim values.
template <class Curve, class PoleOut>
int formOf(const Handle(Curve) & given, int spaceDim, int periodicFlag, double closeTol, SkBcurveForm* form,
           PoleOut poleOut) {
  Handle(Curve) c = given;
  if (c->IsPeriodic()) {
    // SetNotPeriodic changes the curve in place, and the given one may belong to an entity, so a
    // copy is clamped.
    c = Handle(Curve)::DownCast(c->Copy());
    c->SetNotPeriodic();
    periodicFlag = 1;
  }
  SkBcurveForm out;
  out.degree = c->Degree();
  out.nVertices = c->NbPoles();
  out.rational = c->IsRational() ? 1 : 0;
  out.vertexDim = spaceDim + out.rational;
  out.nKnots = c->NbKnots();
  out.periodic = periodicFlag;
  // The ends are compared after clamping, so a periodic curve is measured where its period starts
  // and ends.
  out.closed = c->StartPoint().Distance(c->EndPoint()) <= closeTol ? 1 : 0;
  std::vector<double> verts;
  verts.reserve(static_cast<std::size_t>(out.nVertices * out.vertexDim));
  for (int i = 1; i <= out.nVertices; ++i) {
    const double w = out.rational ? c->Weight(i) : 1.0;
    // poleOut appends the coordinates already multiplied by the weight: a parameter-space pole (2,
    // 3) of weight 0.5 is stored as 1, 1.5, 0.5.
    poleOut(c, i, w, verts);
    if (out.rational) verts.push_back(w);
  }
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 1; i <= out.nKnots; ++i) {
    knots.push_back(c->Knot(i));
    mults.push_back(c->Multiplicity(i));
  }
  int n = 0;
  // The form is filled in only after all three arrays are handed out; a failure on the way frees
  // the earlier ones and leaves the caller's form untouched.
  if (int rc = handOut(verts, &n, &out.vertices)) return rc;
  if (int rc = handOut(knots, &n, &out.knots)) {
    PK_MEMORY_free(out.vertices);
    return rc;
  }
  if (int rc = handOut(mults, &n, &out.multiplicities)) {
    PK_MEMORY_free(out.vertices);
    PK_MEMORY_free(out.knots);
    return rc;
  }
  *form = out;
  return SK_ERR_NONE;
}

bool validOptions(const SkTrimOptions& o) {
  // Each token has a single accepted value, and the comparisons with 0 also refuse a NaN
  // tolerance.
  return o.version == 1 && o.surfaceForm == SK_TRIM_SURF_OWN && (o.wantGeoms == 0 || o.wantGeoms == 1) &&
         (o.wantTopols == 0 || o.wantTopols == 1) && o.curveTolerance > 0.0 && o.spcurvesWanted == 1 &&
         o.curveForm == SK_TRIM_CURVE_BCURVE && o.geomTolerance > 0.0 && o.geomForm == SK_TRIM_GEOM_EDGE &&
         o.flags[0] == 0 && o.flags[1] == 0;
}

}  // namespace

int PK_FACE_output_surf_trimmed(int face, const SkTrimOptions* options, int* surf, int* sense, SkTrimData* trim,
                                int** geoms, int** fins, int** edges) {
  // These three are checked before anything is written. The trimming and the optional arrays are
  // then cleared, so they are empty on later errors, while surf and sense are written on success
  // only.
  if (!surf || !sense || !trim) return fail(SK_ERR_BAD_ARGUMENT);
  *trim = SkTrimData{};
  for (int** a : {geoms, fins, edges})
    if (a) *a = nullptr;
  const SkTrimOptions opts = options ? *options : SkTrimOptions{};
  Entity* fe = nullptr;
  // The tag is looked up before the options are checked, so a bad tag is reported ahead of bad
  // options.
  if (int rc = get(face, SK_CLASS_FACE, fe)) return rc;
  if (!validOptions(opts) || (opts.wantGeoms && !geoms) || (opts.wantTopols && (!fins || !edges)))
    return fail(SK_ERR_BAD_ARGUMENT);
  if (!fe->geom) return fail(SK_ERR_NO_GEOMETRY);
  const TopoDS_Face f = TopoDS::Face(fe->shape);
  const int surfTag = fe->geom;
  const std::vector<int> loopTags = fe->loops;  // newEntity below may move the entity table

  // The B-curves, loop by loop.
  std::vector<std::vector<Handle(Geom2d_BSplineCurve)>> curves(loopTags.size());
  std::vector<std::vector<int>> periodic(loopTags.size());
  std::vector<std::vector<int>> loopFins(loopTags.size());
  // All curves are built before the first new entity is made, so a fin that cannot be converted
  // ends the call without adding any to the session.
  try {
    for (std::size_t k = 0; k < loopTags.size(); ++k) {
      loopFins[k] = find(loopTags[k])->fins;
      for (int fin : loopFins[k]) {
        bool per = false;
        const Handle(Geom2d_BSplineCurve) bs = finBcurve(TopoDS::Edge(find(fin)->shape), f, opts.curveTolerance, per);
        if (bs.IsNull()) return fail(SK_ERR_EVAL_FAILED);
        curves[k].push_back(bs);
        periodic[k].push_back(per ? 1 : 0);
      }
    }
  } catch (const Standard_Failure&) {
    return fail(SK_ERR_EVAL_FAILED);
  }

  // Loop sets: a loop that runs anticlockwise as the face's normal sees it
  // starts a set; a hole joins the first such loop whose box holds it.
  const double orient = f.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0;
  std::vector<int> setOf(loopTags.size(), 0);
  std::vector<std::array<double, 4>> boxes(loopTags.size());
  std::vector<bool> outer(loopTags.size());
  int nSets = 0;
  for (std::size_t k = 0; k < loopTags.size(); ++k) {
    // On a reversed face the sign flips: a loop with value -2 in parameter space counts as +2 and
    // starts a set.
    const double a = orient * signedArea(curves[k], boxes[k].data());
    // The first loop starts set 0 whatever its direction, so there is always a set for holes to
    // join.
    outer[k] = k == 0 || a >= 0.0;
    if (outer[k]) setOf[k] = nSets++;
  }
  // Holes are placed in a second pass because it needs the boxes and set numbers of all loops,
  // including later ones.
  for (std::size_t k = 0; k < loopTags.size(); ++k) {
    if (outer[k]) continue;
    for (std::size_t j = 0; j < loopTags.size(); ++j) {
      const auto &h = boxes[k], &o = boxes[j];
      // Touching box sides count as inside. A hole that no box holds keeps the initial 0 and so
      // falls into the first loop's set.
      if (outer[j] && o[0] <= h[0] && o[1] <= h[1] && o[2] >= h[2] && o[3] >= h[3]) {
        setOf[k] = setOf[j];
        break;
      }
    }
  }

  std::vector<int> spcurves, loopNo, setNo, geomOut, finOut, edgeOut;
  std::vector<double> intervals;
  for (std::size_t k = 0; k < loopTags.size(); ++k)
    for (std::size_t i = 0; i < curves[k].size(); ++i) {
      const int bc = newEntity(SK_CLASS_BCURVE);
      Entity& b = session().st.ents[static_cast<std::size_t>(bc)];
      b.curve2d = curves[k][i];
      // For a B-curve made here, positive carries the periodic flag. The stored curve is already
      // clamped and can no longer tell, so PK_BCURVE_ask reads the flag from this field.
      b.positive = periodic[k][i];
      const double t0 = curves[k][i]->FirstParameter(), t1 = curves[k][i]->LastParameter();
      b.range[0] = t0;
      b.range[1] = t1;
      const int sp = newEntity(SK_CLASS_SPCURVE);  // b is not used past here: the table may move
      Entity& s = session().st.ents[static_cast<std::size_t>(sp)];
      // PK_SPCURVE_ask reads these two links back: parent is the surface and geom the B-curve.
      s.parent = surfTag;
      s.geom = bc;
      s.range[0] = t0;
      s.range[1] = t1;
      spcurves.push_back(sp);
      intervals.push_back(s.range[0]);
      intervals.push_back(s.range[1]);
      loopNo.push_back(static_cast<int>(k));
      setNo.push_back(setOf[k]);
      const int fin = loopFins[k][i];
      const int edge = find(fin)->edge;
      // The lists run in step, one entry a fin, so an edge used by two fins of the face appears
      // twice, as does its curve.
      geomOut.push_back(find(edge)->geom);
      finOut.push_back(fin);
      edgeOut.push_back(edge);
    }

  SkTrimData out;
  int n = 0;
  // The first failure is kept in rc and skips the remaining calls.
  int rc = handOut(spcurves, &out.nSpcurves, &out.spcurves);
  if (!rc) rc = handOut(intervals, &n, &out.intervals);
  if (!rc) rc = handOut(loopNo, &n, &out.loops);
  if (!rc) rc = handOut(setNo, &n, &out.sets);
  if (!rc && opts.wantGeoms) rc = handOut(geomOut, &n, geoms);
  if (!rc && opts.wantTopols) rc = handOut(finOut, &n, fins);
  if (!rc && opts.wantTopols) rc = handOut(edgeOut, &n, edges);
  if (rc) {
    // Arrays already handed out are released again, and the caller's pointers are set back to null
    // so that none points at freed memory.
    for (void* a : {static_cast<void*>(out.spcurves), static_cast<void*>(out.intervals), static_cast<void*>(out.loops),
                    static_cast<void*>(out.sets)})
      PK_MEMORY_free(a);
    for (int** a : {geoms, fins, edges})
      if (a) {
        PK_MEMORY_free(*a);
        *a = nullptr;
      }
    return rc;
  }
  *trim = out;
  *surf = surfTag;
  *sense = f.Orientation() == TopAbs_REVERSED ? 0 : 1;
  return SK_ERR_NONE;
}

int PK_SPCURVE_ask(int spcurve, int* surf, int* bcurve) {
  Entity* e = nullptr;
  if (!surf || !bcurve) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(spcurve, SK_CLASS_SPCURVE, e)) return rc;
  *surf = e->parent;
  *bcurve = e->geom;
  return SK_ERR_NONE;
}

int PK_BCURVE_ask(int bcurve, SkBcurveForm* form) {
  Entity* e = nullptr;
  if (!form) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(bcurve, SK_CLASS_BCURVE, e)) return rc;
  try {
    // A parameter-space curve is tested for first. Its closure tolerance is the parametric one,
    // whereas the model-space branch below uses the distance tolerance.
    if (!e->curve2d.IsNull()) {
      const Handle(Geom2d_BSplineCurve) c = Handle(Geom2d_BSplineCurve)::DownCast(e->curve2d);
      if (c.IsNull()) return fail(SK_ERR_NO_GEOMETRY);
      return formOf(c, 2, e->positive, Precision::PConfusion(), form,
                    [](const Handle(Geom2d_BSplineCurve) & cc, int i, double w, std::vector<double>& v) {
                      const gp_Pnt2d p = cc->Pole(i);
                      v.push_back(p.X() * w);
                      v.push_back(p.Y() * w);
                    });
    }
    if (e->curve.IsNull()) return fail(SK_ERR_NO_GEOMETRY);
    Handle(Geom_Curve) basis = e->curve;
    // With the trims removed, the form describes the whole underlying curve and not just a trimmed
    // interval.
    while (basis->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
      basis = Handle(Geom_TrimmedCurve)::DownCast(basis)->BasisCurve();
    const Handle(Geom_BSplineCurve) c = GeomConvert::CurveToBSplineCurve(basis);
    if (c.IsNull()) return fail(SK_ERR_NO_GEOMETRY);
    // The flag passed is 0 because this curve has not been clamped beforehand; formOf raises it to
    // 1 itself when the curve is periodic.
    return formOf(c, 3, 0, Precision::Confusion(), form,
                  [](const Handle(Geom_BSplineCurve) & cc, int i, double w, std::vector<double>& v) {
                    const gp_Pnt p = cc->Pole(i);
                    v.push_back(p.X() * w);
                    v.push_back(p.Y() * w);
                    v.push_back(p.Z() * w);
                  });
  } catch (const Standard_Failure&) {
    return fail(SK_ERR_EVAL_FAILED);
  }
}
