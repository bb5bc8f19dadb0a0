// Session state of the solid-modelling kernel, shared by the component's own
// sources (and its tests); it carries the modelling library's types, so
// nothing outside the component includes it.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/solidkernel/skentries.h"
#include "platform/solidkernel/solidkernel.h"

namespace sk {

struct Field {
  int type = 0;  // SK_FIELD_
  std::vector<int> ints;
  std::vector<double> doubles;
  std::string text;
};

// One entity; the members a class does not use stay empty.
struct Entity {
  int cls = 0;   // own class; 0: no live entity has the tag
  int body = 0;  // owning body of topology and part geometry
  TopoDS_Shape shape;
  Handle(Geom_Surface) surf;
  Handle(Geom_Curve) curve;
  Handle(Geom2d_Curve) curve2d;  // parameter-space B-curve
  gp_Pnt point;
  int parent = 0;    // shell: region; face: shell; loop: face; fin: loop; region, shell: body; SP-curve: surface
  int edge = 0;      // fin: its edge
  int geom = 0;      // face: surface; edge: curve; vertex: point; SP-curve: its B-curve
  int positive = 0;  // fin: runs along its edge; B-curve: periodic
  int loopType = 0;  // loop: SK_LOOP_
  double range[2] = {0.0, 0.0};            // edge: parameter range; curve: its interval
  double uvbox[4] = {0.0, 0.0, 0.0, 0.0};  // face
  std::vector<int> faces;                  // body, shell, edge, surface
  std::vector<int> loops;                  // face
  std::vector<int> fins;                   // loop, edge
  std::vector<int> edges;                  // body, face, vertex, curve
  std::vector<int> vertices;               // body, face, edge (start, end)
  std::vector<int> shells;                 // body, region
  std::vector<int> regions;                // body
  std::vector<int> orient;                 // vertex: 1 when edges[i] starts there
  std::vector<int> attribs;                // attributes owned
  // attribute definition: name and field types; attribute: owner and definition
  std::string name;
  std::vector<int> fieldTypes;
  int owner = 0, attdef = 0;
  std::vector<Field> fields;
  // list of the older interface
  int listType = 0;
  std::vector<int> ints;
  std::vector<double> reals;
};

struct State {
  std::vector<Entity> ents{1};  // index = tag; tag 0 is null
  std::unordered_map<std::string, int> attdefByName;
};

struct Session {
  bool started = false;
  int params[21] = {};
  int lastError = 0;
  int nextTag = 1;
  State st;
  std::map<int, State> marks;
  std::map<int, int> deltaKeys;  // mark -> key of its delta in the application's store
};

Session& session();
// Makes the front's session, with its marks and registrations, the session
// of the kernel; SK_ERR_NONE.
int adoptSession(const SkSessionSeed* seed);

// The error code, remembered as the last error when it is one.
int fail(int code);
// Sets the older interface's fail code (remembered as the last error).
inline void setFail(int* ifail, int code) {
  if (ifail) *ifail = fail(code);
}
// The live entity of the tag, or null.
Entity* find(int tag);
// SK_ERR_NONE with the entity when it is live and of class cls (0: any).
int get(int tag, int cls, Entity*& e);
// SK_ERR_NONE with a surface entity (any surface class).
int getSurf(int tag, Entity*& e);
int getCurve(int tag, Entity*& e);
bool isSurfClass(int cls);
bool isCurveClass(int cls);
bool isTopolClass(int cls);
int newEntity(int cls);
// Hands out a kernel-allocated copy of the values (null when there are none).
template <class T>
int handOut(const std::vector<T>& v, int* n, T** out) {
  if (!n) return fail(SK_ERR_BAD_ARGUMENT);
  *n = static_cast<int>(v.size());
  if (!out) return SK_ERR_NONE;
  *out = nullptr;
  if (v.empty()) return SK_ERR_NONE;
  *out = static_cast<T*>(std::malloc(v.size() * sizeof(T)));
  if (!*out) return fail(SK_ERR_BAD_ARGUMENT);
  std::memcpy(*out, v.data(), v.size() * sizeof(T));
  return SK_ERR_NONE;
}

// Makes a part of a body: tags for the body and every entity below it, in an
// order that depends only on the shape's structure.
int registerBody(const TopoDS_Shape& shape, int* body);
// The tags of a body's part in their registration order (body first).
std::vector<int> partTags(int body);
// The shapes of a transmit file's B-rep text (parts of them) when it reads whole: the reader
// stops at the text's end with nothing but blanks left, the shape holds at least one vertex and,
// for more than one part, the compound holds that many, and walking its topology stays within
// the work bound. False for a text that does not read so, on which a read fails or on which the
// library raises an exception. Reads in this process, without a trial first.
bool brepRead(const std::string& text, std::size_t parts, std::vector<TopoDS_Shape>& bodies);

}  // namespace sk
