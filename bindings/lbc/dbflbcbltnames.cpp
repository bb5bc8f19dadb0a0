// Load/BC name, count, analysis-code and marker-creation built-ins.
#include "bindings/lbc/dbflbcbltnames.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "bindings/common/dbblt.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemwalk.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fa/lbc/lbctypeac.h"
#include "db/fa/lbc/lbctypecreate.h"
#include "db/fa/lbc/marker.h"

namespace {

// Width of catalogue names (analysis codes, load/BC types and their forms).
constexpr int kLbcNamesName = 32;
// Bytes a marker label may take, its terminator included.
constexpr int kLbcNamesLabel = 32;

// The type list of a code: as many entries as the second argument asks for,
// into arrays given room for that many (each name element takes 32 bytes, so
// the string arrays are declared at least 31 long).
int lbcNamesTypesGivenAc(DbBltArgs& a) {
  int* n = a.I(1);
  const long wanted = std::max(*n, 0);
  return DbGetLbcTypesGivenAC(a.i(0), n, a.ia(2, wanted), a.sa(3, wanted), a.sa(4, wanted));
}

// The per-item arrays are read for `count` items (three values each for
// locations and normals); an array given shorter is read with zeros after
// its own elements. Locations, FA types and sub-ids given empty stay absent.
struct LbcNamesMarkerItems {
  const int* types;
  const int* ids;
  const float* locations;
  const float* normals;
  const int* vectorTypes;
  const int* anchorStyles;
  const int* faTypes;
  const int* subIds;
};
LbcNamesMarkerItems lbcNamesMarkerItems(DbBltArgs& a, int count) {
  const long n = std::max(count, 0);
  return {a.ia(4, n), a.ia(5, n), a.n(6) ? a.ra(6, 3 * n) : nullptr, a.ra(7, 3 * n),
          a.ia(8, n), a.ia(9, n), a.n(10) ? a.ia(10, n) : nullptr,   a.n(11) ? a.ia(11, n) : nullptr};
}

int lbcNamesMarkerCreate(DbBltArgs& a) {
  const int count = a.i(3);
  const LbcNamesMarkerItems m = lbcNamesMarkerItems(a, count);
  return DbMarkerCreate(a.s(0), a.i(1), a.i(2), count, m.types, m.ids, m.locations, m.normals, m.vectorTypes,
                        m.anchorStyles, m.faTypes, m.subIds, a.I(12));
}

// Labels are handed on as copies of 32 bytes each (the script's text, zeros
// after it), so that a label length beyond the declared string length reads
// no storage outside the script array.
int lbcNamesLoadMarkerCreate(DbBltArgs& a) {
  const int count = a.i(3);
  const LbcNamesMarkerItems m = lbcNamesMarkerItems(a, count);
  char** labels = nullptr;
  std::vector<char> text;
  std::vector<char*> pointers;
  if (a.n(13) > 0 && count > 0) {
    char** own = a.sa(13);
    const std::size_t n = static_cast<std::size_t>(count);
    const std::size_t take = static_cast<std::size_t>(std::min(a.maxLen(13) + 1, kLbcNamesLabel));
    text.assign(n * kLbcNamesLabel, '\0');
    pointers.resize(n);
    for (std::size_t e = 0; e < n; ++e) {
      pointers[e] = text.data() + e * kLbcNamesLabel;
      if (e < static_cast<std::size_t>(a.n(13))) std::strncpy(pointers[e], own[e], take);
    }
    labels = pointers.data();
  }
  return DbLoadMarkerCreate(a.s(0), a.i(1), a.i(2), count, m.types, m.ids, m.locations, m.normals, m.vectorTypes,
                            m.anchorStyles, m.faTypes, m.subIds, a.i(12), labels, a.I(14));
}

DB_BLT_STATUS(lbcNamesAllByType, "i", DbFGetAllLbcNamesByType(a.i(0)))
DB_BLT_STATUS(lbcNamesNextByType, "I S", DbFGetNextLbcNameByType(a.I(0), a.S(1, kLbcNamesName)))
DB_BLT_STATUS(lbcNamesName, "i S", DbGetLbcName(a.i(0), a.S(1, kLbcNamesName)))
DB_BLT_STATUS(lbcNamesId, "s I", DbFGetLbcId(a.s(0), a.I(1)))
DB_BLT_STATUS(lbcNamesRegionEntities, "i I[2] I[2]", DbFCountLbcApplRegionEntity(a.i(0), a.ia(1), a.ia(2)))
DB_BLT_STATUS(lbcNamesCountTypesByAc, "i I", DbCountLbcTypesByAC(a.i(0), a.I(1)))
DB_BLT_STATUS(lbcNamesCountGeoRegions, "i I", DbFCountApplGeoRegion(a.i(0), a.I(1)))
DB_BLT_STATUS(lbcNamesFemCount, "i I", DbGetLbcFemCount(a.i(0), a.I(1)))
DB_BLT_STATUS(lbcNamesCount, "I", DbFCountLbc(a.I(0)))
DB_BLT_STATUS(lbcNamesCountTypes, "I", DbCountLbcTypes(a.I(0)))
DB_BLT_STATUS(lbcNamesCategories, "i i I[]", DbGetCatForAcLbcDefn(a.i(0), a.i(1), a.ia(2, 3)))
DB_BLT_STATUS(lbcNamesTypesForAc, "i I I[] S[](31) S[](31)", lbcNamesTypesGivenAc(a))
DB_BLT_STATUS(lbcNamesTargetElem, "i i i I[]",
              DbGetValLbcTargetElem(a.i(0), a.i(1), a.i(2), a.ia(3, std::max(a.i(2), 0))))
DB_BLT_STATUS(lbcNamesSetSync, "i", DbSetSyncFlag(a.i(0)))
DB_BLT_STATUS(lbcNamesGetSync, "I", DbGetSyncFlag(a.I(0)))
DB_BLT_STATUS(lbcNamesAddForAc, "i i i s s", DbAddLbcClassAndTypeForAC(a.i(0), a.i(1), a.i(2), a.s(3), a.s(4)))
DB_BLT_STATUS(lbcNamesGetForAc, "i i S S I",
              DbGetLbcClassAndTypeForAC(a.i(0), a.i(1), a.S(2, kLbcNamesName), a.S(3, kLbcNamesName), a.I(4)))
DB_BLT_STATUS(lbcNamesMarker, "s i i i i[] i[] r[] r[] i[] i[] i[] i[] I", lbcNamesMarkerCreate(a))
DB_BLT_STATUS(lbcNamesLoadMarker, "s i i i i[] i[] r[] r[] i[] i[] i[] i[] i s[] I", lbcNamesLoadMarkerCreate(a))
DB_BLT_STATUS(lbcNamesCouple, "i I I", DbGetAppRegCouple(a.i(0), a.I(1), a.I(2)))

const DbBltRow kDbFlbcBltNamesRows[] = {
    {"db_get_all_lbc_names_by_type", lbcNamesAllByType},
    {"db_get_next_lbc_name_by_type", lbcNamesNextByType},
    {"db_get_lbc_name", lbcNamesName},
    {"db_get_lbc_id", lbcNamesId},
    {"db_count_lbc_appl_region_entity", lbcNamesRegionEntities},
    {"db_count_lbc_types_by_ac", lbcNamesCountTypesByAc},
    {"db_count_appl_geo_region", lbcNamesCountGeoRegions},
    {"db_get_lbc_fem_count", lbcNamesFemCount},
    {"db_count_lbc", lbcNamesCount},
    {"db_count_lbc_types", lbcNamesCountTypes},
    {"db_get_cat_for_ac_lbc_defn", lbcNamesCategories},
    {"db_get_lbc_types_given_ac", lbcNamesTypesForAc},
    {"db_get_val_lbc_target_elem", lbcNamesTargetElem},
    {"db_set_sync_flag", lbcNamesSetSync},
    {"db_get_sync_flag", lbcNamesGetSync},
    {"db_add_lbc_c_and_t_for_ac", lbcNamesAddForAc},
    {"db_get_c_and_t_for_ac", lbcNamesGetForAc},
    {"db_marker_create", lbcNamesMarker},
    {"db_load_marker_create", lbcNamesLoadMarker},
    {"db_get_app_reg_couple", lbcNamesCouple},
};

}  // namespace

void DbFlbcBltRegisterNames() {
  DbBltRegisterRows(kDbFlbcBltNamesRows, static_cast<int>(std::size(kDbFlbcBltNamesRows)));
}
