/*
 * Turns layer position ids into label text and label text back into ids. The first direction reads
 * the database on each call; the second goes through one process-wide map, filled on the first
 * search by labelling the stored ids. Creating a layer position here, or the hook set during the
 * build, empties the map, and the next search fills it again.
 */
#include "results/util/reslayer.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "db/results/resaccess/layerhook.h"
#include "db/results/resaccess/respos.h"
#include "db/util/dbsession.h"
#include "utilities/memory/mem.h"

namespace {

struct LayerTable {
  bool built = false;
  std::map<std::string, int> ids;
};

LayerTable& layerTable() {
  static LayerTable table;
  return table;
}

// The length limit matters because a fixed-width field may be full and carry no terminator.
std::string trimBlanks(const char* text, size_t n) {
  std::string s(text, strnlen(text, n));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void buildTable() {
  LayerTable& t = layerTable();
  t.ids.clear();
  t.built = true;
  DbSetLayerPositionsCreatedHook(ResUtlFreeLayerTable);
  DbIdArray ids{};
  if (DbBulkGetLayerPosIds(&ids) != 0) {
    if (ids.ids) MEM_FREE(MEM_APPL_DB, ids.ids);
    return;
  }
  // Labels are made while the map fills, and ResUtlGetLayerLabel looks into that same map, so the
  // order of the ids matters: if 3 and then 7 have number 0 and no section, 3 becomes
  // (NON-LAYERED) and 7 becomes (NON_LAYERED_7). For equal labels emplace keeps the first id.
  for (int i = 0; i < ids.count; ++i) {
    char label[101] = {};
    if (ResUtlGetLayerLabel(ids.ids[i], label) == 0) t.ids.emplace(label, ids.ids[i]);
  }
  MEM_FREE(MEM_APPL_DB, ids.ids);
}

}  // namespace

int ResUtlGetLayerAttrs(int layerId, int* layerNumber, int* sectionId, char label[81]) {
  LayerPosRec layer{layerId, 0, 0};
  if (DbGetLayerPosAttrs(&layer) != 0) {
    *layerNumber = 0;
    *sectionId = 0;
    std::strcpy(label, "Unknown");
    return 1;
  }
  *layerNumber = layer.layerId;
  *sectionId = layer.sectionPositionId;
  label[0] = '\0';
  if (layer.sectionPositionId != 0) {
    SectionPosRec section{};
    section.id = layer.sectionPositionId;
    if (DbGetSectionPosAttrs(&section) != 0) {
      std::strcpy(label, "Unknown!");
    } else {
      const std::string text = trimBlanks(section.label, sizeof section.label);
      std::snprintf(label, 81, "%s", text.c_str());
    }
  }
  return 0;
}

int ResUtlGetLayerLabel(int layerId, char* output) {
  int number = 0, section = 0;
  char label[81] = {};
  if (ResUtlGetLayerAttrs(layerId, &number, &section, label) != 0) return 1;
  const bool named = section != 0 && label[0] != '\0';
  if (number != 0) {
    if (named)
      std::snprintf(output, 101, "Layer %d At %s", number, label);
    else
      std::snprintf(output, 101, "Layer %d", number);
    return 0;
  }
  // A section that is itself named (NON-LAYERED) is handled like no section, so the label does not
  // become At (NON-LAYERED).
  if (named && std::strcmp(label, "(NON-LAYERED)") != 0) {
    std::snprintf(output, 101, "At %s", label);
    return 0;
  }
  const LayerTable& t = layerTable();
  const auto it = t.ids.find("(NON-LAYERED)");
  if (it == t.ids.end() || it->second == layerId)
    std::strcpy(output, "(NON-LAYERED)");
  else
    std::snprintf(output, 101, "(NON_LAYERED_%d)", layerId);
  return 0;
}

int ResUtlFindLayerId(const char* label, int* layerId) {
  if (!layerTable().built) buildTable();
  const LayerTable& t = layerTable();
  const auto it = t.ids.find(label ? label : "");
  if (it == t.ids.end()) {
    *layerId = -1;
    return RES_UTL_STS_NO_LAYER;
  }
  *layerId = it->second;
  return 0;
}

int ResUtlLookupLayerLabel(const char* label) {
  int id = -1;
  ResUtlFindLayerId(label, &id);
  return id;
}

void ResUtlBuildLayerTable() { buildTable(); }

void ResUtlFreeLayerTable() {
  LayerTable& t = layerTable();
  t.ids.clear();
  t.built = false;
}

int ResUtlCreateLayerPosition(int layerNumber, int sectionId, const char* label, int* layerId) {
  *layerId = -1;
  int section = sectionId;
  if (section == 0) {
    // The section label is passed as 80 characters padded with blanks and without a terminator; a
    // longer label is cut, a null one gives all blanks.
    char padded[80];
    std::memset(padded, ' ', sizeof padded);
    if (label) std::memcpy(padded, label, strnlen(label, sizeof padded));
    const int type = 0;
    const float coords[2] = {0, 0};
    if (DbFCreateSectPos(1, padded, &type, coords, &section) != 0 || section <= 0) return 1;
  }
  int id = -1;
  if (DbFCreateLayers(1, &section, &layerNumber, &id) != 0) return 1;
  *layerId = id;
  DbCommit();
  ResUtlFreeLayerTable();
  return 0;
}
