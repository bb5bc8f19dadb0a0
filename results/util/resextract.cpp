/*
 * Turns a request for results into arrays of values, with the places of the smallest and largest
 * value of each component. A request is first translated into a DrOpCoerce record, then the result
 * object is fetched or built by ResUtlGetResult, coerced to the wanted location and derivation,
 * reduced to a complex form, and copied out by the extractors. One built result is kept between
 * calls as the current result, and ResUtlReleaseResult leaves it alone, so callers release what
 * they get without asking where it came from. The ResUtlC forms fill caller arrays, while the
 * script forms parse entity lists and allocate script values.
 */
#include "results/util/resextract.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "db/fem/group/dbgroupid.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/respos.h"
#include "fem/shapefn.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drregutil.h"
#include "results/DataRegister/drsource.h"
#include "results/DataRegister/drtypes.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"
#include "results/util/rdmtarget.h"
#include "results/util/resarith.h"
#include "results/util/reslayer.h"
#include "results/util/resutlcid.h"
#include "results/util/resutlids.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/applist.h"

namespace {

struct ShortDerive {
  const char* name;
  int code;
};

// The names are matched in lower case and without trailing blanks, so new entries must be lower
// case and at most 11 characters long. The empty name in the last row gives a null or blank
// derivation the code 54.
constexpr ShortDerive kShortDerives[] = {
    {"vonm", 0},   {"oct", 1},    {"tresca", 3}, {"hydro", 2}, {"inv1", 4}, {"inv2", 5}, {"inv3", 6}, {"maxshr", 7},
    {"maxcmp", 8}, {"mincmp", 9}, {"p1", 10},    {"p2", 11},   {"p3", 12},  {"pd1", 50}, {"pd2", 51}, {"pd3", 52},
    {"pv1", 30},   {"pv2", 31},   {"pv3", 32},   {"detn", 53}, {"xx", 13},  {"yy", 14},  {"zz", 15},  {"xy", 16},
    {"yz", 17},    {"zx", 18},    {"avg", 29},   {"mag", 28},  {"", 54}};

bool given(const char* text) { return text && *text; }

// With this averaging domain, element requests and nodal requests that take target names work on
// entity lists made for the request; with other domains those lists stay unset.
constexpr int kResTargetDomain = 3;

// Running extremes over the components of value rows.
struct Extremes {
  // At most 6: the extractors clip it, because the arrays here and the position arrays have six
  // entries per kind.
  int ncomp = 0;
  bool started = false;
  float minimum[6] = {}, maximum[6] = {};
  int* minPos;
  int* maxPos;
  int pointOffset;  // 6 when points are recorded, else -1

  // The first row seeds both extremes, and later rows replace them only on a strict comparison, so
  // the earliest of equal values keeps its position. For one component with the values 3, 5, 5, 1
  // of entities 1 to 4, the maximum is recorded at entity 2 and the minimum at entity 4.
  void take(const float* v, int entity, int point) {
    for (int c = 0; c < ncomp; ++c) {
      if (!started) {
        minimum[c] = maximum[c] = v[c];
        set(minPos, c, entity, point);
        set(maxPos, c, entity, point);
      } else if (v[c] > maximum[c]) {
        maximum[c] = v[c];
        set(maxPos, c, entity, point);
      } else if (v[c] < minimum[c]) {
        minimum[c] = v[c];
        set(minPos, c, entity, point);
      }
    }
    // Set after the loop, so that each component is seeded from the first row and not just
    // component 0.
    started = true;
  }
  // Entities go to entries 0 to 5 and points to entries 6 to 11: component 2 writes pos[2] and,
  // when points are recorded, pos[8].
  void set(int* pos, int c, int entity, int point) const {
    pos[c] = entity;
    if (pointOffset > 0) pos[pointOffset + c] = point;
  }
};

// The current result and its key. The entity lists it was built for are
// part of the key: an object built for lists holds values of those entities
// only, and an object built without lists serves no request with lists.
struct CurrentResult {
  DrDataObject* object = nullptr;
  int ids[5] = {};
  float angle = 0.0f;
  // Holds 23 characters and a terminating zero. Empty stands for a result requested without a
  // form.
  char form[24] = {};
  std::unique_ptr<FEMEntityList> nodes, elements;
};

// Two absent lists match, while an absent one does not match a present one. Kind and generation
// are compared first, so lists of different generations differ even when they hold the same
// entities.
bool sameList(const FEMEntityList* kept, const FEMEntityList* asked) {
  if (!kept || !asked) return !kept && !asked;
  return kept->kind == asked->kind && kept->generation == asked->generation && kept->IsEqual(asked) != 0;
}

CurrentResult& current() {
  static CurrentResult c;
  return c;
}

// "first, second" of two names without trailing blanks, at most 79
// characters.
std::string joinNames(const char* first, const char* second) {
  // Blanks are removed at the end of each name only: "Static  " and "Step 1 " give "Static, Step
  // 1". Two empty names still give the separator.
  std::string a(first), b(second);
  while (!a.empty() && a.back() == ' ') a.pop_back();
  while (!b.empty() && b.back() == ' ') b.pop_back();
  std::string t = a + ", " + b;
  if (t.size() > 79) t.resize(79);
  return t;
}

// Three labels from the object's first data source: load case and result
// case, primary and secondary result, and the stored result type.
void labelResult(DrDataObject* o) {
  // The created source is owned here and goes away on return. An object whose first source is not
  // a database source keeps the labels it has.
  std::unique_ptr<DrDataSource> source(DrDescCreateSource(*o, 0));
  auto* db = dynamic_cast<DrDbDataSource*>(source.get());
  if (!db) return;
  char lc[81] = {}, rc[81] = {}, pri[81] = {}, sec[81] = {}, layer[81] = {};
  db->GetDescription(lc, rc, pri, sec, layer);
  const std::string labels[3] = {joinNames(lc, rc), joinNames(pri, sec), ResUtlResultTypeName(db->resultTypeId)};
  // These pointers lead into the strings above, which have to live until SetLabels has returned.
  const char* texts[3] = {labels[0].c_str(), labels[1].c_str(), labels[2].c_str()};
  (void)o->SetLabels(3, texts);
}

}  // namespace

std::string ResUtlResultTypeName(int resultTypeId) {
  ResultTypeRec rec{};
  rec.id = resultTypeId;
  // An id that is not positive is refused before the database is asked; it and an unreadable type
  // both give an empty name.
  if (resultTypeId <= 0 || DbGetResultType(&rec) != 0) return std::string();
  // One character more than is copied, so that a label filling all 80 characters still ends with a
  // zero.
  char p[81] = {}, s[81] = {};
  std::memcpy(p, rec.primaryLabel, 80);
  std::memcpy(s, rec.secondaryLabel, 80);
  return joinNames(p, s);
}

// Tries the short names first and hands everything else to DrGetDeriveType in its original
// spelling. "VONM  " becomes "vonm" and gives code 0 without reaching that second lookup.
int ResUtlGetDeriveCode(const char* name, int* status) {
  char lower[12] = {};
  const char* text = name ? name : "";
  const size_t n = std::strlen(text);
  // The buffer holds 11 characters and a zero; a longer text cannot be a short name and skips the
  // table.
  if (n <= 11) {
    for (size_t i = 0; i < n; ++i) lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    for (size_t k = n; k > 0 && lower[k - 1] == ' '; --k) lower[k - 1] = '\0';
    for (const auto& d : kShortDerives)
      if (std::strcmp(lower, d.name) == 0) {
        *status = 0;
        return d.code;
      }
  }
  return DrGetDeriveType(text, status);
}

// The order of the steps matters, because later defaults depend on earlier choices. With only a
// location and a derivation that needs no frame, location 0 gives averaging method 1, coordinate
// code 10 and domain 0; any other location gives method 4, coordinate code 12 and domain 5. The
// first name that cannot be resolved ends the work with its status, leaving the record partly
// filled.
int ResUtlBuildRequestOp(const char* location, const char* derivation, const char* coordinate, const char* avgMethod,
                         const char* avgDomain, const char* extrapolation, DrOpCoerce* record) {
  *record = DrOpCoerce{};
  int st = 0;
  record->dataLocation = DrGetDataLocation(location ? location : "", &st);
  if (st != 0) return st;
  record->deriveType = ResUtlGetDeriveCode(derivation, &st);
  if (st != 0) return st;
  if (given(avgMethod)) {
    record->avgMethod = DrGetAvgMethod(avgMethod, &st);
    if (st != 0) return st;
  } else {
    record->avgMethod = record->dataLocation == 0 ? 1 : 4;
  }
  // The coordinate text is read only for derivations that need a frame; for the others it is
  // ignored, and the code follows from the averaging method.
  if (DrDeriveNeedsCoordSystem(record->deriveType)) {
    st = DrParseCoordSpec(coordinate ? coordinate : "", &record->coordSysData);
    if (st != 0) return st;
  } else {
    record->coordSysData = DrCoordSpec{record->avgMethod == 1 ? 10 : 12, 0};
  }
  if (given(avgDomain)) {
    record->avgDomain = DrGetAvgDomain(avgDomain, &st);
    if (st != 0) return st;
  } else {
    record->avgDomain = record->avgMethod == 4 ? 5 : 0;
  }
  // Without an extrapolation name st is still 0 here, as each failure above has already returned.
  record->extrapMethod = given(extrapolation) ? DrGetExtrapMethod(extrapolation, &st) : 0;
  return st;
}

// Entities are nodes for kind 1 and elements for kind 2. The extractors read a negative position
// as an entity without data, so the caller decides whether an unknown id is an error.
int ResUtlEntityPositions(int kind, int count, const int* ids, int* positions) {
  if (kind != 1 && kind != 2) return RESUTL_STS_BAD_ENTITY_KIND;
  for (int i = 0; i < count; ++i)
    positions[i] = kind == 1 ? FEMIndexNodePosition(ids[i]) : FEMIndexElemPosition(ids[i]);
  return 0;
}

// Values come out as one row of componentsPerValue per requested node, in request order. A node
// without a position or data keeps a row of zeros and takes no part in the extremes. The recorded
// positions count from 1 in the request, so a 0 means that no value was seen.
void ResUtlExtractNodalValues(DrDataObject* object, int count, const int* positions, int componentsPerValue,
                              float* values, int* minPositions, int* maxPositions) {
  std::fill(values, values + static_cast<size_t>(count) * static_cast<size_t>(componentsPerValue), 0.0f);
  std::fill(minPositions, minPositions + 6, 0);
  std::fill(maxPositions, maxPositions + 6, 0);
  // The narrower of the two widths is copied: three components in rows of six leave the last three
  // at zero. Extremes are followed for the first six components at most.
  const int copied = std::min(object->dataNcomp, componentsPerValue);
  Extremes ex{std::min(copied, 6), false, {}, {}, minPositions, maxPositions, -1};
  for (int j = 0; j < count; ++j) {
    const float* v = positions[j] < 0 ? nullptr : object->GetEntityData(positions[j]);
    if (!v) continue;
    std::copy(v, v + copied, values + static_cast<size_t>(j) * static_cast<size_t>(componentsPerValue));
    ex.take(v, j + 1, 0);
  }
}

namespace {
// The cast to an element object holds only after IsElementBased has been asked, so that test must
// stay in front of it.
int elementPoints(DrDataObject* object, int position) {
  if (position < 0 || !object->IsElementBased()) return 0;
  DrDataPattern* p = static_cast<DrElDataObject*>(object)->GetElementPattern(position);
  return p ? p->pointCount : 0;
}
}  // namespace

// Writes one of two layouts. With fixedBlock, element j starts at j * maxPoints * valuesPerPoint,
// so 8 points of 6 values put the second element at 48. Without it the rows follow each other,
// maxPoints is not used, and the caller must size the array by ResUtlCountElemPositions. The
// position arrays need 12 entries: six for elements and six for points, both counted from 1.
void ResUtlExtractElemValues(DrDataObject* object, int count, const int* positions, int maxPoints, int valuesPerPoint,
                             float* values, int* pointsPerElement, int* minPositions, int* maxPositions,
                             int fixedBlock) {
  std::fill(pointsPerElement, pointsPerElement + count, 0);
  std::fill(minPositions, minPositions + 12, 0);
  std::fill(maxPositions, maxPositions + 12, 0);
  const size_t block = static_cast<size_t>(maxPoints) * static_cast<size_t>(valuesPerPoint);
  // Only fixed blocks have gaps for missing points or elements, so only they are cleared in
  // advance.
  if (fixedBlock) std::fill(values, values + static_cast<size_t>(count) * block, 0.0f);
  const int copied = std::min(object->dataNcomp, valuesPerPoint);
  Extremes ex{std::min(copied, 6), false, {}, {}, minPositions, maxPositions, 6};
  float* out = values;
  for (int j = 0; j < count; ++j) {
    if (fixedBlock) out = values + static_cast<size_t>(j) * block;
    const float* src = positions[j] < 0 ? nullptr : object->GetEntityData(positions[j]);
    if (!src) continue;
    int points = elementPoints(object, positions[j]);
    // Points past the block are left out of the values, of the point count and of the extremes
    // alike.
    if (fixedBlock) points = std::min(points, maxPoints);
    pointsPerElement[j] = points;
    for (int p = 0; p < points; ++p) {
      std::copy(src, src + copied, out);
      ex.take(src, j + 1, p + 1);
      // The source advances by the width of the object and the output by the width of the caller,
      // which may differ.
      src += object->dataNcomp;
      out += valuesPerPoint;
    }
  }
}

// Counts by the patterns alone, without asking for data. An element that has a pattern but no data
// is counted here and writes no rows, so the total is an upper limit for the packed layout.
int ResUtlCountElemPositions(DrDataObject* object, int count, const int* positions) {
  int total = 0;
  for (int j = 0; j < count; ++j) total += elementPoints(object, positions[j]);
  return total;
}

// The angle and the five ids must be exactly equal; there is no tolerance. The entity lists are
// part of the comparison, so a result built for some entities is not handed to a request for all
// of them.
int ResUtlResultCacheMatches(const int ids[5], const char* form, float angle, const FEMEntityList* nodes,
                             const FEMEntityList* elements) {
  const CurrentResult& c = current();
  if (!c.object) return 0;
  if (!sameList(c.nodes.get(), nodes) || !sameList(c.elements.get(), elements)) return 0;
  for (int i = 0; i < 5; ++i)
    if (ids[i] != c.ids[i]) return 0;
  if (!form) {
    if (c.form[0] != '\0') return 0;
  } else {
    if (c.form[0] == '\0') return 0;
    // The kept form is cut to 23 characters, so a longer one is refused: its beginning alone could
    // belong to a different form.
    if (std::strncmp(form, c.form, sizeof c.form - 1) != 0 || std::strlen(form) >= sizeof c.form) return 0;
  }
  return angle == c.angle ? 1 : 0;
}

// The kept form and angle may stay as they are, because without an object nothing matches.
// Pointers obtained earlier from ResUtlGetResult must not be used as the current result any more.
int ResUtlClearResult() {
  CurrentResult& c = current();
  if (c.object) DrDiscardDataObject(c.object);
  c.object = nullptr;
  std::fill(c.ids, c.ids + 5, 0);
  c.nodes.reset();
  c.elements.reset();
  return 0;
}

int ResUtlCClearResult() { return ResUtlClearResult(); }

// Null and the current result are passed over, so this can end each path of a request, whether or
// not an operation replaced the object.
void ResUtlReleaseResult(DrDataObject* object) {
  if (object && object != current().object) DrDiscardDataObject(object);
}

// The returned object is also the current result, and a later request with another key clears it.
// Callers therefore finish with it, or derive their own object from it, before asking for the next
// one.
DrDataObject* ResUtlGetResult(const int ids[5], const FEMEntityList* nodes, const FEMEntityList* elements,
                              const char* form, float angle, int* status) {
  *status = ResUtlInitRegister();
  if (*status != 0) return nullptr;
  if (ResUtlResultCacheMatches(ids, form, angle, nodes, elements)) return current().object;
  // The old result goes before the new one is built, so a failed build leaves no current result at
  // all.
  ResUtlClearResult();
  CurrentResult& c = current();
  DrDataObject* o = DrBuildDataObject(ids[0], ids[1], ids[2], ids[3], ids[4], nodes, elements, status);
  if (!o || *status != 0) {
    if (o) DrDiscardDataObject(o);
    c.angle = 0.0f;
    c.form[0] = '\0';
    if (*status == 0) *status = DR_STS_NO_OBJECT;
    return nullptr;
  }
  // The key keeps its own copies, since the lists of the caller may end with the request.
  if (nodes) c.nodes.reset(FEMEntityListDuplicate(nodes));
  if (elements) c.elements.reset(FEMEntityListDuplicate(elements));
  // A result without its lists in the key would look as if it had been built for all entities and
  // would be given to the wrong requests, so the whole result is dropped.
  if ((nodes && !c.nodes) || (elements && !c.elements)) {
    DrDiscardDataObject(o);
    c.nodes.reset();
    c.elements.reset();
    c.angle = 0.0f;
    c.form[0] = '\0';
    *status = RESUTL_STS_NO_MEMORY;
    return nullptr;
  }
  c.object = o;
  std::copy(ids, ids + 5, c.ids);
  std::memset(c.form, 0, sizeof c.form);
  if (form) std::strncpy(c.form, form, sizeof c.form - 1);
  c.angle = angle;
  // The extra count marks the object as shared. ResUtlSetTargetList reads it and works on a copy.
  ++o->refCount;
  labelResult(o);
  return o;
}

// Takes over the object: on failure it is released, and on success it is released when the
// operation gave a different one. The caller goes on with the returned pointer only.
DrDataObject* ResUtlApplyNodalRequest(DrDataObject* object, const DrOpCoerce& record, int* status) {
  DrDataObject* r = object->ApplyOperation(DR_OP_COERCE, &record, 0, nullptr, status);
  if (!r || *status != 0) {
    // An operation may return its own input, so a failed result is discarded separately only when
    // it is a different object; the input is released once below.
    if (r && r != object) DrDiscardDataObject(r);
    ResUtlReleaseResult(object);
    if (*status == 0) *status = DR_STS_NO_OBJECT;
    return nullptr;
  }
  if (r != object) ResUtlReleaseResult(object);
  return r;
}

// Unlike ResUtlApplyNodalRequest, a failure leaves the object with the caller, who still has to
// release it. On success the object is replaced in the same way.
DrDataObject* ResUtlApplyComplexForm(DrDataObject* object, const char* form, float angle, int* status) {
  const int code = DrGetComplexForm(form ? form : "", status);
  if (*status != 0) return nullptr;
  // Without a conjugate part there is nothing to combine: code 0 gives the object back as it is,
  // and other codes are a mismatch.
  if (!object->hasConj) {
    if (code == 0) return object;
    *status = DR_STS_COMPLEX_FORM_MISMATCH;
    return nullptr;
  }
  // The angle is passed on for code 4 alone; the other codes get 0, whatever the caller gave.
  const DrOpComplex rec{code, code == 4 ? angle : 0.0f};
  DrDataObject* r = object->ApplyOperation(DR_OP_COMPLEX, &rec, 0, nullptr, status);
  if (!r || *status != 0) {
    if (r && r != object) DrDiscardDataObject(r);
    if (*status == 0) *status = DR_STS_NO_OBJECT;
    return nullptr;
  }
  if (r != object) ResUtlReleaseResult(object);
  return r;
}

// The returned object can be the current result itself, when the form needs no operation, so it
// has to be given back through ResUtlReleaseResult.
DrDataObject* ResUtlGetRealResult(const int ids[5], int* status) {
  DrDataObject* o = ResUtlGetResult(ids, nullptr, nullptr, "Real", 0.0f, status);
  if (!o) return nullptr;
  DrDataObject* r = ResUtlApplyComplexForm(o, "Real", 0.0f, status);
  if (!r) ResUtlReleaseResult(o);
  return r;
}

// The width after the derivation depends on the width of the object too, so both go into the
// lookup. An unknown name gives 0.
int ResUtlDeriveComponentCount(const DrDataObject* object, const char* name) {
  int st = 0;
  const int code = ResUtlGetDeriveCode(name, &st);
  if (st != 0) return 0;
  int out = 0;
  DrDeriveFn routine = nullptr;
  DrGetDeriveCallback(code, object->dataNcomp, &out, &routine);
  return out;
}

// The object is taken over on each path, as in ResUtlApplyNodalRequest. For the target domain the
// requested elements must be on the object before the coercion runs, since the record itself
// carries no entities.
DrDataObject* ResUtlApplyElemRequest(DrDataObject* object, int count, const int* positions, const DrOpCoerce& record,
                                     int* status) {
  if (record.avgDomain != kResTargetDomain) return ResUtlApplyNodalRequest(object, record, status);
  std::unique_ptr<FEMEntityList> target(ElemEntityListNew());
  if (!target || target->AddPositions(count, positions, nullptr) != 0) {
    ResUtlReleaseResult(object);
    *status = RESUTL_STS_NO_LIST;
    return nullptr;
  }
  DrDataObject* own = ResUtlSetTargetList(object, target.release(), status);
  return own ? ResUtlApplyNodalRequest(own, record, status) : nullptr;
}

DrDataObject* ResUtlSetTargetList(DrDataObject* object, FEMEntityList* list, int* status) {
  // Ownership is taken at once, so the list is freed as well when the copy below cannot be made.
  std::unique_ptr<FEMEntityList> target(list);
  DrDataObject* own = object;
  // A shared object (the current result) keeps its lists for the requests
  // to come: the target list goes on a copy of the request's own.
  if (object->refCount > 0 || object == current().object) {
    own = object->Clone(1);
    ResUtlReleaseResult(object);
    if (!own) {
      *status = RESUTL_STS_NO_MEMORY;
      return nullptr;
    }
  }
  own->SetEntityList(target.release());
  *status = 0;
  return own;
}

// Makes the node list from the requested nodes and the element list from that node list, then
// combines the elements of the named groups into it. Targets of other types are passed over. On
// failure the outputs may already hold lists, which their owners free.
int ResUtlNodalTargetLists(int count, const int* nodeIds, int targetCount, const char* const* targetNames,
                           std::unique_ptr<FEMEntityList>* nodes, std::unique_ptr<FEMEntityList>* elements) {
  nodes->reset(NodeEntityListNew());
  if (!*nodes) return RESUTL_STS_NO_LIST;
  if (const int st = (*nodes)->AddIds(count, nodeIds, nullptr); st != 0) return st;
  std::unique_ptr<FEMEntityList> groups(ElemEntityListNew());
  if (!groups) return RESUTL_STS_NO_LIST;
  std::vector<int> types;
  if (targetCount > 0) {
    if (const int st = RDMGetTargetTypes(targetCount, targetNames, &types); st != 0) return st;
  }
  int added = 0;
  for (int t = 0; t < targetCount; ++t) {
    if (types[static_cast<size_t>(t)] != RDM_TARGET_GROUP) continue;
    const char* text = targetNames[t];
    // The first three characters of a target text are a prefix and not part of the group name:
    // "abcWing" asks for group "Wing". A text of three characters or fewer asks for an empty name.
    const char* name = std::strlen(text) > 3 ? text + 3 : "";
    int group = 0;
    if (const int st = DbFGetGroupId(name, &group); st != 0) return st;
    if (const int st = groups->AddGroups(1, &group, nullptr, 0); st != 0) return st;
    ++added;
  }
  elements->reset(ElemEntityListNew());
  if (!*elements) return RESUTL_STS_NO_LIST;
  (*elements)->CopyOrFill(nodes->get());
  // Groups are combined only when one was named and it has elements; otherwise the elements
  // derived from the nodes stand alone.
  if (added > 0 && groups->Count() > 0) return (*elements)->Combine(0, groups.get());
  return 0;
}

// The coercion comes before the complex form. After the coercion the first object is already taken
// care of, so only the failure of the last step needs a release here.
DrDataObject* ResUtlRequestResult(const int ids[5], const FEMEntityList* nodes, const FEMEntityList* elements,
                                  const DrOpCoerce& record, const char* complexForm, float angle, int* status) {
  DrDataObject* o = ResUtlGetResult(ids, nodes, elements, complexForm, angle, status);
  if (!o) return nullptr;
  o = ResUtlApplyNodalRequest(o, record, status);
  if (!o) return nullptr;
  DrDataObject* r = ResUtlApplyComplexForm(o, complexForm, angle, status);
  if (!r) ResUtlReleaseResult(o);
  return r;
}

namespace {

int resNodalRequest(const int ids[5], int count, const int* nodeIds, const char* derivation, const char* coordinate,
                    const char* avgMethod, const char* avgDomain, const char* extrapolation, const char* complexForm,
                    const float* angle, int stride, int targetCount, const char* const* targetNames, bool targets,
                    int* dataType, int* hasData, float* values, int* minPositions, int* maxPositions) {
  if (count <= 0 || !nodeIds) return RESUTL_STS_NO_NODES;
  DrOpCoerce record{};
  int st = ResUtlBuildRequestOp("Nodal", derivation, coordinate, avgMethod, avgDomain, extrapolation, &record);
  if (st != 0) return st;
  std::unique_ptr<FEMEntityList> nodes, elements;
  // Without target names to consider, or with another domain, both lists stay null and the result
  // is requested for all entities.
  if (targets && record.avgDomain == kResTargetDomain) {
    st = ResUtlNodalTargetLists(count, nodeIds, targetCount, targetNames, &nodes, &elements);
    if (st != 0) return st;
  }
  DrDataObject* o =
      ResUtlRequestResult(ids, nodes.get(), elements.get(), record, complexForm, angle ? *angle : 0.0f, &st);
  if (!o) return st;
  *dataType = o->dataType + 1;
  // Tested before anything is copied, because the extractor would silently cut the rows to the
  // stride.
  if (stride < o->dataNcomp) {
    ResUtlReleaseResult(o);
    return RESUTL_STS_ARRAY_TOO_SMALL;
  }
  std::vector<int> positions(static_cast<size_t>(count));
  ResUtlEntityPositions(1, count, nodeIds, positions.data());
  ResUtlExtractNodalValues(o, count, positions.data(), stride, values, minPositions, maxPositions);
  // A zero row can be a real value or a node without data, and this flag tells them apart. It
  // reads the object, so it must come before the release.
  for (int j = 0; j < count; ++j)
    hasData[j] = positions[static_cast<size_t>(j)] >= 0 && o->GetEntityData(positions[static_cast<size_t>(j)]) ? 1 : 0;
  ResUtlReleaseResult(o);
  return 0;
}

}  // namespace

// Expects positions, not ids. For the target domain the element list goes into the cache key in
// both places, so that requests for other elements do not get this result; the list is then set
// again on a copy by ResUtlApplyElemRequest.
DrDataObject* ResUtlElemRequestResult(const int ids[5], int count, const int* positions, const DrOpCoerce& record,
                                      const char* complexForm, float angle, int* status) {
  std::unique_ptr<FEMEntityList> elements;
  if (record.avgDomain == kResTargetDomain) {
    elements.reset(ElemEntityListNew());
    if (!elements || elements->AddPositions(count, positions, nullptr) != 0) {
      *status = RESUTL_STS_NO_LIST;
      return nullptr;
    }
  }
  DrDataObject* o = ResUtlGetResult(ids, elements.get(), elements.get(), complexForm, angle, status);
  if (!o) return nullptr;
  o = ResUtlApplyElemRequest(o, count, positions, record, status);
  if (!o) return nullptr;
  DrDataObject* r = ResUtlApplyComplexForm(o, complexForm, angle, status);
  if (!r) ResUtlReleaseResult(o);
  return r;
}

int ResUtlCExtractNodalResults2(const int ids[5], int count, const int* nodeIds, const char* derivation,
                                const char* coordinate, const char* avgMethod, const char* avgDomain,
                                const char* extrapolation, const char* complexForm, const float* angle, int stride,
                                int* dataType, int* hasData, float* values, int* minPositions, int* maxPositions) {
  // With targets false the averaging domain may still be the target domain, but no entity lists
  // are built for it.
  return resNodalRequest(ids, count, nodeIds, derivation, coordinate, avgMethod, avgDomain, extrapolation, complexForm,
                         angle, stride, 0, nullptr, false, dataType, hasData, values, minPositions, maxPositions);
}

int ResUtlCExtractNodalResults3(const int ids[5], int count, const int* nodeIds, const char* derivation,
                                const char* coordinate, const char* avgMethod, const char* avgDomain,
                                const char* extrapolation, const char* complexForm, const float* angle, int stride,
                                int targetCount, const char* const* targetNames, int* dataType, int* hasData,
                                float* values, int* minPositions, int* maxPositions) {
  return resNodalRequest(ids, count, nodeIds, derivation, coordinate, avgMethod, avgDomain, extrapolation, complexForm,
                         angle, stride, targetCount, targetNames, true, dataType, hasData, values, minPositions,
                         maxPositions);
}

// Translates the frame id into its label and leaves the other options null, so they take the
// defaults of ResUtlBuildRequestOp.
int ResUtlCExtractNodalResults(const int ids[5], int count, const int* nodeIds, const char* derivation, int frameId,
                               int stride, int* dataType, int* hasData, float* values, int* minPositions,
                               int* maxPositions) {
  char frame[32] = {};
  const int st = ResUtlCoordLabel(frameId, frame);
  if (st != 0) return st;
  return ResUtlCExtractNodalResults2(ids, count, nodeIds, derivation, frame, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, stride, dataType, hasData, values, minPositions, maxPositions);
}

// The values array must hold count * maxPoints * stride numbers, as each element gets a block of
// its own, cleared even where it has no data. With 2 elements, 4 points and a stride of 6 that is
// 48 numbers, the second element starting at 24.
int ResUtlCExtractElemResults2(const int ids[5], int count, const int* elemIds, const char* derivation,
                               const char* location, const char* coordinate, const char* avgMethod,
                               const char* avgDomain, const char* extrapolation, const char* complexForm,
                               const float* angle, int maxPoints, int stride, int* dataType, int* locationCode,
                               int* pointsPerElement, float* values, int* minPositions, int* maxPositions) {
  char name[16] = {};
  int dataLocation = 0;
  int st = ResUtlElemLocationName(location ? location : "", name, &dataLocation);
  if (st != 0) return st;
  if (count <= 0 || !elemIds) return RESUTL_STS_NO_ELEMENTS;
  std::vector<int> positions(static_cast<size_t>(count));
  ResUtlEntityPositions(2, count, elemIds, positions.data());
  // One unknown element refuses the whole request, whereas an unknown node in the nodal form just
  // gives a row without data.
  for (int p : positions)
    if (p < 0) return RESUTL_STS_NO_ELEMENTS;
  DrOpCoerce record{};
  st = ResUtlBuildRequestOp(name, derivation, coordinate, avgMethod, avgDomain, extrapolation, &record);
  if (st != 0) return st;
  DrDataObject* o =
      ResUtlElemRequestResult(ids, count, positions.data(), record, complexForm, angle ? *angle : 0.0f, &st);
  if (!o) return st;
  *dataType = o->dataType + 1;
  *locationCode = DrGetLocationCode(o->dataLocation);
  if (stride < o->dataNcomp) {
    ResUtlReleaseResult(o);
    return RESUTL_STS_ARRAY_TOO_SMALL;
  }
  ResUtlExtractElemValues(o, count, positions.data(), maxPoints, stride, values, pointsPerElement, minPositions,
                          maxPositions, 1);
  ResUtlReleaseResult(o);
  return 0;
}

int ResUtlCExtractElemResults(const int ids[5], int count, const int* elemIds, const char* derivation,
                              const char* location, int frameId, int maxPoints, int stride, int* dataType,
                              int* locationCode, int* pointsPerElement, float* values, int* minPositions,
                              int* maxPositions) {
  char frame[32] = {};
  const int st = ResUtlCoordLabel(frameId, frame);
  if (st != 0) return st;
  return ResUtlCExtractElemResults2(ids, count, elemIds, derivation, location, frame, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, maxPoints, stride, dataType, locationCode, pointsPerElement,
                                    values, minPositions, maxPositions);
}

// Gives one code for each entity: the id of its coordinate system for kind 1, and -1, -2 or -3 for
// kinds 3, 2 and 4. Entities without data or without a system get 0.
int ResUtlCGetResultsCids(const int ids[5], int kind, int count, const int* entityIds, int* codes) {
  if (kind != 1 && kind != 2) return RESUTL_STS_BAD_ENTITY_KIND;
  if (count <= 0 || !entityIds) return kind == 1 ? RESUTL_STS_NO_NODES : RESUTL_STS_NO_ELEMENTS;
  int st = 0;
  DrDataObject* o = ResUtlGetResult(ids, nullptr, nullptr, "Real", 0.0f, &st);
  if (!o) return st;
  DrDataObject* r = ResUtlApplyComplexForm(o, "Real", 0.0f, &st);
  if (!r) return st;
  std::fill(codes, codes + count, 0);
  // Nodes are looked up only in nodal results and elements only in element results. A mismatch is
  // no error; the codes stay 0.
  if ((kind == 2) == (r->IsElementBased() != 0)) {
    for (int j = 0; j < count; ++j) {
      const int position = kind == 1 ? FEMIndexNodePosition(entityIds[j]) : FEMIndexElemPosition(entityIds[j]);
      // Coordinate systems are stored by the rank of an entity within the result, so its model
      // position has to be converted first.
      const int rank = position < 0 ? -1 : r->Rank(position);
      const DrCoordSystem* s = rank < 0 || !r->GetEntityData(position) ? nullptr : r->GetCoordSystem(rank);
      if (!s) continue;
      switch (s->kind) {
        case 1:
          codes[j] = s->id;
          break;
        case 3:
          codes[j] = -1;
          break;
        case 2:
          codes[j] = -2;
          break;
        case 4:
          codes[j] = -3;
          break;
        default:
          break;
      }
    }
  }
  ResUtlReleaseResult(r);
  return 0;
}

// Element j gets the row that starts at j * rowWidth, with unused entries at 0. Elements without
// data have a count of 0.
int ResUtlCExtractElemPosIds(const int ids[5], int count, int rowWidth, const int* elemIds, int* positionsPerElement,
                             int* positionIds) {
  if (count <= 0 || !elemIds) return RESUTL_STS_NO_ELEMENTS;
  std::vector<int> positions(static_cast<size_t>(count));
  ResUtlEntityPositions(2, count, elemIds, positions.data());
  for (int p : positions)
    if (p < 0) return RESUTL_STS_NO_ELEMENTS;
  int st = 0;
  DrDataObject* o = ResUtlGetResult(ids, nullptr, nullptr, "Real", 0.0f, &st);
  if (!o) return st;
  DrDataObject* r = ResUtlApplyComplexForm(o, "Real", 0.0f, &st);
  if (!r) return st;
  st = 0;
  if (!r->IsElementBased()) st = RESUTL_STS_REQUEST_MISFIT;
  std::fill(positionsPerElement, positionsPerElement + count, 0);
  if (st == 0)
    std::fill(positionIds, positionIds + static_cast<size_t>(count) * static_cast<size_t>(std::max(rowWidth, 0)), 0);
  for (int j = 0; j < count && st == 0; ++j) {
    const int position = positions[static_cast<size_t>(j)];
    const DrDataPattern* p =
        r->GetEntityData(position) ? static_cast<DrElDataObject*>(r)->GetElementPattern(position) : nullptr;
    if (!p) continue;
    // An element that does not fit ends the work with a status. The rows before it stay filled, so
    // the arrays are complete only when the status is 0.
    if (p->pointCount > rowWidth) {
      st = RESUTL_STS_ARRAY_TOO_SMALL;
      break;
    }
    positionsPerElement[j] = p->pointCount;
    int* row = positionIds + static_cast<size_t>(j) * static_cast<size_t>(rowWidth);
    // A pattern may carry points without ids; these are reported as 0 while the count still
    // includes them.
    for (int k = 0; k < p->pointCount; ++k) row[k] = p->pointIds ? p->pointIds[k] : 0;
  }
  ResUtlReleaseResult(r);
  return st;
}

// The titles are three slots of 80 characters in one array of 240, so the second starts at 80 and
// the third at 160.
int ResUtlCGetResultInfo(const int ids[5], char* titles, int* valueSets, int* dataType, int* entityKind,
                         int* locationCode, int* localSystems, int* minPositions, int* maxPositions) {
  char* const buffers[3] = {titles, titles + 80, titles + 160};
  return ResUtlGetResultInfo(ids, buffers, 80, valueSets, dataType, entityKind, locationCode, localSystems,
                             minPositions, maxPositions);
}

// Describes a result in its real form and runs a full extraction into scratch arrays just to find
// the extremes. The recorded positions are ranks in DataPositions counted from 1, not entity ids.
int ResUtlGetResultInfo(const int ids[5], char* const titles[3], int titleLength, int* valueSets, int* dataType,
                        int* entityKind, int* locationCode, int* localSystems, int* minPositions, int* maxPositions) {
  // The layer table is dropped and built anew for each call, before the result is fetched.
  ResUtlFreeLayerTable();
  ResUtlBuildLayerTable();
  int st = 0;
  DrDataObject* r = ResUtlGetRealResult(ids, &st);
  if (!r) return st;
  const size_t room = static_cast<size_t>(std::max(titleLength, 0));
  // Slots are filled with zeros first, and a null slot is skipped. Labels have up to 79
  // characters, so a titleLength of 80 or more leaves a terminating zero; a shorter slot may be
  // filled to its end.
  for (int i = 0; i < 3; ++i)
    if (titles[i]) std::memset(titles[i], 0, room);
  char label[3][81] = {};
  char* buffers[3] = {label[0], label[1], label[2]};
  int labels = 0;
  if (r->GetLabelCount(&labels) == 0 && labels > 0 && r->GetLabels(3, 79, buffers) == 0)
    for (int i = 0; i < 3; ++i)
      if (titles[i]) std::memcpy(titles[i], label[i], std::min(std::strlen(label[i]), room));
  const std::vector<int> positions = r->DataPositions();
  const int count = static_cast<int>(positions.size());
  *dataType = r->dataType + 1;
  r->GetTableKind(entityKind, locationCode);
  *localSystems = 0;
  for (int k = 0; k < count; ++k) {
    const DrCoordSystem* s = r->GetCoordSystem(k);
    if (s && s->kind != 0) *localSystems = 1;
  }
  const int ncomp = std::max(r->dataNcomp, 1);
  if (r->IsElementBased()) {
    *valueSets = ResUtlCountElemPositions(r, count, positions.data());
    // Sized by the upper limit from ResUtlCountElemPositions, as the packed layout used below has
    // no bound of its own.
    std::vector<float> scratch(static_cast<size_t>(*valueSets) * static_cast<size_t>(ncomp));
    std::vector<int> points(static_cast<size_t>(count));
    ResUtlExtractElemValues(r, count, positions.data(), 0, ncomp, scratch.data(), points.data(), minPositions,
                            maxPositions, 0);
  } else {
    *valueSets = count;
    std::vector<float> scratch(static_cast<size_t>(count) * static_cast<size_t>(ncomp));
    ResUtlExtractNodalValues(r, count, positions.data(), ncomp, scratch.data(), minPositions, maxPositions);
    // Nodal values have no points, so the second half of the 12 entries is cleared to give both
    // kinds of result the same output.
    std::fill(minPositions + 6, minPositions + 12, 0);
    std::fill(maxPositions + 6, maxPositions + 12, 0);
  }
  ResUtlReleaseResult(r);
  return 0;
}

// A positive position is the id of a stored element position, and zero or a negative one is a node
// of the element: 0 is the first node and -3 the fourth. Mode 1 gives the parametric coordinates
// and mode 0 the model coordinates; other modes leave the location untouched and return 0.
int ResUtlGetElemPosLoc(int elemId, int mode, int position, float location[4]) {
  int elemPosition = -1, shape = 0, nodes = 0;
  const ElemParamPoint* layout = nullptr;
  // Parametric coordinates of a stored position do not depend on the element, so the element is
  // not looked up and its id may be anything in that case.
  if (!(mode != 0 && position > 0)) {
    if (const int rc = FEMIndexValidate(); rc != 0) return rc;
    elemPosition = FEMIndexElemPosition(elemId);
    const FEMIndex* index = FEMIndexGet();
    if (elemPosition < 0 || !index) return RESUTL_STS_NO_ELEMENTS;
    shape = index->elemShapes[static_cast<size_t>(elemPosition)] + 3;
    nodes = FEMIndexElemNodeCount(elemPosition);
    ElemTopoNodeLayout(shape, nodes, &layout);
  }
  float parametric[4] = {};
  if (position > 0) {
    ElemPosRec rec{};
    rec.id = position;
    if (DbGetElemPosition(&rec) != 0) {
      std::fill(location, location + 4, 0.0f);
      return RESUTL_STS_BAD_ELEM_LOCATION;
    }
    std::copy(rec.coordinates, rec.coordinates + 4, parametric);
  } else {
    const int node = -position;
    // Also catches an element without a known node layout, for which no parametric coordinates can
    // be given.
    if (!layout || node >= nodes) {
      std::fill(location, location + 4, 0.0f);
      return RESUTL_STS_BAD_ELEM_LOCATION;
    }
    std::copy(layout[node], layout[node] + 4, parametric);
  }
  if (mode == 1) {
    std::copy(parametric, parametric + 4, location);
    return 0;
  }
  if (mode != 0) return 0;
  location[3] = 0.0f;
  int count = 0;
  const float* xyz = DrGetElemNodeCoords(elemPosition, &count);
  if (!xyz) return RESUTL_STS_NO_ELEMENTS;
  if (position <= 0) {
    // The coordinates lie in triples per node, so position -2 reads entries 6 to 8.
    std::copy(xyz + 3 * -position, xyz + 3 * -position + 3, location);
    return 0;
  }
  int setNodes = 0;
  const ElemShapeFn* set = nullptr;
  ElemTopoShapeFunctions(shape, nodes, &setNodes, &set);
  location[0] = location[1] = location[2] = 0.0f;
  // The point is the sum of the node coordinates weighted by the shape functions there: two
  // weights of 0.5 on nodes at x = 0 and x = 10 give x = 5. The loop stops at the smaller count,
  // so neither table is read past its end.
  for (int i = 0; set && i < std::min(setNodes, count); ++i) {
    const float n = set[i](parametric);
    for (int c = 0; c < 3; ++c) location[c] += n * xyz[3 * i + c];
  }
  return 0;
}

int ResUtlCGetElemPosLoc(int elemId, int mode, int position, float location[4]) {
  return ResUtlGetElemPosLoc(elemId, mode, position, location);
}

// Collects the entities of the result's own list and converts them to a pick list text. A result
// without a list, or with an empty one, gives the nothing-found status and an empty text.
int ResUtlGetResultEntities(const int ids[5], std::string* text) {
  text->clear();
  int st = 0;
  DrDataObject* o = ResUtlGetResult(ids, nullptr, nullptr, "Real", 0.0f, &st);
  if (!o) return st;
  DrDataObject* r = ResUtlApplyComplexForm(o, "Real", 0.0f, &st);
  if (!r) return st;
  const FEMEntityList* list = r->entityList;
  std::vector<int> records;
  const int kind = dynamic_cast<const NodeEntityList*>(list) ? 1 : 2;
  if (list) {
    try {
      records.reserve(6 * static_cast<size_t>(list->Count()));
      FEMEntityListIter it{};
      // Each entity takes six integers, which is why the number of records below is the size
      // divided by 6. A negative id ends the iteration.
      for (int id = list->NextId(&it); id >= 0; id = list->NextId(&it))
        records.insert(records.end(), {4, kind, id, 0, 0, 0});
    } catch (const std::bad_alloc&) {
      ResUtlReleaseResult(r);
      return RESUTL_STS_NO_MEMORY;
    }
  }
  // The ids have been copied, so the result can go before the conversion starts.
  ResUtlReleaseResult(r);
  if (records.empty()) return RESUTL_STS_NOTHING_FOUND;
  char* out = nullptr;
  int length = 0;
  const int status = AppPicklistToString(records.data(), static_cast<int>(records.size() / 6), 0, &out, &length);
  // The buffer is freed whenever one was returned, even if the conversion reported a failure.
  if (out) {
    if (status == 0) text->assign(out, static_cast<size_t>(length));
    MEM_FREE(MEM_APPL_LP, out);
  }
  return status;
}

namespace {

// The script counterpart of resNodalRequest: the nodes come as list text and the outputs are
// allocated here. Unknown nodes keep their rows of zeros. *count is set as soon as the list is
// read, so it can be positive although a later step fails.
int resScriptNodal(const int ids[5], const char* list, const char* derivation, const char* coordinate,
                   const char* avgMethod, const char* avgDomain, const char* extrapolation, const char* complexForm,
                   float angle, int targetCount, const char* const* targetNames, bool targets, int* dataType,
                   int* count, SmValue* nodeIds, SmValue* values, int* minPositions, int* maxPositions) {
  *count = 0;
  ResUtlIdList nodes;
  ResUtlIdListInit(&nodes);
  nodes.kind = 1;
  int st = ResUtlListParse(list ? list : "", &nodes);
  if (st == RES_UTL_STS_NO_IDS || (st == 0 && nodes.count <= 0)) st = RESUTL_STS_NO_NODES;
  if (st != 0) {
    ResUtlIdListFree(&nodes);
    return st;
  }
  const int n = nodes.count;
  *count = n;
  // Each return from here on goes through this, so that the parsed id list is freed exactly once.
  auto done = [&](int status) {
    ResUtlIdListFree(&nodes);
    return status;
  };
  DrOpCoerce record{};
  st = ResUtlBuildRequestOp("Nodal", derivation, coordinate, avgMethod, avgDomain, extrapolation, &record);
  if (st != 0) return done(st);
  std::unique_ptr<FEMEntityList> nodeList, elemList;
  if (targets && record.avgDomain == kResTargetDomain) {
    st = ResUtlNodalTargetLists(n, nodes.ids, targetCount, targetNames, &nodeList, &elemList);
    if (st != 0) return done(st);
  }
  DrDataObject* o = ResUtlGetResult(ids, nodeList.get(), elemList.get(), complexForm, angle, &st);
  if (!o) return done(st);
  std::vector<int> positions(static_cast<size_t>(n));
  ResUtlEntityPositions(1, n, nodes.ids, positions.data());
  o = ResUtlApplyNodalRequest(o, record, &st);
  if (!o) return done(st);
  DrDataObject* r = ResUtlApplyComplexForm(o, complexForm, angle, &st);
  if (!r) {
    ResUtlReleaseResult(o);
    return done(st);
  }
  *dataType = r->dataType + 1;
  const int components = std::max(r->dataNcomp, 1);
  // Pairs of lower and upper bound, one per dimension. A result with one component uses the first
  // pair only and becomes a plain vector, and the node ids reuse that pair.
  const int bounds[4] = {1, n, 1, components};
  if (!values || SmVirtualAllocate(values, components == 1 ? 1 : 2, bounds) != 0 || !SmSymbDataPtr(values)) {
    ResUtlReleaseResult(r);
    return done(RESUTL_STS_NO_MEMORY);
  }
  ResUtlExtractNodalValues(r, n, positions.data(), components, static_cast<float*>(SmSymbDataPtr(values)), minPositions,
                           maxPositions);
  ResUtlReleaseResult(r);
  if (!nodeIds || SmVirtualAllocate(nodeIds, 1, bounds) != 0 || !SmSymbDataPtr(nodeIds))
    return done(RESUTL_STS_NO_MEMORY);
  std::memcpy(SmSymbDataPtr(nodeIds), nodes.ids, sizeof(int) * static_cast<size_t>(n));
  return done(0);
}

}  // namespace

int ResUtlExtractNodal(const int ids[5], const char* list, const char* derivation, const char* coordinate,
                       const char* avgMethod, const char* avgDomain, const char* extrapolation, const char* complexForm,
                       float angle, int* dataType, int* count, SmValue* nodeIds, SmValue* values, int* minPositions,
                       int* maxPositions) {
  return resScriptNodal(ids, list, derivation, coordinate, avgMethod, avgDomain, extrapolation, complexForm, angle, 0,
                        nullptr, false, dataType, count, nodeIds, values, minPositions, maxPositions);
}

int ResUtlExtractNodalTargets(const int ids[5], const char* list, const char* derivation, const char* coordinate,
                              const char* avgMethod, const char* avgDomain, const char* extrapolation,
                              const char* complexForm, float angle, int targetCount, const char* const* targetNames,
                              int* dataType, int* count, SmValue* nodeIds, SmValue* values, int* minPositions,
                              int* maxPositions) {
  return resScriptNodal(ids, list, derivation, coordinate, avgMethod, avgDomain, extrapolation, complexForm, angle,
                        targetCount, targetNames, true, dataType, count, nodeIds, values, minPositions, maxPositions);
}

bool ResUtlScriptArray(SmValue* cell, int dims, const int* bounds) {
  return cell && SmVirtualAllocate(cell, dims, bounds) == 0 && SmSymbDataPtr(cell);
}

// The list is initialised before anything can fail, so callers may free it after any return.
// Unknown elements refuse the request, while unknown nodes stay in the positions as negative
// entries.
int ResUtlParseEntities(int kind, const char* list, ResUtlIdList* entities, std::vector<int>* positions) {
  ResUtlIdListInit(entities);
  entities->kind = kind;
  const int empty = kind == 1 ? RESUTL_STS_NO_NODES : RESUTL_STS_NO_ELEMENTS;
  int st = ResUtlListParse(list ? list : "", entities);
  if (st == RES_UTL_STS_NO_IDS || (st == 0 && entities->count <= 0)) return empty;
  if (st != 0) return st;
  positions->assign(static_cast<size_t>(entities->count), -1);
  ResUtlEntityPositions(kind, entities->count, entities->ids, positions->data());
  if (kind == 2)
    for (int p : *positions)
      if (p < 0) return RESUTL_STS_NO_ELEMENTS;
  return 0;
}

// Values come out packed, one row per point, with pointsPerElement telling where each element
// ends: counts of 4 and 3 mean that rows 1 to 4 belong to the first element and rows 5 to 7 to the
// second.
int ResUtlExtractElem(const int ids[5], const char* list, const char* derivation, const char* location,
                      const char* coordinate, const char* avgMethod, const char* avgDomain, const char* extrapolation,
                      const char* complexForm, float angle, int* dataType, int* locationCode, int* count,
                      SmValue* elemIds, SmValue* pointsPerElement, SmValue* values, int* minPositions,
                      int* maxPositions) {
  *count = 0;
  char name[16] = {};
  int dataLocation = 0;
  int st = ResUtlElemLocationName(location ? location : "", name, &dataLocation);
  if (st != 0) return st;
  // Stays uninitialised until ResUtlParseEntities runs, so the early return above must not go
  // through done.
  ResUtlIdList elems;
  std::vector<int> positions;
  auto done = [&](int status) {
    ResUtlIdListFree(&elems);
    return status;
  };
  if ((st = ResUtlParseEntities(2, list, &elems, &positions)) != 0) return done(st);
  const int n = elems.count;
  *count = n;
  DrOpCoerce record{};
  st = ResUtlBuildRequestOp(name, derivation, coordinate, avgMethod, avgDomain, extrapolation, &record);
  if (st != 0) return done(st);
  DrDataObject* r = ResUtlElemRequestResult(ids, n, positions.data(), record, complexForm, angle, &st);
  if (!r) return done(st);
  *dataType = r->dataType + 1;
  *locationCode = DrGetLocationCode(r->dataLocation);
  const int components = std::max(r->dataNcomp, 1);
  const int total = ResUtlCountElemPositions(r, n, positions.data());
  // No points means no rows to allocate, and the request ends as one without elements.
  if (total <= 0) {
    ResUtlReleaseResult(r);
    return done(RESUTL_STS_NO_ELEMENTS);
  }
  const int valueBounds[4] = {1, total, 1, components}, countBounds[2] = {1, n};
  if (!ResUtlScriptArray(values, components == 1 ? 1 : 2, valueBounds) ||
      !ResUtlScriptArray(pointsPerElement, 1, countBounds)) {
    ResUtlReleaseResult(r);
    return done(RESUTL_STS_NO_MEMORY);
  }
  ResUtlExtractElemValues(r, n, positions.data(), 0, components, static_cast<float*>(SmSymbDataPtr(values)),
                          static_cast<int*>(SmSymbDataPtr(pointsPerElement)), minPositions, maxPositions, 0);
  ResUtlReleaseResult(r);
  if (!ResUtlScriptArray(elemIds, 1, countBounds)) return done(RESUTL_STS_NO_MEMORY);
  std::memcpy(SmSymbDataPtr(elemIds), elems.ids, sizeof(int) * static_cast<size_t>(n));
  return done(0);
}

// The script counterpart of ResUtlCExtractElemPosIds, with the ids packed behind each other
// instead of in fixed rows. An element without data adds nothing and has a count of 0.
int ResUtlExtractElemPosIds(const int ids[5], const char* list, int* count, SmValue* elemIds,
                            SmValue* positionsPerElement, SmValue* positionIds) {
  *count = 0;
  ResUtlIdList elems;
  std::vector<int> positions;
  auto done = [&](int status) {
    ResUtlIdListFree(&elems);
    return status;
  };
  if (const int st = ResUtlParseEntities(2, list, &elems, &positions)) return done(st);
  const int n = elems.count;
  *count = n;
  int st = 0;
  DrDataObject* r = ResUtlGetRealResult(ids, &st);
  if (!r) return done(st);
  if (!r->IsElementBased()) {
    ResUtlReleaseResult(r);
    return done(RESUTL_STS_REQUEST_MISFIT);
  }
  // The number of value rows in the whole result: 240 values of 6 components give room for 40 ids.
  // At least one entry is allocated, so the script array is not empty.
  const int room = std::max(r->valueCount / std::max(r->dataNcomp, 1), 1);
  const int countBounds[2] = {1, n}, roomBounds[2] = {1, room};
  if (!ResUtlScriptArray(elemIds, 1, countBounds) || !ResUtlScriptArray(positionsPerElement, 1, countBounds) ||
      !ResUtlScriptArray(positionIds, 1, roomBounds)) {
    ResUtlReleaseResult(r);
    return done(RESUTL_STS_NO_MEMORY);
  }
  std::memcpy(SmSymbDataPtr(elemIds), elems.ids, sizeof(int) * static_cast<size_t>(n));
  int* per = static_cast<int*>(SmSymbDataPtr(positionsPerElement));
  int* out = static_cast<int*>(SmSymbDataPtr(positionIds));
  std::fill(per, per + n, 0);
  std::fill(out, out + room, 0);
  int written = 0;
  for (int j = 0; j < n; ++j) {
    const int position = positions[static_cast<size_t>(j)];
    const DrDataPattern* p =
        r->GetEntityData(position) ? static_cast<DrElDataObject*>(r)->GetElementPattern(position) : nullptr;
    if (!p) continue;
    // Clipped to the room left, since an element listed twice uses its room twice. The count then
    // gives the ids really written.
    const int k = std::min(p->pointCount, room - written);
    per[j] = k;
    for (int i = 0; i < k; ++i) out[written + i] = p->pointIds ? p->pointIds[i] : 0;
    written += k;
  }
  ResUtlReleaseResult(r);
  return done(0);
}

// Runs the script form into three scratch symbols and copies their contents into plain arrays.
// These come from MEM_APPL_RES and belong to the caller after success; on failure the three
// pointers stay null.
int ResUtlExtractElemToArrays(const int ids[5], const char* list, const char* derivation, const char* location,
                              const char* coordinate, const char* avgMethod, const char* avgDomain,
                              const char* extrapolation, const char* complexForm, float angle, int* dataType,
                              int* locationCode, int* count, int** elemIds, int** pointsPerElement, float** values,
                              int* minPositions, int* maxPositions) {
  *elemIds = nullptr;
  *pointsPerElement = nullptr;
  *values = nullptr;
  *count = 0;
  const int one[1] = {1};
  const SmVirtualPSymDesc descs[3] = {
      {"ids_ptr", 3, 1, one, nullptr}, {"nres_ptr", 3, 1, one, nullptr}, {"res_ptr", 4, 1, one, nullptr}};
  SmValue* cells[3] = {};
  // Serves each exit, also one where only some symbols exist: null cells are skipped. The data is
  // freed before its symbol is deleted.
  auto freeScratch = [&]() {
    for (int i = 0; i < 3; ++i)
      if (cells[i]) {
        SmVirtualFree(cells[i], 1);
        SmSymbDeleteGlobal(descs[i].name);
      }
  };
  for (int i = 0; i < 3; ++i)
    if (!(cells[i] = SmVirtualPSymCreate(&descs[i]))) {
      freeScratch();
      return RESUTL_STS_NO_MEMORY;
    }
  int st =
      ResUtlExtractElem(ids, list, derivation, location, coordinate, avgMethod, avgDomain, extrapolation, complexForm,
                        angle, dataType, locationCode, count, cells[0], cells[1], cells[2], minPositions, maxPositions);
  if (st != 0) {
    freeScratch();
    return st;
  }
  // The number of values is not returned by ResUtlExtractElem, so it is taken from the byte size
  // of the cell: 96 bytes are 24 floats.
  const long long n = *count, total = SmValueDataSize(cells[2]) / static_cast<long long>(sizeof(float));
  auto* e = static_cast<int*>(MEM_ALLOC(MEM_APPL_RES, static_cast<size_t>(n) * sizeof(int)));
  auto* p = static_cast<int*>(MEM_ALLOC(MEM_APPL_RES, static_cast<size_t>(n) * sizeof(int)));
  auto* v = static_cast<float*>(MEM_ALLOC(MEM_APPL_RES, static_cast<size_t>(total) * sizeof(float)));
  // A partial success is undone completely, so the caller gets either all three arrays or none.
  if (!e || !p || !v) {
    if (e) MEM_FREE(MEM_APPL_RES, e);
    if (p) MEM_FREE(MEM_APPL_RES, p);
    if (v) MEM_FREE(MEM_APPL_RES, v);
    freeScratch();
    return RESUTL_STS_NO_MEMORY;
  }
  std::memcpy(e, SmSymbDataPtr(cells[0]), static_cast<size_t>(n) * sizeof(int));
  std::memcpy(p, SmSymbDataPtr(cells[1]), static_cast<size_t>(n) * sizeof(int));
  std::memcpy(v, SmSymbDataPtr(cells[2]), static_cast<size_t>(total) * sizeof(float));
  freeScratch();
  *elemIds = e;
  *pointsPerElement = p;
  *values = v;
  return 0;
}

int ResUtlGetResultsCids(const int ids[5], int kind, int count, const int* entityIds, SmValue* codes) {
  // Tested before the allocation, so that a wrong kind or an empty list does not touch the script
  // value.
  if (kind != 1 && kind != 2) return RESUTL_STS_BAD_ENTITY_KIND;
  if (count <= 0 || !entityIds) return kind == 1 ? RESUTL_STS_NO_NODES : RESUTL_STS_NO_ELEMENTS;
  const int bounds[2] = {1, count};
  if (!ResUtlScriptArray(codes, 1, bounds)) return RESUTL_STS_NO_MEMORY;
  return ResUtlCGetResultsCids(ids, kind, count, entityIds, static_cast<int*>(SmSymbDataPtr(codes)));
}

// Takes the load case, result case, primary and secondary id, in this order, from one array.
int ResUtlCGetResultType(const int ids[4], int* dataType) {
  return ResUtlGetResultType(ids[0], ids[1], ids[2], ids[3], dataType);
}
