// Attribute reads of the current sublist and the conversion of attribute
// values to the asked value type.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpstore.h"
#include "sm/misc/smexpand.h"

namespace {

constexpr int lpAttrMaxCode = 44;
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

int lpAttrUnsupported(int atomType, int type) {
  static const char* const targets[] = {"int", "float", "string", "int_array", "float_array"};
  const char* source = lpAttrSourceWord(atomType);
  if (type == LP_VALUE_STRING && (atomType == LP_ATOM_REAL || atomType == LP_ATOM_ARRAY))
    std::printf("LpCOERCE does not support %s/stringconversion yet!\n", source);
  else
    std::printf("LpCOERCE does not support %s/%s conversion yet!\n", source, targets[type - 1]);
  return 0;
}

bool lpAttrIsField(const char* text) { return std::strcmp(text, LpKeywordText(5, LP_ROW_VALUE_TYPE)) == 0; }

// A string read as an integer: decimal, else as a real truncated. 0 with the
// value, 1 for Field (nothing written), or 14000059.
int lpAttrStringToInt(const char* text, int* value, bool* written) {
  *written = false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end != text && *end == '\0') {
    *value = static_cast<int>(v);
    *written = true;
    return 0;
  }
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
  if (!atom || atom->kind != LP_NODE_ATOM) return LP_STS_COERCE_NOT_ATOM;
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
        char text[16];
        const int n = std::snprintf(text, sizeof text, "%d", v);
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
          if (written) std::memcpy(buffer, &v, 4), *length = 4;
          return st;
        }
        case LP_VALUE_REAL: {
          if (size < 4) return LP_STS_COERCE_TOO_SMALL;
          char* end = nullptr;
          double r = std::strtod(text, &end);
          if (end == text || *end != '\0') return lpAttrIsField(text) ? 0 : LP_STS_COERCE_NOT_REAL;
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
          const int items = list ? LpListLength(list) : 1;
          if (items * 4 > size) return LP_STS_COERCE_TOO_SMALL;
          auto* out = static_cast<char*>(buffer);
          for (int i = 0; i < items; ++i) {
            const LpNode* item = list ? static_cast<const LpNode*>(list->value) : atom;
            if (list) list = list->next;
            if (!item || item->kind != LP_NODE_ATOM || item->type != LP_ATOM_STRING) return LP_STS_COERCE_BAD_ATOM;
            int v = 0;
            bool written = false;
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
      const int st = LpCopyReals(atom, size / 4, static_cast<float*>(buffer), &count);
      *length = count * 4;
      return st;
    }
    default:
      return LP_STS_COERCE_BAD_ATOM;
  }
}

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

}  // namespace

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
    if (*count >= capacity) return LP_STS_REALS_TOO_MANY;
    const auto* item = static_cast<const LpNode*>(p->value);
    if (!item || item->kind != LP_NODE_ATOM) return LP_STS_REALS_NOT_ATOM;
    int n = 0;
    const int st = LpCopyReals(item, capacity - *count, buffer + *count, &n);
    *count += n;
    if (st) return st;
  }
  return 0;
}

int LpCOERCE(const LpNode* value, int type, int size, void* buffer, int* length) {
  return lpAttrCoerce(value, nullptr, type, size, buffer, length);
}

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
        std::memcpy(&out[i], &v, 4);
      }
      *length = count * 4;
      return st;
    }
    return lpAttrCoerce(static_cast<const LpNode*>(values->value), values, type, size, buffer, length);
  }
  // An Error item may hold the status of the attribute that could not be had.
  if (const LpNode* error = lpAttrFindItem(sublist, "Error")) {
    if (const LpNode* inner = lpAttrFindItem(error, keyword)) {
      if (inner->next && inner->next->kind == LP_NODE_PAIR) {
        int status = 0, n = 0;
        lpAttrCoerce(static_cast<const LpNode*>(inner->next->value), inner->next, LP_VALUE_INT, 4, &status, &n);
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

int LpSublistAttributeGetIntArray(LpEvalStore* store, int code, int size, int* buffer, int* length) {
  return LpSublistAttributeGet(store, code, LP_VALUE_INT_ARRAY, size, buffer, length);
}

int LpSublistAttributeGetFloatArray(LpEvalStore* store, int code, int size, float* buffer, int* length) {
  return LpSublistAttributeGet(store, code, LP_VALUE_REAL_ARRAY, size, buffer, length);
}
