// Keyword tables: dense or paired code-to-text tables and text-to-code
// tables held in ascending order of their upper-cased texts.
#include "lp/decoder/lpkeywords.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// Maps keyword texts to integer codes and back, in fourteen rows that are separate name spaces, so
// one spelling can have different codes in two rows. The tables are built, sorted and checked at
// compile time and do not change at run time, so the lookups need no setup and no order of calls.
// From code to text, LpKeywordText indexes a dense array or scans a list of pairs; from text to
// code, LpKeywordCode runs a binary search over sorted pairs. Sorting, order check and search
// share one case-blind comparison and work only as long as they agree on it.
struct LpKwPair {
  const char* text;
  int code;
};

// Folds just the ASCII letters a to z, whatever the locale, and can run at compile time, which the
// standard toupper cannot. Going through unsigned char keeps bytes above 127 positive, so they
// sort after the ASCII characters even where char is signed.
constexpr int lpKwUpper(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Folding to upper case also decides where punctuation falls: "[" (91) and "_" (95) sort after
  // all letters, since Z is 90. In row 5 "Through" therefore comes before "[".
  return (u >= 'a' && u <= 'z') ? u - 'a' + 'A' : u;
}

// The sign is the reverse of strcmp: negative when the key sorts after the table text, positive
// when it sorts before it, 0 when they are equal apart from case. "Node" against "N" gives 0 - 79
// = -79, and "N" against "Node" gives 79. Both texts must be non-null and zero-terminated.
constexpr int lpKwCompare(const char* key, const char* table) {
  for (;; ++key, ++table) {
    const int a = lpKwUpper(*key), b = lpKwUpper(*table);
    // The end of either text stops the loop: if just one has ended, its 0 differs from the other's
    // character, and if both end together, a is 0. Neither pointer runs past its terminator, and a
    // text sorts before a longer one that begins with it.
    if (a != b || a == 0) return b - a;
  }
}

// Takes the array by value and returns the sorted copy, so a table can be written grouped by code,
// with the short forms beside the full word, and still be stored in search order. Fewer pairs than
// the declared size would leave null texts, which the comparison cannot read in a constant
// expression, so the build would stop.
template <std::size_t N>
constexpr std::array<LpKwPair, N> lpKwSorted(std::array<LpKwPair, N> pairs) {
  // b goes in as the key and a as the table text: a negative result then says that b sorts after
  // a, which is the "a before b" that std::sort asks for. Swapping them would turn the table round
  // and the search would go the wrong way.
  std::sort(pairs.begin(), pairs.end(),
            [](const LpKwPair& a, const LpKwPair& b) { return lpKwCompare(b.text, a.text) < 0; });
  return pairs;
}

// Compares neighbours only, which is enough because the order is transitive. Strictly ascending
// also rules out duplicates: "El" and "EL" in one row would compare as 0 and fail, just like a
// pair out of order, which gives a positive number.
template <std::size_t N>
constexpr bool lpKwStrictlyAscending(const std::array<LpKwPair, N>& pairs) {
  for (std::size_t i = 1; i < N; ++i)
    if (lpKwCompare(pairs[i].text, pairs[i - 1].text) >= 0) return false;
  return true;
}

// ---- row 1, verbs ------------------------------------------------------------------
constexpr const char* lpKwVerbText[] = {"Evaluate", "Construct"};
// Short forms share the code of their full word: "Build" and "Make" both give 2, and 2 comes back
// from LpKeywordText as "Construct". "Co" is 2 here but 4 (Connector) in row 4, so a caller has to
// know which row it is asking.
constexpr auto lpKwVerbCode = lpKwSorted(std::array<LpKwPair, 7>{
    {{"Evaluate", 1}, {"Ev", 1}, {"Eval", 1}, {"Construct", 2}, {"Build", 2}, {"Co", 2}, {"Make", 2}}});

// ---- row 2, constructions ------------------------------------------------------------
constexpr const char* lpKwConstructionText[] = {
    "2PointCurve",        "2CurvePoint",       "2CurveSurface",      "2SurfaceCurve",           "2SurfaceSolid",
    "2PointVector",       "2PointAxis",        "PointCurveUOnCurve", "PointSurfaceUVOnSurface", "PointCurvePoint",
    "PointSurfacePoint",  "CurveSurfacePoint", "UCurvePoint",        "UVSurfacePoint",          "CurvePointTangent",
    "SurfacePointNormal", "2PointOnCurve",     "3PointPlane"};
// Codes 19 and 20 exist in this direction only: lpKwConstructionText ends at 18, so LpKeywordText
// gives null for them. An entry's place in that text array plus one is its code, "2PointAxis" at
// index 6 being code 7 as it is here, so the array cannot be reordered on its own.
constexpr auto lpKwConstructionCode = lpKwSorted(std::array<LpKwPair, 33>{{{"2PointCurve", 1},
                                                                           {"2PC", 1},
                                                                           {"2PtCrv", 1},
                                                                           {"2CurvePoint", 2},
                                                                           {"2CP", 2},
                                                                           {"2CrvPt", 2},
                                                                           {"2CurveSurface", 3},
                                                                           {"2CS", 3},
                                                                           {"2CrvSrf", 3},
                                                                           {"2SurfaceCurve", 4},
                                                                           {"2SC", 4},
                                                                           {"2SrfCrv", 4},
                                                                           {"2SurfaceSolid", 5},
                                                                           {"2SrfS", 5},
                                                                           {"2SrfSld", 5},
                                                                           {"2PointVector", 6},
                                                                           {"2PV", 6},
                                                                           {"2PointAxis", 7},
                                                                           {"2PA", 7},
                                                                           {"PointCurveUOnCurve", 8},
                                                                           {"PointSurfaceUVOnSurface", 9},
                                                                           {"PointCurvePoint", 10},
                                                                           {"PointSurfacePoint", 11},
                                                                           {"CurveSurfacePoint", 12},
                                                                           {"UCurvePoint", 13},
                                                                           {"UVSurfacePoint", 14},
                                                                           {"CurvePointTangent", 15},
                                                                           {"SurfacePointNormal", 16},
                                                                           {"2PointOnCurve", 17},
                                                                           {"2PtOnCrv", 17},
                                                                           {"3PointPlane", 18},
                                                                           {"PlaneVector", 19},
                                                                           {"VectorPlane", 20}}});

// ---- row 3, geometry classes -----------------------------------------------------------
constexpr const char* lpKwGeometryText[] = {
    "Point",          "Grid",       "Curve", "Line",   "Surface", "Patch",           "Solid",         "Hyperpatch",
    "PointImmediate", "ScreenPick", "Coord", "Vector", "Axis",    "VectorImmediate", "AxisImmediate", "Plane"};
// Single letters can surprise: "P" is a patch (6), not a point, "S" a surface (5), not a solid,
// and "C" a curve (3), not a coordinate frame. Points need at least "Pt", solids "Sd", frames "F".
// The codes are also the case labels of LpDecoderWalkFunctions, where Point 1 and Grid 2 share a
// walk, so renumbering has to be done in both places.
constexpr auto lpKwGeometryCode = lpKwSorted(std::array<LpKwPair, 47>{{{"Point", 1},
                                                                       {"Pnt", 1},
                                                                       {"Pt", 1},
                                                                       {"Grid", 2},
                                                                       {"G", 2},
                                                                       {"Gr", 2},
                                                                       {"Curve", 3},
                                                                       {"C", 3},
                                                                       {"Crv", 3},
                                                                       {"Line", 4},
                                                                       {"L", 4},
                                                                       {"Li", 4},
                                                                       {"Surface", 5},
                                                                       {"S", 5},
                                                                       {"Srf", 5},
                                                                       {"Surf", 5},
                                                                       {"Patch", 6},
                                                                       {"P", 6},
                                                                       {"Pa", 6},
                                                                       {"Solid", 7},
                                                                       {"Sd", 7},
                                                                       {"Sld", 7},
                                                                       {"Hyperpatch", 8},
                                                                       {"H", 8},
                                                                       {"Hp", 8},
                                                                       {"Hpat", 8},
                                                                       {"PointImmediate", 9},
                                                                       {"PI", 9},
                                                                       {"ScreenPick", 10},
                                                                       {"SP", 10},
                                                                       {"Coord", 11},
                                                                       {"CF", 11},
                                                                       {"CoordinateFrame", 11},
                                                                       {"Cord", 11},
                                                                       {"F", 11},
                                                                       {"Fr", 11},
                                                                       {"Frame", 11},
                                                                       {"Vector", 12},
                                                                       {"Vect", 12},
                                                                       {"Axis", 13},
                                                                       {"A", 13},
                                                                       {"Ax", 13},
                                                                       {"VectorImmediate", 14},
                                                                       {"VI", 14},
                                                                       {"AxisImmediate", 15},
                                                                       {"Plane", 16},
                                                                       {"Pl", 16}}});

// ---- row 4, FEM classes ------------------------------------------------------------------
constexpr const char* lpKwFemText[] = {"Node", "Element", "MPC", "Connector"};
// Once sorted, the 19 texts run from "Co", "Con" and "Conn" at 0 to 2, past "Elem" at 9, to "N",
// "Nde" and "Node" at 16 to 18. Codes 1 to 4 also select the row 4 walks in
// LpDecoderWalkFunctions, so a new class needs a case there before its entities can be walked.
constexpr auto lpKwFemCode = lpKwSorted(std::array<LpKwPair, 19>{{{"Node", 1},
                                                                  {"N", 1},
                                                                  {"Nde", 1},
                                                                  {"Element", 2},
                                                                  {"E", 2},
                                                                  {"El", 2},
                                                                  {"Ele", 2},
                                                                  {"Elem", 2},
                                                                  {"Elm", 2},
                                                                  {"FE", 2},
                                                                  {"FinElm", 2},
                                                                  {"FiniteElement", 2},
                                                                  {"MPC", 3},
                                                                  {"Connector", 4},
                                                                  {"Co", 4},
                                                                  {"Con", 4},
                                                                  {"Conn", 4},
                                                                  {"Connect", 4},
                                                                  {"Ctor", 4}}});

// ---- row 5, special characters --------------------------------------------------------------
constexpr const char* lpKwSpecialText[] = {"#", "T", "B", ":", "[", "]", "<", ">", "{", "}", "~"};
// In this row the short form is the one given back: code 2 returns "T" and code 3 "B", while
// "Through" and "By" are accepted on input only. Sorted by character code, "#" comes first, then
// ":", "<" and ">", then the words, then the brackets, the braces and "~".
constexpr auto lpKwSpecialCode = lpKwSorted(std::array<LpKwPair, 13>{{{"#", 1},
                                                                      {"T", 2},
                                                                      {"Through", 2},
                                                                      {"B", 3},
                                                                      {"By", 3},
                                                                      {":", 4},
                                                                      {"[", 5},
                                                                      {"]", 6},
                                                                      {"<", 7},
                                                                      {">", 8},
                                                                      {"{", 9},
                                                                      {"}", 10},
                                                                      {"~", 11}}});

// ---- row 6, attributes ----------------------------------------------------------------------
constexpr const char* lpKwAttributeText[] = {"Id",
                                             "Label",
                                             "GeometryDefinition",
                                             "GeometryType",
                                             "GeometryFormat",
                                             "GeometryCompanyOfOrigin",
                                             "Origin",
                                             "RotationMatrix",
                                             "CoordinateFrameType",
                                             "PickList",
                                             "Location",
                                             "Displacement",
                                             "Base",
                                             "Tip",
                                             "ClassName",
                                             "TopologyId",
                                             "Dimensionality",
                                             "FaceNumber",
                                             "EdgeNumber",
                                             "VertexNumber",
                                             "NodeCount",
                                             "NodeList",
                                             "ParseClass",
                                             "ParseSubclass",
                                             "ParseSubclassId",
                                             "ParseSubclassTopologicalContext",
                                             "GeometryInNativeForm",
                                             "u",
                                             "v",
                                             "Token",
                                             "Value",
                                             "EvaluatedPoint",
                                             "PointCount",
                                             "CurveCount",
                                             "SurfaceCount",
                                             "SolidCount",
                                             "PointList",
                                             "CurveList",
                                             "SurfaceList",
                                             "SolidList",
                                             "Side",
                                             "Normal",
                                             "PlaneCount",
                                             "PlaneList",
                                             "VectorCount",
                                             "VectorList"};
// 46 of the 66 pairs repeat the texts of lpKwAttributeText with their position plus one as code;
// the other 20 are further spellings. A new attribute goes to the end of the text array as code
// 47, and the size given here grows by one for each spelling. "u" and "v" come back in lower case
// as stored, yet a search for "U" finds 28 just the same.
constexpr auto lpKwAttributeCode = lpKwSorted(std::array<LpKwPair, 66>{{{"Id", 1},
                                                                        {"Label", 2},
                                                                        {"Lbl", 2},
                                                                        {"GeometryDefinition", 3},
                                                                        {"Geo", 3},
                                                                        {"GeoDef", 3},
                                                                        {"GeoDefinition", 3},
                                                                        {"Geometry", 3},
                                                                        {"GeometryDef", 3},
                                                                        {"GeometryType", 4},
                                                                        {"GeometryTyp", 4},
                                                                        {"GeoTyp", 4},
                                                                        {"GeoType", 4},
                                                                        {"GeometryFormat", 5},
                                                                        {"GeoFmt", 5},
                                                                        {"GeoFormat", 5},
                                                                        {"GeometryFmt", 5},
                                                                        {"GeometryCompanyOfOrigin", 6},
                                                                        {"GeoCOO", 6},
                                                                        {"GeometryCOO", 6},
                                                                        {"Origin", 7},
                                                                        {"RotationMatrix", 8},
                                                                        {"CoordinateFrameType", 9},
                                                                        {"CFT", 9},
                                                                        {"CoordFrameType", 9},
                                                                        {"CordFrameType", 9},
                                                                        {"PickList", 10},
                                                                        {"Location", 11},
                                                                        {"Loc", 11},
                                                                        {"Displacement", 12},
                                                                        {"Deltas", 12},
                                                                        {"Base", 13},
                                                                        {"Tip", 14},
                                                                        {"ClassName", 15},
                                                                        {"TopologyId", 16},
                                                                        {"Dimensionality", 17},
                                                                        {"FaceNumber", 18},
                                                                        {"EdgeNumber", 19},
                                                                        {"VertexNumber", 20},
                                                                        {"NodeCount", 21},
                                                                        {"NodeList", 22},
                                                                        {"ParseClass", 23},
                                                                        {"ParseSubclass", 24},
                                                                        {"ParseSubclassId", 25},
                                                                        {"ParseSubclassTopologicalContext", 26},
                                                                        {"GeometryInNativeForm", 27},
                                                                        {"u", 28},
                                                                        {"v", 29},
                                                                        {"Token", 30},
                                                                        {"Value", 31},
                                                                        {"EvaluatedPoint", 32},
                                                                        {"PointCount", 33},
                                                                        {"CurveCount", 34},
                                                                        {"SurfaceCount", 35},
                                                                        {"SolidCount", 36},
                                                                        {"PointList", 37},
                                                                        {"CurveList", 38},
                                                                        {"SurfaceList", 39},
                                                                        {"SolidList", 40},
                                                                        {"Side", 41},
                                                                        {"Si", 41},
                                                                        {"Normal", 42},
                                                                        {"PlaneCount", 43},
                                                                        {"PlaneList", 44},
                                                                        {"VectorCount", 45},
                                                                        {"VectorList", 46}}});

// ---- row 7, geometry types (sparse codes) ---------------------------------------------------------
constexpr LpKwPair lpKwGeometryTypeText[] = {{"UnknownGeometryType", -1},
                                             {"CoordinateFrame", 5},
                                             {"CartesianPoint", 10},
                                             {"SgmPlane", 20},
                                             {"SgmVector", 30},
                                             {"PieceWiseCubicPolynomialCurve", 101},
                                             {"NurbCurve", 102},
                                             {"CubicSpline", 103},
                                             {"Arc", 104},
                                             {"CompositeCurve", 105},
                                             {"StraightLine", 106},
                                             {"Conic", 107},
                                             {"PieceWiseLinear", 108},
                                             {"RationalBezier", 109},
                                             {"CurveOnSurface", 110},
                                             {"ParametricCubic", 111},
                                             {"MDC_Curve", 112},
                                             {"OffsetCurve", 113},
                                             {"CatiaCurve", 114},
                                             {"ComputerVisionCurve", 115},
                                             {"PieceWiseRationalPolynomialCurve", 116},
                                             {"N_DimensionalCubicSpline", 117},
                                             {"MDC_V9Curve", 118},
                                             {"CurveIdReference", 119},
                                             {"PlaneProjectCurve", 120},
                                             {"NurbSurface", 1001},
                                             {"TrimmedSurface", 1002},
                                             {"BiCubicPatchNetwork", 1003},
                                             {"SurfaceOfRevolution", 1004},
                                             {"RuledSurface", 1005},
                                             {"TabulatedCylinder", 1006},
                                             {"RationalBezierNetwork", 1007},
                                             {"SimplyTrimmedSurface", 1008},
                                             {"ParametricBiCubic", 1009},
                                             {"MDC_Surface", 1010},
                                             {"BilinearCoonsSurface", 1011},
                                             {"OffsetSurface", 1012},
                                             {"BoundedPlane", 1013},
                                             {"Cylinder", 1014},
                                             {"Cone", 1015},
                                             {"Torus", 1016},
                                             {"FilletSurface", 1017},
                                             {"GeneralizedCoonsSurface", 1018},
                                             {"CylindricalSplineSurface", 1019},
                                             {"CatiaSurface", 1020},
                                             {"ComputerVisionSurface", 1021},
                                             {"PieceWiseRationalPolynomialSurface", 1022},
                                             {"FenceSurface", 1023},
                                             {"SurfaceOnSolid", 1024},
                                             {"CurveInterpolatingSurface", 1025},
                                             {"ExtrudedSurface", 1026},
                                             {"GlideSurface", 1027},
                                             {"SweepNormalSurface", 1028},
                                             {"MDC_V9Surface", 1029},
                                             {"CompositeTrimSurface", 1030},
                                             {"SurfaceIdReference", 1031},
                                             {"Sphere", 1032},
                                             {"MdcSculpturedSurface", 1033},
                                             {"OrdinaryCompositeTrimSurface", 1034},
                                             {"MdcParentSurface", 1035},
                                             {"OverParametrizedSurface", 1037},
                                             {"TessellatedSurface", 1036},
                                             {"TessellatedSurfaceV2", 1042},
                                             {"Rectangle", 1043},
                                             {"Quadrilateral", 1044},
                                             {"Triangle", 1045},
                                             {"Disc", 1046},
                                             {"Cylinder", 1047},
                                             {"Cone", 1048},
                                             {"Sphere", 1049},
                                             {"Paraboloid", 1050},
                                             {"ParametricTriCubic", 2001},
                                             {"OrdinaryBody", 2002},
                                             {"TriLinearSolid", 2003},
                                             {"SurfaceInterpolatingSolid", 2004},
                                             {"SolidOfRevolution", 2005},
                                             {"Solid6face", 2006},
                                             {"ExtrudedSolid", 2007},
                                             {"GlideSolid", 2008},
                                             {"SweepNormalSolid", 2009},
                                             {"ExtrudedBody", 2010},
                                             {"OrdinaryVolume", 2011},
                                             {"SolidIdReference", 2012},
                                             {"TricubicNet", 2013},
                                             {"ParameterizedBrep", 2014},
                                             {"ThickCylinder", 2015},
                                             {"ThickSphere", 2016},
                                             {"ThickParaboloid", 2017},
                                             {"Six-SidedBox", 2018},
                                             {"Five-SidedBox", 2019},
                                             {"Tank", 2020}};
// The length is tied to the 75 pairs of the search table below: 91 less the 2 + 8 + 6 = 16 codes
// that lpKwGeometryTypeListed turns away. A new type changes the 91, and the 75 as well if it can
// be looked up by text.
static_assert(std::size(lpKwGeometryTypeText) == 91);

// The text-to-code table of row 7: every pair above except codes 5, 120,
// 1043 to 1050 and 2015 to 2020, with code 1035 spelled MDC_Parent_Surface.
constexpr bool lpKwGeometryTypeListed(int code) {
  // Leaving out 1043 to 1050 also removes the second use of three names: "Cylinder", "Cone" and
  // "Sphere" stand for 1014, 1015 and 1032 and again for 1047, 1048 and 1049. With both kept, the
  // order check would meet duplicates. As it is, 1047 gives the text "Cylinder" but "Cylinder"
  // gives 1014, and 2020 gives "Tank" while "Tank" gives 0.
  return code != 5 && code != 120 && !(code >= 1043 && code <= 1050) && !(code >= 2015 && code <= 2020);
}
// The size must equal the number of pairs let through. One pair more would write past the array,
// and one fewer would leave a null text for the sort to read; neither is allowed in a constant
// expression, so a wrong count stops the build.
constexpr std::array<LpKwPair, 75> lpKwGeometryTypeCodeUnsorted() {
  std::array<LpKwPair, 75> out{};
  std::size_t n = 0;
  for (const LpKwPair& p : lpKwGeometryTypeText) {
    if (!lpKwGeometryTypeListed(p.code)) continue;
    // Only the spelling is replaced, the code stays. The text that LpKeywordText gives for 1035,
    // "MdcParentSurface", is therefore not a key of this row, and a search for it gives 0.
    out[n++] = p.code == 1035 ? LpKwPair{"MDC_Parent_Surface", 1035} : p;
  }
  return out;
}
// The list it is built from is in neither text order nor strict code order (1037 stands before
// 1036), so the search depends on this sort.
constexpr auto lpKwGeometryTypeCode = lpKwSorted(lpKwGeometryTypeCodeUnsorted());

// ---- row 8, geometry formats ------------------------------------------------------------------------
constexpr const char* lpKwFormatText[] = {"BezierFormat", "GeometricFormat", "PointFormat"};
// The two-letter forms are for input only: "GF" gives 2, and 2 gives "GeometricFormat".
constexpr auto lpKwFormatCode = lpKwSorted(std::array<LpKwPair, 6>{
    {{"BezierFormat", 1}, {"BF", 1}, {"GeometricFormat", 2}, {"GF", 2}, {"PointFormat", 3}, {"PF", 3}}});

// ---- row 9, companies of origin (sparse codes) ------------------------------------------------------------
constexpr LpKwPair lpKwCompanyText[] = {{"UnknownCompanyOfOrigin", -1},
                                        {"KORVIN", 52054},
                                        {"Unigraphics", 101254},
                                        {"CATIA", 40686},
                                        {"Pro/ENGINEER", 22058},
                                        {"IGES", 62738},
                                        {"Euclid-IS", 32465},
                                        {"PDES", 112762},
                                        {"CADDS", 22085},
                                        {"Parasolid", 101867}};
// Both directions use the same ten pairs: std::to_array copies the plain array into a std::array
// of the same length, and only the copy is sorted. A new pair is thus added in one place, with no
// count to correct.
constexpr auto lpKwCompanyCode = lpKwSorted(std::to_array(lpKwCompanyText));

// ---- rows 10 to 14 --------------------------------------------------------------------------------------------
constexpr const char* lpKwPicklistOpText[] = {"Enumerate", "Normalize", "Add", "Delete"};
// Nothing compares a row's text array with its code pairs, so the two have to be changed together.
// A code without an entry in the text array gives null, and a text without a pair gives 0.
constexpr auto lpKwPicklistOpCode =
    lpKwSorted(std::array<LpKwPair, 4>{{{"Enumerate", 1}, {"Normalize", 2}, {"Add", 3}, {"Delete", 4}}});

constexpr const char* lpKwValueTypeText[] = {"Null", "Integer", "Float", "String", "Field", "Material"};
// "Null" is an ordinary keyword with code 1, so it cannot be confused with the 0 returned for a
// text that is not in the row.
constexpr auto lpKwValueTypeCode = lpKwSorted(
    std::array<LpKwPair, 6>{{{"Null", 1}, {"Integer", 2}, {"Float", 3}, {"String", 4}, {"Field", 5}, {"Material", 6}}});

// Position alone sets the code in this row: "GE" is 1, "Bar" 10, "Tria" 15, "Quad" 16, "Tet" 21
// and "Hex" 23. The search pairs are made from this array, so a name put in anywhere but at the
// end renumbers those after it in both directions.
constexpr const char* lpKwGenericText[] = {"GE",    "GEL",   "GEQ",   "GEC",   "GE0D",  "GE1D",  "GE1DL", "GE1DQ",
                                           "GE1DC", "Bar",   "GE2D",  "GE2DL", "GE2DQ", "GE2DC", "Tria",  "Quad",
                                           "GE3D",  "GE3DL", "GE3DQ", "GE3DC", "Tet",   "Wedge", "Hex"};
// The row has no second spellings, so its pairs are generated instead of written out. The 23 is
// repeated in the return type, the array and the loop: a 24th text would be returned for its code
// at once, but found by text only after all three are raised.
constexpr std::array<LpKwPair, 23> lpKwGenericCodeUnsorted() {
  std::array<LpKwPair, 23> out{};
  // Codes count from 1 and the array from 0: i = 9 gives the pair "Bar", 10. LpKeywordText undoes
  // the same shift when it reads index code - 1.
  for (int i = 0; i < 23; ++i) out[i] = {lpKwGenericText[i], i + 1};
  return out;
}
// Many of these names begin with another one, and the shorter sorts first: "GE", "GE0D", "GE1D",
// "GE1DC". The search still tells them apart, because a match needs both texts to end at the same
// place.
constexpr auto lpKwGenericCode = lpKwSorted(lpKwGenericCodeUnsorted());

constexpr const char* lpKwDirectionText[] = {"XP", "YP", "ZP", "XN", "YN", "ZN"};
// A bare letter shares the code of the form with P: "X" gives 1, and 1 comes back as "XP". The
// forms with N have no shorter spelling, and each is 3 above its partner, as "YP" 2 and "YN" 5.
constexpr auto lpKwDirectionCode = lpKwSorted(std::array<LpKwPair, 9>{
    {{"XP", 1}, {"X", 1}, {"YP", 2}, {"Y", 2}, {"ZP", 3}, {"Z", 3}, {"XN", 4}, {"YN", 5}, {"ZN", 6}}});

constexpr const char* lpKwConnectorText[] = {"Fast", "Seam", "Spot"};
// The shorter word is the one given back: "Fastener" gives 1, and 1 gives "Fast". The numbers
// agree with the kinds 1, 2 and 3 that LpConnectorRangeStart takes, so they cannot be changed on
// one side alone.
constexpr auto lpKwConnectorCode = lpKwSorted(std::array<LpKwPair, 6>{
    {{"Fast", 1}, {"Fastener", 1}, {"Seam", 2}, {"Seamweld", 2}, {"Spot", 3}, {"Spotweld", 3}}});

// ---- the rows ------------------------------------------------------------------------------------------------------
struct LpKwRow {
  // A row has either a dense array or pairs, and a null here is what sends LpKeywordText to the
  // pairs. The pointers own nothing: they refer to constexpr arrays at namespace scope, which last
  // as long as the program.
  const char* const* dense;  // code-to-text by code 1..denseCount, or null
  int denseCount;
  const LpKwPair* pairs;  // code-to-text pairs of the sparse rows
  int pairCount;
  // Has to be in the order of lpKwCompare, without duplicates. Its count is independent of the
  // code-to-text side, since extra spellings and left-out texts make the two differ: row 2 has 18
  // texts and 33 pairs here, row 7 has 91 texts and 75.
  const LpKwPair* sorted;  // text-to-code
  int sortedCount;
};

// Both counts are deduced from the arrays, so a row cannot disagree with the length of its tables.
// Only addresses are kept, so the arguments must be named tables with static storage; the direct
// result of an lpKwSorted call would be gone once the row is built.
template <std::size_t D, std::size_t S>
constexpr LpKwRow lpKwDense(const char* const (&dense)[D], const std::array<LpKwPair, S>& sorted) {
  static_assert(S > 0);
  return {dense, static_cast<int>(D), nullptr, 0, sorted.data(), static_cast<int>(S)};
}
// Serves the rows whose codes lie too far apart to be used as an index: row 7 runs from -1 to
// 2020, row 9 from -1 to 112762. The null dense pointer marks such a row, and its denseCount of 0
// is then not read.
template <std::size_t P, std::size_t S>
constexpr LpKwRow lpKwPaired(const LpKwPair (&pairs)[P], const std::array<LpKwPair, S>& sorted) {
  return {nullptr, 0, pairs, static_cast<int>(P), sorted.data(), static_cast<int>(S)};
}

// An entry's index is its row number less 1, so the order here is the numbering that callers use:
// index 2 is row 3, geometry. Two entries swapped would still compile but answer with each other's
// codes. A fifteenth row needs a larger array here and a new upper limit in both LpKeywordText and
// LpKeywordCode.
constexpr LpKwRow lpKwRows[14] = {
    lpKwDense(lpKwVerbText, lpKwVerbCode),
    lpKwDense(lpKwConstructionText, lpKwConstructionCode),
    lpKwDense(lpKwGeometryText, lpKwGeometryCode),
    lpKwDense(lpKwFemText, lpKwFemCode),
    lpKwDense(lpKwSpecialText, lpKwSpecialCode),
    lpKwDense(lpKwAttributeText, lpKwAttributeCode),
    lpKwPaired(lpKwGeometryTypeText, lpKwGeometryTypeCode),
    lpKwDense(lpKwFormatText, lpKwFormatCode),
    lpKwPaired(lpKwCompanyText, lpKwCompanyCode),
    lpKwDense(lpKwPicklistOpText, lpKwPicklistOpCode),
    lpKwDense(lpKwValueTypeText, lpKwValueTypeCode),
    lpKwDense(lpKwGenericText, lpKwGenericCode),
    lpKwDense(lpKwDirectionText, lpKwDirectionCode),
    lpKwDense(lpKwConnectorText, lpKwConnectorCode),
};

// Holds the tables to what the binary search relies on. As they have already been sorted, a
// failure points to two spellings in one row that are equal apart from case, such as "PI" and "Pi"
// in row 3; which of their codes came back would otherwise depend on where the search happened to
// probe. A new row has to be added to this list by hand.
static_assert(lpKwStrictlyAscending(lpKwVerbCode) && lpKwStrictlyAscending(lpKwConstructionCode) &&
              lpKwStrictlyAscending(lpKwGeometryCode) && lpKwStrictlyAscending(lpKwFemCode) &&
              lpKwStrictlyAscending(lpKwSpecialCode) && lpKwStrictlyAscending(lpKwAttributeCode) &&
              lpKwStrictlyAscending(lpKwGeometryTypeCode) && lpKwStrictlyAscending(lpKwFormatCode) &&
              lpKwStrictlyAscending(lpKwCompanyCode) && lpKwStrictlyAscending(lpKwPicklistOpCode) &&
              lpKwStrictlyAscending(lpKwValueTypeCode) && lpKwStrictlyAscending(lpKwGenericCode) &&
              lpKwStrictlyAscending(lpKwDirectionCode) && lpKwStrictlyAscending(lpKwConnectorCode));

}  // namespace

// Makes the order of the tables available outside the unnamed namespace. Its sign is that of
// lpKwCompare, not of strcmp: a negative result means that the key belongs further up the table.
int LpKeywordCompare(const char* key, const char* tableText) { return lpKwCompare(key, tableText); }

// The result points to a string literal, so it stays valid for the whole run and must not be freed
// or changed. Null stands for an unknown row as well as for a code without a text, and a caller
// has to test for it before using the text. Where a code has several spellings, the one from the
// code-to-text table is given: code 3 in row 3 is "Curve", not "Crv".
const char* LpKeywordText(int code, int row) {
  if (row < 1 || row > 14) return nullptr;
  const LpKwRow& r = lpKwRows[row - 1];
  // The range test comes before the shift by one: in row 4, code 2 reads index 1, "Element", while
  // 0 and 5 give null instead of reading outside the four entries.
  if (r.dense) return (code >= 1 && code <= r.denseCount) ? r.dense[code - 1] : nullptr;
  // The pairs need not be in code order, so they are scanned from the start. No code occurs twice
  // in row 7 or row 9, so the first match is the only one. -1 is a valid code here and gives the
  // text for an unknown type or company.
  for (int i = 0; i < r.pairCount; ++i)
    if (r.pairs[i].code == code) return r.pairs[i].text;
  return nullptr;
}

// Matches whole keywords in any case, with no trimming and no prefixes: "Nod" in row 4 ends
// between "Nde" and "Node" and gives 0. An empty text sorts before all entries and gives 0 too. No
// keyword has code 0, but rows 7 and 9 each have one with code -1, so a caller has to compare with
// 0 and not ask for a positive number.
int LpKeywordCode(const char* text, int row) {
  if (row < 1 || row > 14 || !text) return 0;
  const LpKwRow& r = lpKwRows[row - 1];
  // Both bounds are exclusive: entries at or below lo sort before the text, entries at or above hi
  // sort after it. -1 and sortedCount lie just outside the table and are not read themselves.
  int lo = -1, hi = r.sortedCount;
  while (hi - lo > 1) {
    // hi - lo is at least 2 here, so mid falls strictly between them and the range shrinks in each
    // round. Even lo = -1 with hi = 1 gives 0, a valid index.
    const int mid = (lo + hi) / 2;
    const int cmp = LpKeywordCompare(text, r.sorted[mid].text);
    if (cmp == 0) return r.sorted[mid].code;
    // Negative means that the text sorts after the probed entry, so the search moves up. Take
    // "elm" in row 4: mid = (-1 + 19) / 2 = 9 is "Elem", E less M is 69 - 77 = -8, so lo = 9; mid
    // = 14 is "FiniteElement", F less E is 1, so hi = 14; mid = 11 is "Elm", and code 2 is
    // returned.
    if (cmp < 0)
      lo = mid;
    else
      hi = mid;
  }
  return 0;
}
