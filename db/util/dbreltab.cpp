// The compiled-in relation table: the 43 relations with their record sizes,
// indexes and key fields, and the relation catalogue. Relation numbers, index
// order and key definitions are part of the stored format.
#include <cstdio>
#include <cstring>

#include "db/util/dbrel.h"

namespace {

// Constant description of one index, written as a plain aggregate so that relCompiled can be a
// brace-initialised table. relBuildIndex turns it into a live BTreeIndex.
struct RelIndexDef {
  const char* name;
  // One of the DB_KEY_ values. It must agree with keyLength, because the compare function is
  // chosen from the type alone: type 2 compares three integers and so needs a 12-byte key.
  int32_t keyType;
  int32_t keyLength;
  // Bytes stored beside each key. With 0 the entry is the key alone, as in "point_group", where
  // the pair itself is the whole information.
  int32_t dataLength;
  // Number of valid entries in fields. It is 0 for an index whose key parts are not described
  // here.
  int32_t fieldCount;
  KeyField fields[6];
};

// Constant description of one relation. The name is null for relations 40 to 42, which the
// catalogue does not cover. A recordSize of 0 means that the table gives no fixed size.
struct RelDef {
  const char* name;
  int32_t recordSize;
  // Must equal the number of indexes written in the braces. It is typed by hand in each row, and
  // relBuildRelation builds exactly this many.
  int32_t indexCount;
  RelIndexDef index[DB_RELATION_MAX_INDEXES];
};

// Key fields: a 32-bit integer, a text, a component not stored in the record
// (ns), and an empty entry (nil).
#define KF(n, o) \
  { n, DB_FIELD_INT32, 1, 4, o }
// The length serves both as element count and as byte length: KT("name", 4, 80) describes 80
// characters in 80 bytes from byte 4 of the record.
#define KT(n, o, len) \
  { n, DB_FIELD_TEXT, len, len, o }
// The offset of -1 is a marker and must not be added to a record address. The component still
// takes its place in the key, so the fields after it keep their order.
#define NS \
  { "", DB_FIELD_NONE, -1, -1, -1 }
// Has the same type as NS, so the type alone does not tell the two apart; the zero count, length
// and offset do. It still counts as a field: "valid_mpc_type" gets a field count of 3 with two of
// these.
#define NIL \
  { "", DB_FIELD_NONE, 0, 0, 0 }
// Indexes: name, key type, key length, data length, then the key fields.
#define IX(n, t, k, d) \
  {                    \
    n, t, k, d, 0, {}  \
  }
// The digit in the macro name is also the stored field count, so choosing the macro that fits the
// arguments keeps count and list in step.
#define IX1(n, t, k, d, a) \
  {                        \
    n, t, k, d, 1, { a }   \
  }
#define IX2(n, t, k, d, a, b) \
  {                           \
    n, t, k, d, 2, { a, b }   \
  }
#define IX3(n, t, k, d, a, b, c) \
  {                              \
    n, t, k, d, 3, { a, b, c }   \
  }
// The fourth field is called e because d is already the data length.
#define IX4(n, t, k, d, a, b, c, e) \
  {                                 \
    n, t, k, d, 4, { a, b, c, e }   \
  }

// For relations that keep their id in the first word of the record. Others spell the index out,
// such as "super_element" with its id at byte 8.
#define ID_INDEX IX1("id", 0, 4, 8, KF("id", 0))
// The label leads, so entries sort by label, and the id behind it keeps records with the same
// label apart. A record with id 7 and label 12 has the key (12, 7), although the id comes first in
// the record.
#define LABEL_INDEX IX2("label", 1, 8, 8, KF("label", 4), KF("id", 0))

// Rows are found by position: row r describes relation r, so a new or moved row would shift every
// later relation away from its DbRelationNumber. The indexes in a row are numbered by position
// too. Field offsets are bytes from the start of the record, and fields stand in key order, not
// record order: "node_id" of "phys_prop_value" takes bytes 60, 0 and 4 in that order.
const RelDef relCompiled[DB_RELATION_COUNT] = {
    {"point",
     40,
     5,
     {ID_INDEX, LABEL_INDEX, IX("xyz", 4, 8, 8), IX("point_group", 1, 8, 0), IX("group_point", 1, 8, 4)}},
    {"curve", 68, 4, {ID_INDEX, LABEL_INDEX, IX("curve_group", 1, 8, 0), IX("group_curve", 1, 8, 4)}},
    {"surface", 68, 4, {ID_INDEX, LABEL_INDEX, IX("surface_group", 1, 8, 0), IX("group_surface", 1, 8, 4)}},
    {"solid", 56, 4, {ID_INDEX, LABEL_INDEX, IX("solid_group", 1, 8, 0), IX("group_solid", 1, 8, 4)}},
    {"cad_model", 1060, 1, {IX("id", 0, 4, 8)}},
    {"cad_model_tag",
     284,
     5,
     {IX("id", 0, 4, 8), IX("model_id_tag_id", 1, 8, 8), IX("model_id_model_tag_tag_id", 2, 12, 0),
      IX("model_tag_id_entity_id", 2, 12, 0), IX("entity_id_model_tag_id", 2, 12, 0)}},
    {"graphics_elem_scalar", 100, 1, {IX("id", 0, 4, 8)}},
    {"graphics_node_deform", 100, 1, {IX("id", 0, 4, 8)}},
    {"graphics_vector", 112, 2, {IX("id", 0, 4, 8), IX("info", 3, 16, 8)}},
    {"marker", 88, 1, {IX1("id", 0, 4, 8, KF("marker_table_id", 0))}},
    {"marker_entity",
     108,
     2,
     {IX2("id", 1, 8, 8, KF("marker_table_id", 0), NS),
      IX3("entity", 2, 12, 8, KF("entity_type", 4), KF("entity_id", 8), NS)}},
    {"lbc_marker",
     16,
     2,
     {IX1("id", 0, 4, 8, KF("marker_table_id", 0)), IX2("lbc", 1, 8, 8, KF("lbc_id", 4), KF("marker_table_id", 0))}},
    {"lbc_marker_entity",
     120,
     2,
     {IX2("id", 1, 8, 8, KF("marker_table_id", 0), NS),
      IX3("entity", 2, 12, 8, KF("entity_type", 4), KF("entity_id", 8), NS)}},
    {"lbc", 64, 1, {IX1("id", 0, 4, 8, KF("lbc_id", 0))}},
    {"lbc_marker_in_marker", 0, 1, {IX("lbc_marker_in_marker", 1, 8, 0)}},
    {"lbc_data", 104, 1, {IX2("lbc_variable", 1, 8, 8, KF("lbc_id", 0), KF("variable_id", 4))}},
    {"lbc_app_region",
     24,
     2,
     {IX2("lbc", 1, 8, 8, KF("lbc_id", 0), NS), IX3("entity", 2, 12, 8, KF("entity_type", 4), KF("entity_id", 8), NS)}},
    {"lbc_fem_region",
     36,
     2,
     {IX2("lbc", 1, 8, 8, KF("lbc_id", 0), NS), IX3("entity", 2, 12, 8, KF("entity_type", 4), KF("entity_id", 8), NS)}},
    {"lbc_fem_data",
     44,
     2,
     {IX2("lbc", 1, 8, 8, KF("lbc_id", 0), NS), IX2("region", 1, 8, 8, KF("fem_region_id", 4), NS)}},
    {"lbc_connect", 16, 1, {IX2("lbc", 1, 8, 8, KF("lbc_id", 0), NS)}},
    {"lbc_order", 40, 1, {IX2("lbc", 1, 8, 8, KF("lbc_id", 0), NS)}},
    {"embeddings", 0, 2, {IX("id", 3, 16, 8), IX("entity", 3, 16, 8)}},
    {"mesh_control",
     0,
     6,
     {IX("id", 0, 4, 8), IX("label", 1, 8, 8), IX("entity-id", 2, 12, 8), IX("id-entity", 2, 12, 8),
      IX("entity-hardgeom", 3, 16, 16), IX("hardgeom-entity", 3, 16, 0)}},
    {"DOF_list", 104, 2, {ID_INDEX, IX1("name", 5, 80, 8, KT("name", 4, 80))}},
    {"node",
     56,
     7,
     {ID_INDEX, IX("geometry", 2, 12, 8), IX("node_group", 1, 8, 0), IX("group_node", 1, 8, 8),
      IX("hidden_group_node", 1, 8, 8), IX("geo_node_index", 2, 12, 12), IX("node_analysis_ids", 0, 4, 8)}},
    {"element",
     44,
     6,
     {ID_INDEX, IX("geometry", 2, 12, 8), IX("element_group", 1, 8, 0), IX("group_element", 1, 8, 8),
      IX("hidden_group_element", 1, 8, 8), IX("geo_element_index", 2, 12, 0)}},
    {"super_element", 1024, 2, {IX1("id", 0, 4, 8, KF("id", 8)), IX1("name", 5, 80, 8, KT("name", 12, 80))}},
    {"planes", 28, 4, {ID_INDEX, LABEL_INDEX, IX("plane_group", 1, 8, 0), IX("group_plane", 1, 8, 4)}},
    {"vectors", 28, 4, {ID_INDEX, LABEL_INDEX, IX("vector_group", 1, 8, 0), IX("group_vector", 1, 8, 4)}},
    {"mpc",
     32,
     4,
     {IX1("id", 0, 4, 8, KF("mpc_id", 0)), IX("mpc_group", 1, 8, 0), IX("group_mpc", 1, 8, 8),
      IX("hidden_group_mpc", 1, 8, 8)}},
    {"mpc_term", 40, 1, {IX3("id", 2, 12, 8, KF("mpc_id", 0), KF("sub_mpc_id", 4), KF("mpc_term_id", 8))}},
    {"mpc_term_dof", 0, 2, {IX("id", 3, 16, 8), IX("dof", 3, 16, 8)}},
    {"mpc_term_node",
     28,
     2,
     {IX4("id", 3, 16, 8, KF("mpc_id", 0), KF("sub_mpc_id", 4), KF("mpc_term_id", 8), KF("node_id", 20)),
      IX4("mpc_node", 3, 16, 8, KF("node_id", 20), KF("mpc_id", 0), KF("sub_mpc_id", 4), KF("mpc_term_id", 8))}},
    {"mpc_type", 4, 2, {IX1("id", 0, 4, 8, NS), IX1("name", 5, 4, 8, NS)}},
    {"sub_mpc",
     8,
     2,
     {IX2("id", 1, 8, 8, KF("sub_mpc_id", 4), KF("mpc_id", 0)),
      IX2("mpc", 1, 8, 8, KF("mpc_id", 0), KF("sub_mpc_id", 4))}},
    {"valid_mpc_type", 4, 1, {IX3("id", 2, 12, 8, NS, NIL, NIL)}},
    {"beam_section", 88, 1, {ID_INDEX}},
    {"field_res_elem",
     24,
     3,
     {IX2("id", 1, 8, 8, KF("id", 0), KF("sequence_number", 4)),
      IX3("elem_id", 2, 12, 8, KF("elem_id", 8), KF("id", 0), KF("sequence_number", 4)),
      IX2("elem_nid", 1, 8, 8, KF("node_id", 16), KF("sequence_number", 4))}},
    {"field_res_node",
     12,
     2,
     {IX2("id", 1, 8, 8, KF("id", 0), KF("node_id", 4)), IX2("node_id", 1, 8, 8, KF("node_id", 4), KF("id", 0))}},
    {"phys_prop_value",
     80,
     2,
     {IX2("region_id", 1, 8, 8, KF("region_id", 0), KF("phys_prop_id", 4)),
      IX3("node_id", 2, 12, 8, KF("node_id", 60), KF("region_id", 0), KF("phys_prop_id", 4))}},
    {nullptr, 48, 1, {IX2("desvar_index", 1, 8, 8, KF("designStudyId", 0), KF("paramId", 4))}},
    {nullptr, 140, 2, {ID_INDEX, IX2("studyid,id", 1, 8, 8, KF("designStudyId", 36), KF("id", 0))}},
    {nullptr, 128, 1, {IX1("name", 5, 32, 8, KT("name", 0, 32))}},
};

#undef KF
#undef KT
#undef NS
#undef NIL
#undef IX
#undef IX1
#undef IX2
#undef IX3
#undef IX4
#undef ID_INDEX
#undef LABEL_INDEX

// Names printed by the heap report for relations without a catalogue entry.
const char* const relUnnamed[3] = {"design_variable", "design_study", "design_study_name"};

// ---- catalogue record fields -------------------------------------------------------

#define CI32(n, o) \
  { n, DB_FIELD_INT32, 1, 4, o }
// The count is in elements and the length in bytes: five integers at byte 88 take 20 bytes and end
// at 108, the record size of "marker_entity".
#define CI32A(n, c, o) \
  { n, DB_FIELD_INT32, c, 4 * (c), o }
#define CI16(n, o) \
  { n, DB_FIELD_INT16, 1, 2, o }
#define CI8(n, o) \
  { n, DB_FIELD_INT8, 1, 1, o }
// Elements are one byte each, so the element count is also the byte length.
#define CI8A(n, c, o) \
  { n, DB_FIELD_INT8, c, c, o }
#define CR(n, o) \
  { n, DB_FIELD_REAL, 1, 4, o }
#define CRA(n, c, o) \
  { n, DB_FIELD_REAL, c, 4 * (c), o }
// Uses the same type code as a single real, but with a count of 2 over 8 bytes. Code that reads
// the field must look at the count or length as well as the type.
#define CR2(n, o) \
  { n, DB_FIELD_REAL, 2, 8, o }
#define CT(n, len, o) \
  { n, DB_FIELD_TEXT, len, len, o }

// The name ends at byte 85 of an 88-byte record; the remaining bytes are not described.
const KeyField catMarker[] = {CI32("marker_table_id", 0), CT("name", 81, 4)};
// The 33-byte label starts at byte 46 and ends at 79, exactly where the single-byte flags begin.
// Making it longer would move every field after it.
const KeyField catMarkerEntity[] = {CI32("marker_table_id", 0),
                                    CI32("entity_type", 4),
                                    CI32("entity_id", 8),
                                    CI32("entity_sub_id", 12),
                                    CRA("location", 3, 16),
                                    CRA("normal", 3, 28),
                                    CI32("fa_type", 40),
                                    CI8("vector_type", 44),
                                    CI8("anchor_style", 45),
                                    CT("label", 33, 46),
                                    CI8("use_location_flag", 79),
                                    CI8("label_style", 80),
                                    CI8("inhibit_alt_cid_display", 81),
                                    CI8("conflict_resolution_flag", 82),
                                    CI32("cid", 84),
                                    CI32A("conflict_resolution", 5, 88)};
const KeyField catLbcMarker[] = {CI32("marker_table_id", 0), CI32("lbc_id", 4), CR("dyn_eval_value", 8),
                                 CI8("use_flag", 12), CI8("num_display_lines", 13)};
// Resembles the "marker_entity" layout but is not interchangeable with it: entity_sub_id is 16
// bits wide here and 32 there, and the label starts at byte 50 instead of 46.
const KeyField catLbcMarkerEntity[] = {CI32("marker_table_id", 0),
                                       CI32("entity_type", 4),
                                       CI32("entity_id", 8),
                                       CI16("entity_sub_id", 12),
                                       CRA("location", 3, 16),
                                       CRA("normal", 3, 28),
                                       CI16("colorbox_id", 40),
                                       CI8("vector_type", 42),
                                       CI8("anchor_style", 43),
                                       CI32("variable_id", 44),
                                       CI8("use_location_flag", 48),
                                       CI8("displacement_dof", 49),
                                       CT("label", 33, 50),
                                       CI8("label_style", 83),
                                       CI32("cid", 84),
                                       CI8("inhibit_alt_cid_display", 88),
                                       CI8("conflict_resolution_flag", 89),
                                       CI32A("conflict_resolution", 5, 92),
                                       CI32("order", 112),
                                       CI16("entity_order", 116)};
// The name covers bytes 4 to 36 and the three target_elem_dim bytes follow at 37 to 39, which
// brings cid to the 4-byte boundary at 40.
const KeyField catLbc[] = {CI32("lbc_id", 0),
                           CT("name", 33, 4),
                           CI8A("target_elem_dim", 3, 37),
                           CI32("cid", 40),
                           CR("scale_factor", 44),
                           CI32("lbc_type_id", 48),
                           CI8("category", 52),
                           CI8("app_region_couple", 53),
                           CI8("dynamic_flag", 54),
                           CI8A("all_fem", 3, 55),
                           CI8("app_region_order", 58),
                           CI8("equiv_flag", 59),
                           CI8("mod_acid_flag", 60)};
// The text ends at byte 49 and the reals start at 52; the three bytes between them are not listed.
// From there the fields run without a gap to 104, the record size.
const KeyField catLbcData[] = {CI32("lbc_id", 0),          CI32("variable_id", 4),       CI8("data_type", 8),
                               CI8("scalar_or_vector", 9), CI8("dynamic_flag", 10),      CI8("eval_flag", 11),
                               CI32("integer_value", 12),  CT("char_value", 33, 16),     CRA("real_value", 3, 52),
                               CI32A("field_id", 3, 64),   CI32A("dyn_field_id", 3, 76), CI32A("app_region_id", 3, 88),
                               CI32("node_id", 100)};
const KeyField catLbcAppRegion[] = {CI32("lbc_id", 0),
                                    CI32("entity_type", 4),
                                    CI32("entity_id", 8),
                                    CI16("entity_sub_id", 12),
                                    CI32("app_region_id", 16),
                                    CI16("app_region_set", 20),
                                    CI16("app_region_set_order", 22)};
// Both set orders are 16-bit, while app_region_set is 32-bit here and 16-bit in "lbc_app_region".
const KeyField catLbcFemRegion[] = {
    CI32("lbc_id", 0),         CI32("entity_type", 4),           CI32("entity_id", 8),
    CI16("entity_sub_id", 12), CI16("app_region_set_order", 14), CI16("fem_region_set_order", 16),
    CI8("node_position", 18),  CI32("app_region_id", 20),        CI32("app_region_set", 24),
    CI32("fem_set_id", 28),    CI32("fem_region_id", 32)};
const KeyField catLbcFemData[] = {CI32("lbc_id", 0),         CI32("fem_region_id", 4),    CI32("variable_id", 8),
                                  CI8("data_type", 12),      CI8("scalar_or_vector", 13), CI8("dynamic_flag", 14),
                                  CI32("integer_value", 16), CRA("real_value", 3, 20),    CI32A("dyn_field_id", 3, 32)};
const KeyField catLbcConnect[] = {CI32("lbc_id", 0),          CI8("connectivity_type", 4),
                                  CI8("order_criteria", 5),   CI8("order_data_required", 6),
                                  CI32("app_region_1_id", 8), CI32("app_region_2_id", 12)};
const KeyField catLbcOrder[] = {CI32("lbc_id", 0),          CI32("order_id", 4),       CI32("app_region_id", 8),
                                CI16("app_region_set", 12), CI8("use_flag", 14),       CI8("data_type", 15),
                                CI8("point_count", 16),     CI32("integer_value", 20), CR("real_value", 24),
                                CI32("point_1_id", 28),     CI32("point_2_id", 32),    CI32("point_3_id", 36)};
// Only part of the 56-byte record is described: bytes 4 to 7 and those from 36 on have no entry.
const KeyField catNode[] = {CI32("id", 0), CR2("x", 8), CR2("y", 16), CR2("z", 24), CI32("node_index", 32)};
// Entries are not in offset order, since element_index at byte 40 comes before the page fields at
// 20 and 24. A reader has to use each field's offset and cannot add up lengths.
const KeyField catElement[] = {CI32("id", 0),
                               CI32("region_id_no_longer_used", 4),
                               CI8("element_topology_id", 8),
                               CI8("shape", 9),
                               CI8("node_count", 10),
                               CI32("element_index", 40),
                               CI32("node_list.pageId", 20),
                               CI32("node_list.pageOffset", 24),
                               CR("center.x", 28),
                               CR("center.y", 32),
                               CR("center.z", 36)};

#undef CI32
#undef CI32A
#undef CI16
#undef CI8
#undef CI8A
#undef CR
#undef CRA
#undef CR2
#undef CT

// Takes the array by reference, so the count follows the initialiser list when a field is added,
// and passing a plain pointer does not compile.
template <size_t N>
constexpr int32_t relCount(const KeyField (&)[N]) {
  return static_cast<int32_t>(N);
}

// Ties a field list to its relation number, so the list below may be sparse and in any order.
struct RelCatalogFields {
  int relation;
  int32_t count;
  const KeyField* fields;
};
// Every relation named here must be below 40, because the number indexes relCatalog directly.
// Relations left out keep a field count of 0 and a null field pointer.
const RelCatalogFields relCatalogFields[] = {
    {DB_REL_MARKER, relCount(catMarker), catMarker},
    {DB_REL_MARKER_ENTITY, relCount(catMarkerEntity), catMarkerEntity},
    {DB_REL_LBC_MARKER, relCount(catLbcMarker), catLbcMarker},
    {DB_REL_LBC_MARKER_ENTITY, relCount(catLbcMarkerEntity), catLbcMarkerEntity},
    {DB_REL_LBC, relCount(catLbc), catLbc},
    {DB_REL_LBC_DATA, relCount(catLbcData), catLbcData},
    {DB_REL_LBC_APP_REGION, relCount(catLbcAppRegion), catLbcAppRegion},
    {DB_REL_LBC_FEM_REGION, relCount(catLbcFemRegion), catLbcFemRegion},
    {DB_REL_LBC_FEM_DATA, relCount(catLbcFemData), catLbcFemData},
    {DB_REL_LBC_CONNECT, relCount(catLbcConnect), catLbcConnect},
    {DB_REL_LBC_ORDER, relCount(catLbcOrder), catLbcOrder},
    {DB_REL_NODE, relCount(catNode), catNode},
    {DB_REL_ELEMENT, relCount(catElement), catElement},
};

// ---- built tables ------------------------------------------------------------------

// The compiled table is built only for the callers that read it whole; the current table is built
// in place, or filled whole from a saved one, without it.
Relation relCompiledTable[DB_RELATION_COUNT];
// The size of 40 is repeated in relBuildCatalog and dbRelCatalog, and dbRelName starts its own
// name list at the same number. All of them have to change together.
RelationCatalogEntry relCatalog[40];

// The current table is taken from the heap at its first use, which comes with the opening of a
// database: a program whose opening takes its blocks in huge pages has the table in them rather
// than in some forty pages of its own. Never given back: the relations are read to the end.
Relation* relCurrentTable() {
  // A function-local static, so the allocation happens once, on the first call. The array is not
  // cleared here: its descriptors have meaning only after dbRelResetTable or a loader has written
  // them.
  static Relation* const table = new Relation[DB_RELATION_COUNT];
  return table;
}
bool relCompiledBuilt = false;
bool relCatalogBuilt = false;
// Set once the current table has been built, or has been handed to a loader to fill. While it is
// false, dbRelTable builds the compiled-in table first.
bool relCurrentReady = false;

// Expects an index that relBuildRelation has already zeroed. The name, statuses and key fields are
// written after bTreeInitIndex, so nothing it sets can replace them.
void relBuildIndex(BTreeIndex& ix, const RelIndexDef& def) {
  bTreeInitIndex(&ix, def.keyLength, def.dataLength, dbRelCompareForKeyType(def.keyType), BTREE_STORE_INDEX_HEAP);
  // snprintf cuts a name that is too long and still terminates it, so the copy cannot run past the
  // field.
  std::snprintf(ix.name, sizeof ix.name, "%s", def.name);
  ix.keyType = def.keyType;
  // These are the statuses of this relation layer, so a failed lookup or the end of a walk reports
  // 13000213, and a key entered twice 13000004.
  ix.notFoundStatus = DB_STS_REL_NO_RECORD;
  ix.duplicateStatus = DB_STS_REL_DUPLICATE;
  ix.keyFieldCount = def.fieldCount;
  // Copies only the described fields; the definition's unused entries are left behind.
  for (int f = 0; f < def.fieldCount; ++f) ix.keyFields[f] = def.fields[f];
}

void relBuildRelation(int r, Relation& rel) {
  // Clears the unused index slots as well as the header. The cached highest id and label become 0,
  // which is the right value for an empty relation, whereas -1 would mean not known. The cast
  // tells the compiler that clearing the struct bytewise is intended.
  std::memset(static_cast<void*>(&rel), 0, sizeof rel);
  const RelDef& def = relCompiled[r];
  rel.number = r;
  rel.recordSize = def.recordSize;
  rel.indexCount = def.indexCount;
  // Slots from indexCount up stay zero: "mesh_control" fills 0 to 5 and leaves 6 and 7 cleared.
  for (int i = 0; i < def.indexCount; ++i) relBuildIndex(rel.index[i], def.index[i]);
}

// Fills the catalogue on the first request; later calls return at once, so the entries keep their
// addresses and contents.
void relBuildCatalog() {
  if (relCatalogBuilt) return;
  relCatalogBuilt = true;
  std::memset(static_cast<void*>(relCatalog), 0, sizeof relCatalog);
  // Stops at 40 because the rows after that have a null name, which must not reach a %s
  // conversion.
  for (int r = 0; r < 40; ++r) std::snprintf(relCatalog[r].name, sizeof relCatalog[r].name, "%s", relCompiled[r].name);
  // A second pass adds the field lists to the relations that have one. The lists are static
  // arrays, so only the pointer is stored.
  for (const RelCatalogFields& c : relCatalogFields) {
    relCatalog[c.relation].fieldCount = c.count;
    relCatalog[c.relation].fields = c.fields;
  }
}

}  // namespace

// Builds the table on the first call and returns the same one afterwards. It is separate from the
// current table, so rows entered or indexes changed there do not show here.
const Relation* dbRelCompiledTable() {
  if (!relCompiledBuilt) {
    relCompiledBuilt = true;
    for (int r = 0; r < DB_RELATION_COUNT; ++r) relBuildRelation(r, relCompiledTable[r]);
  }
  return relCompiledTable;
}

// Builds the one descriptor directly in the caller's memory, without the 43-entry static table.
// Everything in `out` is overwritten; with a bad number it is left untouched.
void dbRelCompiledRelation(int relation, Relation* out) {
  if (relation < 0 || relation >= DB_RELATION_COUNT || !out) return;
  relBuildRelation(relation, *out);
}

// Only the first call can trigger a build. After a reset or dbRelTableToLoad it just returns the
// table, whatever state its contents are in.
Relation* dbRelTable() {
  if (!relCurrentReady) dbRelResetTable();
  return relCurrentTable();
}

Relation* dbRelTableToLoad() {
  // Raised before the caller has written anything, so a dbRelTable call made during the load gets
  // this same table and does not reset it over descriptors already loaded.
  relCurrentReady = true;
  return relCurrentTable();
}

void dbRelResetTable() {
  Relation* table = relCurrentTable();
  // Each descriptor is rebuilt in place, so pointers from dbRelTable stay valid but now see empty
  // indexes and zero counts. The old index headers are lost, so anything still needed from them
  // must be read first.
  for (int r = 0; r < DB_RELATION_COUNT; ++r) relBuildRelation(r, table[r]);
  // Must come before the bind step: with the flag still down, a dbRelTable call made from there
  // would start another reset.
  relCurrentReady = true;
  dbRelBindCompareFunctions();
}

// The returned entry lies in a static array, so callers may keep the pointer and must not free it.
const RelationCatalogEntry* dbRelCatalog(int relation) {
  if (relation < 0 || relation >= 40) return nullptr;
  relBuildCatalog();
  return &relCatalog[relation];
}

// Does not return null: 41 gives relUnnamed[1], "design_study", while -1 or 43 gives an empty
// string. Relations 40 to 42 are handled first because dbRelCatalog answers null for them.
const char* dbRelName(int relation) {
  if (relation >= 40 && relation < DB_RELATION_COUNT) return relUnnamed[relation - 40];
  const RelationCatalogEntry* c = dbRelCatalog(relation);
  return c ? c->name : "";
}
