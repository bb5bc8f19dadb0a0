/*
 * Places the undefined nodes of an element from its defined ones, solves dense linear systems and
 * collects distinct curve ids from a text. For node placement the topology code is expanded into
 * shape, node count and node parameters, and the shape then selects a polynomial along a bar or a
 * tensor-product fit for surfaces and solids. The fit puts the defined nodes on a regular grid,
 * fills the gaps with neighbour means, solves normal equations with the corners pinned and
 * evaluates the result at the missing nodes. Results go straight into the caller's coordinate
 * array. The curve id walk is independent of this and releases its handle on each way out.
 */
#include "fem/femutil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/fem/elem/elemtopcache.h"
#include "fem/elemtopo.h"
#include "utilities/message/message.h"
#include "utilities/sys/appbyref.h"
#include "utilities/sys/applist.h"
#include "utilities/sys/utlcontinue.h"

namespace {

constexpr std::uint32_t femUtilNullBits = 0xC4653601u;
constexpr int femUtilMsgOrigin = 2000000;

float femUtilNull() {
  float f;
  std::memcpy(&f, &femUtilNullBits, sizeof f);
  return f;
}

// Compares bit patterns, so a coordinate counts as null only if it is exactly the marker
// femUtilNull writes.
bool femUtilIsNull(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits == femUtilNullBits;
}

// Equality to significant digits with an absolute floor.
bool femUtilRealEqual(float a, float b, int digits, float floor) {
  if (a == b) return true;
  const double fa = std::fabs(a), fb = std::fabs(b);
  // Near zero a relative test is too strict: 0 and 0.0000005 differ by 100 percent, yet should
  // match.
  if (fa <= floor && fb <= floor) return true;
  if ((a < 0) != (b < 0)) return false;
  // True when the difference is at most the larger magnitude times 10^-digits. With digits 2,
  // 0.3333 and 0.334 differ by 0.0007 against a limit of 0.00334 and match. The returns above keep
  // zero out of both logarithms.
  return std::log10(std::fabs(static_cast<double>(a) - b)) - std::log10(std::max(fa, fb)) + digits <= 0.0;
}

// Basis function k of order g (2 to 4) in one direction.
double femUtilBasis(int g, int k, double t) {
  // Function 1 is the end value at t = 1, not the value at the second grid line; the corner
  // pinning in femUtilSurfaceSolid depends on this.
  if (g == 2) return k == 0 ? 1.0 - t : t;
  if (g == 3) return k == 0 ? 1.0 - t * t : k == 1 ? t * t : t - t * t;
  switch (k) {
    case 0:
      return 2 * t * t * t - 3 * t * t + 1;
    case 1:
      return 3 * t * t - 2 * t * t * t;
    case 2:
      return t - 2 * t * t + t * t * t;
    default:
      return t * t * t - t * t;
  }
}

void femUtilReport(int status, const char* callee) {
  const char* strings[2] = {callee, "fem_u_get_missing_nodes"};
  MsgToFormC(status, 4, femUtilMsgOrigin, &status, nullptr, 2, strings);
}

// Gives the grid lines per direction, which is also the basis order; 0 means nothing to place. A
// 6-node triangle gets 3, a 10-node one 4, and a 4-node quad 0.
int femUtilGridOrder(int shape, int n) {
  switch (shape) {
    case ELEM_SHAPE_TRIANGLE:
      return n < 4 ? 2 : n < 9 ? 3 : 4;
    case ELEM_SHAPE_QUAD:
      return n < 5 ? 0 : n < 12 ? 3 : 4;
    case ELEM_SHAPE_TET:
      return n < 5 ? 2 : n < 16 ? 3 : 4;
    case ELEM_SHAPE_WEDGE:
      return n < 7 ? 2 : n < 24 ? 3 : 4;
    default:
      return n < 9 ? 0 : n < 32 ? 3 : 4;
  }
}

// Values on a lattice of g points in each of m directions. A point is judged null by its first
// coordinate alone, so its k coordinates must be set together.
struct FemUtilGrid {
  int g, m, k, points;
  std::vector<int> flags;
  std::vector<float> xyz;  // k per point
  int index(const int* i) const {
    // The first direction runs fastest: with g = 3 and m = 2, {1, 2} gives 2 * 3 + 1 = 7.
    int p = 0;
    for (int d = m - 1; d >= 0; --d) p = p * g + i[d];
    return p;
  }
  void copy(int to, int from) {
    flags[to] = flags[from];
    for (int c = 0; c < k; ++c) xyz[to * k + c] = xyz[from * k + c];
  }
  bool isNull(int p) const { return femUtilIsNull(xyz[p * k]); }
};

// Gives every null grid point the mean of its non-null neighbours along the
// grid lines, pass after pass; false when a pass fills nothing.
bool femUtilFillGrid(FemUtilGrid& grid) {
  for (;;) {
    std::vector<int> pending;
    for (int p = 0; p < grid.points; ++p)
      if (grid.isNull(p)) pending.push_back(p);
    if (pending.empty()) return true;
    // New values are held back until the pass ends, so no mean includes a value made in the same
    // pass and the order of the points does not matter.
    std::vector<std::pair<int, std::vector<float>>> filled;
    for (int p : pending) {
      // Inverse of index(): with g = 3, point 7 is {1, 2, 0}. In two directions the last entry is
      // 0 because p stays below g * g.
      int idx[3] = {p % grid.g, (p / grid.g) % grid.g, p / (grid.g * grid.g)};
      std::vector<float> sum(static_cast<size_t>(grid.k), 0.f);
      int count = 0;
      for (int d = 0; d < grid.m; ++d)
        for (int step : {-1, 1}) {
          int j[3] = {idx[0], idx[1], idx[2]};
          j[d] += step;
          if (j[d] < 0 || j[d] >= grid.g) continue;
          const int q = grid.index(j);
          if (grid.isNull(q)) continue;
          for (int c = 0; c < grid.k; ++c) sum[c] += grid.xyz[q * grid.k + c];
          ++count;
        }
      if (count == 0) continue;
      for (float& v : sum) v /= static_cast<float>(count);
      filled.emplace_back(p, sum);
    }
    // A grid without one defined point ends here. Otherwise each pass fills at least one point, so
    // the loop terminates.
    if (filled.empty()) return false;
    for (const auto& f : filled)
      for (int c = 0; c < grid.k; ++c) grid.xyz[f.first * grid.k + c] = f.second[c];
  }
}

// Row-scaled elimination: false when a row's largest magnitude is below 1e-6.
bool femUtilSolveScaled(int n, int m, std::vector<double>& a, std::vector<double>& b) {
  // The solver takes row addresses but swaps row contents, so the solution lands in b in the order
  // of the unknowns.
  std::vector<double*> ra(static_cast<size_t>(n)), rb(static_cast<size_t>(n));
  for (int r = 0; r < n; ++r) {
    double big = 0.0;
    for (int c = 0; c < n; ++c) big = std::max(big, std::fabs(a[r * n + c]));
    // Must precede the division, which a row of zeros would break. Scaling makes each row's
    // largest entry 1, so the solver's tolerance means the same for every row.
    if (big < 0.000001) return false;
    for (int c = 0; c < n; ++c) a[r * n + c] /= big;
    for (int c = 0; c < m; ++c) b[r * m + c] /= big;
    ra[r] = &a[r * n];
    rb[r] = &b[r * m];
  }
  return ElemTopoSolveLinear(n, m, 1e-12, ra.data(), rb.data()) == 0;
}

// Any nonzero flag means defined here. Coordinates are written in the last loop only, so an error
// return leaves them untouched. Parameters are stored dim per node; directions beyond dim are
// taken as 0.
int femUtilSurfaceSolid(int shape, int nodeCount, int dim, const float* params, const int* flags, float* coords,
                        int k) {
  if (k < 1 || k > 3) return FEM_U_STS_BAD_COORD_COUNT;
  const int g = femUtilGridOrder(shape, nodeCount);
  if (g == 0 || (g == 2 && shape != ELEM_SHAPE_QUAD && shape != ELEM_SHAPE_HEX)) return FEM_U_STS_NOTHING_TO_PLACE;
  const int m = shape == ELEM_SHAPE_TRIANGLE || shape == ELEM_SHAPE_QUAD ? 2 : 3;
  FemUtilGrid grid{g, m, k, 1, {}, {}};
  for (int d = 0; d < m; ++d) grid.points *= g;
  grid.flags.assign(static_cast<size_t>(grid.points), 0);
  grid.xyz.assign(static_cast<size_t>(grid.points) * k, femUtilNull());
  std::vector<float> pos(static_cast<size_t>(g), 0.f);
  // Orders 0 and 2 have returned by now, so g is 3 or 4 and the lines are 0, 1/2, 1 or 0, 1/3,
  // 2/3, 1.
  const float step = 1.f / static_cast<float>(g - 1);
  for (int i = 1; i < g; ++i) pos[i] = pos[i - 1] + step;
  for (int n = 0; n < nodeCount; ++n) {
    int idx[3] = {0, 0, 0};
    for (int d = 0; d < m; ++d) {
      const float c = d < dim ? params[n * dim + d] : 0.f;
      // Two digits absorb the rounding of thirds in pos and params. With g = 3, a node at (0.5, 1)
      // gets {1, 2, 0}, which is point 7.
      for (int i = 0; i < g; ++i)
        if (femUtilRealEqual(pos[i], c, 2, 0.000001f)) {
          idx[d] = i;
          break;
        }
    }
    if (flags[n] == 0) continue;
    const int p = grid.index(idx);
    grid.flags[p] = flags[n];
    for (int c = 0; c < k; ++c) grid.xyz[p * k + c] = coords[n * k + c];
  }
  // Collapsed shapes.
  if (shape == ELEM_SHAPE_TRIANGLE) {
    // The edge at second parameter 0 is a single corner of the triangle, so all its points share
    // one value.
    for (int i = 0; i < g; ++i) grid.copy(i, 0);
  } else if (shape == ELEM_SHAPE_WEDGE) {
    // The same collapse for each level of the third direction. Any defined point of the edge can
    // be the source; the null test keeps an undefined one from overwriting it.
    for (int i = 0; i < g; ++i)
      for (int i3 = 0; i3 < g; ++i3) {
        const int src[3] = {i, 0, i3};
        const int ps = grid.index(src);
        if (grid.isNull(ps)) continue;
        for (int i1 = 0; i1 < g; ++i1) {
          const int dst[3] = {i1, 0, i3};
          grid.copy(grid.index(dst), ps);
        }
      }
  } else if (shape == ELEM_SHAPE_TET) {
    // The whole face at third parameter 0 is one corner. At the other end only the edge at second
    // parameter 0 collapses, onto the apex.
    for (int i1 = 0; i1 < g; ++i1)
      for (int i2 = 0; i2 < g; ++i2) {
        const int dst[3] = {i1, i2, 0};
        grid.copy(grid.index(dst), 0);
      }
    const int apex[3] = {0, 0, g - 1};
    const int pa = grid.index(apex);
    if (!grid.isNull(pa))
      for (int i = 0; i < g; ++i) {
        const int dst[3] = {i, 0, g - 1};
        grid.copy(grid.index(dst), pa);
      }
  }
  if (!femUtilFillGrid(grid)) return FEM_U_STS_FIT_FAILED;
  // Basis matrix, normal equations and right-hand sides.
  const int u = grid.points;
  std::vector<double> basis(static_cast<size_t>(u) * u);
  // Reads j as base-g digits, lowest digit for the first direction: with g = 3, j = 5 is function
  // 2 in the first times function 1 in the second.
  auto product = [&](int j, const double* t) {
    double v = 1.0;
    for (int d = 0, jj = j; d < m; ++d, jj /= g) v *= femUtilBasis(g, jj % g, t[d]);
    return v;
  };
  for (int p = 0; p < u; ++p) {
    double t[3] = {0, 0, 0};
    for (int d = 0, pp = p; d < m; ++d, pp /= g) t[d] = pos[pp % g];
    for (int j = 0; j < u; ++j) basis[p * u + j] = product(j, t);
  }
  std::vector<double> normal(static_cast<size_t>(u) * u, 0.0), rhs(static_cast<size_t>(u) * k, 0.0);
  for (int i = 0; i < u; ++i) {
    for (int j = 0; j < u; ++j) {
      double s = 0.0;
      // One entry of B transposed times B, where B has a row per grid point and a column per
      // coefficient.
      for (int p = 0; p < u; ++p) s += basis[p * u + i] * basis[p * u + j];
      normal[i * u + j] = s;
    }
    for (int c = 0; c < k; ++c) {
      double s = 0.0;
      for (int p = 0; p < u; ++p) s += basis[p * u + i] * grid.xyz[p * k + c];
      rhs[i * k + c] = s;
    }
  }
  // The fit passes through the grid corners: each corner's coefficient is pinned.
  for (int corner = 0; corner < (1 << m); ++corner) {
    // gi locates the corner on the grid and fi the function whose coefficient equals the value
    // there. In two directions with g = 3, the corner at (1, 1) is grid point 8 but coefficient 4.
    int gi[3] = {0, 0, 0}, fi[3] = {0, 0, 0};
    for (int d = 0; d < m; ++d) {
      const bool last = (corner >> d) & 1;
      gi[d] = last ? g - 1 : 0;
      fi[d] = last ? 1 : 0;
    }
    int j = 0;
    for (int d = m - 1; d >= 0; --d) j = j * g + fi[d];
    const int p = grid.index(gi);
    // The known term moves to the right-hand side before its column is cleared; the reverse order
    // would lose it. Rows pinned earlier already hold 0 in this column and keep their values.
    for (int r = 0; r < u; ++r) {
      if (r == j) continue;
      for (int c = 0; c < k; ++c) rhs[r * k + c] -= normal[r * u + j] * grid.xyz[p * k + c];
      normal[r * u + j] = 0.0;
    }
    for (int c = 0; c < u; ++c) normal[j * u + c] = c == j ? 1.0 : 0.0;
    for (int c = 0; c < k; ++c) rhs[j * k + c] = grid.xyz[p * k + c];
  }
  if (!femUtilSolveScaled(u, k, normal, rhs)) return FEM_U_STS_FIT_FAILED;
  // rhs now holds the patch coefficients, one row per product function.
  for (int n = 0; n < nodeCount; ++n) {
    if (flags[n] != 0) continue;
    double t[3] = {0, 0, 0};
    for (int d = 0; d < m && d < dim; ++d) t[d] = params[n * dim + d];
    for (int c = 0; c < k; ++c) {
      double s = 0.0;
      for (int j = 0; j < u; ++j) s += rhs[j * k + c] * product(j, t);
      coords[n * k + c] = static_cast<float>(s);
    }
  }
  return 0;
}

int femUtilBar(int nodeCount, const float* params, const int* flags, float* coords, int k) {
  if (k < 1 || k > 3) return FEM_U_STS_BAD_COORD_COUNT;
  std::vector<int> defined;
  for (int n = 0; n < nodeCount; ++n)
    if (flags[n] > 0) defined.push_back(n);
  const int count = static_cast<int>(defined.size());
  if (count < 2) return FEM_U_STS_NOTHING_TO_PLACE;
  if (count == 4) return FEM_U_STS_FIT_FAILED;
  // All nodes are defined, so there is nothing to write.
  if (count == 3 && nodeCount < 4) return 0;
  // Power form b t^2 + c t + d per coordinate.
  double quad[3][3] = {};
  if (count == 2) {
    for (int c = 0; c < k; ++c) {
      quad[c][2] = coords[0 * k + c];
      quad[c][1] = coords[1 * k + c] - coords[0 * k + c];
    }
  } else {
    std::vector<int> order(defined);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return params[a] < params[b]; });
    const double tm = params[order[1]];
    // A strictly interior parameter keeps det nonzero. The equations take the outer two nodes to
    // lie at t = 0 and t = 1.
    if (tm <= 0.0 || tm >= 1.0) return FEM_U_STS_FIT_FAILED;
    for (int c = 0; c < k; ++c) {
      const double p0 = coords[order[0] * k + c], pm = coords[order[1] * k + c], p1 = coords[order[2] * k + c];
      // b + c = p1 - p0, b tm^2 + c tm = pm - p0.
      const double det = tm * tm - tm;
      // For tm = 0.5 and values 0, 3, 4: b = (3 - 2) / -0.25 = -4 and c = 8, and t = 0.5 gives
      // back -1 + 4 = 3.
      const double b = ((pm - p0) - tm * (p1 - p0)) / det;
      quad[c][0] = b;
      quad[c][1] = (p1 - p0) - b;
      quad[c][2] = p0;
    }
  }
  for (int n = 0; n < nodeCount; ++n) {
    if (flags[n] != 0) continue;
    const double t = params[n];
    for (int c = 0; c < k; ++c) coords[n * k + c] = static_cast<float>((quad[c][0] * t + quad[c][1]) * t + quad[c][2]);
  }
  return 0;
}

}  // namespace

// For A = {0, 2; 1, 1} and B = {4; 5} the first step swaps the rows, the second leaves B = {3; 2}:
// x = 3, y = 2. A singular return may leave both arrays partly reduced.
int ElemTopoSolveLinear(int n, int m, double tolerance, double** a, double** b) {
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (pivot != c) {
      for (int j = 0; j < n; ++j) std::swap(a[pivot][j], a[c][j]);
      for (int j = 0; j < m; ++j) std::swap(b[pivot][j], b[c][j]);
    }
    const double p = a[c][c];
    if (std::fabs(p) < tolerance) return ELEM_TOPO_STS_SINGULAR;
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = a[r][c] / p;
      if (f == 0.0) continue;
      // Columns up to c are left stale because no later elimination uses them, so A does not end
      // as the identity.
      for (int j = c + 1; j < n; ++j) a[r][j] -= f * a[c][j];
      for (int j = 0; j < m; ++j) b[r][j] -= f * b[c][j];
    }
    for (int j = c + 1; j < n; ++j) a[c][j] /= p;
    for (int j = 0; j < m; ++j) b[c][j] /= p;
  }
  return 0;
}

int fem_u_get_missing_nodes(const int* flags, float* coordinates, const int* coordinateCount, const int* topology) {
  int code = *topology, dim = 0, edgeOrder = 0, nodeCount = 0, shape = 0, degenerate = 0, corners = 0;
  int midEdge = 0, midFace = 0, midBody = 0, edges = 0, faces = 0, edgesPerFace = 0, nodesPerFace = 0, extra = 0;
  int dim2 = 0;
  std::vector<int> edgeTable(DB_ETOP_MAX_EDGE_VALUES), faceLeading(DB_ETOP_MAX_FACE_VALUES),
      faceTable(DB_ETOP_MAX_FACE_VALUES);
  std::vector<float> extraValues(DB_ETOP_MAX_NODE_VALUES), params(DB_ETOP_MAX_NODE_VALUES);
  char name[64] = {};
  if (const int st =
          DbFGetElemTopDef(&code, name, &dim, &edgeOrder, &nodeCount, &shape, &degenerate, &corners, &midEdge, &midFace,
                           &midBody, &edges, &faces, &edgesPerFace, &nodesPerFace, &extra, &dim2, edgeTable.data(),
                           faceLeading.data(), faceTable.data(), extraValues.data(), params.data())) {
    femUtilReport(st, "DB_GET_ELEM_TOP_DEF");
    return st;
  }
  int mapped = 0;
  // The shape and node count must map back to the code they came from before any node is placed.
  const int lookup = FemGetKorvin25Etop(shape, nodeCount, &mapped);
  if (lookup != 0 || mapped != *topology) {
    femUtilReport(lookup, "FEM_GET_KORVIN25_ETOP");
    return lookup;
  }
  const int k = *coordinateCount;
  switch (shape) {
    case ELEM_SHAPE_BAR:
      return femUtilBar(nodeCount, params.data(), flags, coordinates, k);
    case ELEM_SHAPE_TRIANGLE:
    case ELEM_SHAPE_QUAD:
    case ELEM_SHAPE_TET:
    case ELEM_SHAPE_WEDGE:
    case ELEM_SHAPE_HEX:
      // The chosen value is the stride of params, so it must match the number of parameters stored
      // per node.
      return femUtilSurfaceSolid(shape, nodeCount, dim2 > 0 ? dim2 : dim, params.data(), flags, coordinates, k);
    default:
      return FEM_U_STS_BAD_SHAPE;
  }
}

int FemUGetMissingNodesC(const int* flags, float* coordinates, int coordinateCount, int topology) {
  return fem_u_get_missing_nodes(flags, coordinates, &coordinateCount, &topology);
}

int FEM_U_EXTRACT_UNIQUE_CURVE_IDS(const char* text, int textLength, int* count, int* ids) {
  static const char femUtilCurveCaller[] = "FEM_U_EXTRACT_UNIQUE_CURVE_IDS";
  static const char femUtilCurveCallee[] = "APP_NEXT_ID";
  // Read before the count is cleared. Error exits therefore return a count of 0, although ids may
  // already hold some entries.
  const int capacity = *count;
  *count = 0;
  const int option = 4, show = 1;
  int handle = 0;
  if (APP_GET_HANDLE(text, textLength, &option, &show, &handle) != 0) {
    (void)LP_EVAL_CLEANUP(&handle);
    return 1;
  }
  const int curves = 8, quiet = 0;
  int stored = 0, done = 0;
  // The limit applies to ids before duplicates are removed: with capacity 3, a walk of 5, 5, 7, 9
  // stores 5, 5, 7 and returns 5, 7.
  for (int k = 0; k < capacity && stored < capacity; ++k) {
    if (!UTL_CONTINUE_CHECK()) {
      (void)LP_EVAL_CLEANUP(&handle);
      return 1;
    }
    int status = 0;
    const int id = APP_NEXT_ID(&handle, &curves, text, textLength, &quiet, &done, &status);
    if (status != 0) {
      AppReportError(&show, text, textLength, femUtilCurveCallee, static_cast<int>(sizeof femUtilCurveCallee - 1),
                     femUtilCurveCaller, static_cast<int>(sizeof femUtilCurveCaller - 1), &status);
      (void)LP_EVAL_CLEANUP(&handle);
      return 1;
    }
    // A finished walk answers id 0: the list has no more curves.
    if (done && id == 0) break;
    // A nonzero id that arrives together with done is still kept.
    ids[stored++] = id;
  }
  // Compacts in place, which works because kept never passes k: 7, 3, 7, 5 becomes 7, 3, 5 with
  // count 3. Entries beyond the count are leftovers.
  std::unordered_set<int> seen;
  seen.reserve(static_cast<size_t>(stored));
  int kept = 0;
  for (int k = 0; k < stored; ++k)
    if (seen.insert(ids[k]).second) ids[kept++] = ids[k];
  *count = kept;
  (void)LP_EVAL_CLEANUP(&handle);
  return 0;
}

int FemUExtractUniqueCurveIdsOk(const char* text, int textLength, int* count, int* ids) {
  return FEM_U_EXTRACT_UNIQUE_CURVE_IDS(text, textLength, count, ids) == 1 ? 1 : 0;
}

int FemUExtractUniqueCurveIdsC(const char* text, int* count, int* ids) {
  // A null text is handled like an empty one.
  const size_t length = text ? std::strlen(text) : 0;
  std::string padded = length > 0 ? std::string(text, length) : std::string(" ");
  return FemUExtractUniqueCurveIdsOk(padded.c_str(), static_cast<int>(padded.size()), count, ids);
}
