// Property regions.
#include "db/fa/pp/physpropregion.h"

#include <cstring>

#include "db/fa/lbc/appbundle.h"
#include "db/fa/lbc/lbcregionsteps.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/region/appregion.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"

namespace {

constexpr const char* kPpTable = "PhysPropRegion";
constexpr const char* kPpGetAbort = "DbAbort during get - phys_prop_region";
constexpr const char* kPpGetAlert = "DbAlert during get - phys_prop_region";
// Default size for ppCopyName. A caller that passes a plain name pointer, with no length, must own
// at least this many bytes.
constexpr int kPpNameBuffer = 32;

// Lets an absent database go through the same DB_ACCESS_STATUS translation as a failed access, so
// callers need no separate error path.
int ppNoDbSql() { return KdbResult(kdbNoDatabase).SQLCode(); }

// A null output or a size of zero or less is ignored, which lets callers pass optional name
// pointers straight through. A null source name is written as an empty string.
void ppCopyName(char* out, const char* name, int size = kPpNameBuffer) {
  if (!out || size <= 0) return;
  // strncpy pads with zeros, so the whole buffer is written even for a short name: with size 32,
  // "AB" sets bytes 0 to 30 here and the next line sets byte 31. The size passed must therefore be
  // the real size of the buffer. A name of 31 characters or more gets no terminator from strncpy,
  // hence the explicit one.
  std::strncpy(out, name ? name : "", static_cast<size_t>(size - 1));
  out[size - 1] = '\0';
}

// Reads an optional catalogue link as a number: an unset link gives 0, otherwise the code of the
// entry is widened to int.
template <class T>
int ppCode(const KdbRef<T>& r) {
  return r.isNull() ? 0 : static_cast<int>(r->code());
}
// An unset element type reads as 0. DbGetAllRegionsByElementType also relies on this, so it can
// filter without testing for null.
int ppElementTypeId(const KdbRef<PhysPropRegion>& region) {
  KdbRef<ElementType> et = region->elementType();
  return et.isNull() ? 0 : et->id();
}
int ppDofSetId(const KdbRef<PhysPropRegion>& region) {
  KdbRef<DofSet> dof = region->dofSet();
  return dof.isNull() ? 0 : dof->id();
}

// The default argument is evaluated at each call, so it follows whichever database is current at
// that moment. The null test turns the lack of one into an ordinary KdbResult, and callers need
// only check the result.
KdbResult ppLookupById(int id, KdbRef<PhysPropRegion>& region, Database* db = Db::m_current) {
  if (!db) return KdbResult(kdbNoDatabase);
  return PhysPropRegion::lookup(region, id, db);
}

// Finds a region through its name key. A null name is looked up as the empty string.
KdbResult ppLookupByName(const char* name, KdbRef<PhysPropRegion>& region, Database* db = Db::m_current) {
  if (!db) return KdbResult(kdbNoDatabase);
  return db->lookup(region, PhysPropRegionname(name ? name : ""));
}

// Writes the attributes of steps 1 and 2 of a definition read.
void ppFill(const KdbRef<PhysPropRegion>& region, char* name, int* elementTypeId, int* dofSetId, int* condenseCode,
            int* geometricCode, int* formulationCode, int* laminateCode) {
  // Only the name may be null here. The integer outputs are written without a test, so every
  // caller has to supply them.
  ppCopyName(name, region->name());
  *elementTypeId = ppElementTypeId(region);
  *geometricCode = ppCode(region->geometricOption());
  *condenseCode = ppCode(region->condenseOption());
  *formulationCode = ppCode(region->formulationOption());
  *laminateCode = ppCode(region->laminateOption());
  *dofSetId = ppDofSetId(region);
}

// The catalogue entries of a definition, looked up in creation order.
struct PpCatalog {
  KdbRef<ElementType> elementType;
  KdbRef<GeometricOption> geometric;
  KdbRef<CondenseOption> condense;
  KdbRef<FormulationOption> formulation;
  KdbRef<LaminateOption> laminate;
  KdbRef<DofSet> dofSet;
};

// Stops at the first entry that cannot be found and returns its status, leaving the later
// references in c unset. Use c only after a return of 0. Nothing is written to the database, so
// callers can run this before they change a region.
int ppLookupCatalog(PpCatalog& c, int elementTypeId, int geometricCode, int condenseCode, int formulationCode,
                    int laminateCode, int dofSetId) {
  if (int st = DbPhysPropRegionStatus(ElementType::lookup(c.elementType, elementTypeId), "ElementType")) return st;
  // The option codes and the dof set id are narrowed to 16 bits for their lookups, while the
  // element type id is passed as a full int. A code has to fit in 16 bits to be looked up as
  // itself.
  if (int st = DbPhysPropRegionStatus(GeometricOption::lookup(c.geometric, static_cast<std::int16_t>(geometricCode)),
                                      "GeometricOption"))
    return st;
  if (int st = DbPhysPropRegionStatus(CondenseOption::lookup(c.condense, static_cast<std::int16_t>(condenseCode)),
                                      "CondenseOption"))
    return st;
  if (int st = DbPhysPropRegionStatus(
          FormulationOption::lookup(c.formulation, static_cast<std::int16_t>(formulationCode)), "FormulationOption"))
    return st;
  if (int st = DbPhysPropRegionStatus(LaminateOption::lookup(c.laminate, static_cast<std::int16_t>(laminateCode)),
                                      "LaminateOption"))
    return st;
  return DbPhysPropRegionStatus(DofSet::lookup(c.dofSet, static_cast<std::int16_t>(dofSetId)), "DofSet");
}

// Element type and dof set are not among the arguments of PhysPropRegionAllKey, so an insert or
// update with that key must be followed by this call. If the first link fails the second is not
// tried, and the status of the first is returned.
int ppSetReferences(KdbRef<PhysPropRegion>& region, const PpCatalog& c) {
  KdbResult r = region->set_elementType(c.elementType);
  if (r.isOk()) r = region->set_dofSet(c.dofSet);
  return DbPhysPropRegionStatus(r, kPpTable);
}

// One attribute of a region found by id (status with the get texts).
template <class F>
int ppReadOne(int id, F read) {
  try {
    KdbRef<PhysPropRegion> region;
    KdbResult r = ppLookupById(id, region);
    // The reader runs only for a region that was found. On any failure the caller's outputs keep
    // the values they had before the call.
    if (r.isOk()) read(region);
    return DB_ACCESS_STATUS(r.SQLCode(), kPpGetAbort, kPpGetAlert, FA_STS_REGION_MISSING);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int ppDefnOutputs(const KdbRef<PhysPropRegion>& region, int* elementTypeId, int* geometricCode, int* condenseCode,
                  int* formulationCode, int* laminateCode, int* dofSetId, int* bundleKind, int* bundleItemCount) {
  *elementTypeId = ppElementTypeId(region);
  *geometricCode = ppCode(region->geometricOption());
  *condenseCode = ppCode(region->condenseOption());
  *formulationCode = ppCode(region->formulationOption());
  *laminateCode = ppCode(region->laminateOption());
  *dofSetId = ppDofSetId(region);
  // A region without a bundle succeeds and leaves bundleKind and bundleItemCount untouched.
  // Callers therefore run ppClearDefn first, which makes such a region report kind 1 with 0 items.
  KdbRef<AppRegionBundle> bundle = region->appRegionBundle();
  if (bundle.isNull()) return 0;
  if (int st = DbGetAppRegionBundleItemKind(bundle, bundleKind)) return st;
  return DbGetAppRegionBundleItemCount(bundle, bundleItemCount);
}

// Sets the values that stand when a definition read ends early. Note that the bundle kind starts
// at 1, not 0 like the others.
void ppClearDefn(int* elementTypeId, int* geometricCode, int* condenseCode, int* formulationCode, int* laminateCode,
                 int* dofSetId, int* bundleKind, int* bundleItemCount) {
  *elementTypeId = *geometricCode = *condenseCode = *formulationCode = *laminateCode = *dofSetId = 0;
  *bundleItemCount = 0;
  *bundleKind = 1;
}

// Walk of DbGetAllRegionsByElementType.
struct PpTypeWalk {
  // Position of the walk, kept from one call to the next.
  KdbIter<PhysPropRegion> it;
  // True from a start call until a fetch fails or reaches the end; fetching is refused while it is
  // false.
  bool running = false;
  // The filter given at the start. Later calls compare against this value and not against their
  // own argument.
  int elementTypeId = 0;
};
// The walk is a function-local static, so the program has exactly one. Starting a second walk
// discards the first, and two interleaved walks cannot work.
PpTypeWalk& ppTypeWalk() {
  static PpTypeWalk walk;
  return walk;
}

}  // namespace

// ---- counting and listing --------------------------------------------------------------

int DbFCountRegionIds(int* count) {
  *count = 0;
  try {
    int sql = 0;
    if (Db::m_current)
      *count = PhysPropRegion::getCount();
    else
      sql = ppNoDbSql();
    return DB_ACCESS_STATUS(sql, "DbAbort during count - phys_prop", "DbAlert during count - phys_prop", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Fills ids with up to n region ids, taken from the range between the lowest and the highest id
// key. No count is returned; callers size the array with DbFCountRegionIds.
int DbFGetAllRegionIds(int n, int* ids) {
  if (n == 0) return 0;
  // Clearing first means unused slots read 0 and an early error return leaves no stale ids. With n
  // = 5 and three regions, the last two slots stay 0.
  for (int i = 0; i < n; ++i) ids[i] = 0;
  try {
    if (!Db::m_current) return DbPhysPropRegionStatus(KdbResult(kdbNoDatabase), kPpTable);
    PhysPropRegionid low, high;
    if (int st = DbPhysPropRegionStatus(PhysPropRegion::lookupMin(low, 0), kPpTable)) return st;
    if (int st = DbPhysPropRegionStatus(PhysPropRegion::lookupMax(high, 0), kPpTable)) return st;
    KdbIter<PhysPropRegion> it;
    if (int st = DbPhysPropRegionStatus(Db::m_current->rangeLookup(it, low, high, true, true), kPpTable)) return st;
    // Takes the smaller of the regions present and the caller's capacity, so the loop neither
    // overruns ids nor steps past the end of the iterator.
    const int m = it.getCount() < n ? it.getCount() : n;
    KdbRef<PhysPropRegion> region;
    for (int i = 0; i < m; ++i) {
      KdbResult r = it.next(region);
      if (int st = DbPhysPropRegionStatus(r, kPpTable)) return st;
      ids[i] = region->id();
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Lists ids with their names, where names may be null if only the ids are wanted. Otherwise each
// names[i] must point to a buffer of kPpNameBuffer bytes.
int DbFGetRegionIdsAndNames(int n, int* ids, char** names) {
  try {
    int sql = 0;
    if (!Db::m_current) {
      sql = ppNoDbSql();
    } else {
      KdbIter<PhysPropRegion> it;
      // This iterates through the name key, whereas DbFGetAllRegionIds goes through the id key. Do
      // not assume that the two functions put the same region at the same index.
      KdbResult r = PhysPropRegion::initIterator(it, PhysPropRegionname(), 0);
      KdbRef<PhysPropRegion> region;
      for (int i = 0; r.isOk() && i < n; ++i) {
        r = it.next(region);
        // Reaching the end before n leaves the remaining slots as the caller had them, since
        // nothing is cleared beforehand. The result that ended the loop is the one translated
        // below.
        if (!r.isOk()) break;
        ids[i] = region->id();
        if (names) ppCopyName(names[i], region->name());
      }
      sql = r.SQLCode();
    }
    return DB_ACCESS_STATUS(sql, kPpGetAbort, kPpGetAlert, 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetMaxPhysicalProperty(int* maxId) {
  *maxId = 0;
  try {
    // Starts from the no-database code, which stands unless the branch below replaces it with the
    // result of the lookup.
    int sql = ppNoDbSql();
    if (Db::m_current) {
      PhysPropRegionid key;
      KdbResult r = PhysPropRegion::lookupMax(key, 0);
      // Field 0 of the id key is the region id. When the lookup fails, maxId keeps the 0 set on
      // entry.
      if (r.isOk()) *maxId = static_cast<int>(key.getInt(0));
      sql = r.SQLCode();
    }
    return DB_ACCESS_STATUS(sql, "DbError during fetch - phys_prop", "DbAlert during fetch - phys_prop", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- reading one region ----------------------------------------------------------------

int DbFGetRegionDefinition(int id, char* name, int* elementTypeId, int* dofSetId, int* condenseCode, int* geometricCode,
                           int* formulationCode, int* laminateCode, int* /*reserved*/, int* materialId,
                           int* materialLinearityCode, int* materialDirectionalityCode) {
  // The read has two steps, each with its own try block: first the region's attributes, then the
  // material found through its property values.
  try {
    KdbRef<PhysPropRegion> region;
    KdbResult r = ppLookupById(id, region);
    if (r.isOk())
      ppFill(region, name, elementTypeId, dofSetId, condenseCode, geometricCode, formulationCode, laminateCode);
    // A failed lookup returns here, before the material outputs are cleared, so in that case they
    // are not written at all.
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), kPpGetAbort, kPpGetAlert, FA_STS_REGION_MISSING)) return st;
  } catch (...) {
    // An exception in the first step is only recorded. Control then continues with the material
    // step.
    DbLastSqlCode = DbCatchReturnZero();
  }
  try {
    *materialId = *materialLinearityCode = *materialDirectionalityCode = 0;
    int found = 0;
    // The region has no material link that is read here, so the material comes from its property
    // value rows. The init call must precede the fetches, and the first row with a positive
    // material id wins: rows with 0, 0, 7 and 9 give 7.
    if (DbMemInitPropValuesByRegion(id) == 0) {
      while (const DbPhysPropValueRecord* row = DbMemNextPropValueOfRegion(id)) {
        if (row->materialId > 0) {
          found = row->materialId;
          break;
        }
      }
    }
    // A region whose rows name no material is not an error: the three material outputs stay 0 and
    // the status is 0.
    if (found == 0) return 0;
    KdbRef<Material> material;
    KdbResult r = Db::m_current ? Material::lookup(material, found) : KdbResult(kdbNoDatabase);
    // The id is reported only once the material itself has been found, so a nonzero materialId
    // comes with codes read from an existing entry.
    if (r.isOk()) {
      *materialId = found;
      *materialLinearityCode = ppCode(material->materialLinearity());
      *materialDirectionalityCode = ppCode(material->materialDirectionality());
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - material", "DbAlert during select - material", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetPhysPropRegion(int id, char* name, int* elementTypeId, int* dofSetId, int* condenseCode, int* geometricCode,
                         int* formulationCode, int* laminateCode) {
  return ppReadOne(id, [&](const KdbRef<PhysPropRegion>& region) {
    ppFill(region, name, elementTypeId, dofSetId, condenseCode, geometricCode, formulationCode, laminateCode);
  });
}

int DbFGetRegNameFromId(int id, char* name) {
  // The name is collected locally and copied out on both the normal and the exception path. The
  // caller's buffer thus always ends up holding a terminated string, empty when the region could
  // not be read.
  char read[kPpNameBuffer] = "";
  try {
    KdbRef<PhysPropRegion> region;
    KdbResult r = ppLookupById(id, region);
    if (r.isOk()) ppCopyName(read, region->name());
    ppCopyName(name, read);
    return DB_ACCESS_STATUS(r.SQLCode(), kPpGetAbort, kPpGetAlert, FA_STS_REGION_MISSING);
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    ppCopyName(name, read);
  }
  return 0;
}

int DbGetPhysPropRegionNameById(int id, char* name) {
  // Cleared up front so that every failure leaves an empty name. DbGetPhysPropRegionName does not
  // do this and leaves the buffer unchanged.
  name[0] = '\0';
  try {
    KdbRef<PhysPropRegion> region;
    KdbResult r = ppLookupById(id, region);
    if (r.isOk()) ppCopyName(name, region->name());
    return DbPhysPropRegionStatus(r, kPpTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetPhysPropRegionName(int id, char* name) {
  try {
    KdbRef<PhysPropRegion> region;
    KdbResult r = ppLookupById(id, region);
    if (r.isOk()) ppCopyName(name, region->name());
    // Returns the raw KdbResult value, not a translated status. Do not compare it with codes such
    // as FA_STS_REGION_MISSING.
    return r.value();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetRegionIdFromName(const char* name, int* id) {
  try {
    KdbRef<PhysPropRegion> region;
    KdbResult r = ppLookupByName(name, region);
    if (r.isOk()) *id = region->id();
    const int sql = r.SQLCode();
    // Positive codes other than not-found are kept in DbLastSqlCode and reported as 0 with id
    // unchanged. A caller that must tell this case apart can preset id.
    if (sql > 0 && sql != DB_SQL_NOT_FOUND) {
      DbLastSqlCode = sql;
      return 0;
    }
    return DB_ACCESS_STATUS(sql, "DbAbort during select - region", "", FA_STS_REGION_MISSING);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetLamOptForRegion(int id, int* laminateCode) {
  return ppReadOne(id, [&](const KdbRef<PhysPropRegion>& region) { *laminateCode = ppCode(region->laminateOption()); });
}

int DbGetPropDefnIdForRegion(int id, int* elementTypeId) {
  return ppReadOne(id, [&](const KdbRef<PhysPropRegion>& region) { *elementTypeId = ppElementTypeId(region); });
}

int DbGetPhysPropRegionDefnByName(const char* name, int* id, int* elementTypeId, int* geometricCode, int* condenseCode,
                                  int* formulationCode, int* laminateCode, int* dofSetId, int* bundleKind,
                                  int* bundleItemCount) {
  *id = 0;
  // Clearing before the lookup guarantees defined outputs on every return path, including a
  // missing region and a region without a bundle.
  ppClearDefn(elementTypeId, geometricCode, condenseCode, formulationCode, laminateCode, dofSetId, bundleKind,
              bundleItemCount);
  try {
    KdbRef<PhysPropRegion> region;
    if (int st = DbPhysPropRegionStatus(ppLookupByName(name, region), kPpTable)) return st;
    *id = region->id();
    return ppDefnOutputs(region, elementTypeId, geometricCode, condenseCode, formulationCode, laminateCode, dofSetId,
                         bundleKind, bundleItemCount);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetPhysPropRegionDefnById(int id, char* name, int* elementTypeId, int* geometricCode, int* condenseCode,
                                int* formulationCode, int* laminateCode, int* dofSetId, int* bundleKind,
                                int* bundleItemCount) {
  name[0] = '\0';
  ppClearDefn(elementTypeId, geometricCode, condenseCode, formulationCode, laminateCode, dofSetId, bundleKind,
              bundleItemCount);
  try {
    KdbRef<PhysPropRegion> region;
    if (int st = DbPhysPropRegionStatus(ppLookupById(id, region), kPpTable)) return st;
    ppCopyName(name, region->name());
    return ppDefnOutputs(region, elementTypeId, geometricCode, condenseCode, formulationCode, laminateCode, dofSetId,
                         bundleKind, bundleItemCount);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Shared entry for callers that need the object itself. A null db selects the current database.
// The create, modify and delete functions below depend on FA_STS_REGION_MISSING being
// distinguishable from other failures here.
int DbGetPhysPropRegionRef(int id, KdbRef<PhysPropRegion>& region, Db* db) {
  try {
    return DbPhysPropRegionStatus(ppLookupById(id, region, db ? db : Db::m_current), kPpTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetPhysPropRegionRefByName(const char* name, KdbRef<PhysPropRegion>& region, Db* db) {
  try {
    return DbPhysPropRegionStatus(ppLookupByName(name, region, db ? db : Db::m_current), kPpTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- creating, renaming, modifying -----------------------------------------------------------

int DbCreatePhysPropRegion(int id, const char* name, int elementTypeId, int geometricCode, int condenseCode,
                           int formulationCode, int laminateCode, int dofSetId) {
  KdbRef<AppRegionBundle> bundle;
  // The bundle is allocated before any check is made, so the failing paths below do not return
  // directly. They carry a status down to the clean-up at the end.
  if (int st = DbAllocateAppRegionBundle(bundle)) return st;
  int status = 0;
  try {
    KdbRef<PhysPropRegion> region;
    // The sense of the lookup is reversed here: finding the id is the error and not finding it is
    // the way forward. Status 0 becomes DB_STS_DUPLICATE, FA_STS_REGION_MISSING becomes 0, and any
    // other status is kept and blocks the later steps.
    status = DbGetPhysPropRegionRef(id, region, nullptr);
    if (status == 0)
      status = DB_STS_DUPLICATE;
    else if (status == FA_STS_REGION_MISSING)
      status = 0;
    if (status == 0) {
      // The name must be free as well, because regions are also looked up by name. The same
      // reversal of the status applies.
      status = DbGetPhysPropRegionRefByName(name, region, nullptr);
      if (status == 0)
        status = DB_STS_DUPLICATE;
      else if (status == FA_STS_REGION_MISSING)
        status = 0;
    }
    PpCatalog c;
    if (status == 0)
      status = ppLookupCatalog(c, elementTypeId, geometricCode, condenseCode, formulationCode, laminateCode, dofSetId);
    if (status == 0) {
      // The key takes condense before geometric, unlike the parameter list of this function. Keep
      // that order when editing, here and in the two updates below.
      status = DbPhysPropRegionStatus(
          Db::m_current->insert(
              region, PhysPropRegionAllKey(id, name ? name : "", c.condense, c.geometric, c.formulation, c.laminate)),
          kPpTable);
    }
    if (status == 0) status = ppSetReferences(region, c);
    if (status == 0) {
      // The link is stored on both sides: the region refers to its bundle, and the bundle's
      // physPropRegion set holds the region. The second step is tried only if the first succeeded.
      KdbResult r = region->set_appRegionBundle(bundle);
      if (r.isOk()) r = bundle->physPropRegion().insert(region);
      status = DbPhysPropRegionStatus(r, kPpTable);
    }
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    status = 0;
  }
  // A region that was not made leaves no bundle behind.
  if (status != 0 && !bundle.isNull() && DbAppRegionRefCount(bundle) == 0) bundle.remove();
  return status;
}

int DbModifyPhysPropRegionName(const char* oldName, const char* newName) {
  try {
    KdbRef<PhysPropRegion> region;
    KdbResult r = ppLookupByName(oldName, region);
    if (r.isOk()) {
      // The update takes a complete key, so the id and the four options are read back from the
      // region and passed on unchanged; only the name differs.
      r = region.update(PhysPropRegionAllKey(region->id(), newName ? newName : "", region->condenseOption(),
                                             region->geometricOption(), region->formulationOption(),
                                             region->laminateOption()));
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during DbModifyPhysPropRegionName",
                            "DbAlert during DbModifyPhysPropRegionName", FA_STS_REGION_MISSING);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbModifyPhysPropRegionById(int id, const char* name, int elementTypeId, int geometricCode, int condenseCode,
                               int formulationCode, int laminateCode, int dofSetId, int clearRegion) {
  // Dropped before any check, so the cache is gone even when the modification is then refused.
  DbDropElementAssociationCache();
  try {
    KdbRef<PhysPropRegion> region;
    // The name is checked first. For id 5 and name "A": if region 7 has that name the call ends as
    // a duplicate; if region 5 has it, the reference is already the right one; if nobody has it,
    // region 5 is fetched by id and the update renames it.
    int st = DbGetPhysPropRegionRefByName(name, region, nullptr);
    if (st == 0 && region->id() != id) return DB_STS_DUPLICATE;
    if (st == FA_STS_REGION_MISSING) st = DbGetPhysPropRegionRef(id, region, nullptr);
    if (st) return st;
    PpCatalog c;
    // All catalogue entries are resolved before the update, so an unknown code returns with the
    // region still unchanged.
    if (int s = ppLookupCatalog(c, elementTypeId, geometricCode, condenseCode, formulationCode, laminateCode, dofSetId))
      return s;
    KdbResult r =
        region.update(PhysPropRegionAllKey(id, name ? name : "", c.condense, c.geometric, c.formulation, c.laminate));
    if (int s = DbPhysPropRegionStatus(r, kPpTable)) return s;
    if (int s = ppSetReferences(region, c)) return s;
    // Optional reset of what the region is applied to. It comes after the new definition is
    // stored, so a failure in this part does not undo the modification.
    if (clearRegion) {
      if (int s = DbDetachPropRegionFromLbcs(region)) return s;
      KdbRef<AppRegionBundle> bundle = region->appRegionBundle();
      if (!bundle.isNull()) return DbClearAppRegionBundle(bundle, 1);
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- deleting ------------------------------------------------------------------------------

int DbDeletePhysPropRegionEntity(KdbRef<PhysPropRegion>& region) {
  DbDropElementAssociationCache();
  try {
    // Read while the region still exists, since the two deletions that follow find their data by
    // this id.
    const int id = region->id();
    if (int st = DbMemDeletePropValuesOfRegion(id)) return st;
    if (int st = DbDeleteConstraintResponses(id)) return st;
    if (int st = DbDetachPropRegionFromLbcs(region)) return st;
    // The bundle reference has to be fetched before the region is removed, because it is reached
    // through the region. The bundle itself is deleted last.
    KdbRef<AppRegionBundle> bundle = region->appRegionBundle();
    if (int st = DbPhysPropRegionStatus(region.remove(), kPpTable)) return st;
    if (!bundle.isNull()) return DbDeleteAppRegionBundle(bundle, 1);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbDeletePhysPropRegion(int id) {
  KdbRef<PhysPropRegion> region;
  int st = DbGetPhysPropRegionRef(id, region, nullptr);
  // A missing region gets a status specific to deletion here. DbDeletePhysPropRegionById does the
  // same work but returns the lookup status as it is.
  if (st == FA_STS_REGION_MISSING) return FA_STS_REGION_MISSING_DELETE;
  if (st) return st;
  return DbDeletePhysPropRegionEntity(region);
}

int DbDeleteBulkPpRegion(int n, const int* ids, char* failedName) {
  // Stands in for the name until a region fails with its name known. A failed lookup returns with
  // this text still in place.
  ppCopyName(failedName, "Unknown");
  // Regions are deleted one by one and the first failure ends the loop; those before it stay
  // deleted. An id listed twice fails the second time, because its region is already gone.
  for (int i = 0; i < n; ++i) {
    KdbRef<PhysPropRegion> region;
    int st = DbGetPhysPropRegionRef(ids[i], region, nullptr);
    if (st == FA_STS_REGION_MISSING) return FA_STS_REGION_MISSING_DELETE;
    if (st) return st;
    // The name is saved before the deletion, since it can no longer be read from the region
    // afterwards.
    char name[kPpNameBuffer] = "";
    try {
      ppCopyName(name, region->name());
    }
    DB_CATCH_RETURN_ZERO
    if (int s = DbDeletePhysPropRegionEntity(region)) {
      ppCopyName(failedName, name);
      return s;
    }
  }
  // An empty name together with status 0 tells the caller that the whole list was processed, which
  // includes a list of length 0.
  failedName[0] = '\0';
  return 0;
}

int DbDeletePhysPropRegionByName(const char* name) {
  KdbRef<PhysPropRegion> region;
  if (int st = DbGetPhysPropRegionRefByName(name, region, nullptr)) return st;
  return DbDeletePhysPropRegionEntity(region);
}

int DbDeletePhysPropRegionById(int id) {
  KdbRef<PhysPropRegion> region;
  if (int st = DbGetPhysPropRegionRef(id, region, nullptr)) return st;
  return DbDeletePhysPropRegionEntity(region);
}

// Empties the region's bundle but keeps the region and its property values. A region without a
// bundle has nothing to clear and returns 0.
int DbUnassociatePhysPropRegion(int id) {
  KdbRef<PhysPropRegion> region;
  int st = DbGetPhysPropRegionRef(id, region, nullptr);
  if (st == FA_STS_REGION_MISSING) return FA_STS_REGION_MISSING_DELETE;
  if (st) return st;
  try {
    KdbRef<AppRegionBundle> bundle = region->appRegionBundle();
    if (!bundle.isNull()) return DbClearAppRegionBundle(bundle, 1);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- queries by attribute -----------------------------------------------------------------

int DbCountRegionsByAttribute(int kind, int value, int* count) {
  *count = 0;
  // Kinds are 0 element type, 1 geometric, 2 condense, 3 formulation, 4 laminate and 5 dof set.
  // This check is what allows the default branches below to stand for kind 5 alone.
  if (kind < 0 || kind > 5) return FA_STS_BAD_QUERY_KIND;
  try {
    if (!Db::m_current)
      return DB_ACCESS_STATUS(ppNoDbSql(), "DbAbort during count - phys_prop_region",
                              "DbAlert during count - phys_prop_region", 0);
    // One untyped handle holds the entry of whichever kind was asked for, so the counting code
    // below needs a single comparison.
    InstanceHandle entry;
    KdbResult r;
    const auto code = static_cast<std::int16_t>(value);
    switch (kind) {
      case 0: {
        KdbRef<ElementType> e;
        r = ElementType::lookup(e, value);
        entry = e;
        break;
      }
      case 1: {
        KdbRef<GeometricOption> e;
        r = GeometricOption::lookup(e, code);
        entry = e;
        break;
      }
      case 2: {
        KdbRef<CondenseOption> e;
        r = CondenseOption::lookup(e, code);
        entry = e;
        break;
      }
      case 3: {
        KdbRef<FormulationOption> e;
        r = FormulationOption::lookup(e, code);
        entry = e;
        break;
      }
      case 4: {
        KdbRef<LaminateOption> e;
        r = LaminateOption::lookup(e, code);
        entry = e;
        break;
      }
      default: {
        KdbRef<DofSet> e;
        r = DofSet::lookup(e, code);
        entry = e;
        break;
      }
    }
    if (r.isOk()) {
      KdbIter<PhysPropRegion> it;
      // The condense option is field 0 of this combined key, so matching regions can be counted
      // from an iterator on the key. The other kinds have to visit every region.
      if (kind == 2) {
        PhysPropRegionco_go_fo_lo_i key;
        key.setAny(0, entry);
        r = PhysPropRegion::initIterator(it, key, 1);
        if (r.isOk()) *count = it.getCount();
      } else {
        r = PhysPropRegion::getAll(it);
        KdbRef<PhysPropRegion> region;
        // The assignment inside the condition keeps the result of the last fetch, which shows
        // below whether the loop ended normally or through an error.
        while (r.isOk() && (r = it.next(region)).isOk()) {
          InstanceHandle ref;
          switch (kind) {
            case 0:
              ref = region->elementType();
              break;
            case 1:
              ref = region->geometricOption();
              break;
            case 3:
              ref = region->formulationOption();
              break;
            case 4:
              ref = region->laminateOption();
              break;
            default:
              ref = region->dofSet();
              break;
          }
          // Compares the linked object with the entry found above, not their codes.
          if (ref.isSame(entry)) ++*count;
        }
        // Running off the end is the normal finish of the scan and becomes success. Any other
        // result is kept and translated below.
        if (r.value() == kdbEndOfCursor) r = KdbResult();
      }
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during count - phys_prop_region",
                            "DbAlert during count - phys_prop_region", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Serves both halves of the walk. With start set it only prepares the iterator and never touches
// id or name; without it, each call returns the next matching region. With two matches the
// sequence is start, region, region, FA_STS_END_OF_WALK, then FA_STS_NO_WALK.
int DbGetAllRegionsByElementType(int elementTypeId, int* id, char* name, int nameLength, int start) {
  PpTypeWalk& walk = ppTypeWalk();
  try {
    if (start) {
      // Releases whatever an unfinished earlier walk still held before the iterator is filled
      // again.
      walk.it.empty();
      walk.running = true;
      walk.elementTypeId = elementTypeId;
      if (Db::m_current) PhysPropRegion::getAll(walk.it);
      return 0;
    }
    if (!walk.running) return FA_STS_NO_WALK;
    KdbRef<PhysPropRegion> region;
    for (;;) {
      KdbResult r = walk.it.next(region);
      // Any failed fetch closes the walk, whether it is the end or an error, so a new start is
      // needed before fetching again.
      if (!r.isOk()) {
        walk.it.empty();
        walk.running = false;
        if (r.value() == kdbEndOfCursor || r.value() == kdbNotFound) return FA_STS_END_OF_WALK;
        return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during fetch - PhysPropRegion table",
                                "DbAlert during select - PhysPropRegion table", FA_STS_END_OF_WALK);
      }
      // The iterator covers all regions, so those of other element types are skipped here until a
      // match or the end is reached.
      if (ppElementTypeId(region) != walk.elementTypeId) continue;
      *id = region->id();
      // nameLength is the full buffer size including the terminator: 10 gives at most 9
      // characters.
      ppCopyName(name, region->name(), nameLength);
      return 0;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Null outputs are fine here because a start call returns before using them.
int DbGetAllRegionsByElemType(int elementTypeId) {
  return DbGetAllRegionsByElementType(elementTypeId, nullptr, nullptr, 0, 1);
}

int DbGetNextRegionByElemType(int* id, char* name, int nameLength) {
  // The 0 passed as element type is ignored; the filter stored by the start call applies.
  return DbGetAllRegionsByElementType(0, id, name, nameLength, 0);
}

// ---- constraint responses ----------------------------------------------------------------

int DbDeleteConstraintResponses(int regionId) {
  try {
    if (!Db::m_current) return 0;
    KdbIter<Constraint> it;
    if (!Constraint::getAll(it).isOk()) return 0;
    KdbRef<Constraint> constraint;
    while (it.next(constraint).isOk()) {
      KdbRef<ResponseBase> response = constraint->response();
      if (response.isNull()) continue;
      KdbVarArray<std::int32_t> list = response->entityList();
      bool names = false;
      // Stops at the first match. One mention is enough: for region 7, a response listing 4, 7 and
      // 9 is removed entirely, not just shortened.
      for (int i = 0; i < list.getCount() && !names; ++i) names = list.get(i) == regionId;
      if (!names) continue;
      // The response reference was obtained above, so it can still be removed after the constraint
      // that led to it is gone. A failed removal ends the scan, and pairs removed earlier stay
      // removed.
      if (int st = DbKdbResultToStatus(constraint.remove())) return st;
      if (int st = DbKdbResultToStatus(response.remove())) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
