// Parts of the session: the tags of a body's entities and the topology
// queries over them.
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>

#include "platform/solidkernel/skimpl.h"

namespace sk {
namespace {

// Turns a B-rep shape into tagged entities and answers topology questions from the links stored in
// them. registerBody numbers the distinct solids, shells, faces, edges and vertices in blocks,
// links them by index, then adds loops, fins, surfaces, curves and points. The queries read those
// links without walking the shape again: they check the tag through get and return a single tag,
// or a copied array through handOut. A body must be registered before it can be queried. Creating
// entities, in registerBody or for the list IDCOEN returns, may invalidate references into the
// table.
int surfClass(const Handle(Geom_Surface) & s0) {
  // Trimmed wrappers are peeled off first, so a trimmed cylinder is classed as a cylinder. An
  // offset surface is not unwrapped and keeps its own class.
  Handle(Geom_Surface) s = s0;
  while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  if (s->IsKind(STANDARD_TYPE(Geom_Plane))) return SK_CLASS_PLANE;
  if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) return SK_CLASS_CYL;
  if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) return SK_CLASS_CONE;
  if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) return SK_CLASS_SPHERE;
  if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) return SK_CLASS_TORUS;
  if (s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) || s->IsKind(STANDARD_TYPE(Geom_BezierSurface)))
    return SK_CLASS_BSURF;
  if (s->IsKind(STANDARD_TYPE(Geom_OffsetSurface))) return SK_CLASS_OFFSET;
  if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion))) return SK_CLASS_SWEPT;
  if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution))) return SK_CLASS_SPUN;
  return SK_CLASS_OTHER_SURF;
}

// Works like surfClass: a trimmed arc counts as a circle, and a Bezier curve shares the B-curve
// class. The curve must not be null; registerBody skips edges without one.
int curveClass(const Handle(Geom_Curve) & c0) {
  Handle(Geom_Curve) c = c0;
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  if (c->IsKind(STANDARD_TYPE(Geom_Line))) return SK_CLASS_LINE;
  if (c->IsKind(STANDARD_TYPE(Geom_Circle))) return SK_CLASS_CIRCLE;
  if (c->IsKind(STANDARD_TYPE(Geom_Ellipse))) return SK_CLASS_ELLIPSE;
  if (c->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) || c->IsKind(STANDARD_TYPE(Geom_BezierCurve))) return SK_CLASS_BCURVE;
  return SK_CLASS_OTHER_CURVE;
}

// Looks up without any check, for tags known to exist. The reference dies with the next newEntity,
// so registerBody calls this again after each creation instead of keeping references.
Entity& at(int tag) { return session().st.ents[static_cast<std::size_t>(tag)]; }

void addUnique(std::vector<int>& v, int tag) {
  if (std::find(v.begin(), v.end(), tag) == v.end()) v.push_back(tag);
}

}  // namespace

int registerBody(const TopoDS_Shape& shape, int* bodyOut) {
  // Both checks come before the first newEntity, so a refused shape uses up no tags.
  if (!session().started) return fail(SK_ERR_NOT_STARTED);
  if (shape.IsNull()) return fail(SK_ERR_BAD_ARGUMENT);
  // These maps hold one entry per distinct shape, whatever its orientation, in the order first
  // met. Indexes start at 1, so shape i of a block has the tag first + i - 1; an edge shared by
  // two faces gets a single tag.
  TopTools_IndexedMapOfShape solids, shells, faces, edges, vertices;
  TopExp::MapShapes(shape, TopAbs_SOLID, solids);
  TopExp::MapShapes(shape, TopAbs_SHELL, shells);
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);

  const int body = newEntity(SK_CLASS_BODY);
  at(body).shape = shape;
  at(body).body = body;
  // Tags in blocks: regions (void first), shells, faces, edges, vertices;
  // then per face its loops and fins, then geometry.
  auto block = [&](int cls, int n) {
    // Read before the loop, so the first tag is right even for an empty block, where it equals the
    // start of the next one.
    const int first = session().nextTag;
    for (int i = 0; i < n; ++i) {
      const int t = newEntity(cls);
      at(t).body = body;
    }
    return first;
  };
  // One region more than there are solids: region0 is the void and region0 + i belongs to solid i.
  // A shape without solids still gets the void.
  const int region0 = block(SK_CLASS_REGION, solids.Extent() + 1);
  const int shell0 = block(SK_CLASS_SHELL, shells.Extent());
  const int face0 = block(SK_CLASS_FACE, faces.Extent());
  const int edge0 = block(SK_CLASS_EDGE, edges.Extent());
  const int vertex0 = block(SK_CLASS_VERTEX, vertices.Extent());

  // This reference is good only because nothing is created while it is in use.
  Entity& b = at(body);
  for (int i = 0; i <= solids.Extent(); ++i) b.regions.push_back(region0 + i);
  for (int i = 0; i < shells.Extent(); ++i) b.shells.push_back(shell0 + i);
  for (int i = 0; i < faces.Extent(); ++i) b.faces.push_back(face0 + i);
  for (int i = 0; i < edges.Extent(); ++i) b.edges.push_back(edge0 + i);
  for (int i = 0; i < vertices.Extent(); ++i) b.vertices.push_back(vertex0 + i);
  at(region0).parent = body;
  for (int i = 1; i <= solids.Extent(); ++i) {
    const int r = region0 + i;
    at(r).shape = solids(i);
    at(r).parent = body;
    for (TopExp_Explorer ex(solids(i), TopAbs_SHELL); ex.More(); ex.Next())
      at(r).shells.push_back(shell0 + shells.FindIndex(ex.Current()) - 1);
  }
  for (int i = 1; i <= shells.Extent(); ++i) {
    const int sh = shell0 + i - 1;
    at(sh).shape = shells(i);
    // Each shell starts out in the void, and the next loop moves those that belong to a solid to
    // its region. The two loops must keep this order.
    at(sh).parent = region0;  // outside a solid: the void
    for (TopExp_Explorer ex(shells(i), TopAbs_FACE); ex.More(); ex.Next())
      addUnique(at(sh).faces, face0 + faces.FindIndex(ex.Current()) - 1);
  }
  for (int i = 1; i <= solids.Extent(); ++i)
    for (int sh : at(region0 + i).shells) at(sh).parent = region0 + i;
  for (int i = 1; i <= shells.Extent(); ++i)
    for (int f : at(shell0 + i - 1).faces) {
      // A face shared by several shells keeps the first as its parent; PK_FACE_ask_shells finds
      // another by searching the shells' face lists. A face outside any shell keeps parent 0.
      if (!at(f).parent) at(f).parent = shell0 + i - 1;
    }

  for (int i = 1; i <= edges.Extent(); ++i) {
    Entity& e = at(edge0 + i - 1);
    // Stored forward, so that the start and end vertices and the parameter range follow the
    // curve's own direction, however the edge was first met.
    const TopoDS_Edge edge = TopoDS::Edge(edges(i).Oriented(TopAbs_FORWARD));
    e.shape = edge;
    BRep_Tool::Range(edge, e.range[0], e.range[1]);
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(edge, v1, v2);
    const TopoDS_Vertex ends[2] = {v1, v2};
    for (int k = 0; k < 2; ++k) {
      // An unbounded edge has no vertex at that end, so its list can hold fewer than two.
      if (ends[k].IsNull()) continue;
      const int vt = vertex0 + vertices.FindIndex(ends[k]) - 1;
      // A closed edge names its vertex twice. The vertex in turn lists that edge twice, with
      // orientation 1 for the start and 0 for the end, which keeps its two lists parallel.
      e.vertices.push_back(vt);
      at(vt).edges.push_back(edge0 + i - 1);
      at(vt).orient.push_back(k == 0 ? 1 : 0);
    }
  }
  for (int i = 1; i <= vertices.Extent(); ++i) {
    Entity& v = at(vertex0 + i - 1);
    v.shape = vertices(i);
    v.point = BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)));
  }

  std::unordered_map<const Geom_Surface*, int> surfTags;
  std::unordered_map<const Geom_Curve*, int> curveTags;
  for (int i = 1; i <= faces.Extent(); ++i) {
    const int ft = face0 + i - 1;
    const TopoDS_Face face = TopoDS::Face(faces(i));
    at(ft).shape = face;
    // UVBounds fills u min, u max, v min, v max in that order, so the indexes 0, 2, 1, 3 store the
    // box as u min, v min, u max, v max.
    BRepTools::UVBounds(face, at(ft).uvbox[0], at(ft).uvbox[2], at(ft).uvbox[1], at(ft).uvbox[3]);
    // Loops: the outer wire first.
    std::vector<TopoDS_Wire> wires;
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    for (TopExp_Explorer ex(face, TopAbs_WIRE); ex.More(); ex.Next()) {
      const TopoDS_Wire w = TopoDS::Wire(ex.Current());
      // IsSame ignores orientation, so the outer wire is recognised even when the explorer returns
      // it reversed.
      if (!outer.IsNull() && w.IsSame(outer))
        wires.insert(wires.begin(), w);
      else
        wires.push_back(w);
    }
    for (std::size_t k = 0; k < wires.size(); ++k) {
      const int lt = newEntity(SK_CLASS_LOOP);
      at(lt).body = body;
      at(lt).parent = ft;
      at(lt).shape = wires[k];
      // Without an outer wire the loops are all marked inner, the first one included.
      at(lt).loopType = k == 0 && !outer.IsNull() ? SK_LOOP_OUTER : SK_LOOP_INNER;
      at(ft).loops.push_back(lt);
      std::vector<TopoDS_Edge> uses;
      for (BRepTools_WireExplorer wx(wires[k], face); wx.More(); wx.Next()) uses.push_back(wx.Current());
      int nEdges = 0;
      // The wire explorer follows connected edges and may stop early at a gap. Comparing its count
      // with the wire's plain edge count detects this, so that no edge of the wire is left without
      // a fin.
      for (TopoDS_Iterator it(wires[k]); it.More(); it.Next()) ++nEdges;
      if (static_cast<int>(uses.size()) != nEdges) {  // not a connected chain: the wire's own order
        uses.clear();
        for (TopoDS_Iterator it(wires[k]); it.More(); it.Next()) uses.push_back(TopoDS::Edge(it.Value()));
      }
      for (const TopoDS_Edge& use : uses) {
        // The lookup ignores orientation, so both uses of a shared edge lead to the same edge tag,
        // while each use gets a fin of its own.
        const int et = edge0 + edges.FindIndex(use) - 1;
        const int fin = newEntity(SK_CLASS_FIN);
        Entity& fe = at(fin);
        fe.body = body;
        fe.parent = lt;
        fe.edge = et;
        fe.shape = use;
        // The edge entity is stored forward, so the orientation of this use alone tells whether
        // the fin runs along it.
        fe.positive = use.Orientation() == TopAbs_FORWARD ? 1 : 0;
        at(lt).fins.push_back(fin);
        at(et).fins.push_back(fin);
        // The seam of a cylinder is used twice by one loop: the edge gets two fins, but the face
        // is listed once on the edge, and the edge once on the face.
        addUnique(at(et).faces, ft);
        addUnique(at(ft).edges, et);
        for (int vt : at(et).vertices) addUnique(at(ft).vertices, vt);
      }
    }
    TopLoc_Location loc;
    const Handle(Geom_Surface) raw = BRep_Tool::Surface(face, loc);
    if (raw.IsNull()) continue;
    // Faces on the same unplaced surface object share one tag. Placed surfaces all use the null
    // key merely as a scratch slot, and the test below gives each of them a new entity. The map
    // lasts for one call, so bodies do not share surface tags.
    int& st = surfTags[loc.IsIdentity() ? raw.get() : nullptr];
    if (!st || !loc.IsIdentity()) {
      // The class is read from the raw surface, while the entity stores the one with the face's
      // location applied.
      st = newEntity(surfClass(raw));
      at(st).body = body;
      at(st).surf = BRep_Tool::Surface(face);
      // For a surface the u bounds go into range and the v bounds into uvbox[1] and uvbox[3],
      // unlike the box of a face.
      at(st).surf->Bounds(at(st).range[0], at(st).range[1], at(st).uvbox[1], at(st).uvbox[3]);
    }
    at(ft).geom = st;
    at(st).faces.push_back(ft);
  }
  for (int i = 1; i <= edges.Extent(); ++i) {
    const int et = edge0 + i - 1;
    const TopoDS_Edge edge = TopoDS::Edge(at(et).shape);
    TopLoc_Location loc;
    double f = 0.0, l = 0.0;
    const Handle(Geom_Curve) raw = BRep_Tool::Curve(edge, loc, f, l);
    // An edge without a curve in space, such as the degenerate edge at a sphere's pole, keeps geom
    // 0.
    if (raw.IsNull()) continue;
    // Curves are shared by the same rule as surfaces: one tag per unplaced curve object, a new one
    // for each placed use.
    int& ct = curveTags[loc.IsIdentity() ? raw.get() : nullptr];
    if (!ct || !loc.IsIdentity()) {
      ct = newEntity(curveClass(raw));
      at(ct).body = body;
      at(ct).curve = BRep_Tool::Curve(edge, f, l);
      at(ct).range[0] = at(ct).curve->FirstParameter();
      at(ct).range[1] = at(ct).curve->LastParameter();
    }
    at(et).geom = ct;
    at(ct).edges.push_back(et);
  }
  for (int i = 1; i <= vertices.Extent(); ++i) {
    const int vt = vertex0 + i - 1;
    // Points are not shared: each vertex gets one of its own, so the two always pair up.
    const int pt = newEntity(SK_CLASS_POINT);
    at(pt).body = body;
    at(pt).point = at(vt).point;
    at(vt).geom = pt;
  }
  // A box as body 1, with six unplaced planes and twelve lines of its own, gets regions 2 and 3,
  // shell 4, faces 5 to 10, edges 11 to 22 and vertices 23 to 30. Each face then takes six tags,
  // for a loop, four fins and a plane, up to 66; curves run to 78 and points to 86. The range is 1
  // to 87, end excluded.
  at(body).range[0] = body;
  at(body).range[1] = session().nextTag;  // tags of the part: [body, this)
  *bodyOut = body;
  return SK_ERR_NONE;
}

std::vector<int> partTags(int body) {
  std::vector<int> tags;
  const Entity* b = find(body);
  if (!b || b->cls != SK_CLASS_BODY) return tags;
  // Walking the tags upward gives registration order, with the body first because it owns itself.
  // Deleted tags and attributes are left out; a tag that is no live body gives an empty list.
  for (int t = body; t < static_cast<int>(b->range[1]); ++t)
    if (const Entity* e = find(t); e && e->body == body && e->cls != SK_CLASS_ATTRIB) tags.push_back(t);
  return tags;
}

}  // namespace sk

using namespace sk;

namespace {

// The owning body of a topological entity of class cls.
int askBody(int tag, int cls, int* body) {
  Entity* e = nullptr;
  if (!body) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(tag, cls, e)) return rc;
  *body = e->body;
  return SK_ERR_NONE;
}

// The member pointer selects which tag list to copy, so one function serves the array queries. The
// caller owns the array and frees it with PK_MEMORY_free; a null out asks for the count only.
int askList(int tag, int cls, std::vector<int> Entity::*member, int* n, int** out) {
  Entity* e = nullptr;
  if (int rc = get(tag, cls, e)) return rc;
  return handOut(e->*member, n, out);
}

int askParent(int tag, int cls, int* parent) {
  Entity* e = nullptr;
  if (!parent) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(tag, cls, e)) return rc;
  *parent = e->parent;
  return SK_ERR_NONE;
}

// Takes a class test instead of a single class, because curves and surfaces each span a range of
// classes.
int askPart(int tag, bool (*isClass)(int), int* part) {
  Entity* e = nullptr;
  if (!part) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(tag, 0, e)) return rc;
  if (!isClass(e->cls)) return fail(SK_ERR_WRONG_CLASS);
  *part = e->body;
  return SK_ERR_NONE;
}

bool isPointClass(int cls) { return cls == SK_CLASS_POINT; }

}  // namespace

// Decided by the stored lists: no faces means wire or empty, depending on the edges. With faces, a
// single region is just the void and so a sheet; a box has two regions and is a solid.
int PK_BODY_ask_type(int body, int* type) {
  Entity* e = nullptr;
  if (!type) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(body, SK_CLASS_BODY, e)) return rc;
  if (e->faces.empty())
    *type = e->edges.empty() ? SK_BODY_EMPTY : SK_BODY_WIRE;
  else if (e->regions.size() == 1)
    *type = SK_BODY_SHEET;
  else
    *type = SK_BODY_SOLID;
  return SK_ERR_NONE;
}

// Faces come in tag order, as registerBody listed them, so repeated calls give the same sequence.
int PK_BODY_ask_faces(int body, int* n, int** faces) { return askList(body, SK_CLASS_BODY, &Entity::faces, n, faces); }
int PK_BODY_ask_vertices(int body, int* n, int** vertices) {
  return askList(body, SK_CLASS_BODY, &Entity::vertices, n, vertices);
}
int PK_REGION_ask_body(int region, int* body) { return askBody(region, SK_CLASS_REGION, body); }
int PK_SHELL_ask_body(int shell, int* body) { return askBody(shell, SK_CLASS_SHELL, body); }
int PK_FACE_ask_body(int face, int* body) { return askBody(face, SK_CLASS_FACE, body); }
int PK_LOOP_ask_body(int loop, int* body) { return askBody(loop, SK_CLASS_LOOP, body); }
int PK_FIN_ask_body(int fin, int* body) { return askBody(fin, SK_CLASS_FIN, body); }
int PK_EDGE_ask_body(int edge, int* body) { return askBody(edge, SK_CLASS_EDGE, body); }
int PK_VERTEX_ask_body(int vertex, int* body) { return askBody(vertex, SK_CLASS_VERTEX, body); }

int PK_FACE_ask_shells(int face, int shells[2]) {
  Entity* e = nullptr;
  if (!shells) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(face, SK_CLASS_FACE, e)) return rc;
  shells[0] = e->parent;
  shells[1] = 0;
  // The second entry is another shell of the body that also holds the face, as when two solids
  // share it. It stays 0 when there is none.
  for (int sh : find(e->body)->shells)
    if (sh != e->parent) {
      const auto& f = find(sh)->faces;
      if (std::find(f.begin(), f.end(), face) != f.end()) shells[1] = sh;
    }
  return SK_ERR_NONE;
}

int PK_FACE_ask_loops(int face, int* n, int** loops) { return askList(face, SK_CLASS_FACE, &Entity::loops, n, loops); }
int PK_FACE_ask_edges(int face, int* n, int** edges) { return askList(face, SK_CLASS_FACE, &Entity::edges, n, edges); }
int PK_FACE_ask_vertices(int face, int* n, int** vertices) {
  return askList(face, SK_CLASS_FACE, &Entity::vertices, n, vertices);
}

// For a face without a surface this writes 0 and also returns an error, so the output is set in
// both cases.
int PK_FACE_ask_surf(int face, int* surf) {
  Entity* e = nullptr;
  if (!surf) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(face, SK_CLASS_FACE, e)) return rc;
  *surf = e->geom;
  return e->geom ? SK_ERR_NONE : fail(SK_ERR_NO_GEOMETRY);
}

// Orientation is 0 for a reversed face, whose normal runs against the surface's, and 1 otherwise.
int PK_FACE_ask_oriented_surf(int face, int* surf, int* orientation) {
  Entity* e = nullptr;
  if (!surf || !orientation) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(face, SK_CLASS_FACE, e)) return rc;
  *surf = e->geom;
  *orientation = e->shape.Orientation() == TopAbs_REVERSED ? 0 : 1;
  return e->geom ? SK_ERR_NONE : fail(SK_ERR_NO_GEOMETRY);
}

int PK_FACE_find_uvbox(int face, double uvbox[4]) {
  Entity* e = nullptr;
  if (!uvbox) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(face, SK_CLASS_FACE, e)) return rc;
  // Copied in the order u min, v min, u max, v max, as computed at registration.
  std::copy(e->uvbox, e->uvbox + 4, uvbox);
  return SK_ERR_NONE;
}

int PK_LOOP_ask_face(int loop, int* face) { return askParent(loop, SK_CLASS_LOOP, face); }
int PK_LOOP_ask_fins(int loop, int* n, int** fins) { return askList(loop, SK_CLASS_LOOP, &Entity::fins, n, fins); }
int PK_FIN_ask_loop(int fin, int* loop) { return askParent(fin, SK_CLASS_FIN, loop); }

int PK_FIN_is_positive(int fin, int* positive) {
  Entity* e = nullptr;
  if (!positive) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(fin, SK_CLASS_FIN, e)) return rc;
  *positive = e->positive;
  return SK_ERR_NONE;
}

int PK_FIN_ask_next_of_edge(int fin, int* next) {
  Entity* e = nullptr;
  if (!next) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(fin, SK_CLASS_FIN, e)) return rc;
  // The fins of an edge form a ring in order of creation: the last leads back to the first, and a
  // lone fin is its own successor. Following this call from any fin visits them all.
  const auto& fins = find(e->edge)->fins;
  const auto it = std::find(fins.begin(), fins.end(), fin);
  *next = std::next(it) == fins.end() ? fins.front() : *std::next(it);
  return SK_ERR_NONE;
}

int PK_EDGE_ask_faces(int edge, int* n, int** faces) { return askList(edge, SK_CLASS_EDGE, &Entity::faces, n, faces); }
int PK_EDGE_ask_fins(int edge, int* n, int** fins) { return askList(edge, SK_CLASS_EDGE, &Entity::fins, n, fins); }

int PK_EDGE_ask_first_fin(int edge, int* fin) {
  Entity* e = nullptr;
  if (!fin) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(edge, SK_CLASS_EDGE, e)) return rc;
  *fin = e->fins.empty() ? 0 : e->fins.front();
  return SK_ERR_NONE;
}

int PK_EDGE_ask_vertices(int edge, int* n, int vertices[2]) {
  Entity* e = nullptr;
  if (!n || !vertices) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(edge, SK_CLASS_EDGE, e)) return rc;
  *n = static_cast<int>(e->vertices.size());
  // Unused places are cleared first. A closed edge reports two vertices with the same tag, while
  // an unbounded end lowers the count.
  vertices[0] = vertices[1] = 0;
  std::copy(e->vertices.begin(), e->vertices.end(), vertices);
  return SK_ERR_NONE;
}

int PK_VERTEX_ask_point(int vertex, int* point) {
  Entity* e = nullptr;
  if (!point) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(vertex, SK_CLASS_VERTEX, e)) return rc;
  *point = e->geom;
  return SK_ERR_NONE;
}

// The two arrays run in parallel: orientation 1 means that the edge at the same place starts at
// this vertex. Each is a separate allocation to free.
int PK_VERTEX_ask_oriented_edges(int vertex, int* n, int** edges, int** orientations) {
  Entity* e = nullptr;
  if (int rc = get(vertex, SK_CLASS_VERTEX, e)) return rc;
  if (int rc = handOut(e->edges, n, edges)) return rc;
  if (!orientations) return SK_ERR_NONE;
  int m = 0;
  return handOut(e->orient, &m, orientations);
}

int PK_POINT_ask_part(int point, int* part) { return askPart(point, isPointClass, part); }
int PK_CURVE_ask_part(int curve, int* part) { return askPart(curve, isCurveClass, part); }
int PK_SURF_ask_part(int surf, int* part) { return askPart(surf, isSurfClass, part); }

int PK_CURVE_ask_edges(int curve, int* n, int** edges) {
  Entity* e = nullptr;
  if (int rc = getCurve(curve, e)) return rc;
  return handOut(e->edges, n, edges);
}

// Takes the first fin of the first edge on the curve that has one. A curve used only by free edges
// gives 0.
int PK_CURVE_ask_fin(int curve, int* fin) {
  Entity* e = nullptr;
  if (!fin) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = getCurve(curve, e)) return rc;
  *fin = 0;
  for (int edge : e->edges)
    if (!find(edge)->fins.empty()) {
      *fin = find(edge)->fins.front();
      break;
    }
  return SK_ERR_NONE;
}

int PK_SURF_ask_faces(int surf, int* n, int** faces) {
  Entity* e = nullptr;
  if (int rc = getSurf(surf, e)) return rc;
  return handOut(e->faces, n, faces);
}

// Checks the tag and then hands out an empty list, so the count is 0 and the array null for any
// body.
int PK_PART_ask_ref_instances(int part, int* n, int** instances) {
  Entity* e = nullptr;
  if (int rc = get(part, SK_CLASS_BODY, e)) return rc;
  return handOut(std::vector<int>{}, n, instances);
}

int PK_INSTANCE_ask(int instance, int* part, double transform[16]) {
  (void)part;
  (void)transform;
  Entity* e = nullptr;
  // A dead tag and a live entity of another class are told apart by the error code, though both
  // calls fail.
  if (int rc = get(instance, 0, e)) return rc;
  return fail(SK_ERR_WRONG_CLASS);  // bodies stand alone: no entity is an instance
}

// Collects the entities of one class connected to the given one and returns them as a new tag
// list, which GTTGLI reads and DELIST deletes. A known class with no connection gives an empty
// list, not an error.
void IDCOEN(const int* entity, const int* cls, int* list, int* ifail) {
  Entity* e = nullptr;
  if (!entity || !cls || !list) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = get(*entity, 0, e)) return setFail(ifail, rc);
  std::vector<int> found;
  // Null when the entity belongs to no body, such as a list, so the region case tests it before
  // use.
  const Entity* b = find(e->body);
  switch (*cls) {
    case SK_CLASS_BODY:
    case SK_CLASS_PART:
      if (e->body) found.push_back(e->body);
      break;
    case SK_CLASS_REGION:
      if (b && *entity == e->body) found = b->regions;
      break;
    case SK_CLASS_SHELL:
      if (e->cls == SK_CLASS_BODY || e->cls == SK_CLASS_REGION) found = e->shells;
      if (e->cls == SK_CLASS_FACE) found.push_back(e->parent);
      break;
    case SK_CLASS_FACE:
      // A fin reaches its face in two steps, through its loop. Other classes answer from their own
      // face list, which is empty where the class does not use it.
      if (e->cls == SK_CLASS_FIN) found.push_back(find(e->parent)->parent);
      if (e->cls == SK_CLASS_LOOP) found.push_back(e->parent);
      if (e->cls != SK_CLASS_FIN && e->cls != SK_CLASS_LOOP) found = e->faces;
      break;
    case SK_CLASS_LOOP:
      if (e->cls == SK_CLASS_FACE) found = e->loops;
      if (e->cls == SK_CLASS_FIN) found.push_back(e->parent);
      break;
    case SK_CLASS_FIN:
      found = e->fins;
      break;
    case SK_CLASS_EDGE:
      if (e->cls == SK_CLASS_FIN) found.push_back(e->edge);
      // An edge appears once per fin, so a seam used twice by the loop is listed twice.
      if (e->cls == SK_CLASS_LOOP)
        for (int f : e->fins) found.push_back(find(f)->edge);
      if (e->cls != SK_CLASS_FIN && e->cls != SK_CLASS_LOOP) found = e->edges;
      break;
    case SK_CLASS_VERTEX:
      found = e->vertices;
      break;
    default:
      // An unsupported class leaves before newEntity, so no list is created that the caller would
      // have to delete.
      return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  }
  *list = newEntity(SK_CLASS_LIST);
  // The lookup is repeated because newEntity may have moved the table. The result was collected
  // into its own vector beforehand, so it is unaffected.
  find(*list)->listType = SK_LIST_TAG;
  find(*list)->ints = std::move(found);
  if (ifail) *ifail = 0;
}

void IDSOFF(const int* face, int* surf, int* ifail) {
  // PK_FACE_ask_surf checks surf itself and has already recorded any error, so the code is passed
  // on directly instead of through setFail.
  const int rc = face ? PK_FACE_ask_surf(*face, surf) : fail(SK_ERR_BAD_ARGUMENT);
  if (ifail) *ifail = rc;
}

void ENLOTY(const int* loop, int* type, int* ifail) {
  Entity* e = nullptr;
  // Both pointers are tested before the loop tag is read, and the type is written only on success.
  int rc = !loop || !type ? fail(SK_ERR_BAD_ARGUMENT) : get(*loop, SK_CLASS_LOOP, e);
  if (!rc) *type = e->loopType;
  if (ifail) *ifail = rc;
}
