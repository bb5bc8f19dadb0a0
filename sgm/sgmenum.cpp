// Enumeration and counting of geometry entities, by relation, form, company
// of origin and group.
#include "sgm/sgmenum.h"

#include <algorithm>
#include <vector>

#include "db/fem/conn/dbconn.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/mpc/mpcint.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geomquery.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmstatus.h"

namespace {

// One row of routines per geometry kind, so that the walks and scans below are written once and a
// type code picks the row.
struct KindAccess {
  int type;      // entity type code
  int notFound;  // the status that ends the relation's walk
  int (*count)(int*);
  // Cursor pair: next reads the id that first, or the previous next, left in the same variable and
  // replaces it with the following one.
  int (*first)(int32_t*);
  int (*next)(int32_t*);
  int (*label)(int, int*);
  // Cursor pair within a group: nextInGroup takes the same two variables that firstInGroup filled,
  // so both must be kept unchanged between calls.
  int (*firstInGroup)(int32_t, int32_t*, int32_t*);
  int (*nextInGroup)(int32_t*, int32_t*);
};

// Each row needs its own notFound status, because collect takes that value as the normal end of
// the walk; with another kind's code a complete walk would be returned as a failure. The
// collectors dereference kindOfType's result for all six codes without a null test, so these rows
// must stay.
const KindAccess kKinds[] = {
    {1, 13000032, DbCountPoint, mDbGetFirstPoint, mDbGetNextPoint, DbGetPointLabelFromId, mDbGetFirstPointInGroup,
     mDbGetNextPointInGroup},
    {2, 13000097, DbCountCurve, mDbGetFirstCurve, mDbGetNextCurve, DbGetCurveLabelFromId, mDbGetFirstCurveInGroup,
     mDbGetNextCurveInGroup},
    {3, 13000122, DbCountSurface, mDbGetFirstSurface, mDbGetNextSurface, DbGetSurfaceLabelFromId,
     mDbGetFirstSurfaceInGroup, mDbGetNextSurfaceInGroup},
    {4, 13000098, DbCountSolid, mDbGetFirstSolid, mDbGetNextSolid, DbGetSolidLabelFromId, mDbGetFirstSolidInGroup,
     mDbGetNextSolidInGroup},
    {174, 13000220, DbCountPlane, mDbGetFirstPlane, mDbGetNextPlane, DbGetPlaneLabelFromId, mDbGetFirstPlaneInGroup,
     mDbGetNextPlaneInGroup},
    {175, 13000107, DbCountVector, mDbGetFirstVector, mDbGetNextVector, DbGetVectorLabelFromId,
     mDbGetFirstVectorInGroup, mDbGetNextVectorInGroup},
};

// Linear search by type code. The result is null for codes outside the table, such as the
// finite-element kinds 123 or 161, so callers that pass a caller's kind on must test it.
const KindAccess* kindOfType(int type) {
  for (const KindAccess& k : kKinds)
    if (k.type == type) return &k;
  return nullptr;
}

// The kind of a form as the form routines take it.
const KindAccess* kindOfForm(int form) {
  // The tests run from narrow ranges to a catch-all: 10 gives the point row, 105 curve, 1035
  // surface, and whatever is left, such as 2005, solid. The result therefore is never null.
  if (form <= 100) return kindOfType(1);
  if (form >= 101 && form <= 121) return kindOfType(2);
  if (form >= 1001 && form <= 1050) return kindOfType(3);
  return kindOfType(4);
}

// Every id of the relation, ascending: the walk's not-found end is success.
int collect(const KindAccess& k, std::vector<int32_t>* ids) {
  ids->clear();
  int32_t id = 0;
  // The loop has no condition of its own; it ends through the status test. On a failure the ids
  // gathered so far stay in the vector.
  for (int st = k.first(&id);; st = k.next(&id)) {
    // Both the kind's own code and the general no-record status mean the end. An empty relation,
    // where the first call already gives one of them, yields 0 and an empty list.
    if (st) return st == k.notFound || st == DB_STS_REL_NO_RECORD ? 0 : st;
    ids->push_back(id);
  }
}

// The ids pass through a vector because their number is known only after the walk. list->count is
// output only and is not read as a capacity, so the caller must size list->ids beforehand.
int collectInto(const KindAccess& k, SgmIdList* list) {
  std::vector<int32_t> ids;
  const int st = collect(k, &ids);
  std::copy(ids.begin(), ids.end(), list->ids);
  list->count = static_cast<int>(ids.size());
  return st;
}

// The label of an entity: a negative label is a label too.
int labelOf(const KindAccess& k, int id, int* label) {
  // A missing label is not an error, otherwise one unlabelled entity would stop a whole scan.
  // scanKind sets its label to 0 before the call, so a lookup that leaves it alone reads as not
  // positive.
  const int st = k.label(id, label);
  return st == DB_STS_GEOM_NO_LABEL ? 0 : st;
}

// Runs test(id, company, form, label) over every entity of the kind; the
// first failing lookup is reported and returned.
template <typename Test>
int scanKind(const KindAccess& k, Test test) {
  // The count only decides whether to walk at all; the number of entities tested comes from
  // collect.
  int n = 0;
  (void)k.count(&n);
  if (n <= 0) return 0;
  // The walk is finished before the first company or label lookup, so no relation cursor is in use
  // while these run.
  std::vector<int32_t> ids;
  if (int st = collect(k, &ids)) return SGM_REPORT("status", st);
  for (int32_t id : ids) {
    int company = 0, form = 0, status = 0, label = 0;
    SgmDbGetCompanyOfOrigin(k.type, id, &company, &form, &status);
    // Stopping here leaves what test has already stored: the public scans keep the partial count
    // and ids when they return a nonzero status.
    if (status) return SGM_REPORT("status", status);
    if ((status = labelOf(k, id, &label))) return SGM_REPORT("status", status);
    test(id, company, form, label);
  }
  return 0;
}

// These kinds have no row in kKinds and no labels, so the group routines treat them apart.
bool isFemKind(int kind) { return kind == 123 || kind == 124 || kind == 161 || kind == 179; }

// The ids of a finite-element kind in the group, ascending.
int femGroupIds(int group, int kind, std::vector<int>* ids) {
  int n = 0;
  int st = 0;
  ids->clear();
  switch (kind) {
    case 123:
      // One return serves two cases: a failed count gives its status, an empty group gives 0 with
      // ids left empty. Past it n is positive, so the lister gets a buffer of exactly n entries.
      if ((st = DbFCountNodesInGroup(group, &n)) || n <= 0) return st;
      ids->resize(static_cast<size_t>(n));
      st = DbFGetAllNodeIdsInGroup(n, group, ids->data());
      break;
    case 124:
      if ((st = DbFCountElemsInGroup(group, &n)) || n <= 0) return st;
      ids->resize(static_cast<size_t>(n));
      st = DbFGetElemIdsInGroup(n, group, ids->data());
      break;
    case 161: {
      std::vector<int32_t> mpcs;
      // This lister fills a vector of its own, so no count is needed first.
      st = dbMpcGroupMembers(group, &mpcs);
      ids->assign(mpcs.begin(), mpcs.end());
      break;
    }
    case 179:
      if ((st = DbCountConnectorsInGroup(group, &n)) || n <= 0) return st;
      ids->resize(static_cast<size_t>(n));
      st = DbGetConnectorIdsInGroup(n, group, ids->data());
      break;
    default:
      break;
  }
  // SgmDbGetGroupEntities cuts the list after this sort, so a short n receives the lowest ids:
  // members 9, 2, 5 with n = 2 give 2 and 5.
  std::sort(ids->begin(), ids->end());
  return st;
}

// The group's members of a geometry kind in index order.
std::vector<int32_t> geomGroupIds(int group, const KindAccess& k) {
  std::vector<int32_t> ids;
  int32_t member = 0, value = 0;
  // Any nonzero status ends the walk, and the members found up to then are the result; no status
  // reaches the caller.
  for (int st = k.firstInGroup(group, &member, &value); st == 0; st = k.nextInGroup(&member, &value))
    ids.push_back(member);
  return ids;
}

// Ids and labels of the group's entities of a kind, through the group's name.
int groupMembersByName(const char* name, int type, std::vector<int>* ids, std::vector<int>* labels) {
  // Count first, then fill: the vectors have exactly count entries, and the same count is passed
  // on as the limit. Both start as zeros, so an entry the second call does not fill has label 0
  // and is dropped by callers that want positive labels.
  int count = 0;
  if (int st = SgmDbCountGroupEntitiesByName(name, type, &count)) return st;
  ids->assign(static_cast<size_t>(count), 0);
  labels->assign(static_cast<size_t>(count), 0);
  if (count == 0) return 0;
  return SgmDbGetGroupEntitiesByName(name, type, count, ids->data(), labels->data());
}

}  // namespace

// The six collectors differ only in the row they pick; the literal codes are all in kKinds, so the
// dereference is valid.
int SgmDbCollectPointIds(SgmIdList* list) { return collectInto(*kindOfType(1), list); }
int SgmDbCollectCurveIds(SgmIdList* list) { return collectInto(*kindOfType(2), list); }
int SgmDbCollectSurfaceIds(SgmIdList* list) { return collectInto(*kindOfType(3), list); }
int SgmDbCollectIds(SgmIdList* list) { return collectInto(*kindOfType(4), list); }
int SgmDbCollectPlaneIds(SgmIdList* list) { return collectInto(*kindOfType(174), list); }
int SgmDbCollectVectorIds(SgmIdList* list) { return collectInto(*kindOfType(175), list); }
int SgmDbGetSolidCount(int* count) { return DbCountSolid(count); }

// *count doubles as the write index, so it must be 0 before the scan, and ids needs room for every
// solid with a positive label.
int SgmDbGetSolidIds(int* ids, int* count) {
  *count = 0;
  return scanKind(*kindOfType(4), [&](int id, int, int, int label) {
    if (label > 0) ids[(*count)++] = id;
  });
}

// The form is used twice: first to choose the relation, then to match exactly. Form 105 walks all
// curves and counts those whose form word is 105.
int SgmDbGetTypeEntityNum(int form, int* count) {
  *count = 0;
  return scanKind(*kindOfForm(form), [&](int, int, int f, int label) {
    if (f == form && label > 0) ++*count;
  });
}

// Same scan as SgmDbGetTypeEntityNum, with the company word in place of the label test, so
// unlabelled entities are counted too.
int SgmDbGetNumEntityTypes(int company, int form, int* count) {
  *count = 0;
  return scanKind(*kindOfForm(form), [&](int, int c, int f, int) {
    if (c == company && f == form) ++*count;
  });
}

int SgmDbGetEntityByType(int form, int* ids, int* count) {
  *count = 0;
  int type = 0;
  // Unlike kindOfForm this mapping has no catch-all: 20 and 30 lead to planes and vectors, and a
  // form such as 50 or 1500 leaves type at 0 and is refused before any relation is walked.
  if (form == 10)
    type = 1;
  else if (form == 20)
    type = 174;
  else if (form == 30)
    type = 175;
  else if (form >= 101 && form <= 121)
    type = 2;
  else if (form >= 1001 && form <= 1050)
    type = 3;
  else if (form >= 2001 && form <= 2020)
    type = 4;
  if (!type) return SGM_REPORT("MSG_SGM_NO_BLOB_PROVIDED", SGM_STS_BAD_INPUT);
  return scanKind(*kindOfType(type), [&](int id, int, int f, int label) {
    if (f == form && label > 0) ids[(*count)++] = id;
  });
}

// Finite-element kinds write ids only and leave labels untouched; geometry kinds fill both arrays,
// entry i of one belonging to entry i of the other.
int SgmDbGetGroupEntities(int group, int kind, int n, int* ids, int* labels) {
  if (isFemKind(kind)) {
    std::vector<int> all;
    if (int st = femGroupIds(group, kind, &all)) return st;
    // n is raised to at least 0 before the cast, since a negative value would turn into a huge
    // unsigned limit. Five members with n = 3 give 3 entries, with n = -1 none.
    const size_t m = std::min(all.size(), static_cast<size_t>(std::max(n, 0)));
    std::copy(all.begin(), all.begin() + static_cast<long>(m), ids);
    return 0;
  }
  const KindAccess* k = kindOfType(kind);
  // An unknown kind is not an error: the arrays stay as they were, and SgmDbCountGroupEntities
  // gives 0 for the same kind.
  if (!k) return 0;
  const std::vector<int32_t> members = geomGroupIds(group, *k);
  const size_t m = std::min(members.size(), static_cast<size_t>(std::max(n, 0)));
  for (size_t i = 0; i < m; ++i) {
    ids[i] = members[i];
    // A failing label lookup ends the call with the earlier entries already written.
    if (int st = labelOf(*k, members[i], &labels[i])) return st;
  }
  return 0;
}

// Only resolves the name; when that fails the arrays are not touched.
int SgmDbGetGroupEntitiesByName(const char* name, int kind, int n, int* ids, int* labels) {
  int group = 0;
  if (int st = DbFGetGroupIdByName(name, &group)) return st;
  return SgmDbGetGroupEntities(group, kind, n, ids, labels);
}

// Finite-element kinds are counted by the database, geometry kinds by the same group walk that
// SgmDbGetGroupEntities uses, so count and list agree for an unchanged group.
int SgmDbCountGroupEntities(int group, int kind, int* count) {
  *count = 0;
  switch (kind) {
    case 123:
      return DbFCountNodesInGroup(group, count);
    case 124:
      return DbFCountElemsInGroup(group, count);
    case 179:
      return DbCountConnectorsInGroup(group, count);
    case 161: {
      std::vector<int32_t> mpcs;
      const int st = dbMpcGroupMembers(group, &mpcs);
      *count = static_cast<int>(mpcs.size());
      return st;
    }
    default:
      break;
  }
  const KindAccess* k = kindOfType(kind);
  if (k) *count = static_cast<int>(geomGroupIds(group, *k).size());
  return 0;
}

// The count is cleared before the name lookup, so an unknown name leaves 0 and not an old value.
int SgmDbCountGroupEntitiesByName(const char* name, int kind, int* count) {
  *count = 0;
  int group = 0;
  if (int st = DbFGetGroupIdByName(name, &group)) return st;
  return SgmDbCountGroupEntities(group, kind, count);
}

// Goes from id to name because groupMembersByName works by name. *count is the write index, and
// ids needs room for the group's solids with a positive label.
void SgmDbGetSolIdsInGrp(int group, int* ids, int* count, int* status) {
  *count = 0;
  char name[256] = {};
  if ((*status = DbGetGroupNameById(group, name)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  std::vector<int> members, labels;
  if ((*status = groupMembersByName(name, 4, &members, &labels)) != 0) return;
  for (size_t i = 0; i < members.size(); ++i)
    if (labels[i] > 0) ids[(*count)++] = members[i];
}

// The position in the table is the slot, so the order of the entries is part of the result: 113
// gives 7, 120 gives 19, 1035 gives 47, and a form not listed, such as 111, gives -1.
int SgmIgesSlotOfForm(int form) {
  static const int kForms[48] = {102,  103,  104,  105,  106,  107,  108,  113,  1001, 1002, 1003, 1004,
                                 1005, 1006, 1012, 101,  109,  110,  112,  120,  1007, 1008, 1010, 1011,
                                 1013, 1014, 1015, 1016, 1017, 1019, 1021, 1022, 1023, 1024, 1025, 1026,
                                 1027, 1028, 114,  115,  116,  117,  1018, 1020, 1032, 1033, -1,   1035};
  // All solid forms from 2002 to 2013 share slot 46, whose table entry is only a placeholder that
  // keeps 1035 at slot 47.
  if (form >= 2002 && form <= 2013) return 46;
  for (int i = 0; i < 48; ++i)
    if (kForms[i] == form) return i;
  return -1;
}

int SgmDbCountIgesInGroup(int group, SgmIgesGroupCounts* counts) {
  // All 50 slots are cleared, though the forms reach only 0 to 47; the last two stay 0.
  std::fill(counts->slot, counts->slot + 50, 0);
  char name[256] = {};
  if (int st = DbGetGroupNameById(group, name)) return SGM_REPORT("status", st);
  // Curves, surfaces and solids in turn add to the same slots; a failure returns with the counts
  // made so far.
  for (int type : {2, 3, 4}) {
    std::vector<int> members, labels;
    if (int st = groupMembersByName(name, type, &members, &labels)) return SGM_REPORT("status", st);
    for (size_t i = 0; i < members.size(); ++i) {
      int company = 0, form = 0, status = 0;
      SgmDbGetCompanyOfOrigin(type, members[i], &company, &form, &status);
      if (status) return SGM_REPORT("status", status);
      const int slot = SgmIgesSlotOfForm(form);
      // Solid forms count only as solids; curve slots hold surfaces with a
      // curve form word only for form 120.
      if (labels[i] <= 0 || slot < 0) continue;
      if (type == 4 && slot != 46) continue;
      if (type != 4 && slot == 46) continue;
      // A surface with form 120 is counted in slot 19 together with curves of that form, while one
      // with form 110 is left out of slot 17.
      if (type == 3 && form >= 101 && form <= 121 && form != 120) continue;
      ++counts->slot[slot];
    }
  }
  return 0;
}

int SgmDbGetIgesInGroup(int group, int form, int* ids, int* count) {
  *count = 0;
  int type = 0;
  if (form >= 101 && form <= 121)
    type = 2;
  else if (form >= 1001 && form <= 1050)
    type = 3;
  else if (form == 20)
    type = 174;
  // Other forms, solids included, end here with count 0 before the group is looked up, so a bad
  // group id goes unnoticed for them.
  if (!type) return 0;
  char name[256] = {};
  if (int st = DbGetGroupNameById(group, name)) return SGM_REPORT("status", st);
  std::vector<int> members, labels;
  if (int st = groupMembersByName(name, type, &members, &labels)) return SGM_REPORT("status", st);
  // The group is listed by kind, so the form is compared member by member; ids needs room for all
  // matches.
  for (size_t i = 0; i < members.size(); ++i) {
    int company = 0, f = 0, status = 0;
    SgmDbGetCompanyOfOrigin(type, members[i], &company, &f, &status);
    if (status) return SGM_REPORT("status", status);
    if (f == form && labels[i] > 0) ids[(*count)++] = members[i];
  }
  return 0;
}
