// Material property definitions (property words), their aliases per
// analysis code, type, category and constitutive model, and the allowable
// property lists per magic-number combination.
#pragma once

// 13000004 when the id exists.
int DbCreateMatlPropDefn(int propId, const char* name);
// Name into an 80-byte buffer; 13000163 when there is no such definition.
int DbGetMaterialPropDefn(int propId, char* name);
int DbGetMaterialPropertyIdCount(int* count);
// Every id; ids must hold the count.
int DbGetMaterialPropertyIds(int* ids);
// The id of the definition whose name, without its trailing blanks, equals
// name regardless of case (the last such one). -1 after a warning for an
// empty or unknown name; 0 with id 0 when there is no definition at all.
int GetMatPropIdFromName(const char* name, int* id);

// 13000090 / 13000091 / 13000166 / 13000164 / 13000163 for a missing code,
// type, category, model or property; a category or model that exists only
// under another code creates nothing (0).
int DbCreateMatlPropAlias(int analysisCode, int analysisType, int categoryId, int modelId, int propId,
                          const char* alias, int fieldOkFlag);
// 13000167 with an empty text and flag 0 when missing.
int DbGetMatlPropAlias(int analysisCode, int analysisType, int categoryId, int modelId, int propId, char* alias,
                       int* fieldOkFlag);

// A property id without definition stops the filling with 13000163; the row
// keeps its length.
int DbCreateAllowableMatlProps(int analysisCode, int analysisType, int categoryId, int modelId, const int* magicNumbers,
                               const int* propIds, int count);
// 13000165 for an empty or missing list.
int DbCountAllowableMatlProps(int analysisCode, int analysisType, int categoryId, int modelId, const int* magicNumbers,
                              int* count);
int DbGetAllowableMatlProps(int analysisCode, int analysisType, int categoryId, int modelId, const int* magicNumbers,
                            int* propIds);
// Every list of the model in ascending magic-number order.
int DbCountAllAllowableMatlProps(int analysisCode, int analysisType, int categoryId, int modelId, int* count);
int DbGetAllAllowableMatlProps(int analysisCode, int analysisType, int categoryId, int modelId, int* propIds);
