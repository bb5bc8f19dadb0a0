/*
 * Resolves an element name such as HEX8 to plain function pointers, one for each node, and
 * evaluates or sums them at points. The set functions take a node index and a four-value point;
 * templates bind set and index at compile time and build that point from one, two or three
 * coordinates. The resulting arrays are constants reached through shapeNameRows, which
 * ShapeFnTableForElement searches and copies into the caller's table. The evaluation and
 * interpolation functions call through that table without checks, so a lookup that returned 0 must
 * come first, and the 1D, 2D or 3D variant must fit the element.
 */
#include "fem/shapefnname.h"

#include <cstring>
#include <utility>

#include "fem/shapefn_1d.h"
#include "fem/shapefn_sets.h"
#include "utilities/message/message.h"

namespace {

// Common signature of the set functions: node index, then a point of four floats. It serves as a
// template argument below, so a plain pointer without context can stand for one node of one set.
typedef float (*ShapeNameSetFn)(int, const float*);

// Natural coordinates of each shape into a parametric point.
template <ShapeNameSetFn F, int I>
float shapeName1D(float x) {
  const float p[4] = {x, 0.f, 0.f, 0.f};
  return F(I, p);
}
template <ShapeNameSetFn F, int I>
float shapeNameTria(float x, float y) {
  // The third natural coordinate follows from the other two: x = 0.2, y = 0.3 gives p = {0.2, 0.3,
  // 0.5, 0}.
  const float p[4] = {x, y, 1.f - x - y, 0.f};
  return F(I, p);
}
template <ShapeNameSetFn F, int I>
float shapeNameQuad(float x, float y) {
  const float p[4] = {x, y, 0.f, 0.f};
  return F(I, p);
}
template <ShapeNameSetFn F, int I>
float shapeNameTet(float x, float y, float z) {
  const float p[4] = {x, y, z, 1.f - x - y - z};
  return F(I, p);
}
template <ShapeNameSetFn F, int I>
float shapeNameWedge(float x, float y, float z) {
  // The dependent triangle coordinate takes slot 2, so the wedge's z goes to slot 3; a hexahedron
  // has its z in slot 2.
  const float p[4] = {x, y, 1.f - x - y, z};
  return F(I, p);
}
template <ShapeNameSetFn F, int I>
float shapeNameHex(float x, float y, float z) {
  const float p[4] = {x, y, z, 0.f};
  return F(I, p);
}

// TRIA9: cubic corners and edge functions blended along each edge.
float shapeTria9(int i, const float* p) {
  const float l[3] = {p[0], p[1], 1.f - p[0] - p[1]};
  // Within 0.001 of the corner the value is set to exactly 1 and the cubic is not evaluated.
  if (i == 0) return 1.f - p[0] < 0.001f ? 1.f : elemshape::cubic(3, l[0]);
  if (i == 1) return 1.f - p[1] < 0.001f ? 1.f : elemshape::cubic(3, l[1]);
  if (i == 2) return elemshape::cubic(3, l[2]);
  // Nodes 3 to 8 come in pairs along the edges: i = 8 gives edge 2, which runs from l[2] to,
  // through the modulo, l[0].
  const int edge = (i - 3) / 2;  // edges 1-2, 2-3, 3-1
  const float li = l[edge], lj = l[(edge + 1) % 3];
  const float s = li + lj;
  // At the corner opposite the edge both coordinates vanish and the division by s would break
  // down; the edge functions are zero there.
  if (s < 0.001f) return 0.f;
  const float d = li / s;
  // d is the position along the edge. The first function of a pair is 1 at d = 2/3 (4.5 * 2/3 * 1
  // * 1/3) and 0 at d = 1/3; the second has these swapped. The factor s fades both out towards the
  // opposite corner.
  if ((i - 3) % 2 == 0) return s * 4.5f * d * (3.f * d - 1.f) * (1.f - d);
  return s * 4.5f * d * (3.f * d - 2.f) * (d - 1.f);
}

// TRIA13: the bicubic square functions at the collapsed-square image.
float shapeTria13(int i, const float* p) {
  // Index of the square's function for each triangle node: triangle node 3 uses square function 4.
  // Square functions 3, 10 and 11 have no triangle node.
  static constexpr int squareNode[13] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15};
  float q[4] = {0.f, 0.f, 0.f, 0.f};
  elemshape::collapsedTriaToQuad(p[0], p[1], &q[0], &q[1]);
  return elemshape::quad16(squareNode[i], q);
}

enum ShapeNameKind { kShapeName1D, kShapeNameTria, kShapeNameQuad, kShapeNameTet, kShapeNameWedge, kShapeNameHex };

// Sets exactly one of the three pointers, the one whose argument count fits K, and leaves the
// others null. A new kind needs its own branch, since whatever is not matched falls through to the
// hexahedron.
template <ShapeNameKind K, ShapeNameSetFn F, int I>
constexpr ShapeFn shapeNameEntry() {
  if constexpr (K == kShapeName1D) return ShapeFn{&shapeName1D<F, I>, nullptr, nullptr};
  if constexpr (K == kShapeNameTria) return ShapeFn{nullptr, &shapeNameTria<F, I>, nullptr};
  if constexpr (K == kShapeNameQuad) return ShapeFn{nullptr, &shapeNameQuad<F, I>, nullptr};
  if constexpr (K == kShapeNameTet) return ShapeFn{nullptr, nullptr, &shapeNameTet<F, I>};
  if constexpr (K == kShapeNameWedge) return ShapeFn{nullptr, nullptr, &shapeNameWedge<F, I>};
  return ShapeFn{nullptr, nullptr, &shapeNameHex<F, I>};
}

template <ShapeNameKind K, ShapeNameSetFn F, int... I>
struct ShapeNameSet {
  // A static member gives the array storage for the whole program run, so the rows below can hold
  // its address as a constant.
  static constexpr ShapeFn fns[sizeof...(I)] = {shapeNameEntry<K, F, I>()...};
};

template <ShapeNameKind K, ShapeNameSetFn F, int... I>
constexpr const ShapeFn* shapeNameSetOf(std::integer_sequence<int, I...>) {
  return ShapeNameSet<K, F, I...>::fns;
}

// Expands N into the indices 0 to N-1, so N has to equal the node count of the row that uses it;
// the lookup reads that many entries.
template <ShapeNameKind K, ShapeNameSetFn F, int N>
constexpr const ShapeFn* shapeNameSet() {
  return shapeNameSetOf<K, F>(std::make_integer_sequence<int, N>());
}

// Either fns is set and message is 0, or fns is null and message is the code reported when the
// name is asked for.
struct ShapeNameRow {
  const char* name;
  int nodes;
  const ShapeFn* fns;  // null: known name without functions
  int message;
};

constexpr ShapeNameRow shapeNameRows[] = {
    {"BAR2", 2, shapeNameSet<kShapeName1D, elemshape::bar2, 2>(), 0},
    {"BAR3", 3, shapeNameSet<kShapeName1D, elemshape::bar3, 3>(), 0},
    {"BAR4", 4, shapeNameSet<kShapeName1D, elemshape::bar4, 4>(), 0},
    {"TRIA3", 3, shapeNameSet<kShapeNameTria, elemshape::tri3, 3>(), 0},
    {"TRIA4", 4, shapeNameSet<kShapeNameTria, elemshape::tri4, 4>(), 0},
    {"TRIA6", 6, shapeNameSet<kShapeNameTria, elemshape::tri6, 6>(), 0},
    {"TRIA7", 7, shapeNameSet<kShapeNameTria, elemshape::tri7, 7>(), 0},
    {"TRIA9", 9, shapeNameSet<kShapeNameTria, shapeTria9, 9>(), 0},
    {"TRIA13", 13, shapeNameSet<kShapeNameTria, shapeTria13, 13>(), 0},
    {"QUAD4", 4, shapeNameSet<kShapeNameQuad, elemshape::quad4, 4>(), 0},
    {"QUAD5", 5, shapeNameSet<kShapeNameQuad, elemshape::quad5, 5>(), 0},
    {"QUAD8", 8, shapeNameSet<kShapeNameQuad, elemshape::quad8, 8>(), 0},
    {"QUAD9", 9, shapeNameSet<kShapeNameQuad, elemshape::quad9, 9>(), 0},
    {"QUAD12", 12, shapeNameSet<kShapeNameQuad, elemshape::quad12, 12>(), 0},
    {"QUAD16", 16, shapeNameSet<kShapeNameQuad, elemshape::quad16, 16>(), 0},
    {"TET4", 4, shapeNameSet<kShapeNameTet, elemshape::tet4, 4>(), 0},
    {"TET5", 5, nullptr, 4001062},
    {"TET10", 10, shapeNameSet<kShapeNameTet, elemshape::tet10, 10>(), 0},
    {"TET11", 11, nullptr, 4001063},
    {"TET14", 14, nullptr, 4001064},
    {"TET15", 15, nullptr, 4001065},
    {"TET16", 16, nullptr, 4001066},
    {"TET40", 40, nullptr, 4001067},
    {"WEDGE6", 6, shapeNameSet<kShapeNameWedge, elemshape::wedge6, 6>(), 0},
    {"WEDGE7", 7, nullptr, 4001076},
    {"WEDGE15", 15, shapeNameSet<kShapeNameWedge, elemshape::wedge15, 15>(), 0},
    {"WEDGE16", 16, nullptr, 4001068},
    {"WEDGE20", 20, nullptr, 4001069},
    {"WEDGE21", 21, nullptr, 4001070},
    {"WEDGE24", 24, nullptr, 4001071},
    {"WEDGE52", 52, nullptr, 4001073},
    {"HEX8", 8, shapeNameSet<kShapeNameHex, elemshape::hex8, 8>(), 0},
    {"HEX9", 9, shapeNameSet<kShapeNameHex, elemshape::hex9, 9>(), 0},
    {"HEX20", 20, shapeNameSet<kShapeNameHex, elemshape::hex20, 20>(), 0},
    {"HEX21", 21, shapeNameSet<kShapeNameHex, elemshape::hex21, 21>(), 0},
    {"HEX26", 26, shapeNameSet<kShapeNameHex, elemshape::hex26, 26>(), 0},
    {"HEX27", 27, shapeNameSet<kShapeNameHex, elemshape::hex27, 27>(), 0},
    {"HEX32", 32, nullptr, 4001077},
    {"HEX64", 64, shapeNameSet<kShapeNameHex, elemshape::hex64, 64>(), 0},
};
// Adding or removing a name means changing this count as well.
static_assert(sizeof shapeNameRows / sizeof shapeNameRows[0] == 39, "39 names");

}  // namespace

// The match is exact and case-sensitive. The table must have room for the node count of the named
// element, 64 at most (HEX64), because the size is not passed in. A null or unknown name leaves
// the table untouched and posts no message.
int ShapeFnTableForElement(const char* name, int* nodeCount, ShapeFn* table) {
  if (name) {
    for (const ShapeNameRow& row : shapeNameRows) {
      if (std::strcmp(row.name, name) != 0) continue;
      *nodeCount = row.nodes;
      // Null entries are written for a name without functions, so pointers from an earlier lookup
      // do not survive in these slots.
      for (int k = 0; k < row.nodes; ++k) table[k] = row.fns ? row.fns[k] : ShapeFn{nullptr, nullptr, nullptr};
      if (row.fns) return 0;
      ShapeFnReportMessage(2, row.message);
      return 1;
    }
  }
  *nodeCount = 0;
  return 1;
}

// values receives n floats. fn1 must be set in the first n entries, which holds after a successful
// lookup of a BAR name.
void ShapeFnEvalAll1D(int n, const ShapeFn* table, float xi, float* values) {
  for (int k = 0; k < n; ++k) values[k] = table[k].fn1(xi);
}

void ShapeFnEvalAll2D(int n, const ShapeFn* table, float xi, float eta, float* values) {
  for (int k = 0; k < n; ++k) values[k] = table[k].fn2(xi, eta);
}

void ShapeFnEvalAll3D(int n, const ShapeFn* table, float xi, float eta, float zeta, float* values) {
  for (int k = 0; k < n; ++k) values[k] = table[k].fn3(xi, eta, zeta);
}

// nodal holds n values shared by the m points. The sum is built up in results[p] itself, so
// results must not overlap nodal or xi. With n = 0 the results are zero.
void ShapeFnInterpolate1D(int n, int m, const ShapeFn* table, const float* xi, const float* nodal, float* results) {
  for (int p = 0; p < m; ++p) {
    results[p] = 0.f;
    for (int k = 0; k < n; ++k) results[p] += table[k].fn1(xi[p]) * nodal[k];
  }
}

void ShapeFnInterpolate2D(int n, int m, const ShapeFn* table, const float* xi, const float* eta, const float* nodal,
                          float* results) {
  for (int p = 0; p < m; ++p) {
    results[p] = 0.f;
    for (int k = 0; k < n; ++k) results[p] += table[k].fn2(xi[p], eta[p]) * nodal[k];
  }
}

void ShapeFnInterpolate3D(int n, int m, const ShapeFn* table, const float* xi, const float* eta, const float* zeta,
                          const float* nodal, float* results) {
  for (int p = 0; p < m; ++p) {
    results[p] = 0.f;
    for (int k = 0; k < n; ++k) results[p] += table[k].fn3(xi[p], eta[p], zeta[p]) * nodal[k];
  }
}

void ShapeFnCollapsedTriaToQuad(float xi, float eta, float* u, float* v) {
  elemshape::collapsedTriaToQuad(xi, eta, u, v);
}

// Fetches the text of the code first and passes it on as the message's one string argument.
int ShapeFnReportMessage(int type, int code) {
  char text[81] = {0};
  // The buffer has 81 zeroed bytes for a limit of 80 characters, so the text stays terminated, and
  // it is empty if nothing gets written.
  MsgGetString(code, 80, text);
  const char* strings[1] = {text};
  return MsgToFormC(code, type, 4000000, nullptr, nullptr, 1, strings);
}
