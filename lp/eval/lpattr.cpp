// Attribute reads of the current sublist and the conversion of attribute
// values to the asked value type.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/pref/dbpref.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpstore.h"
#include "sgm/toolkit/sgmbicubic.h"
#include "sgm/toolkit/sgmcurveforms.h"
#include "sm/misc/smexpand.h"
#include "utilities/memory/mem.h"

namespace {

// Highest attribute code that LpSublistAttributeGet accepts; lpAttrKeywordCode turns it into row-6
// code 46.
constexpr int lpAttrMaxCode = 44;
// The values of this attribute are read as reals and then truncated to integers in place, whatever
// type the caller asked for.
constexpr int lpAttrTopologicalContext = 25;

// Row-6 code of an attribute code: n up to 9, n + 1 from 10 to 28, n + 2 from 29.
int lpAttrKeywordCode(int code) { return code <= 9 ? code : code <= 28 ? code + 1 : code + 2; }

const char* lpAttrSourceWord(int atomType) {
  switch (atomType) {
    case LP_ATOM_INTEGER:
      return "int";
    case LP_ATOM_REAL:
      return "float";
    case LP_ATOM_STRING:
      return "string";
    default:
      return "blob";
  }
}

// Prints the pair of types and returns 0, so the only sign of a refused conversion is the length,
// which lpAttrCoerce has left at 0. The type must be 1 to 5 because type - 1 indexes the target
// names.
int lpAttrUnsupported(int atomType, int type) {
  static const char* const targets[] = {"int", "float", "string", "int_array", "float_array"};
  const char* source = lpAttrSourceWord(atomType);
  if (type == LP_VALUE_STRING && (atomType == LP_ATOM_REAL || atomType == LP_ATOM_ARRAY))
    std::printf("LpCOERCE does not support %s/stringconversion yet!\n", source);
  else
    std::printf("LpCOERCE does not support %s/%s conversion yet!\n", source, targets[type - 1]);
  return 0;
}

// An exact, case-sensitive match with code 5 of the value type row. The string readers return 0
// for such a text without producing a number.
bool lpAttrIsField(const char* text) { return std::strcmp(text, LpKeywordText(5, LP_ROW_VALUE_TYPE)) == 0; }

// A string read as an integer: decimal, else as a real truncated. 0 with the
// value, 1 for Field (nothing written), or 14000059.
int lpAttrStringToInt(const char* text, int* value, bool* written) {
  *written = false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // The whole text must be used up. "12" ends here; "12.7" and "1e3" stop strtol early and go on
  // to the real read below.
  if (end != text && *end == '\0') {
    *value = static_cast<int>(v);
    *written = true;
    return 0;
  }
  // The real read truncates toward zero and clamps to the int range: "12.7" gives 12, "-2.9" gives
  // -2, "3e9" gives 2147483647. Infinity and NaN fail the isfinite test and "12abc" fails the end
  // test.
  const double r = std::strtod(text, &end);
  if (end != text && *end == '\0' && std::isfinite(r)) {
    *value = r >= 2147483647.0 ? 2147483647 : r <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(r);
    *written = true;
    return 0;
  }
  return lpAttrIsField(text) ? 0 : LP_STS_COERCE_NOT_INTEGER;
}

// Coerces the first value of `values` (an atom, or a list whose first item is
// the atom); the list supplies the items of an integer-array target.
int lpAttrCoerce(const LpNode* atom, const LpNode* list, int type, int size, void* buffer, int* length) {
  *length = 0;
  // The length is already 0 here, so a return before a successful write reports no data.
  if (!atom || atom->kind != LP_NODE_ATOM) return LP_STS_COERCE_NOT_ATOM;
  // This range check must come before any call of lpAttrUnsupported, which indexes its target
  // names with the type.
  if (type < 1 || type > 5) return LP_STS_COERCE_BAD_TYPE;
  switch (atom->type) {
    case LP_ATOM_NIL:
      return LP_STS_COERCE_NIL;
    case LP_ATOM_POINTER:
      return LP_STS_COERCE_POINTER;
    case LP_ATOM_INTEGER: {
      const int v = *static_cast<const int*>(atom->value);
      if (type == LP_VALUE_INT) {
        if (size < 4) return LP_STS_COERCE_TOO_SMALL;
        std::memcpy(buffer, &v, 4);
        *length = 4;
        return 0;
      }
      if (type == LP_VALUE_STRING) {
        // The longest result, "-2147483648", takes 11 characters and the NUL, so 16 bytes suffice.
        char text[16];
        const int n = std::snprintf(text, sizeof text, "%d", v);
        // The NUL needs room but is not counted in the length: -12 needs 4 bytes and returns the
        // length 3.
        if (n + 1 > size) return LP_STS_COERCE_TOO_SMALL;
        std::memcpy(buffer, text, static_cast<size_t>(n) + 1);
        *length = n;
        return 0;
      }
      return lpAttrUnsupported(atom->type, type);
    }
    case LP_ATOM_REAL:
      return lpAttrUnsupported(atom->type, type);
    case LP_ATOM_STRING: {
      const auto* text = static_cast<const char*>(atom->value);
      switch (type) {
        case LP_VALUE_INT: {
          if (size < 4) return LP_STS_COERCE_TOO_SMALL;
          int v = 0;
          bool written = false;
          const int st = lpAttrStringToInt(text, &v, &written);
          // For a Field text the buffer stays untouched and the length 0 while the status is 0, so
          // callers must look at the length as well as the status.
          if (written) std::memcpy(buffer, &v, 4), *length = 4;
          return st;
        }
        case LP_VALUE_REAL: {
          if (size < 4) return LP_STS_COERCE_TOO_SMALL;
          char* end = nullptr;
          double r = std::strtod(text, &end);
          if (end == text || *end != '\0') return lpAttrIsField(text) ? 0 : LP_STS_COERCE_NOT_REAL;
          // Magnitudes below FLT_MIN become 0 and those above FLT_MAX are clamped, so that the
          // cast to float stays in range: "1e50" gives FLT_MAX, "1e-50" gives 0.
          if (std::fabs(r) < FLT_MIN) r = 0.0;
          if (r > FLT_MAX) r = FLT_MAX;
          if (r < -FLT_MAX) r = -FLT_MAX;
          const float f = static_cast<float>(r);
          std::memcpy(buffer, &f, 4);
          *length = 4;
          return 0;
        }
        case LP_VALUE_STRING: {
          const int n = static_cast<int>(std::strlen(text));
          if (n + 1 > size) return LP_STS_COERCE_TOO_SMALL;
          std::memcpy(buffer, text, static_cast<size_t>(n) + 1);
          *length = n;
          return 0;
        }
        case LP_VALUE_INT_ARRAY: {
          // Without a list, as when LpCOERCE calls, the atom itself is the only item.
          const int items = list ? LpListLength(list) : 1;
          // Room for all items is checked before the first write: three items need 12 bytes.
          if (items * 4 > size) return LP_STS_COERCE_TOO_SMALL;
          auto* out = static_cast<char*>(buffer);
          for (int i = 0; i < items; ++i) {
            const LpNode* item = list ? static_cast<const LpNode*>(list->value) : atom;
            if (list) list = list->next;
            // Only string atoms are taken from a list. When a later item fails, the integers
            // before it are already in the buffer, but the length stays 0.
            if (!item || item->kind != LP_NODE_ATOM || item->type != LP_ATOM_STRING) return LP_STS_COERCE_BAD_ATOM;
            int v = 0;
            bool written = false;
            // A Field item returns 0 without writing v, so its place in the array gets 0.
            if (int st = lpAttrStringToInt(static_cast<const char*>(item->value), &v, &written)) return st;
            std::memcpy(out + 4 * i, &v, 4);
          }
          *length = items * 4;
          return 0;
        }
        default:
          return lpAttrUnsupported(atom->type, type);
      }
    }
    case LP_ATOM_ARRAY: {
      if (type != LP_VALUE_INT_ARRAY && type != LP_VALUE_REAL_ARRAY) return lpAttrUnsupported(atom->type, type);
      int count = 0;
      // LpCopyReals copies the words of an array atom bit for bit, so this one call serves integer
      // and real arrays alike; the float pointer implies no conversion. The size is in bytes, the
      // capacity in words.
      const int st = LpCopyReals(atom, size / 4, static_cast<float*>(buffer), &count);
      *length = count * 4;
      return st;
    }
    default:
      return LP_STS_COERCE_BAD_ATOM;
  }
}

// Gives one atom as a float. A string succeeds as soon as the scanner moves past its start; what
// follows the token is not looked at here.
int lpAttrAtomReal(const LpNode* atom, float* value) {
  switch (atom->type) {
    case LP_ATOM_INTEGER:
      *value = static_cast<float>(*static_cast<const int*>(atom->value));
      return 0;
    case LP_ATOM_REAL:
      *value = *static_cast<const float*>(atom->value);
      return 0;
    case LP_ATOM_STRING: {
      const auto* text = static_cast<const char*>(atom->value);
      const char* end = SmScanRealToken(text, value);
      return end == text ? LP_STS_COERCE_NOT_REAL : 0;
    }
    case LP_ATOM_NIL:
      return LP_STS_REALS_NIL;
    case LP_ATOM_POINTER:
      return LP_STS_REALS_POINTER;
    default:
      return LP_STS_COERCE_BAD_ATOM;
  }
}

// Finds the attribute item of a sublist: the first item after the class
// keyword whose first item is a string atom with exactly the keyword.
const LpNode* lpAttrFindItem(const LpNode* sublist, const char* keyword) {
  // The search begins at the second item, since the first is the class keyword, and ends at the
  // first link that is not a pair. Items that are not lists are passed over.
  for (const LpNode* p = sublist ? sublist->next : nullptr; p && p->kind == LP_NODE_PAIR; p = p->next) {
    const auto* item = static_cast<const LpNode*>(p->value);
    if (!item || item->kind != LP_NODE_PAIR) continue;
    const auto* head = static_cast<const LpNode*>(item->value);
    if (head && head->kind == LP_NODE_ATOM && head->type == LP_ATOM_STRING &&
        std::strcmp(static_cast<const char*>(head->value), keyword) == 0)
      return item;
  }
  return nullptr;
}

// These are attribute codes, not row-6 codes: lpAttrKeywordCode leaves 3 as it is and turns 26
// into 27.
constexpr int lpAttrGeometryDefinition = 3;
constexpr int lpAttrNativeForm = 26;
constexpr int lpAttrModelTolerancePref = 303;

// The geometry definition that a native form gives: the words after the
// header of points, planes and vectors; one cubic, bicubic or tricubic
// segment of curves, surfaces and solids, taken as they are when they are
// already a parametric cubic over the unit range without placement.
class LpAttrNativeDefinition {
 public:
  // Keeps the caller's pointers and does not clear the length; the caller must have set it to 0,
  // as LpSublistAttributeGet does first.
  LpAttrNativeDefinition(int size, void* buffer, int* length) : size_(size), buffer_(buffer), length_(length) {}

  // Turns the native form's values into a block of words and hands it to convert. `values` must be
  // a pair: its first item is either one array atom, whose byte count sizes the block, or the
  // first of a list of items, sized at 4 bytes each.
  int run(const LpNode* values) {
    const auto* atom = static_cast<const LpNode*>(values->value);
    int bytes = 0;
    if (atom && atom->kind == LP_NODE_ATOM && atom->type == LP_ATOM_ARRAY)
      bytes = static_cast<const LpArrayValue*>(atom->value)->bytes;
    else
      bytes = 4 * LpListLength(values);
    if (bytes < 4) return LP_STS_GEODEF_BAD_FORM;
    auto* words = static_cast<int32_t*>(MEM_ALLOC(MEM_APPL_LP, static_cast<unsigned>(bytes)));
    if (!words) return LP_STS_NO_MEMORY;
    int got = 0;
    int st = lpAttrCoerce(atom, values, LP_VALUE_INT_ARRAY, bytes, words, &got);
    // lpAttrCoerce can return 0 with no data, for example for an integer atom, so the byte count
    // is tested too. Both outcomes run on to the MEM_FREE below; convert must therefore have
    // copied what it needs.
    if (st == 0) st = got < 4 ? LP_STS_GEODEF_BAD_FORM : convert(words, got / 4);
    MEM_FREE(MEM_APPL_LP, words);
    return st;
  }

 private:
  enum Kind { kCurve = 1, kSurface = 2, kSolid = 3 };

  int put(const void* data, int bytes) {
    // The check comes before the copy, so a buffer that is too small is left unchanged and the
    // length stays 0.
    if (bytes < 0 || bytes > size_) return LP_STS_GEODEF_TOO_SMALL;
    std::memcpy(buffer_, data, static_cast<size_t>(bytes));
    *length_ = bytes;
    return 0;
  }

  static int tolerance(float* value) {
    return DbFGetPref(lpAttrModelTolerancePref, DB_PREF_REAL, nullptr, nullptr, value, nullptr);
  }

  // A cubic form over the unit range in every parameter, without placement
  // or reversal (so at the scale 1 of the absent placement).
  static bool unitRanges(const int32_t* w, int count, Kind kind, float t) {
    // Six words, twelve words and a pair of range limits for each parameter: 20 words for a curve,
    // 22 for a surface, 24 for a solid. Testing the count against this first keeps the reads below
    // inside the block.
    const int header = 6 + 12 + 2 * kind;
    if (count < header || w[3] != 0 || w[4] != 0) return false;
    for (int r = 0; r < kind; ++r) {
      float range[2];
      std::memcpy(range, w + 18 + 2 * r, sizeof range);
      // Written as a negated "within tolerance" so that a NaN limit also counts as a mismatch.
      if (!(std::fabs(range[0]) <= t && std::fabs(range[1] - 1.0f) <= t)) return false;
    }
    return true;
  }

  int convert(const int32_t* w, int count) {
    const int form = w[0];
    // A native form shorter than its own length word is refused unread.
    if (count < 6 || w[1] > count) return LP_STS_GEODEF_BAD_FORM;
    // These forms have a three-word header and the definition behind it: a point of 6 words gives
    // its 3 coordinates, 12 bytes.
    if (form == 10 || form == 20 || form == 30) return put(w + 3, 4 * (count - 3));
    Kind kind;
    bool cubic = false;
    if (form >= 101 && form <= 120)
      kind = kCurve, cubic = form == 111;
    else if ((form >= 1001 && form <= 1037) || (form >= 1042 && form <= 1050))
      kind = kSurface, cubic = form == 1009;
    else if ((form >= 2002 && form <= 2013) || (form >= 2015 && form <= 2020) || form == 2001)
      kind = kSolid, cubic = form == 2001;
    else
      return LP_STS_GEODEF_BAD_FORM;
    float t = 0.0f;
    if (int st = tolerance(&t)) return st;
    // A matching cubic is copied without conversion; a cubic with other ranges, or with word 3 or
    // 4 set, takes the conversion below like the other forms.
    if (cubic && unitRanges(w, count, kind, t)) {
      // Word 5 is the position of the first data word counted from 1: with 21, copying starts at w
      // + 20 and takes count - 20 words. A position outside 1 to count is refused before the copy.
      const int header = w[5];
      if (header < 1 || header > count) return LP_STS_GEODEF_BAD_FORM;
      return put(w + header - 1, 4 * (count - header + 1));
    }
    // Sized for the largest result, a solid with 192 reals; a surface uses 48 and a curve 12.
    float out[192];
    float deviation = 0.0f;
    int st = 0, reals = 0;
    switch (kind) {
      case kCurve:
        st = CurveToCubicForm(w, out, &deviation);
        reals = 12;
        break;
      case kSurface:
        SURFACE_TO_BICUBIC_FORM(w, out, &deviation, &st);
        reals = 48;
        break;
      case kSolid:
        SOLID_TO_TRICUBIC_FORM(w, out, &deviation, &st);
        reals = 192;
        break;
    }
    if (st != 0) return kind == kCurve ? LP_STS_GEODEF_CURVE_FAILED : LP_STS_GEODEF_SURFACE_FAILED;
    // The result is copied before the deviation is judged, so a deviation status comes with a
    // filled buffer and a set length.
    if (int copied = put(out, 4 * reals)) return copied;
    // The limit is ten times the model tolerance: at 0.005, a deviation of 0.06 is reported and
    // one of 0.04 is not.
    if (!(deviation > 10.0f * t)) return 0;
    return kind == kCurve ? LP_STS_GEODEF_CURVE_DEVIATION : LP_STS_GEODEF_SURFACE_DEVIATION;
  }

  int size_;
  void* buffer_;
  int* length_;
};

}  // namespace

// Flattens an atom or a list of atoms into floats. The capacity and the count are in reals, not
// bytes. List items go through the same function one at a time, so an array inside a list adds all
// its words.
int LpCopyReals(const LpNode* node, int capacity, float* buffer, int* count) {
  *count = 0;
  if (capacity < 1) return LP_STS_REALS_NO_ROOM;
  if (!node) return LP_STS_REALS_NIL;
  if (node->kind == LP_NODE_ATOM) {
    if (node->type == LP_ATOM_ARRAY) {
      const auto* a = static_cast<const LpArrayValue*>(node->value);
      const int n = a->bytes / 4;
      if (n > capacity) return LP_STS_REALS_ARRAY_TOO_BIG;
      std::memcpy(buffer, a->words, static_cast<size_t>(n) * 4);
      *count = n;
      return 0;
    }
    if (int st = lpAttrAtomReal(node, buffer)) return st;
    *count = 1;
    return 0;
  }
  for (const LpNode* p = node; p && p->kind == LP_NODE_PAIR; p = p->next) {
    // Tested only when another item exists, so a list that fills the buffer exactly succeeds.
    if (*count >= capacity) return LP_STS_REALS_TOO_MANY;
    const auto* item = static_cast<const LpNode*>(p->value);
    // A list inside the list is refused, which limits the recursion to one level.
    if (!item || item->kind != LP_NODE_ATOM) return LP_STS_REALS_NOT_ATOM;
    int n = 0;
    // Each item gets only the room that is left. Its count is added before the status is tested,
    // so after a failure the count still covers the reals copied so far.
    const int st = LpCopyReals(item, capacity - *count, buffer + *count, &n);
    *count += n;
    if (st) return st;
  }
  return 0;
}

int LpCOERCE(const LpNode* value, int type, int size, void* buffer, int* length) {
  return lpAttrCoerce(value, nullptr, type, size, buffer, length);
}

// Looks in the current sublist in a fixed order: the attribute's own item, then for a geometry
// definition the native form, then the status kept in an Error item. The cursor must stand on a
// pair whose value is the sublist; the size and the returned length are in bytes.
int LpSublistAttributeGet(LpEvalStore* store, int code, int type, int size, void* buffer, int* length) {
  *length = 0;
  const LpNode* cur = store->current;
  if (!cur || cur->kind != LP_NODE_PAIR) return LP_STS_ATTR_NIL_CURRENT;
  if (code < 1 || code > lpAttrMaxCode) return LP_STS_ATTR_BAD_CODE;
  const char* keyword = LpKeywordText(lpAttrKeywordCode(code), LP_ROW_ATTRIBUTE);
  const auto* sublist = static_cast<const LpNode*>(cur->value);
  if (!sublist || sublist->kind != LP_NODE_PAIR) return LP_STS_ATTR_NOT_FOUND;
  const LpNode* item = lpAttrFindItem(sublist, keyword);
  if (item) {
    const LpNode* values = item->next;
    if (!values || values->kind != LP_NODE_PAIR) return LP_STS_ATTR_NO_VALUE;
    if (code == lpAttrTopologicalContext) {
      auto* out = static_cast<float*>(buffer);
      int count = 0;
      const int st = LpCopyReals(values, size / 4, out, &count);
      for (int i = 0; i < count; ++i) {
        const int v = static_cast<int>(out[i]);
        // Float and int both take 4 bytes, so each value is replaced where it stands: 3.0 becomes
        // the integer 3. The status is returned after this, so a partly read list is converted as
        // well.
        std::memcpy(&out[i], &v, 4);
      }
      *length = count * 4;
      return st;
    }
    // Both the first atom and the whole list are passed on: single values come from the atom, the
    // items of an integer array from the list.
    return lpAttrCoerce(static_cast<const LpNode*>(values->value), values, type, size, buffer, length);
  }
  // A geometry definition not given as such comes from the native form.
  if (code == lpAttrGeometryDefinition) {
    const LpNode* native =
        lpAttrFindItem(sublist, LpKeywordText(lpAttrKeywordCode(lpAttrNativeForm), LP_ROW_ATTRIBUTE));
    if (native && native->next && native->next->kind == LP_NODE_PAIR)
      return LpAttrNativeDefinition(size, buffer, length).run(native->next);
  }
  // An Error item may hold the status of the attribute that could not be
  // had; the evaluators append one Error item per attribute.
  for (const LpNode* p = sublist->next; p && p->kind == LP_NODE_PAIR; p = p->next) {
    const auto* error = static_cast<const LpNode*>(p->value);
    if (!error || error->kind != LP_NODE_PAIR) continue;
    const auto* head = static_cast<const LpNode*>(error->value);
    if (!head || head->kind != LP_NODE_ATOM || head->type != LP_ATOM_STRING ||
        std::strcmp(static_cast<const char*>(head->value), "Error") != 0)
      continue;
    // lpAttrFindItem skips the first item, here the word Error, so an item such as (Error (keyword
    // status)) can be searched like a sublist.
    if (const LpNode* inner = lpAttrFindItem(error, keyword)) {
      if (inner->next && inner->next->kind == LP_NODE_PAIR) {
        int status = 0, n = 0;
        lpAttrCoerce(static_cast<const LpNode*>(inner->next->value), inner->next, LP_VALUE_INT, 4, &status, &n);
        // Only a status that was really converted is returned; otherwise the loop goes on to later
        // Error items.
        if (n == 4) return status;
      }
    }
  }
  return LP_STS_ATTR_NOT_FOUND;
}

int LpSublistAttributeGetInt(LpEvalStore* store, int code, int* value) {
  int length = 0;
  return LpSublistAttributeGet(store, code, LP_VALUE_INT, 4, value, &length);
}

int LpSublistAttributeGetFloat(LpEvalStore* store, int code, float* value) {
  int length = 0;
  return LpSublistAttributeGet(store, code, LP_VALUE_REAL, 4, value, &length);
}

// The size and the length are in bytes here too: room for ten integers is 40.
int LpSublistAttributeGetIntArray(LpEvalStore* store, int code, int size, int* buffer, int* length) {
  return LpSublistAttributeGet(store, code, LP_VALUE_INT_ARRAY, size, buffer, length);
}

int LpSublistAttributeGetFloatArray(LpEvalStore* store, int code, int size, float* buffer, int* length) {
  return LpSublistAttributeGet(store, code, LP_VALUE_REAL_ARRAY, size, buffer, length);
}
