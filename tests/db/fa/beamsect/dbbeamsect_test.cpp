// Beam-section records: guarded deletion and the dump.
#include <cstdint>
#include <cstring>
#include <string>

#include "db/fa/beamsect/dbbeamsect.h"
#include "db/fa/ep/selectedetype.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/propvalue.h"
#include "db/util/dbrel.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// Builds beam-section records, property regions and property values in a test database, then
// checks which deletions are refused and what the dump prints. Sections are filled in place at the
// address that the insert hands back, and a property value names a section by its id. The helpers
// use fatal assertions, which is why they return void. The global id counter is set to -1 on both
// sides of each test so that no value passes from one test to the next.
class BeamSectTest : public fatest::FaDbTest {
 protected:
  void SetUp() override {
    FaDbTest::SetUp();
    BLSectionIdCounter = -1;
  }
  void TearDown() override {
    BLSectionIdCounter = -1;
    FaDbTest::TearDown();
  }
  // Each entry takes 8 bytes behind the fixed part, 4 for the kind and 4 for the value, so two
  // entries ask for DB_BEAM_SECTION_FIXED_BYTES + 16.
  static void section(int id, std::initializer_list<std::pair<int, float>> entries = {}) {
    const int n = static_cast<int>(entries.size());
    void* address = nullptr;
    ASSERT_EQ(DbMemInsertBeamSection(id, DB_BEAM_SECTION_FIXED_BYTES + 8 * n, &address), 0);
    auto* rec = static_cast<DbBeamSectionRecord*>(address);
    std::strcpy(rec->typeName, "TUBE");
    std::strcpy(rec->name, ("s" + std::to_string(id)).c_str());
    rec->valueCount = n;
    rec->valueSize = 8;
    auto* data = reinterpret_cast<unsigned char*>(address) + DB_BEAM_SECTION_FIXED_BYTES;
    for (const auto& [kind, value] : entries) {
      const int32_t k = kind;
      std::memcpy(data, &k, 4);
      // Kind 3 keeps the bits of the float; other kinds are converted to a 32-bit integer first,
      // so {7, 12} is stored as the integer 12.
      if (kind == 3) {
        std::memcpy(data + 4, &value, 4);
      } else {
        const int32_t v = static_cast<int32_t>(value);
        std::memcpy(data + 4, &v, 4);
      }
      data += 8;
    }
  }
  // The region gets the same options as the selected element type row created just before it.
  static void region(int id) {
    const int geo = 1, cond = 37, lam = 1, form = 1, dof = 6, top = 2, dir = 1, lin = 1, cfg = 0;
    ASSERT_EQ(DbCreateSelectedEtypeLists(32, 1, 20, &geo, 1, &cond, 1, &lam, 1, &form, 1, &dof, 1, &top, 1, &dir, 1,
                                         &lin, 1, &cfg, 1),
              0);
    ASSERT_EQ(DbCreatePhysPropRegion(id, ("r" + std::to_string(id)).c_str(), 20, 1, 37, 1, 1, 6), 0);
  }
  static void value(int regionId, int prop, int dataType, int integer) {
    const float reals[3] = {0, 0, 0};
    ASSERT_EQ(DbCreatePhysPropValue(regionId, prop, 0, dataType, integer, reals, "", 0, 0, 0), 0);
  }
  static int sections() { return dbRel(DB_REL_BEAM_SECTION)->recordCount; }
};

TEST_F(BeamSectTest, DeletionGuardedByPropertyRegions) {
  for (int id : {1, 2, 3, 4, 5}) section(id);
  EXPECT_EQ(DbDeleteBeamSection(5), 0) << "no property region at all";
  EXPECT_EQ(sections(), 4);
  EXPECT_EQ(dbRel(DB_REL_BEAM_SECTION)->highestId, -1);

  region(1);
  region(2);
  // Property 39 protects a section when its data type is 11 or 12. The sign of the integer does
  // not matter: -3 protects section 3.
  value(1, 39, 11, 2);
  value(2, 39, 12, -3);
  value(2, 40, 11, 4);  // another property
  value(1, 38, 1, 1);
  // The cases share one database, so the order counts. Sections 2 and 3 are refused and 4 remain;
  // 4 goes although property 40 holds its id, then 1 goes although property 38 does. Id 77 does
  // not exist, which gives status 0 and removes nothing.
  struct Case {
    int id, status, left;
  } cases[] = {{2, 29003007, 4}, {3, 29003007, 4}, {4, 0, 3}, {1, 0, 2}, {77, 0, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(DbDeleteBeamSection(c.id), c.status) << c.id;
    EXPECT_EQ(sections(), c.left) << c.id;
  }
}

TEST_F(BeamSectTest, PropertyOfOtherDataTypeDoesNotProtect) {
  section(6);
  region(1);
  value(1, 39, 1, 6);
  EXPECT_EQ(DbDeleteBeamSection(6), 0);
  EXPECT_EQ(sections(), 0);
}

TEST_F(BeamSectTest, DumpListsRecordsInIdOrder) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(DbDumpBeamSections(), 0);
  const std::string empty = testing::internal::GetCapturedStdout();
  EXPECT_EQ(empty,
            "\n\n==================== Beam Sections (0) ====================\n\n"
            "   Id                         Type Name                              Name  Nrec  BPR\n"
            "-----  --------------------------------  --------------------------------  ----  ----\n");

  // Section 9 is inserted before 4, so the order in the dump must come from the ids.
  section(9, {{3, 2.5f}, {7, 12}});
  section(4);
  testing::internal::CaptureStdout();
  DbDumpBeamSections();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Beam Sections (2)"), std::string::npos);
  const size_t four = out.find("\n    4  ");
  const size_t nine = out.find("\n    9  ");
  ASSERT_NE(four, std::string::npos);
  ASSERT_NE(nine, std::string::npos);
  EXPECT_LT(four, nine);
  EXPECT_NE(out.find("     3  2.500000\n     7  12\n"), std::string::npos) << out;
}

}  // namespace
