// The CAD model tags of the stored geometry as a script string array.
#include "sgm/sgmugtag.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "db/geometry/geomquery.h"
#include "db/util/dbcad.h"
#include "sgm/sgmdump.h"
#include "sm/interface/smvalue.h"

namespace {

constexpr int kUgNameRoom = 64;
constexpr int32_t kUgTagPermanent = 8;  // bytes: the permanent id text
constexpr int32_t kUgTagPermanentBytes = 256;
constexpr int32_t kUgSystemUnigraphics = 101254, kUgSystemCadds = 22085;

// Shared by all callers and null until a builder is set; both users below then take -1 as the
// status.
SgmEntityNameFn ugEntityName = nullptr;

int32_t ugWord(const void* record, int32_t byteOffset) {
  int32_t v = 0;
  std::memcpy(&v, static_cast<const char*>(record) + byteOffset, 4);
  return v;
}

std::string ugText(const void* record, int32_t byteOffset, int32_t bytes) {
  const char* p = static_cast<const char*>(record) + byteOffset;
  // Reading stops at the first zero byte or after bytes characters, so a field filled to its end
  // needs no terminator.
  return std::string(p, strnlen(p, static_cast<std::size_t>(bytes)));
}

// Element i (0-based) of the string array: the text, cut to its length.
void ugStore(SmValue* value, int i, const std::string& text) {
  int maxLen = 0, left = 0;
  char* target = nullptr;
  SmSymbGetStrPtr(value, i, &maxLen, &left, &target);
  if (!target || left <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(std::max(maxLen, 0)));
  std::memcpy(target, text.data(), n);
  // The terminator follows the copied text, at index maxLen when the text was cut.
  target[n] = '\0';
}

}  // namespace

void SgmSetEntityNameBuilder(SgmEntityNameFn fn) { ugEntityName = fn; }

int SgmEntityPicklistName(int classCode, int negatedId, int room, char* name) {
  if (room >= 0) name[0] = '\0';
  return ugEntityName ? ugEntityName(classCode, negatedId, room, name) : -1;
}

// Models, a model's tags and a tag's entities are each listed in full before any of them is
// processed, so no database walk is nested inside another. An early return leaves count at 0.
int SgmGetUGDataTag(int* count, SmValue* value, int verbosity) {
  *count = 0;
  int curves = 0, surfaces = 0, solids = 0;
  if (int st = DbCountCurve(&curves)) return st;
  if (int st = DbCountSurface(&surfaces)) return st;
  if (int st = DbCountSolid(&solids)) return st;
  const int total = curves + surfaces + solids;
  if (verbosity > 0) {
    std::printf("Num Curves  %d \n", curves);
    std::printf("Num Surfaces %d \n", surfaces);
    std::printf("Num bodies %d \n", solids);
    std::printf("total %d \n", total);
  }
  // Elements are numbered from 1. With 3 curves, 2 surfaces and 1 solid the bounds are 1 to 12;
  // with no geometry one element is still allocated.
  const int bounds[2] = {1, 2 * total > 0 ? 2 * total : 1};
  if (!value || SmVirtualAllocate(value, 1, bounds) != 0) return -1;
  if (verbosity > 2) {
    (void)dumpAllCurves();
    (void)dumpAllSurfaces();
    (void)dumpAllSolids();
  }
  std::vector<int32_t> models;
  int32_t id = 0;
  // Any nonzero status ends the walk and is taken as the end of the list, not returned as an
  // error.
  for (int st = mDbGetFirstCadModel(&id); st == 0; st = mDbGetNextCadModel(&id)) models.push_back(id);
  const int room = bounds[1];
  int stored = 0;
  for (int32_t model : models) {
    void* modelRecord = nullptr;
    if (int st = mDbGetCadModelReadKeyId(model, &modelRecord)) return st;
    // The system code affects only the listing, where the permanent id appears as text, as a
    // number or not at all. The array receives the text in every case.
    const int32_t system = ugWord(modelRecord, DB_CAD_MODEL_CODE);
    std::vector<int32_t> tags;
    int32_t tag = 0;
    for (int st = mDbGetFirstTagOfModel(model, &tag); st == 0; st = mDbGetNextTagOfModel(&tag)) tags.push_back(tag);
    for (int32_t t : tags) {
      void* record = nullptr;
      if (int st = mDbGetCadModelTagReadKeyId(t, &record)) return st;
      const std::string permanent = ugText(record, kUgTagPermanent, kUgTagPermanentBytes);
      if (verbosity > 0) {
        std::printf("Cad Model Tag Int ID  : %d\n", ugWord(record, 0));
        std::printf("model ID              : %d\n", ugWord(record, DB_CAD_TAG_MODEL));
        if (system == kUgSystemUnigraphics)
          std::printf("Permanent Cad Id      : %s\n", permanent.c_str());
        else if (system == kUgSystemCadds)
          std::printf("Permanent Cad Id      : %d\n", std::atoi(permanent.c_str()));
      }
      std::vector<std::pair<int32_t, int32_t>> entities;
      int32_t kind = 0, entity = 0;
      for (int st = mDbGetFirstEntityOfModelTag(t, &kind, &entity); st == 0;
           st = mDbGetNextEntityOfModelTag(&kind, &entity))
        entities.emplace_back(kind, entity);
      for (const auto& [k, e] : entities) {
        if (verbosity > 0) {
          std::printf("   KV8 Type, ID        : %d %d\n", k, e);
          std::printf("\n");
        }
        char name[kUgNameRoom + 1] = {};
        // Kinds 1 to 4 become the odd class codes 1, 3, 5 and 7, so kind 3 gives 5; any other kind
        // gives 0.
        const int classCode = k >= 1 && k <= 4 ? 2 * k - 1 : 0;
        // The status is only printed. Without a builder the zeroed buffer stands, and the pair is
        // stored with an empty name.
        const int made = ugEntityName ? ugEntityName(classCode, -e, kUgNameRoom, name) : -1;
        if (verbosity > 0) {
          std::printf("status of str create = %d\n", made);
          std::printf("created name = %s \n", name);
        }
        // Two elements a pair; the array holds two for every entity.
        if (stored + 2 > room) continue;
        ugStore(value, stored, name);
        ugStore(value, stored + 1, permanent);
        stored += 2;
      }
    }
  }
  *count = stored / 2;
  return 0;
}
