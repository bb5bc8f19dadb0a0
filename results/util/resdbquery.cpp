/*
 * Answers questions about the stored results: which load cases, result cases, result types, layers
 * and global variables exist, and which result cases pass a test on a variable. Callers name a
 * result case by load case id and result case id; most queries first turn that pair into the
 * single database id that the lower calls take. Arrays allocated by the database layer are held in
 * small owner structs, so early returns release them. Several queries come in two forms, one
 * filling vectors and one filling arrays the caller has sized.
 */
#include "results/util/resdbquery.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <utility>

#include "db/results/resaccess/globalvar.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "results/util/reslayer.h"
#include "utilities/memory/mem.h"

namespace {

// Returned when the result case count was above zero but the load case list then could not be read
// or came back empty.
constexpr int kNoLoadCases = 13000052;

// An id array the database layer allocated, released on every path.
struct OwnedIds {
  // Starts null, so a call that fails before allocating leaves nothing to free. A copy of the
  // struct would free the same array twice, so it stays a local and the address of the member is
  // passed on.
  DbIdArray a{0, nullptr};
  ~OwnedIds() {
    if (a.ids) MEM_FREE(MEM_APPL_DB, a.ids);
  }
};

struct OwnedSubCases {
  SubCaseInfo info{0, nullptr};
  ~OwnedSubCases() {
    // The list goes back through the database layer's own free function, not MEM_FREE, as the
    // layer decides how it is built.
    if (info.items) DbFreeSubCaseInfo(&info);
  }
};

struct OwnedLoadCases {
  PriLCInfo info{0, nullptr};
  ~OwnedLoadCases() {
    if (info.items) DbFreePriLCInfo(&info);
  }
};

struct OwnedGlobalVars {
  GlobalVarHolder holder{0, nullptr};
  ~OwnedGlobalVars() {
    if (holder.records) DbFreeGlobalVars(&holder);
  }
};

// Cuts in place, so text must be writable. strchr would also match a terminator, but the loop
// looks at characters before the end only; an empty text is left alone.
void trimEnd(char* text, const char* blanks) {
  size_t n = std::strlen(text);
  while (n > 0 && std::strchr(blanks, text[n - 1])) text[--n] = '\0';
}

std::string trimmed(const char* text, size_t max) {
  // strnlen bounds the read because a fixed-width label that fills its field has no terminator. A
  // text of blanks alone becomes empty.
  std::string s(text, strnlen(text, max));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The distinct result type ids of the result cases without the second
// member of each associated pair, with their records.
std::vector<ResultTypeRec> distinctResultTypes(int count, const int* resultCaseIds) {
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) {
    OwnedIds types;
    // A result case whose types cannot be read is passed over, so the list covers the readable
    // ones and no status reaches the caller.
    if (DbBulkGetAllResTypesForResCase(resultCaseIds[i], &types.a) != 0) continue;
    for (int k = 0; k < types.a.count; ++k)
      if (types.a.ids[k] > 0) ids.push_back(types.a.ids[k]);
  }
  // Several result cases can share a type; sorting puts equal ids side by side, which unique needs
  // to drop the repeats.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<ResultTypeRec> kept;
  for (size_t i = 0; i < ids.size(); ++i) {
    // The filter above lets no zero in, so a zero here marks an id that an earlier record named as
    // its associate. With ids 4 and 9, where 4 names 9, type 4 is kept and the slot of 9 is
    // skipped.
    if (ids[i] == 0) continue;
    ResultTypeRec rec{};
    rec.id = ids[i];
    if (DbGetResultType(&rec) != 0) continue;
    if (rec.associatedId > 0) {
      auto it = std::lower_bound(ids.begin(), ids.end(), rec.associatedId);
      if (it != ids.end() && *it == rec.associatedId && it != ids.begin() + static_cast<long>(i)) *it = 0;
    }
    kept.push_back(rec);
  }
  return kept;
}

// Names collected over every result case, first met first, with the id of
// the variable that brought each.
int collectVariableNames(std::vector<std::string>* names, std::vector<int>* keys) {
  std::vector<int> cases;
  if (ResDbGetResCaseIdList(&cases) != 0) return 1;
  for (int rc : cases) {
    OwnedGlobalVars vars;
    if (DbBulkGetAllGlobalVariables(rc, &vars.holder) != 0) continue;
    for (int k = 0; k < vars.holder.count; ++k) {
      const GlobalVarRecord& r = vars.holder.records[k];
      const std::string label = trimmed(r.label, sizeof r.label);
      // Labels are compared after trimming, and the first one met wins: the same label in a later
      // result case adds nothing, and its key stays the id from the first.
      if (std::find(names->begin(), names->end(), label) != names->end()) continue;
      names->push_back(label);
      keys->push_back(r.id);
    }
  }
  if (names->empty()) return 1;
  std::vector<size_t> order(names->size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indexes instead of the names, so that names and keys can be rearranged alike. Names A
  // and B with keys 12 and 5 come out as B, A with 5, 12; equal keys stay in the order met.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return (*keys)[a] < (*keys)[b]; });
  std::vector<std::string> sortedNames;
  std::vector<int> sortedKeys;
  for (size_t i : order) {
    sortedNames.push_back((*names)[i]);
    sortedKeys.push_back((*keys)[i]);
  }
  *names = std::move(sortedNames);
  *keys = std::move(sortedKeys);
  return 0;
}

int namesFrom(int count, const std::vector<char>& buffer, std::vector<std::string>* names) {
  names->clear();
  // Name i starts at byte 80 * i of the buffer, so count must not exceed the number of 80-byte
  // slots; the callers cap it with the size they allocated.
  for (int i = 0; i < count; ++i) names->push_back(trimmed(&buffer[80 * static_cast<size_t>(i)], 80));
  return 0;
}

// The kept result cases of a selection and the number whose variable passed.
int selectByVariable(int loadCaseId, const char* name, int component, float first, float second, char letter,
                     std::vector<int>* kept, int* passed) {
  OwnedSubCases cases;
  if (const int st = DbBulkGetSubCaseInfo(loadCaseId, &cases.info)) return st;
  // Comes before the letter is checked, so a load case without result cases reports
  // RESUTL_STS_NOTHING_FOUND even for an unknown letter.
  if (cases.info.count <= 0) return RESUTL_STS_NOTHING_FOUND;
  const char test = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (test != 'a' && test != 'b' && test != 'o' && test != 'u') return RESUTL_STS_BAD_SELECTION;
  *passed = 0;
  for (int i = 0; i < cases.info.count; ++i) {
    const int rc = cases.info.items[i].id;
    int n = 0;
    float values[6] = {};
    // A result case without the variable, or without the requested component, is kept but not
    // counted as passed. Components count from 1, so with n = 3 the valid ones are 1 to 3.
    if (ResGetGlobalVarByName(loadCaseId, rc, name ? name : "", &n, values) != 0 || component < 1 || component > n) {
      kept->push_back(rc);
      continue;
    }
    const float v = values[component - 1];
    bool keep = false;
    // With first 10 and second 20, 'a' keeps 20 and above, 'b' keeps 10 to 20, 'o' keeps values
    // below 10 or above 20, and 'u' keeps 10 and below. The limits themselves pass 'b' but not
    // 'o'.
    switch (test) {
      case 'a':
        keep = v >= second;
        break;
      case 'b':
        keep = first <= v && v <= second;
        break;
      case 'o':
        keep = v < first || v > second;
        break;
      default:
        keep = v <= first;
        break;
    }
    if (keep) {
      kept->push_back(rc);
      ++*passed;
    }
  }
  return 0;
}

}  // namespace

// ---- load cases and result cases ------------------------------------------------------------

int ResUtlGetLoadcases(std::vector<int>* loadCaseIds, std::vector<int>* resultCaseCounts) {
  loadCaseIds->clear();
  resultCaseCounts->clear();
  OwnedIds all;
  // A failed read and an empty database look the same to the caller: status 0 and empty lists.
  if (DbBulkGetAllLoadCaseIds(&all.a) != 0 || all.a.count <= 0) return 0;
  std::vector<int> counts(static_cast<size_t>(all.a.count), 0);
  // Wraps the vector's own storage for the call to fill. It is a plain DbIdArray, not an OwnedIds,
  // because releasing vector memory with MEM_FREE would be wrong.
  DbIdArray countArray{all.a.count, counts.data()};
  if (const int st = DbBulkGetNbrSubCases(&all.a, &countArray)) return st;
  loadCaseIds->reserve(counts.size());
  resultCaseCounts->reserve(counts.size());
  // Load cases without result cases are left out of both lists: ids 1, 2, 3 with counts 2, 0, 5
  // give 1, 3 and 2, 5.
  for (int i = 0; i < all.a.count; ++i)
    if (counts[static_cast<size_t>(i)] > 0) {
      loadCaseIds->push_back(all.a.ids[i]);
      resultCaseCounts->push_back(counts[static_cast<size_t>(i)]);
    }
  return 0;
}

// No capacity is passed, so both arrays need room for as many entries as there are load cases with
// results. On a failing status the count is 0.
int ResUtlCGetLoadcases(int* count, int* loadCaseIds, int* resultCaseCounts) {
  std::vector<int> ids, counts;
  const int st = ResUtlGetLoadcases(&ids, &counts);
  *count = static_cast<int>(ids.size());
  std::copy(ids.begin(), ids.end(), loadCaseIds);
  std::copy(counts.begin(), counts.end(), resultCaseCounts);
  return st;
}

int ResUtlGetSubcases(int loadCaseId, std::vector<int>* resultCaseIds) {
  resultCaseIds->clear();
  OwnedSubCases cases;
  if (const int st = DbBulkGetSubCaseInfo(loadCaseId, &cases.info)) return st;
  for (int i = 0; i < cases.info.count; ++i) {
    int id = 0;
    // The database id is looked up just to prove that the pair resolves; the list receives the id
    // within the load case.
    if (DbGetResultCaseId(loadCaseId, cases.info.items[i].id, &id) == 0)
      resultCaseIds->push_back(cases.info.items[i].id);
  }
  return 0;
}

int ResUtlCGetSubcases(int loadCaseId, int* count, int* resultCaseIds) {
  std::vector<int> ids;
  const int st = ResUtlGetSubcases(loadCaseId, &ids);
  *count = static_cast<int>(ids.size());
  std::copy(ids.begin(), ids.end(), resultCaseIds);
  return st;
}

int ResDbCountResultCases() {
  OwnedLoadCases lcs;
  // A failed read gives 0, the same answer as a database without result cases.
  if (DbBulkGetPriLoadCaseInfo(&lcs.info) != 0) return 0;
  int sum = 0;
  for (int i = 0; i < lcs.info.count; ++i) sum += lcs.info.items[i].nSubCases;
  return sum;
}

int ResDbGetResCaseIdList(std::vector<int>* ids) {
  ids->clear();
  // No result cases is not an error here: the list stays empty and the status is 0.
  if (ResDbCountResultCases() == 0) return 0;
  OwnedLoadCases lcs;
  if (DbBulkGetPriLoadCaseInfo(&lcs.info) != 0 || lcs.info.count <= 0) return kNoLoadCases;
  for (int i = 0; i < lcs.info.count; ++i) {
    const int lc = lcs.info.items[i].id;
    OwnedSubCases cases;
    if (DbBulkGetSubCaseInfo(lc, &cases.info) != 0) continue;
    for (int k = 0; k < cases.info.count; ++k) {
      int id = 0;
      // Unlike ResUtlGetSubcases, this collects the database ids, which the result type and
      // variable queries take directly.
      if (DbGetResultCaseId(lc, cases.info.items[k].id, &id) == 0) ids->push_back(id);
    }
  }
  return 0;
}

// ---- result types -----------------------------------------------------------------------------

void ResDbMakeTitle(char* primary, char* secondary, char* title) {
  // Both labels are trimmed in place, so the caller must pass writable copies.
  trimEnd(primary, " \t\n");
  trimEnd(secondary, " \t\n");
  const size_t lp = std::strlen(primary), ls = std::strlen(secondary);
  std::string out;
  if (lp + ls <= 64) {
    out = ls ? std::string(primary) + ", " + secondary : std::string(primary);
  } else {
    // Too long together, so the primary is cut after its first blank. A primary of 30 characters
    // starting with a 6 letter word and a secondary of 40 exceed 64; the cut leaves 7 characters,
    // 7 + 40 fits, and the title has 7 + 2 + 40 = 49.
    const char* blank = std::strchr(primary, ' ');
    std::string cut = blank ? std::string(primary, static_cast<size_t>(blank - primary) + 1) : std::string(primary);
    if (cut.size() > 66) cut.resize(66);
    if (cut.size() + ls <= 64) {
      out = cut + ", " + secondary;
    } else {
      std::string s(secondary);
      // The cut falls on the last blank at index 65 or later, or at 65 when there is none. A
      // secondary of 70 characters with no such blank keeps 65, and the title has 68 with its "*,
      // " prefix.
      if (s.size() >= 65) {
        size_t at = 65;
        for (size_t i = s.size(); i-- > 65;)
          if (s[i] == ' ') {
            at = i;
            break;
          }
        s.resize(at);
      }
      out = "*, " + s;
    }
  }
  // Caps the title at 80 characters plus the terminator, so the caller's buffer must hold 81
  // bytes.
  if (out.size() > 80) out.resize(80);
  std::memcpy(title, out.c_str(), out.size() + 1);
}

int ResDbGetResultsRc(int count, const int* resultCaseIds, int* number, int* primaryIds, int* secondaryIds,
                      int* resultTypeIds, char (*titles)[81]) {
  std::vector<ResultTypeRec> kept = distinctResultTypes(count, resultCaseIds);
  *number = 0;
  if (kept.empty()) return 1;
  // Orders by primary and then secondary id, as long as secondary ids stay below 10000: (2, 15)
  // gives 20015 and comes before (3, 1) with 30001. Types with the same pair keep their id order.
  std::stable_sort(kept.begin(), kept.end(), [](const ResultTypeRec& a, const ResultTypeRec& b) {
    return a.primaryId * 10000 + a.secondaryId < b.primaryId * 10000 + b.secondaryId;
  });
  for (size_t i = 0; i < kept.size(); ++i) {
    ResultTypeRec& r = kept[i];
    primaryIds[i] = r.primaryId;
    secondaryIds[i] = r.secondaryId;
    if (resultTypeIds) resultTypeIds[i] = r.id;
    if (titles) {
      // The record's labels are copied into zeroed arrays one byte longer, which gives them a
      // terminator and lets ResDbMakeTitle trim them without changing the record.
      char p[81] = {}, s[81] = {};
      std::memcpy(p, r.primaryLabel, strnlen(r.primaryLabel, 80));
      std::memcpy(s, r.secondaryLabel, strnlen(r.secondaryLabel, 80));
      ResDbMakeTitle(p, s, titles[i]);
    }
  }
  *number = static_cast<int>(kept.size());
  return 0;
}

int ResDbGetNbrOfResTypes() {
  std::vector<int> cases;
  if (ResDbGetResCaseIdList(&cases) != 0 || cases.empty()) return 0;
  return static_cast<int>(distinctResultTypes(static_cast<int>(cases.size()), cases.data()).size());
}

int ResUtlGetResultIds(int count, const int* loadCaseIds, const int* resultCaseIds, std::vector<int>* primaryIds,
                       std::vector<int>* secondaryIds) {
  primaryIds->clear();
  secondaryIds->clear();
  if (count <= 0) return RESUTL_STS_NOTHING_FOUND;
  // The number of types over all result cases sizes the arrays below, because ResDbGetResultsRc
  // takes no capacity.
  const int room = ResDbGetNbrOfResTypes();
  if (room <= 0) return RESUTL_STS_NOTHING_FOUND;
  std::vector<int> cases;
  for (int i = 0; i < count; ++i) {
    int id = 0;
    // Pairs that do not resolve are dropped, and the types are gathered from the rest.
    if (DbGetResultCaseId(loadCaseIds[i], resultCaseIds[i], &id) == 0) cases.push_back(id);
  }
  std::vector<int> pri(static_cast<size_t>(room)), sec(static_cast<size_t>(room)), types(static_cast<size_t>(room));
  int number = 0;
  if (ResDbGetResultsRc(static_cast<int>(cases.size()), cases.data(), &number, pri.data(), sec.data(), types.data(),
                        nullptr) != 0)
    return RESUTL_STS_NOTHING_FOUND;
  primaryIds->assign(pri.begin(), pri.begin() + number);
  secondaryIds->assign(sec.begin(), sec.begin() + number);
  return 0;
}

int ResUtlCGetResultIds(int count, const int* loadCaseIds, const int* resultCaseIds, int* number, int* primaryIds,
                        int* secondaryIds) {
  std::vector<int> pri, sec;
  const int st = ResUtlGetResultIds(count, loadCaseIds, resultCaseIds, &pri, &sec);
  *number = static_cast<int>(pri.size());
  std::copy(pri.begin(), pri.end(), primaryIds);
  std::copy(sec.begin(), sec.end(), secondaryIds);
  return st;
}

int ResUtlGetResultType(int loadCaseId, int resultCaseId, int primaryId, int secondaryId, int* dataType) {
  *dataType = 0;
  int id = 0;
  // The status is 0 on every path; a dataType of 0 tells the caller that the case or the result
  // was not found.
  if (DbGetResultCaseId(loadCaseId, resultCaseId, &id) != 0) return 0;
  PriSecInfo info{};
  if (DbBulkGetPriSecInfo(id, primaryId, secondaryId, &info) == 0) *dataType = info.dataType;
  return 0;
}

int ResUtlFindResultType(int resultCaseId, int primaryId, int secondaryId, ResultTypeRec* record) {
  OwnedIds types;
  *record = ResultTypeRec{};
  if (const int st = DbBulkGetAllResTypesForResCase(resultCaseId, &types.a)) return st;
  int found = 0;
  for (int k = 0; k < types.a.count; ++k) {
    ResultTypeRec r{};
    r.id = types.a.ids[k];
    if (DbGetResultType(&r) != 0) continue;
    *record = r;
    if (r.primaryId != primaryId || r.secondaryId != secondaryId) {
      found = 0;
      continue;
    }
    found = r.id;
    // A match ends the walk unless it has an associate and its numerical form is 2 or 4; then the
    // remaining types are looked at too.
    if (!(r.associatedId > 0 && (r.numericalForm == 2 || r.numericalForm == 4))) break;
  }
  if (record->associatedId == 0 && record->numericalForm != 1) record->numericalForm = 1;
  // Status 0 does not mean a match. With none, the id is 0 while the other fields still hold the
  // last record read.
  record->id = found;
  return 0;
}

// ---- layers -------------------------------------------------------------------------------------

namespace {

int resultLayerIds(int loadCaseId, int resultCaseId, int primaryId, int secondaryId, std::vector<int>* ids) {
  int rc = 0;
  if (const int st = DbGetResultCaseId(loadCaseId, resultCaseId, &rc)) return st;
  ResultTypeRec rec{};
  if (const int st = ResUtlFindResultType(rc, primaryId, secondaryId, &rec)) return st;
  OwnedIds layers;
  if (const int st = GetLayerIds(rc, rec.id, &layers.a)) return st;
  // Copies the ids out before the owner frees the array; a negative count is taken as empty.
  ids->assign(layers.a.ids, layers.a.ids + std::max(layers.a.count, 0));
  return 0;
}

}  // namespace

int ResUtlGetResultLayers(int loadCaseId, int resultCaseId, int primaryId, int secondaryId, std::vector<int>* layerIds,
                          std::vector<std::string>* labels) {
  labels->clear();
  if (const int st = resultLayerIds(loadCaseId, resultCaseId, primaryId, secondaryId, layerIds)) return st;
  for (int id : *layerIds) {
    char label[101] = {};
    (void)ResUtlGetLayerLabel(id, label);
    // One label is added per layer whatever the lookup returned, so labels and layerIds stay
    // parallel.
    labels->emplace_back(label);
  }
  return 0;
}

int ResUtlCGetResultLayers(int loadCaseId, int resultCaseId, int primaryId, int secondaryId, int* count, int* layerIds,
                           char (*labels)[80]) {
  std::vector<int> ids;
  if (const int st = resultLayerIds(loadCaseId, resultCaseId, primaryId, secondaryId, &ids)) return st;
  *count = static_cast<int>(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    layerIds[i] = ids[i];
    // The 80 zero bytes do two jobs: at most 79 are overwritten, so the label stays terminated,
    // and a layer or section position that cannot be read shows as an empty label.
    std::memset(labels[i], 0, 80);
    LayerPosRec layer{};
    layer.id = ids[i];
    if (DbGetLayerPosAttrs(&layer) != 0) continue;
    SectionPosRec section{};
    section.id = layer.sectionPositionId;
    if (DbGetSectionPosAttrs(&section) == 0) std::memcpy(labels[i], section.label, 79);
  }
  return 0;
}

int ResUtlCGetNumLayers(int loadCaseId, int resultCaseId, int primaryId, int secondaryId, int* count) {
  std::vector<int> ids;
  const int st = resultLayerIds(loadCaseId, resultCaseId, primaryId, secondaryId, &ids);
  // On a failing status the caller's count is left as it was.
  if (st == 0) *count = static_cast<int>(ids.size());
  return st;
}

// ---- global variables ---------------------------------------------------------------------------

int ResUtlGetGlobalVars(std::vector<std::string>* names) {
  names->clear();
  const int all = DbGetGVNameCount();
  if (all <= 0) return 0;
  std::vector<char> buffer(80 * static_cast<size_t>(all), '\0');
  int count = 0;
  if (const int st = DbGetAllGVNames(all, 80, &count, buffer.data())) return st;
  // The count from the database is capped by the slots allocated, so a larger one cannot lead
  // namesFrom past the buffer.
  return namesFrom(std::min(count, all), buffer, names);
}

int ResUtlGetGVsForResCases(int count, const int* resultCaseIds, std::vector<std::string>* names) {
  names->clear();
  const int all = DbGetGVNameCount();
  if (all <= 0) return 0;
  std::vector<char> buffer(80 * static_cast<size_t>(all), '\0');
  int n = 0;
  // The count of all names serves as the capacity here too, although the listed result cases may
  // carry fewer.
  if (const int st = DbGetGVNamesForResCases(count, resultCaseIds, all, 80, &n, buffer.data())) return st;
  return namesFrom(std::min(n, all), buffer, names);
}

int ResUtlGetGVsForLoadCase(int loadCaseId, std::vector<std::string>* names) {
  names->clear();
  const int all = DbGetGVNameCount();
  if (all <= 0) return 0;
  std::vector<char> buffer(80 * static_cast<size_t>(all), '\0');
  int n = 0;
  if (const int st = DbGetGVNamesForLoadCase(loadCaseId, all, 80, &n, buffer.data())) return st;
  return namesFrom(std::min(n, all), buffer, names);
}

int ResDbGetAllLcVars(int* count, int* keys, char (*names)[80]) {
  std::vector<std::string> found;
  std::vector<int> ids;
  *count = 0;
  if (collectVariableNames(&found, &ids) != 0) return 1;
  for (size_t i = 0; i < found.size(); ++i) {
    std::memset(names[i], 0, 80);
    // Names longer than 79 characters are cut so that the last zero byte remains as terminator.
    // The caller's arrays need room for every name found; keys may be null.
    std::memcpy(names[i], found[i].c_str(), std::min<size_t>(found[i].size(), 79));
    if (keys) keys[i] = ids[i];
  }
  *count = static_cast<int>(found.size());
  return 0;
}

int ResUtlCGetGlobalVars(int* count, char (*names)[80]) {
  // count carries the room in and the total found out. With room for 10 and 14 names found, 10 are
  // written and count becomes 14, which tells the caller that some are missing.
  const int capacity = *count;
  std::vector<std::string> found;
  std::vector<int> ids;
  *count = 0;
  if (collectVariableNames(&found, &ids) != 0) return 1;
  *count = static_cast<int>(found.size());
  for (size_t i = 0; i < found.size() && static_cast<int>(i) < capacity; ++i) {
    std::memset(names[i], 0, 80);
    std::memcpy(names[i], found[i].c_str(), std::min<size_t>(found[i].size(), 79));
  }
  return 0;
}

// Both texts lose their trailing blanks in place, so neither may be a string literal. Tabs and
// newlines are kept, unlike in titles.
int ResDbCompareTrimmed(char* a, char* b) {
  trimEnd(a, " ");
  trimEnd(b, " ");
  const int c = std::strcmp(a, b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int ResUtlCGetGlobalVarForLc(int loadCaseId, int resultCaseId, const char* name, int* count, float values[6]) {
  int rc = 0;
  if (const int st = DbGetResultCaseId(loadCaseId, resultCaseId, &rc)) return st;
  OwnedGlobalVars vars;
  if (DbBulkGetAllGlobalVariables(rc, &vars.holder) != 0) return 0;
  const std::string wanted = trimmed(name ? name : "", 80);
  for (int k = 0; k < vars.holder.count; ++k) {
    const GlobalVarRecord& r = vars.holder.records[k];
    // Both sides are trimmed, so padding does not matter, but letter case does. If no label
    // matches, the status is still 0 and count is untouched; a caller that presets it to 0 can
    // tell the difference.
    if (trimmed(r.label, sizeof r.label) != wanted) continue;
    *count = DbResDataTypeComponentCount(r.dataType);
    std::copy_n(r.values, *count, values);
    return 0;
  }
  return 0;
}

// ---- selection by a global variable ---------------------------------------------------------------

int ResUtlGetSubcasesByGV(int loadCaseId, const char* name, int component, float first, float second,
                          const char* letter, std::vector<int>* resultCaseIds) {
  resultCaseIds->clear();
  int passed = 0;
  // A null or empty letter becomes the null character, which fails the letter check like an
  // unknown one.
  return selectByVariable(loadCaseId, name, component, first, second, letter ? letter[0] : '\0', resultCaseIds,
                          &passed);
}

int ResUtlCGetSubcasesByGV(int loadCaseId, const char* name, int component, float first, float second, char letter,
                           int* count, int* resultCaseIds) {
  const int capacity = *count;
  std::vector<int> kept;
  int passed = 0;
  const int st = selectByVariable(loadCaseId, name, component, first, second, letter, &kept, &passed);
  // A failing status leaves count at the capacity the caller passed in. On success it becomes the
  // number of cases whose value passed, which can differ from the number of ids written.
  if (st != 0) return st;
  for (size_t i = 0; i < kept.size() && static_cast<int>(i) < capacity; ++i) resultCaseIds[i] = kept[i];
  *count = passed;
  return 0;
}
