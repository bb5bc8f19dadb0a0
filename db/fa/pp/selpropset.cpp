// Selected property sets.
#include "db/fa/pp/selpropset.h"

#include <cstdint>

#include "db/fa/pp/ppstatus.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// The eight referenced rows of a configuration.
struct SpsConfig {
  // Each member is filled by the spsLookup step of the same position, type by step 0 through
  // dofSet by step 7. Together they form the key of a SelectedPropertySet row.
  KdbRef<AnalysisType> type;
  KdbRef<AnalysisCode> code;
  KdbRef<GeometricOption> geometric;
  KdbRef<CondenseOption> condense;
  KdbRef<FormulationOption> formulation;
  KdbRef<LaminateOption> laminate;
  KdbRef<ElementTopology> topology;
  KdbRef<DofSet> dofSet;
};

// What DbFCreateSelectedPropSet hands to DB_ACCESS_STATUS for one lookup step; notFound is the
// status for a missing row of that step's table.
struct SpsStep {
  int notFound;
  const char* errorText;
  const char* alertText;
};

// Indexed by the step number, so the order must match the switch in spsLookup. Entry 3 names
// condense_option because case 3 looks up a CondenseOption; a swapped pair would blame the wrong
// table.
constexpr SpsStep kSpsSteps[8] = {
    {FA_STS_ANALYSIS_TYPE_MISSING, "DbError during select - analysis_type", "DbAlert during select - analysis_type"},
    {FA_STS_ANALYSIS_CODE_MISSING, "DbError during select - analysis_code", "DbAlert during select - analysis_code"},
    {FA_STS_GEOMETRIC_OPTION_MISSING, "DbError during select - geometric_option",
     "DbAlert during select - geometric_option"},
    {FA_STS_CONDENSE_OPTION_MISSING, "DbError during select - condense_option",
     "DbAlert during select - condense_option"},
    {FA_STS_FORMULATION_OPTION_MISSING, "DbError during select - formulation_option",
     "DbAlert during select - formulation_option"},
    {FA_STS_LAMINATE_OPTION_MISSING, "DbError during select - laminate_option",
     "DbAlert during select - laminate_option"},
    {FA_STS_TOPOLOGY_MISSING, "DbError during select - element_topology", "DbAlert during select - element_topology"},
    {FA_STS_DOF_SET_MISSING, "DbError during select - dof_set", "DbAlert during select - dof_set"}};

// Looks up row `step` (0 to 7) of the configuration.
KdbResult spsLookup(int step, const int (&v)[8], SpsConfig& c) {
  if (!Db::m_current) return KdbResult(kdbNoDatabase);
  switch (step) {
    case 0:
      return AnalysisType::lookup(c.type, v[0]);
    case 1:
      return AnalysisCode::lookup(c.code, v[1]);
    case 2:
      // The four option codes and the dof set id are narrowed to 16 bits, so callers must pass
      // values in that range: 65537 would be looked up as 1.
      return GeometricOption::lookup(c.geometric, static_cast<std::int16_t>(v[2]));
    case 3:
      return CondenseOption::lookup(c.condense, static_cast<std::int16_t>(v[3]));
    case 4:
      return FormulationOption::lookup(c.formulation, static_cast<std::int16_t>(v[4]));
    case 5:
      return LaminateOption::lookup(c.laminate, static_cast<std::int16_t>(v[5]));
    case 6:
      return ElementTopology::lookup(c.topology, v[6]);
    default:
      return DofSet::lookup(c.dofSet, static_cast<std::int16_t>(v[7]));
  }
}

KdbResult spsLookupAll(const int (&v)[8], SpsConfig& c) {
  KdbResult r;
  // Stops at the first failing step and returns its result, so the later members of c are not
  // filled then.
  for (int step = 0; step < 8 && r.isOk(); ++step) r = spsLookup(step, v, c);
  return r;
}

}  // namespace

int DbFGetSelectedPropSet(int analysisTypeId, int analysisCodeId, int geometricCode, int condenseCode,
                          int formulationCode, int laminateCode, int topologyId, int dofSetId, int* propSetId) {
  const int v[8] = {analysisTypeId,  analysisCodeId, geometricCode, condenseCode,
                    formulationCode, laminateCode,   topologyId,    dofSetId};
  try {
    SpsConfig c;
    KdbResult r = spsLookupAll(v, c);
    KdbRef<SelectedPropertySet> row;
    // The row is found by the eight references, not by the caller's numbers, so all of them have
    // to resolve first.
    if (r.isOk())
      r = SelectedPropertySet::lookup(row, c.type, c.code, c.geometric, c.condense, c.formulation, c.laminate,
                                      c.topology, c.dofSet);
    if (r.isOk()) {
      KdbRef<PhysPropSet> set = row->physPropSet();
      // A row without a property set is reported like a missing row, and propSetId stays
      // unwritten.
      if (set.isNull())
        r = KdbResult(kdbNotFound);
      else
        *propSetId = set->id();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - selected_property_set",
                            "DbAlert during select - selected_property_set", FA_STS_NO_PROP_SET);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFCreateSelectedPropSet(int analysisTypeId, int analysisCodeId, int geometricCode, int condenseCode,
                             int formulationCode, int laminateCode, int topologyId, int dofSetId, int propSetId) {
  (void)DbTransactionBegin();
  const int v[8] = {analysisTypeId,  analysisCodeId, geometricCode, condenseCode,
                    formulationCode, laminateCode,   topologyId,    dofSetId};
  // This first pass only finds out which table lacks a row, so that its own status can be
  // returned. The rows it finds are dropped with c, and the second pass below looks them up again
  // for the insert.
  for (int step = 0; step < 8; ++step) {
    try {
      SpsConfig c;
      const int sql = spsLookup(step, v, c).SQLCode();
      const SpsStep& s = kSpsSteps[step];
      if (int st = DB_ACCESS_STATUS(sql, s.errorText, s.alertText, s.notFound)) return st;
    }
    DB_CATCH_RETURN_ZERO
  }
  try {
    SpsConfig c;
    KdbResult r = spsLookupAll(v, c);
    KdbRef<PhysPropSet> set;
    if (r.isOk()) {
      r = PhysPropSet::lookup(set, static_cast<std::int16_t>(propSetId));
      // Handled apart because the DB_ACCESS_STATUS at the end has one not-found treatment for the
      // whole block, while an unknown property set needs its own status.
      if (r.value() == kdbNotFound) {
        DbLastSqlCode = r.SQLCode();
        return FA_STS_PHYS_PROP_MISSING;
      }
    }
    KdbRef<SelectedPropertySet> row;
    if (r.isOk())
      r = SelectedPropertySet::insert(row, c.type, c.code, c.geometric, c.condense, c.formulation, c.laminate,
                                      c.topology, c.dofSet);
    if (r.isOk()) {
      // The insert takes only the key, so the property set is stored second. If that fails the new
      // row is removed again, and r still carries the failure to report.
      r = row->set_physPropSet(set);
      if (!r.isOk()) row.remove();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during insert - selected_property_set",
                            "DbAlert during insert - selected_property_set", DB_ACCESS_NOT_FOUND_ALERTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
