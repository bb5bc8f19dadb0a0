// Named attributes of solid-modeller entities (names and numbers CAD systems
// attach to parts and features), the owning part of any kernel entity, and
// the decoding of alias names.
#pragma once

#include <vector>

struct SmValue;

// Statuses; kernel statuses pass through unchanged.
constexpr int PS_ATTR_NO_MEMORY = 1;
constexpr int PS_ATTR_NULL_OUTPUT = 2;
constexpr int PS_ATTR_NO_ENTITY = 4;
constexpr int PS_ATTR_NOT_FOUND = 7;
constexpr int PS_ATTR_NO_NAME = 8;
constexpr int PS_ATTR_NO_DEFINITION = 9;

// One named attribute of one kernel entity. A definition this accessor
// creates has two string fields.
class PsAttr {
 public:
  PsAttr(int entity, const char* definitionName);
  ~PsAttr();
  PsAttr(const PsAttr&) = delete;
  PsAttr& operator=(const PsAttr&) = delete;

  int GetName(const char** name) const;
  int FindDefinition();
  // The entity's first attribute of the definition, else that of the body
  // of a wire edge; PS_ATTR_NOT_FOUND when none.
  int FindAttribute();
  int DefineAttribute();
  // Finds the attribute, or creates it (defining the definition when none
  // of the name exists).
  int CreateAttribute();
  int EnsureAttribute();

  // Values of a field; the arrays are the caller's (PK_MEMORY_free).
  int GetDoubles(int field, int* n, double** values);
  int GetInts(int field, int* n, int** values);
  // A copy of a non-empty string value (the caller frees it with free()),
  // null and 0 for an empty value.
  int GetString(int field, int* length, char** text);
  int SetDoubles(int field, int n, const double* values);
  int SetInts(int field, int n, const int* values);
  int SetString(int field, const char* text);

  int definitionTag() const { return definition_; }
  int attributeTag() const { return attribute_; }

 private:
  int knownAttribute();  // the attribute, found when not known yet
  int settableAttribute();
  char* name_ = nullptr;
  int definition_ = 0;
  int attribute_ = 0;
  int entity_ = 0;
};

// The part (body) that owns a kernel entity: 0 for a class without one or a
// failed query (the kernel's error cleared); the status of the class query.
int PsEntityGetPart(int entity, int* part);

// The attribute of the body of a wire edge, 0 when the entity is no such
// edge or the body has none.
int PsWireEdgeBodyAttrib(int entity, int definition);

// Shortens an alias value ("Hole_1#77|Boss_2#9;" -> "Hole_1|Boss_2;") of the
// definitions "SDL/TYSA_NAME" and "ATTRIB_XGENERIC_ALIAS": hidden codes after
// "#" are dropped up to the next "|" or ";". *value (malloc'ed) may be
// replaced; 0.
int PsAttrDecodeAlias(char** value, const char* definitionName);

// Database entities (kind 1 point to 4 solid) through the kernel tag of their
// first model tag entry, whose lookup status a failure returns.
// The field of the attribute on the entity's part, else on the entity
// itself: 0 with the values (reals narrowed to single precision);
// PS_ATTR_NOT_FOUND when the part cannot be found; else the second
// attempt's status with no values.
int PsEntityAttrGetReals(int id, int kind, const char* definitionName, int field, std::vector<float>* values);
int PsEntityAttrGetInts(int id, int kind, const char* definitionName, int field, std::vector<int>* values);
// The first definition's string value with the kind "Publication", else the
// second's with "Feature"; both texts allocated with MEM_ALLOC (application
// 32) for the caller, null when neither can be read.
int PsEntityAttrGetSourceName(int id, int kind, const char* first, const char* second, int field, char** value,
                              char** sourceKind);
// The string field of the attribute on the entity (PsEntityAttrGetString) or
// on its part (PsEntityPartAttrGetString, PS_ATTR_NOT_FOUND when the part
// cannot be found), alias-decoded, into the script string value: storage of
// the text's length plus one, empty when the attribute cannot be read. The
// status of the model tag lookup, else that of the string's allocation.
int PsEntityAttrGetString(int id, int kind, const char* definitionName, int field, SmValue* value);
int PsEntityPartAttrGetString(int id, int kind, const char* definitionName, int field, SmValue* value);
