// Statuses of the element-property and application-region access functions,
// and the conversions of engine results into them.
#pragma once

// Gives the element-property code one set of integer statuses, where 0 means success, and two
// functions that produce them from engine results. The general conversion looks at the result
// value alone, while the property-region one also uses the table name to say which row is missing.
class KdbResult;

// Fallback for engine errors that have no status of their own, so it says nothing about the cause.
constexpr int FA_STS_ENGINE_ERROR = 13000002;
constexpr int FA_STS_NODE_MISSING = 13000020;
constexpr int FA_STS_NOT_IN_REGION = 13000022;
constexpr int FA_STS_ELEMENT_MISSING = 13000041;
constexpr int FA_STS_DUPLICATE_NAME = 13000025;
constexpr int FA_STS_NO_INSTANCE = 13000026;
constexpr int FA_STS_ANALYSIS_TYPE_MISSING = 13000061;
constexpr int FA_STS_NO_LBC_TYPE = 13000072;
constexpr int FA_STS_NO_WALK = 13000085;
constexpr int FA_STS_ANALYSIS_CODE_MISSING = 13000090;
constexpr int FA_STS_TOO_MANY_ITEMS = 13000093;
constexpr int FA_STS_GEOMETRIC_OPTION_MISSING = 13000108;
constexpr int FA_STS_CONDENSE_OPTION_MISSING = 13000109;
constexpr int FA_STS_LAMINATE_OPTION_MISSING = 13000110;
constexpr int FA_STS_FORMULATION_OPTION_MISSING = 13000111;
constexpr int FA_STS_TOPOLOGY_MISSING = 13000112;
constexpr int FA_STS_ELEMENT_TYPE_MISSING = 13000113;
constexpr int FA_STS_DOF_SET_MISSING = 13000114;
constexpr int FA_STS_LINEARITY_MISSING = 13000115;
constexpr int FA_STS_DIRECTIONALITY_MISSING = 13000116;
constexpr int FA_STS_END_OF_WALK = 13000117;
// The property-region conversion also returns this for a table name it does not know, or for none.
constexpr int FA_STS_REGION_MISSING = 13000119;
constexpr int FA_STS_PROP_VALUE_MISSING = 13000121;
constexpr int FA_STS_REGION_MISSING_DELETE = 13000125;
// Has the same number as FA_STS_REGION_MISSING_DELETE, so a caller cannot tell the two apart by
// value, and one switch cannot have a case for both.
constexpr int FA_STS_PHYS_PROP_MISSING = 13000125;
constexpr int FA_STS_NO_PROP_SET = 13000128;
constexpr int FA_STS_UNKNOWN_KIND = 13000161;
constexpr int FA_STS_NO_ALLOWABLE = 13000172;
constexpr int FA_STS_NO_MEMORY = 13000210;
// Walks over property values take this as the normal end of the index, not as a failure.
constexpr int FA_STS_NO_ROW = 13000213;
constexpr int FA_STS_ITEM_MISSING = 13000256;
constexpr int FA_STS_ITEM_REFERENCED = 13000257;
constexpr int FA_STS_BUNDLE_REFERENCED = 13000258;
constexpr int FA_STS_NAMED_WHERE_LIST = 13000259;
constexpr int FA_STS_BUNDLE_ITEM_KIND = 13000260;
constexpr int FA_STS_BAD_QUERY_KIND = 13000261;
constexpr int FA_STS_TOO_MANY_BUNDLE_ITEMS = 13000262;
constexpr int FA_STS_BUNDLE_HAS_ITEMS = 13000263;
constexpr int FA_STS_BUNDLE_KIND = 13000266;

// General conversion: ok 0; by value 1 -> 13000026, 2 -> 13000117,
// 3 -> 13000025, 23 -> 13000210; other errors 13000002, other alerts 0.
int DbKdbResultToStatus(const KdbResult& result);

// Property-region conversion: value 1 gives the missing-row status of the
// table ("GeometricOption" 13000108, "CondenseOption" 13000109,
// "LaminateOption" 13000110, "FormulationOption" 13000111, "ElementType"
// 13000113, "DofSet" 13000114, any other 13000119); else as above.
int DbPhysPropRegionStatus(const KdbResult& result, const char* tableName);
