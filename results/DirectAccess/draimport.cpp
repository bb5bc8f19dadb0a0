/*
 * Copies the results of an attached solver database into the model database. The entry point walks
 * load cases, result cases, result types and layers in nested loops, and makes the database record
 * of each level before descending, because the values at the bottom are stored under those ids.
 * One ImState passes through the helpers and carries the client's handle, the model's entity ids
 * and the maps from file layers and positions to database ids. The helpers return 0 or a status. A
 * failure inside the loops ends the walk, after which the rows gathered so far are still flushed
 * and committed.
 */
#include "results/DirectAccess/draimport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "db/util/dbsession.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/draresdbi.h"
#include "results/DirectAccess/dratransport.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvlistresults.h"
#include "results/DirectAccess/stvmerge.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvresulttype.h"
#include "utilities/message/message.h"

namespace {

constexpr int kImField = 80;
constexpr int kImDescription = 256;
// The one analysis code the import accepts; a transport with another code is refused before its
// handle is used.
constexpr int kImStvCode = 5;

void imShow(const char* text) {
  const char* args[1] = {text};
  MsgToFormC(DRA_MSG_IMPORT_FAILED, 4, 4000000, nullptr, nullptr, 1, args);
}

// Text of an 80-character (or longer) field without its trailing blanks.
std::string imField(const char* text, int width) {
  if (!text) return {};
  // The scan stops at `width`, so a field filled to its last character, with no terminator, does
  // not run on into the next field of the same text.
  std::string s(text, strnlen(text, static_cast<size_t>(width)));
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// The client's blocks, released on every path.
struct ImLoadCases : DraLoadCaseData {
  ~ImLoadCases() { DraStvFreeLoadCaseData(this); }
};
struct ImResultCases : DraResultCaseData {
  ~ImResultCases() { DraStvFreeResultCaseData(this); }
};
struct ImResultTypes : DraResultTypeData {
  ~ImResultTypes() { DraStvFreeResultTypeData(this); }
};
struct ImLayers : DraLayerPositionsData {
  ~ImLayers() { DraStvFreeLayerPositionsData(this); }
};
struct ImPositions : DraElementPositionsData {
  ~ImPositions() { DraStvFreeElementPositionsData(this); }
};

// What one import made, by the file's ids.
struct ImState {
  // Taken from the transport; nothing here closes it.
  int database = 0;
  std::string source;
  // Sorted ids of the model; imValues asks the file for values of exactly these.
  std::vector<int> nodes, elements;
  // Keyed by name, "#" and layer number, as in "Z1#2", and giving the database layer.
  std::map<std::string, int> layerByName;
  // From the file's position id to the database's. It is never cleared between result types, so
  // its size is at least the number of positions of the type being read.
  std::map<int, int> positionByNative;
};

int imModelIds(ImState* s) {
  int n = 0, e = 0;
  if (const int st = DbFCountNodes(&n); st != 0) return st;
  if (const int st = DbFCountElems(&e); st != 0) return st;
  try {
    // A negative count is treated as zero, since the cast to size_t would otherwise ask for a huge
    // vector.
    s->nodes.assign(static_cast<size_t>(std::max(n, 0)), 0);
    s->elements.assign(static_cast<size_t>(std::max(e, 0)), 0);
  } catch (const std::bad_alloc&) {
    return DRA_STV_NO_MEMORY;
  }
  if (n > 0) {
    // Scratch room for outputs the import does not use; two of them share one vector because
    // neither is read afterwards.
    std::vector<int> frames(static_cast<size_t>(n));
    std::vector<float> xyz(3 * static_cast<size_t>(n));
    if (const int st = DbFGetAllNodes(n, s->nodes.data(), frames.data(), frames.data(), xyz.data()); st != 0) return st;
  }
  if (e > 0)
    if (const int st = DbFGetElemIds(e, s->elements.data()); st != 0) return st;
  std::sort(s->nodes.begin(), s->nodes.end());
  std::sort(s->elements.begin(), s->elements.end());
  return 0;
}

// The database layer of a layer-position name: a section position of that
// name and its layer, made once per import.
int imLayer(ImState* s, const std::string& name, int layerNumber, int* layer) {
  // The number belongs to the key because one name can come with several layer numbers: "Z1" with
  // layers 1 and 2 needs two database layers.
  const std::string key = name + "#" + std::to_string(layerNumber);
  if (const auto it = s->layerByName.find(key); it != s->layerByName.end()) {
    *layer = it->second;
    return 0;
  }
  char field[kImField];
  // The label is a blank-filled field without a terminator; a name longer than 80 characters is
  // cut.
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, name.data(), std::min(name.size(), sizeof field));
  const int one = 1, type = 0;
  const float coordinates[2] = {0, 0};
  int section = 0;
  if (const int st = DBI_RES_CREATE_SECT_POS(&one, field, kImField, &type, coordinates, &section); st != 0) return st;
  if (const int st = DBI_RES_CREATE_LAYERS(&one, &section, &layerNumber, layer); st != 0) return st;
  // Remembered only once both records exist, so a failed creation leaves no entry that points to
  // layer 0.
  s->layerByName[key] = *layer;
  return 0;
}

// The database element positions of a result type's positions in the file.
int imPositions(ImState* s, int resultCase, int resultType) {
  ImPositions ep;
  ep.resultCaseId = resultCase;
  ep.resultTypeId = resultType;
  int st = 0;
  DraStvGetElementPositions(s->database, &ep, &st);
  if (st != 0) return st;
  for (int i = 0; i < ep.count; ++i) {
    // Result types that share a position reuse the record made for the first of them.
    if (s->positionByNative.count(ep.ids[i])) continue;
    const int one = 1;
    int id = 0;
    // Made one by one because a single call applies one coordinate type to all its positions,
    // while the types in the file can differ. Each position has four coordinates, so the one at
    // index 2 starts at coordinates[8].
    if (const int rc = DBI_RES_CREATE_ELEM_POSITIONS(&one, &ep.coordTypes[i], ep.coordinates + 4 * i, &id); rc != 0)
      return rc;
    s->positionByNative[ep.ids[i]] = id;
  }
  return 0;
}

// Values per set: 1 for a scalar, 3 for a vector; every other data type is handled as a tensor of
// 6.
int imComponents(int dataType) { return dataType == 1 ? 1 : dataType == 2 ? 3 : 6; }

// The values of one result type and layer of a result case, written as
// rows of the database's result case, type and layer.
int imValues(ImState* s, int nativeCase, int nativeType, int nativeLayer, int entityType, int dataType, int dbCase,
             int dbType, int dbLayer, int* written) {
  *written = 0;
  const std::vector<int>& asked = entityType == 1 ? s->nodes : s->elements;
  if (asked.empty()) return 0;
  const int components = imComponents(dataType);
  int perId = 1;
  // A node has one set of values, an element up to one per position. The map's size is an upper
  // bound: 100 elements and 9 mapped positions give room for 900 sets, or 5400 floats for tensors.
  if (entityType == 2) perId = std::max(1, static_cast<int>(s->positionByNative.size()));
  const size_t n = asked.size(), room = n * static_cast<size_t>(perId);
  std::vector<int> ids(asked), perEntity(n), positions(room), orientations(room), frames(room);
  std::vector<float> values(room * static_cast<size_t>(components));
  DraListResultsData b;
  b.resultCaseId = nativeCase;
  b.resultTypeId = nativeType;
  b.layerPositionId = nativeLayer;
  b.idCount = static_cast<int>(n);
  b.ids = ids.data();
  b.positionsPerId = perEntity.data();
  b.positionIds = positions.data();
  b.orientations = orientations.data();
  b.coordIds = frames.data();
  b.values = values.data();
  // The two limits count different things: sets here, single floats below.
  b.positionRoom = static_cast<int>(room);
  b.valueRoom = static_cast<int>(values.size());
  int st = 0;
  DraStvGetListResults(s->database, &b, &st);
  // A combination without data is no failure; it is passed over with nothing written.
  if (st == DRA_STV_NO_SERVER_DATA) return 0;
  if (st != 0) return st;
  // The tens tell nodes (20) from elements (10) and the units give the components: a nodal vector
  // is 23, an element tensor 16.
  const int resultsClass = (entityType == 1 ? 20 : 10) + (components == 1 ? 1 : components == 3 ? 3 : 6);
  const auto layer = static_cast<std::int16_t>(dbLayer);
  // Runs over all sets, which lie packed in the order of the ids. If the first element has 4 sets,
  // the second one's begin at set 4, and for tensors at values[24].
  int position = 0;
  for (int k = 0; k < b.idCount; ++k) {
    const int id = ids[static_cast<size_t>(k)];
    const int sets = entityType == 1 ? 1 : perEntity[static_cast<size_t>(k)];
    for (int p = 0; p < sets; ++p, ++position) {
      const float* v = values.data() + static_cast<size_t>(position) * components;
      const int frame = frames[static_cast<size_t>(position)];
      const auto frameType = static_cast<std::int8_t>(orientations[static_cast<size_t>(position)]);
      int rc = 0;
      if (entityType == 1) {
        rc = components == 1   ? ResultsDataBulkAddNodalScalar(dbType, dbCase, layer, id, v[0])
             : components == 3 ? ResultsDataBulkAddNodalVector(dbType, dbCase, layer, id, frame, frameType, v)
                               : ResultsDataBulkAddNodalTensor(dbType, dbCase, layer, id, frame, frameType, v);
      } else {
        const auto found = s->positionByNative.find(positions[static_cast<size_t>(position)]);
        // A set at an unmapped position cannot be stored. The `continue` still advances
        // `position`, which keeps the following sets aligned with their values.
        if (found == s->positionByNative.end()) continue;
        const auto at = static_cast<std::int16_t>(found->second);
        rc = components == 1   ? ResultsDataBulkAddElemScalar(dbType, dbCase, layer, at, id, v[0])
             : components == 3 ? ResultsDataBulkAddElemVector(dbType, dbCase, layer, at, id, frame, frameType, v)
                               : ResultsDataBulkAddElemTensor(dbType, dbCase, layer, at, id, frame, frameType, v);
      }
      if (rc != 0) return rc;
      ++*written;
    }
  }
  // Without rows no result is registered, so the database does not list a result that has no
  // values.
  if (*written == 0) return 0;
  // The buffered rows go out before the result is registered; a failed flush therefore leaves no
  // registration behind.
  if (const int rc = DbFlushResultsDataBulk(); rc != 0) return rc;
  if (const int rc = DbCreateResInfo(dbCase, dbType, dbLayer, 0, resultsClass, 0); rc != 0) return rc;
  return SumResInfoInsert(dbType, dbCase, resultsClass);
}

// The result types of one result case of the file, each with its layers
// and values.
int imResultCase(ImState* s, int nativeCase, int dbCase) {
  ImResultTypes rt;
  rt.resultCaseId = nativeCase;
  int st = 0;
  DraStvGetResultTypes(s->database, &rt, &st);
  if (st != 0) return st;
  for (int t = 0; t < rt.count; ++t) {
    const int entityType = rt.entityTypes[t];
    if (entityType != 1 && entityType != 2) continue;  // grid point forces stay in the file
    int dbType = 0;
    const int one = 1, unit = 0;
    // The names are passed as whole 80-character fields, blanks included, because the routine
    // rejects shorter texts. Type t starts at character 80 * t, so type 2 starts at 160.
    if (const int rc =
            DBI_RES_CREATE_RES_TYPES(&one, rt.primaryNames + kImField * t, kImField, rt.secondaryNames + kImField * t,
                                     kImField, &rt.dataTypes[t], &rt.numericForms[t], s->source.c_str(),
                                     static_cast<int>(s->source.size()), &unit, &dbType);
        rc != 0)
      return rc;
    // Must come before imValues, which sizes its buffers by the position map and looks up each
    // set's position in it.
    if (entityType == 2)
      if (const int rc = imPositions(s, nativeCase, rt.ids[t]); rc != 0) return rc;
    ImLayers lp;
    lp.resultCaseId = nativeCase;
    lp.resultTypeId = rt.ids[t];
    DraStvGetLayerPositions(s->database, &lp, &st);
    if (st != 0) return st;
    for (int l = 0; l < lp.count; ++l) {
      int dbLayer = 0, written = 0;
      if (const int rc = imLayer(s, imField(lp.names + kImField * l, kImField), lp.layerIds[l], &dbLayer); rc != 0)
        return rc;
      if (const int rc = imValues(s, nativeCase, rt.ids[t], lp.ids[l], entityType, rt.dataTypes[t], dbCase, dbType,
                                  dbLayer, &written);
          rc != 0)
        return rc;
    }
  }
  return 0;
}

}  // namespace

int DraStvImportResults(DataTransport* transport, int /*fileId*/, int /*paramSetId*/) {
  if (!transport || transport->AnalysisCode() != kImStvCode) {
    imShow("No results importer for the analysis code of the file.");
    return DRA_MSG_IMPORT_FAILED;
  }
  ImState s;
  s.database = transport->Handle();
  // Read before anything is created, so a failure here leaves the model database untouched.
  if (const int st = imModelIds(&s); st != 0) return st;
  ImLoadCases lcs;
  int st = 0;
  DraStvGetLoadCases(s.database, &lcs, &st);
  if (st != 0) return st;
  s.source = imField(lcs.analysisCodeName, kImField);
  for (int i = 0; i < lcs.count && st == 0; ++i) {
    const std::string name = imField(lcs.names + kImField * i, kImField);
    const std::string description = imField(lcs.descriptions + kImDescription * i, kImDescription);
    // Type 2 of the file becomes 1 in the database; all others become 0.
    const int type = lcs.types[i] == 2 ? 1 : 0;
    const float map = 0.0f;
    int loadCase = 0;
    // A load case whose name is already in the database is reused, so its new result cases are
    // added beside those it has.
    st = DBI_RES_CREATE_LOAD_CASE(name.c_str(), static_cast<int>(name.size()), description.c_str(),
                                  static_cast<int>(description.size()), &type, "", 0, &map, s.source.c_str(),
                                  static_cast<int>(s.source.size()), &loadCase);
    if (st != 0) break;
    ImResultCases rcs;
    rcs.loadCaseId = lcs.ids[i];
    // On failure st stops both loops: the inner one does not start and the outer condition ends
    // the walk.
    DraStvGetResultCases(s.database, &rcs, &st);
    for (int r = 0; r < rcs.count && st == 0; ++r) {
      const std::string title = imField(rcs.names + kImField * r, kImField);
      int dbCase = 0, second = 0;
      // Each result case gets its own subcase first, since every row written below carries its id.
      st = DbCreateExternalSubCase(loadCase, title.c_str(), &dbCase, &second);
      if (st == 0) st = imResultCase(&s, rcs.ids[r], dbCase);
    }
  }
  // Also reached after a failure in the loops, so rows still in the buffer are kept. The status of
  // the walk wins over the flush's, and the flush's over the commit's.
  const int flushed = DbFlushResultsDataBulk();
  if (st == 0) st = flushed;
  const int committed = DbCommit();
  return st != 0 ? st : committed;
}
