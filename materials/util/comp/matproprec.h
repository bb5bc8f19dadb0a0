// Material property record: one material read from the database into 120
// words (word k holds property word id k), with field-defined properties
// evaluated where possible, the record completed and checked by
// directionality, and the constituents of a composite walked and checked.
// Routines return 0 for success and 1 for a failure already reported.
#pragma once

#include <string>

constexpr int MAT_RECORD_WORDS = 120;
constexpr int MAT_CATEGORY_COMPOSITE = 6;

// Composite method codes (the material type of a composite).
enum : int { MAT_METHOD_LAMINATE = 1, MAT_METHOD_MIXTURE = 2, MAT_METHOD_HALPIN_TSAI = 3, MAT_METHOD_SHORT_FIBRE = 4 };

// A material record: words 1 to 120 at indexes 0 to 119.
struct MatPropRecord {
  float w[MAT_RECORD_WORDS];
  float& word(int k) { return w[k - 1]; }
  float word(int k) const { return w[k - 1]; }
};

// Model flags collected over a set of materials; every flag starts at 1.
struct MatModelFlags {
  int allElastic = 1;
  int noneElastic = 1;
  int allModel10 = 1;
  int noneModel10 = 1;
};

// Field services of the record builder: kind reports the kind of a field
// (0 on success); evaluate gives a kind-1 field's value at a temperature (0
// on success). Without them every field-defined property stays field-defined.
struct MatFieldServices {
  int (*kind)(int fieldId, int* kind);
  int (*evaluate)(int fieldId, float temperature, float* value);
};
// Installs the services (null removes them); returns the previous ones.
const MatFieldServices* MatSetFieldServices(const MatFieldServices* services);

// Reads one material (name for messages, directionality 1 to 5, composite
// method, has-values flag) into record. *report is cleared after a soft
// failure and, when clear on entry, the record is zeroed without reading.
// *fieldDefined is set when elastic or constituent properties are
// field-defined.
int MAT_GET_PROP_RECORD(int materialId, const char* name, int directionality, int method, int hasValues,
                        MatModelFlags* models, int* report, int* fieldDefined, MatPropRecord* record);
// After a set of constituents was read: 1 when they disagree on their
// models and the user declines (queries 28003097, 28003098).
int MAT_CHECK_MODEL_MIX(const MatModelFlags& models, int report, int* anyElastic);

// What the synthesis reads of a constituent material before its record.
struct MatConstituentHead {
  char name[32] = {};
  int category = 0;
  int linearity = 0;
  int directionality = 0;
  int type = 0;
  int hasValues = 0;
  // The composite method of the material's record: its type for a
  // composite, else 0.
  int method() const;
};
// Reads the constituent `id`; a missing material posts `notFoundCode` with
// the id, another failure its status. 0, or 1 after the posted failure.
int MatReadConstituentHead(int id, int notFoundCode, MatConstituentHead* head);
// Sets *elastic / *model10 when the codes hold an elastic model / model 10.
void MAT_HAS_MODELS(const int* codes, int count, int* elastic, int* model10);
// Builds, completes and checks a record from property values (ids, field
// ids below 1 for none, values).
int MAT_BUILD_PROP_RECORD(const char* name, int directionality, const int* propIds, const int* fieldIds,
                          const float* values, int count, int messages, int elastic, MatPropRecord* record, int method,
                          int* fieldDefined, int* nonConstant);
// The same without the constituent walk.
int MAT_BUILD_CONSTITUENT_RECORD(const char* name, int directionality, const int* propIds, const int* fieldIds,
                                 const float* values, int count, int messages, int elastic, MatPropRecord* record,
                                 int method, int* fieldDefined, int* nonConstant);
// Walks the constituent tree of a composite (count from the record's word
// 40 for laminates and mixtures); sets the flags from the constituents.
int MAT_CHECK_CONSTITUENTS(const char* name, int method, const MatPropRecord& record, int* fieldDefined,
                           int* nonConstant);

// Directionality name ("isotropic" ...), blank-padded to length (no
// terminator); unknown codes give blanks.
void MAT_DIRECTIONALITY_NAME(int code, char* text, int length);
// Copies n reals, undefined entries as 0.
void MAT_COPY_NULL_AS_ZERO(const float* source, float* target, int n);
// 1-based position of value in list, 0 when absent.
int MAT_FIND_INT(int value, const int* list, int n);
// Sorts 32-character names bytewise and drops repeats; *count is updated.
void MAT_SORT_UNIQUE_NAMES(char* names, int* count);
// Name of the invalid property of a category and index (message order).
std::string MatInvalidPropName(int category, int index, int directionality);
