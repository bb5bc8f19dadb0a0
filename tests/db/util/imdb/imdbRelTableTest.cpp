// The 43 relations of the in-memory database against the stored-format
// table: record sizes, indexes (name, key type, key length, data length) and
// key fields in key order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/util/dbrel.h"

namespace {

// Index: "name type/key/data: field:offset ..." with ns (not stored) and nil.
struct ExpectedRelation {
  // Also the position in the built table: expectStoredFormat reads table[number] and then checks
  // that the relation found there carries the same number.
  int number;
  const char* name;  // catalogue name, "" for 40-42
  // Zero stands for a relation made of indexes alone, such as 14, which has keys but no record.
  int recordBytes;
  // Compared slot by slot with rel.index, so the order of the strings matters. "label 1/8/8:
  // label:4 id:0" reads as key type 1, an 8-byte key, 8 bytes of data, and a key made of the label
  // at record offset 4 followed by the id at offset 0.
  std::vector<std::string> indexes;
};

// A string that ends at the colon, such as "xyz 4/8/8:", is an index whose descriptor lists no key
// fields. The bracketed number in "name:4[80]" is the length of a text field in bytes. Offsets
// refer to the record, not to the key.
const std::vector<ExpectedRelation> kRelations = {
    {0,
     "point",
     40,
     {"id 0/4/8: id:0", "label 1/8/8: label:4 id:0", "xyz 4/8/8:", "point_group 1/8/0:", "group_point 1/8/4:"}},
    {1, "curve", 68, {"id 0/4/8: id:0", "label 1/8/8: label:4 id:0", "curve_group 1/8/0:", "group_curve 1/8/4:"}},
    {2, "surface", 68, {"id 0/4/8: id:0", "label 1/8/8: label:4 id:0", "surface_group 1/8/0:", "group_surface 1/8/4:"}},
    {3, "solid", 56, {"id 0/4/8: id:0", "label 1/8/8: label:4 id:0", "solid_group 1/8/0:", "group_solid 1/8/4:"}},
    {4, "cad_model", 1060, {"id 0/4/8:"}},
    {5,
     "cad_model_tag",
     284,
     {"id 0/4/8:", "model_id_tag_id 1/8/8:", "model_id_model_tag_tag_id 2/12/0:", "model_tag_id_entity_id 2/12/0:",
      "entity_id_model_tag_id 2/12/0:"}},
    {6, "graphics_elem_scalar", 100, {"id 0/4/8:"}},
    {7, "graphics_node_deform", 100, {"id 0/4/8:"}},
    {8, "graphics_vector", 112, {"id 0/4/8:", "info 3/16/8:"}},
    {9, "marker", 88, {"id 0/4/8: marker_table_id:0"}},
    {10, "marker_entity", 108, {"id 1/8/8: marker_table_id:0 ns", "entity 2/12/8: entity_type:4 entity_id:8 ns"}},
    {11, "lbc_marker", 16, {"id 0/4/8: marker_table_id:0", "lbc 1/8/8: lbc_id:4 marker_table_id:0"}},
    {12, "lbc_marker_entity", 120, {"id 1/8/8: marker_table_id:0 ns", "entity 2/12/8: entity_type:4 entity_id:8 ns"}},
    {13, "lbc", 64, {"id 0/4/8: lbc_id:0"}},
    {14, "lbc_marker_in_marker", 0, {"lbc_marker_in_marker 1/8/0:"}},
    {15, "lbc_data", 104, {"lbc_variable 1/8/8: lbc_id:0 variable_id:4"}},
    {16, "lbc_app_region", 24, {"lbc 1/8/8: lbc_id:0 ns", "entity 2/12/8: entity_type:4 entity_id:8 ns"}},
    {17, "lbc_fem_region", 36, {"lbc 1/8/8: lbc_id:0 ns", "entity 2/12/8: entity_type:4 entity_id:8 ns"}},
    {18, "lbc_fem_data", 44, {"lbc 1/8/8: lbc_id:0 ns", "region 1/8/8: fem_region_id:4 ns"}},
    {19, "lbc_connect", 16, {"lbc 1/8/8: lbc_id:0 ns"}},
    {20, "lbc_order", 40, {"lbc 1/8/8: lbc_id:0 ns"}},
    {21, "embeddings", 0, {"id 3/16/8:", "entity 3/16/8:"}},
    {22,
     "mesh_control",
     0,
     {"id 0/4/8:", "label 1/8/8:", "entity-id 2/12/8:", "id-entity 2/12/8:", "entity-hardgeom 3/16/16:",
      "hardgeom-entity 3/16/0:"}},
    {23, "DOF_list", 104, {"id 0/4/8: id:0", "name 5/80/8: name:4[80]"}},
    {24,
     "node",
     56,
     {"id 0/4/8: id:0", "geometry 2/12/8:", "node_group 1/8/0:", "group_node 1/8/8:", "hidden_group_node 1/8/8:",
      "geo_node_index 2/12/12:", "node_analysis_ids 0/4/8:"}},
    {25,
     "element",
     44,
     {"id 0/4/8: id:0", "geometry 2/12/8:", "element_group 1/8/0:", "group_element 1/8/8:",
      "hidden_group_element 1/8/8:", "geo_element_index 2/12/0:"}},
    {26, "super_element", 1024, {"id 0/4/8: id:8", "name 5/80/8: name:12[80]"}},
    {27, "planes", 28, {"id 0/4/8: id:0", "label 1/8/8: label:4 id:0", "plane_group 1/8/0:", "group_plane 1/8/4:"}},
    {28, "vectors", 28, {"id 0/4/8: id:0", "label 1/8/8: label:4 id:0", "vector_group 1/8/0:", "group_vector 1/8/4:"}},
    {29, "mpc", 32, {"id 0/4/8: mpc_id:0", "mpc_group 1/8/0:", "group_mpc 1/8/8:", "hidden_group_mpc 1/8/8:"}},
    {30, "mpc_term", 40, {"id 2/12/8: mpc_id:0 sub_mpc_id:4 mpc_term_id:8"}},
    {31, "mpc_term_dof", 0, {"id 3/16/8:", "dof 3/16/8:"}},
    {32,
     "mpc_term_node",
     28,
     {"id 3/16/8: mpc_id:0 sub_mpc_id:4 mpc_term_id:8 node_id:20",
      "mpc_node 3/16/8: node_id:20 mpc_id:0 sub_mpc_id:4 mpc_term_id:8"}},
    {33, "mpc_type", 4, {"id 0/4/8: ns", "name 5/4/8: ns"}},
    {34, "sub_mpc", 8, {"id 1/8/8: sub_mpc_id:4 mpc_id:0", "mpc 1/8/8: mpc_id:0 sub_mpc_id:4"}},
    {35, "valid_mpc_type", 4, {"id 2/12/8: ns nil nil"}},
    {36, "beam_section", 88, {"id 0/4/8: id:0"}},
    {37,
     "field_res_elem",
     24,
     {"id 1/8/8: id:0 sequence_number:4", "elem_id 2/12/8: elem_id:8 id:0 sequence_number:4",
      "elem_nid 1/8/8: node_id:16 sequence_number:4"}},
    {38, "field_res_node", 12, {"id 1/8/8: id:0 node_id:4", "node_id 1/8/8: node_id:4 id:0"}},
    {39,
     "phys_prop_value",
     80,
     {"region_id 1/8/8: region_id:0 phys_prop_id:4", "node_id 2/12/8: node_id:60 region_id:0 phys_prop_id:4"}},
    {40, "", 48, {"desvar_index 1/8/8: designStudyId:0 paramId:4"}},
    {41, "", 140, {"id 0/4/8: id:0", "studyid,id 1/8/8: designStudyId:36 id:0"}},
    {42, "", 128, {"name 5/32/8: name:0[32]"}},
};

// The same notation produced from a descriptor.
std::string describe(const BTreeIndex& ix) {
  // The colon is added even when no key fields follow, and each field brings its own leading
  // space, so an index without fields ends in the colon with nothing behind it.
  std::string s = std::string(ix.name) + " " + std::to_string(ix.keyType) + "/" + std::to_string(ix.keyLength) + "/" +
                  std::to_string(ix.dataLength) + ":";
  // Fields come out in key order, which need not be record order: the label at offset 4 precedes
  // the id at offset 0 in the label indexes.
  for (int f = 0; f < ix.keyFieldCount; ++f) {
    const KeyField& k = ix.keyFields[f];
    // A key component that is not stored in the record has -1 in all four places. This and the
    // zero-size case have to be handled before the last branch, whose checks for a 4-byte integer
    // would fail on them.
    if (k.size == -1 && k.type == -1 && k.count == -1 && k.offset == -1) {
      s += " ns";
    } else if (k.size == 0) {
      s += " nil";
    } else if (k.type == DB_FIELD_TEXT) {
      // The notation shows one length for a text field, so the agreement of count and size is
      // checked here. EXPECT is needed because a fatal ASSERT cannot be used in a function that
      // returns a value.
      EXPECT_EQ(k.count, k.size) << ix.name;
      s += " " + std::string(k.name) + ":" + std::to_string(k.offset) + "[" + std::to_string(k.size) + "]";
    } else {
      // An integer field appears in the notation with name and offset only. Its type, size and
      // count would go unnoticed in the string comparison, so they are checked here.
      EXPECT_EQ(k.type, DB_FIELD_INT32) << ix.name << " " << k.name;
      EXPECT_EQ(k.size, 4) << ix.name << " " << k.name;
      EXPECT_EQ(k.count, 1) << ix.name << " " << k.name;
      s += " " + std::string(k.name) + ":" + std::to_string(k.offset);
    }
  }
  return s;
}

// Key length in bytes that follows from the key type. Text keys have no fixed length and are not
// listed; they and unknown types give -1, which can match no real length.
int keyLengthOfType(int32_t type) {
  switch (type) {
    case DB_KEY_INT1:
      return 4;
    case DB_KEY_INT2:
      return 8;
    case DB_KEY_INT3:
      return 12;
    case DB_KEY_INT4:
      return 16;
    // A 4-byte real followed by a 4-byte integer, the same length as two integers but with an
    // order of its own.
    case DB_KEY_REAL_INT:
      return 8;
    default:
      return -1;
  }
}

// Every relation of a built table against the stored-format table.
void expectStoredFormat(const Relation* table) {
  // A failed ASSERT leaves this helper only, not the test that called it. The count is compared
  // first so that a relation added to the table without a row in kRelations is reported.
  ASSERT_EQ(kRelations.size(), static_cast<size_t>(DB_RELATION_COUNT));
  for (const ExpectedRelation& e : kRelations) {
    SCOPED_TRACE("relation " + std::to_string(e.number));
    const Relation& rel = table[e.number];
    EXPECT_EQ(rel.number, e.number);
    EXPECT_EQ(rel.recordSize, e.recordBytes);
    // A freshly built table describes an empty database, so the row count and the highest id and
    // label all start at zero.
    EXPECT_EQ(rel.recordCount, 0);
    EXPECT_EQ(rel.highestId, 0);
    EXPECT_EQ(rel.highestLabel, 0);
    // Fatal, because the loop below runs to rel.indexCount and reads e.indexes at the same
    // position; a larger count would run past the vector.
    ASSERT_EQ(rel.indexCount, static_cast<int>(e.indexes.size()));
    for (int i = 0; i < rel.indexCount; ++i) {
      const BTreeIndex& ix = rel.index[i];
      EXPECT_EQ(describe(ix), e.indexes[i]);
      // Page -1 means that the index has no page yet.
      EXPECT_EQ(ix.rootPage, -1);
      EXPECT_EQ(ix.rightmostLeaf, -1);
      EXPECT_EQ(ix.pageStore, 0);
      EXPECT_EQ(ix.notFoundStatus, 13000213);
      EXPECT_EQ(ix.duplicateStatus, 13000004);
      // The length of a text key differs between relations (80 bytes in DOF_list, 4 in mpc_type,
      // 32 in relation 42), so it is covered by the expected string alone.
      if (ix.keyType != DB_KEY_TEXT) {
        EXPECT_EQ(ix.keyLength, keyLengthOfType(ix.keyType)) << ix.name;
      }
      EXPECT_NE(ix.compare, nullptr);
    }
    // Slots behind the last index must stay empty, which shows as a key length of zero.
    for (int i = rel.indexCount; i < DB_RELATION_MAX_INDEXES; ++i) EXPECT_EQ(rel.index[i].keyLength, 0);
    // Relations 0 to 39 have a catalogue entry. The last three have none, yet dbRelName must still
    // return some text for them.
    if (e.number < 40) {
      ASSERT_NE(dbRelCatalog(e.number), nullptr);
      EXPECT_STREQ(dbRelCatalog(e.number)->name, e.name);
      EXPECT_STREQ(dbRelName(e.number), e.name);
    } else {
      EXPECT_EQ(dbRelCatalog(e.number), nullptr);
      EXPECT_STRNE(dbRelName(e.number), "");
    }
  }
}

// The compiled table is checked by itself first, since the next test uses it as the reference for
// the other ways of building.
TEST(ImdbRelationTable, EveryRelationMatchesTheStoredFormat) { expectStoredFormat(dbRelCompiledTable()); }

// The current table built in place, after a caller's changes to it, and the relations built one at
// a time give the same table as the compiled one, byte for byte.
TEST(ImdbRelationTable, EveryWayOfBuildingTheTableGivesTheStoredFormat) {
  Relation* current = dbRelTable();
  // The values differ from relation to relation and from a fresh table, so a relation that the
  // reset skips is noticed. Relation 2, for example, gets count 1002, highest id 2 and root page
  // 17.
  for (int r = 0; r < DB_RELATION_COUNT; ++r) {
    current[r].recordCount = 1000 + r;
    current[r].highestId = r;
    current[r].index[0].rootPage = 7 * r + 3;
  }
  dbRelResetTable();
  expectStoredFormat(dbRelTable());
  std::vector<Relation> single(DB_RELATION_COUNT);
  for (int r = 0; r < DB_RELATION_COUNT; ++r) {
    // The pattern makes a byte that the builder does not write visible in the memcmp below,
    // padding included.
    std::memset(static_cast<void*>(&single[r]), 0x5A, sizeof single[r]);
    dbRelCompiledRelation(r, &single[r]);
  }
  expectStoredFormat(single.data());
  for (int r = 0; r < DB_RELATION_COUNT; ++r) {
    // Comparing raw bytes goes further than expectStoredFormat, which looks at chosen fields and
    // only asks that the compare function is not null.
    EXPECT_EQ(std::memcmp(&dbRelTable()[r], &dbRelCompiledTable()[r], sizeof(Relation)), 0) << r;
    EXPECT_EQ(std::memcmp(&single[r], &dbRelCompiledTable()[r], sizeof(Relation)), 0) << r;
  }
  // Outside the table nothing is written.
  Relation untouched;
  std::memset(static_cast<void*>(&untouched), 0x5A, sizeof untouched);
  const Relation before = untouched;
  // The two numbers next to the valid range 0 to 42, one on each side.
  dbRelCompiledRelation(-1, &untouched);
  dbRelCompiledRelation(DB_RELATION_COUNT, &untouched);
  EXPECT_EQ(std::memcmp(&untouched, &before, sizeof untouched), 0);
}

TEST(ImdbRelationTable, CatalogueRecordLayouts) {
  struct Layout {
    int relation;
    std::vector<std::string> fields;  // name:type:count:size:offset
  };
  // The size is that of the whole field, not of one element: "x:8:2:8:8" has two elements in 8
  // bytes at offset 8, so y follows at 16. The list keeps the order of the catalogue, which is not
  // always that of the offsets; in relation 25 element_index at 40 comes before node_list at 20.
  const std::vector<Layout> layouts = {
      {9, {"marker_table_id:4:1:4:0", "name:0:81:81:4"}},
      {11,
       {"marker_table_id:4:1:4:0", "lbc_id:4:1:4:4", "dyn_eval_value:8:1:4:8", "use_flag:1:1:1:12",
        "num_display_lines:1:1:1:13"}},
      {19,
       {"lbc_id:4:1:4:0", "connectivity_type:1:1:1:4", "order_criteria:1:1:1:5", "order_data_required:1:1:1:6",
        "app_region_1_id:4:1:4:8", "app_region_2_id:4:1:4:12"}},
      {24, {"id:4:1:4:0", "x:8:2:8:8", "y:8:2:8:16", "z:8:2:8:24", "node_index:4:1:4:32"}},
      {25,
       {"id:4:1:4:0", "region_id_no_longer_used:4:1:4:4", "element_topology_id:1:1:1:8", "shape:1:1:1:9",
        "node_count:1:1:1:10", "element_index:4:1:4:40", "node_list.pageId:4:1:4:20", "node_list.pageOffset:4:1:4:24",
        "center.x:8:1:4:28", "center.y:8:1:4:32", "center.z:8:1:4:36"}},
  };
  for (const Layout& l : layouts) {
    const RelationCatalogEntry* c = dbRelCatalog(l.relation);
    ASSERT_NE(c, nullptr);
    // Fatal, since the loop reads l.fields up to the catalogue's own field count.
    ASSERT_EQ(c->fieldCount, static_cast<int>(l.fields.size())) << l.relation;
    for (int f = 0; f < c->fieldCount; ++f) {
      const KeyField& k = c->fields[f];
      EXPECT_EQ(std::string(k.name) + ":" + std::to_string(k.type) + ":" + std::to_string(k.count) + ":" +
                    std::to_string(k.size) + ":" + std::to_string(k.offset),
                l.fields[f]);
    }
  }
  // Every described field lies inside its record.
  for (int r = 0; r < 40; ++r) {
    const RelationCatalogEntry* c = dbRelCatalog(r);
    // The marker name, for example, ends at 4 + 81 = 85 within a record of 88 bytes. An entry
    // without fields passes unnoticed here, which is why the list below asks for fields
    // explicitly.
    for (int f = 0; f < c->fieldCount; ++f)
      EXPECT_LE(c->fields[f].offset + c->fields[f].size, dbRelCompiledTable()[r].recordSize)
          << dbRelName(r) << "." << c->fields[f].name;
  }
  const int described[] = {9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 24, 25};
  for (int r : described) EXPECT_GT(dbRelCatalog(r)->fieldCount, 0) << r;
}

}  // namespace
