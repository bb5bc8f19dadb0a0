// Data type, location, coordinate kind and quality quantity names, and the
// data type of a load/BC variable.
#include "results/DataRegister/drtypes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/db/fa/lbc/lbctest.h"

namespace {

// Lookup ignores case and takes either the long or the short name in full, so "Vec" fails although
// "v" and "Vector" are names. Code 3 comes back both for the valid name "Unk" (status 0) and for a
// failed lookup, so only the status tells the two apart. A null name is reported like an empty
// one.
TEST(DrDataType, NamesAndCodes) {
  struct Case {
    const char* name;
    int code, status;
  } cases[] = {
      {"Scalar", 0, 0},
      {"s", 0, 0},
      {"v", 1, 0},
      {"TENSOR", 2, 0},
      {"T", 2, 0},
      {"Unk", 3, 0},
      {"Unknown", 3, DR_STS_UNKNOWN_DATA_TYPE},  // the short name of the Unknown row has more than one character
      {"Vec", 3, DR_STS_UNKNOWN_DATA_TYPE},
      {"", 3, DR_STS_UNKNOWN_DATA_TYPE},
      {"X", 3, DR_STS_UNKNOWN_DATA_TYPE},
      {nullptr, 3, DR_STS_UNKNOWN_DATA_TYPE},
  };
  for (const Case& c : cases) {
    // Starting at -1 proves that the call writes the status on success too.
    int status = -1;
    EXPECT_EQ(DrGetDataType(c.name, &status), c.code) << (c.name ? c.name : "null");
    EXPECT_EQ(status, c.status) << (c.name ? c.name : "null");
  }
  // The second argument selects the short name when 1. Type 3 has its longer text in the short
  // slot, hence "Unk" for 0 and "Unknown" for 1.
  char buffer[16];
  DrDataTypeName(1, 0, buffer);
  EXPECT_STREQ(buffer, "Vector");
  DrDataTypeName(2, 1, buffer);
  EXPECT_STREQ(buffer, "T");
  DrDataTypeName(3, 0, buffer);
  EXPECT_STREQ(buffer, "Unk");
  DrDataTypeName(3, 1, buffer);
  EXPECT_STREQ(buffer, "Unknown");
  // Type 3 and the out-of-table code 9 both have no components.
  const int components[5][2] = {{0, 1}, {1, 3}, {2, 6}, {3, 0}, {9, 0}};
  for (const auto& c : components) EXPECT_EQ(DrGetComponentCount(c[0]), c[1]) << c[0];
}

// P-element location n has code n + 3: "pelement:1" gives 4 and "P9" gives 12. "P0" is refused
// rather than computed as 3, which is the code of "ce".
TEST(DrDataLocation, NamesCodesAndFamilies) {
  struct Case {
    const char* name;
    int code, status;
  } cases[] = {
      {"EN", 2, 0},
      {"ENodal", 2, 0},
      {"P9", 12, 0},
      {"pelement:1", 4, 0},
      {"nodal", 0, 0},
      {"ce", 3, 0},
      {"Unk", 13, 0},
      {"Unknown", 13, DR_STS_UNKNOWN_LOCATION},
      {"Nod", 13, DR_STS_UNKNOWN_LOCATION},
      {"P0", 13, DR_STS_UNKNOWN_LOCATION},
  };
  for (const Case& c : cases) {
    int status = -1;
    EXPECT_EQ(DrGetDataLocation(c.name, &status), c.code) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
  char buffer[16];
  DrDataLocationName(7, 0, buffer);
  EXPECT_STREQ(buffer, "PElement:4");
  DrDataLocationName(3, 1, buffer);
  EXPECT_STREQ(buffer, "Ce");
  // Codes on both sides of the P-element range 4 to 12 are probed; -1 and 13 fall into family 2.
  const int family[][2] = {{0, 0}, {3, 0}, {4, 1}, {12, 1}, {13, 2}, {-1, 2}};
  for (const auto& f : family) EXPECT_EQ(DrLocationFamily(f[0]), f[1]) << f[0];
  // The index is the code less 3 inside the P-element range, so 12 gives 9, and 0 outside it.
  const int index[][2] = {{3, 0}, {4, 1}, {12, 9}, {13, 0}};
  for (const auto& i : index) EXPECT_EQ(DrPElementLocationIndex(i[0]), i[1]) << i[0];
}

// Kinds 5 and 6 share one name, so a name does not always identify its kind. Callers must expect
// null for a code such as 13.
TEST(DrCoordKind, Names) {
  EXPECT_STREQ(DrCoordKindName(0), "Global");
  EXPECT_STREQ(DrCoordKindName(5), "ResCoord");
  EXPECT_STREQ(DrCoordKindName(6), "ResCoord");
  EXPECT_STREQ(DrCoordKindName(12), "AsIs");
  EXPECT_EQ(DrCoordKindName(13), nullptr);
  const DrCoordSpec spec;
  EXPECT_EQ(spec.kind, 0);
}

// Zero is a valid metric code, so failure has to be tested against DR_QUALITY_UNKNOWN.
TEST(DrQualityMetric, Codes) {
  EXPECT_EQ(DrGetQualityMetric("nodeloc"), 30);
  EXPECT_EQ(DrGetQualityMetric("JacobianRatio"), 0);
  EXPECT_EQ(DrGetQualityMetric("HEXWARP"), 23);
  EXPECT_EQ(DrGetQualityMetric("MidTangentOffset"), 27);
  EXPECT_EQ(DrGetQualityMetric("HexWarpage"), DR_QUALITY_UNKNOWN);
  EXPECT_EQ(DrGetQualityMetric(""), DR_QUALITY_UNKNOWN);
}

class DrLbcDataTypeTest : public lbctest::LbcDbTest {};

TEST_F(DrLbcDataTypeTest, VariableFormsAsDataTypes) {
  KdbRef<LbcType> type;
  ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeForce).isOk());
  // Flag 1 becomes a vector, 0 a scalar, and 5 an unknown type that still returns status 0.
  const int forms[3][2] = {{1, 1}, {2, 0}, {3, 5}};  // variable id, scalar/vector flag
  for (const auto& f : forms) {
    KdbRef<LbcVariable> v;
    ASSERT_TRUE(LbcVariable::insert(v, type, std::int16_t(1), std::int32_t(0), static_cast<std::int16_t>(f[0])).isOk());
    v->set_databoxLabel(("v" + std::to_string(f[0])).c_str());
    v->set_scalarOrVector(f[1]);
    ASSERT_TRUE(v.update().isOk());
  }
  makeLbc("load");
  const int want[4][3] = {{1, DR_VECTOR, 0}, {2, DR_SCALAR, 0}, {3, DR_UNKNOWN_TYPE, 0}};
  for (int k = 0; k < 3; ++k) {
    int status = -1;
    EXPECT_EQ(DrGetLbcDataType("load", want[k][0], &status), want[k][1]) << k;
    EXPECT_EQ(status, want[k][2]) << k;
  }
  // Status is preset to 0 before each failing lookup, so a nonzero value must come from that call.
  int status = 0;
  EXPECT_EQ(DrGetLbcDataType("load", 9, &status), DR_UNKNOWN_TYPE);
  EXPECT_NE(status, 0);
  status = 0;
  EXPECT_EQ(DrGetLbcDataType("no such load", 1, &status), DR_UNKNOWN_TYPE);
  EXPECT_NE(status, 0);
}

}  // namespace
