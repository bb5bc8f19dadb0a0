// Readable dumps of the geometry records.
#include "sgm/sgmdump.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmxmt.h"
#include "sm/misc/smutil.h"

namespace {

using EntityList = std::vector<std::pair<int32_t, int32_t>>;

double dumpTolerance = 0.00001;

// In-memory dumpKinds of the index walks.
constexpr int kDumpPoint = 0, kDumpCurve = 1, kDumpSurface = 2, kDumpSolid = 3;

// The index counts 4-byte words, not bytes, so a byte offset has to be divided by 4 first, as
// printSizeTable does. Copying the bytes avoids any alignment demand on the record address.
int32_t word(const void* record, int index) {
  int32_t v = 0;
  std::memcpy(&v, static_cast<const char*>(record) + 4 * index, 4);
  return v;
}
float real(const void* record, int index) {
  float v = 0;
  std::memcpy(&v, static_cast<const char*>(record) + 4 * index, 4);
  return v;
}

// Widened to 64 bits before the sign change, because the smallest 32-bit value has no positive
// counterpart in 32 bits. The minus sign is not counted: -120 gives 3, and 0 gives 1.
int digits(int32_t id) {
  int n = 1;
  for (int64_t v = id < 0 ? -static_cast<int64_t>(id) : id; v >= 10; v /= 10) ++n;
  return n;
}

// Ids in lines that start at column 10, broken when the column counter
// passes 68.
struct DumpIdLines {
  // 0 means the cursor is at the start of a fresh line; any other value means a line is open and
  // still needs its newline.
  int column = 0;
  // Closes an open line first, so a label never lands behind ids of the previous kind. Labels are
  // expected to be 10 characters wide, the same as the blank indent that put writes on
  // continuation lines.
  void start(const char* label) {
    if (column != 0) std::printf("\n");
    std::printf("%s", label);
    column = 10;
  }
  void put(int32_t id) {
    if (column == 0) {
      std::printf("          ");
      column = 10;
    }
    std::printf(" %d", id);
    // Only the digits are added, not the blank before the id. With five-digit ids the counter runs
    // 10, 15, 20 and so on to 70, so a line breaks after the twelfth id.
    column += digits(id);
    if (column > 68) {
      std::printf("\n");
      column = 0;
    }
  }
  // Prints a newline only for an open line; a list whose last id just caused a break gets no extra
  // blank line.
  void end() const {
    if (column != 0) std::printf("\n");
  }
};

// Entities of a walk in (kind, id) pairs, with the kind's label at each
// change of kind.
void printEntityList(const EntityList& list) {
  static const char* const labels[4] = {"    point ", "    curve ", "  surface ", "    solid "};
  DumpIdLines lines;
  int last = -1;
  for (const auto& [kind, id] : list) {
    // Labels follow runs of equal kinds in walk order. The list is not sorted, so a kind that
    // comes back after another one is labelled again.
    if (kind != last) {
      lines.start(kind >= 0 && kind <= 3 ? labels[kind] : "  unknown ");
      last = kind;
    }
    lines.put(id);
  }
  lines.end();
}

void printIdList(const std::vector<int32_t>& ids) {
  DumpIdLines lines;
  for (int32_t id : ids) lines.put(id);
  lines.end();
}

// Collects a whole walk into a list, so that callers can tell an empty result before printing a
// heading. k and i double as the cursor: next receives the pair the previous call left there. Any
// non-zero status ends the walk, whether the list is exhausted or the read failed, and the pairs
// found so far are kept.
template <typename First, typename Next>
EntityList walkPairs(First first, Next next) {
  EntityList out;
  int32_t k = 0, i = 0;
  for (int st = first(&k, &i); st == 0; st = next(&k, &i)) out.emplace_back(k, i);
  return out;
}

// Looks at the pairing from both sides: first the hard entities attached to this entity, then the
// entities for which this one serves as hard geometry. Either list may be empty, and each has its
// own message for that.
void hardGeometrySection(int kind, int32_t id) {
  // The walk calls take a buffer for the pair's data; the dump prints just the kinds and ids and
  // ignores its contents.
  unsigned char data[DB_HARD_GEOM_DATA_BYTES];
  const EntityList hard =
      walkPairs([&](int32_t* k, int32_t* i) { return mDbGetFirstEntityHardGeom(kind, id, k, i, data); },
                [&](int32_t* k, int32_t* i) { return mDbGetNextEntityHardGeom(k, i, data); });
  if (hard.empty()) {
    std::printf("  No Mesh Hard Geometry\n");
  } else {
    std::printf("  Mesh Hard Geometry -\n");
    printEntityList(hard);
  }
  const EntityList users = walkPairs([&](int32_t* k, int32_t* i) { return mDbGetFirstHardGeomEntity(kind, id, k, i); },
                                     [&](int32_t* k, int32_t* i) { return mDbGetNextHardGeomEntity(k, i); });
  if (users.empty()) {
    std::printf("  Not Hard Geometry\n");
  } else {
    std::printf("  Hard Geometry of -\n");
    printEntityList(users);
  }
}

// Prints the association in both directions: the forward walk gives the geometry this entity is
// associated with, the reverse walk the entities listed as embedded in it.
void associationsSection(int kind, int32_t id) {
  const EntityList associated =
      walkPairs([&](int32_t* k, int32_t* i) { return mDbGetFirstEntityAssoc(kind, id, k, i); },
                [&](int32_t* k, int32_t* i) { return mDbGetNextEntityAssoc(k, i); });
  if (associated.empty()) {
    std::printf("  No Associated Geometry\n");
  } else {
    std::printf("  Associated Geometry -\n");
    printEntityList(associated);
  }
  const EntityList embedded =
      walkPairs([&](int32_t* k, int32_t* i) { return mDbGetFirstEntityAssocRev(kind, id, k, i); },
                [&](int32_t* k, int32_t* i) { return mDbGetNextEntityAssocRev(k, i); });
  if (embedded.empty()) {
    std::printf("  No Embedded Geometry\n");
  } else {
    std::printf("  Embedded Geometry -\n");
    printEntityList(embedded);
  }
}

void meshFlagsSection(int32_t meshWord) {
  const uint32_t w = static_cast<uint32_t>(meshWord);
  // The low 16 bits are the count and the high 16 bits the flags: 0x00050003 prints count 3 and
  // flags 0005, followed by the names for bits 0 and 2, seedMeshFlag and shellMeshFlag.
  const unsigned count = w & 0xffffu, flags = w >> 16;
  std::printf("meshCount             : %d\n", static_cast<int>(count));
  std::printf("meshFlags             : %04x\n", flags);
  if (flags == 0) return;
  static const char* const names[5] = {" seedMeshFlag", " beamMeshFlag", " shellMeshFlag", " nodeMovedFlag",
                                       " hardMeshFlag"};
  std::printf("   ");
  // Only the five lowest flag bits have names; a higher bit shows up just in the hexadecimal value
  // above.
  for (int bit = 0; bit < 5; ++bit)
    if (flags & (1u << bit)) std::printf("%s", names[bit]);
  std::printf("\n");
}

void meshRecordsSection(int kind, int32_t id) {
  std::vector<int32_t> controls;
  int32_t control = 0;
  for (int st = mDbGetFirstEntityId(kind, id, &control); st == 0; st = mDbGetNextEntityId(&control))
    controls.push_back(control);
  if (controls.empty()) {
    std::printf("  No Associated Mesh Recds.\n");
    return;
  }
  std::printf("  Associated Mesh Recds -\n");
  printIdList(controls);
}

// Indents by the shared walk depth, one blank per level, rather than by the depth argument, so the
// caller has to set that depth to 0 before the walk. Returning 0 keeps the walk going.
int printBlobForm(int32_t* blob, int32_t, int, void*) {
  for (int i = 0; i < SgmDbWalkDepth(); ++i) std::printf(" ");
  std::printf("%d\n", blob[SGM_BLOB_FORM]);
  return 0;
}

// Visitor that prints one line for each blob of a CAD-linked form and stays silent for the others.
// It returns 0 on every path, since a non-zero result would end the walk and hide the links in the
// remaining sub-blobs.
int printCadLink(int32_t* blob, int32_t words, int, void*) {
  const int32_t form = blob[SGM_BLOB_FORM];
  const char* text = nullptr;
  switch (form) {
    case 112:
      text = "MDC_Curve:     EID: %d,     KV8 TagID: %d\n";
      break;
    case 1010:
      text = "MDC_Surface:     EID: %d,     KV8 TagID: %d\n";
      break;
    case 1035:
      text = "MDC_Parent_Surface:     EID: %d,     KV8 TagID: %d\n";
      break;
    case 115:
      text = "CADDS_Curve:    ID: %d,     KV8 TagID: %d\n";
      break;
    case 1021:
      text = "CADDS_Surface:    ID: %d,     KV8 TagID: %d\n";
      break;
    default:
      return 0;
  }
  int first = 0, second = 0;
  if (form == 115 || form == 1021) {
    const int32_t h = blob[SGM_BLOB_HEADER_LENGTH];
    // These two forms keep their ids in the last header word and the first word after the header.
    // With h = 28 that is words 27 and 28, so the blob needs at least 29 words; a blob that fails
    // the test is skipped without a line.
    if (h < 1 || h + 1 > words) return 0;
    first = blob[h - 1];
    second = blob[h];
  } else {
    SgmBlobGetCadTag(blob, &first);
    SgmBlobGetModelTagId(blob, &second);
  }
  // The text is used as the format, so each text in the switch must hold exactly two %d, the
  // entity id first and the tag id second.
  std::printf(text, first, second);
  return 0;
}

// Takes the in-memory kinds 1 to 3. Points have no case here and give a bad-argument status;
// printPointRecord reads their block directly.
int blobById(int kind, int32_t id, const int32_t** blob) {
  switch (kind) {
    case kDumpCurve:
      return DbGetCurveBlob(id, blob);
    case kDumpSurface:
      return DbGetSurfaceBlob(id, blob);
    case kDumpSolid:
      return DbGetSolidBlob(id, blob);
    default:
      return DB_STS_REL_BAD_ARGUMENT;
  }
}

// The cast is needed because the walker takes a writable blob; printCadLink itself assigns nothing
// to it. The shared depth is set to 0 before and after, so neither an earlier walk nor one that
// ended early shifts the indentation of the next.
void walkCadLinks(const int32_t* blob) {
  SgmDbSetWalkDepth(0);
  SgmDbWalkGeometry(const_cast<int32_t*>(blob), blob[1], printCadLink, nullptr);
  SgmDbSetWalkDepth(0);
}

// ---- one record -------------------------------------------------------------

void printTopoList(const char* title, const std::vector<int32_t>& items, int stride, int field) {
  // The items are flat groups of stride words: 18 words at stride 3 are 6 entries. In the triples
  // of surfaces and solids, field 0 is the edge or face id, 1 the loop or shell id and 2 the
  // orientation.
  const int n = stride ? static_cast<int>(items.size()) / stride : 0;
  // A title is a format that takes the entry count. A null title leaves it out, so the values
  // continue a line whose label the caller has already printed.
  if (title) std::printf(title, n);
  for (int i = 0; i < n; ++i) std::printf("%d ", items[static_cast<size_t>(i * stride + field)]);
  std::printf("\n");
}

void printPointRecord(int32_t id) {
  void* record = nullptr;
  const int32_t* block = nullptr;
  // Everything the dump needs is read before the first line is printed, so a point that cannot be
  // read leaves no half-finished record in the output.
  if (mDbGetPointReadKeyId(id, &record) != 0 || DbGetPointBlob(id, &block) != 0) return;
  std::vector<int32_t> curves;
  if (DbGeomRecordItems(mDbGetPointReadKeyId, id, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, 1, &curves) != 0) return;
  const auto* point = static_cast<const DbPointRecord*>(record);
  std::printf("Point ID              : %d\n", point->id);
  std::printf("Point Label           : %d\n", point->label);
  std::printf("Geometric Type        : %d\n", block[0]);
  std::printf("Geometric COO         : %d\n", block[2]);
  std::printf("Point Coordinates     : %f %f %f\n", real(block, 3), real(block, 4), real(block, 5));
  std::printf("Volatility Flag       : %d\n", point->volatility);
  std::printf("PointEdgeCount/ID's   : %d: ", point->curveCount);
  for (int32_t c : curves) std::printf("%d ", c);
  std::printf("\n");
  hardGeometrySection(kDumpPoint, id);
}

struct GeomKind {
  const char* idText;
  const char* labelText;
  int (*read)(int32_t, void**);
  // Word index in the record of the packed mesh count and flags that meshFlagsSection takes apart:
  // word 10 for curves, word 8 for surfaces and solids.
  int meshWord;
};

// Indexed by the in-memory kind. Entry 0 is a filler with a null reader, so kind 0 must not be
// looked up here; printRecord sends points to printPointRecord instead.
const GeomKind geomKinds[4] = {
    {nullptr, nullptr, nullptr, 0},
    {"Curve ID              : %d\n", "Curve Label           : %d\n", mDbGetCurveReadKeyId, 10},
    {"Surface ID            : %d\n", "Surface Label         : %d\n", mDbGetSurfaceReadKeyId, 8},
    {"Solid ID              : %d\n", "Solid Label           : %d\n", mDbGetSolidReadKeyId, 8},
};

// Prints a curve, surface or solid from two sources: record words give ids, labels, parameter
// centre and mesh data, blob words give the geometric header. The part up to word 19 is common to
// the three kinds; after that each kind has its own layout. The associations, mesh data, nested
// blob forms and CAD links follow.
void printGeomRecord(int kind, int32_t id) {
  const GeomKind& g = geomKinds[kind];
  void* record = nullptr;
  const int32_t* x = nullptr;
  if (g.read(id, &record) != 0 || blobById(kind, id, &x) != 0) return;
  // The topology lists, read before anything is printed.
  std::vector<int32_t> first, second;
  int st = 0;
  if (kind == kDumpCurve) {
    st = DbGeomRecordItems(g.read, id, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 1, &first);
    if (st == 0) st = DbGeomRecordItems(g.read, id, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, 1, &second);
  } else if (kind == kDumpSurface) {
    st = DbGeomRecordItems(g.read, id, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 3, &first);
    if (st == 0) st = DbGeomRecordItems(g.read, id, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, 1, &second);
  } else {
    st = DbGeomRecordItems(g.read, id, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 3, &first);
  }
  // A topology list that cannot be read drops the whole record silently, before any output, just
  // like a failed record or blob lookup.
  if (st != 0) return;
  const int32_t meshWord = word(record, g.meshWord);

  std::printf(g.idText, word(record, 0));
  std::printf(g.labelText, word(record, 1));
  std::printf("Geometric Type        : %d\n", x[0]);
  std::printf("Blob Length           : %d\n", x[1]);
  std::printf("Geometric COO         : %d\n", x[2]);
  std::printf("Active Transform Flag : %d\n", x[3]);
  std::printf("Orientation Flag      : %d\n", x[4]);
  std::printf("Header Length         : %d\n", x[5]);
  std::printf("Transformation Matrix : ");
  // Twelve reals, header words 6 to 17, all on one line.
  for (int i = 6; i <= 17; ++i) std::printf("%f ", real(x, i));
  std::printf("\n");
  std::printf("Trimming in U start   : %f\n", real(x, 18));
  std::printf("Trimming in U end     : %f\n", real(x, 19));
  // From word 20 on, the header depends on the kind. Word 20 is the length of a curve but the V
  // start of a surface or solid; word 22 is an integer closure flag in a surface but the real W
  // start in a solid. Reading a word with the wrong accessor would print a meaningless number.
  if (kind == kDumpCurve) {
    std::printf("Curve Length          : %f\n", real(x, 20));
    std::printf("Curve ParamCenter     : %f %f %f\n", real(record, 5), real(record, 6), real(record, 7));
    printTopoList("CurveVertexCount/ID's : %d: ", first, 1, 0);
    printTopoList("CurveFaceCount/ID's   : %d: ", second, 1, 0);
  } else if (kind == kDumpSurface) {
    std::printf("Trimming in V start   : %f\n", real(x, 20));
    std::printf("Trimming in V end     : %f\n", real(x, 21));
    std::printf("U-Closure Flag        : %d\n", x[22]);
    std::printf("V-Closure Flag        : %d\n", x[23]);
    std::printf("Extrapolation Flag    : %d\n", x[24]);
    std::printf("Planarity Flag        : %d\n", x[25]);
    std::printf("Surface Area          : %f\n", real(x, 26));
    std::printf("Surface ParamCenter   : %f %f %f\n", real(record, 5), real(record, 6), real(record, 7));
    // The same triples are printed three times, once per field: edge ids, then orientations, then
    // loop ids, so that the columns of the three lines describe the same edges. Solids do this
    // with faces and shells.
    printTopoList("SurfaceEdgeCount/ID's : %d: ", first, 3, 0);
    std::printf("         Orientations :     ");
    printTopoList(nullptr, first, 3, 2);
    std::printf("              LoopIds :     ");
    printTopoList(nullptr, first, 3, 1);
    printTopoList("SurfaceBodyCount/ID's   : %d: ", second, 1, 0);
  } else {
    std::printf("Trimming in V start   : %f\n", real(x, 20));
    std::printf("Trimming in V end     : %f\n", real(x, 21));
    std::printf("Trimming in W start   : %f\n", real(x, 22));
    std::printf("Trimming in W end     : %f\n", real(x, 23));
    std::printf("U-Closure Flag        : %d\n", x[24]);
    std::printf("V-Closure Flag        : %d\n", x[25]);
    std::printf("W-Closure Flag        : %d\n", x[26]);
    std::printf("Solid Volume          : %f\n", real(x, 27));
    std::printf("Solid ParamCenter     : %f %f %f\n", real(record, 5), real(record, 6), real(record, 7));
    printTopoList("SolidFaceCount/ID's   : %d: ", first, 3, 0);
    std::printf("         Orientations :     ");
    printTopoList(nullptr, first, 3, 2);
    std::printf("             ShellIds :     ");
    printTopoList(nullptr, first, 3, 1);
  }
  associationsSection(kind, id);
  hardGeometrySection(kind, id);
  meshFlagsSection(meshWord);
  meshRecordsSection(kind, id);
  std::printf("Embedding Mapping\n");
  // printBlobForm indents by this shared depth, so the top blob must start at 0 for the nesting to
  // show correctly.
  SgmDbSetWalkDepth(0);
  SgmDbWalkGeometry(const_cast<int32_t*>(x), x[1], printBlobForm, nullptr);
  SgmDbSetWalkDepth(0);
  walkCadLinks(x);
  if (kind == kDumpSolid && SgmDbIsCadEntity(SGM_CAD_KIND_SOLID, id)) std::printf("Parasolid Solid\n");
}

// Planes and vectors share one block layout, the position in words 3 to 5 and the normal or
// displacement in words 6 to 8, so only the readers and the texts differ. Nothing is printed when
// either read fails.
void printPlaneOrVector(bool plane, int32_t id) {
  void* record = nullptr;
  const int32_t* b = nullptr;
  if (plane) {
    if (mDbGetPlaneReadKeyId(id, &record) != 0 || DbGetPlaneBlob(id, &b) != 0) return;
    std::printf("Plane ID              : %d\n", word(record, 0));
    std::printf("Plane Label           : %d\n", word(record, 1));
  } else {
    if (mDbGetVectorReadKeyId(id, &record) != 0 || DbGetVectorBlob(id, &b) != 0) return;
    std::printf("Vector ID              : %d\n", word(record, 0));
    std::printf("Vector Label           : %d\n", word(record, 1));
  }
  std::printf("Geometric Type        : %d\n", b[0]);
  std::printf("Geometric COO         : %d\n", b[2]);
  std::printf(plane ? "Plane Coordinates     : %f %f %f\n" : "Vector Coordinates     : %f %f %f\n", real(b, 3),
              real(b, 4), real(b, 5));
  std::printf(plane ? "Plane Normal          : %f %f %f\n" : "Vector Displacement    : %f %f %f\n", real(b, 6),
              real(b, 7), real(b, 8));
  std::printf("\n");
}

// Kinds of the dumps: 0 point .. 3 solid, 4 plane, 5 vector.
constexpr int kPlane = 4, kVector = 5;

// Chooses the printer by dump kind. Kinds 1 to 3 share printGeomRecord, and any kind above 3 other
// than kPlane is printed as a vector, so callers must stay within 0 to 5.
void printRecord(int kind, int32_t id) {
  if (kind == kDumpPoint)
    printPointRecord(id);
  else if (kind <= kDumpSolid)
    printGeomRecord(kind, id);
  else
    printPlaneOrVector(kind == kPlane, id);
}

struct DumpKindAccess {
  const char* name;  // as in the dump headers
  int (*first)(int32_t*);
  int (*next)(int32_t*);
  int (*byLabel)(int, int*);
  int (*label)(int, int*);
  const char* allTitle;
  // A format with one %d for the number of entities that dumpAll listed.
  const char* countText;
};

int pointLabel(int id, int* label) { return DbGetPointLabelFromId(id, label); }

// Indexed by dump kind, so the order must stay point, curve, surface, solid, plane, vector, in
// step with kDumpPoint to kDumpSolid, kPlane and kVector.
const DumpKindAccess dumpKinds[6] = {
    {"Point", mDbGetFirstPoint, mDbGetNextPoint, DbGetPointIdByLabel, pointLabel,
     "Points (id,label)   : ", "\nPointCount = %d\n"},
    {"Curve", mDbGetFirstCurve, mDbGetNextCurve, DbGetCurveIdFromLabel, DbGetCurveLabelFromId,
     "Curves (id,label)   : ", "\nCurveCount = %d\n"},
    {"Surface", mDbGetFirstSurface, mDbGetNextSurface, DbGetSurfaceIdFromLabel, DbGetSurfaceLabelFromId,
     "Surfaces (id,label) : ", "\nSurfaceCount = %d\n"},
    {"Solid", mDbGetFirstSolid, mDbGetNextSolid, DbGetSolidIdFromLabel, DbGetSolidLabelFromId,
     "Solids (id,label)   : ", "\nSolidCount = %d\n"},
    {"Plane", mDbGetFirstPlane, mDbGetNextPlane, DbGetPlaneIdFromLabel, DbGetPlaneLabelFromId,
     "Planes (id,label)   : ", "\nPlaneCount = %d\n"},
    {"Vector", mDbGetFirstVector, mDbGetNextVector, DbGetVectorIdFromLabel, DbGetVectorLabelFromId,
     "Vectors (id,label)   : ", "\nVectorCount = %d\n"},
};

// Gathers the ids before anything is done with them, so the printing, which runs walks of its own,
// does not happen between two steps of this one. A failing step ends the list like a normal end.
std::vector<int32_t> allIds(int kind) {
  std::vector<int32_t> ids;
  int32_t id = 0;
  for (int st = dumpKinds[kind].first(&id); st == 0; st = dumpKinds[kind].next(&id)) ids.push_back(id);
  return ids;
}

int dumpById(int kind, int id) {
  std::printf("\n ------ dump%sById( %d ) ------\n", dumpKinds[kind].name, id);
  // A negative id prints just the heading, 0 dumps every entity of the kind, and a positive id
  // dumps that one. The result is 0 in all cases, even when the id does not exist.
  if (id < 0) return 0;
  if (id > 0) {
    printRecord(kind, id);
    return 0;
  }
  for (int32_t each : allIds(kind)) {
    printRecord(kind, each);
    std::printf("\n");
  }
  return 0;
}

int dumpByLabel(int kind, int label) {
  std::printf("\n ------ dump%s( %d ) ------\n", dumpKinds[kind].name, label);
  // Unlike dumpById, 0 does not stand for all entities here: labels must be positive, and 0 leaves
  // only the heading.
  if (label <= 0) return 0;
  int id = 0;
  if (dumpKinds[kind].byLabel(label, &id) != 0) return 0;
  printRecord(kind, id);
  return 0;
}

int dumpAll(int kind) {
  std::printf("\n ------ dumpAll%ss() ------\n", dumpKinds[kind].name);
  std::printf("%s", dumpKinds[kind].allTitle);
  int count = 0;
  for (int32_t id : allIds(kind)) {
    int label = 0;
    const int st = dumpKinds[kind].label(id, &label);
    // An entity without a label is still listed when the lookup says so and has left a negative
    // label. Any other failure ends the listing at once, without the closing count line.
    if (st != 0 && !(st == DB_STS_GEOM_NO_LABEL && label < 0)) return 0;
    std::printf("( %d, %d ), ", id, label);
    // Breaks after every fifth pair, with an indent that lines the next pairs up under the first.
    if (++count % 5 == 0) std::printf("\n                      ");
  }
  std::printf(dumpKinds[kind].countText, count);
  return 0;
}

// ---- CAD models and their tags --------------------------------------------------

constexpr int32_t kModelName = 4, kModelNameBytes = 512, kModelSystem = 129, kModelCreator = 520, kModelVersion = 776,
                  kModelTextBytes = 256, kModelFlag = 258, kModelTolCount = 260, kModelTolList = 1044;
// The units are mixed: kTagPermanent and kTagTolList are byte offsets for text and keyAt, while
// kTagVolatile, kTagFlag and kTagTolCount are word indexes for word. The permanent id fills bytes
// 8 to 263, word 66 follows at byte 264, and the count in word 68, byte 272, comes right before
// the list key at byte 276.
constexpr int32_t kTagPermanent = 8, kTagPermanentBytes = 256, kTagVolatile = 66, kTagFlag = 67, kTagTolCount = 68,
                  kTagTolList = 276;

std::string text(const void* record, int32_t offset, int32_t bytes) {
  const char* p = static_cast<const char*>(record) + offset;
  // The length search stops at the field's size, so a text that fills its field without a
  // terminator does not run on into the next one.
  return std::string(p, strnlen(p, static_cast<size_t>(bytes)));
}

// Takes a byte offset, unlike word and real. The key is copied out, so it need not be aligned
// within the record.
RecordKey keyAt(const void* record, int32_t offset) {
  RecordKey key{0, 0};
  std::memcpy(&key, static_cast<const char*>(record) + offset, sizeof key);
  return key;
}

// The integers and reals of a tolerance list of `count` 16-byte entries;
// false when the list cannot be addressed.
bool toleranceList(const void* record, int32_t count, int32_t keyOffset, std::vector<int32_t>* keys,
                   std::vector<double>* values) {
  // Cleared first, so that an empty list and a failure both leave empty results instead of those
  // of an earlier call.
  keys->clear();
  values->clear();
  // An empty list counts as success, and its key is not looked at.
  if (count <= 0) return true;
  const char* list = nullptr;
  // The product is formed in 64 bits: a count of 200,000,000 would need 3.2 billion bytes, more
  // than a 32-bit integer can hold. The read is made for the full length, so the loop below stays
  // within the list.
  if (dbRecordRead(keyAt(record, keyOffset), std::int64_t{16} * count, &list) != 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t k = 0;
    double v = 0;
    std::memcpy(&k, list + 16 * i, 4);
    std::memcpy(&v, list + 16 * i + 8, 8);
    keys->push_back(k);
    values->push_back(v);
  }
  return true;
}

// Prints the integers on the current line and the reals on the next. It ends without a newline,
// which the caller must supply.
void printTolerances(const std::vector<int32_t>& keys, const std::vector<double>& values) {
  for (int32_t k : keys) std::printf("%d ", k);
  std::printf("\n                            ");
  for (double v : values) std::printf("%g ", v);
}

// The model name made fit to be a file-name prefix: no directory part, no
// control characters.
std::string scratchPrefix(const std::string& name) {
  std::string out;
  // "a/b" becomes "a_b", and an empty name becomes "cadmodel". The cast to unsigned keeps bytes
  // from 0x80 up, which may be negative as char, from being taken for control characters.
  for (char ch : name) out += (ch == '/' || static_cast<unsigned char>(ch) < 0x20) ? '_' : ch;
  return out.empty() ? std::string("cadmodel") : out;
}

int printCadModel(int32_t model) {
  void* record = nullptr;
  // This status goes back to dumpCadSystem and stops its loop, whereas an unreadable tolerance
  // list, tested below, returns 0 and only skips the model.
  if (int st = mDbGetCadModelReadKeyId(model, &record)) return st;
  std::vector<int32_t> keys;
  std::vector<double> values;
  if (!toleranceList(record, word(record, kModelTolCount), kModelTolList, &keys, &values)) return 0;
  const std::string name = text(record, kModelName, kModelNameBytes);
  std::printf("Cad Model Internal ID : %d\n", word(record, 0));
  std::printf("Cad Model Name        : %s\n", name.c_str());
  std::printf("System ID             : %d\n", word(record, kModelSystem));
  std::printf("Model Creator ID      : %s\n", text(record, kModelCreator, kModelTextBytes).c_str());
  std::printf("System Version        : %s\n", text(record, kModelVersion, kModelTextBytes).c_str());
  std::printf("Cad Flag              : %d\n", word(record, kModelFlag));
  std::printf("Tolerance Count       : %d: ", word(record, kModelTolCount));
  printTolerances(keys, values);
  // Stays 0 when the model has no embedded block or the block cannot be read; otherwise it is the
  // integer in the block's first 4 bytes.
  int32_t length = 0;
  const RecordKey block = keyAt(record, SGM_CAD_MODEL_XMT);
  const char* data = nullptr;
  if ((block.page != 0 || block.offset != 0) && dbRecordRead(block, 4, &data) == 0) {
    std::memcpy(&length, data, 4);
    // Only the presence of the variable counts, whatever its value. The model is then also written
    // to a scratch file, and the path is printed only if both the naming and the saving succeed.
    if (std::getenv("KV8_DUMP_XMT")) {
      char path[1024] = {};
      if (SmTempFileName(scratchPrefix(name).c_str(), "xmt_txt", "S", sizeof path, path) == 0 &&
          SgmDbSaveXmtFile(model, path) == 0)
        std::printf("\nSuccessfully output xmt_file %s\n", path);
    }
  }
  std::printf("\nEmbedded Model Size   : %d\n", length);
  std::printf("\n");
  return 0;
}

// How a tag block prints the permanent id.
enum class PermanentStyle { modelTags, byEntity };

// Prints one tag with its owning model's id, tolerances and attached entities. All reads come
// before the first line. A failed tag or model read returns its status, which ends the caller's
// loop; an unreadable tolerance list skips this tag with 0.
int printTag(int32_t tag, PermanentStyle style) {
  void* record = nullptr;
  if (int st = mDbGetCadModelTagReadKeyId(tag, &record)) return st;
  void* modelRecord = nullptr;
  // The model is needed for its system id alone, which decides how the permanent id is printed.
  if (int st = mDbGetCadModelReadKeyId(word(record, 1), &modelRecord)) return st;
  const int32_t system = word(modelRecord, kModelSystem), count = word(record, kTagTolCount);
  std::vector<int32_t> keys;
  std::vector<double> values;
  if (!toleranceList(record, count, kTagTolList, &keys, &values)) return 0;
  const std::string permanent = text(record, kTagPermanent, kTagPermanentBytes);
  const EntityList entities = walkPairs([&](int32_t* k, int32_t* i) { return mDbGetFirstEntityOfModelTag(tag, k, i); },
                                        [&](int32_t* k, int32_t* i) { return mDbGetNextEntityOfModelTag(k, i); });
  std::printf("Cad Model Tag Int ID  : %d\n", word(record, 0));
  std::printf("model ID              : %d\n", word(record, 1));
  // For this system the text is printed as a number, so "0012" appears as 12. For other systems
  // the text is printed as it is when listing by model, but when listing by entity only for the
  // two systems named below; in the remaining cases the line is left out.
  if (system == 22085)
    std::printf("Permanent Cad Id      : %d\n", std::atoi(permanent.c_str()));
  else if (style == PermanentStyle::modelTags || system == 101254 || system == 101867)
    std::printf("Permanent Cad Id      : %s\n", permanent.c_str());
  std::printf("Volatile Cad Id       : %d\n", word(record, kTagVolatile));
  std::printf("Cad Flag              : %d\n", word(record, kTagFlag));
  std::printf("Tolerance Count       : %d: ", count);
  if (count <= 0) {
    std::printf("\n");
  } else {
    printTolerances(keys, values);
    std::printf("\n");
  }
  for (const auto& [k, i] : entities) std::printf("   KV8 Type, ID        : %d %d\n", k, i);
  std::printf("\n");
  return 0;
}

std::vector<int32_t> allModels() {
  std::vector<int32_t> ids;
  int32_t id = 0;
  for (int st = mDbGetFirstCadModel(&id); st == 0; st = mDbGetNextCadModel(&id)) ids.push_back(id);
  return ids;
}

// ---- groups -----------------------------------------------------------------

struct GroupAccess {
  const char* title;
  int (*first)(int32_t, int32_t*, int32_t*);
  int (*next)(int32_t*, int32_t*);
  // Decides both the member format and the line length. When false, the value the walk returns
  // with each member is ignored.
  bool visibility;
};

// Indexed by the same dump kinds 0 to 5 as dumpKinds; the two tables must keep the same order.
const GroupAccess groupKinds[6] = {
    {" Point id/visibility: ", mDbGetFirstPointInGroup, mDbGetNextPointInGroup, true},
    {" Curve id/visibility: ", mDbGetFirstCurveInGroup, mDbGetNextCurveInGroup, true},
    {" Surface id/visibility: ", mDbGetFirstSurfaceInGroup, mDbGetNextSurfaceInGroup, true},
    {" Solid id/visibility: ", mDbGetFirstSolidInGroup, mDbGetNextSolidInGroup, true},
    {" Plane ids: ", mDbGetFirstPlaneInGroup, mDbGetNextPlaneInGroup, false},
    {" Vector ids: ", mDbGetFirstVectorInGroup, mDbGetNextVectorInGroup, false},
};

void printGroupList(int kind, int32_t group) {
  const GroupAccess& g = groupKinds[kind];
  std::printf("%s", g.title);
  const int perLine = g.visibility ? 9 : 13;
  int n = 0;
  int32_t member = 0, value = 0;
  // member is both the result and the cursor of the walk, so it must not be changed inside the
  // loop.
  for (int st = g.first(group, &member, &value); st == 0; st = g.next(&member, &value), ++n) {
    // Also true for the first member, which puts the list on a new line below its title. With
    // visibility, the next break comes before the tenth member; without it, before the fourteenth.
    if (n % perLine == 0) std::printf("\n   ");
    if (g.visibility)
      std::printf(" (%3d/%d)", member, value);
    else
      std::printf(" (%3d)", member);
  }
  std::printf("\n");
}

int dumpInGroup(int kind, int group) {
  std::printf("\n ------ dump%sInGroup( %d ) ------\n", dumpKinds[kind].name, group);
  printGroupList(kind, group);
  return 0;
}

// ---- storage tables ---------------------------------------------------------------

// Bytes the entity heap gave the block at `address` (its header's body size).
int64_t allocated(const void* address) { return static_cast<int64_t>(dbGeomBlockWords(address)) * 4; }

struct SizeTable {
  int kind;
  const char* none;
  const char* header;
  int32_t recordBytes;
  // The type cell and the size cell must print equally wide to keep the columns aligned: 9
  // characters each for curves, 10 each for surfaces and solids, as long as the numbers fit.
  const char* typeCell;
  const char* sizeCell;
  struct List {
    // count and key are byte offsets into the record, and itemBytes is the size of one list item:
    // 4 for a plain id, 12 for a three-word entry.
    int32_t count, key, itemBytes;
  } lists[2];
  int listCount;
};

// The order here is the order of the printed tables. Solids have a single list; their zero-filled
// second slot is not visited because listCount is 1.
const SizeTable sizeTables[3] = {
    {kDumpCurve,
     " No curves\n",
     " ncurves = %6d   dbCurveSize = %6d  curveGeomSize = %d  unused = %d\n",
     DB_CURVE_RECORD_BYTES,
     "   %3d   ",
     " %7d ",
     {{DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 4}, {DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, 4}},
     2},
    {kDumpSurface,
     " No surfaces\n",
     " nsurfaces = %6d   dbSurfaceSize = %6d  surfaceGeomSize = %d  unused = %d\n",
     DB_SURFACE_RECORD_BYTES,
     "   %4d   ",
     " %8d ",
     {{DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 12}, {DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, 4}},
     2},
    {kDumpSolid,
     " No solids\n",
     " nsolids = %6d   dbSolidSize = %6d  solidGeomSize = %d   unused = %d\n",
     DB_SOLID_RECORD_BYTES,
     "   %4d   ",
     " %8d ",
     {{DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 12}, {0, 0, 0}},
     1},
};

struct FormSums {
  int64_t count = 0, size = 0, alloc = 0;
};

// Sums record, blob and list storage over all entities of one kind, then breaks the blob sizes
// down by geometric form. Each entity is checked completely before it is added, so one with an
// unreadable part is missing from all the totals alike.
void printSizeTable(const SizeTable& t) {
  std::printf("\n----------------\n");
  const std::vector<int32_t> ids = allIds(t.kind);
  if (ids.empty()) {
    std::printf("%s", t.none);
    return;
  }
  int64_t n = 0, geometry = 0, unused = 0;
  // Ordered by form number, so the five rows below go through the forms in the same sequence and
  // their columns match.
  std::map<int32_t, FormSums> forms;
  for (int32_t id : ids) {
    void* record = nullptr;
    const int32_t* blob = nullptr;
    if (geomKinds[t.kind].read(id, &record) != 0 || blobById(t.kind, id, &blob) != 0) continue;
    int64_t listBytes = 0, listUnused = 0;
    bool readable = true;
    for (int l = 0; l < t.listCount && readable; ++l) {
      const int32_t count = word(record, t.lists[l].count / 4);
      // A negative count is treated as an empty list.
      const int64_t bytes = count > 0 ? static_cast<int64_t>(count) * t.lists[l].itemBytes : 0;
      const RecordKey key = keyAt(record, t.lists[l].key);
      int64_t alloc = 0;
      // A key with page and offset both 0 means that no block exists, which is acceptable only for
      // an empty list; the last branch rejects a positive count without a block.
      if (key.page != 0 || key.offset != 0) {
        char* list = nullptr;
        int32_t blockBytes = 0;
        // Used here to learn the block's real size, against which the bytes claimed by the count
        // are then checked.
        if (dbBlockSpan(key, 0, 0, &list, &blockBytes) != 0) {
          readable = false;
          break;
        }
        alloc = std::int64_t{blockBytes};
        // The list's count claims no more room than its block gives.
        if (bytes > alloc) {
          (void)dbRecordDamaged(key, "is shorter than the count of its list");
          readable = false;
          break;
        }
      } else if (bytes > 0) {
        readable = false;
        break;
      }
      listBytes += bytes + 8;
      listUnused += alloc - bytes;
    }
    // No total has been touched up to this point, so skipping leaves nothing half counted.
    if (!readable) continue;
    const int64_t blobBytes = static_cast<int64_t>(blob[1]) * 4, blobAlloc = allocated(blob);
    ++n;
    // For a curve with a 40-word blob, 2 points and 3 surfaces this adds 160 + 8 for the blob, 8 +
    // 8 for the points and 12 + 8 for the surfaces, 204 bytes in all.
    geometry += blobBytes + 8 + listBytes;
    // Adds up the slack of the record block, of the list blocks and of the blob block, each being
    // the allocated bytes less the bytes in use.
    unused += (allocated(record) - t.recordBytes) + listUnused + (blobAlloc - blobBytes);
    FormSums& f = forms[blob[SGM_BLOB_FORM]];
    ++f.count;
    f.size += blobBytes;
    f.alloc += blobAlloc;
  }
  // n counts the entities that were read completely, so it can be smaller than the number of ids
  // found.
  std::printf(t.header, static_cast<int>(n), static_cast<int>(n * t.recordBytes), static_cast<int>(geometry),
              static_cast<int>(unused));
  std::printf("  Type  - ");
  for (const auto& [form, f] : forms) std::printf(t.typeCell, form);
  std::printf("\n  Size  - ");
  for (const auto& [form, f] : forms) std::printf(t.sizeCell, static_cast<int>(f.size));
  std::printf("\n Alloc  - ");
  for (const auto& [form, f] : forms) std::printf(t.sizeCell, static_cast<int>(f.alloc));
  std::printf("\n Count  - ");
  for (const auto& [form, f] : forms) std::printf(t.sizeCell, static_cast<int>(f.count));
  std::printf("\n  Mean  - ");
  // The division is sound because a form enters the map only together with its first counted blob,
  // so count is at least 1.
  for (const auto& [form, f] : forms) std::printf(t.sizeCell, static_cast<int>(f.size / f.count));
  std::printf("\n");
}

// ---- tag tables -------------------------------------------------------------

int tagTable(bool byEntity, int kind, int id, int volatileId) {
  int rows = 0;
  int32_t tag = 0;
  for (int st = mDbGetFirstCadModelTag(&tag); st == 0; st = mDbGetNextCadModelTag(&tag)) {
    void* record = nullptr;
    if (mDbGetCadModelTagReadKeyId(tag, &record) != 0) continue;
    const int32_t tagId = word(record, 0), model = word(record, 1), vol = word(record, 66);
    char permanent[21] = {};
    // At most 20 bytes go into a zeroed buffer of 21, so the text is terminated even if the stored
    // id is longer; the rest of a longer id is cut off.
    std::memcpy(permanent, static_cast<const char*>(record) + 8, 20);
    if (!byEntity && volatileId != 0 && volatileId != vol) continue;
    const EntityList entities =
        walkPairs([&](int32_t* k, int32_t* i) { return mDbGetFirstEntityOfModelTag(tag, k, i); },
                  [&](int32_t* k, int32_t* i) { return mDbGetNextEntityOfModelTag(k, i); });
    for (const auto& [ek, ei] : entities) {
      if (byEntity && id != 0 && !(ek == kind && ei == id)) continue;
      std::printf("|%5d|%5d|%6d|%5d|%3d|%20s|\n", ei, ek, vol, tagId, model, permanent);
      ++rows;
    }
  }
  if (rows > 0) {
    // The column titles come below the rows, because it is only known after the walk whether there
    // are any.
    std::printf("| pId |pType| pTag |tagId|mId| modelHandle \n");
    std::printf("%d entities found.\n", rows);
  } else {
    std::printf("No entity found.\n");
  }
  return rows;
}

}  // namespace

int dumpPointById(int id) { return dumpById(kDumpPoint, id); }
int dumpCurveById(int id) { return dumpById(kDumpCurve, id); }
int dumpSurfaceById(int id) { return dumpById(kDumpSurface, id); }
int dumpSolidById(int id) { return dumpById(kDumpSolid, id); }
int dumpPlaneById(int id) { return dumpById(kPlane, id); }
int dumpVectorById(int id) { return dumpById(kVector, id); }

int dumpPoint(int label) { return dumpByLabel(kDumpPoint, label); }
int dumpCurve(int label) { return dumpByLabel(kDumpCurve, label); }
int dumpSurface(int label) { return dumpByLabel(kDumpSurface, label); }
int dumpSolid(int label) { return dumpByLabel(kDumpSolid, label); }
int dumpPlane(int label) { return dumpByLabel(kPlane, label); }
int dumpVector(int label) { return dumpByLabel(kVector, label); }

int dumpAllPoints() { return dumpAll(kDumpPoint); }
int dumpAllCurves() { return dumpAll(kDumpCurve); }
int dumpAllSurfaces() { return dumpAll(kDumpSurface); }
int dumpAllSolids() { return dumpAll(kDumpSolid); }
int dumpAllPlanes() { return dumpAll(kPlane); }
int dumpAllVectors() { return dumpAll(kVector); }

int dumpPointInGroup(int group) { return dumpInGroup(kDumpPoint, group); }
int dumpCurveInGroup(int group) { return dumpInGroup(kDumpCurve, group); }
int dumpSurfaceInGroup(int group) { return dumpInGroup(kDumpSurface, group); }
int dumpSolidInGroup(int group) { return dumpInGroup(kDumpSolid, group); }
int dumpPlaneInGroup(int group) { return dumpInGroup(kPlane, group); }
int dumpVectorInGroup(int group) { return dumpInGroup(kVector, group); }

int dumpGeometryInGroup(int group) {
  std::printf("\n ------ dumpGeometryInGroup( %d ) ------\n", group);
  // Relies on the six kinds being consecutive numbers, from kDumpPoint at 0 to kVector at 5.
  for (int kind = kDumpPoint; kind <= kVector; ++kind) printGroupList(kind, group);
  return 0;
}

int DumpSolidEdges(int label) {
  int id = 0;
  int edges[12] = {}, orientations[12] = {};
  // Both lookups come before the heading, so an unknown label or a failed edge query prints
  // nothing at all, whereas dumpSolid would still print its heading.
  if (DbGetSolidIdFromLabel(label, &id) != 0 || SgmDbGetBodyEdgeIds(id, edges, orientations) != 0) return 0;
  std::printf("\n ------ DumpSolidEdges( %d ) ------\n", label);
  std::printf(" Edge IDs    : ");
  // All twelve slots are printed; one that the edge query leaves unfilled shows as 0.
  for (int e : edges) std::printf("%6d", e);
  std::printf("\n Orientations: ");
  for (int o : orientations) std::printf("%6d", o);
  std::printf("\n");
  return 0;
}

int dumpGeometrySizes() {
  for (const SizeTable& t : sizeTables) printSizeTable(t);
  return 0;
}

int dumpCadSystem(int model) {
  std::printf("\n ------ dumpCadSystem( %d ) ------\n", model);
  for (int32_t each : allModels()) {
    // 0 selects every model. An id that matches none leaves just the heading, and the result is
    // still 0.
    if (model != 0 && each != model) continue;
    if (int st = printCadModel(each)) return st;
  }
  return 0;
}

int dumpCadModelTags(int model, int volatileId) {
  std::printf("\n ------ dumpCadModelTags( %d, %d ) ------\n", model, volatileId);
  for (int32_t each : allModels()) {
    if (model != 0 && each != model) continue;
    std::vector<int32_t> tags;
    int32_t tag = 0;
    // The tags of the model are gathered first, since printTag runs its own walk over each tag's
    // entities.
    for (int st = mDbGetFirstTagOfModel(each, &tag); st == 0; st = mDbGetNextTagOfModel(&tag)) tags.push_back(tag);
    for (int32_t t : tags) {
      // The filter needs the tag record, so it is read only when a volatile id was given. A failed
      // read ends the whole dump with its status rather than skipping the tag.
      if (volatileId != 0) {
        void* record = nullptr;
        if (int st = mDbGetCadModelTagReadKeyId(t, &record)) return st;
        if (word(record, kTagVolatile) != volatileId) continue;
      }
      if (int st = printTag(t, PermanentStyle::modelTags)) return st;
    }
  }
  return 0;
}

int dumpCadTagById(int kind, int id) {
  std::printf("\n ------ dumpCadTagById( %d, %d ) ------\n", kind, id);
  // Kinds here run from 1 for a point to 4 for a solid, one higher than the dump kinds. Another
  // kind gives -1 after the heading has been printed.
  if (kind < 1 || kind > 4) return -1;
  std::vector<int32_t> tags;
  int32_t tag = 0;
  for (int st = mDbGetFirstModelTagOfEntity(kind, id, &tag); st == 0; st = mDbGetNextModelTagOfEntity(&tag))
    tags.push_back(tag);
  for (int32_t t : tags)
    if (int st = printTag(t, PermanentStyle::byEntity)) return st;
  return 0;
}

int dumpCadTagByTagId(int model, int volatileId) {
  std::printf("\n ------ dumpCadTagByTagId( %d, %d ) ------\n", model, volatileId);
  std::vector<int32_t> tags;
  int32_t tag = 0;
  // Both numbers go to the lookup as they are; 0 has no special meaning added here, unlike in
  // dumpCadModelTags.
  for (int st = mDbGetFirstModelTagTag(model, volatileId, &tag); st == 0; st = mDbGetNextModelTagTag(&tag))
    tags.push_back(tag);
  for (int32_t t : tags)
    if (int st = printTag(t, PermanentStyle::byEntity)) return st;
  return 0;
}

int dumpVolatileId(int kind, int id) {
  std::printf("\n ------ dumpVolatileId( %d, %d ) ------\n", kind, id);
  // Points, kind 1, are left out because blobById has no case for them.
  if (kind < 2 || kind > 4) return 0;
  const int32_t* blob = nullptr;
  // Converts from the kinds starting at 1 to the in-memory kinds starting at 0: a surface is 3
  // here and kDumpSurface, 2, there.
  if (blobById(kind - 1, id, &blob) != 0) return 0;
  walkCadLinks(blob);
  return 0;
}

// An id of 0 lists the tags of all entities, whatever the kind. Like dumpTagEntities, it returns
// the number of rows, so 0 means that nothing was found.
int dumpEntityTags(int kind, int id) { return tagTable(true, kind, id, 0); }
int dumpTagEntities(int volatileId) { return tagTable(false, 0, 0, volatileId); }

double dumpToleranceGet() { return dumpTolerance; }
void dumpToleranceSet(double tolerance) { dumpTolerance = tolerance; }
