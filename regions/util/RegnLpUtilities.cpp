// Region list-processor utilities.
#include "regions/util/RegnLpUtilities.h"

#include <cstring>
#include <string>

#include "lp/eval/lphandle.h"
#include "lp/eval/lpstore.h"
#include "lp/main/lppick.h"
#include "lp/util/lpstrcreate.h"
#include "regions/util/AppException.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnIntList.h"
#include "regions/util/RegnUtilities.h"

namespace {

// Translates pick-list text into parallel arrays of item type, id and sub-id, and translates such
// items back into pick records and text. For reading, the members are counted first, the target's
// table row gives the sublist types it accepts, and the text is then evaluated to a handle for
// nodes and elements, one for geometry, or both. The sublists are walked one by one, and each goes
// to the geometry or the finite element reader according to its type. Failures travel as
// exceptions, except through the status-returning form of the target class lookup.
constexpr int regnLpAllTypes = 2097151;
// The node bit 512 and the element bit 1024 are not in this mask, which lets RegnLpCountMembers
// get their number by subtraction.
constexpr int regnLpGeoTypes = 1310911;
constexpr int regnLpPoint = 4, regnLpCurve = 8, regnLpSurface = 16, regnLpSolid = 32;
constexpr int regnLpNode = 512, regnLpElement = 1024;
constexpr int regnLpAttrId = 1, regnLpAttrDim = 16, regnLpAttrFace = 17, regnLpAttrEdge = 18, regnLpAttrVertex = 19;
constexpr int regnLpAttrSubclass = 23, regnLpAttrSubclassId = 24, regnLpAttrContext = 25;
constexpr int regnLpParentSurface = 5, regnLpParentSolid = 7;
constexpr int regnLpCodeParse = 67001016;

struct RegnLpTarget {
  const char* className;
  int types[5];
  int attributes[2];  // paired with the first two types; 0 when none
  int typeCount;
};

// The table row of a target; throws for an unknown target.
RegnLpTarget regnLpTarget(const char* name, int dimension) {
  const std::string n = name ? name : "";
  if (n == "Node") return {"FEM_AND_GEO_NODE", {4, 8, 16, 32, 512}, {0, 0}, 5};
  if (n == "Element") {
    static const char* const classes[] = {"FEM_AND_GEO_0D", "FEM_AND_GEO_1D", "FEM_AND_GEO_2D", "FEM_AND_GEO_3D"};
    // The range check must come before the dimension is used as an index and as a shift. Dimension
    // 2 gives 4 << 2 = 16, the surface type, and dimension 3 gives 32, the solid type.
    if (dimension < 0 || dimension > 3) throw RegnInvalidTargDimExcept(n, dimension, 67001031);
    return {classes[dimension], {4 << dimension, 1024}, {0, 0}, 2};
  }
  // Types and attributes pair by position: a curve (8) must have a surface as parent (5), and an
  // element (1024) must carry an edge (18). The Face row works the same way with 7 and 17.
  if (n == "Edge") return {"FEM_AND_GEO_SURFACE_EDGE", {8, 1024}, {5, 18}, 2};
  if (n == "Face") return {"FEM_AND_GEO_SOLID_BNDRY", {16, 1024}, {7, 17}, 2};
  throw RegnInvalidTargTypeExcept(n, 67001030);
}

// Handles freed on every path.
struct RegnLpHandles {
  // Zero means not opened, so the destructor cleans up just the handles that were evaluated, also
  // when an exception unwinds the caller.
  LpListHandle fem = 0, geo = 0;
  ~RegnLpHandles() {
    if (fem) LpHandleCleanup(fem);
    if (geo) LpHandleCleanup(geo);
  }
};

int regnLpReadInt(LpListHandle handle, int code, int* value) {
  return LpHandleSublistAttributeGetInt(handle, code, value);
}

void regnLpGeoMember(LpListHandle geo, int type, int attribute, int* itemType, int* id, int* subId) {
  *itemType = *id = *subId = 0;
  // Without a paired attribute the member is the whole entity, so its own id is enough and the
  // sub-id stays 0.
  if (attribute == 0) {
    *itemType = RegnLpItemType(type, 0);
    if (regnLpReadInt(geo, regnLpAttrId, id) != 0) throw RegnNonExistentGeoExcept(67001053);
    return;
  }
  int parent = 0;
  const int st = regnLpReadInt(geo, regnLpAttrSubclass, &parent);
  // A missing parent and a parent of the wrong kind are the same mistake for the user, so both
  // give the "not on solid" or "not on surface" error. Other read failures are reported as
  // nonexistent geometry.
  if (st == LP_STS_ATTR_NOT_FOUND || st == LP_STS_END_OF_LIST || (st == 0 && parent != attribute)) {
    if (attribute == regnLpParentSolid) throw RegnMemberNotOnSolidExcept(67001037);
    throw RegnMemberNotOnSurfExcept(67001036);
  }
  if (st != 0) throw RegnNonExistentGeoExcept(67001053);
  *itemType = RegnLpItemType(type, parent);
  int context[4] = {};
  int length = 0;
  // For a face or edge the id is that of the parent solid or surface, and the first context word
  // is the number of the face or edge on it.
  if (regnLpReadInt(geo, regnLpAttrSubclassId, id) != 0 ||
      LpHandleSublistAttributeGetIntArray(geo, regnLpAttrContext, 4, context, &length) != 0)
    throw RegnMemberParseExcept(regnLpCodeParse);
  *subId = context[0];
}

void regnLpElemMember(LpListHandle fem, int dimension, int attribute, int* itemType, int* id, int* subId) {
  *itemType = *id = *subId = 0;
  *itemType = RegnLpItemType(regnLpElement, attribute);
  if (regnLpReadInt(fem, regnLpAttrId, id) != 0) throw RegnMemberParseExcept(regnLpCodeParse);
  int dim = 0;
  if (regnLpReadInt(fem, regnLpAttrDim, &dim) != 0) throw RegnNonExistentElementExcept(67001048);
  // The element must have the dimension the caller asked for, also for Edge and Face targets,
  // whose table rows do not depend on the dimension.
  if (dim != dimension) throw RegnMemberDimExcept(dim, 67001032);
  int value = 0;
  // A whole element (124) must not name a face, so here "attribute not found" is the good result.
  if (*itemType == 124) {
    if (regnLpReadInt(fem, regnLpAttrFace, &value) != LP_STS_ATTR_NOT_FOUND) throw RegnMemberFaceExcept(67001033);
    return;
  }
  const bool edge = *itemType == 154;
  const int st = regnLpReadInt(fem, edge ? regnLpAttrEdge : regnLpAttrFace, subId);
  // The requested part must be present and the next finer one absent: a face (153) is refused when
  // an edge is given too, and an edge (154) when a vertex is given too.
  const int finer = edge ? regnLpAttrVertex : regnLpAttrEdge;
  if (st == LP_STS_ATTR_NOT_FOUND || regnLpReadInt(fem, finer, &value) != LP_STS_ATTR_NOT_FOUND) {
    if (edge) throw RegnMemberNotEdgeExcept(67001034);
    throw RegnMemberNotFaceExcept(67001035);
  }
}

void regnLpFemMember(LpListHandle fem, int dimension, int type, int attribute, int* itemType, int* id, int* subId) {
  if (type == regnLpNode) {
    *itemType = 123;
    *subId = 0;
    if (regnLpReadInt(fem, regnLpAttrId, id) != 0) throw RegnMemberParseExcept(regnLpCodeParse);
    return;
  }
  if (type == regnLpElement) return regnLpElemMember(fem, dimension, attribute, itemType, id, subId);
  throw RegnMemberParseExcept(regnLpCodeParse);
}

}  // namespace

void RegnLpTargetClass(const char* targetName, int dimension, char* buffer) {
  std::strcpy(buffer, regnLpTarget(targetName, dimension).className);
}

// Neither an AppException nor a standard exception leaves this function. The buffer is not written
// when the target is rejected, because the lookup throws before the copy.
int RegnLpTargetClassC(const char* targetName, int dimension, char* buffer) {
  try {
    RegnLpTargetClass(targetName, dimension, buffer);
    return 0;
  } catch (const AppException& e) {
    e.display(APP_CATCH_MSG_TYPE, REGN_APPL_CODE);
    return e.getStatus();
  } catch (const std::exception& e) {
    AppStdException wrapped(e, nullptr, 0, APP_STD_EXCEPTION_STATUS);
    wrapped.display(APP_CATCH_MSG_TYPE, REGN_APPL_CODE);
    return APP_STD_EXCEPTION_STATUS;
  }
}

void RegnLpValidTypes(const char* targetName, int dimension, RegnIntList* types, RegnIntList* attributes) {
  // Both lists are emptied before the lookup, so an unknown target leaves them empty rather than
  // with earlier contents.
  types->free();
  attributes->free();
  const RegnLpTarget target = regnLpTarget(targetName, dimension);
  const std::string n = targetName;
  for (int i = 0; i < target.typeCount; ++i) {
    types->add(target.types[i]);
    // For Node and Element the attribute list stays empty, which RegnLpGetMembers reads as
    // attribute 0.
    if (n == "Edge" || n == "Face") attributes->add(target.attributes[i]);
  }
}

// The attribute separates a part from a whole: surface type 16 gives 146 with parent 7 but 3
// otherwise, and element type 1024 gives 153 with 17, 154 with 18 and 124 otherwise.
int RegnLpItemType(int sublistType, int attribute) {
  switch (sublistType) {
    case regnLpPoint:
      return 1;
    case regnLpCurve:
      return attribute == regnLpParentSurface ? 149 : 2;
    case regnLpSurface:
      return attribute == regnLpParentSolid ? 146 : 3;
    case regnLpSolid:
      return 4;
    case regnLpNode:
      return 123;
    case regnLpElement:
      return attribute == regnLpAttrFace ? 153 : attribute == regnLpAttrEdge ? 154 : 124;
    default:
      throw RegnInvalidLpTypeExcept(sublistType, attribute, 67001039);
  }
}

void RegnLpCountMembers(const char* text, int* femCount, int* geoCount) {
  *femCount = *geoCount = 0;
  RegnLpHandles h;
  if (LpEvalToHandle(text, 2, &h.fem) != 0) throw RegnMemberParseExcept(regnLpCodeParse);
  int all = 0, geo = 0;
  int st = LpHandleSublistCount(h.fem, regnLpAllTypes, &all);
  // The nil status is accepted as a valid result of counting. With 5 members in all and 2 of them
  // geometry, the finite element count becomes 3.
  if (st != 0 && st != LP_STS_NIL_CURRENT) throw RegnMemberParseExcept(regnLpCodeParse);
  st = LpHandleSublistCount(h.fem, regnLpGeoTypes, &geo);
  if (st != 0 && st != LP_STS_NIL_CURRENT) throw RegnMemberParseExcept(regnLpCodeParse);
  *geoCount = geo;
  *femCount = all - geo;
}

void RegnLpGetMembers(const char* text, const char* targetName, int dimension, int* count, int* femOnly,
                      int** itemTypes, int** ids, int** subIds) {
  *count = 0;
  *itemTypes = *ids = *subIds = nullptr;
  *femOnly = 1;
  try {
    int femCount = 0, geoCount = 0;
    RegnLpCountMembers(text, &femCount, &geoCount);
    // Returning before the allocation keeps the three arrays null for an empty list, with femOnly
    // still 1.
    if (femCount + geoCount == 0) return;
    RegnIntList types, attributes;
    RegnLpValidTypes(targetName, dimension, &types, &attributes);
    if (types.getCount() == 0) return;
    RegnLpHandles h;
    if (femCount > 0 && LpEvalToHandle(text, 7, &h.fem) != 0) throw RegnMemberParseExcept(regnLpCodeParse);
    if (geoCount > 0 && LpEvalToHandle(text, 4, &h.geo) != 0) throw RegnMemberParseExcept(regnLpCodeParse);
    *count = femCount + geoCount;
    *itemTypes = RegnAllocIntArray(*count, 1);
    *ids = RegnAllocIntArray(*count, 1);
    *subIds = RegnAllocIntArray(*count, 1);
    for (int i = 0; i < *count; ++i) {
      int type = 0;
      // When both handles are open, the type is read from the first one and the data of a geometry
      // member from the other, so both must stand on the same member.
      if (LpHandleSublistType(h.fem ? h.fem : h.geo, regnLpAllTypes, &type) != 0)
        throw RegnMemberParseExcept(regnLpCodeParse);
      int slot = -1;
      for (int k = 0; k < types.getCount(); ++k)
        if (types.getItems()[k] == type) slot = k;
      // One member of a type the target does not accept rejects the whole list.
      if (slot < 0) throw RegnMemberBadItemExcept(67001038);
      const int attribute = attributes.getCount() > slot ? attributes.getItems()[slot] : 0;
      if (type == regnLpPoint || type == regnLpCurve || type == regnLpSurface || type == regnLpSolid) {
        *femOnly = 0;
        regnLpGeoMember(h.geo, type, attribute, &(*itemTypes)[i], &(*ids)[i], &(*subIds)[i]);
      } else {
        regnLpFemMember(h.fem, dimension, type, attribute, &(*itemTypes)[i], &(*ids)[i], &(*subIds)[i]);
      }
      int st = 0;
      if (h.geo) st = LpHandleSublistNext(h.geo);
      // The second handle moves only if the geometry handle moved or is not open, which keeps the
      // two in step.
      if (h.fem && (!h.geo || st == 0)) st = LpHandleSublistNext(h.fem);
      if (st == LP_STS_LAST_SUBLIST) break;
      if (st != 0) throw RegnMemberParseExcept(regnLpCodeParse);
    }
  } catch (...) {
    *count = 0;
    // A failure halfway frees the arrays allocated so far, so the caller has nothing to release
    // after an exception.
    RegnFreeArray(itemTypes);
    RegnFreeArray(ids);
    RegnFreeArray(subIds);
    throw;
  }
}

void RegnItemsToPickRecords(int count, const int* itemTypes, const int* ids, const int* subIds, LpPickRecord* records) {
  for (int i = 0; i < count; ++i) {
    LpPickRecord& r = records[i];
    const int sub = subIds ? subIds[i] : 0;
    switch (itemTypes[i]) {
      case 1:
        // Geometry ids are stored negated, node and element ids as they are. Item 146 with id 12
        // and sub-id 3 becomes class 3, subclass 7, id -12 and context 3.
        r.parseClass = 3, r.parseSubclass = 1, r.parseSubclassId = -ids[i];
        break;
      case 2:
        r.parseClass = 3, r.parseSubclass = 3, r.parseSubclassId = -ids[i];
        break;
      case 3:
        r.parseClass = 3, r.parseSubclass = 5, r.parseSubclassId = -ids[i];
        break;
      case 4:
        r.parseClass = 3, r.parseSubclass = 7, r.parseSubclassId = -ids[i];
        break;
      case 146:
        r.parseClass = 3, r.parseSubclass = 7, r.parseSubclassId = -ids[i], r.context[0] = sub;
        break;
      case 149:
        r.parseClass = 3, r.parseSubclass = 5, r.parseSubclassId = -ids[i], r.context[0] = sub;
        break;
      case 123:
        r.parseClass = 4, r.parseSubclass = 1, r.parseSubclassId = ids[i];
        break;
      case 124:
        r.parseClass = 4, r.parseSubclass = 2, r.parseSubclassId = ids[i];
        break;
      case 153:
        r.parseClass = 4, r.parseSubclass = 2, r.parseSubclassId = ids[i], r.context[0] = sub;
        break;
      case 154:
        r.parseClass = 4, r.parseSubclass = 2, r.parseSubclassId = ids[i];
        // An element edge takes two context words, 1 and the edge number. Without sub-ids the
        // first word is set to 0.
        if (subIds)
          r.context[0] = 1, r.context[1] = sub;
        else
          r.context[0] = 0;
        break;
      default:
        throw RegnInvalidDbTypeExcept(itemTypes[i], 67001041);
    }
  }
}

int RegnItemToPickText(int itemType, int id, int subId, int length, char* text) {
  if (length <= 0) return 0;
  text[0] = '\0';
  // The record starts zeroed because the conversion sets only the words its item type needs.
  LpPickRecord record{};
  RegnItemsToPickRecords(1, &itemType, &id, &subId, &record);
  int written = 0;
  if (const int st = LpPicklistStringCreator(&record, 1, 0, length, text, &written))
    throw RegnLpException(st, 67001047);
  // The terminator always lands inside the buffer: with length 10, 6 written characters put it at
  // index 6, while 10 written put it at index 9 over the last character.
  text[written < length ? written : length - 1] = '\0';
  return 0;
}
