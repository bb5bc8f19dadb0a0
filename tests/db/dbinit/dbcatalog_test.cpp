// Element-property catalogue inserts.
#include "db/dbinit/dbcatalog.h"

#include <string>

#include "tests/db/pref/dbmodeltest.h"

using dbmodeltest::ModelDbTest;
using dbmodeltest::NoCurrentDb;
using dbtest::MessageCapture;

namespace {

// Name stored under a key value, "<none>" when there is no row.
template <class T, class Code>
std::string catalogName(int code) {
  // The key is cast to the table's own width, so a lookup with 65537 in a 16-bit table would
  // search for 1.
  KdbRef<T> row;
  if (!T::lookup(row, static_cast<Code>(code)).isOk()) return "<none>";
  return row->name().str();
}

// One catalogue as the tests see it: its insert call, a function that reads a name back, and wide,
// which is true where the key keeps 32 bits. The table text is also matched against the abort
// message.
struct Table {
  const char* table;
  int (*insert)(int, const char*);
  std::string (*name)(int);
  bool wide;
};

const Table kTables[] = {
    {"condense_option", &DbFCreateCondenseOption, &catalogName<CondenseOption, std::int16_t>, false},
    {"degrees_of_freedom", &DbFCreateDof, &catalogName<DegreesOfFreedom, std::int16_t>, false},
    {"element_type", &DbFCreateElementType, &catalogName<ElementType, std::int32_t>, true},
    {"formulation_option", &DbFCreateFormulationOption, &catalogName<FormulationOption, std::int16_t>, false},
    {"geometric_option", &DbFCreateGeometricOption, &catalogName<GeometricOption, std::int16_t>, false},
    {"laminate_option", &DbFCreateLaminateOption, &catalogName<LaminateOption, std::int16_t>, false},
    {"material_directionality", &DbFCreateMaterialDirectionality, &catalogName<MaterialDirectionality, std::int16_t>,
     false},
    {"material_linearity", &DbFCreateMaterialLinearity, &catalogName<MaterialLinearity, std::int16_t>, false},
    {"dof_set", &DbFCreateDofSet, &catalogName<DofSet, std::int16_t>, false},
};

class DbCatalogTest : public ModelDbTest {};

TEST_F(DbCatalogTest, InsertsAndDuplicates) {
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.table);
    MessageCapture capture;
    EXPECT_EQ(t.insert(5, "first"), 0);
    // A duplicate key is a plain status without message or abort, and the name stored first stays.
    EXPECT_EQ(t.insert(5, "second"), DB_STS_DUPLICATE);
    EXPECT_EQ(t.name(5), "first");
    EXPECT_TRUE(MessageCapture::lines().empty());
    EXPECT_EQ(DbIsAbortPending(), 0);
  }
}

TEST_F(DbCatalogTest, SixteenBitTablesKeepTheLowBits) {
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.table);
    // 65537 is 65536 + 1, so its low sixteen bits are 1. Narrow tables store the row under 1,
    // which makes a later insert of 1 a duplicate; the wide table keeps 65537 and has no row 1.
    EXPECT_EQ(t.insert(65537, "wrapped"), 0);
    if (t.wide) {
      EXPECT_EQ(t.name(65537), "wrapped");
      EXPECT_EQ(t.name(1), "<none>");
    } else {
      EXPECT_EQ(t.name(1), "wrapped");
      EXPECT_EQ(t.insert(1, "again"), DB_STS_DUPLICATE);
    }
  }
}

TEST_F(DbCatalogTest, RefusedInsertAborts) {
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.table);
    // Clears the abort left by the previous table, so the flag checked below belongs to this
    // insert.
    dbClearAbortPending();
    MessageCapture capture;
    {
      NoCurrentDb hidden;
      EXPECT_EQ(t.insert(8, "x"), DB_STS_ABORT);
    }
    EXPECT_EQ(DbIsAbortPending(), 1);
    EXPECT_EQ(capture.count(std::string("; DbAbort during insert - ") + t.table + ". Occurred in file dbcatalog.cpp"),
              1);
    // Read after the hiding object is gone, to show that the refused insert left no row behind.
    EXPECT_EQ(t.name(8), "<none>");
  }
}

}  // namespace
