// Curve-query bindings: built-ins registered by DbCurveBltRegister and their
// by-reference entries.
#pragma once

// Registers the curve-query built-ins by script name, in table order.
void DbCurveBltRegister();

int DB_GET_CURVE_LABEL(const int* curveId, int* label);
int DB_GET_CURVE_COO_AND_TYPE(const int* curveId, int* company, int* form);
int DB_GET_CURVE_ID(const int* label, int* curveId);
int DB_DELETE_CURVE(const int* label);
int DB_COUNT_SURFACES_FOR_EDGE(const int* curveId, int* count);
// Distinct surfaces sharing the curve, at most *room of them.
int DB_GET_SURFACES_FOR_EDGE(const int* curveId, const int* room, int* surfaceIds);
