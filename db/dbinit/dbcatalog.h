// Element-property catalogue inserts: one (code, name) row per call.
// 0, 13000004 when the code exists, or 13000007 after a database abort.
// Tables with 16-bit codes keep the low 16 bits of the code.
#pragma once

int DbFCreateCondenseOption(int code, const char* name);
int DbFCreateDof(int code, const char* name);
int DbFCreateElementType(int code, const char* name);
int DbFCreateFormulationOption(int code, const char* name);
int DbFCreateGeometricOption(int code, const char* name);
int DbFCreateLaminateOption(int code, const char* name);
int DbFCreateMaterialDirectionality(int code, const char* name);
int DbFCreateMaterialLinearity(int code, const char* name);
int DbFCreateDofSet(int code, const char* name);
