// Operation records: name tables, coordinate specification texts, operand
// counts, result types and dumps, against the tables written out by hand.
#include "results/DataRegister/drop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/fem/coord/dbcoord.h"
#include "lp/eval/lphandle.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drmathop.h"
#include "results/util/resutlcid.h"
#include "tests/db/fem/node/femtest.h"
#include "utilities/sys/applist.h"

namespace {

// Returns what DrOpDump writes for one record. The stream has to be closed before text and size
// are read, because open_memstream guarantees them only after a flush or a close. The buffer
// belongs to the caller, so it is copied by its size and then freed.
std::string dumpOf(int kind, const void* body) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  DrOpDump(f, kind, body);
  std::fclose(f);
  std::string s(text, size);
  std::free(text);
  return s;
}

// One row for parsers of the form code = parse(name, &status). The status is kept beside the code
// because a refused name still returns a code.
struct NameCase {
  int (*parse)(const char*, int*);
  const char* name;
  int code;
  int status;
};

// Case is ignored and a short prefix can decide: "mag" and "Mxyz" both give 2. Where names share a
// first letter more is needed, so "et" gives 4 and "Elem" 5, but "E" is refused. An empty name can
// be valid with a code of its own, such as 4 for the averaging method. Derivations and math
// operations refuse the shortened "VON" and "SQR".
TEST(DrOpNames, ParsersCompareLeadingCharacters) {
  const NameCase cases[] = {
      {DrGetComplexForm, "mag", 2, 0},
      {DrGetComplexForm, "Mxyz", 2, 0},
      {DrGetComplexForm, "", 0, 0},
      {DrGetComplexForm, nullptr, 0, 0},
      {DrGetComplexForm, "Zeta", 5, 4600205},
      {DrGetAvgMethod, "av", 1, 0},
      {DrGetAvgMethod, "", 4, 0},
      {DrGetAvgMethod, "Diff", 3, 0},
      {DrGetAvgMethod, "Xy", 5, 4600206},
      {DrGetAvgDomain, "", 6, 0},
      {DrGetAvgDomain, "et", 4, 0},
      {DrGetAvgDomain, "Elem", 5, 0},
      {DrGetAvgDomain, "E", 7, 4600207},
      {DrGetExtrapMethod, "Mi", 4, 0},
      {DrGetExtrapMethod, "Maximum", 3, 0},
      {DrGetExtrapMethod, "", 5, 0},
      {DrGetExtrapMethod, "Qq", 6, 4600208},
      {DrGetInterpMethod, "Ce", 3, 0},
      {DrGetInterpMethod, "Cl", 2, 0},
      {DrGetInterpMethod, "", 0, 0},
      {DrGetInterpMethod, "Zz", 5, 4600211},
      {DrGetListExtrapMethod, "lin", 2, 0},
      {DrGetListExtrapMethod, "", 1, 0},
      {DrGetListExtrapMethod, "q", 3, 4600212},
      {DrGetDeriveType, "vonm", 0, 0},
      {DrGetDeriveType, "VON", 60, 4600204},
      {DrGetDeriveType, "", 54, 0},
      {DrGetDeriveType, "xyprojmag", 66, 0},
      {DrGetMathOp, "sqrt", 19, 0},
      {DrGetMathOp, "SQR", 27, 4600402},
      {DrGetMathOp, "atan2d", 17, 0},
  };
  for (const NameCase& c : cases) {
    // Starting from -1 shows that the parser writes the status on success too, not only when it
    // refuses a name.
    int status = -1;
    EXPECT_EQ(c.parse(c.name, &status), c.code) << (c.name ? c.name : "(null)");
    EXPECT_EQ(status, c.status) << (c.name ? c.name : "(null)");
  }
  int status = -1;
  // The extra leading argument keeps this parser out of the table above. With 1 "abs" gives code
  // 1, with 0 "ABSOLUTE" gives 3.
  EXPECT_EQ(DrGetMinMaxMethod(1, "abs", &status), 1);
  EXPECT_EQ(DrGetMinMaxMethod(0, "Algebraic", &status), 2);
  EXPECT_EQ(DrGetMinMaxMethod(0, "ABSOLUTE", &status), 3);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(DrGetMinMaxMethod(0, "", &status), 4);
  EXPECT_EQ(status, 4600213);
  // An arbitrary word is accepted here, with code 0 and status 0.
  EXPECT_EQ(DrGetTensorType("anything", &status), 0);
  EXPECT_EQ(status, 0);
}

// The second argument selects the full name (0) or the short one (1). The caller supplies the
// buffer.
TEST(DrOpNames, FormattersFullAndShort) {
  char buffer[32] = {};
  DrExtrapMethodName(0, 0, buffer);
  EXPECT_STREQ(buffer, "ShapeFunc");
  // Clearing first keeps the tail of "ShapeFunc" out of the comparison, which would otherwise
  // depend on the short form writing its own terminator after "Sh".
  std::memset(buffer, 0, sizeof buffer);
  DrExtrapMethodName(0, 1, buffer);
  EXPECT_STREQ(buffer, "Sh");
  std::memset(buffer, 0, sizeof buffer);
  DrComplexFormName(3, 1, buffer);
  EXPECT_STREQ(buffer, "P");
  DrMinMaxMethodName(3, 0, buffer);
  EXPECT_STREQ(buffer, "Absolute");
  std::memset(buffer, 0, sizeof buffer);
  DrMinMaxMethodName(2, 1, buffer);
  EXPECT_STREQ(buffer, "Alg");
  DrAvgDomainName(5, 0, buffer);
  EXPECT_STREQ(buffer, "Element");
  // The buffer still holds "Element" here, so the empty name passes only if the formatter itself
  // ends the text at the first character.
  DrTensorTypeName(0, 0, buffer);
  EXPECT_STREQ(buffer, "");
  DrDeriveTypeName(58, 1, buffer);
  EXPECT_STREQ(buffer, "VMSTRN");
  DrMathOpName(26, 0, buffer);
  EXPECT_STREQ(buffer, "DETERM");
}

// The derivation and math-operation type tables at their corners.
TEST(DrOpNames, DerivedAndMathResultTypes) {
  // DR_UNKNOWN_TYPE is the answer for a derivation that does not apply to the data type. Code 54
  // keeps the type it is given, as the scalar and tensor rows show.
  EXPECT_EQ(DrDeriveOutputType(DR_VECTOR, 10), DR_UNKNOWN_TYPE);  // MAJOR of a vector
  EXPECT_EQ(DrDeriveOutputType(DR_TENSOR, 30), DR_VECTOR);        // MAJORV
  EXPECT_EQ(DrDeriveOutputType(DR_SCALAR, 54), DR_SCALAR);
  EXPECT_EQ(DrDeriveOutputType(DR_TENSOR, 54), DR_TENSOR);
  EXPECT_EQ(DrDeriveOutputType(DR_SCALAR, 13), DR_UNKNOWN_TYPE);
  EXPECT_EQ(DrDeriveOutputType(DR_TENSOR, 67), DR_UNKNOWN_TYPE);
  EXPECT_EQ(DrDeriveOutputType(DR_VECTOR, 28), DR_SCALAR);  // MAG
  EXPECT_EQ(DrDeriveOutputType(DR_TENSOR, 55), DR_SCALAR);  // XXABS
  EXPECT_EQ(DrDeriveOutputType(DR_VECTOR, 61), DR_VECTOR);  // YZPROJ
  // Von Mises (0) and magnitude (28) do not change under rotation, so they need no coordinate
  // system. Code 54 hands components on, and those depend on the axes.
  EXPECT_EQ(DrDeriveNeedsCoordSystem(0), 0);
  EXPECT_EQ(DrDeriveNeedsCoordSystem(8), 1);
  EXPECT_EQ(DrDeriveNeedsCoordSystem(28), 0);
  EXPECT_EQ(DrDeriveNeedsCoordSystem(54), 1);
  EXPECT_EQ(DrMathOpArity(0), 2);
  EXPECT_EQ(DrMathOpArity(7), 1);
  EXPECT_EQ(DrMathOpArity(18), 2);
  EXPECT_EQ(DrMathOpArity(26), 1);
  // 27 is the code DrGetMathOp returns for an unknown name; it takes no operands.
  EXPECT_EQ(DrMathOpArity(27), 0);
  EXPECT_EQ(DrMathOpResultType(DR_VECTOR, 24), DR_SCALAR);
  EXPECT_EQ(DrMathOpResultType(DR_TENSOR, 25), DR_UNKNOWN_TYPE);
  EXPECT_EQ(DrMathOpResultType(DR_TENSOR, 26), DR_SCALAR);
  EXPECT_EQ(DrMathOpResultType(DR_VECTOR, 3), DR_VECTOR);
}

TEST(DrOpRecords, SizesOperandsAndResultTypes) {
  // Sizes in bytes, indexed by operation kind and written as plain numbers, so a record whose
  // reported size changes needs an edit here. Kinds 8, 12, 14 and 15 report 0, as does the
  // out-of-range -1.
  const int sizes[16] = {28, 8, 260, 4, 8, 12, 12, 4, 0, 8, 8, 92, 0, 84, 0, 0};
  for (int kind = 0; kind < 16; ++kind) EXPECT_EQ(DrOpRecordSize(kind), sizes[kind]) << kind;
  EXPECT_EQ(DrOpRecordSize(-1), 0);
  DrOpCalcKVS kvs{};
  // The operand count is the number of $ references, repeats included: $1, $2, $3 and $1 again
  // make 4, while the plain factor 2 is not counted. DrGetOperandNumbers lists them in order of
  // appearance, so its array needs room for the repeats.
  std::strcpy(kvs.kvsFunction, "$1*2;$2+$3;$1");
  EXPECT_EQ(DrOpOperandCount(DR_OP_CALC_KVS, &kvs), 4);
  int numbers[4] = {};
  EXPECT_EQ(DrGetOperandNumbers(kvs.kvsFunction, numbers), 0);
  EXPECT_EQ(numbers[0], 1);
  EXPECT_EQ(numbers[1], 2);
  EXPECT_EQ(numbers[2], 3);
  EXPECT_EQ(numbers[3], 1);
  // A combination takes one operand per component of the type it builds, six for a tensor.
  const DrOpCombine combine{DR_TENSOR, {0, 0}};
  EXPECT_EQ(DrOpOperandCount(DR_OP_COMBINE, &combine), 6);
  const DrOpMathOp plus{0}, sine{7};
  EXPECT_EQ(DrOpOperandCount(DR_OP_MATH_OP, &plus), 2);
  EXPECT_EQ(DrOpOperandCount(DR_OP_MATH_OP, &sine), 1);
  // These kinds count one operand whatever the body holds, so a combine record can stand in for
  // their own. The kinds in the next loop answer 0 with no body at all.
  for (int kind : {0, 1, 4, 5, 7, 8}) EXPECT_EQ(DrOpOperandCount(kind, &combine), 1) << kind;
  for (int kind = 9; kind <= 16; ++kind) EXPECT_EQ(DrOpOperandCount(kind, nullptr), 0) << kind;
  // A count of 0 does not identify a list operation: kinds 15 and 16 have it too, but only 9 to 14
  // are list operations.
  for (int kind = 0; kind <= 16; ++kind) EXPECT_EQ(DrIsListOperation(kind), kind >= 9 && kind <= 14) << kind;

  // The last three values, 4, 6 and 5, are the codes the parsers give for an empty averaging
  // method, averaging domain and extrapolation method. Naming a domain, as the change to 1 does,
  // rules out working in place.
  DrOpCoerce coerce{DR_ELEMENT, {12, 0}, 0, 4, 6, 5};
  EXPECT_EQ(DrOpInPlaceAllowed(DR_OP_COERCE, &coerce), 1);
  coerce.avgDomain = 1;
  EXPECT_EQ(DrOpInPlaceAllowed(DR_OP_COERCE, &coerce), 0);
  EXPECT_EQ(DrOpInPlaceAllowed(DR_OP_DERIVE, nullptr), 1);

  // The number of parts between semicolons decides: 1 is a scalar, 3 a vector, 6 a tensor, and 2
  // matches no type. The parts need not refer to operands.
  EXPECT_EQ(DrExpressionResultType("$1"), DR_SCALAR);
  EXPECT_EQ(DrExpressionResultType("$1;$2;$3"), DR_VECTOR);
  EXPECT_EQ(DrExpressionResultType("$1;$2"), DR_UNKNOWN_TYPE);
  EXPECT_EQ(DrExpressionResultType("1;2;3;4;5;6"), DR_TENSOR);

  // Coerce to Element: nodal becomes element-nodal, von Mises of a tensor a
  // scalar; to Centroidal the record's location.
  int type = DR_TENSOR, location = DR_NODAL;
  coerce.deriveType = 0;
  // Type and location are both input and output, so they are set again before a call whose result
  // depends on them.
  DrOpResultType(DR_OP_COERCE, &coerce, &type, &location);
  EXPECT_EQ(type, DR_SCALAR);
  EXPECT_EQ(location, DR_ENODAL);
  type = DR_VECTOR, location = DR_CENTROIDAL;
  DrOpResultType(DR_OP_COERCE, &coerce, &type, &location);
  EXPECT_EQ(location, DR_CENTROIDAL);
  // Von Mises does not apply to a vector, so the type becomes unknown although the location is
  // still worked out.
  EXPECT_EQ(type, DR_UNKNOWN_TYPE);
  coerce.dataLocation = DR_CENTROIDAL;
  coerce.deriveType = 54;
  type = DR_TENSOR, location = DR_NODAL;
  DrOpResultType(DR_OP_COERCE, &coerce, &type, &location);
  EXPECT_EQ(location, DR_CENTROIDAL);
  EXPECT_EQ(type, DR_TENSOR);
  type = DR_VECTOR;
  const DrOpMathOp dot{24};
  DrOpResultType(DR_OP_MATH_OP, &dot, &type, &location);
  EXPECT_EQ(type, DR_SCALAR);
  type = DR_SCALAR;
  DrOpResultType(DR_OP_COMBINE, &combine, &type, &location);
  EXPECT_EQ(type, DR_TENSOR);
  type = DR_SCALAR;
  std::strcpy(kvs.kvsFunction, "$1;$2;$3");
  DrOpResultType(DR_OP_CALC_KVS, &kvs, &type, &location);
  EXPECT_EQ(type, DR_VECTOR);
  const DrOpDerive derive{30, {0, 0}};
  type = DR_TENSOR;
  DrOpResultType(DR_OP_DERIVE, &derive, &type, &location);
  EXPECT_EQ(type, DR_VECTOR);
  type = DR_TENSOR;
  // The derive record only fills the body argument; the complex operation leaves the tensor type
  // as it is.
  DrOpResultType(DR_OP_COMPLEX, &derive, &type, &location);
  EXPECT_EQ(type, DR_TENSOR);
}

TEST(DrOpRecords, Dumps) {
  // Domain code 6, the one for an empty name, prints as nothing after "avgDomain=".
  const DrOpCoerce coerce{DR_CENTROIDAL, {12, 0}, 0, 1, 6, 0};
  EXPECT_EQ(dumpOf(DR_OP_COERCE, &coerce),
            " DrOpCoerce Dump:\n   dataLocation=Centroidal, coordSysData=AsIs, deriveType=VONM,\n"
            "   avgMethod=AverageDerive, avgDomain=, extrapMethod=ShapeFunc\n");
  const DrOpTransform transform{{1, 7}};
  EXPECT_EQ(dumpOf(DR_OP_TRANSFORM, &transform), " DrOpTransform Dump: Coord 7\n");
  DrOpCalcKVS kvs{};
  std::strcpy(kvs.kvsFunction, "$1+$2");
  EXPECT_EQ(dumpOf(DR_OP_CALC_KVS, &kvs), "  DrOpCalcKVS Dump: kvsFunction=$1+$2\n");
  const DrOpMathOp math{25};
  EXPECT_EQ(dumpOf(DR_OP_MATH_OP, &math), "  DrOpMathOp Dump: mathOp=CROSS\n");
  const DrOpComplex complex{4, 30.0f};
  EXPECT_EQ(dumpOf(DR_OP_COMPLEX, &complex), "  DrOpComplex Dump: complexForm=Angle, complexAngle=30\n");
  const DrOpDerive derive{13, {0, 0}};
  EXPECT_EQ(dumpOf(DR_OP_DERIVE, &derive), " DrOpDerive Dump: deriveType=XX, coordSysData=Global\n");
  const DrOpCombine combine{DR_VECTOR, {10, 0}};
  EXPECT_EQ(dumpOf(DR_OP_COMBINE, &combine), " DrOpCombine Dump: dataType=Vector, coordSysData=Default\n");
  // Each of the six low bits prints as its own value or 0, lowest first: 0x25 is 1 + 4 + 32.
  const DrOpCompFlags flags{0x25};
  EXPECT_EQ(dumpOf(DR_OP_COMP_FLAGS, &flags), " DrOpCompFlags Dump : 1 0 4 0 0 32\n");
  EXPECT_EQ(dumpOf(DR_OP_TENSOR_TYPE, nullptr), " DrOpTensorType Dump: tensorType=\n");
  const float weights[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const DrOpListSum sum{10, weights};
  std::string expected = " DrOpListSum Dump: nWeights=10\n";
  char item[32];
  for (int i = 0; i < 10; ++i) {
    // The first eight weights share a line; from the ninth on a line break comes before each
    // weight, so 9 and 10 stand on lines of their own.
    if (i >= 8) expected += "\n";
    std::snprintf(item, sizeof item, " %-8.4e ", double(weights[i]));
    expected += item;
  }
  expected += "\n";
  EXPECT_EQ(dumpOf(DR_OP_LIST_SUM, &sum), expected);
  // Ties the computed text to a literal, so the number format is not checked only against itself.
  EXPECT_NE(expected.find(" 1.0000e+00 "), std::string::npos);
  // The record holds the method before the derivation, while the dump prints them the other way
  // round.
  const DrOpListMinMax minmax{3, 0};
  EXPECT_EQ(dumpOf(DR_OP_LIST_MINMAX, &minmax), " DrOpListMinMax Dump: deriveType=VONM, minMaxMethod=Absolute\n");
  DrOpListInterp interp{};
  std::strcpy(interp.gvName, "Time");
  interp.gvValue = 0.5f;
  interp.interpMethod = 1;
  interp.extrapMethod = 2;
  EXPECT_EQ(dumpOf(DR_OP_LIST_INTERP, &interp),
            " DrOpListInterp Dump: gvName=Time, gvValue=0.5\n      interpMethod=Cubic, extrapMethod=Linear\n");
  EXPECT_EQ(dumpOf(DR_OP_LIST_MERGE, nullptr), " DrOpListMerge Dump\n");
  DrOpListHistory history{};
  history.sortFlag = 1;
  std::strcpy(history.gvName, "Freq");
  EXPECT_EQ(dumpOf(DR_OP_LIST_HISTORY, &history), " DrOpListHistory Dump: gvName=Freq, sortFlag=1\n");
  EXPECT_EQ(dumpOf(DR_OP_LIST_AVERAGE, nullptr), " DrOpListAverage Dump\n");
  EXPECT_EQ(dumpOf(99, nullptr), " DrOpUnknown Dump!!!\n");
}

// Coordinate specification texts over a model with one frame.
class DrCoordSpecTest : public femtest::FemSession {
 protected:
  // The base session comes first because the frame is created in its model. The frame's id is read
  // back since specifications hold ids, while the texts being parsed use labels such as 3.
  void SetUp() override {
    FemSession::SetUp();
    LpRegisterAppListServices();
    const float origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int next = 0, type = 0;
    float o[3], a[9];
    label_ = 3;
    ASSERT_EQ(DbFCreateCoordinateFrame(&label_, 1, origin, axes, &next), 0);
    ASSERT_EQ(DbFGetCoordinateFrame(label_, &frameId_, &type, o, a), 0);
  }
  // The list services are set outside the fixture, so they are removed here before the session
  // closes.
  void TearDown() override {
    AppSetListServices(nullptr);
    FemSession::TearDown();
  }
  int label_ = 0, frameId_ = 0;
};

TEST_F(DrCoordSpecTest, ParseAndText) {
  DrCoordSpec spec;
  EXPECT_EQ(DrParseCoordSpec("", &spec), 0);
  EXPECT_EQ(spec.kind, 12);
  EXPECT_EQ(DrParseCoordSpec("gLoBaL", &spec), 0);
  EXPECT_EQ(spec.kind, 0);
  EXPECT_EQ(DrParseCoordSpec("Material", &spec), 0);
  EXPECT_EQ(spec.kind, 2);
  EXPECT_EQ(spec.id, 0);
  EXPECT_EQ(DrParseCoordSpec("Coord 3", &spec), 0);
  EXPECT_EQ(spec.kind, 1);
  EXPECT_EQ(spec.id, frameId_);
  EXPECT_EQ(DrParseCoordSpec("Coord 0", &spec), 0);
  EXPECT_EQ(spec.kind, 0);
  // A failed parse still overwrites the specification, with kind 8 and id 0, so nothing of the
  // earlier result remains.
  EXPECT_EQ(DrParseCoordSpec("Coord 99", &spec), RES_UTL_STS_NO_FRAME);
  EXPECT_EQ(spec.kind, 8);
  EXPECT_EQ(spec.id, 0);
  // The single id stands for a frame and a number after the dot together. DrCoordSpecText turns it
  // back into both, printing the frame's id rather than its label.
  EXPECT_EQ(DrParseCoordSpec("ResCoord 3.2", &spec), 0);
  EXPECT_EQ(spec.kind, 6);
  EXPECT_GT(spec.id, 0);
  char text[32];
  DrCoordSpecText(spec, text);
  EXPECT_EQ(std::string(text), "ResCoord " + std::to_string(frameId_) + ".2");
  // A number of 4 or a missing one is an error of form; a well-formed text naming an absent frame
  // gets the no-frame status instead.
  EXPECT_EQ(DrParseCoordSpec("ResCoord 3.4", &spec), RES_UTL_STS_BAD_FRAME_TEXT);
  EXPECT_EQ(spec.kind, 8);
  EXPECT_EQ(DrParseCoordSpec("ResCoord 3", &spec), RES_UTL_STS_BAD_FRAME_TEXT);
  EXPECT_EQ(DrParseCoordSpec("ResCoord 99.1", &spec), RES_UTL_STS_NO_FRAME);
  // An id that stands for no such pair prints as -1.-1.
  DrCoordSpecText(DrCoordSpec{6, 12345}, text);
  EXPECT_STREQ(text, "ResCoord -1.-1");
  DrCoordSpecText(DrCoordSpec{9, 0}, text);
  EXPECT_STREQ(text, "Nodal");
  EXPECT_EQ(ResUtlCoordLabel(-99, text), 0);
  EXPECT_STREQ(text, "AsIs");
  EXPECT_EQ(ResUtlCoordLabel(0, text), 0);
  EXPECT_STREQ(text, "Global");
  EXPECT_EQ(ResUtlCoordLabel(frameId_, text), 0);
  EXPECT_EQ(std::string(text), "Coord " + std::to_string(frameId_));
  // The text is written even when the frame does not exist; only the status tells the two cases
  // apart.
  EXPECT_EQ(ResUtlCoordLabel(777, text), RES_UTL_STS_NO_FRAME);
  EXPECT_STREQ(text, "Coord 777");
}

}  // namespace
