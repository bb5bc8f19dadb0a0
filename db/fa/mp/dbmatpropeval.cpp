// Material property evaluation through the property's field.
#include "db/fa/mp/dbmatpropeval.h"

#include <cstdio>

#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/mp/dbmaterial.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

// Evaluates one property of one material, either as the number stored in its row or through the
// field that the row refers to. GetMatPropValC widens its inputs and calls GetMatPropVal, which
// reads the material's rows into three parallel arrays and picks the one with the wanted id. A row
// with a field id above 0 goes on to GetFldValForMat, which checks the field's description,
// selects up to three of the five inputs and evaluates one point. Both outputs are zeroed at the
// start, so they hold results only after success.
constexpr int matEvalNoMemory = 2001082;
constexpr int matEvalFirstVariable = 10;
constexpr int matEvalLastVariable = 14;

// Selects the input for a variable type: 10..14 give inputs 1..5; 0 (only
// where allowed) gives 0. False for any other type.
bool matEvalSelect(int type, bool allowNone, const double* const inputs[5], double* out) {
  // Only a field's second and third variables may be absent; their coordinate is then 0.
  if (allowNone && type == 0) {
    *out = 0.0;
    return true;
  }
  // The range test keeps the index within 0 to 4: type 12 gives index 2, the third input.
  if (type < matEvalFirstVariable || type > matEvalLastVariable) return false;
  *out = *inputs[type - matEvalFirstVariable];
  return true;
}

// Frees the work arrays of GetMatPropVal (null entries are skipped).
void matEvalFree(int* propIds, int* fieldIds, float* values) {
  if (propIds) MEM_FREE(MEM_APPL_APP, propIds);
  if (fieldIds) MEM_FREE(MEM_APPL_APP, fieldIds);
  if (values) MEM_FREE(MEM_APPL_APP, values);
}

}  // namespace

int GetFldValForMat(int fieldId, const double* v1, const double* v2, const double* v3, const double* v4,
                    const double* v5, double* value) {
  static const char* const origin = "GetFldValForMat";
  *value = 0.0;
  // The value is already 0 here, so each early return below leaves it at 0.
  if (fieldId < 1) {
    WarnUser(0, "( field_id < 1 )", origin);
    return -1;
  }
  char name[32] = "";
  int fieldObject = 0, fieldType = 0, entityType = 0, entityId = 0, extrapolation = 0, cidType = 0, cid = 0;
  int defnType = 0, nvar = 0, ivar1 = 0, ivar2 = 0, ivar3 = 0, k1 = 0, k2 = 0, k3 = 0, linear = 0;
  int nx = 0, ny = 0, nz = 0;
  int status = DbFGetField(fieldId, name, &fieldObject, &fieldType, &entityType, &entityId, &extrapolation, &cidType,
                           &cid, &defnType, &nvar, &ivar1, &ivar2, &ivar3, &k1, &k2, &k3, &linear, &nx, &ny, &nz);
  char text[160];
  if (status != 0) {
    std::snprintf(text, sizeof text, "status!=0 from DbFGetField() with field name='%s'", name);
    WarnUser(status, text, origin);
    return status;
  }
  if (fieldObject != DB_FIELD_MATERIAL) {
    std::snprintf(text, sizeof text, "(field_var!=1) meaning that field '%s' isn't a material field", name);
    WarnUser(0, text, origin);
    return -1;
  }
  if (fieldType != 0) {
    WarnUser(0, "(field_dim!=0) from DbFGetField()", origin);
    return -1;
  }
  if (cidType != 0) {
    WarnUser(0, "(data_type!=0) from DbFGetField()", origin);
    return -1;
  }
  // The definition type itself becomes the result, and GetMatPropVal takes a nonzero one as a
  // failure without a warning of its own unless it is -1.
  if (defnType != DB_FIELD_DEFN_FUNCTION && defnType != DB_FIELD_DEFN_TABLE && defnType != DB_FIELD_DEFN_FEM)
    return defnType;

  const double* const inputs[5] = {v1, v2, v3, v4, v5};
  double selected[3] = {0.0, 0.0, 0.0};
  const int types[3] = {ivar1, ivar2, ivar3};
  for (int i = 0; i < 3; ++i) {
    // The first variable has to be a material variable, hence i > 0 for the others. Types 12, 10
    // and 0 give the point (*v3, *v1, 0).
    if (!matEvalSelect(types[i], i > 0, inputs, &selected[i])) {
      std::snprintf(text, sizeof text, "var_type_%d='%d' doesn't correspond to a material variable", i + 1, types[i]);
      WarnUser(0, text, origin);
      return -1;
    }
  }
  // The field evaluation takes single precision, so a field value carries float accuracy even
  // though this interface uses doubles.
  const float point[3] = {static_cast<float>(selected[0]), static_cast<float>(selected[1]),
                          static_cast<float>(selected[2])};
  float result = 0.0f;
  status = GetFieldValues25(fieldId, 1, nvar, 1, point, 0, nullptr, nullptr, nullptr, nullptr, &result);
  if (status != 0) {
    std::snprintf(text, sizeof text,
                  "field id = %d, type = %d, dim = %d, name = %s gave status!=0 for GetFieldValues25()", fieldId,
                  defnType, fieldType, name);
    WarnUser(status, text, origin);
    return status;
  }
  *value = static_cast<double>(result);
  return 0;
}

int GetMatPropVal(int materialId, int propId, const double* v1, const double* v2, const double* v3, const double* v4,
                  const double* v5, int* found, double* value) {
  static const char* const origin = "GetMatPropVal";
  *found = 0;
  *value = 0.0;
  if (materialId < 1) {
    WarnUser(0, "( mat_id < 1 )", origin);
    return -1;
  }
  if (propId < 1) {
    WarnUser(0, "( mat_prop_id < 1 )", origin);
    return -1;
  }
  // A material without rows gives a nonzero status here, so the lookup below is reached only with
  // rows to search.
  int count = 0;
  int status = DbGetMaterialPropValueCount(materialId, &count);
  if (status != 0) {
    WarnUser(status, "status!=0 for DbGetMaterialPropValueCount()", origin);
    return status;
  }
  const unsigned n = static_cast<unsigned>(count > 0 ? count : 1);
  int* propIds = static_cast<int*>(MEM_ALLOC(MEM_APPL_APP, n * sizeof(int)));
  if (!propIds) {
    WarnUser(matEvalNoMemory, "Unable to allocate memory for a_mat_prop_id", origin);
    return matEvalNoMemory;
  }
  int* fieldIds = static_cast<int*>(MEM_ALLOC(MEM_APPL_APP, n * sizeof(int)));
  if (!fieldIds) {
    WarnUser(matEvalNoMemory, "Unable to allocate memory for a_field_id", origin);
    matEvalFree(propIds, nullptr, nullptr);
    return matEvalNoMemory;
  }
  float* values = static_cast<float*>(MEM_ALLOC(MEM_APPL_APP, n * sizeof(float)));
  if (!values) {
    WarnUser(matEvalNoMemory, "Unable to allocate memory for a_mat_prop_val_flt", origin);
    matEvalFree(propIds, fieldIds, nullptr);
    return matEvalNoMemory;
  }
  // The three arrays are parallel: entry i of each belongs to the same row.
  status = DbGetMaterialPropValue(materialId, propIds, fieldIds, values);
  if (status != 0) {
    WarnUser(status, "status!=0 for DbGetMaterialPropValue()", origin);
  } else {
    int fieldId = 0;
    double v = 0.0;
    bool have = false;
    // The first row with the property id decides, and later ones are not looked at.
    for (int i = 0; i < count; ++i) {
      if (propIds[i] != propId) continue;
      have = true;
      fieldId = fieldIds[i];
      v = static_cast<double>(values[i]);
      break;
    }
    // Field id 0 stands for a row without a field, in which case v keeps the stored number.
    if (have && fieldId > 0) {
      status = GetFldValForMat(fieldId, v1, v2, v3, v4, v5, &v);
      if (status == -1) WarnUser(status, "status!=0 for GetFldValForMat()", origin);
    }
    // A property the material lacks is no failure: the status stays 0 and only found tells the
    // caller.
    if (have && status == 0) {
      *found = 1;
      *value = v;
    }
  }
  // The failed read and the failed evaluation come through here as well, so the arrays are freed
  // on each path.
  matEvalFree(propIds, fieldIds, values);
  return status;
}

int GetMatPropValC(int materialId, int propId, const float* v1, const float* v2, const float* v3, const float* v4,
                   const float* v5, int* found, float* value) {
  // All five inputs are read at once, so each pointer must be valid even when the property turns
  // out to have no field.
  const double d1 = *v1, d2 = *v2, d3 = *v3, d4 = *v4, d5 = *v5;
  double result = 0.0;
  const int status = GetMatPropVal(materialId, propId, &d1, &d2, &d3, &d4, &d5, found, &result);
  *value = static_cast<float>(result);
  if (status == -1) WarnUser(status, "status!=0 for GetMatPropVal()", "GetMatPropValC");
  return status;
}
