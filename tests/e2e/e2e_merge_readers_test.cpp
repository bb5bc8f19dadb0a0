// A deck read into a database by the translator, then read as the merge
// database beside another open database: every merge reader gives the rows,
// with their ids, that the access functions give with that database opened
// directly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcmerge.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatlmodel.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/ppmerge.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/region/appregion.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "db/results/userdata/dbclientdata.h"
#include "db/util/dbfieldval.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergeclient.h"
#include "db/merge/dbmergefield.h"
#include "db/merge/dbmergelc.h"
#include "db/merge/dbmergecad.h"
#include "db/merge/dbmergemat.h"
#include "db/merge/dbmergeread.h"
#include "tests/db/util/dbtestutil.h"
#include "utilities/memory/mem.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

using E2mRows = std::vector<std::string>;

// Joins the values with a space after each one, the last included. Nine digits are enough to tell
// any two floats apart, so equal text means equal floats. The type matters: 0.1f prints as
// 0.100000001 but the double 0.1 prints as 0.1, so both sides of a comparison must pass the same
// type. That is why some callers cast to float first.
template <class... T>
std::string e2mRow(const T&... values) {
  // Char-sized arguments would be streamed as characters, so callers cast such flags and codes to
  // int before passing them in.
  std::ostringstream out;
  out.precision(9);
  ((out << values << ' '), ...);
  return out.str();
}

// Stops at the first NUL or after 32 characters, so a name that fills its 32-byte field without a
// terminator is still read within bounds.
std::string e2mName32(const char* name) {
  size_t n = 0;
  while (n < 32 && name[n]) ++n;
  return std::string(name, n);
}

// ---- rows of the merge readers -------------------------------------------------------------

std::string e2mMergeFrameRow(const pdmMergeCoordFrameRecord& f) {
  // The text must match e2mDirectFrames piece by piece, with the same labels, order and precision.
  // A field added here has to be added there as well.
  std::ostringstream out;
  out.precision(9);
  out << f.id << ' ' << f.label << ' ' << f.type << " o";
  // The transform is a 4 x 4 array stored row by row. The origin sits in the fourth row, at
  // indices 12, 13 and 14.
  for (int i = 0; i < 3; ++i) out << ' ' << f.transform[12 + i];
  out << " a";
  // The axes are the first three entries of the first three rows. Index 4 * i + j visits 0 1 2, 4
  // 5 6, 8 9 10 and skips the fourth column, which gives the nine numbers that the direct side
  // streams from its axes array.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out << ' ' << f.transform[4 * i + j];
  out << " ref " << f.refFrameId;
  // The sixteen reference numbers are written only for a frame that has a reference frame. The
  // direct side uses the same condition, so a matrix without a reference never enters the
  // comparison.
  if (f.refFrameId)
    for (double v : f.refTransform) out << ' ' << v;
  out << " nodes " << f.definingNodes[0] << ' ' << f.definingNodes[1] << ' ' << f.definingNodes[2];
  return out.str();
}

// A template because the merge record and DbGroupRecord are different types with the same member
// names. One body for both keeps the field order identical on the two sides.
template <class G>
std::string e2mGroupRow(const G& g) {
  // Precision stays at the stream default of six digits here, so matrix entries are compared less
  // finely than the values that go through e2mRow.
  std::ostringstream out;
  out << g.id << ' ' << e2mName32(g.name) << " m";
  for (float v : g.matrix) out << ' ' << v;
  out << ' ' << g.displayPropertyId << ' ' << g.visibility << ' ' << g.iconicRepresentation << ' ' << g.crntScalar
      << ' ' << g.crntResultVector << ' ' << g.crntNodeDeform << ' ' << g.color << ' ' << g.style << ' ' << g.precision
      << ' ' << g.vectorResultFlag << ' ' << g.vectorLoadFlag << ' ' << g.deformFlag << ' ' << g.groupLabelFlag;
  return out.str();
}

std::string e2mNodeRow(const DbNodeRecord& n) { return e2mRow(n.id, n.x, n.y, n.z, int(n.visible)); }

// Holds what the element record itself carries. The node list is appended by the callers, because
// the merge side follows record keys and the direct side uses a cursor. The row ends in a space,
// so the callers can add the word nodes directly.
std::string e2mElemHead(const DbElemRecord& e) {
  return e2mRow(e.id, int(e.topology), int(e.shape), int(e.nodeCount), int(e.visible), e.centre[0], e.centre[1],
                e.centre[2]);
}

// Gives three equal rows per frame when the reader is right: one from the walk, one from the
// lookup by id and one from the lookup by label. The direct side writes its single row three times
// to match.
E2mRows e2mMergeFrames() {
  E2mRows rows;
  EXPECT_EQ(pdmMergeFirstCoordFrame(), 0);
  // The records are copied out before any lookup is made, so the comparison does not depend on
  // whether a lookup reuses the walk's record or moves its position.
  std::vector<pdmMergeCoordFrameRecord> walked;
  while (pdmMergeCoordFrameRecord* f = pdmMergeNextCoordFrame()) walked.push_back(*f);
  for (const pdmMergeCoordFrameRecord& f : walked) {
    rows.push_back(e2mMergeFrameRow(f));
    pdmMergeCoordFrameRecord* byId = nullptr;
    EXPECT_EQ(pdmMergeGetCoordFrame(f.id, &byId), 0);
    rows.push_back(e2mMergeFrameRow(*byId));
    pdmMergeCoordFrameRecord* byLabel = nullptr;
    EXPECT_EQ(pdmMergeGetCoordFrameByLabel(f.label, &byLabel), 0);
    rows.push_back(e2mMergeFrameRow(*byLabel));
  }
  return rows;
}

// As with the frames, each group appears three times, from the walk, by id and by name. The rows
// of the separate name walk follow at the end. The groups keep the order of the walk, which has to
// be ascending by id because the direct side sorts its ids.
E2mRows e2mMergeGroups() {
  E2mRows rows;
  EXPECT_EQ(pdmMergeFirstGroup(), 0);
  std::vector<pdmMergeGroupRecord> walked;
  while (pdmMergeGroupRecord* g = pdmMergeNextGroup()) walked.push_back(*g);
  for (const pdmMergeGroupRecord& g : walked) {
    rows.push_back(e2mGroupRow(g));
    pdmMergeGroupRecord* byId = nullptr;
    EXPECT_EQ(pdmMergeGetGroup(g.id, &byId), 0);
    rows.push_back(e2mGroupRow(*byId));
    pdmMergeGroupRecord* byName = nullptr;
    EXPECT_EQ(pdmMergeGetGroupByName(e2mName32(g.name).c_str(), &byName), 0);
    rows.push_back(e2mGroupRow(*byName));
  }
  E2mRows names;
  // The name walk is started by the same call as the record walk. The first loop ran that walk to
  // its end, so it has to be started again here.
  EXPECT_EQ(pdmMergeFirstGroup(), 0);
  char name[32];
  while (pdmMergeNextGroupName(name) == 0) names.push_back("name " + e2mName32(name));
  // The order of the name walk is not part of the comparison, so both sides sort the names before
  // appending them.
  std::sort(names.begin(), names.end());
  rows.insert(rows.end(), names.begin(), names.end());
  return rows;
}

// Unlike the frames and groups, the lookup by id runs in the middle of the walk. A lookup that
// moved the walk position would therefore lose or repeat rows and show up in the comparison.
E2mRows e2mMergeNodes() {
  E2mRows rows;
  EXPECT_EQ(pdmMergeFirstNode(), 0);
  while (const void* rec = pdmMergeNextNode()) {
    const auto* n = static_cast<const DbNodeRecord*>(rec);
    rows.push_back(e2mNodeRow(*n));
    const void* byId = nullptr;
    EXPECT_EQ(pdmMergeGetNode(n->id, &byId), 0);
    // The pointers are compared, not the contents: walk and lookup must lead to the same record in
    // memory.
    EXPECT_EQ(byId, rec);
  }
  return rows;
}

E2mRows e2mMergeElements() {
  E2mRows rows;
  EXPECT_EQ(pdmMergeFirstElement(), 0);
  while (const void* rec = pdmMergeNextElement()) {
    const auto* e = static_cast<const DbElemRecord*>(rec);
    std::string r = e2mElemHead(*e) + "nodes";
    // The slot array and the node records it names are merge database rows.
    void* slots = nullptr;
    // The element holds a record key, not a pointer. The key has to be resolved through the merge
    // database, because the current database is a different one and the same page and offset there
    // would mean something else.
    EXPECT_EQ(pdmMergeAddressForRead(e->nodes, &slots), 0);
    for (int s = 0; s < e->nodeCount; ++s) {
      const RecordKey ref = static_cast<const RecordKey*>(slots)[s];
      int id = 0;
      // A key with page 0 and offset 0 is an empty slot. It is written as node 0 and not skipped,
      // so later nodes keep their position: slots holding 5, empty and 7 give "nodes 5 0 7".
      if (ref.page != 0 || ref.offset != 0) {
        void* node = nullptr;
        EXPECT_EQ(pdmMergeAddressForRead(ref, &node), 0);
        id = static_cast<const DbNodeRecord*>(node)->id;
      }
      r += " " + std::to_string(id);
    }
    rows.push_back(r);
    const void* byId = nullptr;
    EXPECT_EQ(pdmMergeGetElement(e->id, &byId), 0);
    EXPECT_EQ(byId, rec);
  }
  return rows;
}

// MPC: head, then per term (sub, term, dependent, coefficient, distinct nodes).
E2mRows e2mMergeMpcs() {
  // The row order is the contract with e2mDirectMpcs: the head, then the terms of the whole MPC,
  // then one row per sub-MPC.
  E2mRows rows;
  EXPECT_EQ(pdmMergeFirstMpc(), 0);
  while (pdmMergeMpcRecord* m = pdmMergeNextMpc()) {
    const auto* mpc = static_cast<const DbMpcRecord*>(m->mpc);
    // The constant is narrowed to float because DbGetMpc hands it out as a float on the direct
    // side. Printed as a double, a value such as 0.1 would give different text.
    rows.push_back(e2mRow("mpc", mpc->id, mpc->type, mpc->frame, static_cast<float>(mpc->constant), m->subMpcCount));
    // The counting functions look the MPC up again by id. They must agree with the counts in the
    // record, which also bound the loops below.
    EXPECT_EQ(pdmMergeCountMpcTerms(mpc->id), m->termCount);
    EXPECT_EQ(pdmMergeCountMpcNodes(mpc->id), m->nodeCount);
    EXPECT_EQ(pdmMergeCountSubMpcs(mpc->id), m->subMpcCount);
    // Groups the node records by (sub, term). The set drops repeated nodes and sorts the rest, so
    // records naming nodes 7, 4 and 7 for one term are written as " 4 7". The direct side writes
    // the nodes in the order it receives them.
    std::map<std::pair<int, int>, std::set<int>> nodes;
    for (int i = 0; i < m->nodeCount; ++i) {
      const auto* n = static_cast<const DbMpcNodeRecord*>(m->nodes[i]);
      EXPECT_EQ(n->mpc, mpc->id);
      nodes[{n->sub, n->term}].insert(n->node);
    }
    for (int i = 0; i < m->termCount; ++i) {
      const auto* t = static_cast<const DbMpcTermRecord*>(m->terms[i]);
      std::string r = e2mRow("term", t->sub, t->term, t->dependent, t->coefficient);
      for (int n : nodes[{t->sub, t->term}]) r += " " + std::to_string(n);
      rows.push_back(r);
    }
    for (int i = 0; i < m->subMpcCount; ++i)
      rows.push_back(e2mRow("sub", static_cast<const DbSubMpcRecord*>(m->subMpcs[i])->sub));
    // Freed last, because mpc and the node, term and sub-MPC pointers used above are all reached
    // through this record.
    pdmMergeFreeMpc(m);
  }
  return rows;
}

// The group ids are collected first, so that the member and count calls are made after the group
// walk has ended.
E2mRows e2mMergeMembers() {
  E2mRows rows;
  EXPECT_EQ(pdmMergeFirstGroup(), 0);
  std::vector<int> groups;
  while (pdmMergeGroupRecord* g = pdmMergeNextGroup()) groups.push_back(g->id);
  for (int g : groups) {
    // Starting at -1 keeps a failed count harmless: if the call leaves the value alone, the size
    // below wraps to 0 and the row loop does not run. With a valid count the extra element gives
    // an empty group a real buffer to pass.
    int count = -1;
    EXPECT_EQ(pdmMergeCountGroupMembers(g, &count), 0);
    std::vector<pdmMergeGroupMember> members(static_cast<size_t>(count) + 1);
    EXPECT_EQ(pdmMergeGetGroupMembers(g, members.data()), 0);
    for (int i = 0; i < count; ++i) rows.push_back(e2mRow(g, members[i].type, members[i].id, members[i].flag));
    int n = 0, e = 0, m = 0;
    EXPECT_EQ(pdmMergeCountNodesInGroup(g, &n), 0);
    EXPECT_EQ(pdmMergeCountElemsInGroup(g, &e), 0);
    EXPECT_EQ(pdmMergeCountMpcsInGroup(g, &m), 0);
    rows.push_back(e2mRow("counts", g, n, e, m));
  }
  return rows;
}

// Material: identity, models with their specification, property values,
// and the laminate of a laminate material.
E2mRows e2mMaterialRows(const pdmMergeMaterialRecord& m) {
  // Used for the record from the walk and for the one found by name, so the two can be compared as
  // whole row lists.
  E2mRows rows;
  rows.push_back(e2mRow("mat", m.id, m.name, m.category, m.linearity, m.directionality, m.materialType, m.description));
  for (int k = 0; k < m.modelCount; ++k)
    rows.push_back(e2mRow("model", m.modelIds[k], m.modelSpecs[k][0], m.modelSpecs[k][1], m.modelSpecs[k][2],
                          m.modelSpecs[k][3], m.modelSpecs[k][4], m.activeFlags[k]));
  for (int k = 0; k < m.propValueCount; ++k) rows.push_back(e2mRow("prop", m.propIds[k], m.fieldIds[k], m.values[k]));
  // The composite pointer is untyped, so the material type decides how it is read. Type 1 with a
  // non-null pointer is a laminate; other materials end after their property values.
  if (m.materialType == 1 && m.composite) {
    const auto* l = static_cast<const pdmMergeLaminateRecord*>(m.composite);
    rows.push_back(e2mRow("lam", l->convention, l->offset, l->offsetFlag, l->layerCount));
    for (int k = 0; k < l->layerCount; ++k) {
      rows.push_back(e2mRow("layer", l->componentIds[k], l->thicknesses[k], l->orientations[k]));
      // Layer ids are not written into the rows. Instead they must rise strictly from layer to
      // layer, which also rules out duplicates.
      if (k > 0) {
        EXPECT_LT(l->layerIds[k - 1], l->layerIds[k]);
      }
    }
  }
  return rows;
}

// For each material the full row list of the walk is compared with that of the lookup by name.
// Only the walk's rows are kept, so the direct side writes a material once and not three times as
// it does for frames and groups.
E2mRows e2mMergeMaterials() {
  E2mRows rows;
  EXPECT_EQ(pdmMergeFirstMaterial(), 0);
  while (pdmMergeMaterialRecord* m = pdmMergeNextMaterial()) {
    const E2mRows r = e2mMaterialRows(*m);
    rows.insert(rows.end(), r.begin(), r.end());
    pdmMergeMaterialRecord* byName = nullptr;
    EXPECT_EQ(pdmMergeGetMaterialByName(m->name, &byName), 0);
    if (byName) {
      EXPECT_EQ(e2mMaterialRows(*byName), r);
    }
    pdmMergeFreeMaterial(byName);
    pdmMergeFreeMaterial(m);
  }
  E2mRows names;
  // Restarts the walk that the loop above has used up, this time to read names only. They are
  // sorted because their order is not compared.
  EXPECT_EQ(pdmMergeFirstMaterial(), 0);
  char name[32];
  while (pdmMergeNextMaterialName(name) == 0) names.push_back(e2mRow("name", name));
  std::sort(names.begin(), names.end());
  rows.insert(rows.end(), names.begin(), names.end());
  rows.push_back(e2mRow("count", pdmMergeCountMaterials(), pdmMergeMinMaterialId(), pdmMergeMaxMaterialId()));
  return rows;
}

// Takes single values instead of a record, because the merge and the direct record name their
// members differently. Both sides call it, so the field order is fixed in one place. The text is
// cut at 32 characters in case it has no terminator.
std::string e2mPropValueRow(int rid, int pid, int mid, int type, int iv, const float* r, const char* c, int nid,
                            int cid, int fid, int sid) {
  return e2mRow("pv", rid, pid, mid, type, iv, r[0], r[1], r[2], std::string(c, strnlen(c, 32)), nid, cid, fid, sid);
}

// Property values of every region (ids up to 1000 probed), then the geometry
// associations and analysis ids of every node and element.
E2mRows e2mMergeValuesAndGeometry() {
  // The merge reader hands out values per region and the direct side walks them in one pass. The
  // rows agree only if that pass delivers the regions in ascending id order, as this probe does.
  E2mRows rows;
  for (int rid = 1; rid <= 1000; ++rid) {
    const int n = pdmMergeCountPropValues(rid);
    if (n == 0) continue;
    pdmMergePropValueRecord* values = nullptr;
    // The reader allocates the array and the caller owns it, hence the MEM_FREE once the rows are
    // made. The count obtained above is passed in, and regions with none were skipped, so an empty
    // array is not requested.
    EXPECT_EQ(pdmMergeGetPropValues(rid, n, &values), 0);
    for (int k = 0; k < n; ++k) {
      const pdmMergePropValueRecord& v = values[k];
      rows.push_back(e2mPropValueRow(rid, v.propertyId, v.materialId, v.dataType, v.intValue, v.realValues, v.charValue,
                                     v.nodeId, v.frameId, v.fieldId, v.sectionId));
    }
    MEM_FREE(7, values);
  }
  EXPECT_EQ(pdmMergeFirstNode(), 0);
  // Node and element ids are gathered in two complete walks first, and the lookups by id follow.
  // The rows keep the order of the walks.
  std::vector<int> nodes, elems;
  while (const void* rec = pdmMergeNextNode()) nodes.push_back(static_cast<const DbNodeRecord*>(rec)->id);
  EXPECT_EQ(pdmMergeFirstElement(), 0);
  while (const void* rec = pdmMergeNextElement()) elems.push_back(static_cast<const DbElemRecord*>(rec)->id);
  for (int id : nodes) {
    // The outputs start at -1 so that a value the reader leaves unset stands out in the row and is
    // not mistaken for a plausible 0.
    int type = -1, geometry = -1, analysis = -1, reference = -1;
    float at[3];
    EXPECT_EQ(pdmMergeGetNodeGeometry(id, &type, &geometry, at), 0);
    EXPECT_EQ(pdmMergeGetNodeAnalysisIds(id, &analysis, &reference), 0);
    rows.push_back(e2mRow("node", id, type, geometry, at[0], at[1], at[2], analysis, reference));
  }
  for (int id : elems) {
    int type = -1, geometry = -1;
    EXPECT_EQ(pdmMergeGetElementGeometry(id, &type, &geometry), 0);
    rows.push_back(e2mRow("elem", id, type, geometry));
  }
  return rows;
}

// Region: definition, property ids and the entities it is applied to; then
// the region of every element.
E2mRows e2mRegionRows(const pdmMergeRegionRecord& r) {
  // The order is definition, property ids, geometric items, then finite element items, and
  // e2mDirectRegions has to follow it. The "fe" tag at the start of a row is also searched for by
  // the test itself.
  E2mRows rows;
  rows.push_back(e2mRow("region", r.id, r.name, r.elementTypeId, r.dofSetId, r.condenseOption, r.geometricOption,
                        r.formulationOption, r.laminateOption, r.propValueCount));
  for (int k = 0; k < r.propValueCount; ++k) rows.push_back(e2mRow("pid", r.propValues[k].propertyId));
  for (int k = 0; k < r.geoItemCount; ++k)
    rows.push_back(e2mRow("geo", r.geoItemTypes[k], r.geoItemIds[k], r.geoItemSubIds[k]));
  for (int k = 0; k < r.femItemCount; ++k) rows.push_back(e2mRow("fe", r.femItemIds[k]));
  return rows;
}

E2mRows e2mMergeRegions() {
  E2mRows rows;
  // Remembered so that the checks below can show that neither the region readers nor the element
  // lookups leave another database current.
  Db* session = Db::getCurrent();
  EXPECT_EQ(pdmMergeFirstPhysPropRegion(), 0);
  while (pdmMergeRegionRecord* r = pdmMergeNextPhysPropRegion()) {
    const E2mRows part = e2mRegionRows(*r);
    rows.insert(rows.end(), part.begin(), part.end());
    pdmMergeRegionRecord* byName = nullptr;
    EXPECT_EQ(pdmMergeGetPhysPropRegionByName(r->name, &byName), 0);
    if (byName) {
      EXPECT_EQ(e2mRegionRows(*byName), part);
    }
    pdmMergeFreePhysPropRegion(byName);
    pdmMergeFreePhysPropRegion(r);
  }
  EXPECT_EQ(Db::getCurrent(), session);
  rows.push_back(
      e2mRow("count", pdmMergeCountPhysPropRegions(), pdmMergeMinPhysPropRegionId(), pdmMergeMaxPhysPropRegionId()));
  EXPECT_EQ(pdmMergeFirstElement(), 0);
  std::vector<int> elems;
  while (const void* rec = pdmMergeNextElement()) elems.push_back(static_cast<const DbElemRecord*>(rec)->id);
  for (int id : elems) {
    int region = -1;
    // The status is written into the row and not expected to be 0, since an element may belong to
    // no region. Both sides must then report the same status and the same untouched or written
    // region value.
    const int st = pdmMergeGetElementRegionId(id, &region);
    rows.push_back(e2mRow("elemregion", id, st, region));
  }
  EXPECT_EQ(Db::getCurrent(), session);
  return rows;
}

// Shared by both sides, as both deliver a DbLbcRecord. The flags and codes are cast to int so that
// a char-sized member prints as a number.
std::string e2mLbcRow(const DbLbcRecord& l) {
  return e2mRow("lbc", l.id, l.name, int(l.targetElemDim[0]), int(l.targetElemDim[1]), int(l.targetElemDim[2]),
                l.cFrameId, l.scaleFactor, l.lbcTypeId, int(l.category), int(l.appRegionCouple), int(l.dynamicFlag),
                int(l.allFem[0]), int(l.allFem[1]), int(l.allFem[2]), int(l.appRegionOrder), int(l.equivFlag),
                int(l.modAcidFlag));
}

std::string e2mLbcDataRow(const DbLbcDataRecord& d) {
  std::ostringstream out;
  out.precision(9);
  out << "data " << d.lbcId << ' ' << d.lbcVariableId << ' ' << int(d.dataType) << ' ' << int(d.scalarOrVector) << ' '
      << int(d.dynamicFlag) << ' ' << int(d.evalFlag) << ' ' << d.integerValue << ' ' << d.charValue;
  // The three components are written interleaved: real value, field, dynamic field and application
  // region of the first component, then the same four for the second and third.
  for (int i = 0; i < 3; ++i)
    out << ' ' << d.realValue[i] << ' ' << d.fieldId[i] << ' ' << d.dynFieldId[i] << ' ' << d.appRegionId[i];
  out << ' ' << d.nodeId;
  return out.str();
}

// LBCs with their input data (ids up to 1000 probed), then the load cases with
// their assigned load sets (by LBC id).
E2mRows e2mMergeLoads() {
  E2mRows rows;
  Db* session = Db::getCurrent();
  int found = 0;
  // Probing stops as soon as as many LBCs were found as the database counts. With two LBCs
  // numbered 1 and 3, id 2 is skipped, id 3 raises found to 2 and the loop ends before id 4.
  for (int id = 1; id <= 1000 && found < pdmMergeCountLbcs(); ++id) {
    KdbRef<Lbc> lbc;
    if (pdmMergeLookupLbc(id, lbc) != 0) continue;
    ++found;
    DbLbcRecord record{};
    EXPECT_EQ(pdmMergeGetLbc(id, &record), 0);
    rows.push_back(e2mLbcRow(record));
    // Starts a walk limited to this LBC. It is read to its end before the next id restarts it.
    EXPECT_EQ(pdmMergeFirstLbcData(id), 0);
    while (DbLbcDataRecord* d = pdmMergeNextLbcData()) rows.push_back(e2mLbcDataRow(*d));
    int flag = -1;
    EXPECT_EQ(pdmMergeLbcAppRegionsUnmixed(id, &flag), 0);
    rows.push_back(e2mRow("unmixed", flag));
  }
  EXPECT_EQ(Db::getCurrent(), session);
  EXPECT_EQ(pdmMergeFirstLoadCase(), 0);
  std::vector<pdmMergeLoadCaseRecord> cases;
  while (pdmMergeLoadCaseRecord* lc = pdmMergeNextLoadCase()) cases.push_back(*lc);
  // Sorted by name because the direct side reaches load cases through its sorted name list. Both
  // comparisons go by bytes, so the two orders agree. The records were copied beforehand, so the
  // sort does not touch the reader's own data.
  std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
  for (const pdmMergeLoadCaseRecord& lc : cases) {
    pdmMergeLoadCaseRecord* byName = nullptr;
    EXPECT_EQ(pdmMergeGetLoadCaseByName(lc.name, &byName), 0);
    if (byName) {
      EXPECT_EQ(byName->id, lc.id);
    }
    rows.push_back(e2mRow("lc", lc.id, lc.name, lc.type, lc.scale, lc.mapVariable, lc.description));
    const int n = pdmMergeCountAssignedLoadSets(lc.id);
    // One spare element gives the reader a valid buffer even when the load case has no load sets.
    // The three arrays run in parallel, entry k of each describing the same set.
    std::vector<int> lbcs(static_cast<size_t>(n) + 1), priorities(lbcs.size());
    std::vector<float> scales(lbcs.size());
    EXPECT_EQ(pdmMergeGetAssignedLoadSets(lc.id, lbcs.data(), priorities.data(), scales.data()), n);
    std::vector<std::tuple<int, int, float>> sets;
    for (int k = 0; k < n; ++k) sets.push_back({lbcs[k], priorities[k], scales[k]});
    // The order in which load sets come back is not compared. Sorting by LBC id, then priority,
    // then scale gives both sides the same sequence.
    std::sort(sets.begin(), sets.end());
    for (const auto& [lbc, priority, scale] : sets) rows.push_back(e2mRow("als", lbc, priority, scale));
  }
  rows.push_back(e2mRow("lcs", pdmMergeCountLoadCases()));
  return rows;
}

std::string e2mFieldHead(int id, const char* name, int object, int type, int entity, int entityId, int extrap,
                         int cidType, int cid, int defn, int nvar, int i1, int i2, int i3) {
  return e2mRow("field", id, name, object, type, entity, entityId, extrap, cidType, cid, defn, nvar, i1, i2, i3);
}

// Fields: header, then by definition type the function texts, the table's
// axes, the FEM keys or the stored rows (node or element id and first
// value), the general terms.
E2mRows e2mMergeFields() {
  // The definition type decides what the data pointer refers to, so each branch casts it to a
  // different record. A type without a branch contributes only its header row.
  E2mRows rows;
  EXPECT_EQ(pdmMergeFirstField(), 0);
  while (pdmMergeFieldRecord* f = pdmMergeNextField()) {
    rows.push_back(e2mFieldHead(f->id, f->name, f->fieldObject, f->fieldType, f->entityType, f->entityId,
                                f->extrapolationOption, f->frameType, f->frameId, f->definitionType, f->nvar,
                                f->ivar[0], f->ivar[1], f->ivar[2]));
    if (f->definitionType == 0 && f->data) {
      const auto* fn = static_cast<const pdmMergeFieldFunctionRecord*>(f->data);
      rows.push_back(e2mRow("fn", fn->texts[0], fn->texts[1], fn->texts[2]));
    } else if (f->definitionType == 1 && f->data) {
      const auto* t = static_cast<const pdmMergeFieldTableRecord*>(f->data);
      std::string r = e2mRow("tab", t->linear, t->dynCount, t->xCount, t->yCount, t->zCount);
      // Each axis value goes through e2mRow to get nine significant digits; std::to_string would
      // cut it to six decimals. The z axis is represented by its count alone.
      for (int k = 0; k < t->xCount; ++k) r += " " + e2mRow(t->x[k]);
      for (int k = 0; k < t->yCount; ++k) r += " " + e2mRow(t->y[k]);
      rows.push_back(r);
    } else if (f->definitionType == 2 && f->data) {
      const auto* fem = static_cast<const pdmMergeFieldFemRecord*>(f->data);
      rows.push_back(e2mRow("fem", fem->resultElemId, fem->resultNodeId, fem->valueCount));
      for (int k = 0; k < fem->valueCount; ++k)
        rows.push_back(e2mRow("v", fem->values[k].elementId, fem->values[k].nodeId, fem->values[k].values[0]));
    } else if (f->definitionType == 3) {
      // Here data is the value array itself and its length is in dataCount, whereas definition
      // type 2 points to a record that holds the array and its own count.
      const auto* v = static_cast<const pdmMergeFemValueRecord*>(f->data);
      for (int k = 0; k < f->dataCount; ++k) rows.push_back(e2mRow("v", v[k].elementId, v[k].nodeId, v[k].values[0]));
    } else if (f->definitionType == 5) {
      const auto* t = static_cast<const pdmMergeFieldGeneralTerm*>(f->data);
      for (int k = 0; k < f->dataCount; ++k)
        rows.push_back(e2mRow("term", t[k].termId, t[k].termFieldId, t[k].functionType, t[k].dataLength, t[k].data));
    }
    pdmMergeFieldRecord* byName = nullptr;
    EXPECT_EQ(pdmMergeGetFieldByName(f->name, &byName), 0);
    if (byName) {
      EXPECT_EQ(byName->id, f->id);
    }
    pdmMergeFreeField(byName);
    pdmMergeFreeField(f);
  }
  rows.push_back(e2mRow("fields", pdmMergeCountFields(), pdmMergeMinFieldId(), pdmMergeMaxFieldId()));
  return rows;
}

// Client entities in id order with their arrays.
E2mRows e2mMergeClients() {
  // The direct side sorts by id, so the rows agree only if this walk delivers the entities in
  // ascending id order.
  E2mRows rows;
  EXPECT_EQ(pdmMergeFirstClientEntity(), 0);
  while (pdmMergeClientEntityRecord* e = pdmMergeNextClientEntity()) {
    // Everything belonging to one entity goes into a single row. The letters l, i, r and s keep
    // the four arrays apart, so a value that moved from one array to another would change the
    // text.
    std::string r = e2mRow("client", e->id, e->label, e->clientType, e->maxStringLength);
    for (int k = 0; k < e->logicalCount; ++k) r += " l" + std::to_string(e->logicals[k]);
    for (int k = 0; k < e->integerCount; ++k) r += " i" + std::to_string(e->integers[k]);
    for (int k = 0; k < e->realCount; ++k) r += " r" + e2mRow(e->reals[k]);
    for (int k = 0; k < e->stringCount; ++k) r += " s" + std::string(e->strings[k]);
    rows.push_back(r);
    pdmMergeFreeClientEntity(e);
  }
  rows.push_back(
      e2mRow("clients", pdmMergeCountClientEntities(), pdmMergeMinClientEntityLabel(), pdmMergeMaxClientEntityLabel()));
  return rows;
}

// The application-region entities of every LBC (ids up to 1000 probed).
E2mRows e2mMergeLbcEntities() {
  // Finds the LBCs by probing ids, as e2mMergeLoads does. Each one then gives its entity rows
  // followed by a count row, which is written even when there are no entities.
  E2mRows rows;
  Db* session = Db::getCurrent();
  int found = 0;
  for (int id = 1; id <= 1000 && found < pdmMergeCountLbcs(); ++id) {
    KdbRef<Lbc> lbc;
    if (pdmMergeLookupLbc(id, lbc) != 0) continue;
    ++found;
    EXPECT_EQ(pdmMergeInitLbcAppRegionByLbc(id), 0);
    while (pdmMergeLbcAppRegionRecord* r = pdmMergeNextLbcAppRegionByLbc())
      rows.push_back(e2mRow("are", r->lbc_id, r->ar_id, r->e_type, r->e_id, r->e_sub_id, r->ar_set, r->ar_set_order));
    EXPECT_EQ(Db::getCurrent(), session);
    rows.push_back(e2mRow("count", id, pdmMergeCountLbcAppRegionEntities(id)));
  }
  return rows;
}

// One row per table with the count and the extremes. Frames carry both id and label extremes, and
// the points row ends with the largest label instead of the largest id.
E2mRows e2mMergeExtremes() {
  return {e2mRow("frames", pdmMergeCountCoordFrames(), pdmMergeMinCoordFrameId(), pdmMergeMaxCoordFrameId(),
                 pdmMergeMinCoordFrameLabel(), pdmMergeMaxCoordFrameLabel()),
          e2mRow("groups", pdmMergeCountGroups(), pdmMergeMinGroupId(), pdmMergeMaxGroupId()),
          e2mRow("nodes", pdmMergeCountNodes(), pdmMergeMinNodeId(), pdmMergeMaxNodeId()),
          e2mRow("elements", pdmMergeCountElements(), pdmMergeMinElementId(), pdmMergeMaxElementId()),
          e2mRow("mpcs", pdmMergeCountMpcs(), pdmMergeMinMpcId(), pdmMergeMaxMpcId()),
          e2mRow("points", pdmMergeCountPoints(), pdmMergeMinPointId(), pdmMergeMaxPointLabel())};
}

// ---- rows of the access functions on the database opened directly ---------------------------

std::vector<int> e2mDirectFrameIds() {
  // A non-zero status from the start of the walk is treated as an empty list, not as a failure, so
  // a database without frames simply gives no rows.
  std::vector<int> ids;
  if (DbGetAllCoordFrameIds() != 0) return ids;
  int id = 0;
  while (DbGetNextCoordFrameId(&id) == 0) ids.push_back(id);
  return ids;
}

E2mRows e2mDirectFrames() {
  // Kept together with the label because the merge walk is expected in label order, while the ids
  // may come in another one.
  std::vector<std::pair<int, std::string>> byLabel;
  for (int id : e2mDirectFrameIds()) {
    DbCoordFrameRecordD f{};
    // The label has to be read first: it is the only member set when dbReadCoordFrameD is called,
    // and the id written below comes from that call.
    EXPECT_EQ(DbFGetCoordFrameLabel(id, &f.label), 0);
    EXPECT_EQ(dbReadCoordFrameD(&f), 0);
    std::ostringstream out;
    out.precision(9);
    out << f.id << ' ' << f.label << ' ' << f.type << " o";
    for (double v : f.origin) out << ' ' << v;
    out << " a";
    for (double v : f.axes) out << ' ' << v;
    // The matrix is not initialised, so it is streamed only when a reference frame was reported.
    int ref = 0;
    double m[16];
    EXPECT_EQ(DbGetCoordRefCoordD(id, &ref, m), 0);
    out << " ref " << ref;
    if (ref)
      for (double v : m) out << ' ' << v;
    int nodes[3];
    EXPECT_EQ(DbGetCoordRefNodes(id, nodes), 0);
    out << " nodes " << nodes[0] << ' ' << nodes[1] << ' ' << nodes[2];
    byLabel.push_back({f.label, out.str()});
  }
  std::sort(byLabel.begin(), byLabel.end());
  E2mRows rows;
  // Three copies per frame stand for the walk, the lookup by id and the lookup by label in
  // e2mMergeFrames.
  for (const auto& [label, r] : byLabel) rows.insert(rows.end(), 3, r);
  return rows;
}

// The fetch is skipped for a count of 0, since the buffer would then have no elements. The ids are
// sorted, and that order is what the merge walk has to match for groups and their members.
std::vector<int> e2mDirectGroupIds() {
  int count = 0;
  EXPECT_EQ(DbCountGroupIds(&count), 0);
  std::vector<int> ids(static_cast<size_t>(count));
  if (count) {
    EXPECT_EQ(DbGetAllGroupIds(count, ids.data()), 0);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

E2mRows e2mDirectGroups() {
  E2mRows rows, names;
  for (int id : e2mDirectGroupIds()) {
    DbGroupRecord g{};
    // The id is set before the call because the record serves as both key and result.
    g.id = id;
    EXPECT_EQ(DbGetGroup(&g), 0);
    rows.insert(rows.end(), 3, e2mGroupRow(g));
    names.push_back("name " + e2mName32(g.name));
  }
  std::sort(names.begin(), names.end());
  rows.insert(rows.end(), names.begin(), names.end());
  return rows;
}

std::vector<int> e2mDirectNodeIds() {
  int count = 0;
  EXPECT_EQ(DbFCountNodes(&count), 0);
  std::vector<int> ids(static_cast<size_t>(count));
  if (count) {
    EXPECT_EQ(DbFGetNodeIds(count, ids.data()), 0);
  }
  // Returned unsorted, unlike the group and MPC ids. The order of the access function is thereby
  // compared with the order of the merge walk.
  return ids;
}

E2mRows e2mDirectNodes() {
  E2mRows rows;
  for (int id : e2mDirectNodeIds()) rows.push_back(e2mNodeRow(*DbReadNodeRecordPtr(id)));
  return rows;
}

std::vector<int> e2mDirectElemIds() {
  int count = 0;
  EXPECT_EQ(DbFCountElems(&count), 0);
  std::vector<int> ids(static_cast<size_t>(count));
  if (count) {
    EXPECT_EQ(DbFGetElemIds(count, ids.data()), 0);
  }
  return ids;
}

E2mRows e2mDirectElements() {
  E2mRows rows;
  for (int id : e2mDirectElemIds()) {
    const DbElemRecord* e = nullptr;
    EXPECT_EQ(mDbGetElement(id, &e), 0);
    std::string r = e2mElemHead(*e) + "nodes";
    // The nodes come from the cursor and not from the record's key, so this side reaches them by a
    // different route than the merge rows. An empty slot has to arrive as node 0 for the two to
    // agree.
    DbElemCursor cursor{};
    EXPECT_EQ(mDbInitElemNodeIter(&cursor, id), 0);
    int node = 0, slot = 0, topology = 0;
    while (mDbNextElemNode(&cursor, &node, &slot, &topology) == 0) r += " " + std::to_string(node);
    rows.push_back(r);
  }
  return rows;
}

std::vector<int> e2mDirectMpcIds() {
  int count = 0;
  EXPECT_EQ(DbCountMpcs(&count), 0);
  std::vector<int> ids(static_cast<size_t>(count));
  if (count) {
    EXPECT_EQ(DbGetAllMpcIds(count, ids.data()), 0);
  }
  // Sorted, so the merge walk of the MPCs has to run in ascending id order.
  std::sort(ids.begin(), ids.end());
  return ids;
}

E2mRows e2mDirectMpcs() {
  E2mRows rows;
  for (int id : e2mDirectMpcIds()) {
    int type = 0, reserved = 0, frame = 0, sequence = 0, subCount = 0, firstTerms = 0, maxNode = 0, maxDof = 0;
    float constant = 0;
    EXPECT_EQ(DbGetMpc(id, &type, &reserved, &frame, &constant, &sequence, &subCount, &firstTerms, &maxNode, &maxDof),
              0);
    rows.push_back(e2mRow("mpc", id, type, frame, constant, subCount));
    // The sub-MPC numbers are collected once and used twice, since the terms of every sub-MPC come
    // before the first "sub" row.
    std::vector<int> subs;
    if (DbGetAllSubMpc(id) == 0) {
      int sub = 0;
      while (DbGetNextSubMpc(id, &sub) == 0) subs.push_back(sub);
    }
    for (int sub : subs) {
      EXPECT_EQ(DbGetAllMpcTerm(id, sub), 0);
      // The buffers hold 64 nodes and 64 degrees of freedom, the limits passed to the call below.
      // The degrees of freedom are fetched but not written.
      int term = 0, dependent = 0, nodes[64], dofs[64], nodeCount = 0, dofCount = 0;
      double coefficient = 0;
      while (DbGetNextMpcTermVec(id, sub, 64, 64, &term, &dependent, &coefficient, nodes, dofs, &nodeCount,
                                 &dofCount) == 0) {
        std::string r = e2mRow("term", sub, term, dependent, coefficient);
        for (int i = 0; i < nodeCount; ++i) r += " " + std::to_string(nodes[i]);
        rows.push_back(r);
      }
    }
    for (int sub : subs) rows.push_back(e2mRow("sub", sub));
  }
  return rows;
}

E2mRows e2mDirectMembers() {
  E2mRows rows;
  for (int g : e2mDirectGroupIds()) {
    using First = int (*)(int32_t, int32_t*, int32_t*);
    using Next = int (*)(int32_t*, int32_t*);
    // Pairs each geometry type code with its first and next functions, so one loop handles all six
    // kinds. The order of the table is the order of the rows, which must be that of the merge
    // reader; nodes (123), elements (124) and MPCs (161) follow.
    const std::tuple<int, First, Next> geometry[] = {
        {1, mDbGetFirstPointInGroup, mDbGetNextPointInGroup},
        {2, mDbGetFirstCurveInGroup, mDbGetNextCurveInGroup},
        {3, mDbGetFirstSurfaceInGroup, mDbGetNextSurfaceInGroup},
        {4, mDbGetFirstSolidInGroup, mDbGetNextSolidInGroup},
        {174, mDbGetFirstPlaneInGroup, mDbGetNextPlaneInGroup},
        {175, mDbGetFirstVectorInGroup, mDbGetNextVectorInGroup},
    };
    for (const auto& [type, first, next] : geometry) {
      int32_t id = 0, value = 0;
      // The first call already delivers a member, so its status starts the loop and the status of
      // each next call continues it. An empty kind fails at once and adds no row.
      for (int st = first(g, &id, &value); st == 0; st = next(&id, &value)) rows.push_back(e2mRow(g, type, id, value));
    }
    std::vector<int> nodes = DbGroupNodeIds(g);
    for (int n : nodes) rows.push_back(e2mRow(g, 123, n, 1));
    std::vector<int> elems;
    DbElemCursor cursor{};
    if (mDbInitGroupElemIter(&cursor, g) == 0) {
      int e = 0;
      while (mDbNextGroupElem(&cursor, &e) == 0) elems.push_back(e);
    }
    for (int e : elems) rows.push_back(e2mRow(g, 124, e, 1));
    int mpcCount = 0;
    EXPECT_EQ(DbCountMpcsInGroup(g, &mpcCount), 0);
    std::vector<int> mpcs(static_cast<size_t>(mpcCount) + 1);
    if (mpcCount) {
      EXPECT_EQ(DbGetGroupMpcIds(mpcCount, g, mpcs.data()), 0);
    }
    // The spare last element is left out of the sort. With MPCs 12 and 5 the vector is {12, 5, 0},
    // and sorting all of it would bring the 0 to the front and push 12 out of the loop below.
    std::sort(mpcs.begin(), mpcs.begin() + mpcCount);
    for (int i = 0; i < mpcCount; ++i) rows.push_back(e2mRow(g, 161, mpcs[i], 1));
    int n = 0, e = 0;
    EXPECT_EQ(DbFCountNodesInGroup(g, &n), 0);
    EXPECT_EQ(DbFCountElemsInGroup(g, &e), 0);
    rows.push_back(e2mRow("counts", g, n, e, mpcCount));
  }
  return rows;
}

E2mRows e2mDirectExtremes() {
  // Minimum and maximum are worked out from the id lists, not asked for, so the merge functions
  // are checked against an independent result.
  const std::vector<int> frames = e2mDirectFrameIds();
  std::vector<int> labels;
  for (int id : frames) {
    int label = 0;
    EXPECT_EQ(DbFGetCoordFrameLabel(id, &label), 0);
    labels.push_back(label);
  }
  // An empty list gives 0 for both ends, which is the value the merge functions must then return
  // as well.
  auto lo = [](const std::vector<int>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); };
  auto hi = [](const std::vector<int>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
  const std::vector<int> groups = e2mDirectGroupIds(), nodes = e2mDirectNodeIds(), elems = e2mDirectElemIds(),
                         mpcs = e2mDirectMpcIds();
  int points = 0, maxPointLabel = 0;
  (void)mDbGetMaxPointLabel(&maxPointLabel);
  // The relation pointer is tested first; without a relation the count stays 0. The points row
  // below uses a fixed 0 as its minimum id.
  if (dbRel(DB_REL_POINT)) points = dbRel(DB_REL_POINT)->recordCount;
  return {e2mRow("frames", frames.size(), lo(frames), hi(frames), lo(labels), hi(labels)),
          e2mRow("groups", groups.size(), lo(groups), hi(groups)),
          e2mRow("nodes", nodes.size(), lo(nodes), hi(nodes)),
          e2mRow("elements", elems.size(), lo(elems), hi(elems)),
          e2mRow("mpcs", mpcs.size(), lo(mpcs), hi(mpcs)),
          e2mRow("points", points, 0, maxPointLabel)};
}

E2mRows e2mDirectMaterials() {
  // The walk supplies the ids and names in one pass. The ids are sorted because the rows must
  // follow ascending id order, and their first and last entries later serve as minimum and
  // maximum.
  std::vector<int> ids;
  E2mRows names;
  if (DbFGetAllMaterialNames() == 0) {
    char name[32];
    int id = 0, category = 0, linearity = 0, directionality = 0, type = 0;
    while (DbFGetNextMaterialName(name, &id, &category, &linearity, &directionality, &type) == 0) {
      ids.push_back(id);
      names.push_back(e2mRow("name", name));
    }
  }
  std::sort(ids.begin(), ids.end());
  std::sort(names.begin(), names.end());
  E2mRows rows;
  for (int id : ids) {
    char name[32] = "", description[2500] = "";
    int category = 0, linearity = 0, directionality = 0, type = 0, hasValues = 0;
    EXPECT_EQ(
        DbFGetMaterialFull(id, 32, name, &category, &linearity, &directionality, 2500, description, &type, &hasValues),
        0);
    rows.push_back(e2mRow("mat", id, name, category, linearity, directionality, type, description));
    int models = 0;
    EXPECT_EQ(DbGetMatlConstModelDefnCount(id, &models), 0);
    std::vector<int> modelIds(static_cast<size_t>(models) + 1);
    if (models) {
      EXPECT_EQ(DbGetMatlConstModelDefn(id, modelIds.data()), 0);
    }
    for (int k = 0; k < models; ++k) {
      // Reset for each model, so if the call delivers nothing the row shows zeros and not the
      // values of the previous model. Its status is ignored for that reason.
      int spec[5] = {0, 0, 0, 0, 0}, active = 0;
      (void)DbGetActiveFlag(id, modelIds[k], spec, &active);
      rows.push_back(e2mRow("model", modelIds[k], spec[0], spec[1], spec[2], spec[3], spec[4], active));
    }
    int values = 0;
    (void)DbGetMaterialPropValueCount(id, &values);
    std::vector<int> props(static_cast<size_t>(values) + 1), fields(props.size());
    std::vector<float> v(props.size());
    if (values) {
      EXPECT_EQ(DbGetMaterialPropValue(id, props.data(), fields.data(), v.data()), 0);
    }
    for (int k = 0; k < values; ++k) rows.push_back(e2mRow("prop", props[k], fields[k], v[k]));
    if (type == 1) {
      int layers = 0, components[64], convention = 0, offsetFlag = 0, plies[64];
      double thick[64], orient[64], offset = 0;
      char lamName[32];
      if (DbGetCompLamByIdDbl(id, 64, lamName, &layers, components, thick, orient, &convention, &offset, &offsetFlag,
                              plies) == 0) {
        // Offset, thicknesses and orientations arrive as doubles and are narrowed to float to
        // match the precision of the merge rows. A thickness of 0.1 is thus written as
        // 0.100000001.
        rows.push_back(e2mRow("lam", convention, static_cast<float>(offset), offsetFlag, layers));
        for (int k = 0; k < layers; ++k)
          rows.push_back(e2mRow("layer", components[k], static_cast<float>(thick[k]), static_cast<float>(orient[k])));
      }
    }
  }
  rows.insert(rows.end(), names.begin(), names.end());
  int count = 0;
  // The count is asked for separately instead of using the size of the walk, so it checks the
  // merge count against the database's own figure.
  EXPECT_EQ(DbFCountMaterials(&count), 0);
  rows.push_back(e2mRow("count", count, ids.empty() ? 0 : ids.front(), ids.empty() ? 0 : ids.back()));
  return rows;
}

E2mRows e2mDirectValuesAndGeometry() {
  E2mRows rows;
  // The values of all regions come in a single walk, and each row takes its region id from the
  // record. A failed start means there are no values and adds no rows.
  if (DbMemInitAllPropValues() == 0)
    while (const DbPhysPropValueRecord* v = DbMemNextPropValue())
      rows.push_back(e2mPropValueRow(v->regionId, v->physPropId, v->materialId, v->dataType, v->intValue, v->realValues,
                                     v->charValue, v->nodeId, v->cid, v->fieldId, v->sid));
  for (int id : e2mDirectNodeIds()) {
    int type = -1, geometry = -1, analysis = -1, reference = -1;
    float at[3] = {0, 0, 0};
    EXPECT_EQ(mDbGetNodeGeometry(id, &type, &geometry, at), 0);
    // A node without analysis ids makes this call fail, whereas the merge reader is expected to
    // succeed. Both values are set to 0 to express what the merge reader must return in that case;
    // elements without geometry are treated alike below.
    if (mDbGetNodeAnalysisIds(id, &analysis, &reference) != 0) analysis = reference = 0;
    rows.push_back(e2mRow("node", id, type, geometry, at[0], at[1], at[2], analysis, reference));
  }
  for (int id : e2mDirectElemIds()) {
    int type = -1, geometry = -1;
    if (mDbGetElementGeometry(id, &type, &geometry) != 0) type = geometry = 0;
    rows.push_back(e2mRow("elem", id, type, geometry));
  }
  return rows;
}

E2mRows e2mDirectRegions() {
  E2mRows rows;
  int count = 0;
  EXPECT_EQ(DbFCountRegionIds(&count), 0);
  std::vector<int> ids(static_cast<size_t>(count) + 1);
  if (count) {
    EXPECT_EQ(DbFGetAllRegionIds(count, ids.data()), 0);
  }
  for (int k = 0; k < count; ++k) {
    const int id = ids[k];
    char name[32] = "";
    int type = 0, dofs = 0, condense = 0, geometric = 0, formulation = 0, laminate = 0;
    EXPECT_EQ(DbFGetPhysPropRegion(id, name, &type, &dofs, &condense, &geometric, &formulation, &laminate), 0);
    int values = 0;
    (void)DbFCountProps(id, &values);
    rows.push_back(e2mRow("region", id, name, type, dofs, condense, geometric, formulation, laminate, values));
    std::vector<int> props(static_cast<size_t>(values) + 1);
    if (values) (void)DbFGetPropsByRegion(values, id, props.data());
    for (int v = 0; v < values; ++v) rows.push_back(e2mRow("pid", props[v]));
    KdbRef<PhysPropRegion> region;
    EXPECT_EQ(DbGetPhysPropRegionRef(id, region, nullptr), 0);
    int geo = 0, fe = 0;
    // Code 102 selects the geometric items of the application region and 103 the finite element
    // items. Both are counted first, because the buffers must be sized before the items are
    // fetched.
    EXPECT_EQ(DbCountAppRegionBundleItems(region->appRegionBundle(), 102, &geo), 0);
    EXPECT_EQ(DbCountAppRegionBundleItems(region->appRegionBundle(), 103, &fe), 0);
    std::vector<int> types(static_cast<size_t>(geo) + 1), gids(types.size()), subs(types.size()),
        fids(static_cast<size_t>(fe) + 1);
    if (geo) {
      EXPECT_EQ(DbGetAppRegionBundleItems(region->appRegionBundle(), 102, &geo, types.data(), gids.data(), subs.data()),
                0);
    }
    for (int g = 0; g < geo; ++g) rows.push_back(e2mRow("geo", types[g], gids[g], subs[g]));
    if (fe) {
      // For finite element items only the ids are compared, so null is passed for the types and
      // sub-ids.
      EXPECT_EQ(DbGetAppRegionBundleItems(region->appRegionBundle(), 103, &fe, nullptr, fids.data(), nullptr), 0);
    }
    for (int f = 0; f < fe; ++f) rows.push_back(e2mRow("fe", fids[f]));
  }
  // The first and last ids stand for minimum and maximum, so this row relies on the id list coming
  // in ascending order.
  rows.push_back(e2mRow("count", count, count ? ids[0] : 0, count ? ids[count - 1] : 0));
  for (int id : e2mDirectElemIds()) {
    int region = -1;
    const int st = DbGetRegionIdForEntityF(id, &region);
    rows.push_back(e2mRow("elemregion", id, st, region));
  }
  return rows;
}

E2mRows e2mDirectLoads() {
  E2mRows rows;
  int count = 0;
  EXPECT_EQ(DbFCountLbc(&count), 0);
  std::vector<int> ids(static_cast<size_t>(count) + 1);
  if (count) {
    EXPECT_EQ(DbGetAllLbcIds(count, ids.data()), 0);
  }
  std::sort(ids.begin(), ids.begin() + count);
  for (int k = 0; k < count; ++k) {
    const int id = ids[k];
    DbLbcRecord* record = nullptr;
    EXPECT_EQ(DbGetLbc(id, &record), 0);
    rows.push_back(e2mLbcRow(*record));
    if (mDbInitLbcDataByLbc(id, 0) == 0)
      while (DbLbcDataRecord* d = mDbNextLbcData()) rows.push_back(e2mLbcDataRow(*d));
    // Works out by hand what pdmMergeLbcAppRegionsUnmixed returns, for up to two regions. The flag
    // starts at 1 and drops to 0 at the first region that is neither all finite element nor all
    // geometry. If the first region is all finite element, the loop moves on; if the second is
    // neither, the flag becomes 0.
    int n = 2, regions[2] = {0, 0}, flag = 1;
    if (DbGetLbcAppRegionIds(id, &n, regions) == 0)
      for (int i = 0; i < n && i < 2; ++i) {
        int allFem = 0, allGeo = 0;
        if (DbIsLbcNamedAppRegionAllFem(id, regions[i], &allFem) != 0) break;
        if (allFem) continue;
        if (DbIsLbcAppRegionAllGeo(id, regions[i], &allGeo) != 0) break;
        if (!allGeo) {
          flag = 0;
          break;
        }
      }
    rows.push_back(e2mRow("unmixed", flag));
  }
  std::vector<std::string> names;
  if (DbGetAllLoadCaseNames() == 0) {
    char name[81] = "";
    while (DbGetNextLoadCaseName(name) == 0) names.push_back(name);
  }
  // Load cases are handled in name order, since the access functions look them up by name. The
  // merge side sorts its records the same way.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    int id = 0, type = 0, n = 0, lbcIds[256], priorities[256];
    float scale = 0, map = 0, lbcScales[256];
    char description[257] = "", dynamic[33] = "";
    EXPECT_EQ(DbGetLoadCase(name.c_str(), 0, &id, &scale, &type, description, &n, lbcIds, lbcScales, priorities,
                            dynamic, &map),
              0);
    rows.push_back(e2mRow("lc", id, name, type, scale, map, description));
    std::vector<std::tuple<int, int, float>> sets;
    for (int k = 0; k < n; ++k) sets.push_back({lbcIds[k], priorities[k], lbcScales[k]});
    // Matches the sort in e2mMergeLoads, so the order in which the sets are stored does not
    // matter.
    std::sort(sets.begin(), sets.end());
    for (const auto& [lbc, priority, sc] : sets) rows.push_back(e2mRow("als", lbc, priority, sc));
  }
  int lcs = 0;
  EXPECT_EQ(DbCountLoadCases(&lcs), 0);
  rows.push_back(e2mRow("lcs", lcs));
  return rows;
}

// Value rows of a key in the open database: (element id, node id, first value).
void e2mDirectValueRows(int key, int entityType, E2mRows& rows) {
  // The entity type selects the row table: 124 for element rows and 123 for node rows. Another
  // type adds nothing.
  if (entityType == 124) {
    for (const FieldElemRow* r = mDbFirstFieldElemRow(key); r; r = mDbNextFieldElemRow()) {
      float v;
      // The first value is copied from byte 20 of an element row and, below, from byte 8 of a node
      // row. These offsets are tied to the layouts of the two row types and must change with them.
      std::memcpy(&v, reinterpret_cast<const char*>(r) + 20, 4);
      rows.push_back(e2mRow("v", r->elemId, r->nodeId, v));
    }
  } else if (entityType == 123) {
    for (const FieldNodeRow* r = mDbFirstFieldNodeRow(key); r; r = mDbNextFieldNodeRow()) {
      float v;
      std::memcpy(&v, reinterpret_cast<const char*>(r) + 8, 4);
      // Node rows have no element id, so 0 is written in its place to keep the same columns as the
      // element rows.
      rows.push_back(e2mRow("v", 0, r->nodeId, v));
    }
  }
}

E2mRows e2mDirectFields() {
  E2mRows rows;
  int count = 0;
  EXPECT_EQ(DbCountFields(&count), 0);
  std::vector<int> ids;
  // Collects the ids through the Field iterator and finishes that walk before the first lookup.
  // They are then sorted to fit the ascending order expected of the merge walk.
  KdbIter<Field> it;
  KdbRef<Field> f;
  if (Field::initIterator(it, Fieldid(), 0).isOk())
    while (it.next(f).isOk()) ids.push_back(f->id());
  std::sort(ids.begin(), ids.end());
  for (int id : ids) {
    char name[33] = "";
    int object = 0, type = 0, entity = 0, entityId = 0, extrap = 0, cidType = 0, cid = 0, defn = 0, sdv = 0, nvar = 0,
        i1 = 0, i2 = 0, i3 = 0, k1 = 0, k2 = 0, k3 = 0, linear = 0, ndyn = 0, nx = 0, ny = 0, nz = 0;
    EXPECT_EQ(dbGetField(id, name, &object, &type, &entity, &entityId, &extrap, &cidType, &cid, &defn, &sdv, &nvar, &i1,
                         &i2, &i3, &k1, &k2, &k3, &linear, &ndyn, &nx, &ny, &nz),
              0);
    rows.push_back(
        e2mFieldHead(id, name, object, type, entity, entityId, extrap, cidType, cid, defn, nvar, i1, i2, i3));
    if (defn == 0) {
      char fn[3][257] = {};
      EXPECT_EQ(DbFGetFieldFunction(id, 255, 255, 255, fn[0], fn[1], fn[2]), 0);
      rows.push_back(e2mRow("fn", fn[0], fn[1], fn[2]));
    } else if (defn == 1) {
      std::vector<float> x(static_cast<size_t>(nx) + 1), y(static_cast<size_t>(ny) + 1), z(static_cast<size_t>(nz) + 1),
          v(4096);
      (void)DbFGetFieldTable(id, 0, nx, ny, nz, x.data(), y.data(), z.data(), v.data());
      std::string r = e2mRow("tab", linear, ndyn, nx, ny, nz);
      for (int k = 0; k < nx; ++k) r += " " + e2mRow(x[k]);
      for (int k = 0; k < ny; ++k) r += " " + e2mRow(y[k]);
      rows.push_back(r);
    } else if (defn == 2) {
      KdbRef<Field> field;
      KdbRef<FieldFem> fem;
      int relem = 0, rnode = 0;
      if (Field::lookup(field, id).isOk() && FieldFem::lookup(fem, field).isOk()) {
        relem = fem->fieldResElemId();
        rnode = fem->fieldResNodeId();
      }
      E2mRows values;
      // A positive element result id takes precedence and selects the element rows; otherwise the
      // node id is the key. With an element id of 0 and a node id of 12, the node rows of key 12
      // are read.
      e2mDirectValueRows(relem > 0 ? relem : rnode, relem > 0 ? 124 : 123, values);
      rows.push_back(e2mRow("fem", relem, rnode, values.size()));
      rows.insert(rows.end(), values.begin(), values.end());
    } else if (defn == 3) {
      E2mRows values;
      e2mDirectValueRows(id, entity, values);
      // The header's value count limits the rows. If it says 4 and the walk delivers 6, the first
      // 4 are kept.
      if (static_cast<int>(values.size()) > nvar) values.resize(static_cast<size_t>(nvar));
      rows.insert(rows.end(), values.begin(), values.end());
    } else if (defn == 5) {
      int terms = 0;
      (void)DbCountGeneralFieldFuncs(id, &terms);
      std::vector<int> termIds(static_cast<size_t>(terms) + 1), lengths(termIds.size());
      int n = terms;
      if (terms) (void)DbGetGeneralFieldLength(id, &n, termIds.data(), lengths.data());
      for (int k = 0; k < n; ++k) {
        int termField = 0, functionType = 0;
        // One byte more than the term length, filled with zeros, so the text is terminated even if
        // the call fills the whole length. Passing c_str() below then prints up to the first zero
        // byte.
        std::string text(static_cast<size_t>(lengths[k]) + 1, '\0');
        (void)DbGetGeneralField(id, termIds[k], lengths[k], &termField, &functionType, text.data());
        rows.push_back(e2mRow("term", termIds[k], termField, functionType, lengths[k], text.c_str()));
      }
    }
  }
  int minId = 0, maxId = 0;
  (void)DbGetMinField(&minId);
  (void)DbGetMaxField(&maxId);
  rows.push_back(e2mRow("fields", count, ids.empty() ? 0 : ids.front(), ids.empty() ? 0 : ids.back()));
  return rows;
}

E2mRows e2mDirectClients() {
  E2mRows rows;
  std::vector<std::pair<int, int>> entities;  // (id, label)
  KdbIter<ClientEntity> it;
  KdbRef<ClientEntity> ce;
  if (ClientEntity::initIterator(it, ClientEntityid(), 0).isOk())
    while (it.next(ce).isOk()) entities.push_back({ce->id(), ce->label()});
  // Pairs are ordered by id first, which gives the row order. The labels are sorted separately
  // further down for their minimum and maximum.
  std::sort(entities.begin(), entities.end());
  std::vector<int> labels;
  for (const auto& [id, label] : entities) {
    labels.push_back(label);
    int unique = 0, type = 0, nb = 0, ni = 0, nf = 0, ns = 0, width = 0;
    // Two steps: the label leads to the id and the array sizes, and the id then fetches the
    // arrays. The buffers can only be allocated between the two calls.
    EXPECT_EQ(DbGetClientData(label, &unique, &type, &nb, &ni, &nf, &ns, &width), 0);
    std::vector<int> logicals(static_cast<size_t>(nb) + 1), integers(static_cast<size_t>(ni) + 1);
    std::vector<float> reals(static_cast<size_t>(nf) + 1);
    // Each string gets its own zero-filled buffer of the full width plus a terminator. The pointer
    // list built below refers into these buffers, so they must not be resized before the call.
    std::vector<std::vector<char>> texts(static_cast<size_t>(ns), std::vector<char>(static_cast<size_t>(width) + 1));
    std::vector<char*> strings;
    for (auto& t : texts) strings.push_back(t.data());
    EXPECT_EQ(DbGetAllClientData(unique, nb, ni, nf, ns, width, logicals.data(), integers.data(), reals.data(),
                                 strings.data()),
              0);
    std::string r = e2mRow("client", unique, label, type, width);
    for (int k = 0; k < nb; ++k) r += " l" + std::to_string(logicals[k]);
    for (int k = 0; k < ni; ++k) r += " i" + std::to_string(integers[k]);
    for (int k = 0; k < nf; ++k) r += " r" + e2mRow(reals[k]);
    for (int k = 0; k < ns; ++k) r += " s" + std::string(strings[k]);
    rows.push_back(r);
  }
  std::sort(labels.begin(), labels.end());
  rows.push_back(
      e2mRow("clients", entities.size(), labels.empty() ? 0 : labels.front(), labels.empty() ? 0 : labels.back()));
  return rows;
}

E2mRows e2mDirectLbcEntities() {
  E2mRows rows;
  int count = 0;
  EXPECT_EQ(DbFCountLbc(&count), 0);
  std::vector<int> ids(static_cast<size_t>(count) + 1);
  if (count) {
    EXPECT_EQ(DbGetAllLbcIds(count, ids.data()), 0);
  }
  std::sort(ids.begin(), ids.begin() + count);
  for (int k = 0; k < count; ++k) {
    DbLbcAppRegionIter walk(false);
    (void)walk.initByLbc(ids[k]);
    int lbc = 0, region = 0, type = 0, id = 0, sub = 0, set = 0, order = 0;
    // Sub-id, set and order are narrowed to signed 16 bits before printing, so a sub-id delivered
    // as 65535 is written as -1.
    while (walk.next(&lbc, &region, &type, &id, &sub, &set, &order) == 0)
      rows.push_back(e2mRow("are", lbc, region, type, id, static_cast<int16_t>(sub), static_cast<int16_t>(set),
                            static_cast<int16_t>(order)));
    int n = 2, regions[2] = {0, 0}, total = 0;
    // The total is the sum over up to two regions of the LBC, to be compared with the single
    // number from pdmMergeCountLbcAppRegionEntities.
    if (DbGetLbcAppRegionIds(ids[k], &n, regions) == 0)
      for (int i = 0; i < n && i < 2; ++i) {
        int c = 0;
        if (DbFCountLbcAppRegionEntities(ids[k], regions[i], &c) != 0) break;
        total += c;
      }
    rows.push_back(e2mRow("count", ids[k], total));
  }
  return rows;
}

struct E2mReaderCase {
  // Shown in failure messages, and also compared by the test to pick out "materials" and "property
  // regions". Renaming either entry without changing the test would silently switch off its extra
  // checks.
  const char* table;
  E2mRows (*merge)();
  E2mRows (*direct)();
  size_t minRows;  // what the deck puts there
};

// The position in this table ties the two passes of the test together. Each minimum counts rows,
// not entities: one coordinate frame gives 3 rows, and one group gives 4 (three copies and a
// name), so 6 group rows need at least two groups.
const E2mReaderCase kE2mReaders[] = {
    {"extremes", e2mMergeExtremes, e2mDirectExtremes, 6},
    {"coordinate frames", e2mMergeFrames, e2mDirectFrames, 3},
    {"groups", e2mMergeGroups, e2mDirectGroups, 6},
    {"nodes", e2mMergeNodes, e2mDirectNodes, 7},
    {"elements", e2mMergeElements, e2mDirectElements, 5},
    {"MPCs", e2mMergeMpcs, e2mDirectMpcs, 4},
    {"group members", e2mMergeMembers, e2mDirectMembers, 8},
    {"materials", e2mMergeMaterials, e2mDirectMaterials, 4},
    {"property values and FE geometry", e2mMergeValuesAndGeometry, e2mDirectValuesAndGeometry, 16},
    {"property regions", e2mMergeRegions, e2mDirectRegions, 10},
    {"loads and load cases", e2mMergeLoads, e2mDirectLoads, 8},
    {"fields", e2mMergeFields, e2mDirectFields, 4},
    {"client entities", e2mMergeClients, e2mDirectClients, 2},
    {"LBC application-region entities", e2mMergeLbcEntities, e2mDirectLbcEntities, 8},
};

// A deck and whether it must fill every table (else: its materials).
struct E2mDeckCase {
  // A file name inside the test data directory. The part before the first dot also names the
  // working directory, so two decks must differ there.
  const char* deck;
  bool full;
};

// The session fixture supplies open(), which the test uses for both databases.
class E2EMergeReaders : public dbtest::SessionTest, public ::testing::WithParamInterface<E2mDeckCase> {};

TEST_P(E2EMergeReaders, EveryReaderGivesTheRowsTheAccessFunctionsGiveOnTheDatabaseItself) {
  // "merge_model.fem" becomes "merge_model", which gives each deck a directory and databases of
  // its own.
  const std::string stem = std::string(GetParam().deck).substr(0, std::string(GetParam().deck).find('.'));
  const std::string dir = e2eTmp() + "/e2e_merge_" + stem;
  // Must come before the databases are created, since they are placed in this directory. The
  // result is not checked because the directory may be left from an earlier run.
  mkdir(dir.c_str(), 0755);
  const std::string model = e2eNewDatabase("e2e_merge_" + stem + "/model.db");
  const std::string other = e2eNewDatabase("e2e_merge_" + stem + "/other.db");
  ASSERT_FALSE(model.empty());
  ASSERT_FALSE(other.empty());
  const std::string deck = dir + "/" + GetParam().deck;
  {
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/" + GetParam().deck, std::ios::binary);
    // The output stream is a temporary that closes at the end of this statement, so the copied
    // deck is complete on disk before the translator opens it.
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  ASSERT_EQ(e2eRun({KRV7ZEP_EXE, "-d", model, "-i", deck}).status, 0);

  // The merge readers, with another database open and current.
  ASSERT_EQ(open(other), 0);
  Db* session = Db::getCurrent();
  ASSERT_EQ(DbOpenDatabaseMerge(model.c_str()), 0);
  // The rows are kept as text, so they stay valid after the merge database is closed and can be
  // compared once the same file is opened directly.
  std::vector<E2mRows> merged;
  for (const E2mReaderCase& c : kE2mReaders) {
    merged.push_back(c.merge());
    // Checked after each reader, so a reader that leaves the merge database current is named in
    // the message and not found out by a later one.
    EXPECT_EQ(Db::getCurrent(), session) << c.table;
  }
  // The open database has none of these rows.
  int nodes = -1;
  // A count of 0 shows that the node rows collected above came from the merge database and that
  // the readers did not fall back on the current one.
  ASSERT_EQ(DbFCountNodes(&nodes), 0);
  EXPECT_EQ(nodes, 0);
  // Both databases are closed before the model is opened as the current one, so the second pass
  // starts without a merge database.
  ASSERT_EQ(DbCloseDatabaseMerge(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  // The access functions on the same database opened directly.
  ASSERT_EQ(open(model), 0);
  for (size_t i = 0; i < std::size(kE2mReaders); ++i) {
    const E2mReaderCase& c = kE2mReaders[i];
    const E2mRows direct = c.direct();
    // Two empty lists would compare equal, so a minimum number of rows guards against a deck that
    // put nothing in the table. For the laminate deck this is required of the materials alone.
    if (GetParam().full || std::strcmp(c.table, "materials") == 0) {
      EXPECT_GE(direct.size(), c.minRows) << c.table;
    }
    // Compares the lists element by element, so the order of the rows counts as well as their
    // content.
    EXPECT_EQ(merged[i], direct) << c.table;
    // The elements of the full deck are applied to its property regions.
    if (GetParam().full && std::strcmp(c.table, "property regions") == 0) {
      // Calling rfind with position 0 tests for a prefix. The space after the tag makes sure it is
      // a whole word, as in "fe 12 ".
      EXPECT_TRUE(
          std::any_of(direct.begin(), direct.end(), [](const std::string& r) { return r.rfind("fe ", 0) == 0; }));
    }
    // The layered shells of the laminate deck become laminate materials with their layers.
    if (!GetParam().full && std::strcmp(c.table, "materials") == 0) {
      // Without this check the comparison could pass with laminate materials that have no layers
      // on either side.
      EXPECT_TRUE(
          std::any_of(direct.begin(), direct.end(), [](const std::string& r) { return r.rfind("layer ", 0) == 0; }));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Decks, E2EMergeReaders,
                         ::testing::Values(E2mDeckCase{"merge_model.fem", true}, E2mDeckCase{"laminate.fem", false}));

}  // namespace
#endif
