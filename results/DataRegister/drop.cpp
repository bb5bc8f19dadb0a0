/*
 * Converts the choices of a results operation between text and integer codes and answers questions
 * about raw operation records. Small constant tables hold the names; one parser and one formatter
 * serve them, and the public functions mostly bind a table to these two. The record functions take
 * a kind code and an untyped body, switch on the kind and read the body as the matching struct, so
 * kind and body must belong together. The dump function builds on the formatters to print a record
 * as text. No state is kept between calls.
 */
#include "results/DataRegister/drop.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/fem/coord/dbcoord.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drmathop.h"
#include "results/util/resutlcid.h"
#include "utilities/strings/str.h"

namespace {

// Names are indexed by code, and compared is the number of leading characters that decide a match.
// Within a table these prefixes have to differ, or the later name could not be reached: with two
// characters "Centroid" and "Closest" stay apart, with one they would not.
struct NameTable {
  const char* const* names;
  int count;
  int compared;
  int defaultCode;
  int unknownCode;
  int status;
};

const char* const drComplexForms[] = {"Real", "Imaginary", "Magnitude", "Phase", "Angle"};
const char* const drAvgMethods[] = {"DeriveAverage", "AverageDerive", "Sum", "Difference"};
const char* const drAvgDomains[] = {"All", "Material", "Property", "Target", "EType", "Element"};
const char* const drExtrapMethods[] = {"ShapeFunc", "Average", "Centroid", "Max", "Min", "AsIs"};
const char* const drInterpMethods[] = {"Linear", "Cubic", "Closest", "Ceiling", "Floor"};
const char* const drListExtrapMethods[] = {"Error", "Constant", "Linear"};
const char* const drMinMaxMethods[] = {"Algebraic", "Absolute"};

const NameTable kComplex{drComplexForms, 5, 1, 0, 5, DR_STS_UNKNOWN_COMPLEX_FORM};
// The default 4 equals the name count, so it lies outside the names and formats as an empty
// string. The averaging domain's default 6 works the same way, whereas the extrapolation default 5
// is the named entry "AsIs".
const NameTable kAvgMethod{drAvgMethods, 4, 2, 4, 5, DR_STS_UNKNOWN_AVERAGING_METHOD};
const NameTable kAvgDomain{drAvgDomains, 6, 2, 6, 7, DR_STS_UNKNOWN_AVERAGING_DOMAIN};
const NameTable kExtrap{drExtrapMethods, 6, 2, 5, 6, DR_STS_UNKNOWN_EXTRAPOLATION};
const NameTable kInterp{drInterpMethods, 5, 2, 0, 5, DR_STS_UNKNOWN_INTERPOLATION};
const NameTable kListExtrap{drListExtrapMethods, 3, 1, 1, 3, DR_STS_UNKNOWN_LIST_EXTRAPOLATION};

// The characters after the compared prefix are ignored: "Material" and "mat" both match "Ma" in
// the domain table and give 1. A null name is treated like an empty one and is no error.
int parse(const NameTable& t, const char* name, int* status) {
  *status = 0;
  if (!name || !*name) return t.defaultCode;
  for (int code = 0; code < t.count; ++code)
    if (StrNCmpNoCase(name, t.names[code], t.compared) == 0) return code;
  *status = t.status;
  return t.unknownCode;
}

// A code outside the table gives an empty name. In the short form that copies zero bytes and
// leaves the buffer exactly as the caller prepared it; in the long form it writes just the
// terminator.
void format(const NameTable& t, int code, int shortForm, char* buffer) {
  const char* name = code >= 0 && code < t.count ? t.names[code] : "";
  if (shortForm)
    std::memcpy(buffer, name, std::min<size_t>(std::strlen(name), static_cast<size_t>(t.compared)));
  else
    std::strcpy(buffer, name);
}

// Reads a 32-bit field of a body.
template <class T>
T read(const void* body) {
  T value;
  // Copying the bytes puts no alignment demand on the body and serves a single leading int as well
  // as a whole record struct.
  std::memcpy(&value, body, sizeof value);
  return value;
}

// Calls a formatter in its long form. The function pointer type matches the public formatters, so
// the dump can pass them in directly.
void methodName(void (*formatter)(int, int, char*), int code, char* buffer) {
  buffer[0] = '\0';
  formatter(code, 0, buffer);
}

}  // namespace

int DrGetComplexForm(const char* name, int* status) { return parse(kComplex, name, status); }
int DrGetAvgMethod(const char* name, int* status) { return parse(kAvgMethod, name, status); }
int DrGetAvgDomain(const char* name, int* status) { return parse(kAvgDomain, name, status); }
int DrGetExtrapMethod(const char* name, int* status) { return parse(kExtrap, name, status); }
int DrGetInterpMethod(const char* name, int* status) { return parse(kInterp, name, status); }
int DrGetListExtrapMethod(const char* name, int* status) { return parse(kListExtrap, name, status); }

// The loop condition includes the test for a null or empty name, so such a name falls straight
// through to the unknown result; unlike parse there is no default. With minimum 0, "abs" matches
// index 1 and returns 1 + 2 = 3.
int DrGetMinMaxMethod(int minimum, const char* name, int* status) {
  *status = 0;
  for (int code = 0; name && *name && code < 2; ++code)
    if (StrNCmpNoCase(name, drMinMaxMethods[code], 3) == 0) return minimum ? code : code + 2;
  *status = DR_STS_UNKNOWN_MINMAX_METHOD;
  return 4;
}

// The name is not looked at, and the call succeeds for whatever text is given.
int DrGetTensorType(const char*, int* status) {
  *status = 0;
  return 0;
}

void DrComplexFormName(int code, int shortForm, char* buffer) { format(kComplex, code, shortForm, buffer); }
void DrAvgMethodName(int code, int shortForm, char* buffer) { format(kAvgMethod, code, shortForm, buffer); }
void DrAvgDomainName(int code, int shortForm, char* buffer) { format(kAvgDomain, code, shortForm, buffer); }
void DrExtrapMethodName(int code, int shortForm, char* buffer) { format(kExtrap, code, shortForm, buffer); }
void DrInterpMethodName(int code, int shortForm, char* buffer) { format(kInterp, code, shortForm, buffer); }
void DrListExtrapMethodName(int code, int shortForm, char* buffer) { format(kListExtrap, code, shortForm, buffer); }

// Codes 2 and 3 are folded back onto the two names, so 3 becomes 1 and prints "Absolute". The
// unknown code 4 becomes 2, which is past the table's count, and gives an empty name.
void DrMinMaxMethodName(int code, int shortForm, char* buffer) {
  const NameTable t{drMinMaxMethods, 2, 3, 0, 4, DR_STS_UNKNOWN_MINMAX_METHOD};
  format(t, code >= 2 ? code - 2 : code, shortForm, buffer);
}

// In the short form the buffer stays untouched, in line with the other formatters, which write no
// terminator there.
void DrTensorTypeName(int, int shortForm, char* buffer) {
  if (!shortForm) buffer[0] = '\0';
}

int DrParseCoordSpec(const char* text, DrCoordSpec* spec) {
  spec->kind = 12;
  spec->id = 0;
  if (!text || !*text) return 0;
  // Kind 1 is the starting value, so a text that matches no kind name is still tried as a frame
  // pick below. The loop runs on after a match, which lets a later row replace an earlier one.
  spec->kind = 1;
  for (int kind = 0; kind <= 12; ++kind)
    if (StrNCmpNoCase(text, DrCoordKindName(kind), 3) == 0) spec->kind = kind;
  int status = 0;
  if (spec->kind == 1) {
    status = ResUtlCidParser(text, &spec->id);
    if (status == 0 && spec->id == 0) spec->kind = 0;
  } else if (spec->kind == 5 || spec->kind == 6) {
    // Kinds 5 and 6 share one parser and both end as kind 6.
    spec->kind = 6;
    status = ResUtlResCidParser(text, &spec->id);
  }
  // A failed parse overwrites kind and id together, so no partly parsed id is left behind.
  if (status != 0) {
    spec->kind = 8;
    spec->id = 0;
  }
  return status;
}

void DrCoordSpecText(const DrCoordSpec& spec, char* buffer) {
  if (spec.kind == 1) {
    std::snprintf(buffer, 32, "Coord %d", spec.id);
  } else if (spec.kind == 5 || spec.kind == 6) {
    DbResCoordFrameRecord record{};
    record.id = spec.id;
    // If the frame cannot be looked up, both numbers are set to -1 and the text becomes "ResCoord
    // -1.-1" instead of showing unset data.
    if (DbGetResCoordFrame(&record) != 0) record.projCid = record.projAxis = -1;
    std::snprintf(buffer, 32, "ResCoord %d.%d", record.projCid, record.projAxis);
  } else {
    const char* name = DrCoordKindName(spec.kind);
    std::snprintf(buffer, 32, "%s", name ? name : "");
  }
}

// Repeated references count again: "$1+$2*$1" gives 3. A null text gives 0.
int DrCountOperandRefs(const char* text) {
  int n = 0;
  for (const char* c = text; c && *c; ++c) n += *c == '$';
  return n;
}

// The caller provides room for as many ints as DrCountOperandRefs returns for the same text.
// Numbers are stored in order of appearance, so "$2-$1" gives 2, 1; a "$" without digits after it
// stores 0, as strtol does.
int DrGetOperandNumbers(const char* text, int* numbers) {
  int n = 0;
  for (const char* c = text; c && *c; ++c)
    if (*c == '$') numbers[n++] = static_cast<int>(std::strtol(c + 1, nullptr, 10));
  return 0;
}

// The table is indexed by the kind code, so its order must follow DrOpKind and its entries the
// body structs; 260, for example, is a 4-byte length plus 256 characters. Kinds 8, 12 and 14 have
// size 0 too, so a 0 does not by itself mean an invalid code.
int DrOpRecordSize(int kind) {
  static const int sizes[15] = {28, 8, 260, 4, 8, 12, 12, 4, 0, 8, 8, 92, 0, 84, 0};
  return kind >= 0 && kind < 15 ? sizes[kind] : 0;
}

// The body is read for expressions, math operations and combinations; for the other kinds it is
// not touched. The "$" count runs up to the terminating NUL, so the expression text must have one.
int DrOpOperandCount(int kind, const void* body) {
  switch (kind) {
    case DR_OP_CALC_KVS:
      return DrCountOperandRefs(static_cast<const DrOpCalcKVS*>(body)->kvsFunction);
    case DR_OP_MATH_OP:
      return DrMathOpArity(read<int>(body));
    case DR_OP_COMBINE:
      return DrGetComponentCount(read<int>(body));
    case DR_OP_COERCE:
    case DR_OP_TRANSFORM:
    case DR_OP_COMPLEX:
    case DR_OP_DERIVE:
    case DR_OP_COMP_FLAGS:
    case DR_OP_TENSOR_TYPE:
      return 1;
    default:
      return 0;
  }
}

int DrIsListOperation(int kind) { return kind >= DR_OP_LIST_SUM && kind <= DR_OP_LIST_AVERAGE ? 1 : 0; }

int DrOpInPlaceAllowed(int kind, const void* body) {
  if (kind != DR_OP_COERCE) return 1;
  // Domain 6 is the default code of the domain table, the one an empty name gives.
  return read<DrOpCoerce>(body).avgDomain == 6 ? 1 : 0;
}

// Components are separated by ";", so there is one more component than separators: "a;b;c" has two
// and makes a vector, and six components make a tensor. A null or empty text counts as a scalar,
// while one separator fits no type.
int DrExpressionResultType(const char* expression) {
  int separators = 0;
  for (const char* c = expression; c && *c; ++c) separators += *c == ';';
  if (separators == 0) return DR_SCALAR;
  if (separators == 2) return DR_VECTOR;
  if (separators == 5) return DR_TENSOR;
  return DR_UNKNOWN_TYPE;
}

// dataType and dataLocation carry the operand's values in and the result's values out. Kinds
// without a case leave both as they were, and the location changes for a coerce alone.
void DrOpResultType(int kind, const void* body, int* dataType, int* dataLocation) {
  switch (kind) {
    case DR_OP_COERCE: {
      const DrOpCoerce r = read<DrOpCoerce>(body);
      // A request for DR_ELEMENT turns nodal data into DR_ENODAL and leaves other locations as
      // they are; a different requested location simply replaces the current one.
      if (r.dataLocation == DR_ELEMENT) {
        if (*dataLocation == DR_NODAL) *dataLocation = DR_ENODAL;
      } else {
        *dataLocation = r.dataLocation;
      }
      *dataType = DrDeriveOutputType(*dataType, r.deriveType);
      break;
    }
    case DR_OP_CALC_KVS:
      *dataType = DrExpressionResultType(static_cast<const DrOpCalcKVS*>(body)->kvsFunction);
      break;
    case DR_OP_MATH_OP:
      *dataType = DrMathOpResultType(*dataType, read<int>(body));
      break;
    // deriveType is the first field of its record, so reading one int is enough. The same holds
    // for mathOp and for the dataType of a combination; moving these fields would break the reads.
    case DR_OP_DERIVE:
      *dataType = DrDeriveOutputType(*dataType, read<int>(body));
      break;
    case DR_OP_COMBINE:
      *dataType = read<int>(body);
      break;
    default:
      break;
  }
}

void DrOpDump(std::FILE* out, int kind, const void* body) {
  // The three buffers are reused within a case, so each line has to be printed before the next
  // names are formatted.
  char a[64], b[64], c[64];
  switch (kind) {
    case DR_OP_COERCE: {
      const DrOpCoerce r = read<DrOpCoerce>(body);
      DrDataLocationName(r.dataLocation, 0, a);
      DrCoordSpecText(r.coordSysData, b);
      DrDeriveTypeName(r.deriveType, 0, c);
      std::fprintf(out, " DrOpCoerce Dump:\n   dataLocation=%s, coordSysData=%s, deriveType=%s,\n", a, b, c);
      methodName(DrAvgMethodName, r.avgMethod, a);
      methodName(DrAvgDomainName, r.avgDomain, b);
      methodName(DrExtrapMethodName, r.extrapMethod, c);
      std::fprintf(out, "   avgMethod=%s, avgDomain=%s, extrapMethod=%s\n", a, b, c);
      break;
    }
    case DR_OP_TRANSFORM:
      DrCoordSpecText(read<DrCoordSpec>(body), a);
      std::fprintf(out, " DrOpTransform Dump: %s\n", a);
      break;
    case DR_OP_CALC_KVS: {
      // One byte more than the field keeps the text terminated even when the expression fills its
      // 256 characters. The 81-byte names further down do the same for the 80-character fields.
      char text[257] = {};
      std::memcpy(text, static_cast<const DrOpCalcKVS*>(body)->kvsFunction, 256);
      std::fprintf(out, "  DrOpCalcKVS Dump: kvsFunction=%s\n", text);
      break;
    }
    case DR_OP_MATH_OP:
      DrMathOpName(read<int>(body), 0, a);
      std::fprintf(out, "  DrOpMathOp Dump: mathOp=%s\n", a);
      break;
    case DR_OP_COMPLEX: {
      const DrOpComplex r = read<DrOpComplex>(body);
      methodName(DrComplexFormName, r.complexForm, a);
      std::fprintf(out, "  DrOpComplex Dump: complexForm=%s, complexAngle=%g\n", a, r.complexAngle);
      break;
    }
    case DR_OP_DERIVE: {
      const DrOpDerive r = read<DrOpDerive>(body);
      DrDeriveTypeName(r.deriveType, 0, a);
      DrCoordSpecText(r.coordSysData, b);
      std::fprintf(out, " DrOpDerive Dump: deriveType=%s, coordSysData=%s\n", a, b);
      break;
    }
    case DR_OP_COMBINE: {
      const DrOpCombine r = read<DrOpCombine>(body);
      DrDataTypeName(r.dataType, 0, a);
      DrCoordSpecText(r.coordSysData, b);
      std::fprintf(out, " DrOpCombine Dump: dataType=%s, coordSysData=%s\n", a, b);
      break;
    }
    case DR_OP_COMP_FLAGS: {
      const int w = read<int>(body);
      // The masked bits are printed as they are and not reduced to 0 or 1: flags 5 prints "1 0 4 0
      // 0 0".
      std::fprintf(out, " DrOpCompFlags Dump : %d %d %d %d %d %d\n", w & 1, w & 2, w & 4, w & 8, w & 16, w & 32);
      break;
    }
    case DR_OP_TENSOR_TYPE:
      std::fprintf(out, " DrOpTensorType Dump: tensorType=%s\n", "");
      break;
    case DR_OP_LIST_SUM: {
      // The record is used in place here, and its weights pointer must refer to at least nWeights
      // floats.
      const DrOpListSum* r = static_cast<const DrOpListSum*>(body);
      std::fprintf(out, " DrOpListSum Dump: nWeights=%d\n", r->nWeights);
      for (int i = 0; i < r->nWeights; ++i) {
        if (i & 8) std::fputs("\n", out);
        std::fprintf(out, " %-8.4e ", static_cast<double>(r->weights[i]));
      }
      std::fputs("\n", out);
      break;
    }
    case DR_OP_LIST_MINMAX: {
      const DrOpListMinMax r = read<DrOpListMinMax>(body);
      DrDeriveTypeName(r.deriveType, 0, a);
      methodName(DrMinMaxMethodName, r.minMaxMethod, b);
      std::fprintf(out, " DrOpListMinMax Dump: deriveType=%s, minMaxMethod=%s\n", a, b);
      break;
    }
    case DR_OP_LIST_INTERP: {
      const DrOpListInterp r = read<DrOpListInterp>(body);
      char name[81] = {};
      std::memcpy(name, r.gvName, 80);
      std::fprintf(out, " DrOpListInterp Dump: gvName=%s, gvValue=%g\n", name, r.gvValue);
      methodName(DrInterpMethodName, r.interpMethod, a);
      methodName(DrListExtrapMethodName, r.extrapMethod, b);
      std::fprintf(out, "      interpMethod=%s, extrapMethod=%s\n", a, b);
      break;
    }
    case DR_OP_LIST_MERGE:
      std::fputs(" DrOpListMerge Dump\n", out);
      break;
    case DR_OP_LIST_HISTORY: {
      const DrOpListHistory r = read<DrOpListHistory>(body);
      char name[81] = {};
      std::memcpy(name, r.gvName, 80);
      std::fprintf(out, " DrOpListHistory Dump: gvName=%s, sortFlag=%d\n", name, r.sortFlag);
      break;
    }
    case DR_OP_LIST_AVERAGE:
      std::fputs(" DrOpListAverage Dump\n", out);
      break;
    default:
      std::fputs(" DrOpUnknown Dump!!!\n", out);
      break;
  }
}
