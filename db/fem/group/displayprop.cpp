// Display properties: records, walks and attribute getters by name.
#include "db/fem/group/displayprop.h"

#include <cstring>

#include "db/fem/group/dbgroup.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// The cursor is built on first use and never destroyed, so no destructor runs at program exit.
// Each kind of walk has its own cursor: an id walk may run inside a record walk, but two callers
// on the same kind share one position, and a restart by one affects the other.
BaseIter& dpRecordWalk() {
  static BaseIter& it = *new BaseIter;
  return it;
}
BaseIter& dpIdWalk() {
  static BaseIter& it = *new BaseIter;
  return it;
}
BaseIter& dpNameWalk() {
  static BaseIter& it = *new BaseIter;
  return it;
}

// Copies at most 31 characters and then terminates, so `out` must hold 32 bytes. A 40-character
// name keeps its first 31. `in` must not be null, and bytes of `out` after the terminator are left
// as they were.
void dpCopyName(char* out, const char* in) {
  const std::size_t n = strnlen(in, 31);
  std::memcpy(out, in, n);
  out[n] = '\0';
}

// Null is tested before the dereference; a name that starts with the terminator counts as no name.
bool dpNoName(const char* name) { return !name || !*name; }

// `p` must refer to an object. The record is cleared as a whole first, which also wipes the id a
// caller put there as the lookup key, so the lookup has to come before this call.
void dpFill(const KdbRef<DisplayProperty>& p, DbDisplayPropRecord* r) {
  std::memset(r, 0, sizeof *r);
  r->id = p->id();
  dpCopyName(r->name, p->name().c_str());
  r->backFacingFlag = p->backFacingFlag();
  r->lineStyle = p->lineStyle();
  r->texture = p->texture();
  // The cast drops the fraction: 2.9 is stored as 2 and -2.9 as -2. The getters by name read this
  // record, so they return the shortened number too.
  r->highlight = static_cast<int32_t>(p->highlight());
  r->glossFactor = p->glossFactor();
  r->transparencyValue = p->transparencyValue();
  r->shrinkFactor1 = p->shrinkFactor1();
  r->shrinkFactor2 = p->shrinkFactor2();
  r->surfaceSubdivision = p->surfaceSubdivision();
  r->nlsppc = static_cast<int32_t>(p->nlsppc());
  r->lines = static_cast<int32_t>(p->lines());
  r->featureAngle = p->featureAngle();
  r->silhouette = p->silhouette();
  r->nspe = p->nspe();
  r->bumpMap = p->bumpMap();
  r->numberMap = p->numberMap();
  r->specularColor = p->specularColor();
  r->autoSubdivide = p->autoSubdivide();
  r->autoSubdivideConst = p->autoSubdivideConst();
  r->diffuseReflectance = p->diffuseReflectance();
  r->parametricFlag = p->parametricFlag();
  r->labelColor = p->labelColor();
  r->displayUndeformedFlag = p->displayUndeformedFlag();
  r->resultLabelFlag = p->resultLabelFlag();
  r->resultLabelFormat = p->resultLabelFormat();
  r->contourLabelSpacing = p->contourLabelSpacing();
  r->deformScaleFactor = p->deformScaleFactor();
  r->deformScaleInterpretation = p->deformScaleInterpretation();
  r->undeformColor = p->undeformColor();
  r->undeformStyle = p->undeformStyle();
  r->vectorScaleFactor = p->vectorScaleFactor();
  r->vectorColorStyle = p->vectorColorStyle();
  r->vectorColor = p->vectorColor();
  r->vectorLength = p->vectorLength();
  // The loop bound has to match the size of vectorCompColor in the record, which is three.
  KdbFixedArray<int32_t> comp = p->vectorCompColor();
  for (int i = 0; i < 3; ++i) r->vectorCompColor[i] = comp.get(i);
  r->edgeColor = p->edgeColor();
  r->displayEdges = p->displayEdges();
  // Five entries, as in the record; DbGetDisplayPropLoadVectorColors later copies them as one
  // block.
  KdbFixedArray<int32_t> load = p->loadVectorColor();
  for (int i = 0; i < 5; ++i) r->loadVectorColor[i] = load.get(i);
  r->loadVectorLabelFlag = p->loadVectorLabelFlag();
  r->resultVectorLabelFlag = p->resultVectorLabelFlag();
  r->gravitationalFlag = p->gravitationalFlag();
  r->freeFemStyle = p->freeFemStyle();
  r->displayElementOffsets = p->displayElementOffsets();
  r->elementDrawMode = p->elementDrawMode();
  r->displayPinDof = p->displayPinDof();
  r->displaySpringDof = p->displaySpringDof();
  r->faMarkerMagFilterOpt = p->faMarkerMagFilterOpt();
  r->faMarkerMagFilterMin = p->faMarkerMagFilterMin();
  r->faMarkerMagFilterMax = p->faMarkerMagFilterMax();
}

// Reads the property of that name and hands the record to `store`.
template <class Store>
int dpGet(const char* name, Store store) {
  // Without this test a null name would reach DbGetDisplayPropId, which turns it into an empty key
  // and queries the database with it.
  if (dpNoName(name)) return DB_DP_STS_NOT_FOUND;
  DbDisplayPropRecord record;
  // Even for one field the complete record is read, with one lookup from name to id and another
  // from id to object. A caller that needs several attributes saves work by calling
  // DbGetDisplayPropByName once.
  const int st = DbGetDisplayPropByName(name, &record);
  if (st == 0) store(record);
  return st;
}

// `field` is a pointer to member, so one template serves the int32_t, int16_t and float fields; an
// int16_t such as displayPinDof is widened to the caller's int. `value` may be null, and then only
// the status is of use.
template <class T, class Field>
int dpGetOne(const char* name, T* value, Field field) {
  return dpGet(name, [&](const DbDisplayPropRecord& r) {
    if (value) *value = static_cast<T>(r.*field);
  });
}

// Next step of a walk: the item's SQL code mapped with the walk's texts.
template <class Take>
int dpWalkNext(BaseIter& it, const char* abortText, const char* alertText, Take take) {
  // `take` runs only when the step delivered an item, and it must copy what it needs because `p`
  // lives no longer than this call. Running past the last item becomes DB_GRP_STS_END_OF_WALK
  // through the last argument of the status mapping.
  try {
    // A count of 0 stands both for a walk that was not started and for one that found no
    // properties, so callers cannot tell the two apart.
    if (it.getCount() == 0) return DB_GRP_STS_NO_WALK;
    KdbRef<DisplayProperty> p;
    KdbResult r = it.next(p);
    if (r.isOk()) take(p);
    return DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, DB_GRP_STS_END_OF_WALK);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// The outcome of the query goes to DbLastSqlCode alone; the return value is 0 even when no
// database is open.
int dpWalkStart(BaseIter& it, bool byName) {
  try {
    // The open database is tested first because both other branches dereference it. The name walk
    // goes through the name key to get name order, while getAll is used where no order is
    // promised.
    KdbResult r = !Db::m_current ? KdbResult(kdbNoDatabase, -1)
                  : byName       ? Db::m_current->partialLookup(it, DisplayPropertyname(), 0)
                                 : Db::m_current->getAll(it, DisplayProperty::entity);
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Shared by the id and name walks; the record walk passes texts of its own.
constexpr const char* kDpIdAbort = "DbAbort during fetch - display_property table";
constexpr const char* kDpIdAlert = "DbAlert during select - display_property table";

}  // namespace

// ---- records, ids and names ---------------------------------------------------------------------

int DbGetDisplayProp(DbDisplayPropRecord* record) {
  // `record` is input and output: its id selects the property, and on success everything in it is
  // replaced. When the lookup finds nothing, the record stays as the caller passed it.
  try {
    KdbRef<DisplayProperty> p;
    KdbResult r = DisplayProperty::lookup(p, record->id);
    if (r.isOk()) dpFill(p, record);
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during get - display property table",
                            "DbAlert during get - display property table", DB_DP_STS_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetDisplayPropByName(const char* name, DbDisplayPropRecord* record) {
  int id = 0;
  // A failed name lookup returns here with the record untouched.
  if (int st = DbGetDisplayPropId(name, &id)) return st;
  // DbGetDisplayProp takes its key from the record, so the id has to be stored before the call.
  record->id = id;
  return DbGetDisplayProp(record);
}

// `id` must not be null. It is zeroed before the lookup, so it reads 0 whenever the name leads to
// no property.
int DbGetDisplayPropId(const char* name, int* id) {
  *id = 0;
  try {
    KdbRef<DisplayProperty> p;
    // A null name is looked up as an empty one here, whereas the attribute getters reject both
    // before they get this far.
    KdbResult r = kdbLookupKey(p, DisplayPropertyname(name ? name : ""), Db::m_current);
    if (r.isOk()) *id = p->id();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select on id - display_property table",
                            "DbAlert during select on id - display_property table", DB_DP_STS_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetDisplayPropName(int id, char* name) {
  try {
    KdbRef<DisplayProperty> p;
    KdbResult r = DisplayProperty::lookup(p, id);
    // With a null `name` the call still tells by its status whether the id exists. The buffer is
    // not written when the lookup fails.
    if (r.isOk() && name) dpCopyName(name, p->name().c_str());
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select on name - display_property table",
                            "DbAlert during select on name - display_property table", DB_DP_STS_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetCurrentDisplayPropId(int* id) {
  *id = 0;
  try {
    KdbRef<ControlInfo> info;
    // The current property hangs on the ControlInfo object with id 1. Without an open database a
    // result is made by hand, so that the status mapping below handles this case as well.
    KdbResult r =
        Db::m_current ? Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity) : KdbResult(kdbNoDatabase, -1);
    if (r.isOk()) {
      KdbRef<DisplayProperty> current = info->currentDp();
      // A null reference is no error: the id keeps the 0 set at the top and the status comes from
      // the successful lookup.
      if (!current.isNull()) *id = current->id();
    }
    // The last argument differs from the other lookups, so a missing control_info row is not
    // reported as a missing property.
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during record select - control_info table",
                            "DbAlert during select - control_info table", DB_ACCESS_NOT_FOUND_ABORTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- walks ------------------------------------------------------------------------------------------

int DbCountDisplayProps() { return dpWalkStart(dpRecordWalk(), false); }

// DbCountDisplayProps has to be called first, as it starts this walk. `record` must not be null,
// and its id on entry plays no part.
int DbGetAllDisplayProps(DbDisplayPropRecord* record) {
  return dpWalkNext(dpRecordWalk(), "DbAbort during fetch - display property table",
                    "DbAlert during select - display property table",
                    [&](const KdbRef<DisplayProperty>& p) { dpFill(p, record); });
}

int DbGetAllDisplayPropIds() { return dpWalkStart(dpIdWalk(), false); }

// A null `id` still moves the walk on by one property.
int DbGetNextDisplayPropId(int* id) {
  return dpWalkNext(dpIdWalk(), kDpIdAbort, kDpIdAlert, [&](const KdbRef<DisplayProperty>& p) {
    if (id) *id = p->id();
  });
}

int DbGetAllDisplayPropNames() { return dpWalkStart(dpNameWalk(), true); }

int DbGetNextDisplayPropName(char* name) {
  return dpWalkNext(dpNameWalk(), kDpIdAbort, kDpIdAlert, [&](const KdbRef<DisplayProperty>& p) {
    if (name) dpCopyName(name, p->name().c_str());
  });
}

// Restarts the shared id walk and runs it to its end, so it must not be called inside a
// DbGetNextDisplayPropId loop. With three properties, three steps succeed, the fourth reports the
// end, and the result is count 3 with status 0.
int DbGetDisplayPropCount(int* count) {
  (void)DbGetAllDisplayPropIds();
  int n = 0;
  int id = 0;
  int st = 0;
  while ((st = DbGetNextDisplayPropId(&id)) == 0) ++n;
  *count = n;
  // The end of the walk is the normal way out. With another status, `count` holds the steps that
  // succeeded before it.
  return st == DB_GRP_STS_END_OF_WALK ? 0 : st;
}

// No capacity is passed: `names` needs one buffer for each property, a number
// DbGetDisplayPropCount supplies. The shared name walk is restarted and used up.
int DbGetDisplayPropNames(char** names) {
  (void)DbGetAllDisplayPropNames();
  char name[32];
  int st = 0;
  // All 32 bytes are copied however short the name is, so a smaller buffer would be overrun.
  for (int i = 0; (st = DbGetNextDisplayPropName(name)) == 0; ++i) std::memcpy(names[i], name, sizeof name);
  return st == DB_GRP_STS_END_OF_WALK ? 0 : st;
}

// ---- by name --------------------------------------------------------------------------------------

int DbDisplayPropExists(const char* name, int* flag) {
  *flag = 0;
  // The flag is already 0 here and on the other failing exits. A missing property therefore gives
  // flag 0 together with DB_DP_STS_NOT_FOUND, not status 0.
  if (dpNoName(name)) return DB_DP_STS_NOT_FOUND;
  DbDisplayPropRecord record;
  const int st = DbGetDisplayPropByName(name, &record);
  // A property whose id is not positive leaves the flag at 0 although the status is 0.
  if (st == 0 && record.id > 0) *flag = 1;
  return st;
}

// The record is read and dropped; the answer is the status alone.
int DbCheckDisplayPropName(const char* name) {
  if (dpNoName(name)) return DB_DP_STS_NOT_FOUND;
  DbDisplayPropRecord record;
  return DbGetDisplayPropByName(name, &record);
}

// T must agree with the header. With a different T the macro would define another overload, and
// the declared function would stay undefined until the link fails.
#define KRV_DP_GETTER(fn, T, field) \
  int fn(const char* name, T* value) { return dpGetOne(name, value, &DbDisplayPropRecord::field); }

// Array fields cannot go through the macro, since dpGetOne casts to a single value; they have
// functions of their own below.
KRV_DP_GETTER(DbGetDisplayPropBackFacingFlag, int, backFacingFlag)
KRV_DP_GETTER(DbGetDisplayPropLineStyle, int, lineStyle)
KRV_DP_GETTER(DbGetDisplayPropTexture, float, texture)
KRV_DP_GETTER(DbGetDisplayPropHighlight, int, highlight)
KRV_DP_GETTER(DbGetDisplayPropGlossFactor, float, glossFactor)
KRV_DP_GETTER(DbGetDisplayPropTransparency, float, transparencyValue)
KRV_DP_GETTER(DbGetDisplayPropShrinkFactor1, float, shrinkFactor1)
KRV_DP_GETTER(DbGetDisplayPropShrinkFactor2, float, shrinkFactor2)
KRV_DP_GETTER(DbGetDisplayPropSurfaceSubdivision, float, surfaceSubdivision)
KRV_DP_GETTER(DbGetDisplayPropNlsppc, int, nlsppc)
KRV_DP_GETTER(DbGetDisplayPropLines, int, lines)
KRV_DP_GETTER(DbGetDisplayPropFeatureAngle, float, featureAngle)
KRV_DP_GETTER(DbGetDisplayPropSilhouette, int, silhouette)
KRV_DP_GETTER(DbGetDisplayPropNspe, int, nspe)
KRV_DP_GETTER(DbGetDisplayPropSpecularColor, int, specularColor)
KRV_DP_GETTER(DbGetDisplayPropAutoSubdivide, int, autoSubdivide)
KRV_DP_GETTER(DbGetDisplayPropAutoSubdivideConst, float, autoSubdivideConst)
KRV_DP_GETTER(DbGetDisplayPropDiffuseReflectance, float, diffuseReflectance)
KRV_DP_GETTER(DbGetDisplayPropParametricFlag, int, parametricFlag)
KRV_DP_GETTER(DbGetDisplayPropLabelColor, int, labelColor)
KRV_DP_GETTER(DbGetDisplayPropUndeformedFlag, int, displayUndeformedFlag)
KRV_DP_GETTER(DbGetDisplayPropResultLabelFlag, int, resultLabelFlag)
KRV_DP_GETTER(DbGetDisplayPropResultLabelFormat, int, resultLabelFormat)
KRV_DP_GETTER(DbGetDisplayPropContourLabelSpacing, int, contourLabelSpacing)
KRV_DP_GETTER(DbGetDisplayPropDeformScaleFactor, float, deformScaleFactor)
KRV_DP_GETTER(DbGetDisplayPropDeformScaleInterp, int, deformScaleInterpretation)
KRV_DP_GETTER(DbGetDisplayPropUndeformColor, int, undeformColor)
KRV_DP_GETTER(DbGetDisplayPropUndeformStyle, int, undeformStyle)
KRV_DP_GETTER(DbGetDisplayPropVectorScaleFactor, float, vectorScaleFactor)
KRV_DP_GETTER(DbGetDisplayPropVectorColorStyle, int, vectorColorStyle)
KRV_DP_GETTER(DbGetDisplayPropVectorColor, int, vectorColor)
KRV_DP_GETTER(DbGetDisplayPropVectorLength, int, vectorLength)
KRV_DP_GETTER(DbGetDisplayPropEdgeColor, int, edgeColor)
KRV_DP_GETTER(DbGetDisplayPropDisplayEdges, int, displayEdges)
KRV_DP_GETTER(DbGetDisplayPropLoadVectorLabelFlag, int, loadVectorLabelFlag)
KRV_DP_GETTER(DbGetDisplayPropResultVectorLabelFlag, int, resultVectorLabelFlag)
KRV_DP_GETTER(DbGetDisplayPropGravitationalFlag, int, gravitationalFlag)
KRV_DP_GETTER(DbGetDisplayPropGravitationalFlag2, int, gravitationalFlag)
KRV_DP_GETTER(DbGetDisplayPropFreeFemStyle, int, freeFemStyle)
KRV_DP_GETTER(DbGetDisplayPropElementOffsets, int, displayElementOffsets)
KRV_DP_GETTER(DbGetDisplayPropElementDrawMode, int, elementDrawMode)
KRV_DP_GETTER(DbGetDisplayPropPinDof, int, displayPinDof)
KRV_DP_GETTER(DbGetDisplayPropSpringDof, int, displaySpringDof)
KRV_DP_GETTER(DbGetDisplayPropMagFilterOpt, int, faMarkerMagFilterOpt)
KRV_DP_GETTER(DbGetDisplayPropMagFilterMin, float, faMarkerMagFilterMin)
KRV_DP_GETTER(DbGetDisplayPropMagFilterMax, float, faMarkerMagFilterMax)

#undef KRV_DP_GETTER

int DbGetDisplayPropMaps(const char* name, int* bumpMap, int* numberMap) {
  // One lookup serves both outputs, and either pointer may be null.
  return dpGet(name, [&](const DbDisplayPropRecord& r) {
    if (bumpMap) *bumpMap = r.bumpMap;
    if (numberMap) *numberMap = r.numberMap;
  });
}

int DbGetDisplayPropLoadVectorColors(const char* name, int* colors) {
  return dpGet(name, [&](const DbDisplayPropRecord& r) {
    // The source is an array member, not a pointer, so sizeof gives the size of all five entries.
    if (colors) std::memcpy(colors, r.loadVectorColor, sizeof r.loadVectorColor);
  });
}

// The suffixes 1 to 3 stand for elements 0 to 2. A pointer to member cannot name a single array
// element, hence the lambdas.
int DbGetDisplayPropVectorCompColor1(const char* name, int* value) {
  return dpGet(name, [&](const DbDisplayPropRecord& r) {
    if (value) *value = r.vectorCompColor[0];
  });
}
int DbGetDisplayPropVectorCompColor2(const char* name, int* value) {
  return dpGet(name, [&](const DbDisplayPropRecord& r) {
    if (value) *value = r.vectorCompColor[1];
  });
}
int DbGetDisplayPropVectorCompColor3(const char* name, int* value) {
  return dpGet(name, [&](const DbDisplayPropRecord& r) {
    if (value) *value = r.vectorCompColor[2];
  });
}

// ---- group level ------------------------------------------------------------------------------------

int DbGetGroupDisplayPropName(const char* groupName, char* name) {
  // A missing group and a missing property keep different codes here; DbGroupDisplayPropName
  // depends on that to translate them separately.
  if (dpNoName(groupName)) return DB_GRP_STS_NOT_FOUND;
  DbGroupRecord group{};
  if (int st = DbGetGroupByName(groupName, &group)) return st;
  return DbGetDisplayPropName(group.displayPropertyId, name);
}

int DbGroupDisplayPropName(const char* groupName, char* name) {
  if (!groupName) return DbGroupSetStatus(DB_GRP_STS_NO_NAME);
  char group[32];
  if (!*groupName) {
    const int st = DbGetCurrentGroupName(group);
    // Only the not-found code is translated; other failures are passed on unchanged.
    if (st == DB_GRP_STS_NOT_FOUND) return DbGroupSetStatus(DB_DP_STS_NO_CURRENT_GROUP);
    if (st != 0) return DbGroupSetStatus(st);
  } else {
    // A longer group name is cut to 31 characters before the lookup.
    dpCopyName(group, groupName);
  }
  // The name is fetched into a zeroed local buffer, so the caller's 32 bytes are written only on
  // status 0, and then in full.
  char prop[32] = {};
  int st = DbGetGroupDisplayPropName(group, prop);
  if (st == 0)
    std::memcpy(name, prop, sizeof prop);
  else if (st == DB_GRP_STS_NOT_FOUND)
    st = DB_DP_STS_GROUP_NOT_FOUND;
  else if (st == DB_DP_STS_NOT_FOUND)
    st = DB_DP_STS_GROUP_PROP_NOT_FOUND;
  return DbGroupSetStatus(st);
}

int DbDisplayPropLinesByName(const char* name, int* lines) {
  if (dpNoName(name)) return DbGroupSetStatus(DB_DP_STS_NO_NAME);
  char prop[32];
  dpCopyName(prop, name);
  int st = DbGetDisplayPropLines(prop, lines);
  // Code 13000016 from the getter becomes 11000107; other statuses pass through, and `lines` may
  // be null as in the getter.
  if (st == DB_DP_STS_NOT_FOUND) st = DB_DP_STS_PROP_NOT_FOUND;
  return DbGroupSetStatus(st);
}
