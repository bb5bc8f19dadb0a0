/*
 * Collects the coordinate frames of the current database and flattens them into one table of ids,
 * types, origins and matrices. DraStvReadCoordFrames tries CSTM first; when that yields no frames,
 * it takes the frame and grid records of GEOM1 and works out their axes. Both results live in one
 * DraStvFrameData attached to the current database entry, made on first use and deleted by
 * DraStvFreeCoordFrames. DraStvCoordFrameTable only converts what is already there, so the reading
 * has to come first, with the same database current.
 */
#include "results/DirectAccess/stvframes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "results/DirectAccess/stvapi.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvmodel.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvserver.h"
#include "results/DirectAccess/stvtrace.h"

// Owned by the database entry through a plain pointer. A non-empty cstm takes precedence over
// geom, both when deciding whether to read GEOM1 and when building the table.
struct DraStvFrameData {
  std::vector<DraStvCstmFrame> cstm;
  DraStvGeomFrames geom;
};

namespace {

// This is 3.141592 / 180, so angles differ from those of a full-precision pi in about the seventh
// digit.
constexpr double kFrDegree = 0.01745328888888889;
// Matches the smallest length frNormalize returns, the root of 1e-40, which is why the degenerate
// tests use <= and not <.
constexpr double kFrTiny = 1e-20;
constexpr int kFrHeaderWords = 16;

// With make false, a database without frames stays that way and null comes back. With make true,
// null means no current database or a failed allocation.
DraStvFrameData* frData(bool make) {
  DraStvDatabaseEntry* e = DraStvCurrentDatabase();
  if (!e) return nullptr;
  if (!e->frames && make) e->frames = new (std::nothrow) DraStvFrameData();
  return e->frames;
}

// Two consecutive words hold one double; memcpy avoids the alignment and aliasing trouble of
// casting the int pointer.
double frDouble(const int* words) {
  double v;
  std::memcpy(&v, words, sizeof v);
  return v;
}

// Length with the squared length floored at 1e-40.
double frNormalize(double* v) {
  // The floor prevents a division by zero: a zero vector stays zero and reports a length of 1e-20.
  const double length = std::sqrt(std::max(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1e-40));
  for (int k = 0; k < 3; ++k) v[k] /= length;
  return length;
}

void frCross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Passes over unresolved frames as if they were absent; if both lists hold the id, the
// grid-defined frame wins. The result points into a vector element, so the lists must not grow
// while it is in use.
const double* frReference(const DraStvGeomFrames& f, int id, int* type) {
  for (const DraStvGridFrame& g : f.gridDefined)
    if (g.resolved && g.id == id) {
      *type = g.type;
      return g.transformation;
    }
  for (const DraStvPointFrame& p : f.pointDefined)
    if (p.resolved && p.id == id) {
      *type = p.type;
      return p.transformation;
    }
  return nullptr;
}

// Uses its own status so that closing cannot overwrite the code the caller is about to return.
void frClose(DraStvDatablock* d) {
  int status = 0;
  DraStvUtilsCloseRDatablock(d, &status);
}

}  // namespace

std::vector<DraStvCstmFrame>* DraStvCurrentCstmFrames() {
  DraStvFrameData* d = frData(true);
  return d ? &d->cstm : nullptr;
}

DraStvGeomFrames* DraStvCurrentFrames() {
  DraStvFrameData* d = frData(true);
  return d ? &d->geom : nullptr;
}

// Example: a = (0,0,0), b = (0,0,2), c = (3,0,0) give z = (0,0,1), then y = z x ac = (0,3,0),
// normalized to (0,1,0), and x = y x z = (1,0,0).
int DraStvFrameFromPoints(const double* a, const double* b, const double* c, double* transformation) {
  double z[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  if (frNormalize(z) <= kFrTiny) return 1;
  double y[3];
  frCross(z, ac, y);
  // As z already has unit length, the length of y is the distance of c from the line through a and
  // b; zero means the points are collinear.
  if (frNormalize(y) <= kFrTiny) return 1;
  double x[3];
  // Needs no normalizing, being the product of two perpendicular unit vectors.
  frCross(y, z, x);
  std::copy(a, a + 3, transformation);
  // The axes become the columns of the matrix, so multiplying it by local coordinates gives basic
  // directions.
  for (int row = 0; row < 3; ++row) {
    transformation[3 + 3 * row] = x[row];
    transformation[4 + 3 * row] = y[row];
    transformation[5 + 3 * row] = z[row];
  }
  return 0;
}

void DraStvLocalToBasic(int type, const double* local, const double* transformation, double* basic) {
  double v[3];
  if (type == 1 || type == 4) {
    std::copy(local, local + 3, v);
  } else if (type == 2 || type == 5) {
    // Cylindrical (2, 90, 5) becomes about (0, 2, 5).
    const double t = local[1] * kFrDegree;
    v[0] = local[0] * std::cos(t);
    v[1] = local[0] * std::sin(t);
    v[2] = local[2];
  } else {
    // Every type not handled above is taken as spherical. The second coordinate is the angle from
    // the third axis, the third the angle around it: (2, 90, 0) becomes about (2, 0, 0).
    const double t = local[1] * kFrDegree, p = local[2] * kFrDegree;
    v[0] = local[0] * std::sin(t) * std::cos(p);
    v[1] = local[0] * std::sin(t) * std::sin(p);
    v[2] = local[0] * std::cos(t);
  }
  for (int row = 0; row < 3; ++row)
    basic[row] = transformation[row] + transformation[3 + 3 * row] * v[0] + transformation[4 + 3 * row] * v[1] +
                 transformation[5 + 3 * row] * v[2];
}

// Drops the old frames first, so a failure leaves the list empty. A missing CSTM counts as success
// with no frames, which lets DraStvReadCoordFrames go on to GEOM1.
int DraStvReadCstm() {
  DraStvFrameData* data = frData(true);
  if (!data) return DRA_STV_ALLOC_FAILED;
  data->cstm.clear();
  int status = 0;
  DraStvDatablock* cstm = DraStvFindDatablock("CSTM", DRA_STV_IFP, &status);
  if (!cstm) return 0;
  std::vector<DraStvCstmFrame> frames;
  // Every exit after the datablock is found goes through here, so it is closed once and the frames
  // are published only on success.
  auto finish = [&](int rc) {
    frClose(cstm);
    if (rc == 0) data->cstm = std::move(frames);
    return rc;
  };
  if (DraStvUtilsGOpenRDatablock(cstm, &status) != 0) return finish(status);
  DraStvServerRecord* server = DraStvFindServer(cstm->serverId);
  if (!server) return finish(0);
  int header[kFrHeaderWords] = {};
  StvApiDatablockHeader(server->group, cstm->handle, header, &status);
  if (status != 0) return finish(status);
  // Precision is also the number of words per real: 1 for float, 2 for double.
  const int count = header[2], precision = header[4] == 1 ? 1 : 2, reals = header[5];
  if (count <= 0) return finish(0);
  std::vector<int> first, second;
  try {
    frames.resize(static_cast<size_t>(count));
    first.resize(static_cast<size_t>(count) * 4);
    second.resize(static_cast<size_t>(std::max(reals, 0)) * static_cast<size_t>(precision));
  } catch (const std::bad_alloc&) {
    frames.clear();
    return finish(DRA_STV_ALLOC_FAILED);
  }
  // The two records are read in order: four integers per frame first, then the pool of reals those
  // integers point into.
  int number = 0, read = 0;
  StvApiReadWords(server->group, cstm->handle, first.data(), static_cast<int>(first.size()), 0, &number, &read,
                  &status);
  if (status == 0 && !second.empty())
    StvApiReadWords(server->group, cstm->handle, second.data(), static_cast<int>(second.size()), 0, &number, &read,
                    &status);
  if (status != 0) {
    frames.clear();
    return finish(status);
  }
  // An index outside the pool gives 0.0, so a bad pointer in the first record cannot read past the
  // buffer.
  auto real = [&](int index) -> double {  // 0-based real
    if (index < 0 || index >= reals) return 0.0;
    if (precision == 1) {
      float f;
      std::memcpy(&f, &second[static_cast<size_t>(index)], sizeof f);
      return f;
    }
    return frDouble(&second[2 * static_cast<size_t>(index)]);
  };
  for (int k = 0; k < count; ++k) {
    DraStvCstmFrame& f = frames[static_cast<size_t>(k)];
    f.id = first[4 * static_cast<size_t>(k)];
    f.type = first[4 * static_cast<size_t>(k) + 1];
    // The fourth word is a 1-based position in the reals. A value of 13 gives p = 12: the origin
    // is reals 12 to 14 and the matrix reals 15 to 23.
    const int p = first[4 * static_cast<size_t>(k) + 3] - 1;
    for (int i = 0; i < 3; ++i) f.origin[i] = real(p + i);
    for (int i = 0; i < 9; ++i) f.matrix[i] = real(p + 3 + i);
  }
  return finish(0);
}

// Works in two passes over GEOM1: the frame records first, then just the grids those frames name.
// The result is collected in a local and moved out at the end, so a failure leaves *frames empty.
int DraStvReadGeomFrames(DraStvGeomFrames* frames) {
  DraStvFreeGeomFrames(frames);
  int status = 0;
  DraStvDatablock* geom1 = DraStvFindDatablock("GEOM1", DRA_STV_IFP, &status);
  if (!geom1) return status;
  DraStvGeomFrames read;
  auto finish = [&](int rc) {
    frClose(geom1);
    if (rc == 0) *frames = std::move(read);
    return rc;
  };
  if (DraStvUtilsOpenRDatablock(geom1, &status) != 0) return finish(status);
  std::vector<int> keys;
  int words = 0;
  if (DraStvUtilsReadIFPKeys(geom1, &words, &keys, &status) != 0) return finish(status);
  std::vector<int> kept;
  // Keys come in pairs whose second word is the record type; only the frame types 5 to 10 are
  // kept.
  for (int i = 0; i + 1 < words; i += 2)
    if (keys[static_cast<size_t>(i) + 1] >= 5 && keys[static_cast<size_t>(i) + 1] <= 10) {
      kept.push_back(keys[static_cast<size_t>(i)]);
      kept.push_back(keys[static_cast<size_t>(i) + 1]);
    }
  if (kept.empty()) return finish(0);
  try {
    DraStvIfpStream stream;
    if (const int rc = DraStvIfpStreamStart(&stream, geom1, kept.data(), static_cast<int>(kept.size())); rc != 0)
      return finish(rc);
    int n = 0, type = 0, rc = 0;
    const int* data = nullptr;
    while ((rc = DraStvIfpStreamNext(&stream, &n, &data, &type)) == 0) {
      if (type >= 5 && type <= 7) {
        if (n < 6) return finish(DRA_STV_NO_DATA);
        // Types 5, 6 and 7 become frame types 1, 2 and 3. The three defining grids are words 3 to
        // 5.
        DraStvGridFrame g{data[0], type - 4, data[0] == 0 ? 1 : 0, {data[3], data[4], data[5]}, {}};
        read.gridDefined.push_back(g);
      } else if (type >= 8 && type <= 10) {
        // Four leading words plus nine doubles of two words each make 22.
        if (n < 22) return finish(DRA_STV_NO_DATA);
        DraStvPointFrame p{data[0], type - 7, data[3], data[0] == 0 && data[3] == 0 ? 1 : 0, {}, {}};
        for (int k = 0; k < 9; ++k) p.points[k] = frDouble(data + 4 + 2 * k);
        read.pointDefined.push_back(p);
      }
    }
    // Only this code counts as a failure; any other non-zero code simply ends the loop.
    if (rc == DRA_STV_NO_DATA) return finish(rc);
    // Frames often share grids, so each grid id is requested once, in order of first appearance.
    std::vector<int> gridKeys;
    for (const DraStvGridFrame& g : read.gridDefined)
      for (int id : g.grids)
        if (std::find(gridKeys.begin(), gridKeys.end(), id) == gridKeys.end()) gridKeys.push_back(id);
    if (!gridKeys.empty()) {
      std::vector<int> pairs;
      for (int id : gridKeys) {
        pairs.push_back(id);
        pairs.push_back(1);
      }
      DraStvIfpStream grids;
      if (const int rc2 = DraStvIfpStreamStart(&grids, geom1, pairs.data(), static_cast<int>(pairs.size())); rc2 != 0)
        return finish(rc2);
      while ((rc = DraStvIfpStreamNext(&grids, &n, &data, &type)) == 0) {
        // Never stores more grids than were asked for; further records are read and ignored.
        if (type != 1 || read.grids.size() >= gridKeys.size()) continue;
        if (n < 9) return finish(DRA_STV_NO_DATA);
        // A grid given in frame 0 is marked inBasic at once, but its basic array stays zero;
        // DraStvResolveFrames takes its local coordinates instead.
        DraStvFrameGrid g{data[0], data[8], data[1], data[1] == 0 ? 1 : 0, {}, {}};
        for (int k = 0; k < 3; ++k) g.local[k] = frDouble(data + 2 + 2 * k);
        read.grids.push_back(g);
      }
      if (rc == DRA_STV_NO_DATA) return finish(rc);
    }
  } catch (const std::bad_alloc&) {
    return finish(DRA_STV_ALLOC_FAILED);
  }
  return finish(0);
}

// Frames and grids can depend on each other, so passes repeat until one changes nothing. Say frame
// 3 uses a grid located in frame 2, and frame 2 has points in frame 0: pass 1 resolves frame 2,
// pass 2 places the grid and resolves frame 3, pass 3 finds nothing and stops. Flags are only ever
// set, so the loop ends even for circular references, which stay unresolved.
void DraStvResolveFrames(DraStvGeomFrames* f) {
  for (bool progress = true; progress;) {
    progress = false;
    for (DraStvFrameGrid& g : f->grids) {
      if (g.referenceFrame == 0 || g.inBasic) continue;
      int type = 0;
      if (const double* t = frReference(*f, g.referenceFrame, &type)) {
        DraStvLocalToBasic(type, g.local, t, g.basic);
        g.inBasic = 1;
        progress = true;
      }
    }
    for (DraStvGridFrame& frame : f->gridDefined) {
      if (frame.resolved) continue;
      double points[3][3];
      int found = 0;
      bool wait = false;
      for (int k = 0; k < 3 && !wait; ++k) {
        const auto it = std::find_if(f->grids.begin(), f->grids.end(),
                                     [&](const DraStvFrameGrid& g) { return g.id == frame.grids[k]; });
        // A grid that was not read leaves found below 3, so the frame never resolves.
        if (it == f->grids.end()) continue;
        if (it->referenceFrame == 0) {
          std::copy(it->local, it->local + 3, points[k]);
        } else if (it->inBasic) {
          std::copy(it->basic, it->basic + 3, points[k]);
        } else {
          // The grid exists but its own frame is still open; a later pass tries again.
          wait = true;
          break;
        }
        ++found;
      }
      if (wait || found != 3) continue;
      // Degenerate points leave the frame unresolved without reporting progress, otherwise the
      // outer loop would not end.
      if (DraStvFrameFromPoints(points[0], points[1], points[2], frame.transformation) == 0) {
        frame.resolved = 1;
        progress = true;
      }
    }
    for (DraStvPointFrame& frame : f->pointDefined) {
      if (frame.resolved) continue;
      double basic[9];
      if (frame.referenceFrame == 0) {
        std::copy(frame.points, frame.points + 9, basic);
      } else {
        int type = 0;
        const double* t = frReference(*f, frame.referenceFrame, &type);
        if (!t) continue;
        for (int k = 0; k < 3; ++k) DraStvLocalToBasic(type, frame.points + 3 * k, t, basic + 3 * k);
      }
      if (DraStvFrameFromPoints(basic, basic + 3, basic + 6, frame.transformation) == 0) {
        frame.resolved = 1;
        progress = true;
      }
    }
  }
}

// Reads GEOM1 only while geom is still empty, so repeated calls reuse it. Failures are not
// reported; they show up as missing frames.
int DraStvReadCoordFrames() {
  if (DraStvReadCstm() != 0) return 0;
  DraStvFrameData* data = frData(true);
  if (!data || !data->cstm.empty()) return 0;
  DraStvGeomFrames& geom = data->geom;
  if (geom.gridDefined.empty() && geom.pointDefined.empty() && geom.grids.empty())
    if (DraStvReadGeomFrames(&geom) != 0) return 0;
  DraStvResolveFrames(&geom);
  return 0;
}

// Unresolved frames are left out, and grid-defined frames come before point-defined ones. Doubles
// are narrowed to float.
int DraStvCoordFrameTable(DraStvFrameTable* table) {
  DraStvFreeCoordFrameTable(table);
  const DraStvFrameData* data = frData(false);
  if (!data) return 0;
  try {
    auto add = [&](int id, int type, const double* origin, const double* matrix) {
      table->ids.push_back(id);
      table->types.push_back(type);
      for (int k = 0; k < 3; ++k) table->origins.push_back(static_cast<float>(origin[k]));
      for (int k = 0; k < 9; ++k) table->matrices.push_back(static_cast<float>(matrix[k]));
      ++table->count;
    };
    if (!data->cstm.empty()) {
      for (const DraStvCstmFrame& f : data->cstm) add(f.id, f.type, f.origin, f.matrix);
    } else {
      for (const DraStvGridFrame& f : data->geom.gridDefined)
        if (f.resolved) add(f.id, f.type, f.transformation, f.transformation + 3);
      for (const DraStvPointFrame& f : data->geom.pointDefined)
        if (f.resolved) add(f.id, f.type, f.transformation, f.transformation + 3);
    }
  } catch (const std::bad_alloc&) {
    // A push may have failed halfway through a frame, leaving arrays of different lengths, so the
    // whole table is emptied.
    DraStvFreeCoordFrameTable(table);
    return DRA_STV_ALLOC_FAILED;
  }
  return 0;
}

void DraStvFreeCoordFrameTable(DraStvFrameTable* table) { *table = DraStvFrameTable{}; }

void DraStvDumpCoordFrameTable(const DraStvFrameTable* table) {
  FILE* f = DraStvDebugFile(DRA_STV_DEBUG_MY_PROC);
  if (!f) return;
  std::fprintf(f, " num of coordinate frames : %d\n", table->count);
  for (int k = 0; k < table->count; ++k) {
    const float* o = table->origins.data() + 3 * static_cast<size_t>(k);
    const float* m = table->matrices.data() + 9 * static_cast<size_t>(k);
    std::fprintf(f, "\n");
    std::fprintf(f, " coordinate id    : %d\n", table->ids[static_cast<size_t>(k)]);
    std::fprintf(f, " coordinate type  : %d\n", table->types[static_cast<size_t>(k)]);
    std::fprintf(f, " origin           : %f   %f   %f\n", o[0], o[1], o[2]);
    std::fprintf(f, " rotational matrix: %f   %f   %f\n", m[0], m[1], m[2]);
    std::fprintf(f, "                    %f   %f   %f\n", m[3], m[4], m[5]);
    std::fprintf(f, "                    %f   %f   %f\n", m[6], m[7], m[8]);
  }
  std::fprintf(f, "\n");
  // A null argument flushes all open output streams, not just this one.
  std::fflush(nullptr);
}

// Assigning a fresh object also releases the vectors' storage, which clear() would keep.
void DraStvFreeGeomFrames(DraStvGeomFrames* frames) { *frames = DraStvGeomFrames{}; }

// Pointers obtained from DraStvCurrentCstmFrames or DraStvCurrentFrames dangle after this.
// Resetting the entry's pointer lets the next read start with new data.
void DraStvFreeCoordFrames() {
  DraStvDatabaseEntry* e = DraStvCurrentDatabase();
  if (!e || !e->frames) return;
  delete e->frames;
  e->frames = nullptr;
}
