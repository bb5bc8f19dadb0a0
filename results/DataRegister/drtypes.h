// Data types, data locations, coordinate specifications and model-quality
// quantities of the results data register, with their names, and the
// 4600xxx status codes that several parts of the register share.
#pragma once

// Data types: 0 Scalar, 1 Vector, 2 Tensor (1, 3 and 6 components), 3
// Unknown (none).
enum DrDataType { DR_SCALAR = 0, DR_VECTOR = 1, DR_TENSOR = 2, DR_UNKNOWN_TYPE = 3 };
// Data locations: 0 Nodal, 1 Element, 2 ENodal, 3 Centroidal, 4..12
// PElement:1..9, 13 Unknown.
enum DrDataLocation {
  DR_NODAL = 0,
  DR_ELEMENT = 1,
  DR_ENODAL = 2,
  DR_CENTROIDAL = 3,
  DR_PELEMENT_1 = 4,
  DR_PELEMENT_9 = 12,
  DR_UNKNOWN_LOCATION = 13
};

// The coordinate system vectors and tensors are expressed in: a kind (0
// Global, 1 Coord, 2 Material, 3 IJK, 4 Bisector, 5 and 6 ResCoord, 7 CQUAD8,
// 8 Unknown, 9 Nodal, 10 Default, 11 LocalDir, 12 AsIs; 13 to 16 frames
// stored with the results) and an id.
struct DrCoordSpec {
  int kind = 0;
  int id = 0;
};

constexpr int DR_QUALITY_UNKNOWN = 31;

// Shared statuses.
constexpr int DR_STS_UNKNOWN_DERIVATION = 4600204;
constexpr int DR_STS_UNKNOWN_COMPLEX_FORM = 4600205;
constexpr int DR_STS_UNKNOWN_AVERAGING_METHOD = 4600206;
constexpr int DR_STS_UNKNOWN_AVERAGING_DOMAIN = 4600207;
constexpr int DR_STS_UNKNOWN_EXTRAPOLATION = 4600208;
constexpr int DR_STS_UNKNOWN_INTERPOLATION = 4600211;
constexpr int DR_STS_UNKNOWN_LIST_EXTRAPOLATION = 4600212;
constexpr int DR_STS_UNKNOWN_MINMAX_METHOD = 4600213;
constexpr int DR_STS_UNKNOWN_LOCATION = 4600301;
constexpr int DR_STS_UNKNOWN_DATA_TYPE = 4600302;
constexpr int DR_STS_UNKNOWN_QUALITY = 4600304;
constexpr int DR_STS_UNKNOWN_MATH_OPERATION = 4600402;
constexpr int DR_STS_OPERAND_COUNT = 4600601;
constexpr int DR_STS_MATH_COUNT_MISMATCH = 4600602;
constexpr int DR_STS_DERIVATION_COUNT_MISMATCH = 4600603;
constexpr int DR_STS_COMBINE_COUNT_MISMATCH = 4600604;
constexpr int DR_STS_COMPLEX_FORM_MISMATCH = 4600605;
constexpr int DR_STS_UNKNOWN_OPERATION = 4600606;

// The type of a name: a one-character name is compared with the short names
// ("S", "V", "T", "Unknown"), any other with the long names ("Scalar",
// "Vector", "Tensor", "Unk"), without regard to case, from the last row to
// the first. No hit: 3 and 4600302 in *status; else *status 0.
int DrGetDataType(const char* name, int* status);
// The long (or, with shortForm, the short) name of a type code 0 to 3 into
// buffer (room for 8 characters).
void DrDataTypeName(int code, int shortForm, char* buffer);
// 1, 3, 6 or 0 for codes 0 to 3; 0 for any other code.
int DrGetComponentCount(int code);
// The location of a name: a two-character name is compared with the short
// names ("No", "El", "EN", "Ce", "P1".."P9", "Unknown"), any other with the
// long names ("Nodal", ..., "PElement:9", "Unk"), from the last row to the
// first. No hit: 13 and 4600301.
int DrGetDataLocation(const char* name, int* status);
// Room for 11 characters.
void DrDataLocationName(int code, int shortForm, char* buffer);
// 0 for codes 0 to 3, 1 for the p-element codes 4 to 12, 2 otherwise.
int DrLocationFamily(int code);
// 1 to 9 for codes 4 to 12, else 0.
int DrPElementLocationIndex(int code);
// The name of a coordinate specification kind (0 to 12), null for others.
const char* DrCoordKindName(int kind);
// The code 0 to 30 of a model-quality quantity name (case-insensitive), 31
// when the name is not one.
int DrGetQualityMetric(const char* name);
// The data type of variable variableId of the load/BC of that name: its
// data-form definition's scalar/vector flag 0, 1 or 2 as Scalar, Vector or
// Tensor, any other flag 3. The first failing database read stops: its
// status in *status and 3 returned.
int DrGetLbcDataType(const char* lbcName, int variableId, int* status);
