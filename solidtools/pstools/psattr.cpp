/*
 * Looks up, reads and writes attributes that the solid kernel keeps on its entities. PsAttr
 * resolves in steps, from name to definition tag to attribute tag, and keeps each tag once found,
 * so later reads and writes on the same object skip the search. Readers stop when the attribute is
 * missing, whereas setters create it and, if need be, its definition. The functions after it start
 * from a database id, turn it into a kernel tag, and hand the values on as vectors, allocated
 * texts or script values.
 */
#include "solidtools/pstools/psattr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmps.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"

PsAttr::PsAttr(int entity, const char* definitionName) : entity_(entity) {
  if (definitionName != nullptr && *definitionName != '\0') name_ = strdup(definitionName);
}

PsAttr::~PsAttr() { std::free(name_); }

// The text remains the object's own: it lives as long as the PsAttr and must not be freed.
int PsAttr::GetName(const char** name) const {
  if (name == nullptr) return PS_ATTR_NULL_OUTPUT;
  *name = name_;
  return 0;
}

int PsAttr::FindDefinition() {
  if (name_ == nullptr) return PS_ATTR_NO_NAME;
  int tag = 0;
  if (int rc = PK_ATTDEF_find(name_, &tag)) return SgmPsClearLastError(rc);
  if (tag == 0) return PS_ATTR_NO_DEFINITION;
  definition_ = tag;
  return 0;
}

// A kernel error counts as no attribute. The edge of a wire body may then find the attribute on
// its body, and attribute_ refers to that one, so a later set changes the body's attribute.
int PsAttr::FindAttribute() {
  if (definition_ == 0) {
    if (int rc = FindDefinition()) return rc;
  }
  int attrib = 0;
  if (PK_ENTITY_ask_first_attrib(entity_, definition_, &attrib) != 0) {
    SgmPsClearLastError(0);
    attrib = 0;
  }
  if (attrib == 0) attrib = PsWireEdgeBodyAttrib(entity_, definition_);
  if (attrib == 0) return PS_ATTR_NOT_FOUND;
  attribute_ = attrib;
  return 0;
}

int PsAttr::DefineAttribute() {
  if (name_ == nullptr) return PS_ATTR_NO_NAME;
  // A definition made here has two string fields, whatever its name.
  const int types[2] = {SK_FIELD_STRING, SK_FIELD_STRING};
  int tag = 0;
  const int rc = PK_ATTDEF_create(name_, 2, types, &tag);
  if (rc != 0) return SgmPsClearLastError(rc);
  definition_ = tag;
  return 0;
}

// Only a missing definition leads to a new one; other errors go back to the caller. The second
// search keeps an attribute already present from being doubled.
int PsAttr::CreateAttribute() {
  if (definition_ == 0) {
    const int rc = FindDefinition();
    if (rc == PS_ATTR_NO_DEFINITION) {
      if (int drc = DefineAttribute()) return drc;
    } else if (rc != 0) {
      return rc;
    }
  }
  if (FindAttribute() == 0) return 0;
  int attrib = 0;
  if (int rc = PK_ATTRIB_create_empty(entity_, definition_, &attrib)) return SgmPsClearLastError(rc);
  if (attrib == 0) return PS_ATTR_NOT_FOUND;
  attribute_ = attrib;
  return 0;
}

int PsAttr::EnsureAttribute() {
  if (entity_ == 0) return PS_ATTR_NO_ENTITY;
  if (attribute_ != 0) return 0;
  if (FindAttribute() == 0) return 0;
  return CreateAttribute();
}

int PsAttr::knownAttribute() {
  if (entity_ == 0) return PS_ATTR_NO_ENTITY;
  return attribute_ != 0 ? 0 : FindAttribute();
}

int PsAttr::settableAttribute() {
  if (entity_ == 0) return PS_ATTR_NO_ENTITY;
  if (attribute_ != 0 || FindAttribute() == 0) return 0;
  return CreateAttribute();
}

// On success the kernel allocates the array, which the caller frees with PK_MEMORY_free. If no
// attribute is found, n and values are left untouched.
int PsAttr::GetDoubles(int field, int* n, double** values) {
  if (int rc = knownAttribute()) return rc;
  const int rc = PK_ATTRIB_ask_doubles(attribute_, field, n, values);
  return rc != 0 ? SgmPsClearLastError(rc) : 0;
}

int PsAttr::GetInts(int field, int* n, int** values) {
  if (int rc = knownAttribute()) return rc;
  const int rc = PK_ATTRIB_ask_ints(attribute_, field, n, values);
  return rc != 0 ? SgmPsClearLastError(rc) : 0;
}

// Both outputs are cleared first. An empty or null field gives 0 with text still null, so a caller
// must test text as well as the status. The copy comes from strdup and is freed with std::free,
// since the kernel's own text goes back through PK_MEMORY_free.
int PsAttr::GetString(int field, int* length, char** text) {
  *length = 0;
  *text = nullptr;
  if (int rc = knownAttribute()) return rc;
  char* value = nullptr;
  if (int rc = PK_ATTRIB_ask_string(attribute_, field, &value)) return SgmPsClearLastError(rc);
  int status = 0;
  if (value != nullptr && *value != '\0') {
    char* copy = strdup(value);
    if (copy == nullptr) {
      status = PS_ATTR_NO_MEMORY;
    } else {
      *text = copy;
      *length = static_cast<int>(std::strlen(copy));
    }
  }
  PK_MEMORY_free(value);
  return status;
}

int PsAttr::SetDoubles(int field, int n, const double* values) {
  if (int rc = settableAttribute()) return rc;
  const int rc = PK_ATTRIB_set_doubles(attribute_, field, n, values);
  return rc != 0 ? SgmPsClearLastError(rc) : 0;
}

int PsAttr::SetInts(int field, int n, const int* values) {
  if (int rc = settableAttribute()) return rc;
  const int rc = PK_ATTRIB_set_ints(attribute_, field, n, values);
  return rc != 0 ? SgmPsClearLastError(rc) : 0;
}

int PsAttr::SetString(int field, const char* text) {
  if (int rc = settableAttribute()) return rc;
  const int rc = PK_ATTRIB_set_string(attribute_, field, text);
  return rc != 0 ? SgmPsClearLastError(rc) : 0;
}

// An entity with no part is no error: the result is 0 and *part stays 0, so callers test both.
int PsEntityGetPart(int entity, int* part) {
  *part = 0;
  const int code = 5, nMax = 3;
  int items[3] = {0, 0, 0}, nItems = 0, ifail = 0;
  ENENTY(&code, &entity, &nMax, items, &nItems, &ifail);
  if (ifail != 0) return SgmPsClearLastError(ifail);
  // The generic class: curves and surfaces of every kind as one.
  if (nItems < 2 || items[1] == 0) return 0;
  *part = SgmPsEntityOwner(entity, items[1]);
  return 0;
}

// Gives 0 unless the entity is an edge of a wire body that holds the attribute.
int PsWireEdgeBodyAttrib(int entity, int definition) {
  int cls = 0;
  if (PK_ENTITY_ask_class(entity, &cls) != 0) return SgmPsClearLastError(0);
  if (cls != SK_CLASS_EDGE) return 0;
  int body = 0, type = 0, attrib = 0;
  if (PK_EDGE_ask_body(entity, &body) != 0 || PK_BODY_ask_type(body, &type) != 0) return SgmPsClearLastError(0);
  if (type != SK_BODY_WIRE) return 0;
  if (PK_ENTITY_ask_first_attrib(body, definition, &attrib) != 0) return SgmPsClearLastError(0);
  return attrib;
}

// Drops each stretch from '#' up to the next '|' or ';' and keeps the separator: "A#12|B#7;C"
// becomes "A|B;C". Text lacking either a '#' or a separator, such as "Bolt#3", is left alone.
// *value must come from malloc or strdup, as it is freed and replaced; if the copy fails the old
// text stays.
int PsAttrDecodeAlias(char** value, const char* definitionName) {
  if (value == nullptr || *value == nullptr || definitionName == nullptr) return 0;
  if (std::strcmp(definitionName, "SDL/TYSA_NAME") != 0 && std::strcmp(definitionName, "ATTRIB_XGENERIC_ALIAS") != 0) {
    return 0;
  }
  const std::string in = *value;
  if (in.find('#') == std::string::npos || in.find_first_of("|;") == std::string::npos) return 0;
  std::string out;
  bool copying = true;
  for (const char ch : in) {
    if (ch == '#') {
      copying = false;
    } else if (ch == '|' || ch == ';') {
      out.push_back(ch);
      copying = true;
    } else if (copying) {
      out.push_back(ch);
    }
  }
  if (out.size() < in.size()) {
    char* replaced = strdup(out.c_str());
    if (replaced != nullptr) {
      std::free(*value);
      *value = replaced;
    }
  }
  return 0;
}

namespace {

constexpr int kSourceNameApp = 32;

// The kernel tag of a database entity and its part.
int entityAndPart(int id, int kind, int* tag, int* part) {
  if (int rc = SgmDbGetEntityCadTag(kind, id, tag)) return rc;
  if (PsEntityGetPart(*tag, part) != 0 || *part == 0) return PS_ATTR_NOT_FOUND;
  return 0;
}

// Asks the part first and the entity only if that fails. A successful read ends the search even
// with no values, and if both fail the entity's status is returned. An entity without a part fails
// before either is asked.
template <typename Kernel, typename Out>
int readEntityValues(int id, int kind, const char* name, int field, std::vector<Out>* values,
                     int (PsAttr::*get)(int, int*, Kernel**)) {
  values->clear();
  int tag = 0, part = 0;
  if (int rc = entityAndPart(id, kind, &tag, &part)) return rc;
  int status = 0;
  for (const int owner : {part, tag}) {
    PsAttr attr(owner, name);
    int n = 0;
    Kernel* read = nullptr;
    status = (attr.*get)(field, &n, &read);
    if (status == 0) {
      for (int i = 0; i < n; ++i) values->push_back(static_cast<Out>(read[i]));
      PK_MEMORY_free(read);
      return 0;
    }
  }
  return status;
}

// Allocated with MEM_ALLOC, unlike the strdup texts of GetString, so the result must not go to
// std::free.
char* memText(const char* text) {
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(MEM_ALLOC(kSourceNameApp, static_cast<unsigned>(n)));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

int PsEntityAttrGetReals(int id, int kind, const char* definitionName, int field, std::vector<float>* values) {
  return readEntityValues<double, float>(id, kind, definitionName, field, values, &PsAttr::GetDoubles);
}

int PsEntityAttrGetInts(int id, int kind, const char* definitionName, int field, std::vector<int>* values) {
  return readEntityValues<int, int>(id, kind, definitionName, field, values, &PsAttr::GetInts);
}

int PsEntityAttrGetSourceName(int id, int kind, const char* first, const char* second, int field, char** value,
                              char** sourceKind) {
  *value = *sourceKind = nullptr;
  int tag = 0;
  if (int rc = SgmDbGetEntityCadTag(kind, id, &tag)) return rc;
  int length = 0;
  char* text = nullptr;
  const char* kindText = "Publication";
  PsAttr publication(tag, first);
  int status = publication.GetString(field, &length, &text);
  // An empty first attribute is treated like a missing one, and the second is then tried.
  if (status != 0 || text == nullptr) {
    PsAttr feature(tag, second);
    status = feature.GetString(field, &length, &text);
    kindText = "Feature";
  }
  // An empty field in the second attribute ends here with status 0 and both outputs null.
  if (text == nullptr) return status;
  *value = memText(text);
  *sourceKind = memText(kindText);
  std::free(text);
  if (*value == nullptr || *sourceKind == nullptr) return PS_ATTR_NO_MEMORY;
  return 0;
}

namespace {

// The owner's string field, alias-decoded, copied into the script value.
int stringIntoValue(int owner, const char* name, int field, SmValue* value) {
  PsAttr attr(owner, name);
  int length = 0;
  char* text = nullptr;
  // A failed read is stored as an empty string; only the allocation's status is returned, so a
  // missing attribute looks like an empty one.
  if (attr.GetString(field, &length, &text) != 0) text = nullptr;
  if (text) PsAttrDecodeAlias(&text, name);
  const int n = text ? static_cast<int>(std::strlen(text)) : 0;
  const int status = SmVirtStrAllocate(value, n + 1);
  int maxLen = 0, count = 0;
  char* storage = nullptr;
  if (status == 0 && SmSymbGetStrPtr(value, 0, &maxLen, &count, &storage) && count > 0) {
    const int copy = std::min(n, std::max(maxLen, 0));
    if (copy > 0) std::memcpy(storage, text, static_cast<std::size_t>(copy));
    storage[copy] = '\0';
  }
  std::free(text);
  return status;
}

}  // namespace

int PsEntityAttrGetString(int id, int kind, const char* definitionName, int field, SmValue* value) {
  int tag = 0;
  if (int rc = SgmDbGetEntityCadTag(kind, id, &tag)) return rc;
  return stringIntoValue(tag, definitionName, field, value);
}

// Reads the part alone, without falling back to the entity as readEntityValues does.
int PsEntityPartAttrGetString(int id, int kind, const char* definitionName, int field, SmValue* value) {
  int tag = 0, part = 0;
  if (int rc = entityAndPart(id, kind, &tag, &part)) return rc;
  return stringIntoValue(part, definitionName, field, value);
}
